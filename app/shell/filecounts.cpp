/*
 * Shows the file counters of a sub-directory, its task and all tasks in a modal dialog. Opening it
 * finds and locks the records, copies their counters into the controls and unlocks them, so no
 * lock is held while the dialog is up. The pictures beside the labels are painted by the dialog
 * itself from an image strip, which belongs to the running dialog and is freed when its window is
 * destroyed.
 */
#include "shell/filecounts.h"

#include <cstdio>

#include "core/tasks.h"
#include "core/taskwindows.h"
#include "resources/resource.h"
#include "scan/runstate.h"
#include "scan/status.h"
#include "scan/subdirs.h"
#include "services/dialogs.h"
#include "services/help.h"
#include "services/imagestrip.h"
#include "services/messages.h"
#include "settings/settings.h"
#include "shell/taskwnd.h"

namespace {

constexpr char kTemplate[] = "FileCounts";
constexpr int kMarks = 5;
constexpr int kMarkGap = 10;
constexpr COLORREF kMarkBackground = RGB(192, 192, 192);

// What the dialog keeps; in the window's DWLP_USER.
struct FileCountsData {
  // Lives on the stack of RunFileCountsDialog, which outlasts the window because the dialog is
  // modal.
  ImageStrip Marks;
};

// Null until OnInit has stored the pointer, so messages that arrive earlier must be checked for.
FileCountsData* DataOf(HWND dialog) {
  return reinterpret_cast<FileCountsData*>(
      GetWindowLongPtrA(dialog, DWLP_USER));
}

// The controls of a column must have consecutive ids in the order of the counters. Null counts
// fill the column with zeros.
void ShowColumn(HWND dialog, int firstId, const FileCounter* counts) {
  for (int k = 0; k < FileCountKinds; ++k) {
    char number[16];
    std::snprintf(
        number, sizeof number, "%lu",
        static_cast<unsigned long>(counts != nullptr ? counts[k] : 0));
    SetDlgItemTextA(dialog, firstId + k, number);
  }
}

Result OnInit(HWND dialog, FileCountsData* data) {
  SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(data));
  CentreDialog(dialog);
  MemHandle task = 0;
  MemHandle subDir = 0;
  TaskRecord* taskRecord = nullptr;
  SubDirRecord* subDirRecord = nullptr;
  if (GetFileCountData(dialog, &task, &taskRecord, &subDir, &subDirRecord) !=
      ResultOk)
    return ResultFatal;
  // With no sub-directory selected there is none to count: zeros.
  ShowColumn(dialog, IDC_COUNTS_SUBDIR,
             subDirRecord != nullptr ? subDirRecord->FileCounts : nullptr);
  // The counters must be copied out before the unlocks below, as the record pointers are not to be
  // used after them.
  ShowColumn(dialog, IDC_COUNTS_TASK, taskRecord->FileCounts);
  ShowColumn(dialog, IDC_COUNTS_ALL, AllTaskCounts);
  if (UnlockGlobalMemory(dialog, "FileCountsDlgProc (1)", task) != ResultOk)
    return ResultFatal;
  // The task is locked in any case, the sub-directory only when its handle is not 0.
  if (subDir != 0 &&
      UnlockGlobalMemory(dialog, "FileCountsDlgProc (2)", subDir) != ResultOk)
    return ResultFatal;
  LoadImageStrip(&data->Marks, kMarkBackground, IDB_COUNT_MARKS, 1, kMarks);
  // The outcome can be negative, so the texts must lie in order around IDS_RUN_NONE: 0 picks that
  // string itself, -2 the one two ids below.
  SetDlgItemTextA(dialog, IDC_COUNTS_RUN_STATE,
                  LoadText(IDS_RUN_NONE + RunOutcome));
  return ResultOk;
}

void PaintMarks(HWND dialog, HDC dc) {
  const FileCountsData* data = DataOf(dialog);
  if (data == nullptr) return;
  for (int i = 0; i < kMarks; ++i) {
    // The + 1 leaves the first label without a picture; picture 0 belongs to the second label.
    HWND label = GetDlgItem(dialog, IDC_COUNTS_FIRST_LABEL + 1 + i);
    if (label == nullptr) continue;
    RECT box;
    GetWindowRect(label, &box);
    // GetWindowRect answers in screen coordinates; the rectangle is mapped to the dialog as two
    // points.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&box), 2);
    // The picture ends kMarkGap pixels before the label: with a label at 60 and cells 16 wide it
    // starts at 60 - 16 - 10 = 34.
    DrawStripImage(&data->Marks, dc,
                   box.left - data->Marks.CellWidth - kMarkGap, box.top, i, 0);
  }
}

}  // namespace

