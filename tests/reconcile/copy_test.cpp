#include "reconcile/copy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/masks.h"
#include "core/memory.h"
#include "core/tasks.h"
#include "log/logfile.h"
#include "scan/filerecords.h"
#include "scan/preview.h"
#include "scan/recordcodes.h"
#include "scan/runstate.h"
#include "scan/space.h"
#include "scan/subdirs.h"
#include "services/filesystem.h"
#include "support/message_responder.h"
#include "support/trees.h"

namespace {

const PackedDateTime kOld = PackDate(1994, 3, 1, 12, 0, 0);
const PackedDateTime kNew = PackDate(1996, 7, 9, 18, 30, 4);
const PackedDateTime kOther = PackDate(1999, 1, 2, 3, 4, 6);

std::string Upper(std::string text, bool upper = true) {
  if (upper)
    CharUpperBuffA(text.data(), static_cast<DWORD>(text.size()));
  else
    CharLowerBuffA(text.data(), static_cast<DWORD>(text.size()));
  return text;
}

// Bytes that differ from block to block, so that a block written twice,
// skipped or out of order shows.
std::string Pattern(std::size_t size, unsigned seed = 1) {
  std::string text(size, '\0');
  unsigned value = seed * 2654435761u;
  for (char& c : text) {
    value = value * 1103515245u + 12345u;
    c = static_cast<char>(value >> 16);
  }
  return text;
}

// Records steps, pumps and, per message, the steps done when it came; a
// hook can act at a given step, as another program would during a copy.
class CopyResponder : public MessageResponder {
 public:
  int ShowMessage(HWND owner, const char* text, const char* caption,
                  UINT style) override {
    stepsAtMessage.push_back(steps);
    return MessageResponder::ShowMessage(owner, text, caption, style);
  }
  void StepProgress(HWND) override {
    ++steps;
    if (hookStep == steps && hook) hook();
  }
  void PumpMessages(HWND) override { ++pumps; }
  void ShowProgressLine(HWND, int line, const char* text) override {
    lines.push_back(std::to_string(line) + " " + text);
  }

  std::vector<std::string> lines;

  int steps = 0;
  int pumps = 0;
  int hookStep = 0;
  std::function<void()> hook;
  std::vector<int> stepsAtMessage;
};

// What the copy pass did to one file or sub-directory: its record
// afterwards and the result.
struct Copied {
  FileRecord record;
  Result result;
};
struct Created {
  SubDirRecord record;
  Result result;
};

// A task over two trees, its preview and its copies; the trees are the
// test's to give.
class CopyPass : public testing::Test {
 protected:
  void SetUp() override { CancelRequested = false; }

  void TearDown() override { ForgetRun(); }

  // Frees the task and the run's records, so that a table case can start
  // a run of its own.
  void ForgetRun() {
    CancelRequested = false;
    filesystem_testing::ClearFaults();
    if (task_ != 0) {
      TaskRecord* task = nullptr;
      ASSERT_EQ(LockGlobalMemory(nullptr, "test", task_, &task), ResultOk);
      EXPECT_EQ(ClearSubDirList(nullptr, task), ResultOk);
      EXPECT_EQ(DeleteAllMasksStructs(nullptr, task, IncludeSet), ResultOk);
      UnlockGlobalMemory(nullptr, "test", task_);
      FreeGlobalMemory(nullptr, task_);
      task_ = 0;
    }
    RootTask = 0;
    EXPECT_EQ(DeleteAllSpace(nullptr), ResultOk);
    EXPECT_EQ(DeleteFileStruct(nullptr), ResultOk);
  }

  // One task over ONE and TWO, both written, sub-directories walked and
  // created; `options` changes what a test needs.
  void Preview(std::function<void(TaskRecord*)> options = {}) {
    ASSERT_EQ(AllocGlobalMemory(nullptr, "test", sizeof(TaskRecord), &task_),
              ResultOk);
    TaskRecord* task = nullptr;
    ASSERT_EQ(LockGlobalMemory(nullptr, "test", task_, &task), ResultOk);
    lstrcpynA(task->TaskName, "Copy", sizeof task->TaskName);
    // Base directories are held in lower case, as typed.
    lstrcpynA(task->RecDir1, Upper(one_, false).c_str(), sizeof task->RecDir1);
    lstrcpynA(task->RecDir2, Upper(two_, false).c_str(), sizeof task->RecDir2);
    for (int option : {UpdateDir1, UpdateDir2, BackupSubs, CreateNewSubs})
      task->Options[option] = 1;
    task->EndTimeLimit = 0xFFFFFFFFu;
    if (options) options(task);
    ASSERT_EQ(AddMaskStruct(nullptr, task, IncludeSet, "*", "*"), ResultOk);
    task->MaskCount[IncludeSet] = 1;
    ASSERT_EQ(ResetSubDirs(nullptr, task), ResultOk);
    UnlockGlobalMemory(nullptr, "test", task_);
    RootTask = task_;
    ASSERT_EQ(PrepareRun(nullptr, ReconcileRunMode), ResultOk);
    ASSERT_EQ(ReadAllTasks(nullptr), ResultOk);
    ui_.Clear();
    ui_.lines.clear();
    ui_.stepsAtMessage.clear();
    ui_.steps = ui_.pumps = 0;
  }

  // Both trees made afresh for a table case.
  void MakeTrees(const Tree& one, const Tree& two) {
    ForgetRun();
    ASSERT_TRUE(RemoveTree(one_));
    ASSERT_TRUE(RemoveTree(two_));
    ASSERT_TRUE(MakeTree(one_, one));
    ASSERT_TRUE(MakeTree(two_, two));
  }

  // The reconcile pass in small: sub-directories in pre-order, created
  // where planned, then every planned file of each copied, by the source's
  // full name; after a cancel nothing is copied. `created` gets what
  // CreateSubDirsForCopy did, by tree 1's path.
  std::map<std::string, Copied> CopyAll(
      std::map<std::string, Created>* created = nullptr) {
    std::map<std::string, Copied> copied;
    TaskRecord* task = nullptr;
    EXPECT_EQ(LockGlobalMemory(nullptr, "test", task_, &task), ResultOk);
    if (task == nullptr) return copied;
    MemHandle current = task->BaseSubDir;
    while (current != 0) {
      SubDirRecord* dir = nullptr;
      EXPECT_EQ(LockGlobalMemory(nullptr, "test", current, &dir), ResultOk);
      if (dir == nullptr) break;
      const Result made = CreateSubDirsForCopy(nullptr, task, dir);
      if (created) (*created)[dir->FullPath[0]] = {*dir, made};
      for (FileIndex index = dir->FileList;
           made != ResultDriveError && index != NoFileIndex;) {
        FileRecord* file = nullptr;
        EXPECT_EQ(LockFileStruct(nullptr, "test", index, &file), ResultOk);
        if (file == nullptr) break;
        if (file->Direction != 0 && !file->Exclusion && !file->FileError &&
            !file->UserDecision && !CancelRequested) {
          const int source = file->Direction > 0 ? 0 : 1;
          std::string name = JoinName(dir->FullPath[source],
                                      FileFullName(file, source));
          Result result = CopyOneFile(nullptr, task, dir, file);
          copied[name] = {*file, result};
        }
        index = file->NextFile;
        UnlockFileStruct(nullptr, "test");
      }
      UnlockGlobalMemory(nullptr, "test", current);
      EXPECT_EQ(NextSubDir(nullptr, &current), ResultOk);
    }
    UnlockGlobalMemory(nullptr, "test", task_);
    // As the pass ends.
    EXPECT_EQ(ClearStagingDirs(nullptr), ResultOk);
    return copied;
  }

