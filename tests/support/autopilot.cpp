/*
 * Drives dialogs and message boxes from inside the thread that shows them. A CBT hook notes each
 * dialog's activation and destruction, and a thread timer, dispatched by the message loop the
 * dialog itself runs, carries out the queued steps or closes the window. Activation matches a
 * window against the next expectation, records what it shows and opens a session; each tick serves
 * the newest session, so a nested dialog is dealt with before the one beneath it. Complaints about
 * windows gather in problems_, and Done joins them with the unmet expectations into one result.
 * Expectations must be queued before their windows appear, since matching happens on activation.
 */
#include "support/autopilot.h"

#include <cstdio>
#include <cstring>

namespace {

// The static control that holds a message box's text.
constexpr int kMessageTextId = 0xFFFF;
// Steps run at this pace; the loop's own messages come first in any case.
constexpr UINT kTickMs = 10;
// Between close attempts on a window that does not go.
constexpr DWORD kCloseGraceMs = 500;

// The hook and timer callbacks get no pointer to the object, so they find it here. It is per
// thread because the hook and the timer are too.
thread_local Autopilot* current = nullptr;

// An empty text and a failed call both give an empty string; text beyond 1023 characters is cut.
std::string WindowText(HWND window) {
  char text[1024];
  int length = GetWindowTextA(window, text, sizeof text);
  return std::string(text, length > 0 ? static_cast<std::size_t>(length) : 0);
}

std::string ClassOf(HWND window) {
  char name[64];
  int length = GetClassNameA(window, name, sizeof name);
  return std::string(name, length > 0 ? static_cast<std::size_t>(length) : 0);
}

// "#32770" is the system's window class for dialogs, message boxes included. The WS_CHILD test
// leaves out dialogs embedded in another window, such as property pages.
bool IsDialog(HWND window) {
  return ClassOf(window) == "#32770" &&
         !(GetWindowLongA(window, GWL_STYLE) & WS_CHILD);
}

// Looks at the control's own style bit. IsWindowVisible would also need the dialog to be visible,
// which it may not be yet when OnActivate asks.
bool Shown(HWND control) {
  return GetWindowLongA(control, GWL_STYLE) & WS_VISIBLE;
}

// Check boxes, radio buttons and group boxes have the class "Button" as well. The type is a number
// under the mask, not a set of flags, so it is compared whole.
bool IsPushButton(HWND control) {
  if (ClassOf(control) != "Button") return false;
  LONG type = GetWindowLongA(control, GWL_STYLE) & BS_TYPEMASK;
  return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

// Asks for the length first so that an item of any size fits. "Docs" reports 4, gets a buffer of 5
// for the terminator the message writes, and is cut back to 4. An invalid index gives a negative
// length and so an empty string.
std::string ListText(HWND control, bool combo, int index) {
  UINT lengthMessage = combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN;
  UINT textMessage = combo ? CB_GETLBTEXT : LB_GETTEXT;
  LRESULT length = SendMessageA(control, lengthMessage, index, 0);
  if (length < 0) return {};
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  LRESULT got = SendMessageA(control, textMessage, index,
                             reinterpret_cast<LPARAM>(text.data()));
  text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return text;
}

std::string Describe(const SeenWindow& window) {
  std::string text = "\"" + window.caption + "\"";
  if (!window.text.empty()) text += " saying \"" + window.text + "\"";
  return text;
}

}  // namespace

// Searches from the back, so when a control was read more than once the latest value wins.
std::string SeenWindow::Read(int id) const {
  for (auto reading = readings.rbegin(); reading != readings.rend(); ++reading)
    if (reading->id == id) return reading->value;
  return {};
}

WindowSteps& WindowSteps::SetText(int id, std::string text) {
  steps_.push_back({Kind::SetText, id, std::move(text), 0, {}});
  return *this;
}

WindowSteps& WindowSteps::Type(int id, std::string text) {
  steps_.push_back({Kind::Type, id, std::move(text), 0, {}});
  return *this;
}

// The wanted state is stored as the number BM_GETCHECK returns, so RunStep can compare the two
// directly.
WindowSteps& WindowSteps::Check(int id, bool on) {
  steps_.push_back({Kind::Check, id, {}, on ? BST_CHECKED : BST_UNCHECKED, {}});
  return *this;
}

WindowSteps& WindowSteps::Select(int id, std::string item) {
  steps_.push_back({Kind::Select, id, std::move(item), 0, {}});
  return *this;
}

// The index counts from 0, as the list messages do; RunStep takes it without a text lookup.
WindowSteps& WindowSteps::SelectIndex(int id, int index) {
  steps_.push_back({Kind::SelectIndex, id, {}, index, {}});
  return *this;
}

WindowSteps& WindowSteps::DoubleClick(int id, std::string item) {
  steps_.push_back({Kind::DoubleClick, id, std::move(item), 0, {}});
  return *this;
}

WindowSteps& WindowSteps::ReadItems(int id) {
  steps_.push_back({Kind::ReadItems, id, {}, 0, {}});
  return *this;
}

WindowSteps& WindowSteps::ReadEnabled(int id) {
  steps_.push_back({Kind::ReadEnabled, id, {}, 0, {}});
  return *this;
}

WindowSteps& WindowSteps::Press(int id) {
  steps_.push_back({Kind::Press, id, {}, 0, {}});
  return *this;
}

// RunStep handles this kind before it looks up any control, which is why a window without a Cancel
// button can still be cancelled.
WindowSteps& WindowSteps::Cancel() {
  steps_.push_back({Kind::Cancel, IDCANCEL, {}, 0, {}});
  return *this;
}

WindowSteps& WindowSteps::ReadText(int id) {
  steps_.push_back({Kind::ReadText, id, {}, 0, {}});
  return *this;
}

WindowSteps& WindowSteps::ReadCheck(int id) {
  steps_.push_back({Kind::ReadCheck, id, {}, 0, {}});
  return *this;
}

// The action runs inside the timer callback, and the steps after it wait until it returns.
WindowSteps& WindowSteps::Do(std::function<void(HWND)> action) {
  steps_.push_back({Kind::Do, 0, {}, 0, std::move(action)});
  return *this;
}

Autopilot::Autopilot() {
  // A rejected second autopilot installs nothing and leaves the first in charge; the destructor
  // recognises it because current is not this.
  if (current) {
    ADD_FAILURE() << "a second autopilot on one thread";
    return;
  }
  current = this;
  // Hooks this thread only. The module may be null because the procedure lies in this process and
  // the thread belongs to it.
  hook_ = SetWindowsHookExA(WH_CBT, CbtProc, nullptr, GetCurrentThreadId());
  if (!hook_) ADD_FAILURE() << "cannot hook: error " << GetLastError();
}

// Must run on the thread that built the object, since both current and the timer belong to that
// thread.
Autopilot::~Autopilot() {
  if (current != this) return;
  if (timer_) KillTimer(nullptr, timer_);
  if (hook_) UnhookWindowsHookEx(hook_);
  current = nullptr;
}

WindowSteps& Autopilot::Expect(std::string caption) {
  // A deque keeps earlier elements in place when it grows at the end, so references from former
  // Expect calls stay valid. finished_ grows in step with it and shares its indices.
  expected_.emplace_back();
  expected_.back().caption_ = std::move(caption);
  finished_.push_back(false);
  return expected_.back();
}

bool Autopilot::WindowsAvailable() {
  // The probe runs once per process and its answer is kept. The window lacks WS_VISIBLE, so
  // nothing appears on screen.
  static const bool available = [] {
    HWND probe = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr,
                                 nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!probe) return false;
    DestroyWindow(probe);
    return true;
  }();
  return available;
}

