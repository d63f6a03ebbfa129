#include "reconcile/dorec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/eventlog.h"
#include "core/filecounts.h"
#include "core/memory.h"
#include "core/tasks.h"
#include "core/userinterface.h"
#include "log/logfile.h"
#include "log/logwriter.h"
#include "reconcile/runtasks.h"
#include "resources/resource.h"
#include "scan/recordcodes.h"
#include "scan/runstate.h"
#include "scan/space.h"
#include "script/scriptfile.h"
#include "services/filesystem.h"
#include "services/messages.h"
#include "services/pump.h"
#include "support/autopilot.h"
#include "support/message_responder.h"
#include "support/trees.h"

namespace {

// The user behind the progress dialog: message boxes are shown for real, so
// the autopilot meets them; questions are answered from the queues. Before
// a box or a question the user takes their time: until the steps queued for
// the progress dialog have run (the last of them sets dialogStepsDone), and
// then, the first time, does `meanwhile` with the progress dialog.
class PilotedUser : public MessageResponder {
 public:
  int ShowMessage(HWND owner, const char* text, const char* caption,
                  UINT style) override {
    TakeTime(owner);
    return MessageBoxA(owner, text, caption, style);
  }
  Result ConfirmUpdateFile(HWND owner, TaskRecord* task, SubDirRecord* subDir,
                           FileRecord* file) override {
    TakeTime(owner);
    return MessageResponder::ConfirmUpdateFile(owner, task, subDir, file);
  }

  bool dialogStepsDone = true;
  std::function<void(HWND)> meanwhile;

 private:
  void TakeTime(HWND dialog) {
    const DWORD start = GetTickCount();
    while (!dialogStepsDone && GetTickCount() - start < 10000) {
      DispatchWaitingMessages();
      Sleep(1);
    }
    if (meanwhile) {
      auto action = std::move(meanwhile);
      meanwhile = nullptr;
      action(dialog);
    }
  }
};

// A click on the progress dialog's Cancel button, as the mouse makes it.
void ClickCancel(HWND dialog) {
  SendDlgItemMessageA(dialog, IDCANCEL, BM_CLICK, 0, 0);
  DispatchWaitingMessages();
}

const PackedDateTime kOld = PackDate(1996, 5, 1, 10, 0, 0);
const PackedDateTime kNew = PackDate(1997, 8, 2, 16, 30, 0);

class DoRecTest : public testing::Test {
 protected:
  void SetUp() override {
    SKIP_WITHOUT_WINDOWS();
    ASSERT_TRUE(scratch_.Ok()) << scratch_.Error();
  }
  void TearDown() override {
    CancelRequested = false;
    filesystem_testing::ClearFaults();
    LogSettings = LogSettingsRecord{};
    ForgetLogLines();
    CurrentScript[0] = '\0';
    ScriptHasName = 0;
    SetEventLogger(nullptr);
    SetLogFileCheck(nullptr);
  }

  // The task set as opened from a script, which Save would write back.
  static void OpenedFromScript(const char* path) {
    lstrcpynA(CurrentScript, path, sizeof CurrentScript);
    ScriptHasName = 1;
  }

  // Logs every run into `path`, emptied by each run.
  static void LogInto(const std::string& path) {
    LogSettings.LoggingOn = 1;
    LogSettings.EraseOldLogs = 1;
    lstrcpynA(LogSettings.LogFileName, LowerCase(path).c_str(),
              sizeof LogSettings.LogFileName);
  }
  static bool LoggedInSession(const char* key) {
    char value[64] = "";
    GetPrivateProfileStringA("Session1", key, "", value, sizeof value,
                             LogSettings.LogFileName);
    return value[0] != '\0';
  }

  RunTaskSetup Pair(const char* one, const char* two,
                    bool confirmCopies = false) const {
    RunTaskSetup setup;
    setup.dir1 = scratch_.Path(one);
    setup.dir2 = scratch_.Path(two);
    setup.confirmCopies = confirmCopies;
    return setup;
  }

  INT_PTR Run(std::uint16_t mode) {
    EXPECT_EQ(PrepareRun(nullptr, mode), ResultOk);
    return RunDoRecDialog(nullptr);
  }