  static std::string JoinName(const std::string& dir, const std::string& name) {
    return dir.empty() ? name : dir + "\\" + name;
  }

  // No temporary file and no staging directory anywhere below a base.
  testing::AssertionResult NoTempFile(const std::string& base) {
    Tree tree;
    testing::AssertionResult read = ReadTree(base, &tree);
    if (!read) return read;
    for (const TreeEntry& entry : tree) {
      if (IsCopyEntry(entry.path))
        return testing::AssertionFailure() << "left behind: " << entry.path;
    }
    return testing::AssertionSuccess();
  }

  // A temporary file's or the staging directory's name, in any case.
  static bool IsCopyEntry(const std::string& path) {
    const std::size_t slash = path.rfind('\\');
    const std::string name =
        Upper(slash == std::string::npos ? path : path.substr(slash + 1));
    return name.rfind("~DYX", 0) == 0 && name != "~DYXCOPY.TMP";
  }

  // Where the one temporary file of a copy under way is: "staged", "beside"
  // the destination in `dir` of tree 2, or "none".
  std::string TempPlace(const std::string& dir) {
    if (!StagedTemp().empty()) return "staged";
    return FirstFile(two_ + "\\" + dir + "\\~DYX*").empty() ? "none"
                                                             : "beside";
  }

  // The name of the first file (not directory) a pattern finds, or "".
  static std::string FirstFile(const std::string& pattern) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return "";
    std::string name;
    do {
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        name = found.cFileName;
    } while (name.empty() && FindNextFileA(search, &found));
    FindClose(search);
    return name;
  }

  // The path of the one file in tree 2's staging directory, or "".
  std::string StagedTemp() {
    const std::string staging = two_ + "\\" + StagingDirName;
    const std::string name = FirstFile(staging + "\\*");
    return name.empty() ? "" : staging + "\\" + name;
  }

  CopyResponder ui_;
  std::string one_, two_;
  MemHandle task_ = 0;
};

class CopyTest : public CopyPass {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch_.Ok()) << scratch_.Error();
    CopyPass::SetUp();
    one_ = scratch_.Path("ONE");
    two_ = scratch_.Path("TWO");
  }

  ScratchDir scratch_;
};

// ---------------------------------------------------------------------------
// Checksum

TEST(UpdateCrc, KnownValuesAndTable) {
  struct Case {
    std::string data;
    std::uint16_t crc;
  };
  const Case cases[] = {
      {"123456789", 0x31C3},
      {"", 0x0000},
      {"A", 0x58E5},
      {std::string(1, '\x01'), 0x1021},  // table entries 1 and 2
      {std::string(1, '\x02'), 0x2042},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UpdateCrc(c.data.data(), c.data.size(), 0), c.crc) << c.data;
  }
}

// The table against the polynomial worked bit by bit, over data long
// enough to reach every entry, folded whole and in pieces.
TEST(UpdateCrc, MatchesBitwiseCrcInPieces) {
  const std::string data = Pattern(70000, 7);
  std::uint16_t bitwise = 0;
  for (unsigned char byte : data) {
    bitwise = static_cast<std::uint16_t>(bitwise ^ (byte << 8));
    for (int bit = 0; bit < 8; ++bit)
      bitwise = static_cast<std::uint16_t>(
          (bitwise & 0x8000) ? (bitwise << 1) ^ 0x1021 : bitwise << 1);
  }
  EXPECT_EQ(UpdateCrc(data.data(), data.size(), 0), bitwise);
  // Whole blocks as a copy folds them, and pieces of every length around
  // the 16 bytes folded at once, so that steps start at any offset.
  for (std::size_t piece : {16384, 1, 15, 17, 31, 4099}) {
    std::uint16_t pieces = 0;
    for (std::size_t at = 0; at < data.size(); at += piece) {
      std::size_t count = std::min<std::size_t>(piece, data.size() - at);
      pieces = UpdateCrc(data.data() + at, count, pieces);
    }
    EXPECT_EQ(pieces, bitwise) << "pieces of " << piece;
  }
}

