/*
 * Reconciles real pairs of directory trees with and without a record of the last run, and checks
 * what is planned, copied, logged and recorded. A test builds its trees in a scratch directory,
 * adds a task and calls Run, then reads the plan back with Record or the record file through
 * RecordPath. Editing the trees between two runs is what gives the record something to decide. The
 * record folder, the log settings and the armed faults are shared by the whole process, so the
 * fixture sets them for each test and puts them back afterwards.
 */
#include "scan/lastrun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/eventlog.h"
#include "core/filecounts.h"
#include "log/logfile.h"
#include "log/logwriter.h"
#include "reconcile/copy.h"
#include "reconcile/run.h"
#include "reconcile/runtasks.h"
#include "scan/recordcodes.h"
#include "scan/runstate.h"
#include "scan/status.h"
#include "services/filesystem.h"
#include "services/paths.h"
#include "support/environment.h"
#include "support/message_responder.h"
#include "support/trees.h"

namespace {

// The four times ascend, so a higher number is the newer file wherever dates decide. They also
// appear in record entries as eight hexadecimal digits.
const PackedDateTime kT0 = PackDate(2001, 3, 4, 9, 0, 0);
const PackedDateTime kT1 = PackDate(2002, 6, 7, 10, 30, 0);
const PackedDateTime kT2 = PackDate(2003, 9, 10, 11, 45, 0);
const PackedDateTime kT3 = PackDate(2004, 12, 1, 17, 15, 0);

const char kChangedBoth[] =
    "No update: changed in both trees since the last run";
const char kNoRecord[] = "No record of the last run of ";
// Shared with the child process of the test that ends a run mid-write.
const char kSharedTreesVariable[] = "DYADEX_LASTRUN_TEST_TREES";

// The search resumes one character after each match, so overlapping matches count too: "aa" occurs
// twice in "aaa".
std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos;
       at = text.find(part, at + 1))
    ++count;
  return count;
}

class LastRunTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch_.Ok()) << scratch_.Error();
    UseRecordFolder(scratch_.Path("REC"));
    CancelRequested = false;
  }
  // Puts back what outlives the fixture object. The log file is released before the settings that
  // name it are cleared, and the logger is taken out in those tests that installed it.
  void TearDown() override {
    lastrun_testing::UseFolder("");
    lastrun_testing::EndProcessAfterBytes(0);
    filesystem_testing::ClearFaults();
    if (logging_) {
      ReleaseLogFile();
      SetEventLogger(nullptr);
      LogSettings = {};
      LogWriter = {};
    }
    ForgetLastRuns();
  }

  void UseRecordFolder(const std::string& folder) {
    // Kept in a member so that the pointer passed on stays valid for the rest of the test, whether
    // or not the callee copies the text.
    folder_ = folder;
    lastrun_testing::UseFolder(folder.c_str());
  }

  // Every run from here on is logged into the test's own file.
  void StartLogging() {
    // Set before the first check that can fail: an ASSERT below returns early, and TearDown must
    // still undo the logging.
    logging_ = true;
    log_ = scratch_.Path("RUN.LOG");
    ASSERT_TRUE(WriteFileText(log_, "[DyadexLogFile]\r\nNumSessions=0\r\n"));
    LogSettings = {};
    LogWriter = {};
    LogSettings.LoggingOn = 1;
    std::snprintf(LogSettings.LogFileName, sizeof LogSettings.LogFileName, "%s", log_.c_str());
    InstallEventLogging();
  }
  std::string LogText() {
    // Released first so that the text on disk is complete. A later run can still log, so tests
    // call this between runs and compare counts.
    ReleaseLogFile();
    return ReadFileText(log_);
  }

  MemHandle AddTask(const std::string& one, const std::string& two,
                    bool remember = true) {
    RunTaskSetup setup;
    setup.dir1 = one;
    setup.dir2 = two;
    const MemHandle handle = tasks_.Add(setup);
    SetRemember(handle, remember);
    return handle;
  }
  // Writes the option into the stored task, so a test can switch it between two runs over the same
  // trees and compare the plans.
  void SetRemember(MemHandle handle, bool remember) {
    TaskRecord* task = nullptr;
    ASSERT_EQ(LockGlobalMemory(nullptr, "test", handle, &task), ResultOk);
    task->RememberLastRun = remember ? 1 : 0;
    UnlockGlobalMemory(nullptr, "test", handle);
  }

  // Takes no task: the run works through the process-wide list, which is why a test may also keep
  // its tasks in a RunTasks of its own.
  Result Run(std::uint16_t mode) {
    RunSteps steps;
    return RunWithoutWindow(nullptr, mode, steps);
  }

  // The record file of a pair, as a run names it from the directories'
  // spelling on disk.
  std::string RecordPath(const std::string& one, const std::string& two) {
    // Lowering the paths first means that the capitals in the result must come from the disk, so
    // call this once both directories exist.
    char dir1[MAX_PATH], dir2[MAX_PATH], path[MAX_PATH];
    ResolvePathSpelling(LowerCase(one).c_str(), dir1, sizeof dir1);
    ResolvePathSpelling(LowerCase(two).c_str(), dir2, sizeof dir2);
    EXPECT_TRUE(LastRunFilePath(dir1, dir2, path, sizeof path));
    return path;
  }

  // The record of a file by its sub-directory's path, "|" and its name.
  FileRecord Record(MemHandle task, const std::string& key) {
    const auto files = tasks_.Files(task);
    // An unknown key fails the test but still returns an empty record, so the caller's other
    // checks run to the end.
    const auto found = files.find(key);
    EXPECT_NE(found, files.end()) << key;
    return found == files.end() ? FileRecord{} : found->second.record;
  }

  ScratchDir scratch_;
  MessageResponder ui_;
  RunTasks tasks_;
  std::string folder_;
  std::string log_;
  bool logging_ = false;
};

