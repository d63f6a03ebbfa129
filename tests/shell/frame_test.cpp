// The program run in-process from its entry: one copy only, the start-up
// warnings and what the settings keep of them, and the ways the frame
// closes (unsaved changes, a close request during a run).
#include "shell/frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <dlgs.h>

#include "core/memory.h"
#include "core/tasks.h"
#include "core/userinterface.h"
#include "reconcile/showspace.h"
#include "resources/resource.h"
#include "scan/filerecords.h"
#include "scan/lastrun.h"
#include "scan/runstate.h"
#include "scan/status.h"
#include "script/scriptfile.h"
#include "services/dialogs.h"
#include "services/filesystem.h"
#include "services/messages.h"
#include "settings/settings.h"
#include "shell/commands.h"
#include "shell/scriptcmds.h"
#include "shell/startup.h"
#include "shell/statusbar.h"
#include "shell/superlist.h"
#include "shell/taskwnd.h"
#include "support/autopilot.h"
#include "support/message_responder.h"
#include "support/trees.h"

namespace {

// Actions on the running program, one per timer tick, each taken while the
// frame exists and no modal window has disabled it.
class FrameSteps {
 public:
  // The timer belongs to no window, so its ticks arrive through this thread's message loop. Steps
  // therefore run only while the program, or a modal window of it, is pumping messages; build the
  // object before Run(), which blocks until the program ends.
  FrameSteps() {
    current_ = this;
    timer_ = SetTimer(nullptr, 0, 50, Tick);
  }
  // Steps still queued here are dropped without being run. A test that needs them to have happened
  // has to check Done() before this.
  ~FrameSteps() {
    KillTimer(nullptr, timer_);
    current_ = nullptr;
  }
  // A running step may call this too, as the F7 test does to look again later. What a step
  // captures by reference has to outlive the run.
  FrameSteps& Then(std::function<void()> step) {
    steps_.push_back(std::move(step));
    return *this;
  }
  bool Done() const { return steps_.empty(); }

 private:
  // A timer callback carries no user pointer, so the object is found through current_; that allows
  // one FrameSteps at a time. A tick that finds no frame, or a disabled one, leaves the queue as
  // it is and the same step is tried again 50 ms later.
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    FrameSteps* self = current_;
    if (!self || self->steps_.empty() || !FrameWindow ||
        !IsWindowEnabled(FrameWindow))
      return;
    // The step leaves the queue before it is called. It may open a modal window whose own loop
    // delivers further ticks, or append a new step; left at the front, it could be started a
    // second time from inside itself.
    auto step = std::move(self->steps_.front());
    self->steps_.pop_front();
    step();
  }
  static inline FrameSteps* current_ = nullptr;
  UINT_PTR timer_ = 0;
  std::deque<std::function<void()>> steps_;
};

// Posted rather than sent, so the calling step or dialog action returns before the frame handles
// the close.
void PostClose() { PostMessageA(FrameWindow, WM_CLOSE, 0, 0); }

class FrameTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch_.Ok()) << scratch_.Error();
    // The settings file lies in the test's own scratch directory, so a test starts without one
    // unless it writes it. The program is handed the pointer into ini_, which must not change
    // while the override stands.
    ini_ = scratch_.Path("DYADEX.INI");
    frame_testing::SetIniFileOverride(ini_.c_str());
    SetEnvironmentVariableA("DYADEX_WINDOWS", nullptr);
  }
  // Runs even when a failed ASSERT ended the test early, so neither the override nor the named
  // system carries over into the next test.
  void TearDown() override {
    frame_testing::SetIniFileOverride(nullptr);
    SetEnvironmentVariableA("DYADEX_WINDOWS", nullptr);
  }

  // Blocks until the program has ended and gives its exit code. Pilots, steps, faults and settings
  // have to be in place before the call.
  int Run(const char* commandLine = "") {
    return RunDyadex(GetModuleHandleA(nullptr), commandLine, SW_SHOWNORMAL);
  }
  // The first task, made from the settings file's defaults, pairs the
  // scratch trees ONE and TWO with these option flags.
  void PairTheDefaults(const char* options) {
    const char* file = ini_.c_str();
    WritePrivateProfileStringA("Defaults", "RecDir1",
                               scratch_.Path("ONE").c_str(), file);
    WritePrivateProfileStringA("Defaults", "RecDir2",
                               scratch_.Path("TWO").c_str(), file);
    // The two option strings used in these tests differ in their first two digits: 11 has the
    // copies confirmed one by one, 00 lets the run go ahead without a question.
    WritePrivateProfileStringA("Defaults", "OptionsFlags", options, file);
  }
  std::string IniValue(const char* section, const char* key) {
    char value[64] = "";
    // A missing file, section or key gives the empty string, the same as a key with an empty
    // value. Values longer than 63 characters are cut.
    GetPrivateProfileStringA(section, key, "", value, sizeof value,
                             ini_.c_str());
    return value;
  }

  // Runs the program, presses `key` in its frame, waits for the run the key
  // starts to end (ten seconds at most), hands `visit` each record of the
  // first task window's file list in its order, calls `after`, and closes
  // the frame. Gives the program's exit code.
  int RunKeyAndReadFileList(WPARAM key,
                            const std::function<void(const FileRecord&)>& visit,
                            const std::function<void()>& after = {});

  ScratchDir scratch_;
  std::string ini_;
};

