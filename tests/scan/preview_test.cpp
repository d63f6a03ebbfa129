/*
 * Runs the preview pass over small directory trees on disk and checks the records it leaves: which
 * directories and files are listed, their direction, exclusion and errors, and the counters. A
 * test makes two trees, describes a task with Setup, links it into the process-wide list with
 * AddTask, calls Preview and reads a copy of the result with Seen. RunResponder takes the place of
 * the progress window and can ask for a cancel at a chosen pump. The tasks, the file store, the
 * drive records and the cancel flag are globals, so ClearTasks has to empty them before a new set
 * of tasks is built.
 */
#include "scan/preview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/masks.h"
#include "core/tasks.h"
#include "reconcile/copy.h"
#include "resources/resource.h"
#include "scan/consent.h"
#include "scan/filerecords.h"
#include "scan/runstate.h"
#include "scan/space.h"
#include "scan/status.h"
#include "scan/subdirs.h"
#include "services/filesystem.h"
#include "services/messages.h"
#include "services/namecase.h"
#include "services/paths.h"
#include "support/message_responder.h"
#include "support/trees.h"

namespace {

// Records the progress lines and the pumps; with a cancel point, the pump
// of that number sets CancelRequested as the Cancel button would.
class RunResponder : public MessageResponder {
 public:
  void ShowProgressLine(HWND, int line, const char* text) override {
    lines.emplace_back(line, text);
  }
  // The count goes up before the comparison, so cancelAt 1 means the very first pump, and 0 means
  // no cancel at all.
  void PumpMessages(HWND) override {
    ++pumps;
    if (cancelAt != 0 && pumps == cancelAt) CancelRequested = true;
  }
  // Line number and text must both match in full; a path shown on another line does not count.
  bool Showed(int line, const std::string& text) const {
    return std::find(lines.begin(), lines.end(), std::make_pair(line, text)) !=
           lines.end();
  }

  std::vector<std::pair<int, std::string>> lines;
  int pumps = 0;
  int cancelAt = 0;
};

// Holds bare pointers, so the masks must outlive the setup; the tests use string literals.
struct MaskPair {
  const char* dir;
  const char* file;
};

// As it stands, a setup takes in all files of all directories. A test changes just the part it is
// about.
struct TaskSetup {
  std::string dir1, dir2;
  std::vector<MaskPair> include = {{"*", "*"}};
  std::vector<MaskPair> exclude;
  bool backupSubs = true;
  bool disabled = false;
};

// What a pass left in a task's tree, copied out of the records.
struct FileSeen {
  // The names are copied beside the record because FileFullName has to be asked while the record
  // is locked in the store.
  FileRecord record;
  std::string fullName[2];
};
struct SubDirSeen {
  SubDirRecord record;
  std::vector<FileSeen> files;
};
using TreeSeen = std::map<std::string, SubDirSeen>;  // by SubDirPath

// Works on its own copy of the text, so the caller's string is unchanged.
std::string Lower(std::string text) {
  LowerCaseChars(text.data(), text.size());
  return text;
}

class PreviewTest : public testing::Test {
 protected:
  // A cancel request left set would end the first pass of this test at once.
  void SetUp() override {
    ASSERT_TRUE(scratch_.Ok()) << scratch_.Error();
    CancelRequested = false;
  }

  // The fault and the cancel request are withdrawn first, so that neither can disturb the clearing
  // or reach the next test.
  void TearDown() override {
    CancelRequested = false;
    filesystem_testing::ClearFaults();
    ClearTasks();
  }

  // Frees every task with its tree and masks, the drives and the store.
  void ClearTasks() {
    // Sub-directories and masks hang from handles inside the task, so they go before the task's
    // own block. The block is unlocked before it is freed.
    for (MemHandle handle : tasks_) {
      TaskRecord* task = nullptr;
      ASSERT_EQ(LockGlobalMemory(nullptr, "test", handle, &task), ResultOk);
      EXPECT_EQ(ClearSubDirList(nullptr, task), ResultOk);
      EXPECT_EQ(DeleteAllMasksStructs(nullptr, task, IncludeSet), ResultOk);
      EXPECT_EQ(DeleteAllMasksStructs(nullptr, task, ExcludeSet), ResultOk);
      UnlockGlobalMemory(nullptr, "test", handle);
      FreeGlobalMemory(nullptr, handle);
    }
    // With the root at 0 the next AddTask begins a new list. The drives and the file store are
    // shared by the tasks, so they are emptied once, after the loop.
    RootTask = 0;
    EXPECT_EQ(DeleteAllSpace(nullptr), ResultOk);
    EXPECT_EQ(DeleteFileStruct(nullptr), ResultOk);
    tasks_.clear();
  }

  // Base directories are held in lower case, as typed.
  std::string BaseDir(const char* name) const {
    // Paths found in capitals after a pass must therefore have come from the disk, which several
    // tests rely on.
    return Lower(scratch_.Path(name));
  }
  TaskSetup Setup(const char* one, const char* two) const {
    TaskSetup setup;
    setup.dir1 = BaseDir(one);
    setup.dir2 = BaseDir(two);
    return setup;
  }

  // Appends a task to the list; the tree gets its base record.
  MemHandle AddTask(const TaskSetup& setup) {
    // Checks here use EXPECT because an ASSERT cannot be used in a function that returns a value.
    MemHandle handle = 0;
    EXPECT_EQ(AllocGlobalMemory(nullptr, "test", sizeof(TaskRecord), &handle),
              ResultOk);
    TaskRecord* task = nullptr;
    EXPECT_EQ(LockGlobalMemory(nullptr, "test", handle, &task), ResultOk);
    // Numbered from the tasks now in the list, so after ClearTasks the first is "Task 1" again.
    // Tests look for these names on the progress line.
    std::snprintf(task->TaskName, sizeof task->TaskName, "Task %lu",
                  static_cast<unsigned long>(tasks_.size() + 1));
    std::snprintf(task->RecDir1, sizeof task->RecDir1, "%s", setup.dir1.c_str());
    std::snprintf(task->RecDir2, sizeof task->RecDir2, "%s", setup.dir2.c_str());
    // Both directions and new sub-directories are allowed, so a file left out in a test is left
    // out for the reason under test.
    task->Options[UpdateDir1] = 1;
    task->Options[UpdateDir2] = 1;
    task->Options[BackupSubs] = setup.backupSubs ? 1 : 0;
    task->Options[CreateNewSubs] = 1;
    task->TaskDisabled = setup.disabled ? 1 : 0;
    // The two limits span the whole 32-bit range, from 0 to 0xFFFFFFFF.
    task->StartTimeLimit = 0;
    task->EndTimeLimit = 0xFFFFFFFFu;
    // Each mask goes first, so add them last to first.
    for (auto it = setup.include.rbegin(); it != setup.include.rend(); ++it)
      EXPECT_EQ(AddMaskStruct(nullptr, task, IncludeSet, it->dir, it->file), ResultOk);
    for (auto it = setup.exclude.rbegin(); it != setup.exclude.rend(); ++it)
      EXPECT_EQ(AddMaskStruct(nullptr, task, ExcludeSet, it->dir, it->file), ResultOk);
    // Set by hand to agree with the masks just added; the two have to stay in step.
    task->MaskCount[IncludeSet] = static_cast<std::uint16_t>(setup.include.size());
    task->MaskCount[ExcludeSet] = static_cast<std::uint16_t>(setup.exclude.size());
    // Seen starts from this base record, so even a task that is never read shows one directory.
    EXPECT_EQ(ResetSubDirs(nullptr, task), ResultOk);
    // The list is linked both ways: the new task points back to the last one, which points forward
    // to it. The first task becomes the root from which a pass finds the others.
    if (!tasks_.empty()) {
      task->PrevTask = tasks_.back();
      TaskRecord* last = nullptr;
      EXPECT_EQ(LockGlobalMemory(nullptr, "test", tasks_.back(), &last), ResultOk);
      last->NextTask = handle;
      UnlockGlobalMemory(nullptr, "test", tasks_.back());
    } else {
      RootTask = handle;
    }
    UnlockGlobalMemory(nullptr, "test", handle);
    tasks_.push_back(handle);
    return handle;
  }