// One file for each outcome: the report is edited in both trees, Restored.txt goes back to an
// older date in tree 1, and the file in Notes changes in tree 2 alone. The same edits are planned
// by dates first and by the record afterwards.
TEST_F(LastRunTest, FilesChangedSinceTheLastRunAreDecidedByTheRecord) {
  StartLogging();
  const std::string one = scratch_.Path("ONE"), two = scratch_.Path("TWO");
  ASSERT_TRUE(MakeTree(one, {
      File("Report for the board.doc", "draft").At(kT1),
      File("Restored.txt", "second version").At(kT1),
      File("Notes\\Changed in two.txt", "first").At(kT0),
  }));
  ASSERT_TRUE(MakeTree(two, {File("Notes\\Changed in two.txt", "first").At(kT0)}));
  const MemHandle task = AddTask(one, two);

  // The first run has no record: the dates decide, and it writes one.
  ASSERT_EQ(Run(ReconcileRunMode), ResultOk);
  EXPECT_TRUE(SameTrees(one, two));
  const std::string record = RecordPath(one, two);
  bool read = false;
  const std::string written = ReadFileText(record, &read);
  ASSERT_TRUE(read) << record;
  EXPECT_EQ(Occurrences(written, "\n"), 8u) << written;
  EXPECT_EQ(Occurrences(LogText(), kNoRecord), 1u);

  // Edited on both machines, tree 2 later; an older version restored into
  // tree 1; a change in tree 2 only.
  const Tree edited1 = {File("Report for the board.doc", "laptop edits").At(kT2),
                        File("Restored.txt", "first version").At(kT0)};
  const Tree edited2 = {File("Report for the board.doc", "office edits").At(kT3),
                        File("Notes\\Changed in two.txt", "second").At(kT2)};
  // Tree 2 now has the later date throughout: kT3 against kT2 for the report, the copied kT1
  // against kT0 for Restored.txt, and kT2 against kT0 in Notes.
  ASSERT_TRUE(MakeTree(one, edited1));
  ASSERT_TRUE(MakeTree(two, edited2));

  // Without the option the dates decide all three: tree 2 is newer.
  SetRemember(task, false);
  ASSERT_EQ(Run(PreviewMode), ResultOk);
  for (const char* key : {"|Report for the board.doc", "|Restored.txt",
                          "Notes|Changed in two.txt"}) {
    SCOPED_TRACE(key);
    const FileRecord file = Record(task, key);
    EXPECT_EQ(file.Direction, -1);
    EXPECT_EQ(file.FileError, 0);
  }

  SetRemember(task, true);
  // The record holds kT1 for the report, and both sides now differ from it, so neither wins.
  // Restored.txt differs from its recorded kT1 in tree 1 alone, so the older file goes to tree 2
  // with Direction 1.
  ASSERT_EQ(Run(PreviewMode), ResultOk);
  EXPECT_EQ(ReadFileText(record), written) << "a Preview changed the record";
  const FileRecord both = Record(task, "|Report for the board.doc");
  EXPECT_EQ(both.Direction, 0);
  EXPECT_EQ(both.FileError, FileErrorChangedBoth);
  EXPECT_STREQ(FileStatusText(&both, 0), kChangedBoth);
  EXPECT_EQ(FileDisplayClass(&both), 5);
  EXPECT_EQ(AllTaskCounts[CountErrored], 1u);
  EXPECT_EQ(Record(task, "|Restored.txt").Direction, 1);
  EXPECT_EQ(Record(task, "Notes|Changed in two.txt").Direction, -1);

  ASSERT_EQ(Run(ReconcileRunMode), ResultOk);
  // The conflict leaves each tree with its own report, while the other two files end up the same
  // on both sides, dates included.
  const Tree after[2] = {
      {Dir("Notes"), File("Notes\\Changed in two.txt", "second").At(kT2),
       File("Report for the board.doc", "laptop edits").At(kT2),
       File("Restored.txt", "first version").At(kT0)},
      {Dir("Notes"), File("Notes\\Changed in two.txt", "second").At(kT2),
       File("Report for the board.doc", "office edits").At(kT3),
       File("Restored.txt", "first version").At(kT0)}};
  EXPECT_TRUE(TreeIs(one, after[0], CompareSize | CompareContent | CompareTime));
  EXPECT_TRUE(TreeIs(two, after[1], CompareSize | CompareContent | CompareTime));
  EXPECT_EQ(AllTaskCounts[CountErrored], 1u);
  const std::string log = LogText();
  EXPECT_EQ(Occurrences(log, kNoRecord), 1u) << "only the first run had none";
  // The Preview and the run both met this conflict, yet the log is expected to hold it once.
  EXPECT_EQ(Occurrences(log, std::string(" ") + kChangedBoth + " "), 1u)
      << log;
}

