/*
 * Holds a whole run inside one modal dialog and shows its progress there. RunDoRecDialog opens the
 * dialog, and its initialisation installs a DoRecInterface in front of the current user interface
 * and posts the start command, whose handler stays inside RunPasses until the run ends. Meanwhile
 * progress calls come back through that interface as messages to the dialog, which raise
 * ProgressTotal and ProgressCount and redraw the bar. Cancel only sets CancelRequested for the run
 * to find. A ResultOk closes the dialog directly; any other result is posted as a separate end
 * command.
 */
#include "reconcile/dorec.h"

#include <cstdio>

#include "core/userinterface.h"
#include "reconcile/run.h"
#include "resources/resource.h"
#include "services/dialogs.h"
#include "services/messages.h"
#include "services/pump.h"

std::int64_t ProgressTotal = 0;
std::int64_t ProgressCount = 0;
std::int16_t LastDrawnPercentage = -1;

// ShowProgressLine passes its line number to SetDlgItemTextA as a control identifier, so the two
// sets of numbers must stay equal.
static_assert(IDC_DOREC_TASK == ProgressTaskLine &&
                  IDC_DOREC_DIRECTORY == ProgressDirectoryLine &&
                  IDC_DOREC_ACTION == ProgressActionLine,
              "the dialog's text lines are the seam's progress lines");

namespace {

constexpr char kTemplate[] = "DoRec";

constexpr COLORREF kBarDone = RGB(128, 0, 0);
constexpr COLORREF kBarToDo = RGB(192, 192, 192);
constexpr COLORREF kBarLabel = RGB(255, 255, 255);
constexpr int kBarMargin = 4;

// The dialog as the progress part of the seam while it is open; everything
// else goes on to the interface that was there before.
class DoRecInterface final : public UserInterface {
 public:
  explicit DoRecInterface(UserInterface* previous) : previous_(previous) {}

  void Attach(HWND dialog) { dialog_ = dialog; }

  int ShowMessage(HWND owner, const char* text, const char* caption,
                  UINT style) override {
    // The guard lives until the nested call has returned, so it covers the whole time the message
    // is up.
    const KeepMessagesClearOf clear(dialog_);
    return previous_->ShowMessage(owner, text, caption, style);
  }
  Result ConfirmUpdateFile(HWND owner, TaskRecord* task, SubDirRecord* subDir,
                           FileRecord* file) override {
    return previous_->ConfirmUpdateFile(owner, task, subDir, file);
  }
  Result ConfirmCreateSubDir(HWND owner, const char* path) override {
    return previous_->ConfirmCreateSubDir(owner, path);
  }
  Result AskDriveSpace(HWND owner) override {
    return previous_->AskDriveSpace(owner);
  }

  void ShowProgressLine(HWND, int line, const char* text) override {
    if (dialog_ != nullptr) SetDlgItemTextA(dialog_, line, text);
  }
  // Sent rather than posted, so ProgressTotal has already grown when the call returns and later
  // steps are measured against it.
  void AddProgressBlocks(HWND, std::uint64_t blocks) override {
    if (dialog_ != nullptr)
      SendMessageA(dialog_, WM_COMMAND, CMD_DOREC_ADD_BLOCKS,
                   static_cast<LPARAM>(blocks));
  }
  void StepProgress(HWND) override {
    if (dialog_ != nullptr)
      SendMessageA(dialog_, WM_COMMAND, CMD_DOREC_STEP, 0);
  }
  // The run occupies the dialog's own command handler, so a click on Cancel can only arrive while
  // messages are pumped from here.
  void PumpMessages(HWND) override { pump_.Pump(); }

  // The first pump of a run looks at the queue at once.
  void RestartPump() { pump_.Restart(); }

