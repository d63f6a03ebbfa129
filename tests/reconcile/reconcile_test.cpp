#include "reconcile/reconcile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/filecounts.h"
#include "core/userinterface.h"
#include "reconcile/copy.h"
#include "reconcile/run.h"
#include "reconcile/runtasks.h"
#include "resources/resource.h"
#include "scan/preview.h"
#include "scan/recordcodes.h"
#include "scan/runstate.h"
#include "scan/status.h"
#include "services/filesystem.h"
#include "services/messages.h"
#include "support/message_responder.h"
#include "support/mounts.h"
#include "support/trees.h"

namespace {

// Records the progress a pass reports; with cancelAtStep, that progress step
// sets CancelRequested as the Cancel button would.
class RunResponder : public MessageResponder {
 public:
  // Keeps repeats and the order of arrival: Showed asks only whether a line ever appeared, while
  // LinesOf depends on the order.
  void ShowProgressLine(HWND, int line, const char* text) override {
    lines.emplace_back(line, text);
  }
  void AddProgressBlocks(HWND, std::uint64_t count) override {
    blocks += count;
  }
  void StepProgress(HWND) override {
    ++steps;
    // Steps are counted from 1, so a cancelAtStep of 0 never cancels. The flag is raised from
    // inside the step, while the copy that reported it is still under way.
    if (cancelAtStep != 0 && steps == cancelAtStep) CancelRequested = true;
  }
  bool Showed(int line, const std::string& text) const {
    return std::find(lines.begin(), lines.end(), std::make_pair(line, text)) !=
           lines.end();
  }
  std::vector<std::string> LinesOf(int line) const {
    std::vector<std::string> texts;
    for (const auto& [id, text] : lines)
      if (id == line) texts.push_back(text);
    return texts;
  }

  // Runs whileAsked while the copy question is open, then answers it.
  Result ConfirmUpdateFile(HWND owner, TaskRecord* task, SubDirRecord* subDir,
                           FileRecord* file) override {
    // Runs before the base class takes the queued answer, so whatever it changes on disk falls
    // after the preview and before the copy. It is not cleared afterwards and would run again at a
    // second question.
    if (whileAsked) whileAsked();
    return MessageResponder::ConfirmUpdateFile(owner, task, subDir, file);
  }

  std::vector<std::pair<int, std::string>> lines;
  // blocks and steps add up over every run of a test; a test that compares them per run must zero
  // them first.
  std::uint64_t blocks = 0;
  int steps = 0;
  int cancelAtStep = 0;
  std::function<void()> whileAsked;
};

// The later date decides which side is copied from: a file dated kNew replaces its kOld namesake,
// whichever tree holds it.
const PackedDateTime kOld = PackDate(1996, 5, 1, 10, 0, 0);
const PackedDateTime kNew = PackDate(1997, 8, 2, 16, 30, 0);

class ReconcileTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch_.Ok()) << scratch_.Error();
    CancelRequested = false;
  }
  void TearDown() override {
    CancelRequested = false;
    // An ASSERT leaves a test at once, so faults it had armed are disarmed here rather than left
    // for the next test.
    filesystem_testing::ClearFaults();
  }

  // Fills in the two directories only. Options such as confirmOverWrites or disabled are set on
  // the returned setup, before it is given to RunTasks::Add.
  RunTaskSetup Pair(const char* one, const char* two) const {
    RunTaskSetup setup;
    setup.dir1 = scratch_.Path(one);
    setup.dir2 = scratch_.Path(two);
    return setup;
  }

  // The preview pass, and in a Reconcile run the reconcile pass after it.
  Result Run(std::uint16_t mode) {
    // EXPECT_EQ rather than ASSERT_EQ, since the ASSERT macros can only be used in functions that
    // return void. A preview that does not end in ResultOk is returned as it is, and the reconcile
    // pass is not started.
    EXPECT_EQ(PrepareRun(nullptr, mode), ResultOk);
    Result result = ReadAllTasks(nullptr);
    if (result != ResultOk || mode != ReconcileRunMode) return result;
    return ReconcileAllTasks(nullptr);
  }

  ScratchDir scratch_;
  RunResponder ui_;
};