  Result Preview() {
    // PrepareRun has to succeed in all tests, so it is checked here. What comes back is the result
    // of the reading alone, which may be a cancel or an error.
    Result prepared = PrepareRun(nullptr, PreviewMode);
    EXPECT_EQ(prepared, ResultOk);
    return ReadAllTasks(nullptr);
  }

  TaskRecord TaskCopy(MemHandle handle) {
    // The copy can be used after the unlock, but handles inside it still refer to the live tree
    // and end with ClearTasks.
    TaskRecord* task = nullptr;
    EXPECT_EQ(LockGlobalMemory(nullptr, "test", handle, &task), ResultOk);
    TaskRecord copy = task ? *task : TaskRecord{};
    UnlockGlobalMemory(nullptr, "test", handle);
    return copy;
  }

  // Every sub-directory of the task's tree in pre-order, with its files.
  TreeSeen Seen(MemHandle taskHandle, std::vector<std::string>* order = nullptr) {
    TreeSeen seen;
    // Walks the tree by handle until NextSubDir gives 0. A failed lock ends the walk instead of
    // repeating it for ever.
    MemHandle current = TaskCopy(taskHandle).BaseSubDir;
    while (current != 0) {
      SubDirRecord* record = nullptr;
      EXPECT_EQ(LockGlobalMemory(nullptr, "test", current, &record), ResultOk);
      if (record == nullptr) break;
      // A reference into a map stays valid while further directories are added.
      SubDirSeen& dir = seen[record->SubDirPath];
      if (order) order->push_back(record->SubDirPath);
      dir.record = *record;
      // The files of a directory form a chain of store indexes that ends with NoFileIndex, which
      // is also what an empty directory holds.
      for (FileIndex index = record->FileList; index != NoFileIndex;) {
        FileRecord* file = nullptr;
        EXPECT_EQ(LockFileStruct(nullptr, "test", index, &file), ResultOk);
        if (file == nullptr) break;
        dir.files.push_back({*file, {FileFullName(file, 0), FileFullName(file, 1)}});
        // Read before the unlock, since the record may not be touched afterwards.
        index = file->NextFile;
        UnlockFileStruct(nullptr, "test");
      }
      UnlockGlobalMemory(nullptr, "test", current);
      EXPECT_EQ(NextSubDir(nullptr, &current), ResultOk);
    }
    return seen;
  }

  // Both sides are tried because a file found in one tree may have no name for the other. The
  // result points into dir and lasts as long as that does; null means not listed.
  static const FileSeen* FindFile(const SubDirSeen& dir, const std::string& full) {
    for (const FileSeen& file : dir.files) {
      if (CompareNames(file.fullName[0].c_str(), full.c_str()) == 0 ||
          CompareNames(file.fullName[1].c_str(), full.c_str()) == 0)
        return &file;
    }
    return nullptr;
  }

