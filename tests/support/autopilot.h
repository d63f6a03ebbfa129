// A dialog autopilot for tests: while it lives, every dialog and message box
// the calling thread shows is met as it is activated, and the steps the test
// queued for it run in order, as a user would do them: type into fields,
// tick boxes, choose in lists, press buttons by control id, read what the
// window shows.
//
//   Autopilot pilot;
//   SKIP_WITHOUT_WINDOWS();
//   pilot.Expect("Edit Task").SetText(IDC_NAME, "Docs").Check(IDC_VERIFY)
//        .Press(IDOK);
//   pilot.Expect("Dyadex").Press(IDYES);          // the message box after it
//   RunEditTaskDialog(nullptr, &params);
//   ASSERT_TRUE(pilot.Done());
//   EXPECT_EQ(pilot.Seen()[1].text, "...");
//
// A window no step was queued for is recorded and closed with Cancel, and a
// window still open after the time-out is closed too, so a test never hangs.
// Steps run from a thread timer, one press per turn of the window's message
// loop, so the effect of each press (another dialog, a changed field) is in
// place before the next step.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

// What the autopilot saw of one window.
struct SeenWindow {
  std::string caption;
  // A message box's text: that of its control 0xFFFF, which a dialog may
  // have too.
  std::string text;
  // Ids of the push buttons shown, in tab order (IDOK, IDYES, ...).
  std::vector<int> buttons;
  bool expected = false;
  // Still open when the time-out came.
  bool timedOut = false;
  // Results of the Read steps, in order.
  struct Reading {
    int id;
    std::string value;
  };
  std::vector<Reading> readings;
  // The value last read from control `id`; "" when none was read.
  std::string Read(int id) const;
};

// The steps for one expected window.
class WindowSteps {
 public:
  // Replaces a field's text at once (WM_SETTEXT, beyond any length limit).
  WindowSteps& SetText(int id, std::string text);
  // Types into a field as the keyboard would: selects all and replaces it,
  // within the field's length limit.
  WindowSteps& Type(int id, std::string text);
  // Clicks a check box or radio button until it shows `on`.
  WindowSteps& Check(int id, bool on = true);
  // Selects the item with exactly this text in a list box or combo box and
  // tells the dialog, as a user's choice does.
  WindowSteps& Select(int id, std::string item);
  WindowSteps& SelectIndex(int id, int index);
  // Selects the item and double-clicks it (a list box's LBN_DBLCLK).
  WindowSteps& DoubleClick(int id, std::string item);
  // Presses a visible, enabled button (posts its WM_COMMAND). A message
  // box's buttons are pressed by their ids (IDOK, IDRETRY, ...).
  WindowSteps& Press(int id);
  // Cancels the window as the Escape key does, with or without a button.
  WindowSteps& Cancel();
  // Records a control's text (a list box: its selected item) or check state
  // ("checked", "unchecked", "indeterminate") in the window's readings.
  WindowSteps& ReadText(int id);
  WindowSteps& ReadCheck(int id);
  // Records every item of a list or combo box, one per line.
  WindowSteps& ReadItems(int id);
  // Records "enabled" or "disabled".
  WindowSteps& ReadEnabled(int id);
  // Anything else: runs `action` with the window at this point.
  WindowSteps& Do(std::function<void(HWND)> action);

 private:
  friend class Autopilot;
  enum class Kind { SetText, Type, Check, Select, SelectIndex, DoubleClick,
                    Press, Cancel, ReadText, ReadCheck, ReadItems, ReadEnabled,
                    Do };
  struct Step {
    Kind kind;
    int id;
    std::string text;
    int number;
    std::function<void(HWND)> action;
  };
  std::string caption_;  // "" matches any caption
  std::vector<Step> steps_;
};

class Autopilot {
 public:
  // Installs the hook for the calling thread; one autopilot per thread.
  Autopilot();
  ~Autopilot();
  Autopilot(const Autopilot&) = delete;
  Autopilot& operator=(const Autopilot&) = delete;

  // The next window to appear, optionally only one with this exact caption
  // (a window with another caption is then unexpected). Windows are met in
  // the order they were expected.
  WindowSteps& Expect(std::string caption = {});

  // How long a window may stay open (from its activation) before it is
  // closed as timed out; 5000 ms at first.
  void SetTimeout(DWORD milliseconds) { timeout_ = milliseconds; }

  // Every window met so far, in the order they appeared.
  const std::vector<SeenWindow>& Seen() const { return seen_; }

  // Succeeds when every expected window came and ran all its steps, and no
  // window was unexpected, timed out or refused a step; the failure says
  // which.
  testing::AssertionResult Done() const;

  // Whether this process can make windows at all: without a display Wine
  // makes none and every message box fails at once.
  static bool WindowsAvailable();

 private:
  struct Session {
    HWND window;
    int seen;           // index into seen_
    int expectation;    // index into expected_, -1 when unexpected
    std::size_t next;   // next step
    DWORD since;        // tick count at activation
    int closing;        // close attempts made so far
  };

  static LRESULT CALLBACK CbtProc(int code, WPARAM wParam, LPARAM lParam);
  static void CALLBACK TimerProc(HWND, UINT, UINT_PTR, DWORD);
  Session* Find(HWND window);
  void OnActivate(HWND window);
  void OnDestroy(HWND window);
  void OnTimer();
  void StartTimer();
  void StopTimerWhenIdle();
  // Runs steps of the newest window until one must wait for the loop.
  void RunSteps(HWND window);
  bool RunStep(HWND window, int seen, const WindowSteps::Step& step);
  // One more attempt to close the window, each firmer than the last.
  void Close(HWND window);
  void Problem(int seen, const std::string& text);

  HHOOK hook_ = nullptr;
  UINT_PTR timer_ = 0;
  DWORD timeout_ = 5000;
  std::deque<WindowSteps> expected_;
  std::size_t nextExpected_ = 0;
  std::vector<bool> finished_;  // per expectation: all steps ran
  std::vector<SeenWindow> seen_;
  std::vector<Session> sessions_;  // open windows, newest last
  std::vector<HWND> running_;       // windows whose steps are running
  std::vector<std::string> problems_;
};

// Skips the current test when no window can be made (no display).
#define SKIP_WITHOUT_WINDOWS()                                          \
  do {                                                                  \
    if (!Autopilot::WindowsAvailable())                                 \
      GTEST_SKIP() << "no display: this test shows windows; run it "    \
                      "under xvfb-run";                                 \
  } while (0)