TEST_F(FrameTest, SecondCopyShowsItsMessageAndEndsWithTwo) {
  // The test itself plays the first copy by holding the claim; a null handle would mean that
  // somebody else has it already.
  HANDLE first = ClaimSingleCopy();
  ASSERT_NE(first, nullptr);
  {
    MessageResponder responder;
    EXPECT_EQ(Run(), ExitSecondCopy);
    ASSERT_EQ(responder.Messages().size(), 1u);
    EXPECT_EQ(responder.Messages()[0].text, LoadText(IDS_ERR_SECOND_COPY));
    // The style also holds the button set, so the icon bits are masked out before the comparison.
    EXPECT_EQ(responder.Messages()[0].style & MB_ICONMASK,
              static_cast<UINT>(MB_ICONINFORMATION));
    EXPECT_EQ(FrameWindow, nullptr);
  }
  // The first copy still holds it; once it ends a new copy may start.
  EXPECT_EQ(ClaimSingleCopy(), nullptr);
  CloseHandle(first);
  HANDLE again = ClaimSingleCopy();
  EXPECT_NE(again, nullptr);
  // The claim has to be given back: the tests share one process, and a later Run() would otherwise
  // take itself for a second copy.
  if (again) CloseHandle(again);
}

TEST_F(FrameTest, StartUpThatCannotMakeTheDriveMarksEndsWithOne) {
  showspace_testing::FailMarkLoads(true);
  int code = Run();
  // The switch outlasts the run, so it is turned off at once for the later tests that need the
  // marks to load.
  showspace_testing::FailMarkLoads(false);
  EXPECT_EQ(code, ExitStartupFailed);
  EXPECT_EQ(FrameWindow, nullptr) << "no window before the failure";
  // The copy that failed has let go of the single-copy claim.
  HANDLE next = ClaimSingleCopy();
  EXPECT_NE(next, nullptr);
  if (next) CloseHandle(next);
}

TEST(VersionQuery, AnswersAsTheNamedSystem) {
  // A null value removes the variable. "nt" shows that case does not matter, while "98" and the
  // empty string count as neither system.
  struct Case {
    const char* value;
    bool windows95;
    bool windowsNT;
  } cases[] = {
      {nullptr, false, false}, {"95", true, false}, {"NT", false, true},
      {"nt", false, true},     {"98", false, false}, {"", false, false},
  };
  for (const Case& c : cases) {
    SetEnvironmentVariableA("DYADEX_WINDOWS", c.value);
    WindowsVersion version = QueryWindowsVersion();
    EXPECT_EQ(IsWindows95(version), c.windows95) << (c.value ? c.value : "-");
    EXPECT_EQ(version.WindowsNT, c.windowsNT) << (c.value ? c.value : "-");
  }
  SetEnvironmentVariableA("DYADEX_WINDOWS", nullptr);
}

TEST_F(FrameTest, TickedWindows95WarningIsStoredAtTheEndAndNotShownAgain) {
  SKIP_WITHOUT_WINDOWS();
  SetEnvironmentVariableA("DYADEX_WINDOWS", "95");
  {
    Autopilot pilot;
    // The order of the chain matters: the box is ticked first, then the setting is read while the
    // warning is still up, and the button comes last. A setting changed by the tick alone would
    // already be seen as 1.
    pilot.Expect("Windows 95 warning")
        .Check(IDC_WARNING_NO_MORE)
        .Do([](HWND) { EXPECT_EQ(NoWin95Warning, 0) << "kept until Continue"; })
        .Press(IDOK);
    FrameSteps steps;
    // The close waits in the queue behind the warning, since steps are held back until the frame
    // exists and is enabled.
    steps.Then(PostClose);
    EXPECT_EQ(Run(), ExitNormal);
    EXPECT_TRUE(pilot.Done());
  }
  EXPECT_EQ(IniValue("Dyadex", "Win95NoWarn"), "1");
  {
    Autopilot pilot;  // any warning now would be unexpected
    FrameSteps steps;
    steps.Then(PostClose);
    // The variable still names Windows 95, so this run has the same cause to warn as the first;
    // the earlier tick is what keeps it silent.
    EXPECT_EQ(Run(), ExitNormal);
    EXPECT_TRUE(pilot.Done());
    EXPECT_TRUE(pilot.Seen().empty());
  }
}

TEST_F(FrameTest, ExitInAWarningEndsWith503AndWritesNoSettings) {
  SKIP_WITHOUT_WINDOWS();
  // The button that leaves the program differs: it is IDCANCEL in the Windows 95 warning but IDOK
  // in the Windows NT one.
  struct Case {
    const char* system;
    const char* caption;
    int exitButton;
  } cases[] = {
      {"95", "Windows 95 warning", IDCANCEL},
      {"NT", "Windows NT warning", IDOK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.system);
    // Removed for each system, so that a file found after the run could only have come from that
    // run.
    DeleteFileA(ini_.c_str());
    SetEnvironmentVariableA("DYADEX_WINDOWS", c.system);
    Autopilot pilot;
    pilot.Expect(c.caption).Press(c.exitButton);
    EXPECT_EQ(Run(), ExitWarningRefused);
    EXPECT_TRUE(pilot.Done());
    EXPECT_FALSE(PathExists(ini_));
    EXPECT_EQ(FrameWindow, nullptr);
  }
}