TEST_F(ReconcileTest, BringsBothTreesInStepAndASecondPreviewFindsNothing) {
  ASSERT_TRUE(MakeTree(scratch_.Path("ONE"), {
      File("a.txt", "only in one").At(kNew),
      File("Both.txt", "newer in one").At(kNew).WithAttr(AttrReadOnly),
      File("Back.txt", "older in one").At(kOld),
      File("Old Projects\\Quarterly Report.txt", "figures").At(kNew)
          .WithAttr(AttrArchive),
  }));
  ASSERT_TRUE(MakeTree(scratch_.Path("TWO"), {
      File("Both.txt", "older in two").At(kOld),
      File("Back.txt", "newer in two, longer").At(kNew).WithAttr(AttrArchive),
      File("Only Two\\Deep Down\\Notes.doc", "notes").At(kOld),
  }));
  RunTasks tasks;
  const MemHandle task = tasks.Add(Pair("ONE", "TWO"));

  ASSERT_EQ(Run(ReconcileRunMode), ResultOk);

  // Contents, dates, attributes and every name with its case.
  EXPECT_TRUE(SameTrees(scratch_.Path("ONE"), scratch_.Path("TWO")));
  for (const auto& [key, file] : tasks.Files(task)) {
    SCOPED_TRACE(key);
    EXPECT_EQ(file.record.FileDone, 1);
    EXPECT_EQ(file.record.FileError, 0);
  }
  const auto dirs = tasks.Seen(task);
  int created = 0;
  for (const auto& [path, dir] : dirs) {
    if (path.empty()) continue;
    const int side = dir.record.SubDirExists[0] ? 1 : 0;
    EXPECT_EQ(dir.record.SubDirCreated[side], 1) << path;
    ++created;
  }
  EXPECT_EQ(created, 3);

  // The progress lines name the action, the file and the destination drive,
  // and the directory in hand below the base.
  const std::string drive = scratch_.Path().substr(0, 1);
  EXPECT_TRUE(ui_.Showed(ProgressActionLine, "Copying a.txt to " + drive + ":"));
  EXPECT_TRUE(ui_.Showed(ProgressActionLine, "Updating Both.txt on " + drive + ":"));
  EXPECT_TRUE(ui_.Showed(ProgressActionLine, "Updating Back.txt on " + drive + ":"));
  EXPECT_TRUE(ui_.Showed(ProgressActionLine,
                         "Copying Quarterly Report.txt to " + drive + ":"));
  EXPECT_TRUE(ui_.Showed(ProgressDirectoryLine, "..\\"));
  for (const auto& [path, dir] : dirs) {
    if (!path.empty()) {
      EXPECT_TRUE(ui_.Showed(ProgressDirectoryLine,
                             "..\\" + std::string(dir.record.FullPath[0])))
          << path;
    }
  }

  ASSERT_EQ(Run(PreviewMode), ResultOk);
  EXPECT_EQ(AllTaskCounts[CountCopied], 0u);
  EXPECT_EQ(SubDirsToCreate, 0u);
  const auto after = tasks.Files(task);
  EXPECT_EQ(after.size(), 5u);
  EXPECT_EQ(AllTaskCounts[CountUpToDate], after.size());
  for (const auto& [key, file] : after) {
    EXPECT_EQ(file.record.Direction, 0) << key;
    EXPECT_EQ(file.record.Exclusion, 0) << key;
  }
}