  ScratchDir scratch_;
  RunResponder ui_;
  std::vector<MemHandle> tasks_;
};

// The gap between these two dates makes an update: kNew in tree 1 against kOld in tree 2 gives
// Direction 1, the reverse -1.
const PackedDateTime kOld = PackDate(1996, 5, 1, 10, 0, 0);
const PackedDateTime kNew = PackDate(1997, 8, 2, 16, 30, 0);

// --- masks -------------------------------------------------------------------

struct MaskCase {
  const char* name;
  std::vector<MaskPair> include;
  std::vector<MaskPair> exclude;
  // SubDirStatus of both sides, by sub-directory path.
  std::map<std::string, int> dirStatus;
  // Exclusion of each file, by "path|name".
  std::map<std::string, int> exclusion;
};

// The same two trees are read under four sets of masks. Seven files and four directories are
// expected each time, because masks mark entries as left out but do not remove them from the list.
TEST_F(PreviewTest, MasksDecideWhichDirectoriesAndFilesTakePart) {
  const Tree one = {
      File("A.TXT", "a").At(kNew),     File("B.DOC", "b").At(kOld),
      File("X.BAK", "x").At(kNew),     File("temp\\T.TXT", "t").At(kNew),
      File("temp\\x\\U.TXT", "u").At(kNew), File("sub\\S.TXT", "s").At(kNew),
      File("sub\\S.DOC", "d").At(kNew)};
  // B.DOC is up to date; temp and sub exist in both trees.
  const Tree two = {File("B.DOC", "b").At(kOld), Dir("temp"), Dir("sub")};
  ASSERT_TRUE(MakeTree(scratch_.Path("ONE"), one));
  ASSERT_TRUE(MakeTree(scratch_.Path("TWO"), two));

  // Excluding TEMP marks that directory alone: temp gets 2 while temp\x below it keeps 0, and so
  // does U.TXT inside it. Including SUB, on the other hand, leaves out temp\x as well, since its
  // path does not match.
  const std::vector<MaskCase> cases = {
      {"include * :: *.TXT", {{"*", "*.TXT"}}, {},
       {{"", 0}, {"sub", 0}, {"temp", 0}, {"temp\\x", 0}},
       {{"|A.TXT", 0}, {"|B.DOC", 2}, {"|X.BAK", 2}, {"temp|T.TXT", 0},
        {"temp\\x|U.TXT", 0}, {"sub|S.TXT", 0}, {"sub|S.DOC", 2}}},
      {"exclude TEMP :: *", {{"*", "*"}}, {{"TEMP", "*"}},
       {{"", 0}, {"sub", 0}, {"temp", 2}, {"temp\\x", 0}},
       {{"|A.TXT", 0}, {"|B.DOC", 0}, {"|X.BAK", 0}, {"temp|T.TXT", 6},
        {"temp\\x|U.TXT", 0}, {"sub|S.TXT", 0}, {"sub|S.DOC", 0}}},
      {"exclude * :: *.BAK", {{"*", "*"}}, {{"*", "*.BAK"}},
       {{"", 0}, {"sub", 0}, {"temp", 0}, {"temp\\x", 0}},
       {{"|A.TXT", 0}, {"|B.DOC", 0}, {"|X.BAK", 2}, {"temp|T.TXT", 0},
        {"temp\\x|U.TXT", 0}, {"sub|S.TXT", 0}, {"sub|S.DOC", 0}}},
      // The base's empty path does not match SUB: it and its files are out.
      {"include SUB :: *", {{"SUB", "*"}}, {},
       {{"", 2}, {"sub", 0}, {"temp", 2}, {"temp\\x", 2}},
       {{"|A.TXT", 6}, {"|B.DOC", 2}, {"|X.BAK", 6}, {"temp|T.TXT", 6},
        {"temp\\x|U.TXT", 6}, {"sub|S.TXT", 0}, {"sub|S.DOC", 0}}},
  };

  for (const MaskCase& c : cases) {
    SCOPED_TRACE(c.name);
    ClearTasks();
    TaskSetup setup = Setup("ONE", "TWO");
    setup.include = c.include;
    setup.exclude = c.exclude;
    MemHandle task = AddTask(setup);
    ASSERT_EQ(Preview(), ResultOk);
    TreeSeen seen = Seen(task);

    // Equal sizes, together with the lookups below, rule out a directory that the table does not
    // name.
    ASSERT_EQ(seen.size(), c.dirStatus.size());
    for (const auto& [path, status] : c.dirStatus) {
      ASSERT_TRUE(seen.count(path)) << path;
      // Both sides carry the same status, even for temp\x, which exists in tree 1 alone.
      EXPECT_EQ(seen[path].record.SubDirStatus[0], status) << path;
      EXPECT_EQ(seen[path].record.SubDirStatus[1], status) << path;
    }
    std::size_t files = 0;
    for (const auto& [key, exclusion] : c.exclusion) {
      // The key splits at the bar: "temp\x|U.TXT" gives the path temp\x and the name U.TXT, and
      // "|A.TXT" gives the empty path of the base.
      const std::string path = key.substr(0, key.find('|'));
      const std::string name = key.substr(key.find('|') + 1);
      const FileSeen* file = FindFile(seen[path], name);
      ASSERT_NE(file, nullptr) << key;
      EXPECT_EQ(file->record.Exclusion, exclusion) << key;
      // An excluded file keeps the direction it would have had, 2 for a file that tree 2 lacks.
      // B.DOC has the same date on both sides and so gets 0.
      EXPECT_EQ(file->record.Direction, name == "B.DOC" ? 0 : 2) << key;
    }
    // Adds up the files of all directories, so one listed beyond the table shows as a wrong total.
    for (const auto& [path, dir] : seen) files += dir.files.size();
    EXPECT_EQ(files, c.exclusion.size());
  }
}

// Masks name long names as they are, and still select what they select
// through the 8.3 name ("*.DOC" takes report.docx, whose 8.3 name ends in
// .DOC), so that scripts written for 8.3 names keep their meaning.
TEST_F(PreviewTest, MasksMatchTheFullNameAndStillThe83Name) {
  ASSERT_TRUE(MakeTree(scratch_.Path("ONE"), {
      File("photo.jpeg", "p").At(kNew), File("report.docx", "r").At(kNew),
      File("notes.txt", "n").At(kNew), File("My Photos\\cat.png", "c").At(kNew),
      File("Other\\dog.png", "d").At(kNew)}));
  ASSERT_TRUE(MakeTree(scratch_.Path("TWO"), {}));
  // The expected entries use the long directory name, so the comparison below does not depend on
  // the 8.3 names the disk gives out.
  struct Case {
    const char* what;
    std::vector<MaskPair> include;
    std::vector<MaskPair> exclude;
    std::vector<std::string> selected;  // "dir|name"
  };
  const Case cases[] = {
      {"*.JPEG", {{"*", "*.JPEG"}}, {}, {"|photo.jpeg"}},
      {"*.DOC", {{"*", "*.DOC"}}, {}, {"|report.docx"}},
      {"report.docx", {{"*", "REPORT.DOCX"}}, {}, {"|report.docx"}},
      {"MY PHOTOS", {{"MY PHOTOS", "*"}}, {}, {"My Photos|cat.png"}},
      {"all but MY PHOTOS", {{"*", "*"}}, {{"MY PHOTOS", "*"}},
       {"|photo.jpeg", "|report.docx", "|notes.txt", "Other|dog.png"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearTasks();
    TaskSetup setup = Setup("ONE", "TWO");
    setup.include = c.include;
    setup.exclude = c.exclude;
    MemHandle task = AddTask(setup);
    ASSERT_EQ(Preview(), ResultOk);
    std::vector<std::string> selected;
    // The map is keyed by the 8.3 path, so the readable name is taken from FullPath of tree 1,
    // where all these files are.
    for (const auto& [path, dir] : Seen(task)) {
      for (const FileSeen& file : dir.files) {
        if (file.record.Exclusion == 0) {
          selected.push_back(std::string(dir.record.FullPath[0]) + "|" +
                             file.fullName[0]);
        }
      }
    }
    std::vector<std::string> expected = c.selected;
    // Both lists are sorted because the map's order follows the 8.3 paths and the table's does
    // not.
    std::sort(expected.begin(), expected.end());
    std::sort(selected.begin(), selected.end());
    EXPECT_EQ(selected, expected);
  }
}

// An exclusion is set only where there was none: A.DOC goes from 0 to 2, but from 1 it stays 1.
// A.TXT matches the mask and still keeps its earlier 3.
TEST_F(PreviewTest, MaskTestsLeaveAnEarlierExclusionAlone) {
  TaskSetup setup = Setup("ONE", "TWO");
  setup.include = {{"*", "*.TXT"}};
  MemHandle handle = AddTask(setup);
  TaskRecord task = TaskCopy(handle);
  // An empty record stands for the base directory, whose empty path the directory mask "*"
  // accepts.
  SubDirRecord dir{};
  struct Case {
    const char* name;
    std::uint8_t before;
    std::uint8_t after;
  } cases[] = {{"A.TXT", 0, 0}, {"A.DOC", 0, 2}, {"A.TXT", 3, 3}, {"A.DOC", 1, 1}};
  for (const Case& c : cases) {
    FileRecord file{};
    std::snprintf(file.FileName, sizeof file.FileName, "%s", c.name);
    file.Exclusion = c.before;
    EXPECT_EQ(TestFileMaskExclusions(nullptr, &task, &dir, &file), ResultOk);
    EXPECT_EQ(file.Exclusion, c.after) << c.name << " from " << int(c.before);
  }
}

// --- what is read ----------------------------------------------------------

TEST_F(PreviewTest, WithoutSubDirectoriesOnlyTheBaseDirectoriesAreRead) {
  // Each tree has a directory the other lacks, so a pass that went below the base on either side
  // would show here.
  ASSERT_TRUE(MakeTree(scratch_.Path("ONE"),
                       {File("A.TXT", "a").At(kNew), File("deep\\B.TXT", "b")}));
  ASSERT_TRUE(MakeTree(scratch_.Path("TWO"),
                       {File("A.TXT", "a").At(kOld), File("C.TXT", "c"),
                        File("other\\D.TXT", "d")}));
  TaskSetup setup = Setup("ONE", "TWO");
  setup.backupSubs = false;
  MemHandle task = AddTask(setup);
  ASSERT_EQ(Preview(), ResultOk);

  TreeSeen seen = Seen(task);
  ASSERT_EQ(seen.size(), 1u);
  const SubDirSeen& base = seen[""];
  EXPECT_EQ(base.record.FirstChild, 0u);
  ASSERT_EQ(base.files.size(), 2u);
  EXPECT_EQ(base.files[0].fullName[0], "A.TXT");
  // A.TXT is newer in tree 1 and becomes an update, 1. C.TXT exists in tree 2 alone and becomes a
  // copy the other way, -2.
  EXPECT_EQ(base.files[0].record.Direction, 1);
  EXPECT_EQ(base.files[1].fullName[1], "C.TXT");
  EXPECT_EQ(base.files[1].record.Direction, -2);
  // A.TXT was met in both trees but takes one record, so the store holds two and not three.
  EXPECT_EQ(FileStructCount(), 2u);
  EXPECT_EQ(SubDirsToCreate, 0u);

  // The task, the base directory's line (as the disk spells it) and the two
  // actions were shown.
  EXPECT_TRUE(ui_.Showed(ProgressTaskLine, "Task 1"));
  EXPECT_TRUE(ui_.Showed(ProgressDirectoryLine, scratch_.Path("ONE")));
  EXPECT_TRUE(ui_.Showed(ProgressDirectoryLine, scratch_.Path("TWO")));
  EXPECT_TRUE(ui_.Showed(ProgressActionLine, LoadText(IDS_PROGRESS_CHECK_BASE)));
  EXPECT_TRUE(ui_.Showed(ProgressActionLine, LoadText(IDS_PROGRESS_CHECK_SUBDIR)));
}

// A staging directory of the copies, at the base or below, is neither listed
// nor counted with what it holds; a file of that name, and one named as
// temporary files once were, are files like any other.
TEST_F(PreviewTest, AStagingDirectoryIsNeitherListedNorCounted) {
  // The staging name appears as a directory at the base, as a directory in other letters inside S,
  // and as a plain file in tree 2. Of the three, the file alone may be listed.
  ASSERT_TRUE(MakeTree(scratch_.Path("ONE"),
                       {File("A.TXT", "a"),
                        File(std::string(StagingDirName) + "\\~DYX0001.000", "half"),
                        File("S\\~dyxstag.tmp\\B.TXT", "b"),
                        File("S\\~DYXCOPY.TMP", "mine")}));
  ASSERT_TRUE(MakeTree(scratch_.Path("TWO"),
                       {File("A.TXT", "a"), File(StagingDirName, "a file")}));
  MemHandle task = AddTask(Setup("ONE", "TWO"));
  ASSERT_EQ(Preview(), ResultOk);

  TreeSeen seen = Seen(task);
  std::vector<std::string> listed;
  for (const auto& [path, dir] : seen) {
    for (const auto& file : dir.files) {
      // The file with the staging name is in tree 2, so its name for tree 1 may be empty.
      const std::string& name =
          file.fullName[0].empty() ? file.fullName[1] : file.fullName[0];
      listed.push_back(path + "|" + name);
    }
  }
  // Sorted by character, "s" comes before the bar, which is why the file below S stands ahead of
  // those in the base.
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::string>{"s|~DYXCOPY.TMP", "|A.TXT",
                                              "|~DYXSTAG.TMP"}));
  // The base and s. Listing the staging directories would make it four.
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_EQ(TaskCopy(task).FileCounts[CountTotal], 3u);
}

// The disabled task has the same directories as the enabled one, so an empty result cannot come
// from empty trees.
TEST_F(PreviewTest, ADisabledTaskKeepsAnEmptyTree) {
  ASSERT_TRUE(MakeTree(scratch_.Path("ONE"), {File("A.TXT", "a"), File("s\\B.TXT")}));
  ASSERT_TRUE(MakeTree(scratch_.Path("TWO"), {}));
  MemHandle enabled = AddTask(Setup("ONE", "TWO"));
  TaskSetup off = Setup("ONE", "TWO");
  off.disabled = true;
  MemHandle disabled = AddTask(off);
  ASSERT_EQ(Preview(), ResultOk);

  TreeSeen skipped = Seen(disabled);
  // The one record is the base that the reset made; its existence flags still being 0 shows that
  // the disk was not looked at for this task.
  ASSERT_EQ(skipped.size(), 1u);
  const SubDirRecord& base = skipped[""].record;
  EXPECT_EQ(base.FileList, NoFileIndex);
  EXPECT_EQ(base.FirstChild, 0u);
  EXPECT_EQ(base.SubDirExists[0] + base.SubDirExists[1], 0);
  EXPECT_EQ(TaskCopy(disabled).FileCounts[CountTotal], 0u);
  EXPECT_FALSE(ui_.Showed(ProgressTaskLine, "Task 2"));

  EXPECT_EQ(Seen(enabled).size(), 2u);
  EXPECT_EQ(TaskCopy(enabled).FileCounts[CountTotal], 2u);
}

// NONE is never made. The pass must take it as an empty tree 2, not as an error, and ask nothing
// about it.
TEST_F(PreviewTest, AMissingBaseDirectoryOfTreeTwoSendsEveryFileThere) {
  ASSERT_TRUE(MakeTree(scratch_.Path("ONE"),
                       {File("A.TXT", "a"), File("s\\B.TXT", "b"),
                        File("s\\t\\C.TXT", "c"), Dir("empty")}));
  MemHandle task = AddTask(Setup("ONE", "NONE"));
  ASSERT_EQ(Preview(), ResultOk);

  TreeSeen seen = Seen(task);
  EXPECT_EQ(seen[""].record.SubDirExists[0], 1);
  EXPECT_EQ(seen[""].record.SubDirExists[1], 0);
  // The base, s, s\t and empty: a directory without files gets its record too.
  EXPECT_EQ(seen.size(), 4u);
  std::size_t files = 0;
  for (const auto& [path, dir] : seen) {
    EXPECT_EQ(dir.record.SubDirExists[1], 0) << path;
    for (const FileSeen& file : dir.files) {
      ++files;
      EXPECT_EQ(file.record.Direction, 2) << path << "\\" << file.fullName[0];
    }
  }
  EXPECT_EQ(files, 3u);
  EXPECT_TRUE(ui_.Messages().empty());
}

TEST_F(PreviewTest, BaseDirectoryEntriesAreRecorded) {
  ASSERT_TRUE(MakeTree(scratch_.Path("ONE"), {File("A.TXT", "a")}));
  ASSERT_TRUE(MakeTree(scratch_.Path("TWO"), {}));
  // Hidden on one side only, so that attributes mixed up between the trees would be noticed.
  ASSERT_TRUE(DiskSetAttr(scratch_.Path("TWO"), AttrHidden));
  MemHandle task = AddTask(Setup("ONE", "TWO"));
  ASSERT_EQ(Preview(), ResultOk);
  const SubDirRecord base = Seen(task)[""].record;
  for (int side = 0; side < 2; ++side) {
    EXPECT_EQ(base.SubDirExists[side], 1) << side;
    EXPECT_TRUE(base.SubDirAttr[side] & AttrDirectory) << side;
    EXPECT_NE(base.SubDirTime[side], 0u) << side;
  }
  EXPECT_TRUE(base.SubDirAttr[1] & AttrHidden);
  EXPECT_FALSE(base.SubDirAttr[0] & AttrHidden);
  // The base directory as the disk spells it, whatever case it was typed in.
  EXPECT_EQ(std::string(base.FullName[0]), scratch_.Path("ONE"));
}

TEST_F(PreviewTest, BaseDirectoriesAreResolvedAsFarAsTheyExist) {
  // For a path that exists in part, the existing part takes the disk's spelling and the rest stays
  // as typed: SUB comes back in capitals, new\deeper does not. The last case needs a machine
  // without a drive O.
  struct Case {
    std::string typed;
    bool exists;
    std::string resolved;  // as the run's paths begin
  } cases[] = {
      // A root has its attributes but no date.
      {"p:\\", true, "P:\\"},
      {BaseDir("SUB"), true, scratch_.Path("SUB")},
      // What is still to be made keeps the name it was typed with.
      {BaseDir("NONE"), false, scratch_.Path() + "\\none"},
      {BaseDir("SUB") + "\\new\\deeper", false, scratch_.Path("SUB") + "\\new\\deeper"},
      {"o:\\data", false, "O:\\data"},  // no drive O:
  };
  ASSERT_TRUE(MakeTree(scratch_.Path("SUB"), {}));
  ASSERT_TRUE(MakeTree(scratch_.Path("TWO"), {}));
  ASSERT_TRUE(MakeTree(scratch_.Path("ROOT"), {}));
  // The mapping belongs to this object, so it has to be declared outside the loop and stay in
  // scope while the cases run.
  MappedDrive drive('P', scratch_.Path("ROOT"));
  ASSERT_TRUE(drive.Ok()) << drive.Error();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ClearTasks();
    TaskSetup setup = Setup("SUB", "TWO");
    setup.dir1 = c.typed;
    MemHandle handle = AddTask(setup);
    TaskRecord* task = nullptr;
    ASSERT_EQ(LockGlobalMemory(nullptr, "test", handle, &task), ResultOk);
    // Called directly, without a pass, so the base record shows the work of this function alone.
    EXPECT_EQ(TestBaseDirs(nullptr, task), ResultOk);
    UnlockGlobalMemory(nullptr, "test", handle);
    const SubDirRecord base = Seen(handle)[""].record;
    EXPECT_EQ(base.SubDirExists[0], c.exists ? 1 : 0);
    EXPECT_EQ((base.SubDirAttr[0] & AttrDirectory) != 0, c.exists);
    // For the root the date is expected to be 0 although it exists, so a zero date must not be
    // read as a missing directory.
    if (IsRootDirectory(c.typed.c_str())) {
      EXPECT_EQ(base.SubDirTime[0], 0u);
    } else {
      EXPECT_EQ(base.SubDirTime[0] != 0, c.exists);
    }
    EXPECT_EQ(std::string(base.FullName[0]), c.resolved);
  }
}