TEST_F(FrameTest, CloseAndSessionEndWithUnsavedChangesAskFirst) {
  SKIP_WITHOUT_WINDOWS();
  // The answer to the first question; a program kept open is then closed
  // with No. A task set without a name is saved through the save chooser,
  // which the user cancels here: the program stays, the changes with it.
  struct Case {
    UINT message;
    int answer;
    bool named;
    bool keptOpen;
    bool saved;
  } cases[] = {
      {WM_CLOSE, IDCANCEL, true, true, false},
      {WM_CLOSE, IDNO, true, false, false},
      {WM_CLOSE, IDYES, true, false, true},
      {WM_CLOSE, IDYES, false, true, false},
      {WM_QUERYENDSESSION, IDCANCEL, true, true, false},
      {WM_QUERYENDSESSION, IDYES, true, false, true},
      {WM_QUERYENDSESSION, IDYES, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.message << " " << c.answer << " "
                                    << c.named);
    const std::string script = scratch_.Path("SAVED.DYX");
    // A file saved in an earlier round would make this round look saved.
    DeleteFileA(script.c_str());
    Autopilot pilot;
    // The longest row is a close answered Yes without a name: the question gets Yes, the save
    // chooser is cancelled, the frame stays, and the second step's close brings the question
    // again, now answered No. That makes three windows, expected in this order.
    pilot.Expect("Dyadex").Press(c.answer);
    if (!c.named) pilot.Expect(LoadText(IDS_TITLE_SAVE_SCRIPT)).Cancel();
    if (c.keptOpen) pilot.Expect("Dyadex").Press(IDNO);
    bool open = false;
    // Neither TRUE nor FALSE, so a query that was not sent cannot pass for an answered one.
    LRESULT sessionAnswer = -1;
    FrameSteps steps;
    steps.Then([&] {
      if (c.named) {
        lstrcpynA(CurrentScript, script.c_str(), sizeof CurrentScript);
        ScriptHasName = 1;
      }
      ScriptModified = 1;
      // The session query is sent because its answer is the return value, so the question is asked
      // while this step is still running. A query that is agreed to also ends the program: those
      // rows post no close, and Run() still returns.
      if (c.message == WM_CLOSE)
        PostClose();
      else
        sessionAnswer = SendMessageA(FrameWindow, c.message, 0, 0);
    });
    if (c.keptOpen)
      steps.Then([&] {
        // Reached on a later tick, once the question is gone and the frame is enabled again. The
        // changes must still be marked as unsaved, or the second close would not ask and the pilot
        // would be left waiting.
        open = IsWindow(FrameWindow) != 0;
        EXPECT_EQ(ScriptModified, 1);
        PostClose();
      });
    EXPECT_EQ(Run(), ExitNormal);
    EXPECT_TRUE(pilot.Done());
    EXPECT_TRUE(steps.Done());
    EXPECT_EQ(open, c.keptOpen);
    if (c.message == WM_QUERYENDSESSION) {
      // FALSE refuses the end of the session, TRUE lets it go on.
      EXPECT_EQ(sessionAnswer, c.keptOpen ? FALSE : TRUE);
    }
    for (const SeenWindow& seen : pilot.Seen()) {
      // The save chooser is among the seen windows too, under its own caption, and does not carry
      // the question's text.
      if (seen.caption == "Dyadex") {
        EXPECT_EQ(seen.text, LoadText(IDS_ASK_SAVE_CHANGES));
      }
    }
    EXPECT_EQ(PathExists(script), c.saved);
    // These globals outlive Run(), so they are cleared for the next row and for the tests that
    // follow.
    ScriptModified = 0;
    ScriptHasName = 0;
    CurrentScript[0] = '\0';
  }
}

TEST_F(FrameTest, CloseRequestDuringARunCancelsItAndThenCloses) {
  SKIP_WITHOUT_WINDOWS();
  // Two files to copy in two sub-directories, each copy confirmed: the
  // close comes while the first is asked about, and the pass stops before
  // it reads the second sub-directory.
  ASSERT_TRUE(MakeTree(scratch_.Path("ONE"), {Dir("A"), File("A\\X.TXT", "x"),
                                              Dir("B"), File("B\\Y.TXT", "y")}));
  ASSERT_TRUE(MakeTree(scratch_.Path("TWO"), {}));
  // Every copy confirmed.
  PairTheDefaults("11011110000");

  // The program's own close, and the end of the Windows session, which is
  // refused under the run.
  for (const bool sessionEnd : {false, true}) {
    SCOPED_TRACE(sessionEnd ? "end of the session" : "close request");
    LRESULT sessionAnswer = -1;
    Autopilot pilot;
    pilot.Expect();  // the progress dialog, left to run
    pilot.Expect()
        .Do([&](HWND) {
          if (sessionEnd)
            sessionAnswer = SendMessageA(FrameWindow, WM_QUERYENDSESSION, 0, 0);
          else
            PostClose();
        })
        .Press(IDOK);
    FrameSteps steps;
    steps.Then([] { PostMessageA(FrameWindow, WM_COMMAND, IDM_PREVIEW, 0); });
    EXPECT_EQ(Run(), ExitNormal);
    EXPECT_TRUE(pilot.Done());
    EXPECT_EQ(RunOutcome, RunCancelled);
    EXPECT_EQ(pilot.Seen().size(), 2u) << "one question, then the run stopped";
    if (sessionEnd) {
      EXPECT_EQ(sessionAnswer, FALSE);
    }
    CancelRequested = false;
  }
}