// Names as Linux trees have them: long ones with blanks and several dots,
// Cyrillic, CJK and emoji, a name of 200 UTF-8 bytes. Each is copied with
// its name unchanged and found up to date by the next run; a file whose
// path has no room in MAX_PATH bytes, and a sub-directory whose path below
// the base has none, are marked, not cut.
TEST_F(ReconcileTest, NamesInEveryScriptAreCopiedUnchanged) {
  const std::string cyrillic = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82";
  const std::string cjk = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E";
  const std::string emoji = "\xF0\x9F\x98\x80";
  std::string hundred = "Minutes of the meeting. v2.final draft";
  hundred += std::string(100 - hundred.size() - 4, 'x') + ".txt";
  std::string wide;  // 200 bytes: 65 three-byte characters and ".txt"
  while (wide.size() < 195) wide += "\xE6\x96\x87";
  wide += ".txt";
  ASSERT_EQ(hundred.size(), 100u);
  ASSERT_EQ(wide.size(), 199u);
  wide.insert(0, "a");
  const Tree one = {
      File(hundred, "long").At(kNew),
      File(cyrillic + ".txt", "cyrillic").At(kNew),
      File(cyrillic + " " + cjk + "\\" + emoji + " note.txt", "emoji").At(kNew),
      File(cjk + "\\" + wide, "wide").At(kNew),
  };
  ASSERT_TRUE(MakeTree(scratch_.Path("ONE"), one));
  // In a directory of a 200-byte name, a file whose path does not fit.
  const std::string deepDir = scratch_.Path("ONE") + "\\" + cjk + "\\" +
                              wide.substr(0, wide.size() - 4);
  const std::string deep = deepDir + "\\" + wide;
  ASSERT_GT(deep.size(), static_cast<std::size_t>(MAX_PATH));
#ifdef _WIN32
  auto longPath = [](const std::string& path) {
    std::wstring text(path.size() + 1, L'\0');
    const int n = MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1,
                                      text.data(), static_cast<int>(text.size()));
    text.resize(n > 0 ? static_cast<std::size_t>(n - 1) : 0);
    return L"\\\\?\\" + text;
  };
  ASSERT_TRUE(CreateDirectoryW(longPath(deepDir).c_str(), nullptr));
  HANDLE made = CreateFileW(longPath(deep).c_str(), GENERIC_WRITE, 0, nullptr,
                            CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(made, INVALID_HANDLE_VALUE);
  CloseHandle(made);
  const std::string unfitName = wide.substr(1, wide.size() - 5);
  const std::string unfitDir = deepDir + "\\" + unfitName;
  ASSERT_TRUE(CreateDirectoryW(longPath(unfitDir).c_str(), nullptr));
#else
  // Linux takes a path of any length.
  ASSERT_TRUE(DiskMakeDir(deepDir));
  ASSERT_TRUE(DiskWriteFile(deep, "", 0));
  const std::string unfitName = wide.substr(1, wide.size() - 5);
  const std::string unfitDir = deepDir + "\\" + unfitName;
  ASSERT_TRUE(DiskMakeDir(unfitDir));
#endif
  ASSERT_TRUE(MakeTree(scratch_.Path("TWO"), {}));
  RunTasks tasks;
  const MemHandle task = tasks.Add(Pair("ONE", "TWO"));

  ASSERT_EQ(Run(ReconcileRunMode), ResultOk);

  Tree expected = one;
  expected.push_back(Dir(cyrillic + " " + cjk));
  expected.push_back(Dir(cjk));
  expected.push_back(Dir(cjk + "\\" + wide.substr(0, wide.size() - 4)));
  EXPECT_TRUE(TreeIs(scratch_.Path("TWO"), expected,
                     CompareSize | CompareContent | CompareTime));
  int marked = 0;
  for (const auto& [path, dir] : tasks.Seen(task)) {
    for (const FileSeen& file : dir.files) {
      if (file.record.FileError != 0) {
        ++marked;
        EXPECT_EQ(file.fullName[0], wide) << path;
      }
    }
  }
  EXPECT_EQ(marked, 1) << "the file whose path does not fit";
  const auto dirs = tasks.Seen(task);
  const auto unfit =
      dirs.find(cjk + "\\" + wide.substr(0, wide.size() - 4) + "\\" + unfitName);
  ASSERT_NE(unfit, dirs.end());
  EXPECT_EQ(unfit->second.record.SubDirError[0], SubDirDiskError);
  EXPECT_EQ(unfit->second.record.SubDirError[1], SubDirCannotCreate);
  EXPECT_EQ(unfit->second.record.SubDirCreated[1], 0);
  EXPECT_TRUE(ui_.Showed(ProgressActionLine, "Copying " + emoji + " note.txt to " +
                                                 scratch_.Path().substr(0, 1) + ":"));

  ASSERT_EQ(Run(PreviewMode), ResultOk);
  EXPECT_EQ(AllTaskCounts[CountCopied], 0u);
  EXPECT_EQ(AllTaskCounts[CountUpToDate], 4u);
#ifdef _WIN32
  DeleteFileW(longPath(deep).c_str());
  RemoveDirectoryW(longPath(unfitDir).c_str());
  RemoveDirectoryW(longPath(deepDir).c_str());
#else
  DiskDeleteFile(deep);
  DiskRemoveDir(unfitDir);
  DiskRemoveDir(deepDir);
#endif
}