LRESULT CALLBACK Autopilot::CbtProc(int code, WPARAM wParam, LPARAM lParam) {
  if (current) {
    HWND window = reinterpret_cast<HWND>(wParam);
    if (code == HCBT_ACTIVATE) current->OnActivate(window);
    else if (code == HCBT_DESTROYWND) current->OnDestroy(window);
  }
  // The next hook's answer is passed on as it is, because a nonzero result from a CBT hook would
  // prevent the activation or destruction.
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

void CALLBACK Autopilot::TimerProc(HWND, UINT, UINT_PTR, DWORD) {
  if (current) current->OnTimer();
}

void Autopilot::StartTimer() {
  // Without a window the system picks the timer id, which must be kept for KillTimer. The nonzero
  // id also keeps a second dialog from starting a second timer.
  if (!timer_) timer_ = SetTimer(nullptr, 0, kTickMs, TimerProc);
}

// The pointer goes stale as soon as a session is added or erased, so don't hold it across anything
// that may open or close a window.
Autopilot::Session* Autopilot::Find(HWND window) {
  for (Session& session : sessions_)
    if (session.window == window) return &session;
  return nullptr;
}

// Runs within the hook, while the window is still being activated, so it only records; steps wait
// for the timer.
void Autopilot::OnActivate(HWND window) {
  // Closing a window can hand activation to another program's window on
  // the same desktop (other tests run beside this one); that is not ours.
  if (GetWindowThreadProcessId(window, nullptr) != GetCurrentThreadId()) return;
  if (!IsDialog(window)) return;
  if (Find(window)) return;  // back from a window it opened
  SeenWindow seen;
  seen.caption = WindowText(window);
  if (HWND text = GetDlgItem(window, kMessageTextId)) seen.text = WindowText(text);
  for (HWND child = GetWindow(window, GW_CHILD); child;
       child = GetWindow(child, GW_HWNDNEXT)) {
    if (IsPushButton(child) && Shown(child))
      seen.buttons.push_back(GetDlgCtrlID(child));
  }
  // Only the next expectation is tried. With "Edit Task" and "Dyadex" queued, a window "Error"
  // gets -1 and nextExpected_ stays 0, so "Edit Task" can still match afterwards and move it to 1.
  int expectation = -1;
  if (nextExpected_ < expected_.size()) {
    const std::string& caption = expected_[nextExpected_].caption_;
    if (caption.empty() || caption == seen.caption)
      expectation = static_cast<int>(nextExpected_++);
  }
  seen.expected = expectation >= 0;
  seen_.push_back(std::move(seen));
  // An index stays valid when seen_ grows; a pointer would not.
  int index = static_cast<int>(seen_.size()) - 1;
  sessions_.push_back({window, index, expectation, 0, GetTickCount(), 0});
  if (expectation < 0) Problem(index, "unexpected window");
  // A window expected only to appear has done all it was asked at once,
  // even when another window covers it before the next turn.
  if (expectation >= 0 && expected_[expectation].steps_.empty())
    finished_[expectation] = true;
  StartTimer();
}

// The hook reports controls and other windows too; those match no session and change nothing.
void Autopilot::OnDestroy(HWND window) {
  for (std::size_t i = 0; i < sessions_.size(); ++i) {
    if (sessions_[i].window == window) {
      sessions_.erase(sessions_.begin() + i);
      break;
    }
  }
  StopTimerWhenIdle();
}

void Autopilot::StopTimerWhenIdle() {
  if (sessions_.empty() && timer_) {
    KillTimer(nullptr, timer_);
    // Zero lets StartTimer set a new timer for the next dialog.
    timer_ = 0;
  }
}

void Autopilot::OnTimer() {
  DWORD now = GetTickCount();
  // Drop windows that went while we were not looking.
  for (std::size_t i = sessions_.size(); i-- > 0;)
    if (!IsWindow(sessions_[i].window)) sessions_.erase(sessions_.begin() + i);
  StopTimerWhenIdle();
  if (sessions_.empty()) return;
  // Only the newest window is served. One beneath it keeps its activation time, so time spent in a
  // nested dialog counts towards its own time-out.
  HWND window = sessions_.back().window;
  // A step of this window is still running and pumps messages itself.
  for (HWND running : running_)
    if (running == window) return;
  Session& session = sessions_.back();
  // Once closing has begun no further steps run and the time-out is not reported again; Close
  // paces its own attempts.
  if (session.closing > 0) {
    Close(window);
    return;
  }
  // The unsigned difference survives the tick count's wrap: from 0xFFFFFF00 to 0x00000100 it is
  // 0x200, or 512 ms.
  if (now - session.since > timeout_) {
    seen_[session.seen].timedOut = true;
    Problem(session.seen, "still open after " + std::to_string(timeout_) + " ms");
    Close(window);
    return;
  }
  RunSteps(window);
}

void Autopilot::RunSteps(HWND window) {
  Session* session = Find(window);
  // OnActivate has already recorded the problem, so here the window only has to go.
  if (session->expectation < 0) {
    Close(window);
    return;
  }
  int expectation = session->expectation;
  int seen = session->seen;
  // Marks the window as busy, so that ticks dispatched by a loop inside one of its steps don't
  // start its next step early.
  running_.push_back(window);
  // A step can show another window, whose steps run before it returns, so
  // the session is looked up again after every step.
  for (;;) {
    const std::vector<WindowSteps::Step>& steps = expected_[expectation].steps_;
    if (session->next >= steps.size()) {
      finished_[expectation] = true;
      break;
    }
    // Copies the step and moves next on before running it, because the session may have moved or
    // gone by the time the step returns.
    WindowSteps::Step step = steps[session->next++];
    bool last = session->next == steps.size();
    bool ok = RunStep(window, seen, step);
    // Comes before the session lookup so that a last step that closes its own window still counts.
    // With SetText and Press queued, next reaches 2 at the press, and the expectation is finished
    // once the press is posted.
    if (ok && last) finished_[expectation] = true;
    session = Find(window);
    if (!session) break;
    // A refused step drops the rest. Unless it was cleared earlier, Done then reports the refusal
    // and the steps left undone.
    if (!ok) {
      Close(window);
      break;
    }
    // A press takes effect in the loop; later steps wait for it.
    if (step.kind == WindowSteps::Kind::Press || step.kind == WindowSteps::Kind::Cancel)
      break;
  }
  running_.pop_back();
}

// Returns false only after recording why. It works from the window handle and the index into
// seen_, never from a session, which a step may invalidate.
bool Autopilot::RunStep(HWND window, int seen, const WindowSteps::Step& step) {
  using Kind = WindowSteps::Kind;
  if (step.kind == Kind::Do) {
    step.action(window);
    return true;
  }
  if (step.kind == Kind::Cancel) {
    // Posted rather than sent, so the dialog handles it from its own loop after the timer callback
    // has returned. The button handle is null when there is no such button.
    PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(window, IDCANCEL)));
    return true;
  }
  HWND control = GetDlgItem(window, step.id);
  std::string name = "control " + std::to_string(step.id);
  if (!control) {
    Problem(seen, name + ": no such control");
    return false;
  }
  // Reading works on hidden and disabled controls; steps that act are refused there, as a user
  // could not do them.
  bool reading = step.kind == Kind::ReadText || step.kind == Kind::ReadCheck ||
                 step.kind == Kind::ReadItems || step.kind == Kind::ReadEnabled;
  if (!reading && (!Shown(control) || !IsWindowEnabled(control))) {
    Problem(seen, name + ": hidden or disabled");
    return false;
  }
  std::string className = ClassOf(control);
  // Window class names ignore case in Windows, hence the comparison.
  bool combo = _stricmp(className.c_str(), "ComboBox") == 0;
  bool list = _stricmp(className.c_str(), "ListBox") == 0;
  // Changing a selection by message does not notify the parent, so the notification a user's click
  // would cause is sent by hand. Being sent, it returns only when the handler is done, including
  // any modal dialog the handler opens.
  auto notify = [&](WORD code) {
    SendMessageA(GetParent(control), WM_COMMAND, MAKEWPARAM(step.id, code),
                 reinterpret_cast<LPARAM>(control));
  };
  switch (step.kind) {
    case Kind::SetText:
      SetWindowTextA(control, step.text.c_str());
      return true;
    case Kind::Type: {
      // A combo box's edit field is its child window; a drop-down list has none and is refused.
      HWND edit = combo ? GetWindow(control, GW_CHILD) : control;
      if (!edit) {
        Problem(seen, name + ": nothing to type into");
        return false;
      }
      // 0 to -1 selects the whole text, so the replacement takes its place and an empty string
      // clears the field.
      SendMessageA(edit, EM_SETSEL, 0, -1);
      SendMessageA(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(step.text.c_str()));
      return true;
    }
    case Kind::Check: {
      // A three-state box may need two clicks to reach the state.
      for (int click = 0; click <= 2; ++click) {
        if (SendMessageA(control, BM_GETCHECK, 0, 0) == step.number) return true;
        // The third pass only looks. A three-state box going from checked to unchecked becomes
        // indeterminate at the first click and arrives at the second.
        if (click < 2) SendMessageA(control, BM_CLICK, 0, 0);
      }
      Problem(seen, name + ": does not take the check state");
      return false;
    }
    case Kind::Select:
    case Kind::SelectIndex:
    case Kind::DoubleClick: {
      if (!combo && !list) {
        Problem(seen, name + ": not a list or combo box");
        return false;
      }
      LRESULT index = step.number;
      if (step.kind != Kind::SelectIndex) {
        // Starting at -1 searches from the top, so the first of several equal items wins. The
        // whole text must match, but case is ignored.
        index = SendMessageA(control, combo ? CB_FINDSTRINGEXACT : LB_FINDSTRINGEXACT,
                             static_cast<WPARAM>(-1),
                             reinterpret_cast<LPARAM>(step.text.c_str()));
        if (index < 0) {
          Problem(seen, name + ": no item \"" + step.text + "\"");
          return false;
        }
      }
      LRESULT done;
      LONG style = GetWindowLongA(control, GWL_STYLE);
      // LB_SETCURSEL works only on single-selection lists. LB_SETSEL takes the index as its last
      // argument and leaves other selected items selected.
      if (list && (style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)))
        done = SendMessageA(control, LB_SETSEL, TRUE, index);
      else
        done = SendMessageA(control, combo ? CB_SETCURSEL : LB_SETCURSEL, index, 0);
      if (done < 0) {
        Problem(seen, name + ": no item " + std::to_string(index));
        return false;
      }
      notify(combo ? CBN_SELCHANGE : LBN_SELCHANGE);
      // The selection change goes first, as it does when a user double-clicks.
      if (step.kind == Kind::DoubleClick) notify(combo ? CBN_DBLCLK : LBN_DBLCLK);
      return true;
    }
    case Kind::Press:
      PostMessageA(window, WM_COMMAND, MAKEWPARAM(step.id, BN_CLICKED),
                   reinterpret_cast<LPARAM>(control));
      return true;
    case Kind::ReadText: {
      std::string value;
      // A list box's window text is not its selected item, so that is fetched by index. With
      // nothing selected an empty value is still recorded.
      if (list) {
        LRESULT selected = SendMessageA(control, LB_GETCURSEL, 0, 0);
        if (selected >= 0) value = ListText(control, false, static_cast<int>(selected));
      } else {
        value = WindowText(control);
      }
      seen_[seen].readings.push_back({step.id, value});
      return true;
    }
    case Kind::ReadCheck: {
      LRESULT state = SendMessageA(control, BM_GETCHECK, 0, 0);
      const char* value = state == BST_CHECKED     ? "checked"
                          : state == BST_INDETERMINATE ? "indeterminate"
                                                       : "unchecked";
      seen_[seen].readings.push_back({step.id, value});
      return true;
    }
    case Kind::ReadItems: {
      if (!combo && !list) {
        Problem(seen, name + ": not a list or combo box");
        return false;
      }
      std::string value;
      LRESULT count = SendMessageA(control, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
      // A failed count is negative and gives no items. Newlines go between items only, so an empty
      // list and a list with one empty item read alike.
      for (int index = 0; index < count; ++index) {
        if (index > 0) value += '\n';
        value += ListText(control, combo, index);
      }
      seen_[seen].readings.push_back({step.id, value});
      return true;
    }
    case Kind::ReadEnabled:
      seen_[seen].readings.push_back(
          {step.id, IsWindowEnabled(control) ? "enabled" : "disabled"});
      return true;
    // Both were handled before the switch.
    case Kind::Cancel:
    case Kind::Do:
      break;
  }
  return true;
}