TEST(StagingDirName, IsRecognisedInAnyCaseOnly) {
  struct Case {
    const char* name;
    bool reserved;
  };
  const Case cases[] = {
      {StagingDirName, true},   {"~dyxstag.tmp", true}, {"~DyxStag.Tmp", true},
      {"~DYXSTAG.TM", false},   {"X~DYXSTAG.TMP", false}, {"~DYXCOPY.TMP", false},
      {"", false},              {nullptr, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsStagingDirName(c.name), c.reserved)
        << (c.name ? c.name : "null");
}

TEST(CopyBuffer, FailedAllocationCannotGoOn) {
  MessageResponder ui;
  FreeCopyBuffer();
  memory_testing::FailNthAllocation(1);
  EXPECT_EQ(AllocateCopyBuffer(nullptr), ResultFatal);
  memory_testing::FailNthAllocation(0);
  EXPECT_EQ(CopyBuffer, nullptr);
  ASSERT_EQ(ui.Messages().size(), 1u);
  EXPECT_EQ(ui.Messages()[0].text,
            "Not enough memory to run.\rDyadex cannot continue.");
  ASSERT_EQ(AllocateCopyBuffer(nullptr), ResultOk);
  ASSERT_NE(CopyBuffer, nullptr);
  const std::uint8_t* before = CopyBuffer;
  EXPECT_EQ(AllocateCopyBuffer(nullptr), ResultOk);
  EXPECT_EQ(CopyBuffer, before) << "allocated once";
}

// ---------------------------------------------------------------------------
// Copies that succeed

// Updates both ways, copies into a new sub-directory, a read-only
// destination replaced, hidden and read-only sources: afterwards the two
// trees are the same in names (with their case), content, dates and
// attributes.
TEST_F(CopyTest, UpdatesAndCopiesCarryNameDateAndAttributes) {
  ASSERT_TRUE(MakeTree(one_, {
      File("Readme.txt", "new text").At(kNew),
      File("A Long Name.Doc", Pattern(20000)).At(kOld).WithAttr(AttrReadOnly),
      File("Hidden.dat", "h").At(kOld).WithAttr(AttrHidden | AttrArchive),
      File("Locked.txt", "newer over read-only").At(kNew),
      File("Older.dat", "old").At(kOld),
      File("New Sub\\Deeper Dir\\Inner File.TXT", "inner").At(kOld),
  }));
  ASSERT_TRUE(MakeTree(two_, {
      File("README.TXT", "old").At(kOld),
      File("Hidden.dat", "older").At(PackDate(1993, 1, 1, 0, 0, 0)).WithAttr(AttrSystem),
      File("Locked.txt", "x").At(kOld).WithAttr(AttrReadOnly),
      File("Older.dat", "newer in tree 2").At(kNew),
  }));
  Preview([](TaskRecord* t) {
    t->Options[OverWriteROs] = 1;
    t->Options[UpdateHiddenFiles] = 1;
    t->Options[VerifyUpdates] = 1;
  });
  std::map<std::string, Created> subDirs;
  auto copied = CopyAll(&subDirs);

  EXPECT_EQ(copied.size(), 6u);
  for (const auto& [name, c] : copied) {
    EXPECT_EQ(c.result, ResultOk) << name;
    EXPECT_EQ(c.record.FileDone, 1) << name;
    EXPECT_EQ(c.record.FileError, 0) << name;
  }
  for (const auto& [path, made] : subDirs) {
    EXPECT_EQ(made.result, ResultOk) << path;
    EXPECT_EQ(made.record.SubDirCreated[1], path.empty() ? 0 : 1) << path;
  }
  EXPECT_TRUE(ui_.Messages().empty());
  // The update keeps the destination's own name; the rest take the source's.
  Tree expected = {
      File("A Long Name.Doc", Pattern(20000)).At(kOld).WithAttr(AttrReadOnly),
      File("Hidden.dat", "h").At(kOld).WithAttr(AttrHidden | AttrArchive),
      File("Locked.txt", "newer over read-only").At(kNew),
      Dir("New Sub"),
      Dir("New Sub\\Deeper Dir"),
      File("New Sub\\Deeper Dir\\Inner File.TXT", "inner").At(kOld),
      File("Older.dat", "newer in tree 2").At(kNew),
  };
  Tree two = expected;
  two.push_back(File("README.TXT", "new text").At(kNew));
  Tree one = expected;
  one.push_back(File("Readme.txt", "new text").At(kNew));
  EXPECT_TRUE(TreeIs(two_, two));
  EXPECT_TRUE(TreeIs(one_, one));
  EXPECT_TRUE(NoTempFile(one_));
  EXPECT_TRUE(NoTempFile(two_));
}

// Reads of a full block go on; so a size that is a multiple of the block
// (the empty file too) ends with a read of nothing, still one write and one
// step. Two pumps per block.
TEST_F(CopyTest, BlocksAndStepsBySize) {
  struct Case {
    std::uint64_t size;
    int steps;
  };
  const Case cases[] = {{0, 1},     {1, 1},     {16383, 1},
                        {16384, 2}, {16385, 2}, {32768, 3}};
  for (bool verify : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE("size " + std::to_string(c.size) +
                   (verify ? ", verified" : ""));
      const std::string content = Pattern(static_cast<std::size_t>(c.size), 3);
      MakeTrees({File("Data.bin", content).At(kNew)}, {});
      Preview([verify](TaskRecord* t) { t->Options[VerifyUpdates] = verify; });
      auto copied = CopyAll();
      ASSERT_EQ(copied.size(), 1u);
      EXPECT_EQ(copied.begin()->second.result, ResultOk);
      EXPECT_EQ(ui_.steps, c.steps);
      EXPECT_EQ(ui_.pumps, 2 * c.steps);
      EXPECT_TRUE(TreeIs(two_, {File("Data.bin", content).At(kNew)}));
    }
  }
}

// A user's file that bears the name temporary files once had is a file like
// any other, in either tree.
TEST_F(CopyTest, AFileNamedLikeATemporaryFileIsCopiedLikeAnyOther) {
  for (std::uint8_t attr : {std::uint8_t{0}, std::uint8_t{AttrReadOnly}}) {
    SCOPED_TRACE("attributes " + std::to_string(attr));
    MakeTrees({File("~DYXCOPY.TMP", "mine").At(kNew).WithAttr(attr)},
              {File("~DYXCOPY.TMP", "older").At(kOld),
               File("Sub\\~dyxcopy.tmp", "theirs").At(kNew)});
    Preview([](TaskRecord* t) { t->Options[OverWriteROs] = 1; });
    auto copied = CopyAll();
    ASSERT_EQ(copied.size(), 2u);
    for (const auto& [name, c] : copied) EXPECT_EQ(c.result, ResultOk) << name;
    EXPECT_TRUE(ui_.Messages().empty());
    const Tree both = {File("~DYXCOPY.TMP", "mine").At(kNew).WithAttr(attr),
                       File("Sub\\~dyxcopy.tmp", "theirs").At(kNew)};
    EXPECT_TRUE(TreeIs(one_, both));
    EXPECT_TRUE(TreeIs(two_, both));
  }
}

// A temporary file that a failed copy could not remove goes with the staging
// directory at the end of the pass. Here the first copy's destination
// appears meanwhile, and its read-only temporary file resists removal.
TEST_F(CopyTest, ATemporaryFileLeftByAFailedCopyGoesAtTheEnd) {
  MakeTrees({File("A.txt", "first").At(kNew).WithAttr(AttrReadOnly),
             File("B.txt", "second").At(kNew)},
            {});
  Preview([](TaskRecord* t) { t->Options[UpdateDir1] = 0; });
  ui_.hookStep = 1;
  ui_.hook = [&] {
    ui_.hook = nullptr;
    EXPECT_TRUE(WriteFileText(two_ + "\\A.txt", "appeared"));
    // Its removal, the clearing of its attributes and the removal again.
    filesystem_testing::FailNthCall(FsCall::Delete, 1, ERROR_ACCESS_DENIED, 2);
    filesystem_testing::FailNthCall(FsCall::SetAttributes, 2,
                                    ERROR_ACCESS_DENIED);
  };
  auto copied = CopyAll();
  filesystem_testing::ClearFaults();
  ASSERT_EQ(copied.size(), 2u);
  EXPECT_EQ(copied["A.txt"].record.FileError, FileErrorCopy);
  EXPECT_EQ(copied["B.txt"].result, ResultOk);
  EXPECT_EQ(copied["B.txt"].record.FileDone, 1);
  EXPECT_TRUE(ui_.Messages().empty());
  EXPECT_TRUE(TreeIs(two_, {File("A.txt", "appeared"),
                            File("B.txt", "second").At(kNew)}));
}

// A temporary file's name that another run holds is passed over, with no
// message: the copy makes a name of its own.
TEST_F(CopyTest, ATakenTemporaryNameIsPassedOver) {
  MakeTrees({File("A.txt", "first").At(kNew), File("B.txt", "second").At(kNew)},
            {});
  Preview([](TaskRecord* t) { t->Options[UpdateDir1] = 0; });
  // The first copy finds no staging directory and makes it; its next
  // creation, and the one after, find their names taken.
  filesystem_testing::FailNthCall(FsCall::Create, 2, ERROR_FILE_EXISTS, 2);
  auto copied = CopyAll();
  filesystem_testing::ClearFaults();
  ASSERT_EQ(copied.size(), 2u);
  EXPECT_EQ(copied["A.txt"].result, ResultOk);
  EXPECT_EQ(copied["B.txt"].result, ResultOk);
  EXPECT_TRUE(ui_.Messages().empty());
  EXPECT_TRUE(TreeIs(two_, {File("A.txt", "first").At(kNew),
                            File("B.txt", "second").At(kNew)}));
}