// Disks mounted inside a tree are read as its sub-directories, one inside
// another too (two small file systems, whose roots have the same volume
// number and index under Wine, are no loop); a symbolic link to one, and a
// bind mount of one below itself, stay excluded.
TEST_F(ReconcileTest, DisksMountedInsideATreeAreReadAndLinksAreNot) {
  const std::string one = scratch_.Path("ONE");
  ASSERT_TRUE(MakeTree(one, {File("plain.txt", "plain").At(kNew)}));
  SmallMount outer(one + "\\Disk A", 256);
  if (!outer.Mounted())
    GTEST_SKIP() << "this machine does not let the test mount a tmpfs";
  ASSERT_TRUE(MakeTree(one + "\\Disk A", {File("a.txt", "on A").At(kNew)}));
  SmallMount inner(one + "\\Disk A\\inner\\Disk B", 256);
  ASSERT_TRUE(inner.Mounted());
  ASSERT_TRUE(MakeTree(one + "\\Disk A\\inner\\Disk B",
                       {File("b.txt", "on B").At(kNew)}));
  // Undone before the trees are removed, which a remover would enter.
  struct Undo {
    std::string command, scratch;
    ~Undo() { RunLinuxShell(command, scratch); }
  };
  const std::string diskA = LinuxPath(one) + "/Disk A";
  ASSERT_TRUE(RunLinuxShell("mkdir '" + diskA + "/inner/back' && mount --bind '" +
                                diskA + "' '" + diskA + "/inner/back'",
                            scratch_.Path("SH")));
  Undo bind{"umount '" + diskA + "/inner/back'", scratch_.Path("SH")};
  ASSERT_TRUE(RunLinuxShell("ln -s 'Disk A' '" + LinuxPath(one) + "/to disk A'",
                            scratch_.Path("SH")));
  Undo link{"rm -f '" + LinuxPath(one) + "/to disk A'", scratch_.Path("SH")};
  ASSERT_TRUE(MakeTree(scratch_.Path("TWO"), {}));
  RunTasks tasks;
  const MemHandle task = tasks.Add(Pair("ONE", "TWO"));

  ASSERT_EQ(Run(ReconcileRunMode), ResultOk);

  EXPECT_TRUE(TreeIs(scratch_.Path("TWO"), {
      File("plain.txt", "plain").At(kNew),
      Dir("Disk A"),
      File("Disk A\\a.txt", "on A").At(kNew),
      Dir("Disk A\\inner"),
      Dir("Disk A\\inner\\Disk B"),
      File("Disk A\\inner\\Disk B\\b.txt", "on B").At(kNew),
  }, CompareSize | CompareContent | CompareTime));
  const auto dirs = tasks.Seen(task);
  for (const char* excluded : {"to disk A", "Disk A\\inner\\back"}) {
    ASSERT_EQ(dirs.count(excluded), 1u) << excluded;
    EXPECT_EQ(dirs.at(excluded).record.SubDirStatus[0], SubDirStatusLink)
        << excluded;
  }
  for (const char* mounted : {"Disk A", "Disk A\\inner\\Disk B"}) {
    ASSERT_EQ(dirs.count(mounted), 1u) << mounted;
    EXPECT_EQ(dirs.at(mounted).record.SubDirMountPoint[0], 1) << mounted;
    EXPECT_EQ(dirs.at(mounted).record.SubDirStatus[0], 0) << mounted;
  }

  ASSERT_EQ(Run(PreviewMode), ResultOk);
  EXPECT_EQ(AllTaskCounts[CountCopied], 0u);
  EXPECT_EQ(AllTaskCounts[CountUpToDate], 3u);
}