// The close comes while the reconcile pass copies: its first copy meets a
// write fault, and while that message is up the close is posted; Retry
// finishes the copy, the pass copies nothing more, and the program ends.
TEST_F(FrameTest, ACloseWhileTheReconcilePassCopiesEndsItAndThenTheProgram) {
  SKIP_WITHOUT_WINDOWS();
  ASSERT_TRUE(MakeTree(scratch_.Path("ONE"), {Dir("A"), File("A\\X.TXT", "x"),
                                              Dir("B"), File("B\\Y.TXT", "y")}));
  ASSERT_TRUE(MakeTree(scratch_.Path("TWO"), {}));
  // Nothing to confirm: the preview asks nothing.
  PairTheDefaults("00011110000");
  // Only the first write fails, so the one made after Retry goes through.
  filesystem_testing::FailNthCall(FsCall::Write, 1, 29);

  Autopilot pilot;
  pilot.Expect();  // the progress dialog, left to run
  pilot.Expect("Dyadex").Do([](HWND) { PostClose(); }).Press(IDRETRY);
  FrameSteps steps;
  steps.Then([] { PostMessageA(FrameWindow, WM_COMMAND, IDM_RECONCILE, 0); });
  EXPECT_EQ(Run(), ExitNormal);
  filesystem_testing::ClearFaults();
  EXPECT_TRUE(pilot.Done());
  // Unlike the preview stopped by a close, this pass still ends as reconciled, although the second
  // file was left out.
  EXPECT_EQ(RunOutcome, RunReconciled);
  EXPECT_EQ(pilot.Seen().size(), 2u) << "one fault, then the run stopped";
  Tree two;
  ASSERT_TRUE(ReadTree(scratch_.Path("TWO"), &two));
  std::vector<std::string> paths;
  for (const TreeEntry& entry : two) paths.push_back(entry.path);
  // Not even directory B is made in tree TWO.
  EXPECT_EQ(paths, (std::vector<std::string>{"A", "A\\X.TXT"}))
      << "the copy under way finished, the next was not begun";
  CancelRequested = false;
}

// The close comes while the command line's script is being opened (here
// while its version question waits): the program closes without the run,
// which would have written to the trees after the user asked to leave.
TEST_F(FrameTest, ACloseWhileTheScriptOpensEndsTheProgramWithoutItsRun) {
  SKIP_WITHOUT_WINDOWS();
  ASSERT_TRUE(MakeTree(scratch_.Path("ONE"), {File("a.txt", "alpha")}));
  ASSERT_TRUE(MakeTree(scratch_.Path("TWO"), {}));
  // Version 2.01 is what brings up the question; the scripts of the settings test say 2.00.16 and
  // open without one.
  const std::string script = scratch_.Path("LATER.DYX");
  ASSERT_TRUE(WriteFileText(
      script, "[Dyadex]\r\nVersion=2.01\r\n[Task 1]\r\nTaskName=Later\r\n"
              "RecDir1=" + scratch_.Path("ONE") + "\r\nRecDir2=" +
                  scratch_.Path("TWO") + "\r\nOptionsFlags=00011110000\r\n"));
  // Another test may have left its outcome here; cleared first, the value shows at the end that no
  // run took place.
  RunOutcome = RunNone;
  Autopilot pilot;
  // The newer-version question, answered Yes once the close is on its way.
  pilot.Expect("Dyadex").Do([](HWND) { PostClose(); }).Press(IDYES);
  // Quoted, as the scratch path may contain spaces.
  const std::string line = "\"" + script + "\"";
  EXPECT_EQ(Run(line.c_str()), ExitNormal);
  EXPECT_TRUE(pilot.Done());
  EXPECT_EQ(pilot.Seen().size(), 1u) << "no progress dialog, no other box";
  EXPECT_EQ(RunOutcome, RunNone);
  EXPECT_TRUE(TreeIs(scratch_.Path("TWO"), {}));
}

// Gives null when there is no task or its record cannot be locked. The handle is copied out before
// the unlock, since the record may be used only while it is locked. Call it while the program
// runs.
HWND FirstTaskWindow() {
  if (RootTask == 0) return nullptr;
  TaskRecord* task = nullptr;
  if (LockGlobalMemory(nullptr, "test", RootTask, &task) != ResultOk)
    return nullptr;
  HWND window = task->TaskWnd;
  UnlockGlobalMemory(nullptr, "test", RootTask);
  return window;
}

int FrameTest::RunKeyAndReadFileList(
    WPARAM key, const std::function<void(const FileRecord&)>& visit,
    const std::function<void()>& after) {
  RunOutcome = RunNone;
  FrameSteps steps;
  steps.Then([key] { PostMessageA(FrameWindow, WM_KEYDOWN, key, 0); });
  int waits = 0;
  std::function<void()> look = [&] {
    if ((FrameRunInProgress() || RunOutcome == RunNone) && ++waits < 200) {
      steps.Then(look);
      return;
    }
    HWND window = FirstTaskWindow();
    TaskWndInfo* info = nullptr;
    ASSERT_EQ(LockTaskWndInfo(window, "test", &info), ResultOk);
    HWND list = info->FileListBox;
    UnlockTaskWndInfo(window, "test");
    const LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      const auto index = static_cast<FileIndex>(
          SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0));
      FileRecord* record = nullptr;
      ASSERT_EQ(LockFileStruct(nullptr, "test", index, &record), ResultOk);
      visit(*record);
      UnlockFileStruct(nullptr, "test");
    }
    if (after) after();
    PostClose();
  };
  steps.Then(look);
  return Run();
}

// F7 on the real frame, as a user presses it: the run previews the task and
// the task window's list then holds each file with what a reconcile would
// do, and the status bar says a preview was made.
TEST_F(FrameTest, F7PreviewsTheTaskAndItsWindowShowsThePlan) {
  SKIP_WITHOUT_WINDOWS();
  const PackedDateTime older = PackDate(1996, 5, 1, 10, 0, 0);
  const PackedDateTime newer = PackDate(1997, 8, 2, 16, 30, 0);
  ASSERT_TRUE(MakeTree(scratch_.Path("ONE"),
                       {File("a.txt", "newer").At(newer),
                        File("b.txt", "same").At(older)}));
  ASSERT_TRUE(MakeTree(scratch_.Path("TWO"),
                       {File("a.txt", "older").At(older),
                        File("b.txt", "same").At(older)}));
  // Nothing to confirm.
  PairTheDefaults("00011110000");

  struct Line {
    std::string name;
    int direction;
  };
  std::vector<Line> lines;
  std::string status;
  EXPECT_EQ(RunKeyAndReadFileList(
                VK_F7,
                [&](const FileRecord& record) {
                  lines.push_back({FileFullName(&record, 0), record.Direction});
                },
                [&] {
                  char text[128] = "";
                  GetMessageAreaText(text, sizeof text);
                  status = text;
                }),
            ExitNormal);
  EXPECT_EQ(RunOutcome, RunPreviewed);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].name, "a.txt");
  EXPECT_EQ(lines[0].direction, 1) << "tree 1's newer copy goes to tree 2";
  EXPECT_EQ(lines[1].name, "b.txt");
  EXPECT_EQ(lines[1].direction, 0) << "up to date";
  EXPECT_EQ(status, LoadText(IDS_RUN_NONE + RunPreviewed));
  EXPECT_EQ(ReadFileText(scratch_.Path("TWO\\a.txt")), "older");
}