// Where the staging directory cannot be used the copy makes its temporary
// file beside the destination, silently, and still replaces it whole: the
// base cannot be written, the staging directory refuses the file, or the
// destination is on another volume (the rename says so after the data is
// written, and the copy is made again).
TEST_F(CopyTest, WhereTheStagingDirectoryFailsTheCopyIsMadeBesideIt) {
  struct Case {
    const char* name;
    FsCall kind;
    std::uint16_t error;
    std::vector<std::string> places;  // of the temporary file, by copy made
  };
  const Case cases[] = {
      {"staging directory usable", FsCall::Kinds, 0, {"staged"}},
      {"base directory not writable", FsCall::MakeDir, ERROR_ACCESS_DENIED,
       {"beside"}},
      {"temporary file refused there", FsCall::Create, ERROR_ACCESS_DENIED,
       {"beside"}},
      {"destination on another volume", FsCall::Rename, ERROR_NOT_SAME_DEVICE,
       {"staged", "beside"}},
  };
  const std::string content = Pattern(40000, 23);
  for (const bool update : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (update ? ", update" : ", new copy"));
      Tree before = {Dir("Sub")};
      if (update)
        before.push_back(File("Sub\\Data.bin", "older").At(kOld));
      MakeTrees({File("Sub\\Data.bin", content).At(kNew)}, before);
      Preview([](TaskRecord* t) { t->Options[VerifyUpdates] = 1; });
      if (c.kind != FsCall::Kinds)
        filesystem_testing::FailNthCall(c.kind, 1, c.error);
      // Each block's step sees where the copy under way writes; the first
      // block of each copy made is enough.
      std::vector<std::string> places;
      ui_.hookStep = 1;
      ui_.hook = [&] {
        places.push_back(TempPlace("Sub"));
        ui_.hookStep = ui_.steps + 3;
        // The older copy is still there while the data is written.
        if (update) {
          EXPECT_EQ(ReadFileText(two_ + "\\Sub\\Data.bin"), "older");
        }
      };
      auto copied = CopyAll();
      filesystem_testing::ClearFaults();
      ui_.hook = nullptr;
      ASSERT_EQ(copied.size(), 1u);
      EXPECT_EQ(copied.begin()->second.result, ResultOk);
      EXPECT_EQ(copied.begin()->second.record.FileDone, 1);
      EXPECT_TRUE(ui_.Messages().empty());
      EXPECT_EQ(places, c.places);
      EXPECT_TRUE(TreeIs(two_, {Dir("Sub"),
                                File("Sub\\Data.bin", content).At(kNew)}));
      EXPECT_TRUE(NoTempFile(two_));
    }
  }
}

// A fault that the user retries is cured: the copy is whole.
TEST_F(CopyTest, RetriedFaultsEndInAWholeCopy) {
  struct Case {
    const char* name;
    FsCall kind;
    unsigned nth;
    std::uint16_t error;
    std::uint8_t sourceAttr = 0;
    unsigned count = 1;
  };
  // A copy whose close fails has already replaced the destination: the
  // copy made again replaces that one. A temporary file that cannot be made
  // in the staging directory is made beside the destination, silently, and
  // only a failure there is reported.
  const Case cases[] = {
      {"second read, no disk", FsCall::Read, 2, 21},
      {"second write, write-protected", FsCall::Write, 2, 19},
      {"temporary file, no disk", FsCall::Create, 1, 21, 0, 2},
      {"date-time, write-protected", FsCall::SetTime, 1, 19},
      {"closing the copy, write fault", FsCall::Close, 3, 29},
      {"closing a read-only copy, write fault", FsCall::Close, 3, 29,
       AttrReadOnly},
  };
  const std::string content = Pattern(40000, 5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeTrees({File("Data.bin", content).At(kNew).WithAttr(c.sourceAttr)},
              {File("Data.bin", "old").At(kOld)});
    Preview([](TaskRecord* t) { t->Options[VerifyUpdates] = 1; });
    filesystem_testing::FailNthCall(c.kind, c.nth, c.error, c.count);
    ui_.Answer(IDRETRY);
    auto copied = CopyAll();
    ASSERT_EQ(copied.size(), 1u);
    EXPECT_EQ(copied.begin()->second.result, ResultOk);
    EXPECT_EQ(copied.begin()->second.record.FileDone, 1);
    EXPECT_EQ(ui_.Messages().size(), 1u);
    EXPECT_TRUE(TreeIs(
        two_, {File("Data.bin", content).At(kNew).WithAttr(c.sourceAttr)}));
    EXPECT_TRUE(NoTempFile(two_));
  }
}

// Under Wine every open and every call by path costs about a millisecond:
// a copy opens each file once (the temporary file is verified and dated
// through the handle that wrote it) and sets no attributes an ordinary new
// file has already. Calls of the kind a copy must not make fail from then
// on, so one made would show as a failed copy.
TEST_F(CopyTest, CopiesMakeNoCallTheyCanDoWithout) {
  struct Case {
    const char* name;
    bool update;
    FsCall kind;
    unsigned firstRefused;
  };
  const Case cases[] = {
      {"new copy: the source opened, nothing else", false, FsCall::Open, 2},
      {"update: the source and the probe of the destination", true,
       FsCall::Open, 3},
      {"ordinary file: no attributes set", false, FsCall::SetAttributes, 1},
      {"ordinary update: no attributes set", true, FsCall::SetAttributes, 1},
  };
  const std::string content = Pattern(40000, 15);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tree before;
    if (c.update) before.push_back(File("Data.bin", "older").At(kOld));
    MakeTrees({File("Data.bin", content).At(kNew)}, before);
    Preview([](TaskRecord* t) { t->Options[VerifyUpdates] = 1; });
    filesystem_testing::FailNthCall(c.kind, c.firstRefused, ERROR_NOT_READY, 0);
    ui_.Answer(IDCANCEL);
    auto copied = CopyAll();
    filesystem_testing::ClearFaults();
    ASSERT_EQ(copied.size(), 1u);
    EXPECT_EQ(copied.begin()->second.result, ResultOk);
    EXPECT_TRUE(ui_.Messages().empty());
    EXPECT_TRUE(TreeIs(two_, {File("Data.bin", content).At(kNew)}));
    EXPECT_TRUE(NoTempFile(two_));
  }
}

// ---------------------------------------------------------------------------
// Copies that fail leave the destination as it was and no temporary file

struct FailureCase {
  const char* name;
  bool update;           // the destination exists (else a new copy)
  bool readOnlyDest;     // and is read-only (OverWriteROs on)
  FsCall kind;
  unsigned nth;
  std::uint16_t error;
  int answer;            // to the message, when it offers Retry
  // The message with {S} for the source path, {D} the destination path,
  // {N} its name and {P} its directory, {Z} the drive; "" for none.
  const char* message;
  int stepsBeforeMessage;
  std::uint8_t fileError;
  Result result;
  std::uint8_t sourceAttr = 0;
  unsigned count = 1;    // calls that fail
};

std::string Expand(std::string text, const std::map<char, std::string>& parts) {
  for (std::size_t at = text.find('{'); at != std::string::npos;
       at = text.find('{', at)) {
    const std::string& part = parts.at(text[at + 1]);
    text.replace(at, 3, part);
    at += part.size();
  }
  return text;
}