 private:
  UserInterface* previous_;
  HWND dialog_ = nullptr;
  MessagePump pump_;
};

// Lives on RunDoRecDialog's stack and is reached through the dialog's DWLP_USER slot. barProc is
// null before the bar is subclassed and again after WM_DESTROY has undone it.
struct DoRecData {
  DoRecInterface* ui;
  WNDPROC barProc;  // the bar control's own procedure
};

DoRecData* DataOf(HWND dialog) {
  return reinterpret_cast<DoRecData*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

// Draws the bar at p straight onto the control: the label stays centred and
// the filled part grows under it.
void PaintBar(HWND bar, int p) {
  RECT area;
  if (!GetClientRect(bar, &area)) return;
  InflateRect(&area, -kBarMargin, -kBarMargin);
  if (area.right <= area.left || area.bottom <= area.top) return;
  // With left 4, right 204 and p 25 the split falls at 4 + 200 * 25 / 100 = 54. At p 0 it equals
  // the left edge and the dark part is skipped.
  const int split = area.left + (area.right - area.left) * p / 100;
  char label[8];
  std::snprintf(label, sizeof label, "%d%%", p);

  HDC dc = GetDC(bar);
  if (dc == nullptr) return;
  const int saved = SaveDC(dc);
  HGDIOBJ font = reinterpret_cast<HGDIOBJ>(
      SendMessageA(GetParent(bar), WM_GETFONT, 0, 0));
  if (font != nullptr) SelectObject(dc, font);
  SetTextColor(dc, kBarLabel);
  const UINT format = DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX;

  // The label is drawn twice over the same full area, each time clipped to one side of the split,
  // so the halves of a digit cut by the split still line up.
  RECT toDo = area;
  toDo.left = split;
  IntersectClipRect(dc, toDo.left, toDo.top, toDo.right, toDo.bottom);
  HBRUSH brush = CreateSolidBrush(kBarToDo);
  FillRect(dc, &toDo, brush);
  DeleteObject(brush);
  SetBkColor(dc, kBarToDo);
  SetBkMode(dc, OPAQUE);
  DrawTextA(dc, label, -1, &area, format);
  // IntersectClipRect can only shrink the clip region. Without this restore the second pass would
  // be clipped to nothing; it also drops the font and text colour, which are therefore set again
  // below.
  RestoreDC(dc, saved);

  if (split > area.left) {
    const int again = SaveDC(dc);
    if (font != nullptr) SelectObject(dc, font);
    SetTextColor(dc, kBarLabel);
    RECT done = area;
    done.right = split;
    IntersectClipRect(dc, done.left, done.top, done.right, done.bottom);
    brush = CreateSolidBrush(kBarDone);
    FillRect(dc, &done, brush);
    DeleteObject(brush);
    SetBkMode(dc, TRANSPARENT);
    DrawTextA(dc, label, -1, &area, format);
    RestoreDC(dc, again);
  }
  ReleaseDC(bar, dc);
}

// The bar keeps its drawing when the dialog is repainted: after the grey
// rectangle paints itself, the bar is drawn over it again.
LRESULT CALLBACK BarProc(HWND bar, UINT message, WPARAM wParam,
                         LPARAM lParam) {
  DoRecData* data = DataOf(GetParent(bar));
  if (data == nullptr || data->barProc == nullptr)
    return DefWindowProcA(bar, message, wParam, lParam);
  const LRESULT result =
      CallWindowProcA(data->barProc, bar, message, wParam, lParam);
  if (message == WM_PAINT && LastDrawnPercentage >= 0)
    PaintBar(bar, LastDrawnPercentage);
  return result;
}

// Posted, so that RunTheRun has returned before EndTheRun begins.
void PostEnd(HWND dialog, Result result) {
  PostMessageA(dialog, WM_COMMAND, CMD_DOREC_END, static_cast<LPARAM>(result));
}

// The dialog's own work at the turns of the run.
class DoRecSteps final : public RunSteps {
 public:
  void PreviewStarting(HWND dialog) override {
    SetWindowTextA(dialog, LoadText(IDS_PROGRESS_PREVIEWING));
  }
  Result ReconcileStarting(HWND dialog) override {
    SetWindowTextA(dialog, LoadText(IDS_PROGRESS_RECONCILING));
    // Shown before drawing, because DrawProgressBar paints only a visible bar yet records the
    // percentage either way; in the other order 0% would wait for the next WM_PAINT.
    ShowWindow(GetDlgItem(dialog, IDC_DOREC_BAR), SW_SHOW);
    DrawProgressBar(dialog, 0);
    return ResultOk;
  }
};

// Command 401: the whole run, inside this one command.
void RunTheRun(HWND dialog) {
  DoRecSteps steps;
  const Result result = RunPasses(dialog, steps);
  if (result != ResultOk) {
    PostEnd(dialog, result);
    return;
  }
  EndDialog(dialog, 1);
}

// Command 407: the end after an error or Cancel.
void EndTheRun(HWND dialog, Result result) {
  if (EndRunAfterError(dialog, result) == ResultFatal) {
    // The message was shown where the fault was met; the program closes.
    HWND frame = GetWindow(dialog, GW_OWNER);
    if (frame != nullptr) PostMessageA(frame, WM_CLOSE, 0, 0);
  }
  EndDialog(dialog, 2);
}

void OnCancel(HWND dialog) {
  // The button stays pushed in: the request is taken, the work will stop.
  SendDlgItemMessageA(dialog, IDCANCEL, BM_SETSTATE, TRUE, 0);
  SetDlgItemTextA(dialog, IDC_DOREC_CANCEL_ACK,
                  LoadText(IDS_PROGRESS_CANCEL_ACK));
  // Only the flag is set: the dialog must stay open while RunPasses is still working on it, and
  // closes when the run's result comes back.
  CancelRequested = true;
}

void OnInit(HWND dialog, DoRecData* data) {
  SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(data));
  CentreDialog(dialog);
  ProgressCount = 0;
  ProgressTotal = 0;
  CancelRequested = false;
  // With -1 even 0% differs from the last value, so the first draw is not skipped, and BarProc
  // adds nothing to the plain control until then.
  LastDrawnPercentage = -1;
  HWND bar = GetDlgItem(dialog, IDC_DOREC_BAR);
  if (bar != nullptr) {
    data->barProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
        bar, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&BarProc)));
  }
  data->ui->Attach(dialog);
  data->ui->RestartPump();
  SetUserInterface(data->ui);
  // The run starts once the dialog is on the screen.
  PostMessageA(dialog, WM_COMMAND, CMD_DOREC_START, 0);
}

}  // namespace