// Linux dotfiles are ordinary files in the test prefix, as in the launchers'
// prefixes: a task that leaves hidden files alone still copies them, while a
// file a Windows program made hidden stays out.
TEST_F(ReconcileTest, DotfilesAndDotDirectoriesAreOrdinaryEntries) {
  ASSERT_TRUE(MakeTree(scratch_.Path("ONE"), {
      File(".bashrc", "alias ll='ls -l'").At(kNew),
      File(".config\\app\\settings.ini", "[app]").At(kNew),
      File("secret.txt", "hidden by a program").At(kNew).WithAttr(AttrHidden),
  }));
  ASSERT_TRUE(MakeTree(scratch_.Path("TWO"), {}));
  RunTasks tasks;
  tasks.Add(Pair("ONE", "TWO"));

  ASSERT_EQ(Run(ReconcileRunMode), ResultOk);

  EXPECT_TRUE(TreeIs(scratch_.Path("TWO"), {
      File(".bashrc", "alias ll='ls -l'").At(kNew),
      Dir(".config"),
      Dir(".config\\app"),
      File(".config\\app\\settings.ini", "[app]").At(kNew),
  }, CompareSize | CompareContent | CompareTime));
}

// Someone edits the destination while its copy is asked about: the edit is
// newer work than the preview saw, and it stays.
TEST_F(ReconcileTest, ADestinationEditedWhileItsQuestionWaitsIsLeftAsEdited) {
  ASSERT_TRUE(MakeTree(scratch_.Path("ONE"),
                       {File("Notes.txt", "newer in one").At(kNew)}));
  ASSERT_TRUE(MakeTree(scratch_.Path("TWO"),
                       {File("Notes.txt", "older in two").At(kOld)}));
  RunTasks tasks;
  RunTaskSetup setup = Pair("ONE", "TWO");
  setup.confirmOverWrites = true;
  const MemHandle task = tasks.Add(setup);
  const Tree edited = {File("Notes.txt", "edited while asked").At(kOld)};
  ui_.whileAsked = [&] { ASSERT_TRUE(MakeTree(scratch_.Path("TWO"), edited)); };
  ui_.AnswerUpdates(ResultYes);

  // The file is marked and the pass goes on.
  ASSERT_EQ(Run(ReconcileRunMode), ResultOk);
  EXPECT_EQ(ui_.UpdateQuestions(), 1);
  EXPECT_TRUE(TreeIs(scratch_.Path("TWO"), edited));
  const auto files = tasks.Files(task);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files.begin()->second.record.FileError, FileErrorCopy);
  EXPECT_EQ(files.begin()->second.record.FileDone, 0);
}

TEST_F(ReconcileTest, EveryBlockWrittenIsOneProgressStep) {
  struct Case {
    std::uint64_t size;
    std::uint64_t announced;
    int steps;
  };
  // A copy whose size is a whole number of blocks ends with an empty read,
  // which is a step too.
  const Case cases[] = {{0, 0, 1}, {16384, 1, 2}, {16385, 2, 2}, {32768, 2, 3}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE("size " + std::to_string(c.size));
    const std::string one = "S" + std::to_string(n) + "A";
    // The increment sits in the second name so that both directories of a case share one number
    // and no case meets files left by an earlier one.
    const std::string two = "S" + std::to_string(n++) + "B";
    ASSERT_TRUE(MakeTree(scratch_.Path(one),
                         {File("Data File.bin", std::string(c.size, 'd')).At(kNew)}));
    ASSERT_TRUE(MakeTree(scratch_.Path(two), {}));
    RunTasks tasks;
    tasks.Add(Pair(one.c_str(), two.c_str()));
    ui_.blocks = 0;
    ui_.steps = 0;
    ASSERT_EQ(Run(ReconcileRunMode), ResultOk);
    EXPECT_EQ(ui_.blocks, c.announced);
    EXPECT_EQ(ui_.steps, c.steps);
    EXPECT_TRUE(SameTrees(scratch_.Path(one), scratch_.Path(two)));
  }
}