// A root path already ends in a backslash. The lines shown at the end would read "P:\\s" with two
// of them if the join added another.
TEST_F(PreviewTest, ARootBaseDirectoryIsReadLikeAnyOther) {
  ASSERT_TRUE(MakeTree(scratch_.Path("ROOT"),
                       {File("A.TXT", "a").At(kNew), File("s\\B.TXT", "b").At(kNew)}));
  ASSERT_TRUE(MakeTree(scratch_.Path("TWO"), {File("A.TXT", "a").At(kOld)}));
  MappedDrive drive('P', scratch_.Path("ROOT"));
  ASSERT_TRUE(drive.Ok()) << drive.Error();
  TaskSetup setup = Setup("ROOT", "TWO");
  setup.dir1 = "p:\\";
  MemHandle task = AddTask(setup);
  ASSERT_EQ(Preview(), ResultOk);
  TreeSeen seen = Seen(task);
  ASSERT_EQ(seen.size(), 2u);
  ASSERT_EQ(seen[""].files.size(), 1u);
  EXPECT_EQ(seen[""].files[0].record.Direction, 1);
  ASSERT_EQ(seen["s"].files.size(), 1u);
  EXPECT_EQ(seen["s"].files[0].record.Direction, 2);
  EXPECT_TRUE(ui_.Showed(ProgressDirectoryLine, "P:\\"));
  EXPECT_TRUE(ui_.Showed(ProgressDirectoryLine, "P:\\s"));
}