  // The progress dialog; the steps given are followed by the one that lets
  // the user go on.
  WindowSteps& ExpectProgressDialog(Autopilot& pilot) {
    user_.dialogStepsDone = false;
    return pilot.Expect();
  }
  std::function<void(HWND)> DialogStepsDone() {
    return [this](HWND) { user_.dialogStepsDone = true; };
  }

  ScratchDir scratch_;
  PilotedUser user_;
  RunTasks tasks_;
};

TEST_F(DoRecTest, ReconcileRunCopiesAndAnotherRunFindsNothingToDo) {
  ASSERT_TRUE(MakeTree(scratch_.Path("ONE"), {
      File("Old Projects\\Second Level Folder\\Third Level Folder\\"
           "Quarterly Report.txt",
           std::string(16384, 'q'))
          .At(kNew),
      File("a.txt", "newer").At(kNew)}));
  ASSERT_TRUE(MakeTree(scratch_.Path("TWO"), {File("a.txt", "older").At(kOld)}));
  tasks_.Add(Pair("ONE", "TWO", true));
  user_.AnswerUpdates(ResultYes);

  {
    Autopilot pilot;
    pilot.SetTimeout(30000);
    std::string caption;
    bool visible = false;
    std::string directory;
    user_.meanwhile = [&](HWND dialog) {
      char text[MAX_PATH] = "";
      GetDlgItemTextA(dialog, IDC_DOREC_DIRECTORY, text, sizeof text);
      directory = text;
    };
    ExpectProgressDialog(pilot)
        .Do([&](HWND dialog) {
          char text[64] = "";
          GetWindowTextA(dialog, text, sizeof text);
          caption = text;
          visible = IsWindowVisible(dialog) != FALSE;
        })
        .ReadText(IDC_DOREC_TASK)
        .ReadEnabled(IDCANCEL)
        .Do(DialogStepsDone());
    EXPECT_EQ(Run(ReconcileRunMode), 1);
    ASSERT_TRUE(pilot.Done());
    EXPECT_EQ(caption, "Previewing");
    EXPECT_TRUE(visible);
    EXPECT_EQ(pilot.Seen()[0].Read(IDC_DOREC_TASK), "Task 1");
    EXPECT_EQ(pilot.Seen()[0].Read(IDCANCEL), "enabled");
    // While the report's copy is asked about, its deep directory is in
    // hand: as the disk spells it, shortened to fit its line.
    EXPECT_NE(directory.find("\\...\\"), std::string::npos) << directory;
    EXPECT_EQ(directory.substr(directory.rfind('\\')), "\\Third Level Folder");
  }
  EXPECT_EQ(RunOutcome, RunReconciled);
  EXPECT_EQ(user_.UpdateQuestions(), 1);
  EXPECT_TRUE(SameTrees(scratch_.Path("ONE"), scratch_.Path("TWO")));
  // One block each announced; the 16384-byte copy takes two steps.
  EXPECT_EQ(ProgressTotal, 2);
  EXPECT_EQ(ProgressCount, 3);
  EXPECT_EQ(LastDrawnPercentage, 100);

  for (std::uint16_t mode : {PreviewMode, ReconcileRunMode}) {
    SCOPED_TRACE(mode == PreviewMode ? "Preview" : "Reconcile");
    Autopilot pilot;
    pilot.SetTimeout(30000);
    ExpectProgressDialog(pilot).Do(DialogStepsDone());
    pilot.Expect("Dyadex").Press(IDOK);
    EXPECT_EQ(Run(mode), 1);
    ASSERT_TRUE(pilot.Done());
    EXPECT_EQ(pilot.Seen()[1].text, "Nothing to do!");
    EXPECT_EQ(RunOutcome, RunPreviewed);
    // No bar in a run that ends after its preview.
    EXPECT_EQ(LastDrawnPercentage, -1);
    EXPECT_EQ(ProgressCount, 0);
  }
}

TEST_F(DoRecTest, TheBarCountsStepsAgainstAnnouncedBlocks) {
  struct Case {
    std::uint64_t size;
    std::int64_t total;
    std::int64_t count;
  };
  // Every case steps past what was announced; the bar stops at 100, also
  // when nothing was announced (an empty file).
  const Case cases[] = {{0, 0, 1}, {16384, 1, 2}, {16385, 2, 2}, {32768, 2, 3}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE("size " + std::to_string(c.size));
    const std::string one = "P" + std::to_string(n) + "A";
    const std::string two = "P" + std::to_string(n++) + "B";
    ASSERT_TRUE(MakeTree(scratch_.Path(one),
                         {File("Data.bin", std::string(c.size, 'd')).At(kNew)}));
    ASSERT_TRUE(MakeTree(scratch_.Path(two), {}));
    RunTasks tasks;
    tasks.Add(Pair(one.c_str(), two.c_str()));
    EXPECT_EQ(Run(ReconcileRunMode), 1);
    EXPECT_EQ(RunOutcome, RunReconciled);
    EXPECT_EQ(ProgressTotal, c.total);
    EXPECT_EQ(ProgressCount, c.count);
    EXPECT_EQ(LastDrawnPercentage, 100);
    EXPECT_TRUE(SameTrees(scratch_.Path(one), scratch_.Path(two)));
  }
}

TEST_F(DoRecTest, ProgressPercentageIsTheWholeShareUpTo100) {
  struct Case {
    std::int64_t count, total;
    int percentage;
  };
  const Case cases[] = {{0, 0, 0},   {1, 0, 100}, {0, 5, 0},   {1, 3, 33},
                        {2, 3, 66},  {3, 3, 100}, {5, 3, 100},
                        // Far beyond what 32-bit arithmetic holds.
                        {30000000000, 40000000000, 75}};
  for (const Case& c : cases) {
    EXPECT_EQ(ProgressPercentage(c.count, c.total), c.percentage)
        << c.count << " of " << c.total;
  }
}

TEST_F(DoRecTest, CancelDuringThePreviewEndsTheRunAsCancelled) {
  ASSERT_TRUE(MakeTree(scratch_.Path("ONE"), {
      File("a.txt", "a").At(kNew), File("sub\\b.txt", "b").At(kNew)}));
  ASSERT_TRUE(MakeTree(scratch_.Path("TWO"), {}));
  tasks_.Add(Pair("ONE", "TWO", true));
  user_.AnswerUpdates(ResultYes);

  Autopilot pilot;
  pilot.SetTimeout(30000);
  bool pushed = false;
  std::string acknowledged;
  // Before answering the question about a.txt, the user presses Cancel.
  ExpectProgressDialog(pilot).Do(DialogStepsDone());
  user_.meanwhile = [&](HWND dialog) {
    ClickCancel(dialog);
    pushed = (SendDlgItemMessageA(dialog, IDCANCEL, BM_GETSTATE, 0, 0) &
              BST_PUSHED) != 0;
    char text[64] = "";
    GetDlgItemTextA(dialog, IDC_DOREC_CANCEL_ACK, text, sizeof text);
    acknowledged = text;
  };
  EXPECT_EQ(Run(ReconcileRunMode), 2);
  ASSERT_TRUE(pilot.Done());
  EXPECT_EQ(acknowledged, "Cancel request acknowledged");
  EXPECT_TRUE(pushed);
  EXPECT_EQ(user_.UpdateQuestions(), 1);
  EXPECT_EQ(RunOutcome, RunCancelled);
  EXPECT_TRUE(TreeIs(scratch_.Path("TWO"), {}));
}

TEST_F(DoRecTest, CancelDuringTheReconcilePassMarksWhatIsLeft) {
  ASSERT_TRUE(MakeTree(scratch_.Path("ONE"), {
      File("A.TXT", "a").At(kNew), File("B.TXT", "b").At(kNew),
      File("C.TXT", "c").At(kNew)}));
  ASSERT_TRUE(MakeTree(scratch_.Path("TWO"), {}));
  const MemHandle task = tasks_.Add(Pair("ONE", "TWO"));
  // The first copy meets a drive that is not ready, in the staging
  // directory and beside the destination; while its message is up the user
  // presses Cancel in the progress dialog, then Cancel on the message.
  filesystem_testing::FailNthCall(FsCall::Create, 1, ERROR_NOT_READY, 2);

  Autopilot pilot;
  pilot.SetTimeout(30000);
  ExpectProgressDialog(pilot).Do(DialogStepsDone());
  user_.meanwhile = ClickCancel;
  pilot.Expect("Dyadex").Press(IDCANCEL);
  EXPECT_EQ(Run(ReconcileRunMode), 1);
  ASSERT_TRUE(pilot.Done());
  EXPECT_EQ(RunOutcome, RunReconciled);
  const auto files = tasks_.Files(task);
  EXPECT_EQ(files.at("|A.TXT").record.FileError, 2);
  EXPECT_EQ(files.at("|B.TXT").record.UserDecision, UserCancelled);
  EXPECT_EQ(files.at("|C.TXT").record.UserDecision, UserCancelled);
  EXPECT_TRUE(TreeIs(scratch_.Path("TWO"), {}));
}

TEST_F(DoRecTest, ADriveErrorNotRetriedEndsTheRunAsFailed) {
  ASSERT_TRUE(MakeTree(scratch_.Path("ONE"), {File("a.txt", "a").At(kNew)}));
  ASSERT_TRUE(MakeTree(scratch_.Path("TWO"), {}));
  tasks_.Add(Pair("ONE", "TWO"));
  LogInto(scratch_.Path("RUN.LOG"));
  InstallEventLogging();
  OpenedFromScript("z:\\tmp\\one.dyx");
  filesystem_testing::FailNthCall(FsCall::FindFirst, 1, ERROR_NOT_READY, 0);

  Autopilot pilot;
  pilot.SetTimeout(30000);
  ExpectProgressDialog(pilot).Do(DialogStepsDone());
  pilot.Expect("Dyadex").Press(IDCANCEL);
  EXPECT_EQ(Run(ReconcileRunMode), 2);
  ASSERT_TRUE(pilot.Done());
  EXPECT_EQ(pilot.Seen()[1].buttons, (std::vector<int>{IDRETRY, IDCANCEL}));
  EXPECT_EQ(RunOutcome, RunFailed);
  EXPECT_TRUE(TreeIs(scratch_.Path("TWO"), {}));
  EXPECT_TRUE(LoggedInSession("ReconciliationStartedAt"));
  EXPECT_TRUE(LoggedInSession("ErrorOccurredAt"));
  EXPECT_FALSE(LoggedInSession("ReconciliationEndedAt"));
  // Every task is still there: the task set is still the script's.
  EXPECT_STREQ(CurrentScript, "z:\\tmp\\one.dyx");
  EXPECT_EQ(ScriptHasName, 1);
}

TEST_F(DoRecTest, TheLogRecordsTheRunAndCanStopItFirst) {
  ASSERT_TRUE(MakeTree(scratch_.Path("ONE"),
                       {Dir("Docs"), File("Docs\\Report of 2026.txt", "a").At(kNew)}));
  ASSERT_TRUE(MakeTree(scratch_.Path("TWO"), {}));
  tasks_.Add(Pair("ONE", "TWO"));
  OpenedFromScript("z:\\tmp\\week.dyx");
  // As the program does at start: events offered by the services (the
  // sub-directory made) reach the log too.
  InstallEventLogging();

  // A log that cannot be made: the log error question (answered Cancel
  // until the program installs its dialog) stops the run.
  LogInto(scratch_.Path("NODIR\\RUN.LOG"));
  EXPECT_EQ(Run(ReconcileRunMode), 2);
  EXPECT_EQ(RunOutcome, RunCancelled);
  EXPECT_TRUE(TreeIs(scratch_.Path("TWO"), {}));

  LogInto(scratch_.Path("RUN.LOG"));
  EXPECT_EQ(Run(ReconcileRunMode), 1);
  EXPECT_EQ(RunOutcome, RunReconciled);
  EXPECT_TRUE(SameTrees(scratch_.Path("ONE"), scratch_.Path("TWO")));
  // Exactly the sections and keys of one reconcile session, in order.
  auto names = [](const char* section) {
    char list[4096] = "";
    const char* file = LogSettings.LogFileName;
    if (section == nullptr) {
      GetPrivateProfileSectionNamesA(list, sizeof list, file);
    } else {
      GetPrivateProfileStringA(section, nullptr, "", list, sizeof list, file);
    }
    std::vector<std::string> found;
    for (const char* p = list; *p != '\0'; p += std::strlen(p) + 1)
      found.push_back(p);
    return found;
  };
  auto value = [](const char* section, const char* key) {
    char text[MAX_PATH + 64] = "";
    GetPrivateProfileStringA(section, key, "", text, sizeof text,
                             LogSettings.LogFileName);
    return std::string(text);
  };
  EXPECT_EQ(names(nullptr),
            (std::vector<std::string>{"DyadexLogFile", "Session1"}));
  EXPECT_EQ(value("DyadexLogFile", "NumSessions"), "1");
  EXPECT_EQ(names("Session1"),
            (std::vector<std::string>{"ReconciliationStartedAt", "Mode",
                                      "ScriptName", "SubDirCreated1", "File1",
                                      "ReconciliationEndedAt"}));
  EXPECT_EQ(value("Session1", "Mode"), "Reconciliation");
  EXPECT_EQ(value("Session1", "ScriptName"), "z:\\tmp\\week.dyx");
  // Names and paths as the disk spells them.
  const std::string docs = scratch_.Path("TWO\\Docs");
  EXPECT_EQ(value("Session1", "SubDirCreated1"), docs);
  EXPECT_EQ(value("Session1", "File1"), "Report of 2026.txt Copied to " + docs);
}

TEST_F(DoRecTest, RunningOutOfMemoryLeavesTheFirstTaskWithTheDefaults) {
  ASSERT_TRUE(MakeTree(scratch_.Path("ONE"), {File("a.txt", "a").At(kNew)}));
  ASSERT_TRUE(MakeTree(scratch_.Path("TWO"), {}));
  const MemHandle first = tasks_.Add(Pair("ONE", "TWO"));
  const MemHandle second = tasks_.Add(Pair("ONE", "TWO"));
  TaskCount = 2;
  ASSERT_EQ(AllocGlobalMemory(nullptr, "test", sizeof(TaskRecord), &DefaultTask),
            ResultOk);
  TaskRecord* defaults = nullptr;
  ASSERT_EQ(LockGlobalMemory(nullptr, "test", DefaultTask, &defaults), ResultOk);
  lstrcpynA(defaults->TaskName, "Defaults", sizeof defaults->TaskName);
  UnlockGlobalMemory(nullptr, "test", DefaultTask);

  OpenedFromScript("z:\\tmp\\two.dyx");

  Autopilot pilot;
  pilot.SetTimeout(30000);
  ExpectProgressDialog(pilot).Do(DialogStepsDone());
  pilot.Expect("Dyadex").Press(IDOK);  // the allocation message
  ASSERT_EQ(PrepareRun(nullptr, ReconcileRunMode), ResultOk);
  // The drive's space record is the run's first allocation; a.txt's file
  // record, the second, does not fit.
  memory_testing::FailNthAllocation(2);
  const INT_PTR ended = RunDoRecDialog(nullptr);
  memory_testing::FailNthAllocation(0);
  EXPECT_EQ(ended, 2);
  ASSERT_TRUE(pilot.Done());
  EXPECT_EQ(RunOutcome, RunNone);
  EXPECT_EQ(RootTask, first);
  EXPECT_EQ(TaskCount, 1);
  EXPECT_EQ(memory_testing::BlockSize(second), 0u);
  tasks_.Forget(second);
  TaskRecord* root = nullptr;
  ASSERT_EQ(LockGlobalMemory(nullptr, "test", first, &root), ResultOk);
  EXPECT_STREQ(root->TaskName, "Defaults");
  EXPECT_EQ(root->NextTask, 0u);
  UnlockGlobalMemory(nullptr, "test", first);
  EXPECT_TRUE(TreeIs(scratch_.Path("TWO"), {}));
  // One task is left of two: a Save must not write it over the script.
  EXPECT_STREQ(CurrentScript, "");
  EXPECT_EQ(ScriptHasName, 0);
  FreeGlobalMemory(nullptr, DefaultTask);
  DefaultTask = 0;
}

// A fault the program cannot go on from ends the run, and the dialog asks
// its owner, the frame, to close.
TEST_F(DoRecTest, AFatalFaultEndsTheRunAndAsksTheOwnerToClose) {
  ASSERT_TRUE(MakeTree(scratch_.Path("ONE"), {File("a.txt", "a").At(kNew)}));
  ASSERT_TRUE(MakeTree(scratch_.Path("TWO"), {}));
  const MemHandle first = tasks_.Add(Pair("ONE", "TWO"));
  HWND owner = CreateWindowExA(0, "STATIC", "owner", WS_POPUP, 0, 0, 10, 10,
                               nullptr, nullptr, GetModuleHandleA(nullptr),
                               nullptr);
  ASSERT_NE(owner, nullptr);
  ASSERT_EQ(PrepareRun(nullptr, ReconcileRunMode), ResultOk);
  // A link to no block: the preview's walk of the task list meets it.
  TaskRecord* task = nullptr;
  ASSERT_EQ(LockGlobalMemory(nullptr, "test", first, &task), ResultOk);
  task->NextTask = 0x7FFF0000u;
  UnlockGlobalMemory(nullptr, "test", first);

  Autopilot pilot;
  ExpectProgressDialog(pilot).Do(DialogStepsDone());
  pilot.Expect("Dyadex").Press(IDOK);  // the locking message
  const INT_PTR ended = RunDoRecDialog(owner);
  ASSERT_EQ(LockGlobalMemory(nullptr, "test", first, &task), ResultOk);
  task->NextTask = 0;
  UnlockGlobalMemory(nullptr, "test", first);
  EXPECT_EQ(ended, 2);
  EXPECT_TRUE(pilot.Done());
  MSG message{};
  EXPECT_TRUE(PeekMessageA(&message, owner, WM_CLOSE, WM_CLOSE, PM_REMOVE))
      << "no close request reached the owner";
  EXPECT_TRUE(TreeIs(scratch_.Path("TWO"), {}));
  DestroyWindow(owner);
}

TEST_F(DoRecTest, ShortSpaceIsShownAndStopEndsTheRunAsPreviewed) {
  struct Case {
    Result answer;
    std::int16_t outcome;
    bool copied;
  };
  const Case cases[] = {{ResultStop, RunPreviewed, false},
                        {ResultOk, RunReconciled, true}};
  // Far more than any test disk holds; sparse, so it costs nothing.
  constexpr std::uint64_t kHuge = 4ull << 40;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.copied ? "Continue" : "Stop");
    const std::string one = "Q" + std::to_string(n) + "A";
    const std::string two = "Q" + std::to_string(n++) + "B";
    ASSERT_TRUE(MakeTree(scratch_.Path(one), {
        File("Huge.bin").OfSize(kHuge).At(kNew),
        File("small.txt", "s").At(kNew)}));
    ASSERT_TRUE(MakeTree(scratch_.Path(two), {}));
    RunTasks tasks;
    tasks.Add(Pair(one.c_str(), two.c_str()));
    user_.AnswerDriveSpace(c.answer);
    const int asked = user_.DriveSpaceQuestions();

    EXPECT_EQ(Run(ReconcileRunMode), 1);
    EXPECT_EQ(user_.DriveSpaceQuestions(), asked + 1);
    EXPECT_EQ(InsufficientSpace, 1);
    EXPECT_EQ(RunOutcome, c.outcome);
    if (c.copied) {
      EXPECT_TRUE(TreeIs(scratch_.Path(two), {File("small.txt", "s").At(kNew)}));
    } else {
      EXPECT_TRUE(TreeIs(scratch_.Path(two), {}));
    }
    EXPECT_TRUE(RemoveTree(scratch_.Path(one)));
  }
}

}  // namespace