TEST_F(ReconcileTest, CancelMarksEveryRemainingPlannedFileAndCreatesNothing) {
  ASSERT_TRUE(MakeTree(scratch_.Path("ONE"), {
      File("A.TXT", "a").At(kNew), File("B.TXT", "b").At(kNew),
      File("C.TXT", "c").At(kOld), File("New Dir\\D.TXT", "d").At(kNew)}));
  ASSERT_TRUE(MakeTree(scratch_.Path("TWO"), {File("C.TXT", "c2").At(kNew)}));
  RunTasks tasks;
  const MemHandle task = tasks.Add(Pair("ONE", "TWO"));
  // Cancel comes while the first file is copied; that copy is finished.
  ui_.cancelAtStep = 1;

  ASSERT_EQ(Run(ReconcileRunMode), ResultOk);

  const auto files = tasks.Files(task);
  ASSERT_EQ(files.size(), 4u);
  EXPECT_EQ(files.at("|A.TXT").record.FileDone, 1);
  for (const char* key : {"|B.TXT", "|C.TXT", "New Dir|D.TXT"}) {
    SCOPED_TRACE(key);
    const auto found = files.find(key);
    ASSERT_NE(found, files.end());
    EXPECT_EQ(found->second.record.UserDecision, UserCancelled);
    EXPECT_EQ(found->second.record.FileDone, 0);
  }
  EXPECT_TRUE(TreeIs(scratch_.Path("TWO"), {File("A.TXT", "a").At(kNew),
                                            File("C.TXT", "c2").At(kNew)}));
  EXPECT_TRUE(TreeIs(scratch_.Path("ONE"), {
      File("A.TXT", "a").At(kNew), File("B.TXT", "b").At(kNew),
      File("C.TXT", "c").At(kOld), File("New Dir\\D.TXT", "d").At(kNew)}));
  const auto dirs = tasks.Seen(task);
  ASSERT_EQ(dirs.count("New Dir"), 1u);
  EXPECT_EQ(dirs.at("New Dir").record.SubDirError[1], SubDirCancelled);
}

TEST_F(ReconcileTest, FailuresAreMarkedAndThePassGoesOn) {
  ASSERT_TRUE(MakeTree(scratch_.Path("ONE"), {
      File("A.TXT", "a").At(kNew), File("B.TXT", "b").At(kNew),
      File("Sub\\S.TXT", "s").At(kNew)}));
  ASSERT_TRUE(MakeTree(scratch_.Path("TWO"), {}));
  ASSERT_TRUE(MakeTree(scratch_.Path("THREE"), {File("T.TXT", "t").At(kNew)}));
  ASSERT_TRUE(MakeTree(scratch_.Path("FOUR"), {}));
  RunTasks tasks;
  const MemHandle first = tasks.Add(Pair("ONE", "TWO"));
  const MemHandle second = tasks.Add(Pair("THREE", "FOUR"));
  ASSERT_EQ(PrepareRun(nullptr, ReconcileRunMode), ResultOk);
  ASSERT_EQ(ReadAllTasks(nullptr), ResultOk);
  // The drive is "not ready" for the first file's copy (not retried), in
  // the staging directory and beside the destination, and refuses every
  // new directory.
  filesystem_testing::FailNthCall(FsCall::Create, 1, ERROR_NOT_READY, 2);
  filesystem_testing::FailNthCall(FsCall::MakeDir, 1, ERROR_ACCESS_DENIED, 0);
  ui_.Answer(IDCANCEL);

  ASSERT_EQ(ReconcileAllTasks(nullptr), ResultOk);
  filesystem_testing::ClearFaults();

  const auto files = tasks.Files(first);
  EXPECT_EQ(files.at("|A.TXT").record.FileError, FileErrorCopy);
  EXPECT_EQ(files.at("|B.TXT").record.FileDone, 1);
  // Nothing is tried in a sub-directory that could not be made.
  const FileRecord& skipped = files.at("Sub|S.TXT").record;
  EXPECT_EQ(skipped.FileDone, 0);
  EXPECT_EQ(skipped.FileError, 0);
  EXPECT_EQ(skipped.UserDecision, 0);
  EXPECT_EQ(tasks.Seen(first).at("Sub").record.SubDirError[1],
            SubDirCannotCreate);
  EXPECT_EQ(tasks.Files(second).at("|T.TXT").record.FileDone, 1);
  EXPECT_TRUE(TreeIs(scratch_.Path("TWO"), {File("B.TXT", "b").At(kNew)}));
  EXPECT_TRUE(TreeIs(scratch_.Path("FOUR"), {File("T.TXT", "t").At(kNew)}));
}