// What the settings file keeps of a program run, as the running program
// shows it.
struct KeptSettings {
  RECT restored{};
  UINT show = 0;
  std::int16_t separator = 0;
  std::string font;
  std::vector<std::string> recentItems;  // texts after Exit in the File menu

  // Reads the live windows and menus, so it has to be called from a step, before the frame closes.
  static KeptSettings Now() {
    KeptSettings kept;
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    GetWindowPlacement(FrameWindow, &placement);
    // This is the rectangle of the restored window even while the frame is maximized, so both ways
    // of showing can be compared alike.
    kept.restored = placement.rcNormalPosition;
    kept.show = placement.showCmd;
    // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(GetTaskWindowSeparator(FirstTaskWindow(), &kept.separator),
              ResultOk);
    char text[128];
    FormatFontText(&DisplayFontDesc, text, sizeof text);
    kept.font = text;
    HMENU file = GetSubMenu(GetMenu(FrameWindow), MENU_POS_FILE);
    // Positions 0 to 5 are the fixed entries up to Exit. The separator after them is kept as an
    // empty text, so two recent scripts make three items.
    for (int i = 6; i < GetMenuItemCount(file); ++i) {
      char item[MAX_PATH] = "";
      GetMenuStringA(file, static_cast<UINT>(i), item, sizeof item,
                     MF_BYPOSITION);
      kept.recentItems.push_back(item);
    }
    return kept;
  }
};