// --- names -------------------------------------------------------------------

TEST_F(PreviewTest, LongNamesAreListedByShortNameAndKeepTheirFullNames) {
  // Tree 2 spells the report and the directory with other capitals. They must still pair up with
  // tree 1, and each side must keep its own spelling.
  ASSERT_TRUE(MakeTree(scratch_.Path("ONE"),
                       {File("Quarterly Report.doc", "new").At(kNew),
                        File("Project Files\\Notes for later.txt", "n").At(kNew),
                        File(".keep", "k").At(kNew)}));
  ASSERT_TRUE(MakeTree(scratch_.Path("TWO"),
                       {File("QUARTERLY report.DOC", "old").At(kOld),
                        Dir("PROJECT FILES")}));
  MemHandle task = AddTask(Setup("ONE", "TWO"));
  ASSERT_EQ(Preview(), ResultOk);

  // The 8.3 name each entry has on tree 1, as the file-system layer gives it.
  auto shortName = [&](const std::string& below) {
    // The path names one entry and has no wildcard, so the first hit is the one wanted. The search
    // is closed before the name is returned.
    FindState state;
    DirEntry entry{};
    EXPECT_TRUE(FindFirstEntry((scratch_.Path("ONE") + "\\" + below).c_str(),
                               SearchAllEntries, &state, &entry))
        << below;
    EndFind(&state);
    return std::string(entry.ShortName);
  };

  TreeSeen seen = Seen(task);
  ASSERT_EQ(seen.size(), 2u);
  const std::string dirShort = Lower(shortName("Project Files"));
  // Without an 8.3 name that differs from the long one, the lookup below would prove nothing, so
  // the test stops here.
  ASSERT_NE(dirShort, "project files");
  ASSERT_TRUE(seen.count(dirShort)) << dirShort;
  const SubDirRecord& dir = seen[dirShort].record;
  EXPECT_STREQ(dir.SubDirName, dirShort.c_str());
  EXPECT_STREQ(dir.FullName[0], "Project Files");
  EXPECT_STREQ(dir.FullName[1], "PROJECT FILES");
  EXPECT_EQ(dir.SubDirExists[0] + dir.SubDirExists[1], 2);

  const FileSeen* report = FindFile(seen[""], "Quarterly Report.doc");
  ASSERT_NE(report, nullptr);
  // The record is filed under the 8.3 name as tree 1 has it, while the full names are held
  // separately for each side.
  EXPECT_EQ(std::string(report->record.FileName), shortName("Quarterly Report.doc"));
  EXPECT_EQ(report->fullName[0], "Quarterly Report.doc");
  EXPECT_EQ(report->fullName[1], "QUARTERLY report.DOC");
  EXPECT_EQ(report->record.Direction, 1);
  EXPECT_EQ(report->record.FileError, 0);

  // A name that only begins with a full stop is an entry like any other.
  const FileSeen* keep = FindFile(seen[""], ".keep");
  ASSERT_NE(keep, nullptr);
  EXPECT_EQ(keep->record.Direction, 2);

  // A copy into tree 2 would get the full name of its source.
  ASSERT_EQ(seen[dirShort].files.size(), 1u);
  // The file is missing in tree 2, yet the name for that side is already filled in.
  const FileSeen& notes = seen[dirShort].files[0];
  EXPECT_EQ(std::string(notes.record.FileName),
            shortName("Project Files\\Notes for later.txt"));
  EXPECT_EQ(notes.fullName[0], "Notes for later.txt");
  EXPECT_EQ(notes.fullName[1], "Notes for later.txt");
  EXPECT_EQ(notes.record.Direction, 2);

  // Paths built for each side reach the entries as they are on disk.
  char path[MAX_PATH];
  TaskRecord record = TaskCopy(task);
  // Side 1 is tree 2, so the path must use PROJECT FILES, the capitals found there, and not those
  // of tree 1.
  ASSERT_EQ(JoinSidePath(nullptr, &record, &dir, 1, "x.txt", path, sizeof path),
            ResultOk);
  EXPECT_EQ(std::string(path), scratch_.Path("TWO") + "\\PROJECT FILES\\x.txt");
}