const FailureCase kFailures[] = {
    {"disk full at the second write", true, false, FsCall::Write, 2, 112, 0,
     "An error occurred while accessing drive {Z}.", 1, 2, ResultDriveError},
    {"disk full, read-only destination", true, true, FsCall::Write, 1, 112, 0,
     "An error occurred while accessing drive {Z}.", 0, 2, ResultDriveError},
    {"disk full in a new copy", false, false, FsCall::Write, 3, 112, 0,
     "An error occurred while accessing drive {Z}.", 2, 2, ResultDriveError},
    {"read error in the source", true, false, FsCall::Read, 2, 30, IDCANCEL,
     "Unable to access drive {Z}:", 1, 2, ResultDriveError},
    {"destination in use", true, false, FsCall::Open, 2, 32, 0,
     "Unable to update the file {D}, as it is in use by another application.",
     0, 3, ResultOk},
    // In the staging directory, and then beside the destination.
    {"temporary file refused", true, false, FsCall::Create, 1, 5, 0,
     "Access denied to file {N} in directory\r{P}.", 0, 3, ResultOk, 0, 2},
    {"source cannot be opened", true, false, FsCall::Open, 1, 30, IDCANCEL,
     "Unable to access drive {Z}:", 0, 2, ResultDriveError},
    {"copy cannot be read back", true, false, FsCall::Read, 4, 30, IDCANCEL,
     "Unable to access drive {Z}:", 3, 2, ResultDriveError},
    // A new copy has its name before its handle is closed: it goes again.
    {"new copy cannot be closed", false, false, FsCall::Close, 2, 29,
     IDCANCEL, "Unable to access drive {Z}:", 3, 2, ResultDriveError},
    {"new read-only copy cannot be closed", false, false, FsCall::Close, 2,
     29, IDCANCEL, "Unable to access drive {Z}:", 3, 2, ResultDriveError,
     AttrReadOnly},
    {"date-time refused", true, true, FsCall::SetTime, 1, 19, IDCANCEL,
     "The disk in drive {Z}: is write protected.\rChange write-protect tab "
     "and try again.", 3, 2, ResultDriveError},
    // Only a source with more than a new file's attributes has them set.
    {"attributes refused", false, false, FsCall::SetAttributes, 1, 19,
     IDCANCEL,
     "The disk in drive {Z}: is write protected.\rChange write-protect tab "
     "and try again.", 3, 2, ResultDriveError, AttrReadOnly},
};

TEST_F(CopyTest, FailuresLeaveTheDestinationAsItWas) {
  const std::string content = Pattern(40000, 9);
  for (const FailureCase& c : kFailures) {
    SCOPED_TRACE(c.name);
    Tree before;
    if (c.update) {
      before.push_back(File("Data File.bin", "older copy")
                           .At(kOld)
                           .WithAttr(c.readOnlyDest ? AttrReadOnly : 0));
    }
    MakeTrees({File("Data File.bin", content).At(kNew).WithAttr(c.sourceAttr)},
              before);
    Preview([](TaskRecord* t) {
      t->Options[VerifyUpdates] = 1;
      t->Options[OverWriteROs] = 1;
    });
    filesystem_testing::FailNthCall(c.kind, c.nth, c.error, c.count);
    if (c.answer) ui_.Answer(c.answer);
    auto copied = CopyAll();
    filesystem_testing::ClearFaults();

    ASSERT_EQ(copied.size(), 1u);
    const Copied& result = copied.begin()->second;
    EXPECT_EQ(result.result, c.result);
    EXPECT_EQ(result.record.FileError, c.fileError);
    EXPECT_EQ(result.record.FileDone, 0);
    const std::map<char, std::string> parts = {
        {'S', one_ + "\\Data File.bin"}, {'D', two_ + "\\Data File.bin"},
        {'N', "Data File.bin"},          {'P', two_},
        {'Z', two_.substr(0, 1)}};
    ASSERT_EQ(ui_.Messages().size(), 1u);
    EXPECT_EQ(Upper(ui_.Messages()[0].text),
              Upper(Expand(c.message, parts)));
    EXPECT_EQ(ui_.stepsAtMessage[0], c.stepsBeforeMessage);
    EXPECT_TRUE(TreeIs(two_, before));
    EXPECT_TRUE(NoTempFile(two_));
  }
}

// An update takes the destination's place before its handle is closed, so
// a close that fails comes after the older copy has gone: the new copy,
// whole, verified and stamped by then, stays, and the file reads as failed.
TEST_F(CopyTest, AnUpdateWhoseCloseFailsKeepsItsWholeCopy) {
  const std::string content = Pattern(40000, 19);
  MakeTrees({File("Data File.bin", content).At(kNew)},
            {File("Data File.bin", "older copy").At(kOld)});
  Preview([](TaskRecord* t) { t->Options[VerifyUpdates] = 1; });
  // The probe's close, the source's, the copy's.
  filesystem_testing::FailNthCall(FsCall::Close, 3, 29);
  ui_.Answer(IDCANCEL);
  auto copied = CopyAll();
  filesystem_testing::ClearFaults();
  ASSERT_EQ(copied.size(), 1u);
  const Copied& result = copied.begin()->second;
  EXPECT_EQ(result.result, ResultDriveError);
  EXPECT_EQ(result.record.FileError, FileErrorCopy);
  EXPECT_EQ(result.record.FileDone, 0);
  ASSERT_EQ(ui_.Messages().size(), 1u);
  EXPECT_EQ(Upper(ui_.Messages()[0].text),
            Upper("Unable to access drive " + two_.substr(0, 1) + ":"));
  EXPECT_TRUE(TreeIs(two_, {File("Data File.bin", content).At(kNew)}));
  EXPECT_TRUE(NoTempFile(two_));
}

// Another program at work during the run: whatever it changed or holds is
// left as it is.
struct InterferenceCase {
  const char* name;
  bool update;
  bool readOnlyDest;
  int atStep;  // 0: after the preview, before the copy
  void (*act)(const std::string& source, const std::string& dest,
              std::vector<HANDLE>* held);
  Tree after;            // tree 2 afterwards
  const char* message;   // as in kFailures; "" for none
  std::uint8_t fileError;
  Result result;
};

HANDLE Hold(const std::string& path, DWORD share) {
  return CreateFileA(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

void Redate(const std::string& path, PackedDateTime when) {
  SYSTEMTIME local = UnpackDate(when), utc;
  FILETIME time;
  HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(TzSpecificLocalTimeToSystemTime(nullptr, &local, &utc));
  ASSERT_TRUE(SystemTimeToFileTime(&utc, &time));
  EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &time));
  CloseHandle(file);
}

// Moves a file's last-write time by `ticks`, keeping its size.
void Nudge(const std::string& path, std::int64_t ticks) {
  HANDLE file = CreateFileA(path.c_str(),
                            FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  FILETIME time;
  EXPECT_TRUE(GetFileTime(file, nullptr, nullptr, &time));
  ULARGE_INTEGER value{{time.dwLowDateTime, time.dwHighDateTime}};
  value.QuadPart += ticks;
  time = {value.LowPart, value.HighPart};
  EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &time));
  CloseHandle(file);
}