// What a killed run left in a staging directory goes with the next
// Reconcile run on that tree, also when it has nothing to copy, and the
// staging directories a run made go at its end; a Preview leaves them. A
// user's file named as temporary files once were is copied like any other.
TEST_F(ReconcileTest, StagingDirectoriesAndTheirLeftoversGoWithTheRun) {
  const std::string one = scratch_.Path("ONE"), two = scratch_.Path("TWO");
  const std::string leftover =
      std::string(StagingDirName) + "\\~DYX0001.000";
  const Tree same = {File("A.TXT", "a").At(kOld)};
  Tree withLeftover = same;
  withLeftover.push_back(File(leftover, "half").At(kOld));
  ASSERT_TRUE(MakeTree(one, withLeftover));
  ASSERT_TRUE(MakeTree(two, same));
  RunTasks tasks;
  tasks.Add(Pair("ONE", "TWO"));
  RunSteps steps;

  ASSERT_EQ(RunWithoutWindow(nullptr, PreviewMode, steps), ResultOk);
  EXPECT_TRUE(TreeIs(one, withLeftover));

  ui_.Clear();
  ASSERT_EQ(RunWithoutWindow(nullptr, ReconcileRunMode, steps), ResultOk);
  ASSERT_EQ(ui_.Messages().size(), 1u);
  EXPECT_EQ(ui_.Messages()[0].text, LoadText(IDS_MSG_NOTHING_TO_DO));
  EXPECT_TRUE(TreeIs(one, same));
  EXPECT_TRUE(TreeIs(two, same));

  // Now with copies both ways, and the leftover again.
  ASSERT_TRUE(MakeTree(one, {File(leftover, "half").At(kOld),
                             File("~DYXCOPY.TMP", "mine").At(kNew)}));
  ASSERT_TRUE(MakeTree(two, {File("Sub\\~dyxcopy.tmp", "theirs").At(kNew)}));
  ui_.Clear();
  ASSERT_EQ(RunWithoutWindow(nullptr, ReconcileRunMode, steps), ResultOk);
  EXPECT_TRUE(ui_.Messages().empty());
  const Tree both = {File("A.TXT", "a").At(kOld),
                     File("~DYXCOPY.TMP", "mine").At(kNew),
                     File("Sub\\~dyxcopy.tmp", "theirs").At(kNew)};
  EXPECT_TRUE(TreeIs(one, both));
  EXPECT_TRUE(TreeIs(two, both));
}

TEST_F(ReconcileTest, ADisabledTaskIsVisitedButNothingIsDoneForIt) {
  // Each file holds the name of its source directory, so the contents found later prove which tree
  // they came from.
  for (const char* dir : {"ONE", "THREE", "FIVE"})
    ASSERT_TRUE(MakeTree(scratch_.Path(dir), {File("F.TXT", dir).At(kNew)}));
  for (const char* dir : {"TWO", "FOUR", "SIX"})
    ASSERT_TRUE(MakeTree(scratch_.Path(dir), {}));
  RunTasks tasks;
  tasks.Add(Pair("ONE", "TWO"));
  RunTaskSetup disabled = Pair("THREE", "FOUR");
  // The disabled task stands between two enabled ones, which shows that the pass goes on beyond
  // it.
  disabled.disabled = true;
  tasks.Add(disabled);
  tasks.Add(Pair("FIVE", "SIX"));
  ASSERT_EQ(PrepareRun(nullptr, ReconcileRunMode), ResultOk);
  ASSERT_EQ(ReadAllTasks(nullptr), ResultOk);
  // Drops what the preview reported, so that the task lines compared below come from the reconcile
  // pass alone.
  ui_.lines.clear();

  ASSERT_EQ(ReconcileAllTasks(nullptr), ResultOk);

  EXPECT_EQ(ui_.LinesOf(ProgressTaskLine),
            (std::vector<std::string>{"Task 1", "Task 2", "Task 3"}));
  EXPECT_TRUE(TreeIs(scratch_.Path("TWO"), {File("F.TXT", "ONE").At(kNew)}));
  EXPECT_TRUE(TreeIs(scratch_.Path("FOUR"), {}));
  EXPECT_TRUE(TreeIs(scratch_.Path("SIX"), {File("F.TXT", "FIVE").At(kNew)}));
}