// --- errors and cancel -------------------------------------------------------

#ifdef _WIN32
// Linux has no share modes: a file another program holds is no fault there.
TEST_F(PreviewTest, AFileHeldOpenWithoutSharingIsAShareViolation) {
  ASSERT_TRUE(MakeTree(scratch_.Path("ONE"),
                       {File("HELD.TXT", "new").At(kNew), File("FREE.TXT", "f").At(kNew)}));
  ASSERT_TRUE(MakeTree(scratch_.Path("TWO"), {File("HELD.TXT", "old").At(kOld)}));
  // A share mode of 0 refuses other opens of the file for as long as this handle is open.
  HANDLE held = CreateFileA((scratch_.Path("TWO") + "\\HELD.TXT").c_str(),
                            GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  MemHandle task = AddTask(Setup("ONE", "TWO"));
  // The result is kept so that the handle is closed before a failing ASSERT can leave the test.
  Result result = Preview();
  CloseHandle(held);
  ASSERT_EQ(result, ResultOk);

  TreeSeen seen = Seen(task);
  const FileSeen* heldFile = FindFile(seen[""], "HELD.TXT");
  const FileSeen* freeFile = FindFile(seen[""], "FREE.TXT");
  ASSERT_NE(heldFile, nullptr);
  ASSERT_NE(freeFile, nullptr);
  EXPECT_EQ(heldFile->record.FileError, 1);
  EXPECT_EQ(freeFile->record.FileError, 0);
  // FREE.TXT beside it stays without an error, so the fault touches one file and the pass goes on.
  EXPECT_EQ(TaskCopy(task).FileCounts[CountErrored], 1u);
}
#endif

TEST_F(PreviewTest, CancelEndsThePassAfterTheCurrentEntry) {
  Tree many;
  // Enough files that pump 120 falls in the middle of the listing.
  for (int i = 0; i < 300; ++i) many.push_back(File("F" + std::to_string(i) + ".TXT"));
  ASSERT_TRUE(MakeTree(scratch_.Path("ONE"), many));
  ASSERT_TRUE(MakeTree(scratch_.Path("TWO"), {}));
  // The entries "." and ".." that the search gives before the files.
  int dots = 0;
  // Counted with a search of its own, so the numbers below hold whether or not the file-system
  // layer gives these two entries.
  FindState search;
  DirEntry entry;
  bool found = FindFirstEntry((scratch_.Path("ONE") + "\\*.*").c_str(),
                              SearchAllEntries, &search, &entry);
  ASSERT_TRUE(found);
  for (; found; found = FindNextEntry(&search, &entry)) {
    if (std::strcmp(entry.FullName, ".") == 0 || std::strcmp(entry.FullName, "..") == 0)
      ++dots;
  }
  EndFind(&search);

  AddTask(Setup("ONE", "TWO"));
  MemHandle second = AddTask(Setup("ONE", "TWO"));
  // The first value cancels before anything is recorded, the second in the middle of the list.
  for (int cancelAt : {1, 120}) {
    SCOPED_TRACE(cancelAt);
    // Set by the previous round, and it would end this one at its first entry.
    CancelRequested = false;
    ui_.pumps = 0;
    ui_.cancelAt = cancelAt;
    ui_.lines.clear();
    EXPECT_EQ(Preview(), ResultCancel);
    // The pass ends there: the next task is not begun.
    EXPECT_FALSE(ui_.Showed(ProgressTaskLine, "Task 2"));
    EXPECT_EQ(Seen(second)[""].record.SubDirExists[0], 0);
    // One pump per entry; nothing was read after the cancelling one.
    EXPECT_EQ(ui_.pumps, cancelAt);
    // The cancelling entry and the dot entries leave no record. With two dot entries, pump 120
    // gives 120 - 1 - 2 = 117 files, and pump 1 gives -2, raised to 0.
    const int read = std::max(0, cancelAt - 1 - dots);
    EXPECT_EQ(FileStructCount(), static_cast<FileIndex>(read));
  }
}

// The same fault is answered in two ways. Retry must lose no entry, so all four files are there;
// Cancel ends the pass with ResultDriveError.
TEST_F(PreviewTest, AFailedSearchStepIsRetriedOrEndsThePass) {
  ASSERT_TRUE(MakeTree(scratch_.Path("ONE"),
                       {File("A.TXT"), File("B.TXT"), File("C.TXT"), File("D.TXT")}));
  ASSERT_TRUE(MakeTree(scratch_.Path("TWO"), {}));
  MemHandle task = AddTask(Setup("ONE", "TWO"));
  struct Case {
    int answer;
    Result expected;
    std::size_t files;
  } cases[] = {{IDRETRY, ResultOk, 4}, {IDCANCEL, ResultDriveError, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    ui_.Clear();
    // Queued before the pass, which asks while the search is still going on.
    ui_.Answer(c.answer);
    // The third search step finds the drive not ready.
    filesystem_testing::FailNthCall(FsCall::FindNext, 3, ERROR_NOT_READY);
    EXPECT_EQ(Preview(), c.expected);
    // One message: the repeated step succeeds, so the question does not come back.
    ASSERT_EQ(ui_.Messages().size(), 1u);
    if (c.expected == ResultOk) {
      EXPECT_EQ(Seen(task)[""].files.size(), c.files);
    }
    filesystem_testing::ClearFaults();
  }
}

TEST_F(PreviewTest, RunningOutOfMemoryWhileRecordingEndsThePass) {
  // Files and sub-directories each in their own pair of trees.
  Tree files, dirs;
  // Four entries of each kind, one for each allocation that is made to fail below.
  for (int i = 0; i < 4; ++i) {
    files.push_back(File("F" + std::to_string(i) + ".TXT"));
    dirs.push_back(Dir("D" + std::to_string(i)));
  }
  ASSERT_TRUE(MakeTree(scratch_.Path("FILES"), files));
  ASSERT_TRUE(MakeTree(scratch_.Path("DIRS"), dirs));
  ASSERT_TRUE(MakeTree(scratch_.Path("TWO"), {}));
  struct Case {
    const char* tree;
    const char* tag;
  } cases[] = {{"FILES", "Ref: InsertIntoFileList"},
               {"DIRS", "Ref: InsertIntoSubDirList"}};
  for (const Case& c : cases) {
    ClearTasks();
    MemHandle task = AddTask(Setup(c.tree, "TWO"));
    // The first allocation of the pass is the drive's space record; the
    // later ones record entries.
    for (unsigned failing = 2; failing <= 5; ++failing) {
      SCOPED_TRACE(std::string(c.tree) + " " + std::to_string(failing));
      ui_.Clear();
      ASSERT_EQ(PrepareRun(nullptr, PreviewMode), ResultOk);
      // Armed after PrepareRun, so that allocations made there are not counted, and switched off
      // before the tree is read back.
      memory_testing::FailNthAllocation(failing);
      Result result = ReadAllTasks(nullptr);
      memory_testing::FailNthAllocation(0);
      EXPECT_EQ(result, ResultNoMemory);
      ASSERT_EQ(ui_.Messages().size(), 1u);
      EXPECT_NE(ui_.Messages()[0].text.find(c.tag), std::string::npos)
          << ui_.Messages()[0].text;
      // What was recorded before stays reachable; nothing after it was read.
      TreeSeen seen = Seen(task);
      // The base is taken off the directory count. Each tree holds files or directories but not
      // both, so one sum serves the two cases.
      std::size_t recorded = seen.size() - 1;
      for (const auto& [path, dir] : seen) recorded += dir.files.size();
      // The space record and the failed entry are taken off: with the fourth allocation failing,
      // two entries remain.
      EXPECT_EQ(recorded, failing - 2);
    }
  }
}

// A path too long for the directory line, with names of several bytes a
// character.
constexpr char kLongPath[] =
    "C:\\Data\\Projects\\Clients\\\xD0\x90\xD1\x80\xD1\x85\xD0\xB8\xD0\xB2\\"
    "Older\\Reports\\Q1\\\xE6\x9C\x80\xE7\xB5\x82 Final";

#ifdef _WIN32
// A progress display with its directory line.
LRESULT CALLBACK PlainDialogProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  // The window needs no behaviour of its own; it is there to give the line a parent.
  return DefWindowProcA(window, message, w, l);
}

TEST_F(PreviewTest, TheDirectoryLineShowsThePathAsSpelledShortenedToFit) {
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = PlainDialogProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "DyadexPreviewTestDialog";
  RegisterClassA(&windowClass);
  HWND dialog = CreateWindowA("DyadexPreviewTestDialog", "", WS_POPUP, 0, 0, 400,
                              100, nullptr, nullptr, windowClass.hInstance, nullptr);
  ASSERT_NE(dialog, nullptr);
  // The line's number serves as the child's identifier. Its width of 150 is the space the long
  // path has to fit.
  HWND line = CreateWindowA("STATIC", "", WS_CHILD, 10, 10, 150, 12, dialog,
                            reinterpret_cast<HMENU>(ProgressDirectoryLine),
                            windowClass.hInstance, nullptr);
  ASSERT_NE(line, nullptr);
  const std::string longPath = kLongPath;
  const std::string shortPath = "C:\\Data\\Q1";
  for (const std::string& path : {longPath, shortPath}) {
    SCOPED_TRACE(path);
    ui_.lines.clear();
    ShowShortPath(dialog, path.c_str());
    ASSERT_EQ(ui_.lines.size(), 1u);
    EXPECT_EQ(ui_.lines[0].first, ProgressDirectoryLine);
    const std::string shown = ui_.lines[0].second;
    // As spelled, the end of the path kept; what did not fit is marked.
    const std::string ending = path.substr(path.rfind('\\'));
    // Guards the subtraction below, which would wrap round if the shown text were shorter than the
    // ending.
    ASSERT_GE(shown.size(), ending.size());
    EXPECT_EQ(shown.substr(shown.size() - ending.size()), ending);
    HDC dc = GetDC(line);
    // Measured in the line's own font; with another one the width would say nothing about the fit.
    SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(line, WM_GETFONT, 0, 0)));
    SIZE extent{};
    GetTextExtentPoint32A(dc, shown.c_str(), static_cast<int>(shown.size()), &extent);
    ReleaseDC(line, dc);
    RECT area;
    GetClientRect(line, &area);
    // A path that fits must come through untouched, without the mark for left-out parts.
    if (path == shortPath) {
      EXPECT_EQ(shown, path);
    } else {
      EXPECT_NE(shown.find("\\...\\"), std::string::npos) << shown;
      EXPECT_LE(extent.cx, area.right - area.left) << shown;
    }
  }
  DestroyWindow(dialog);
}
#endif