void Autopilot::Close(HWND window) {
  Session* session = Find(window);
  if (!session) return;
  DWORD now = GetTickCount();
  // The first attempt is made at once and later ones at least 500 ms apart: Cancel at 0, EndDialog
  // from 500, DestroyWindow from 1000 and again every 500 while the window remains.
  if (session->closing > 0 && now - session->since < kCloseGraceMs) return;
  // From the first attempt on, since holds the time of the last attempt instead of the activation;
  // OnTimer no longer needs the old value then.
  session->since = now;
  switch (session->closing++) {
    case 0:  // as the Escape key would
      PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                   reinterpret_cast<LPARAM>(GetDlgItem(window, IDCANCEL)));
      break;
    case 1:  // a dialog that ignores Cancel
      EndDialog(window, IDCANCEL);
      break;
    default:  // a modeless window that EndDialog only hid
      DestroyWindow(window);
      break;
  }
}

void Autopilot::Problem(int seen, const std::string& text) {
  // Numbers count from 1, so "window 2" is Seen()[1].
  problems_.push_back("window " + std::to_string(seen + 1) + " " +
                      Describe(seen_[seen]) + ": " + text);
}

testing::AssertionResult Autopilot::Done() const {
  // Works on a copy, so Done can be called repeatedly without piling up faults.
  std::vector<std::string> faults = problems_;
  for (std::size_t i = 0; i < expected_.size(); ++i) {
    std::string which = "expected window " + std::to_string(i + 1);
    if (!expected_[i].caption_.empty()) which += " \"" + expected_[i].caption_ + "\"";
    // Expectations are used up in order, so those from nextExpected_ on never met a window.
    if (i >= nextExpected_)
      faults.push_back(which + ": never appeared");
    else if (!finished_[i])
      faults.push_back(which + ": closed before all its steps ran");
  }
  if (faults.empty()) return testing::AssertionSuccess();
  testing::AssertionResult failure = testing::AssertionFailure();
  failure << "autopilot:";
  for (const std::string& fault : faults) failure << "\n  " << fault;
  return failure;
}