// Locks the window's info only for the time of the search, but leaves the task and the
// sub-directory locked on success, so the caller must unlock both.
Result GetFileCountData(HWND dialog, MemHandle* task, TaskRecord** taskRecord,
                        MemHandle* subDir, SubDirRecord** subDirRecord) {
  *subDir = 0;
  *subDirRecord = nullptr;
  HWND window = GetTaskWindows().ActiveTaskWindow();
  TaskWndInfo* info = nullptr;
  if (window != nullptr) {
    if (LockTaskWndInfo(window, "GetFileCountData (1)", &info) != ResultOk)
      return ResultFatal;
    *task = info->Head.Task;
    if (LockGlobalMemory(dialog, "GetFileCountData (2)", *task, taskRecord) !=
        ResultOk)
      return ResultFatal;
  } else {
    *task = RootTask;
    if (LockGlobalMemory(dialog, "GetFileCountData (3)", *task, taskRecord) !=
        ResultOk)
      return ResultFatal;
    // Without an active task window the first task's own window supplies the list; if it has none,
    // the result is fatal.
    window = (*taskRecord)->TaskWnd;
    if (window == nullptr ||
        LockTaskWndInfo(window, "GetFileCountData (4)", &info) != ResultOk)
      return ResultFatal;
  }
  const LRESULT selected = SendMessageA(info->DirListBox, LB_GETCURSEL, 0, 0);
  // LB_ERR means that nothing is selected, and the empty answers set at the start then stand.
  if (selected != LB_ERR) {
    *subDir = static_cast<MemHandle>(SendMessageA(
        info->DirListBox, LB_GETITEMDATA, static_cast<WPARAM>(selected), 0));
    // The item data is the handle that FillDirListBox stored for the line.
    if (*subDir != 0 && LockGlobalMemory(dialog, "GetFileCountData (5)",
                                         *subDir, subDirRecord) != ResultOk)
      return ResultFatal;
  }
  return UnlockTaskWndInfo(window, "GetFileCountData (6)") == ResultOk
             ? ResultOk
             : ResultFatal;
}

INT_PTR CALLBACK FILECOUNTSDLGPROC(HWND dialog, UINT message, WPARAM wParam,
                                   LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      if (OnInit(dialog, reinterpret_cast<FileCountsData*>(lParam)) != ResultOk)
        EndDialog(dialog, ResultFatal);
      return TRUE;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(dialog, &paint);
      if (dc != nullptr) {
        PaintMarks(dialog, dc);
        EndPaint(dialog, &paint);
      }
      return TRUE;
    }
    case WM_PRINTCLIENT:
      // The caller supplies the DC here, so there is no BeginPaint; FALSE lets the default
      // handling go on.
      PaintMarks(dialog, reinterpret_cast<HDC>(wParam));
      return FALSE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
        case IDCANCEL:
          EndDialog(dialog, LOWORD(wParam));
          return TRUE;
        case IDC_COUNTS_HELP:
          ShowHelp(dialog, HelpFile, HelpCommand::Context, HELPID_FILE_COUNTS);
          return TRUE;
      }
      return FALSE;
    case WM_DESTROY: {
      FileCountsData* data = DataOf(dialog);
      // The last chance to free the pictures while the dialog can still be asked for its data.
      if (data != nullptr) FreeImageStrip(&data->Marks);
      return FALSE;
    }
  }
  return FALSE;
}

INT_PTR RunFileCountsDialog(HWND owner) {
  FileCountsData data{};
  const INT_PTR answer =
      DialogBoxParamA(GetModuleHandleA(nullptr), kTemplate, owner,
                      FILECOUNTSDLGPROC, reinterpret_cast<LPARAM>(&data));
  // ResultFatal is tested first and goes through unchanged. Another answer of 0 or below, as
  // DialogBoxParamA gives when it cannot create the dialog, counts as Cancel.
  return answer == ResultFatal ? ResultFatal : answer <= 0 ? IDCANCEL : answer;
}