TEST_F(PreviewTest, WithoutAWindowTheDirectoryLineShowsTheWholePath) {
  // With no window there is no width to fit, so nothing may be cut, whatever the length.
  const std::string longPath = kLongPath;
  ShowShortPath(nullptr, longPath.c_str());
  ASSERT_EQ(ui_.lines.size(), 1u);
  EXPECT_EQ(ui_.lines[0].first, ProgressDirectoryLine);
  EXPECT_EQ(ui_.lines[0].second, longPath);
}

// --- counters and runs -------------------------------------------------------

TEST_F(PreviewTest, EveryFileIsCountedOnceAtEachLevel) {
  // Eight different files over both trees, four of them present in both, spread over the base, a
  // and a\b.
  ASSERT_TRUE(MakeTree(scratch_.Path("ONE"),
                       {File("NEW.TXT").At(kNew), File("SAME.TXT").At(kOld),
                        File("ONLY1.TXT"), File("X.BAK").At(kNew),
                        File("a\\ONE.TXT").At(kNew), File("a\\b\\DEEP.TXT"),
                        File("RO.TXT").At(kNew)}));
  ASSERT_TRUE(MakeTree(scratch_.Path("TWO"),
                       {File("NEW.TXT").At(kOld), File("SAME.TXT").At(kOld),
                        File("ONLY2.TXT"), File("a\\ONE.TXT").At(kOld),
                        File("RO.TXT").At(kOld).WithAttr(AttrReadOnly)}));
  TaskSetup setup = Setup("ONE", "TWO");
  setup.exclude = {{"*", "*.BAK"}};
  MemHandle task = AddTask(setup);
  ASSERT_EQ(Preview(), ResultOk);

  // Added up from the directories, to be compared below with the task's counters and those of all
  // tasks.
  FileCounter taskSum[FileCountKinds] = {};
  std::size_t records = 0;
  for (const auto& [path, dir] : Seen(task)) {
    SCOPED_TRACE(path);
    // Each counter from the records themselves.
    FileCounter expected[FileCountKinds] = {};
    for (const FileSeen& file : dir.files) {
      const FileRecord& f = file.record;
      ++expected[CountTotal];
      // The first reason that applies decides, with exclusion ahead of an error, a user's choice
      // and the direction. So each file adds one to the total and one to a single other counter.
      ++expected[f.Exclusion   ? CountExcluded
                 : f.FileError ? CountErrored
                 : f.UserDecision ? CountExcludedByUser
                 : f.Direction ? CountCopied
                               : CountUpToDate];
    }
    for (int kind = 0; kind < FileCountKinds; ++kind) {
      EXPECT_EQ(dir.record.FileCounts[kind], expected[kind]) << kind;
      taskSum[kind] += dir.record.FileCounts[kind];
    }
    records += dir.files.size();
  }
  EXPECT_EQ(records, 8u);
  const TaskRecord counted = TaskCopy(task);
  for (int kind = 0; kind < FileCountKinds; ++kind) {
    EXPECT_EQ(counted.FileCounts[kind], taskSum[kind]) << kind;
    // There is one task here, so the figures for all tasks must equal its own.
    EXPECT_EQ(AllTaskCounts[kind], taskSum[kind]) << kind;
  }
  EXPECT_EQ(taskSum[CountUpToDate], 1u);
  EXPECT_EQ(taskSum[CountExcluded], 2u);  // X.BAK by name, RO.TXT read-only
}