const char kInUse[] =
    "Unable to update the file {D}, as it is in use by another application.";
// What the platform says when a file held open refuses to be replaced.
const char kDenied[] = "Access denied to file {N} in directory\r{P}.";

const InterferenceCase kInterference[] = {
    {"destination rewritten", true, false, 1,
     [](const std::string&, const std::string& dest, std::vector<HANDLE>*) {
       EXPECT_TRUE(WriteFileText(dest, "someone's newer work"));
     },
     {File("Data File.bin", "someone's newer work")}, "", 2, ResultDriveError},
    {"destination re-dated", true, false, 2,
     [](const std::string&, const std::string& dest, std::vector<HANDLE>*) {
       Redate(dest, kOther);
     },
     {File("Data File.bin", "older copy").At(kOther)}, "", 2,
     ResultDriveError},
    // A change the packed date-time cannot see: one second on, same size.
    {"destination re-dated within its two-second step", true, false, 2,
     [](const std::string&, const std::string& dest, std::vector<HANDLE>*) {
       Nudge(dest, 10000000);
     },
     {File("Data File.bin", "older copy").At(kOld)}, "", 2, ResultDriveError},
    {"destination appeared", false, false, 1,
     [](const std::string&, const std::string& dest, std::vector<HANDLE>*) {
       EXPECT_TRUE(WriteFileText(dest, "appeared"));
     },
     {File("Data File.bin", "appeared")}, "", 2, ResultDriveError},
    // Refused as its probe would have been, had it been read-only then.
    {"destination made read-only during the copy", true, false, 1,
     [](const std::string&, const std::string& dest, std::vector<HANDLE>*) {
       EXPECT_TRUE(SetFileAttributesA(dest.c_str(), FILE_ATTRIBUTE_READONLY));
     },
     {File("Data File.bin", "older copy").At(kOld).WithAttr(AttrReadOnly)},
     kDenied, 3, ResultOk},
    {"destination deleted", true, false, 3,
     [](const std::string&, const std::string& dest, std::vector<HANDLE>*) {
       EXPECT_TRUE(DeleteFileA(dest.c_str()));
     },
     {}, "", 2, ResultDriveError},
    {"source deleted after the preview", true, false, 0,
     [](const std::string& source, const std::string&, std::vector<HANDLE>*) {
       EXPECT_TRUE(DeleteFileA(source.c_str()));
     },
     {File("Data File.bin", "older copy").At(kOld)}, "", 2, ResultDriveError},
    {"destination held open", true, false, 0,
     [](const std::string&, const std::string& dest, std::vector<HANDLE>* held) {
       held->push_back(Hold(dest, 0));
     },
     {File("Data File.bin", "older copy").At(kOld)}, kInUse, 3, ResultOk},
    {"read-only destination held open", true, true, 0,
     [](const std::string&, const std::string& dest, std::vector<HANDLE>* held) {
       held->push_back(Hold(dest, 0));
     },
     {File("Data File.bin", "older copy").At(kOld).WithAttr(AttrReadOnly)},
     kInUse, 3, ResultOk},
    {"destination opened during the copy", true, true, 1,
     [](const std::string&, const std::string& dest, std::vector<HANDLE>* held) {
       held->push_back(Hold(dest, FILE_SHARE_READ | FILE_SHARE_WRITE));
     },
     {File("Data File.bin", "older copy").At(kOld).WithAttr(AttrReadOnly)},
     kDenied, 3, ResultOk},
};

TEST_F(CopyTest, ChangesByOthersDuringTheRunAreLeftAlone) {
  const std::string content = Pattern(40000, 11);
  for (const InterferenceCase& c : kInterference) {
    SCOPED_TRACE(c.name);
    Tree before;
    if (c.update) {
      before.push_back(File("Data File.bin", "older copy")
                           .At(kOld)
                           .WithAttr(c.readOnlyDest ? AttrReadOnly : 0));
    }
    MakeTrees({File("Data File.bin", content).At(kNew)}, before);
    Preview([](TaskRecord* t) { t->Options[OverWriteROs] = 1; });
    const std::string source = one_ + "\\Data File.bin";
    const std::string dest = two_ + "\\Data File.bin";
    std::vector<HANDLE> held;
    if (c.atStep == 0) c.act(source, dest, &held);
    ui_.hookStep = c.atStep;
    ui_.hook = [&] { c.act(source, dest, &held); };
    auto copied = CopyAll();
    ui_.hook = nullptr;
    ui_.hookStep = 0;
    for (HANDLE handle : held) {
      EXPECT_NE(handle, INVALID_HANDLE_VALUE);
      CloseHandle(handle);
    }

    ASSERT_EQ(copied.size(), 1u);
    const Copied& result = copied.begin()->second;
    EXPECT_EQ(result.result, c.result);
    EXPECT_EQ(result.record.FileError, c.fileError);
    EXPECT_EQ(result.record.FileDone, 0);
    if (*c.message) {
      ASSERT_EQ(ui_.Messages().size(), 1u);
      EXPECT_EQ(Upper(ui_.Messages()[0].text),
                Upper(Expand(c.message, {{'D', dest},
                                         {'N', "Data File.bin"},
                                         {'P', two_}})));
      if (c.atStep == 0) {
        EXPECT_EQ(ui_.stepsAtMessage[0], 0);
      }
    } else {
      EXPECT_TRUE(ui_.Messages().empty());
    }
    EXPECT_TRUE(TreeIs(two_, c.after));
    EXPECT_TRUE(NoTempFile(two_));
  }
}

// The last-write time a copy gets is its source's in full, the odd second
// and a year the packed form cannot hold too, and the copy then matches its
// source for the next preview.
TEST_F(CopyTest, CopiesCarryTheFullLastWriteTime) {
  struct Stamp {
    const char* name;
    SYSTEMTIME utc;
  };
  const Stamp stamps[] = {
      {"Odd Second.txt", {2024, 5, 3, 14, 10, 0, 1, 0}},
      {"Before 1980.txt", {1975, 6, 0, 1, 12, 30, 0, 0}},
  };
  MakeTrees({File(stamps[0].name, "odd"), File(stamps[1].name, "old")}, {});
  std::map<std::string, FILETIME> times;
  for (const Stamp& s : stamps) {
    FILETIME time;
    ASSERT_TRUE(SystemTimeToFileTime(&s.utc, &time)) << s.name;
    times[s.name] = time;
    HANDLE file = CreateFileA((one_ + "\\" + s.name).c_str(),
                              FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &time));
    CloseHandle(file);
  }
  Preview();
  auto copied = CopyAll();
  ASSERT_EQ(copied.size(), 2u);
  for (const auto& [name, time] : times) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    ASSERT_TRUE(GetFileAttributesExA((two_ + "\\" + name).c_str(),
                                     GetFileExInfoStandard, &data))
        << name;
    EXPECT_EQ(data.ftLastWriteTime.dwHighDateTime, time.dwHighDateTime) << name;
    EXPECT_EQ(data.ftLastWriteTime.dwLowDateTime, time.dwLowDateTime) << name;
  }
  ForgetRun();
  Preview();
  EXPECT_TRUE(CopyAll().empty()) << "the second run finds both up to date";
}