// In the font chooser: a face other than the lists have.
void ChooseAnotherFace(HWND chooser) {
  HWND faces = GetDlgItem(chooser, cmb1);
  const int count = static_cast<int>(SendMessageA(faces, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    char face[LF_FACESIZE] = "";
    // CB_GETLBTEXT takes no buffer size, so the length is asked first: a face of 31 characters
    // still fits with its end mark, one of 32 does not.
    if (SendMessageA(faces, CB_GETLBTEXTLEN, i, 0) >= LF_FACESIZE) continue;
    SendMessageA(faces, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(face));
    // Faces with "@" are the vertical forms of others.
    if (lstrcmpiA(face, DisplayFontDesc.lfFaceName) == 0 || face[0] == '@')
      continue;
    SendMessageA(faces, CB_SETCURSEL, i, 0);
    // Selecting by message sends no notification, so the chooser is told by hand; without this it
    // would keep the old face.
    SendMessageA(chooser, WM_COMMAND, MAKEWPARAM(cmb1, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(faces));
    return;
  }
  ADD_FAILURE() << "no other face to choose";
}

TEST_F(FrameTest, SettingsWrittenAtTheEndComeBackAtTheNextStart) {
  SKIP_WITHOUT_WINDOWS();
  ASSERT_TRUE(MakeTree(scratch_.Path("ONE"), {}));
  ASSERT_TRUE(MakeTree(scratch_.Path("TWO"), {}));
  std::vector<std::string> scripts;
  for (const char* name : {"FIRST.DYX", "SECOND.DYX"}) {
    scripts.push_back(scratch_.Path(name));
    ASSERT_TRUE(WriteFileText(
        scripts.back(), "[Dyadex]\r\nVersion=2.00.16\r\n[Task 1]\r\n"
                        "TaskName=Kept\r\nRecDir1=" + scratch_.Path("ONE") +
                            "\r\nRecDir2=" + scratch_.Path("TWO") + "\r\n"));
  }
  const UINT shows[] = {SW_SHOWNORMAL, SW_SHOWMAXIMIZED};
  for (UINT show : shows) {
    SCOPED_TRACE(show);
    DeleteFileA(ini_.c_str());
    KeptSettings before;
    {
      Autopilot pilot;
      pilot.Expect().Do(ChooseAnotherFace).Press(IDOK);
      for (const std::string& script : scripts)
        pilot.Expect(LoadText(IDS_TITLE_OPEN_SCRIPT))
            .SetText(cmb13, script)
            .Press(IDOK);
      FrameSteps steps;
      steps.Then([] { PostMessageA(FrameWindow, WM_COMMAND, IDM_FONT, 0); });
      for (std::size_t i = 0; i < scripts.size(); ++i)
        steps.Then(
            [] { PostMessageA(FrameWindow, WM_COMMAND, IDM_OPEN_SCRIPT, 0); });
      steps.Then([show] {
        MoveWindow(FrameWindow, 40, 30, 640, 480, TRUE);
        HWND task = FirstTaskWindow();
        ASSERT_NE(task, nullptr);
        SendMessageA(task, WM_LBUTTONDOWN, MK_LBUTTON,
                     MAKELPARAM(SeparatorDefault, 100));
        SendMessageA(task, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(170, 100));
        SendMessageA(task, WM_LBUTTONUP, 0, MAKELPARAM(170, 100));
        ShowWindow(FrameWindow, static_cast<int>(show));
      });
      steps.Then([&before] {
        before = KeptSettings::Now();
        PostClose();
      });
      EXPECT_EQ(Run(), ExitNormal);
      EXPECT_TRUE(pilot.Done());
      EXPECT_TRUE(steps.Done());
    }
    // What was changed is what was kept.
    EXPECT_EQ(before.restored.left, 40);
    EXPECT_EQ(before.restored.right - before.restored.left, 640);
    EXPECT_EQ(before.show, show);
    EXPECT_EQ(before.separator, 170);
    EXPECT_NE(before.font, LoadText(IDS_DEFAULT_CURR_FONT));
    ASSERT_EQ(before.recentItems.size(), 3u) << "a separator and two entries";
    EXPECT_EQ(before.recentItems[1].rfind("&1 ", 0), 0u);
    EXPECT_NE(before.recentItems[1].find("second.dyx"), std::string::npos);

    KeptSettings after;
    {
      Autopilot pilot;
      FrameSteps steps;
      steps.Then([&after] {
        // The first task's window came with a command posted before the
        // first tick.
        after = KeptSettings::Now();
        PostClose();
      });
      EXPECT_EQ(Run(), ExitNormal);
      EXPECT_TRUE(pilot.Done());
    }
    EXPECT_TRUE(EqualRect(&after.restored, &before.restored));
    EXPECT_EQ(after.show, before.show);
    EXPECT_EQ(after.separator, before.separator);
    EXPECT_EQ(after.font, before.font);
    EXPECT_EQ(after.recentItems, before.recentItems);
    for (auto& entry : RecentScripts) entry[0] = '\0';
  }
}

TEST_F(FrameTest, StatusBarAlongTheBottomKeepsItsWidthInANarrowFrame) {
  SKIP_WITHOUT_WINDOWS();
  struct Layout {
    RECT client, status, mdi;
  };
  const int widths[] = {800, 400};
  std::vector<Layout> layouts;
  FrameSteps steps;
  for (int width : widths) {
    steps.Then([&layouts, width] {
      // MoveWindow sends the size message before it returns, so the children can be measured in
      // the same step.
      MoveWindow(FrameWindow, 0, 0, width, 400, TRUE);
      Layout layout;
      GetClientRect(FrameWindow, &layout.client);
      GetWindowRect(StatusBar, &layout.status);
      GetWindowRect(MdiClient, &layout.mdi);
      // Window rectangles come in screen coordinates. Each is mapped as two points into the
      // frame's client area, where it can be compared with the client rectangle.
      MapWindowPoints(nullptr, FrameWindow,
                      reinterpret_cast<POINT*>(&layout.status), 2);
      MapWindowPoints(nullptr, FrameWindow,
                      reinterpret_cast<POINT*>(&layout.mdi), 2);
      layouts.push_back(layout);
    });
  }
  steps.Then(PostClose);
  EXPECT_EQ(Run(), ExitNormal);
  ASSERT_EQ(layouts.size(), 2u);
  for (const Layout& l : layouts) {
    LONG bottom = l.client.bottom;
    EXPECT_EQ(l.status.top, bottom - 30);
    EXPECT_EQ(l.status.bottom, bottom);
    // The bar follows the frame down to 530 pixels and then stays that wide. In the frame of 400
    // it runs past the right edge, while the MDI area still takes the client width.
    EXPECT_EQ(l.status.right - l.status.left,
              std::max<LONG>(l.client.right, 530));
    EXPECT_EQ(l.mdi.top, 0);
    EXPECT_EQ(l.mdi.bottom, bottom - 30);
    EXPECT_EQ(l.mdi.right - l.mdi.left, l.client.right);
  }
  // Were this client area 530 or wider, the limit on the bar's width would not have been tried at
  // all.
  EXPECT_LT(layouts[1].client.right, 530) << "the narrow case is narrow";
}

TEST(SetFrameTitle, NamesTheScriptLowerCaseAndShortensItToTheRoom) {
  SKIP_WITHOUT_WINDOWS();
  const char* longScript =
      "C:\\SCRIPTS\\DEEPER\\STILL\\FURTHER\\AND\\ON\\DAILY.DYX";
  struct Case {
    const char* script;
    int width;
    bool shortened;
  } cases[] = {
      {"", 600, false},
      {longScript, 900, false},
      {longScript, 300, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    // A plain window that is not shown is enough: its width gives the title its room, 900 for the
    // whole path and 300 for a shortened one.
    HWND window = CreateWindowA("STATIC", "", WS_OVERLAPPEDWINDOW, 0, 0,
                                c.width, 200, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    // SetFrameTitle takes the script's name from this global, not from an argument.
    lstrcpynA(CurrentScript, c.script, sizeof CurrentScript);
    SetFrameTitle(window);
    char title[512];
    GetWindowTextA(window, title, sizeof title);
    DestroyWindow(window);
    std::string text = title;
    if (c.script[0] == '\0') {
      EXPECT_EQ(text, "Dyadex");
      continue;
    }
    std::string lower = c.script;
    CharLowerA(lower.data());
    ASSERT_EQ(text.rfind("Dyadex - ", 0), 0u) << text;
    // "Dyadex - " is nine characters long, so the rest is the path as shown.
    std::string shown = text.substr(9);
    if (c.shortened) {
      EXPECT_NE(shown.find("\\...\\"), std::string::npos) << shown;
      EXPECT_LT(shown.size(), lower.size());
      // The directories in the middle give way to the dots, but the file name, also nine
      // characters, must stay whole.
      EXPECT_EQ(shown.substr(shown.size() - 9), "daily.dyx");
    } else {
      EXPECT_EQ(shown, lower);
    }
  }
  CurrentScript[0] = '\0';
}

TEST(PlaceOnMonitor, KeepsVisibleWindowsAndMovesLostOnesOntoTheDesktop) {
  RECT work;
  // The work area is the primary monitor's desktop without the taskbar, so the cases fit whatever
  // screen the test runs on.
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  LONG w = work.right - work.left, h = work.bottom - work.top;
  struct Case {
    RECT in;
    bool kept;
  } cases[] = {
      {{work.left + 10, work.top + 10, work.left + 300, work.top + 200}, true},
      {{work.right - 5, work.top, work.right + 295, work.top + 200}, true},
      {{work.right + 1000, work.top, work.right + 1300, work.top + 200}, false},
      {{-30000, -30000, -29700, -29800}, false},
      {{work.right + 50, work.bottom + 50, work.right + 50 + 2 * w,
        work.bottom + 50 + 2 * h},
       false},
  };
  for (const Case& c : cases) {
    // Five visible pixels at the right edge are enough for a window to be left where it is. The
    // lost ones are moved, and the last case, twice the work area each way, is also cut down: on a
    // work area of 1000 by 700, 2000 by 1400 becomes 1000 by 700.
    RECT out = PlaceOnMonitor(c.in);
    if (c.kept) {
      EXPECT_TRUE(EqualRect(&out, &c.in)) << c.in.left << "," << c.in.top;
      continue;
    }
    RECT inside;
    EXPECT_TRUE(IntersectRect(&inside, &out, &work));
    // The part inside the work area equals the whole rectangle only if nothing sticks out.
    EXPECT_TRUE(EqualRect(&inside, &out)) << "wholly on the work area";
    EXPECT_EQ(out.right - out.left,
              std::min(c.in.right - c.in.left, w));
    EXPECT_EQ(out.bottom - out.top,
              std::min(c.in.bottom - c.in.top, h));
  }
}

}  // namespace

// The window the Window menu lists first, as the menu shows it (a
// maximised window's menu comes first in the bar, so it is found by id).
std::string FirstWindowMenuItem() {
  char text[128] = "";
  GetMenuStringA(GetMenu(FrameWindow), IDM_FIRST_TASK_WINDOW, text,
                 sizeof text, MF_BYCOMMAND);
  return text;
}

TEST_F(FrameTest, AMaximisedTaskWindowComesBackMaximisedAndTheMenuNamesIt) {
  SKIP_WITHOUT_WINDOWS();
  ASSERT_TRUE(MakeTree(scratch_.Path("ONE"), {}));
  ASSERT_TRUE(MakeTree(scratch_.Path("TWO"), {}));
  const std::string script = scratch_.Path("BIG.DYX");
  ASSERT_TRUE(WriteFileText(
      script, "[Dyadex]\r\nVersion=2.00.16\r\n[Task 1]\r\nTaskName=Renamed\r\n"
              "RecDir1=" + scratch_.Path("ONE") + "\r\nRecDir2=" +
              scratch_.Path("TWO") + "\r\nTaskWndState=3\r\n"));
  struct Look {
    bool zoomed;
    LONG width, clientWidth;
    std::string frameTitle, windowTitle, menuItem;
  };
  std::vector<Look> looks;
  const auto look = [&looks] {
    HWND task = FirstTaskWindow();
    ASSERT_NE(task, nullptr);
    Look seen;
    seen.zoomed = IsZoomed(task) != FALSE;
    RECT window, client;
    GetClientRect(task, &window);
    GetClientRect(MdiClient, &client);
    seen.width = window.right;
    seen.clientWidth = client.right;
    char text[MAX_PATH] = "";
    GetWindowTextA(FrameWindow, text, sizeof text);
    seen.frameTitle = text;
    GetWindowTextA(task, text, sizeof text);
    seen.windowTitle = text;
    seen.menuItem = FirstWindowMenuItem();
    looks.push_back(seen);
  };
  Autopilot pilot;
  FrameSteps steps;
  for (int open = 0; open < 2; ++open) {
    pilot.Expect(LoadText(IDS_TITLE_OPEN_SCRIPT))
        .SetText(cmb13, script)
        .Press(IDOK);
    steps.Then([] { PostMessageA(FrameWindow, WM_KEYDOWN, VK_F3, 0); });
    steps.Then(look);
  }
  steps.Then(PostClose);
  EXPECT_EQ(Run(), ExitNormal);
  EXPECT_TRUE(pilot.Done());
  ASSERT_EQ(looks.size(), 2u);
  for (const Look& seen : looks) {
    EXPECT_TRUE(seen.zoomed);
    EXPECT_EQ(seen.width, seen.clientWidth) << "it fills the client";
    // The frame names the maximised window, which the menu names too.
    EXPECT_NE(seen.frameTitle.find("[" + seen.windowTitle + "]"),
              std::string::npos)
        << seen.frameTitle;
    EXPECT_NE(seen.windowTitle.find("Renamed"), std::string::npos);
    EXPECT_NE(seen.menuItem.find(seen.windowTitle), std::string::npos)
        << seen.menuItem;
  }
}

TEST_F(FrameTest, ADefaultFrameShowsTheStatusBarAndTheWholeFileList) {
  SKIP_WITHOUT_WINDOWS();
  RECT client{}, list{};
  FrameSteps steps;
  steps.Then([&] {
    GetClientRect(FrameWindow, &client);
    TaskWndInfo* info = nullptr;
    HWND task = FirstTaskWindow();
    ASSERT_EQ(LockTaskWndInfo(task, "test", &info), ResultOk);
    GetClientRect(info->FileListBox, &list);
    UnlockTaskWndInfo(task, "test");
  });
  steps.Then(PostClose);
  EXPECT_EQ(Run(), ExitNormal);
  EXPECT_GE(client.right, 530) << "the status bar's width";
  EXPECT_GE(list.right, Date2ColumnX + DateWidth) << "the second date";
}

// The progress dialog over a frame in the screen's corner and in its
// middle, and the "Nothing to do!" box that a run with nothing to do shows
// over it.
TEST_F(FrameTest, DialogsCentreOnTheFrameAndAMessageLeavesTheProgressLinesSeen) {
  SKIP_WITHOUT_WINDOWS();
  ASSERT_TRUE(MakeTree(scratch_.Path("ONE"), {File("a.txt", "same")}));
  ASSERT_TRUE(MakeTree(scratch_.Path("TWO"), {}));
  ASSERT_TRUE(CopyFileA(scratch_.Path("ONE\\a.txt").c_str(),
                        scratch_.Path("TWO\\a.txt").c_str(), FALSE));
  PairTheDefaults("00011110000");
  RECT screen;
  ASSERT_TRUE(GetWindowRect(GetDesktopWindow(), &screen));
  const LONG width = 560, height = 400;
  const POINT places[] = {{0, 0},
                          {(screen.right - width) / 2,
                           (screen.bottom - height) / 2}};
  for (const POINT place : places) {
    SCOPED_TRACE(place.x);
    RECT frame{}, progress{}, box{};
    HWND progressDialog = nullptr;
    std::vector<RECT> lines;
    // Everything is read while the box is up: the progress dialog that
    // owns it may end before a step of its own could run.
    Autopilot pilot;
    pilot.Expect();
    pilot.Expect("Dyadex")
        .Do([&](HWND message) {
          progressDialog = GetWindow(message, GW_OWNER);
          GetWindowRect(FrameWindow, &frame);
          GetWindowRect(progressDialog, &progress);
          GetWindowRect(message, &box);
          for (int id :
               {IDC_DOREC_TASK, IDC_DOREC_DIRECTORY, IDC_DOREC_ACTION}) {
            RECT line{};
            if (GetWindowRect(GetDlgItem(progressDialog, id), &line))
              lines.push_back(line);
          }
        })
        .Press(IDOK);
    FrameSteps steps;
    steps.Then([place, width, height] {
      MoveWindow(FrameWindow, place.x, place.y, width, height, TRUE);
    });
    steps.Then([] { PostMessageA(FrameWindow, WM_KEYDOWN, VK_F7, 0); });
    steps.Then(PostClose);
    EXPECT_EQ(Run(), ExitNormal);
    EXPECT_TRUE(pilot.Done());
    ASSERT_EQ(pilot.Seen().size(), 2u);
    EXPECT_EQ(pilot.Seen()[1].text, LoadText(IDS_MSG_NOTHING_TO_DO));
    EXPECT_EQ(frame.left, place.x);
    const POINT centred = CentredOrigin(frame, progress);
    EXPECT_EQ(progress.left, centred.x);
    EXPECT_EQ(progress.top, centred.y);
    ASSERT_EQ(lines.size(), 3u);
    for (const RECT& line : lines) {
      RECT overlap;
      EXPECT_FALSE(IntersectRect(&overlap, &line, &box))
          << "a line at " << line.top << " under a box at " << box.top;
    }
  }
}

// F8 on the real frame: once the run has ended, the task window's list
// shows each copied file as the run left it, on both sides, in step.
TEST_F(FrameTest, AfterF8TheTaskWindowShowsTheCopiedFilesOnBothSides) {
  SKIP_WITHOUT_WINDOWS();
  const PackedDateTime older = PackDate(1996, 5, 1, 10, 0, 0);
  const PackedDateTime newer = PackDate(1997, 8, 2, 16, 30, 0);
  ASSERT_TRUE(MakeTree(scratch_.Path("ONE"),
                       {File("a.txt", "newer").At(newer),
                        File("new.txt", "new").At(older)}));
  ASSERT_TRUE(MakeTree(scratch_.Path("TWO"),
                       {File("a.txt", "older").At(older)}));
  PairTheDefaults("00011110000");
  // The task remembers its last run; scratch names come back with Wine's
  // process numbers, and the prefix keeps the records of earlier runs.
  char record[MAX_PATH];
  ASSERT_TRUE(LastRunFilePath(scratch_.Path("ONE").c_str(),
                              scratch_.Path("TWO").c_str(), record,
                              sizeof record));
  DeleteFileA(record);

  struct Line {
    std::string name, status;
    int picture;
    bool onBoth;
    PackedDateTime time1, time2;
  };
  std::vector<Line> lines;
  EXPECT_EQ(RunKeyAndReadFileList(VK_F8,
                                  [&](const FileRecord& record) {
                                    lines.push_back(
                                        {FileFullName(&record, 0),
                                         FileStatusText(&record, 0),
                                         FileDisplayClass(&record),
                                         record.FileExists[0] &&
                                             record.FileExists[1],
                                         record.FileTime[0], record.FileTime[1]});
                                  }),
            ExitNormal);
  EXPECT_EQ(RunOutcome, RunReconciled);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].name, "a.txt");
  EXPECT_EQ(lines[0].status, "Updated in dir tree 2");
  EXPECT_EQ(lines[1].name, "new.txt");
  EXPECT_EQ(lines[1].status, "Copied to dir tree 2");
  for (const Line& line : lines) {
    SCOPED_TRACE(line.name);
    EXPECT_TRUE(line.onBoth);
    EXPECT_EQ(line.time2, line.time1) << "tree 2's date is the copy's";
    EXPECT_EQ(line.picture, 0) << "the in-step picture, not an arrow";
  }
  EXPECT_EQ(lines[0].time2, newer);
  EXPECT_EQ(ReadFileText(scratch_.Path("TWO\\new.txt")), "new");
}