void DrawProgressBar(HWND dialog, int percentage) {
  if (percentage > 100) percentage = 100;
  if (percentage < 0) percentage = 0;
  if (percentage == LastDrawnPercentage) return;
  // Recorded even when the bar is hidden, since BarProc repaints from this value. The limits above
  // keep it within 0 to 100, so it fits 16 bits.
  LastDrawnPercentage = static_cast<std::int16_t>(percentage);
  HWND bar = GetDlgItem(dialog, IDC_DOREC_BAR);
  if (bar != nullptr && IsWindowVisible(bar)) PaintBar(bar, percentage);
}

INT_PTR CALLBACK DORECDLGPROC(HWND dialog, UINT message, WPARAM wParam,
                              LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      OnInit(dialog, reinterpret_cast<DoRecData*>(lParam));
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case CMD_DOREC_START:
          RunTheRun(dialog);
          return TRUE;
        case CMD_DOREC_END:
          EndTheRun(dialog, static_cast<Result>(lParam & 0xFFFF));
          return TRUE;
        case CMD_DOREC_ADD_BLOCKS:
          ProgressTotal += static_cast<std::int64_t>(lParam);
          return TRUE;
        case CMD_DOREC_STEP:
          ++ProgressCount;
          DrawProgressBar(dialog,
                          ProgressPercentage(ProgressCount, ProgressTotal));
          return TRUE;
        // The system menu's Close comes as IDCANCEL too.
        case IDCANCEL:
          OnCancel(dialog);
          return TRUE;
      }
      return FALSE;
    case WM_DESTROY: {
      DoRecData* data = DataOf(dialog);
      HWND bar = GetDlgItem(dialog, IDC_DOREC_BAR);
      // The children still exist during the parent's WM_DESTROY, so the bar gets its own procedure
      // back while the dialog's data can still be reached.
      if (data != nullptr && data->barProc != nullptr && bar != nullptr) {
        SetWindowLongPtrA(bar, GWLP_WNDPROC,
                          reinterpret_cast<LONG_PTR>(data->barProc));
        data->barProc = nullptr;
      }
      return FALSE;
    }
  }
  return FALSE;
}

INT_PTR RunDoRecDialog(HWND owner) {
  UserInterface* previous = &GetUserInterface();
  DoRecInterface ui(previous);
  DoRecData data{&ui, nullptr};
  const INT_PTR answer = DialogBoxParamA(GetModuleHandleA(nullptr), kTemplate,
                                         owner, DORECDLGPROC,
                                         reinterpret_cast<LPARAM>(&data));
  // Must come before ui goes out of scope, or the installed interface would point at a dead stack
  // object. When the dialog could not be opened this merely sets the same interface again.
  SetUserInterface(previous);
  return answer;
}