// A copy that reads back differently is reported and never replaces the
// destination.
TEST_F(CopyTest, VerificationErrorKeepsTheOlderCopy) {
  const std::string content = Pattern(40000, 13);
  // An update, and a new copy whose destination stays absent.
  for (const bool update : {true, false}) {
    SCOPED_TRACE(update ? "update" : "new copy");
    const Tree before =
        update ? Tree{File("Data File.bin", "older copy").At(kOld)} : Tree{};
    MakeTrees({File("Data File.bin", content).At(kNew)}, before);
    Preview([](TaskRecord* t) { t->Options[VerifyUpdates] = 1; });
    // The last block is on its way to the disk; a fault spoils the first.
    ui_.hookStep = 3;
    ui_.hook = [&] {
      // The copy holds it open for renaming too, so only an open that
      // shares deletion gets in.
      HANDLE temp = CreateFileA(
          StagedTemp().c_str(), GENERIC_WRITE,
          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
      ASSERT_NE(temp, INVALID_HANDLE_VALUE);
      DWORD put = 0;
      EXPECT_TRUE(WriteFile(temp, "X", 1, &put, nullptr));
      CloseHandle(temp);
    };
    auto copied = CopyAll();
    ASSERT_EQ(copied.size(), 1u);
    EXPECT_EQ(copied.begin()->second.result, ResultDriveError);
    EXPECT_EQ(copied.begin()->second.record.FileError, 2);
    ASSERT_EQ(ui_.Messages().size(), 1u);
    // The message names the destination: tree 2's directory, kept by the
    // shortening, and the file.
    const std::string& text = ui_.Messages()[0].text;
    EXPECT_EQ(text.rfind("Verification error with file ", 0), 0u) << text;
    const std::string tail = "\\TWO\\DATA FILE.BIN.";
    ASSERT_GT(text.size(), tail.size());
    EXPECT_EQ(Upper(text.substr(text.size() - tail.size())), tail) << text;
    EXPECT_TRUE(TreeIs(two_, before));
    EXPECT_TRUE(NoTempFile(two_));
  }
}

// Every file tried is logged with its outcome.
TEST_F(CopyTest, EveryFileTriedIsLoggedWithItsOutcome) {
  ASSERT_TRUE(MakeTree(one_, {File("Good.txt", "g").At(kNew),
                              File("Bad.txt", "b").At(kNew)}));
  ASSERT_TRUE(MakeTree(two_, {}));
  const LogSettingsRecord settings = LogSettings;
  const std::string log = scratch_.Path("RUN.LOG");
  LogSettings.LoggingOn = 1;
  lstrcpynA(LogSettings.LogFileName, log.c_str(), sizeof LogSettings.LogFileName);
  InstallEventLogging();
  ASSERT_EQ(LogEvent(nullptr, EventSessionStart), ResultOk);
  Preview();
  // Bad.txt comes first in the list: its temporary file cannot be made,
  // in the staging directory nor beside it.
  filesystem_testing::FailNthCall(FsCall::Create, 1, 29, 2);
  ui_.Answer(IDCANCEL);
  auto copied = CopyAll();
  filesystem_testing::ClearFaults();
  // As a run ends; the log file is let go of only then.
  ASSERT_EQ(LogEvent(nullptr, EventSessionEnd), ResultOk);
  const std::string section = LogWriter.SessionSection;
  LogSettings = settings;
  LogWriter.SessionOpen = 0;
  SetEventLogger(nullptr);
  SetLogFileCheck(nullptr);

  ASSERT_EQ(copied.size(), 2u);
  EXPECT_EQ(copied["Bad.txt"].record.FileError, 2);
  EXPECT_EQ(copied["Good.txt"].record.FileDone, 1);
  char entries[2][512];
  for (int i = 0; i < 2; ++i) {
    GetPrivateProfileStringA(section.c_str(), ("File" + std::to_string(i + 1)).c_str(),
                             "", entries[i], sizeof entries[i], log.c_str());
  }
  const std::string bad = Upper(entries[0]), good = Upper(entries[1]);
  EXPECT_NE(bad.find("BAD.TXT"), std::string::npos) << bad;
  EXPECT_NE(bad.find("ERROR IN COPYING TO"), std::string::npos) << bad;
  EXPECT_NE(good.find("GOOD.TXT"), std::string::npos) << good;
  EXPECT_NE(good.find("COPIED TO"), std::string::npos) << good;
}

// ---------------------------------------------------------------------------
// A copying process killed in the middle of a copy

// Names the trees and the event of a child copy: "ONE|TWO|EVENT".
const char kChildVariable[] = "DYADEX_COPY_CHILD";

// The child half of CopyTest.KilledAfterItsFirstBlockTheOlderCopyStays, run
// only in the process that test starts: it copies the parent's trees and,
// once the first block is written, tells the parent and waits to be killed.
using CopyChild = CopyPass;
TEST_F(CopyChild, CopiesUntilKilled) {
  char value[3 * MAX_PATH] = "";
  const DWORD length =
      GetEnvironmentVariableA(kChildVariable, value, sizeof value);
  if (length == 0 || length >= sizeof value)
    GTEST_SKIP() << "runs only as the child of a killed-copy test";
  const std::string parts = value;
  const std::size_t bar1 = parts.find('|');
  const std::size_t bar2 = parts.find('|', bar1 + 1);
  ASSERT_NE(bar2, std::string::npos) << parts;
  one_ = parts.substr(0, bar1);
  two_ = parts.substr(bar1 + 1, bar2 - bar1 - 1);
  HANDLE written = OpenEventA(EVENT_MODIFY_STATE, FALSE,
                              parts.substr(bar2 + 1).c_str());
  ASSERT_NE(written, nullptr);
  Preview();
  ui_.hookStep = 1;
  ui_.hook = [written] {
    SetEvent(written);
    Sleep(INFINITE);
  };
  CopyAll();
  ADD_FAILURE() << "the copy ran to its end";
}

// The process is killed as a power cut or a crash would stop it: the older
// destination is whole, the next preview neither shows nor counts the
// staging directory and plans the same copy, and the next pass clears the
// leftover.
TEST_F(CopyTest, KilledAfterItsFirstBlockTheOlderCopyStays) {
  const std::string content = Pattern(1 << 20, 17);
  const Tree older = {File("Data File.bin", "older copy").At(kOld)};
  ASSERT_TRUE(MakeTree(one_, {File("Data File.bin", content).At(kNew)}));
  ASSERT_TRUE(MakeTree(two_, older));

  const std::string event =
      "DyadexCopyChild" + std::to_string(GetCurrentProcessId());
  HANDLE written = CreateEventA(nullptr, TRUE, FALSE, event.c_str());
  ASSERT_NE(written, nullptr);
  char exe[MAX_PATH];
  const DWORD got = GetModuleFileNameA(nullptr, exe, sizeof exe);
  ASSERT_TRUE(got > 0 && got < sizeof exe);
  std::string command = std::string("\"") + exe +
                        "\" --gtest_filter=CopyChild.CopiesUntilKilled";
  ASSERT_TRUE(SetEnvironmentVariableA(
      kChildVariable, (one_ + "|" + two_ + "|" + event).c_str()));
  // The child's own test report would only muddle this one's.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE quiet = CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_WRITE, &inherit,
                             OPEN_EXISTING, 0, nullptr);
  STARTUPINFOA start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdOutput = start.hStdError = quiet;
  PROCESS_INFORMATION child{};
  const BOOL started =
      CreateProcessA(exe, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                     nullptr, &start, &child);
  SetEnvironmentVariableA(kChildVariable, nullptr);
  if (quiet != INVALID_HANDLE_VALUE) CloseHandle(quiet);
  ASSERT_TRUE(started);
  CloseHandle(child.hThread);
  HANDLE waits[2] = {written, child.hProcess};
  const DWORD woke = WaitForMultipleObjects(2, waits, FALSE, 60000);
  TerminateProcess(child.hProcess, 9);
  WaitForSingleObject(child.hProcess, 30000);
  CloseHandle(child.hProcess);
  CloseHandle(written);
  ASSERT_EQ(woke, WAIT_OBJECT_0) << "the child did not reach its first block";

  // The first block was in the temporary file when the copy stopped, and
  // nothing else is new: nothing under a real name.
  WIN32_FILE_ATTRIBUTE_DATA temp;
  ASSERT_TRUE(GetFileAttributesExA(StagedTemp().c_str(), GetFileExInfoStandard,
                                   &temp));
  EXPECT_EQ(temp.nFileSizeLow, CopyBufferSize);
  Tree left;
  ASSERT_TRUE(ReadTree(two_, &left));
  left.erase(std::remove_if(left.begin(), left.end(),
                            [](const TreeEntry& e) {
                              return e.path.rfind(StagingDirName, 0) == 0;
                            }),
             left.end());
  EXPECT_TRUE(SameTree(older, left));

  Preview();
  TaskRecord* task = nullptr;
  ASSERT_EQ(LockGlobalMemory(nullptr, "test", task_, &task), ResultOk);
  SubDirRecord* base = nullptr;
  ASSERT_EQ(LockGlobalMemory(nullptr, "test", task->BaseSubDir, &base),
            ResultOk);
  std::vector<std::string> names;
  std::vector<int> directions;
  for (FileIndex index = base->FileList; index != NoFileIndex;) {
    FileRecord* file = nullptr;
    ASSERT_EQ(LockFileStruct(nullptr, "test", index, &file), ResultOk);
    names.push_back(FileFullName(file, 0)[0] ? FileFullName(file, 0)
                                             : FileFullName(file, 1));
    directions.push_back(file->Direction);
    index = file->NextFile;
    UnlockFileStruct(nullptr, "test");
  }
  const FileCounter total = base->FileCounts[CountTotal];
  const FileCounter planned = base->FileCounts[CountCopied];
  UnlockGlobalMemory(nullptr, "test", task->BaseSubDir);
  UnlockGlobalMemory(nullptr, "test", task_);
  EXPECT_EQ(names, std::vector<std::string>{"Data File.bin"});
  EXPECT_EQ(directions, std::vector<int>{1});
  EXPECT_EQ(total, 1u);
  EXPECT_EQ(planned, 1u);

  auto copied = CopyAll();
  ASSERT_EQ(copied.size(), 1u);
  EXPECT_EQ(copied.begin()->second.result, ResultOk);
  EXPECT_TRUE(TreeIs(two_, {File("Data File.bin", content).At(kNew)}));
  EXPECT_TRUE(NoTempFile(two_));
}