// The second run leaves three files unsettled, A and B by conflict and C by a failed copy. Their
// entries from the first run must survive it, because the last Preview is judged against them.
TEST_F(LastRunTest, AResolvedConflictIsTakenUpAndAFailedCopyKeepsItsEntry) {
  const std::string one = scratch_.Path("ONE"), two = scratch_.Path("TWO");
  const Tree start = {File("A.txt", "a").At(kT0), File("B.txt", "b").At(kT0),
                      File("C.txt", "c").At(kT0)};
  ASSERT_TRUE(MakeTree(one, start));
  ASSERT_TRUE(MakeTree(two, start));
  const MemHandle task = AddTask(one, two);
  ASSERT_EQ(Run(ReconcileRunMode), ResultOk);

  ASSERT_TRUE(MakeTree(one, {File("A.txt", "a one").At(kT1),
                             File("B.txt", "b one").At(kT1),
                             File("C.txt", "c one").At(kT1)}));
  ASSERT_TRUE(MakeTree(two, {File("A.txt", "a two").At(kT2),
                             File("B.txt", "b two").At(kT2)}));
  // C's copy can make its temporary file neither in the staging directory
  // nor beside it; the drive error is cancelled.
  filesystem_testing::FailNthCall(FsCall::Create, 1, 29, 2);
  // Queued ahead, since the question comes up in the middle of the run. The run still returns
  // ResultOk: the failure is noted on the file.
  ui_.Answer(IDCANCEL);
  ASSERT_EQ(Run(ReconcileRunMode), ResultOk);
  filesystem_testing::ClearFaults();
  EXPECT_EQ(Record(task, "|A.txt").FileError, FileErrorChangedBoth);
  EXPECT_EQ(Record(task, "|B.txt").FileError, FileErrorChangedBoth);
  EXPECT_EQ(Record(task, "|C.txt").FileError, FileErrorCopy);
  // The entry of the first run: the time kT0, two numbers equal to the one-byte length of "c", and
  // the name. Recording kT1 here would make the untouched file in tree 2 look changed.
  char oldEntry[32];
  std::snprintf(oldEntry, sizeof oldEntry, "%08lx\t1\t1\tC.txt\n",
                static_cast<unsigned long>(kT0));
  EXPECT_NE(ReadFileText(RecordPath(one, two)).find(oldEntry),
            std::string::npos);

  // A made the same on both sides by hand; B changed back in tree 1.
  ASSERT_TRUE(MakeTree(two, {File("A.txt", "a one").At(kT1)}));
  ASSERT_TRUE(MakeTree(one, {File("B.txt", "b").At(kT0)}));
  ASSERT_EQ(Run(PreviewMode), ResultOk);
  const FileRecord a = Record(task, "|A.txt"), b = Record(task, "|B.txt"),
                   c = Record(task, "|C.txt");
  EXPECT_EQ(a.FileError, 0);
  EXPECT_EQ(a.Direction, 0);
  EXPECT_EQ(b.FileError, 0);
  EXPECT_EQ(b.Direction, -1);
  EXPECT_EQ(c.FileError, 0);
  EXPECT_EQ(c.Direction, 1);
  EXPECT_EQ(AllTaskCounts[CountErrored], 0u);
}