TEST_F(ReconcileTest, ABrokenRecordEndsThePassWithItsRefTag) {
  ASSERT_TRUE(MakeTree(scratch_.Path("ONE"), {File("A.TXT", "a").At(kNew)}));
  ASSERT_TRUE(MakeTree(scratch_.Path("TWO"), {}));
  enum class Broken { NextTask, BaseSubDir, FileList };
  struct Case {
    Broken what;
    const char* tag;
  };
  // Each case breaks one link that the pass follows: to the next task, to the base directory's
  // record, or to its file list. The tag names the function and the numbered place in it that the
  // error message must report.
  const Case cases[] = {{Broken::NextTask, "ReconcileAllTasks (1)"},
                        {Broken::BaseSubDir, "ReconcileOneTask (1)"},
                        {Broken::FileList, "ReconcileOneTask (3)"}};
  constexpr MemHandle kNoSuchBlock = 0x7FFF0000u;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    RunTasks tasks;
    const MemHandle handle = tasks.Add(Pair("ONE", "TWO"));
    ASSERT_EQ(PrepareRun(nullptr, ReconcileRunMode), ResultOk);
    ASSERT_EQ(ReadAllTasks(nullptr), ResultOk);
    TaskRecord* task = nullptr;
    ASSERT_EQ(LockGlobalMemory(nullptr, "test", handle, &task), ResultOk);
    // Kept because the task's own field may be overwritten below; the unlocking and the mending
    // both need the true handle.
    const MemHandle base = task->BaseSubDir;
    SubDirRecord* record = nullptr;
    ASSERT_EQ(LockGlobalMemory(nullptr, "test", base, &record), ResultOk);
    const FileIndex files = record->FileList;
    if (c.what == Broken::NextTask) task->NextTask = kNoSuchBlock;
    if (c.what == Broken::BaseSubDir) task->BaseSubDir = kNoSuchBlock;
    // One more than the number of file records, so it lies past the last of them whether indexes
    // start at 0 or 1.
    if (c.what == Broken::FileList) record->FileList = FileStructCount() + 1;
    UnlockGlobalMemory(nullptr, "test", base);
    UnlockGlobalMemory(nullptr, "test", handle);
    // Removes messages of earlier cases, so that the last message checked belongs to this one.
    ui_.Clear();

    EXPECT_EQ(ReconcileAllTasks(nullptr), ResultFatal);
    // An ASSERT, since back() on an empty list is undefined.
    ASSERT_FALSE(ui_.Messages().empty());
    EXPECT_NE(ui_.Messages().back().text.find(std::string("Ref: ") + c.tag),
              std::string::npos)
        << ui_.Messages().back().text;

    // Mended, so that the records can be freed.
    ASSERT_EQ(LockGlobalMemory(nullptr, "test", handle, &task), ResultOk);
    // There is only one task, so 0, the end of the list, is its right link. All three fields are
    // put back whichever was broken, which leaves the other two as they were.
    task->NextTask = 0;
    task->BaseSubDir = base;
    ASSERT_EQ(LockGlobalMemory(nullptr, "test", base, &record), ResultOk);
    record->FileList = files;
    UnlockGlobalMemory(nullptr, "test", base);
    UnlockGlobalMemory(nullptr, "test", handle);
  }
}

}  // namespace