TEST_F(PreviewTest, ARunStartsFromACleanState) {
  // A.TXT is in both trees and shares one record, which with B.TXT and C.TXT makes the three
  // expected in the store.
  ASSERT_TRUE(MakeTree(scratch_.Path("ONE"),
                       {File("A.TXT"), File("s\\B.TXT"), File("s\\C.TXT")}));
  ASSERT_TRUE(MakeTree(scratch_.Path("TWO"), {File("A.TXT")}));
  MemHandle task = AddTask(Setup("ONE", "TWO"));
  ASSERT_EQ(Preview(), ResultOk);
  const FileIndex firstCount = FileStructCount();
  ASSERT_EQ(firstCount, 3u);
  ASSERT_NE(SpaceList, 0u);

  // Values a finished run could leave behind. Without them the zeros checked below might have been
  // there all along.
  AllTaskCounts[CountTotal] = 7;
  SubDirsToCreate = 3;
  RunOutcome = RunReconciled;
  YesToAllCopies = YesToAllUpdates = YesToAllSubDirs = 1;
  InsufficientSpace = 1;
  ASSERT_EQ(PrepareRun(nullptr, ReconcileRunMode), ResultOk);
  EXPECT_EQ(ReconcileMode, ReconcileRunMode);
  EXPECT_EQ(AllTaskCounts[CountTotal], 0u);
  EXPECT_EQ(SubDirsToCreate, 0u);
  EXPECT_EQ(RunOutcome, RunNone);
  EXPECT_EQ(YesToAllCopies + YesToAllUpdates + YesToAllSubDirs, 0);
  EXPECT_EQ(InsufficientSpace, 0);
  EXPECT_EQ(SpaceList, 0u);
  EXPECT_EQ(FileStructCount(), 0u);
  TreeSeen reset = Seen(task);
  // The sub-directory s from the first pass is gone and the base alone is left, with no files.
  ASSERT_EQ(reset.size(), 1u);
  EXPECT_EQ(reset[""].record.FileList, NoFileIndex);
  EXPECT_EQ(TaskCopy(task).FileCounts[CountTotal], 0u);

  // Run after run, the store holds only the records of the last one.
  for (int run = 0; run < 3; ++run) {
    // PrepareRun inside Preview empties the store each time; otherwise the count would grow to 6
    // and then 9.
    ASSERT_EQ(Preview(), ResultOk);
    EXPECT_EQ(FileStructCount(), firstCount);
    EXPECT_EQ(ReconcileMode, PreviewMode);
  }
}

}  // namespace