// Each case writes a good record, spoils it, and changes the file on both sides. A record still in
// use would give Direction 0, while dates give -1, so the direction tells which one decided.
TEST_F(LastRunTest, ARecordThatCannotBeUsedCountsAsMissingAndIsReplaced) {
  struct Case {
    const char* name;
    std::string (*spoil)(const std::string& record);
  };
  const Case cases[] = {
      {"of another pair",
       [](const std::string& record) {
         // The first directory is on the second line. An X put in before that line's end makes it
         // name another directory while the layout stays intact.
         const std::size_t dir1 = record.find('\n') + 1;
         std::string spoilt = record;
         spoilt.insert(record.find('\n', dir1), "X");
         return spoilt;
       }},
      {"empty", [](const std::string&) { return std::string(); }},
      {"cut short",
       [](const std::string& record) { return record.substr(0, record.size() - 9); }},
  };
  StartLogging();
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both names take the same number, as the increment comes with the second: P0A and P0B, then
    // P1A and P1B. No case meets the record of an earlier pair.
    const std::string one = scratch_.Path("P" + std::to_string(n) + "A");
    const std::string two = scratch_.Path("P" + std::to_string(n++) + "B");
    ASSERT_TRUE(MakeTree(one, {File("Shared file.txt", "x").At(kT0)}));
    ASSERT_TRUE(MakeTree(two, {File("Shared file.txt", "x").At(kT0)}));
    // Two tasks on one pair share its record and its note.
    RunTasks tasks;
    RunTaskSetup setup;
    setup.dir1 = one;
    setup.dir2 = two;
    const MemHandle task = tasks.Add(setup);
    const MemHandle twin = tasks.Add(setup);
    SetRemember(task, true);
    SetRemember(twin, true);
    ASSERT_EQ(Run(ReconcileRunMode), ResultOk);
    const std::string path = RecordPath(one, two);
    const std::string good = ReadFileText(path);
    ASSERT_TRUE(WriteFileText(path, c.spoil(good)));

    // Changed in both trees: honoured, the record would leave it alone.
    ASSERT_TRUE(MakeTree(one, {File("Shared file.txt", "one").At(kT1)}));
    ASSERT_TRUE(MakeTree(two, {File("Shared file.txt", "two").At(kT2)}));
    // Counted after the first run, which had no record either and added a note of its own.
    const std::size_t notesBefore = Occurrences(LogText(), kNoRecord);
    ASSERT_EQ(Run(ReconcileRunMode), ResultOk);
    EXPECT_EQ(Occurrences(LogText(), kNoRecord), notesBefore + 1);
    ASSERT_EQ(PairsWithoutLastRun().size(), 1u);
    EXPECT_EQ(tasks.Files(task)["|Shared file.txt"].record.Direction, -1);
    EXPECT_TRUE(TreeIs(one, {File("Shared file.txt", "two").At(kT2)}));

    // Replaced by a good one, which the next run reads.
    ASSERT_EQ(Run(PreviewMode), ResultOk);
    EXPECT_TRUE(PairsWithoutLastRun().empty());
    EXPECT_EQ(Occurrences(LogText(), kNoRecord), notesBefore + 1);
    char entry[64];
    // Both sides now hold "two", three bytes long and dated kT2, as tree 2 was the newer.
    std::snprintf(entry, sizeof entry, "%08lx\t3\t3\tShared file.txt\n",
                  static_cast<unsigned long>(kT2));
    EXPECT_NE(ReadFileText(path).find(entry), std::string::npos);
  }
}