// ---------------------------------------------------------------------------
// Sub-directories

struct SubDirCase {
  const char* name;
  void (*options)(TaskRecord*);
  Result answer;           // to the creation question; 0: not asked
  bool refuse;             // every directory creation fails
  bool cancel;             // Cancel was pressed before the pass
  Result outer, inner;     // CreateSubDirsForCopy for each level
  std::uint8_t outerError, innerError;
  bool created;            // both levels made in tree 2 (else neither)
};

void NoOptionChange(TaskRecord*) {}
void AskFirst(TaskRecord* t) { t->Options[ConfirmCreateSubs] = 1; }
void NoNewSubs(TaskRecord* t) { t->Options[CreateNewSubs] = 0; }

const SubDirCase kSubDirCases[] = {
    {"every level made with its case", NoOptionChange, 0, false, false,
     ResultOk, ResultOk, 0, 0, true},
    {"both levels confirmed", AskFirst, ResultYes, false, false, ResultOk,
     ResultOk, 0, 0, true},
    {"Cancel pressed", NoOptionChange, 0, false, true, ResultCancel,
     ResultCancel, 6, 6, false},
    {"creation refused", NoOptionChange, 0, true, false, ResultDriveError,
     ResultDriveError, 5, 5, false},
    // The inner level then has no parent to be made in.
    {"declined by the user", AskFirst, ResultNo, false, false, ResultOk,
     ResultOk, 0, 1, false},
    {"creation not authorised", NoNewSubs, 0, false, false, ResultOk,
     ResultOk, 0, 1, false},
};

TEST_F(CopyTest, SubDirectoriesCreatedWherePlanned) {
  for (const SubDirCase& c : kSubDirCases) {
    SCOPED_TRACE(c.name);
    MakeTrees({File("Alpha Dir\\Beta Dir\\f.txt", "f").At(kOld)}, {});
    if (c.answer) {
      ui_.AnswerSubDirs(c.answer);
      ui_.AnswerSubDirs(c.answer);
    }
    Preview(c.options);
    if (c.refuse) filesystem_testing::FailNthCall(FsCall::MakeDir, 1, 5, 0);
    CancelRequested = c.cancel;
    std::map<std::string, Created> created;
    auto copied = CopyAll(&created);
    filesystem_testing::ClearFaults();

    ASSERT_EQ(created.count("Alpha Dir"), 1u);
    ASSERT_EQ(created.count("Alpha Dir\\Beta Dir"), 1u);
    const Created& outer = created["Alpha Dir"];
    const Created& inner = created["Alpha Dir\\Beta Dir"];
    EXPECT_EQ(outer.result, c.outer);
    EXPECT_EQ(inner.result, c.inner);
    EXPECT_EQ(outer.record.SubDirError[1], c.outerError);
    EXPECT_EQ(inner.record.SubDirError[1], c.innerError);
    EXPECT_EQ(outer.record.SubDirCreated[1], c.created ? 1 : 0);
    EXPECT_EQ(inner.record.SubDirCreated[1], c.created ? 1 : 0);
    EXPECT_EQ(outer.record.SubDirError[0], 0);
    if (c.created) {
      EXPECT_TRUE(TreeIs(two_, {File("Alpha Dir\\Beta Dir\\f.txt", "f").At(kOld)}));
      EXPECT_EQ(copied.size(), 1u);
      // Each creation shows its path, as the disk spells it, and what is
      // being done.
      const std::vector<std::string> shown = {
          "403 " + two_ + "\\Alpha Dir",
          "404 Creating sub-directory",
          "403 " + two_ + "\\Alpha Dir\\Beta Dir",
          "404 Creating sub-directory"};
      EXPECT_EQ(ui_.lines, shown);
    } else {
      EXPECT_TRUE(TreeIs(two_, {}));
    }
  }
}

}  // namespace