// The child process of this test does the run that is ended; the parent
// made the trees and checks what is left.
TEST_F(LastRunTest, ARunEndedWhileItsRecordIsWrittenLeavesAReadableRecord) {
  // Where the death test starts this body again in a new process, the variable is already set
  // there. That process then works on the parent's trees instead of its own scratch directory.
  bool child = false;
  const std::string shared = TestEnvironment(kSharedTreesVariable, &child);
  const std::string base = child ? shared : scratch_.Path("KILL");
  const std::string one = base + "\\ONE", two = base + "\\TWO";
  UseRecordFolder(base + "\\REC");
  AddTask(one, two);
  std::string before;
  if (!child) {
    Tree files;
    // An entry takes over 30 bytes, so 500 of them come to about 16,000. The size check below
    // needs more than 12,288, so that the cut at 8,192 falls well inside the file.
    for (int i = 0; i < 500; ++i)
      files.push_back(File("File number " + std::to_string(i) + ".txt", "v1").At(kT0));
    ASSERT_TRUE(MakeTree(one, files));
    ASSERT_EQ(Run(ReconcileRunMode), ResultOk);
    before = ReadFileText(RecordPath(one, two));
    ASSERT_GT(before.size(), 3 * 4096u);
    // New dates alone make the second run copy the files again and give it a record that differs
    // from the one saved in before.
    for (TreeEntry& file : files) file.At(kT1);
    ASSERT_TRUE(MakeTree(one, files));
    ASSERT_TRUE(SetTestEnvironment(kSharedTreesVariable, base.c_str()));
  }
  // The byte limit is set inside the statement, so it acts in the child and leaves the parent's
  // own writes alone. Exit code 3 shows that the limit ended the process and not a normal return.
  EXPECT_EXIT(
      {
        lastrun_testing::EndProcessAfterBytes(2 * 4096);
        Run(ReconcileRunMode);
      },
      testing::ExitedWithCode(3), "");
  // Removed at once, or a later use of the variable in this process would take itself for the
  // child.
  SetTestEnvironment(kSharedTreesVariable, nullptr);

  // Byte for byte the old record: the partly written one has not taken its place.
  EXPECT_EQ(ReadFileText(RecordPath(one, two)), before);
  ASSERT_EQ(Run(PreviewMode), ResultOk);
  EXPECT_TRUE(PairsWithoutLastRun().empty());
}

}  // namespace
