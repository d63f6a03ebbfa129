/*
 * Checks how a scan decides what happens to each file and sub-directory of two trees compared side
 * by side, and how those decisions are worded, drawn and counted. In per-side arrays index 0 is
 * tree 1 and index 1 is tree 2. Plain tables drive the steps that need no disk; MergedTreeTest
 * builds a merged tree in memory with the scan's own insert routines, and FilesOnDiskTest puts
 * real files behind it. There the usual order is to insert a sub-directory, check it, then test
 * its files, which take over the marks the check left. Counters, yes-to-all flags and the shortage
 * flag are globals, so the fixtures reset those they use.
 */
#include "scan/status.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "core/masks.h"
#include "core/tasks.h"
#include "scan/consent.h"
#include "scan/space.h"
#include "services/filesystem.h"
#include "services/namecase.h"
#include "support/message_responder.h"
#include "support/trees.h"

namespace {

// The window is inclusive: files dated exactly kStart or kEnd are expected to be planned. Packed
// times advance in steps of two seconds, so 23:59:58 is the last time of its day that can be
// stored.
const PackedDateTime kStart = PackDate(1990, 1, 1, 0, 0, 0);
const PackedDateTime kEnd = PackDate(2000, 12, 31, 23, 59, 58);
// kOld and kNew both lie inside the window, so a case that uses only these two cannot be excluded
// by date. kTooEarly and kTooLate lie on either side of it.
const PackedDateTime kOld = PackDate(1994, 3, 1, 12, 0, 0);
const PackedDateTime kNew = PackDate(1995, 6, 2, 8, 30, 0);
const PackedDateTime kTooEarly = PackDate(1985, 1, 1, 0, 0, 0);
const PackedDateTime kTooLate = PackDate(2001, 1, 1, 0, 0, 0);

// Options every test starts from: both trees written, sub-directories walked
// and created, nothing confirmed, no special files replaced.
void DefaultOptions(TaskRecord* task) {
  // The table functions such as NoTree2 change single entries afterwards, so they have to run
  // after this call; running it again would wipe their change.
  std::memset(task->Options, 0, sizeof task->Options);
  task->Options[UpdateDir1] = 1;
  task->Options[UpdateDir2] = 1;
  task->Options[BackupSubs] = 1;
  task->Options[CreateNewSubs] = 1;
  task->StartTimeLimit = kStart;
  task->EndTimeLimit = kEnd;
}

// One tree's copy of a file. It is an aggregate, so the table rows fill it by position: exists,
// time, attributes, size.
struct Side {
  bool exists;
  PackedDateTime time;
  std::uint8_t attr;
  std::uint64_t size;
};
constexpr Side kNone{false, 0, 0, 0};

// Builds a record as it stands before any decision. Value-initialising it matters: direction,
// exclusion and error start at 0, and the decision steps do not clear marks they find.
FileRecord MakeFile(const Side& one, const Side& two) {
  FileRecord file{};
  std::snprintf(file.FileName, sizeof file.FileName, "%s", "A.TXT");
  const Side* sides[] = {&one, &two};
  for (int s = 0; s < 2; ++s) {
    file.FileExists[s] = sides[s]->exists;
    file.FileTime[s] = sides[s]->time;
    file.FileAttr[s] = sides[s]->attr;
    file.FileSize[s] = sides[s]->size;
  }
  return file;
}

// The first four steps, which need no disk and no question.
void DecideOffline(const TaskRecord* task, SubDirRecord* dir,
                   FileRecord* file) {
  // The order is part of the result. The date comparison gives the direction, and with it the side
  // that would be written, which the later steps depend on. A later exclusion replaces an earlier
  // one: a source past the window with a read-only destination ends as 1 (date), not 3
  // (read-only).
  EXPECT_EQ(CompareFileDates(task, dir, file), ResultOk);
  EXPECT_EQ(ApplySubDirStatus(dir, file), ResultOk);
  EXPECT_EQ(TestFileAttributes(task, file), ResultOk);
  EXPECT_EQ(TestDateWindow(task, file), ResultOk);
}

// ---------------------------------------------------------------------------
// Per-file decisions

struct FileCase {
  const char* name;
  Side one, two;
  // Adjusts the options after DefaultOptions has set them. It is called without a null check, so
  // rows that keep the defaults pass NoChange.
  void (*options)(TaskRecord*);
  // Marks of the sub-directory on each side: status, error.
  std::uint8_t dirStatus[2];
  // Marks on the side that would be written decide; the same marks on the source side leave the
  // file alone. {0, 5} with direction 2 excludes the file, {5, 0} does not.
  std::uint8_t dirError[2];
  // The sign names the tree to be written, positive for tree 2 and negative for tree 1. The size
  // tells 1, updating an existing file, from 2, copying to where there is none. 0 means nothing to
  // transfer.
  int direction;
  // 0 is not excluded, 1 by date, 2 by name, 3 read-only on the written side, 4 hidden or system,
  // 5 tree not written, 6 sub-directory excluded.
  int exclusion;
  // 0 is no error, 1 share violation, 2 copying failed, 3 access denied, 4 no room, 5 error in the
  // sub-directory. The steps run for this table can only bring in 5, taken from dirError.
  int fileError;
  const char* longText;
};

void NoChange(TaskRecord*) {}
void NoTree2(TaskRecord* t) { t->Options[UpdateDir2] = 0; }
void NoTree1(TaskRecord* t) { t->Options[UpdateDir1] = 0; }
void ReadOnlyOk(TaskRecord* t) { t->Options[OverWriteROs] = 1; }
void HiddenOk(TaskRecord* t) { t->Options[UpdateHiddenFiles] = 1; }

// Several rows pin down which rule wins. Hidden or system beats read-only, so a system source with
// a read-only destination gives 4. For a transfer the source's date is tested: tree 1 at kTooEarly
// and tree 2 at kOld give direction -1 and no exclusion. Equal dates past the window still give 1,
// although nothing would be copied. Sub-directory marks on both sides do not touch a file that is
// up to date. Sizes play no part: 5 and 9000 bytes with equal dates count as the same file.
const FileCase kFileCases[] = {
    {"only in tree 1, tree 2 not written", {true, kOld, 0, 5}, kNone, NoTree2,
     {}, {}, 2, 5, 0, "Excluded: directory tree excluded"},
    {"only in tree 2, tree 1 not written", kNone, {true, kOld, 0, 5}, NoTree1,
     {}, {}, -2, 5, 0, "Excluded: directory tree excluded"},
    {"newer in tree 1, tree 2 not written", {true, kNew, 0, 5},
     {true, kOld, 0, 5}, NoTree2, {}, {}, 1, 5, 0,
     "Excluded: directory tree excluded"},
    {"newer in tree 1, only tree 1 not written", {true, kNew, 0, 5},
     {true, kOld, 0, 5}, NoTree1, {}, {}, 1, 0, 0,
     "Needs updating in dir tree 2"},
    {"equal dates, different sizes", {true, kOld, 0, 5}, {true, kOld, 0, 9000},
     NoChange, {}, {}, 0, 0, 0, "Up to date"},
    {"newer in tree 1", {true, kNew, 0, 5}, {true, kOld, 0, 5}, NoChange, {},
     {}, 1, 0, 0, "Needs updating in dir tree 2"},
    {"newer in tree 2 by two seconds", {true, kOld, 0, 5},
     {true, kOld + 1, 0, 5}, NoChange, {}, {}, -1, 0, 0,
     "Needs updating in dir tree 1"},
    {"only in tree 1", {true, kOld, 0, 5}, kNone, NoChange, {}, {}, 2, 0, 0,
     "Needs copying to dir tree 2"},
    {"only in tree 2", kNone, {true, kOld, 0, 5}, NoChange, {}, {}, -2, 0, 0,
     "Needs copying to dir tree 1"},
    {"read-only in tree 2, which is written", {true, kNew, 0, 5},
     {true, kOld, AttrReadOnly, 5}, NoChange, {}, {}, 1, 3, 0,
     "Excluded: read-only in dir tree 2"},
    {"read-only in tree 1, which is written", {true, kOld, AttrReadOnly, 5},
     {true, kNew, 0, 5}, NoChange, {}, {}, -1, 3, 0,
     "Excluded: read-only in dir tree 1"},
    {"read-only written side allowed", {true, kNew, 0, 5},
     {true, kOld, AttrReadOnly, 5}, ReadOnlyOk, {}, {}, 1, 0, 0,
     "Needs updating in dir tree 2"},
    {"read-only source", {true, kNew, AttrReadOnly, 5}, {true, kOld, 0, 5},
     NoChange, {}, {}, 1, 0, 0, "Needs updating in dir tree 2"},
    {"hidden, only in tree 1", {true, kOld, AttrHidden, 5}, kNone, NoChange,
     {}, {}, 2, 4, 0, "Excluded: hidden or system file in dir tree 1"},
    {"system source, read-only destination", {true, kNew, AttrSystem, 5},
     {true, kOld, AttrReadOnly, 5}, NoChange, {}, {}, 1, 4, 0,
     "Excluded: hidden or system file in dir tree 1"},
    {"hidden only on the side written", {true, kNew, 0, 5},
     {true, kOld, AttrHidden, 5}, NoChange, {}, {}, 1, 4, 0,
     "Excluded: hidden or system file in dir tree 2"},
    {"system only on the side written, tree 1", {true, kOld, AttrSystem, 5},
     {true, kNew, 0, 5}, NoChange, {}, {}, -1, 4, 0,
     "Excluded: hidden or system file in dir tree 1"},
    {"hidden allowed", {true, kOld, AttrHidden, 5}, kNone, HiddenOk, {}, {}, 2,
     0, 0, "Needs copying to dir tree 2"},
    {"hidden and up to date", {true, kOld, AttrHidden, 5},
     {true, kOld, AttrHidden, 5}, NoChange, {}, {}, 0, 0, 0, "Up to date"},
    {"newer in tree 2, after the window", {true, kOld, 0, 5},
     {true, kTooLate, 0, 5}, NoChange, {}, {}, -1, 1, 0, "Excluded by date"},
    {"equal dates after the window", {true, kTooLate, 0, 5},
     {true, kTooLate, 0, 5}, NoChange, {}, {}, 0, 1, 0, "Excluded by date"},
    {"before the window", {true, kTooEarly, 0, 5}, kNone, NoChange, {}, {}, 2,
     1, 0, "Excluded by date"},
    {"on the window's start", {true, kStart, 0, 5}, kNone, NoChange, {}, {}, 2,
     0, 0, "Needs copying to dir tree 2"},
    {"on the window's end", kNone, {true, kEnd, 0, 5}, NoChange, {}, {}, -2, 0,
     0, "Needs copying to dir tree 1"},
    {"old destination outside, source inside", {true, kTooEarly, 0, 5},
     {true, kOld, 0, 5}, NoChange, {}, {}, -1, 0, 0,
     "Needs updating in dir tree 1"},
    {"date beats read-only", {true, kTooLate, 0, 5},
     {true, kOld, AttrReadOnly, 5}, NoChange, {}, {}, 1, 1, 0,
     "Excluded by date"},
    {"sub-directory excluded where written", {true, kOld, 0, 5}, kNone,
     NoChange, {0, 5}, {}, 2, 6, 0, "No update: sub-directory excluded"},
    {"sub-directory exclusion beats the tree's", {true, kOld, 0, 5}, kNone,
     NoTree2, {0, 1}, {}, 2, 6, 0, "No update: sub-directory excluded"},
    {"sub-directory excluded on the source side", {true, kOld, 0, 5}, kNone,
     NoChange, {5, 0}, {}, 2, 0, 0, "Needs copying to dir tree 2"},
    {"sub-directory in error where written", kNone, {true, kOld, 0, 5},
     NoChange, {}, {1, 0}, -2, 0, 5, "Error in sub-directory in dir tree 1"},
    {"up to date in an excluded sub-directory", {true, kOld, 0, 5},
     {true, kOld, 0, 5}, NoChange, {3, 3}, {4, 4}, 0, 0, 0, "Up to date"},
};

TEST(FileDecisionsTest, DirectionExclusionErrorAndText) {
  for (const FileCase& c : kFileCases) {
    // Adds the row's name to any failure reported further down in this pass, including those
    // raised inside DecideOffline.
    SCOPED_TRACE(c.name);
    TaskRecord task{};
    DefaultOptions(&task);
    c.options(&task);
    // A fresh, zeroed record for each row, so the side counts checked below can come from this one
    // file only.
    auto dir = std::make_unique<SubDirRecord>();
    for (int s = 0; s < 2; ++s) {
      dir->SubDirStatus[s] = c.dirStatus[s];
      dir->SubDirError[s] = c.dirError[s];
    }
    FileRecord file = MakeFile(c.one, c.two);
    DecideOffline(&task, dir.get(), &file);
    EXPECT_EQ(file.Direction, c.direction);
    EXPECT_EQ(file.Exclusion, c.exclusion);
    EXPECT_EQ(file.FileError, c.fileError);
    EXPECT_STREQ(FileStatusText(&file, 0), c.longText);
    // Each file is counted once on each side it is on.
    EXPECT_EQ(dir->SideFileCount[0], c.one.exists ? 1u : 0u);
    EXPECT_EQ(dir->SideFileCount[1], c.two.exists ? 1u : 0u);
  }
}

// A later step replaces an earlier exclusion but none clears one.
TEST(FileDecisionsTest, StepsNeverClearAnEarlierMark) {
  TaskRecord task{};
  DefaultOptions(&task);
  // With read-only and hidden files both allowed, no step has a reason to set an exclusion of its
  // own. A changed mark at the end could then only mean that some step wrote over it, for instance
  // with 0.
  task.Options[OverWriteROs] = 1;
  task.Options[UpdateHiddenFiles] = 1;
  auto dir = std::make_unique<SubDirRecord>();
  // The hidden source and read-only destination give the attribute step something to look at, so
  // it has to let the file pass because of the options and not because the bits are missing.
  FileRecord file = MakeFile({true, kNew, AttrHidden | AttrReadOnly, 1},
                             {true, kOld, AttrReadOnly, 1});
  file.Exclusion = 2;
  file.FileError = 3;
  DecideOffline(&task, dir.get(), &file);
  EXPECT_EQ(file.Exclusion, 2);
  EXPECT_EQ(file.FileError, 3);
}

// ---------------------------------------------------------------------------
// Texts and pictures

struct TextCase {
  const char* name;
  FileRecord file;
  const char* longText;
  // The short form stops where "dir tree N" would follow, trailing space included. Texts that name
  // no tree are the same in both forms.
  const char* shortText;
  // 0 is nothing left to do, 1 a pending transfer to tree 1, 2 one to tree 2, 3 excluded, 4
  // decided by the user, 5 an error.
  int picture;
};

// Sets the result fields directly, without running the decision steps, so that combinations and
// unknown codes can be tried that the steps need not produce. The casts narrow the plain int
// arguments to the fields; direction goes to a signed type because it can be negative.
FileRecord Coded(int direction, int exclusion, int error, int decision,
                 int done = 0, std::uint8_t attr1 = 0, std::uint8_t attr2 = 0) {
  FileRecord file{};
  file.Direction = static_cast<std::int8_t>(direction);
  file.Exclusion = static_cast<std::uint8_t>(exclusion);
  file.FileError = static_cast<std::uint8_t>(error);
  file.UserDecision = static_cast<std::uint8_t>(decision);
  file.FileDone = static_cast<std::uint8_t>(done);
  file.FileAttr[0] = attr1;
  file.FileAttr[1] = attr2;
  return file;
}

// The text looks at error, then user decision, then exclusion, then direction. The picture puts
// exclusion ahead of the decision: decision 2 with exclusion 2 reads "user cancelled" yet shows
// picture 3. Hidden or system texts name the source tree if it carries such an attribute,
// otherwise the written one: direction -1 with AttrSystem only in tree 1 names tree 1. Unknown
// codes give an empty text, while the picture still follows the kind of mark, so error 9 shows 5.
const TextCase kTextCases[] = {
    {"share violation", Coded(1, 0, 1, 0), "Share violation in dir tree 2",
     "Share violation in ", 5},
    {"copy error towards tree 1", Coded(-2, 0, 2, 0),
     "Error in copying to dir tree 1", "Error in copying to ", 5},
    {"access denied", Coded(2, 0, 3, 0), "Access denied in dir tree 2",
     "Access denied in ", 5},
    {"no room", Coded(-1, 0, 4, 0), "No room in dir tree 1", "No room in ", 5},
    {"sub-directory error", Coded(2, 0, 5, 0),
     "Error in sub-directory in dir tree 2", "Error in sub-directory in ", 5},
    {"error before decision and exclusion", Coded(2, 6, 4, 1),
     "No room in dir tree 2", "No room in ", 5},
    {"user decision", Coded(2, 0, 0, 1), "No update: user decision",
     "No update: user decision", 4},
    {"user cancelled before exclusion", Coded(-1, 2, 0, 2),
     "No update: user cancelled", "No update: user cancelled", 3},
    {"excluded by date", Coded(0, 1, 0, 0), "Excluded by date",
     "Excluded by date", 3},
    {"excluded by name", Coded(2, 2, 0, 0), "Excluded by name",
     "Excluded by name", 3},
    {"read-only, tree 1 written", Coded(-1, 3, 0, 0),
     "Excluded: read-only in dir tree 1", "Excluded: read-only in ", 3},
    {"hidden on source tree 2", Coded(-2, 4, 0, 0, 0, 0, AttrHidden),
     "Excluded: hidden or system file in dir tree 2",
     "Excluded: hidden or system file in ", 3},
    {"hidden on both, source tree 1", Coded(1, 4, 0, 0, 0, AttrHidden,
                                            AttrSystem),
     "Excluded: hidden or system file in dir tree 1",
     "Excluded: hidden or system file in ", 3},
    {"system on written tree 1 only", Coded(-1, 4, 0, 0, 0, AttrSystem, 0),
     "Excluded: hidden or system file in dir tree 1",
     "Excluded: hidden or system file in ", 3},
    {"tree excluded", Coded(2, 5, 0, 0), "Excluded: directory tree excluded",
     "Excluded: directory tree excluded", 3},
    {"sub-directory excluded", Coded(-2, 6, 0, 0),
     "No update: sub-directory excluded", "No update: sub-directory excluded",
     3},
    {"up to date", Coded(0, 0, 0, 0), "Up to date", "Up to date", 0},
    {"planned copy", Coded(2, 0, 0, 0), "Needs copying to dir tree 2",
     "Needs copying to ", 2},
    {"done copy", Coded(2, 0, 0, 0, 1), "Copied to dir tree 2", "Copied to ",
     0},
    {"planned copy to tree 1", Coded(-2, 0, 0, 0),
     "Needs copying to dir tree 1", "Needs copying to ", 1},
    {"done copy to tree 1", Coded(-2, 0, 0, 0, 1), "Copied to dir tree 1",
     "Copied to ", 0},
    {"planned update", Coded(-1, 0, 0, 0), "Needs updating in dir tree 1",
     "Needs updating in ", 1},
    {"done update", Coded(1, 0, 0, 0, 1), "Updated in dir tree 2",
     "Updated in ", 0},
    {"failed copy keeps its error", Coded(2, 0, 2, 0, 0),
     "Error in copying to dir tree 2", "Error in copying to ", 5},
    {"unlisted error", Coded(2, 0, 9, 0), "", "", 5},
    {"unlisted decision", Coded(2, 0, 0, 3), "", "", 4},
    {"unlisted exclusion", Coded(2, 7, 0, 0), "", "", 3},
    {"unlisted direction", Coded(3, 0, 0, 0), "", "", 0},
};

TEST(StatusTextsTest, FileTextsLongShortAndPicture) {
  for (const TextCase& c : kTextCases) {
    SCOPED_TRACE(c.name);
    EXPECT_STREQ(FileStatusText(&c.file, 0), c.longText);
    EXPECT_STREQ(FileStatusText(&c.file, 1), c.shortText);
    EXPECT_EQ(FileDisplayClass(&c.file), c.picture);
  }
}

// The state of one side of a sub-directory and the text it should give. An error outranks the
// planning flags, and "created" shows only when toCreate is set as well.
struct SubDirTextCase {
  const char* name;
  std::uint8_t error, status, toCreate, created;
  const char* text;
};

// Error 5 together with toCreate 1 must show the error and not "needs creating", and unknown error
// 11 gives an empty text even with both flags set. Error 6 and status 6 differ: the first is a
// cancelled run, the second a plain no, and the row holding both expects the cancelled text.
const SubDirTextCase kSubDirTexts[] = {
    {"no parent", 1, 0, 0, 0, "Cannot create: no parent subdirectory"},
    {"disk error", 2, 0, 0, 0, "Cannot create: disk error"},
    {"read-only disk", 3, 0, 0, 0, "Cannot update: disk is read-only"},
    {"disk full", 4, 0, 0, 0, "Cannot create: disk full"},
    {"creation failed after planning", 5, 0, 1, 0,
     "Cannot create sub-directory"},
    {"user cancelled before status", 6, 6, 0, 0,
     "Not created: user cancelled"},
    {"tree excluded", 0, 1, 0, 0, "No update: directory tree excluded"},
    {"excluded by name", 0, 2, 0, 0, "Directory path excluded by name"},
    {"hidden", 0, 3, 0, 0, "No update: hidden or system directory"},
    {"read-only", 0, 4, 0, 0, "No update: directory read-only"},
    {"not authorised", 0, 5, 0, 0, "No update: creation not authorised"},
    {"user decision", 0, 6, 0, 0, "Not created: user decision"},
    {"planned", 0, 0, 1, 0, "Sub-directory needs creating"},
    {"created", 0, 0, 1, 1, "Sub-directory created"},
    {"exists", 0, 0, 0, 0, "Sub-directory exists"},
    {"names differ only in case", 7, 0, 0, 0,
     "Error: another name differs only in case"},
    {"a file in the other tree", 8, 0, 0, 0,
     "Error: a file of this name in the other tree"},
    {"no base directories", 9, 0, 0, 0, "Error: neither base directory exists"},
    {"base directories overlap", 10, 0, 0, 0,
     "Error: one base directory is inside the other"},
    {"link", 0, 7, 0, 0, "Excluded: link"},
    {"unlisted error", 11, 0, 1, 1, ""},
    {"unlisted status", 0, 9, 0, 0, ""},
};

TEST(StatusTextsTest, SubDirTextsOnEachSide) {
  for (const SubDirTextCase& c : kSubDirTexts) {
    SCOPED_TRACE(c.name);
    for (int side = 0; side < 2; ++side) {
      auto dir = std::make_unique<SubDirRecord>();
      // The other side holds marks of its own that must not show here.
      int other = 1 - side;
      // 4 is the disk-full error, so a text read from the wrong side would say "Cannot create:
      // disk full", which only the row of that name expects.
      dir->SubDirError[other] = 4;
      dir->SubDirError[side] = c.error;
      dir->SubDirStatus[side] = c.status;
      dir->SubDirToCreate[side] = c.toCreate;
      dir->SubDirCreated[side] = c.created;
      // The trace holds only the row's name, so the side is added here to tell the two passes
      // apart.
      EXPECT_STREQ(SubDirStatusText(dir.get(), side), c.text) << side;
    }
  }
}

// ---------------------------------------------------------------------------
// Counters

void ExpectTotalIsSum(const FileCounter* counts, const char* level) {
  SCOPED_TRACE(level);
  // Relies on the order of the count indices: CountTotal lies outside the range, CountCopied is
  // the first kind and FileCountKinds is one past the last. The FileCounter start value makes the
  // sum run in the counter's own type instead of int.
  FileCounter others = std::accumulate(counts + CountCopied,
                                       counts + FileCountKinds, FileCounter{0});
  EXPECT_EQ(counts[CountTotal], others);
}

// AllTaskCounts is global and CountFile only adds to it, so it is cleared both before the test and
// after it, for whichever test runs next.
class CountersTest : public testing::Test {
 protected:
  void SetUp() override { std::memset(AllTaskCounts, 0, sizeof AllTaskCounts); }
  void TearDown() override {
    std::memset(AllTaskCounts, 0, sizeof AllTaskCounts);
  }
};

TEST_F(CountersTest, EachFileGoesToTotalAndOneKindAtEveryLevel) {
  struct Counted {
    FileRecord file;
    FileCountIndex kind;
  };
  // The order here differs from the one for texts. A file with exclusion 6, error 5 and decision 1
  // counts as excluded, whereas FileStatusText would show its error. After exclusion come the
  // error, the user's decision and last the direction.
  const Counted files[] = {
      {Coded(2, 0, 0, 0), CountCopied},
      {Coded(-1, 0, 0, 0), CountCopied},
      {Coded(0, 0, 0, 0), CountUpToDate},
      {Coded(0, 1, 0, 0), CountExcluded},      // up to date but out of window
      {Coded(2, 6, 5, 1), CountExcluded},      // exclusion comes first
      {Coded(1, 0, 4, 1), CountErrored},       // then the error
      {Coded(-2, 0, 0, 1), CountExcludedByUser},
  };
  TaskRecord tasks[2]{};
  auto dirA = std::make_unique<SubDirRecord>();
  auto dirB = std::make_unique<SubDirRecord>();
  auto dirC = std::make_unique<SubDirRecord>();
  FileCounter expectDir[FileCountKinds] = {};
  // Task 0 has sub-directories A and B, task 1 has C; every one gets the
  // same files.
  struct Placement {
    TaskRecord* task;
    SubDirRecord* dir;
  };
  const Placement places[] = {
      {&tasks[0], dirA.get()},
      {&tasks[0], dirB.get()},
      {&tasks[1], dirC.get()}};
  // The expected counts come from the table itself: 7 in total, made up of 2 copied, 1 up to date,
  // 2 excluded, 1 errored and 1 excluded by the user.
  for (const Counted& c : files) {
    ++expectDir[CountTotal];
    ++expectDir[c.kind];
  }
  for (const Placement& p : places) {
    for (const Counted& c : files) {
      EXPECT_EQ(CountFile(p.task, p.dir, &c.file), ResultOk);
    }
  }
  for (int k = 0; k < FileCountKinds; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(dirA->FileCounts[k], expectDir[k]);
    EXPECT_EQ(dirC->FileCounts[k], expectDir[k]);
    // Task 0 received the list twice, through A and B, so its total is 14, while task 1 has 7 and
    // all tasks together 21. A level that was skipped or counted twice would break one of these
    // ratios.
    EXPECT_EQ(tasks[0].FileCounts[k], 2 * expectDir[k]);
    EXPECT_EQ(tasks[1].FileCounts[k], expectDir[k]);
    EXPECT_EQ(AllTaskCounts[k], 3 * expectDir[k]);
  }
  ExpectTotalIsSum(dirB->FileCounts, "sub-directory");
  ExpectTotalIsSum(tasks[0].FileCounts, "task");
  ExpectTotalIsSum(AllTaskCounts, "all tasks");
}

// ---------------------------------------------------------------------------
// Sub-directory decisions on merged trees built by the scan routines

DirEntry DirEntryOf(const char* shortName, const char* fullName,
                    std::uint8_t attr = AttrDirectory) {
  DirEntry entry{};
  std::snprintf(entry.ShortName, sizeof entry.ShortName, "%s", shortName);
  std::snprintf(entry.FullName, sizeof entry.FullName, "%s", fullName);
  // The directory bit is added here, so a caller can pass just AttrHidden or AttrReadOnly and
  // still get a directory entry. The cast is there because the bitwise or works in int.
  entry.Attr = static_cast<std::uint8_t>(attr | AttrDirectory);
  entry.Time = kOld;
  return entry;
}

// By default an archive file of 10 bytes, whose attribute leads to no exclusion. The attributes
// are stored as given, so a caller that passes its own replaces AttrArchive.
DirEntry FileEntryOf(const char* shortName, const char* fullName,
                     PackedDateTime time, std::uint8_t attr = AttrArchive,
                     std::uint64_t size = 10) {
  DirEntry entry{};
  std::snprintf(entry.ShortName, sizeof entry.ShortName, "%s", shortName);
  std::snprintf(entry.FullName, sizeof entry.FullName, "%s", fullName);
  entry.Attr = attr;
  entry.Time = time;
  entry.Size = size;
  return entry;
}

// Gives each test a task with an all-inclusive mask and a space record for each side. Tests add
// directories under Base(), run Check() on them from the top down, because a child looks at its
// parent's state, and then TestFiles(). Some tests call TearDown() and SetUp() themselves to start
// over for each row, so the pair has to leave nothing behind that the next round would see.
class MergedTreeTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(DeleteFileStruct(nullptr), ResultOk);
    task_ = std::make_unique<TaskRecord>();
    DefaultOptions(task_.get());
    std::snprintf(task_->RecDir1, sizeof task_->RecDir1, "%s", "Z:\\tmp\\ONE");
    std::snprintf(task_->RecDir2, sizeof task_->RecDir2, "%s", "Z:\\tmp\\TWO");
    // Lets every directory and file through. A test of name exclusion has to delete this mask
    // before adding a narrower one, or everything would still match.
    ASSERT_EQ(AddMaskStruct(nullptr, task_.get(), IncludeSet, "*", "*"),
              ResultOk);
    ASSERT_EQ(ResetSubDirs(nullptr, task_.get()), ResultOk);
    for (int s = 0; s < 2; ++s) {
      ASSERT_EQ(AllocGlobalMemory(nullptr, "test", sizeof(SpaceRecord),
                                  &task_->SpaceRecord[s]),
                ResultOk);
      SpaceRecord* space = Space(s);
      // Each side gets a drive and a record of its own, C for tree 1 and D for tree 2, so a charge
      // to the wrong side shows up.
      space->DriveLetter[0] = static_cast<char>('C' + s);
      space->ClusterSize = 4096;
      // With 32 bytes to an entry, a cluster of 4096 bytes holds 128 entries.
      space->EntriesPerCluster = 4096 / 32;
      // Counted in clusters, and ample for the small trees built here. Tests of a full disk lower
      // it before the check that should run out of room.
      space->FreeAtStart = 1000;
      space->EnoughSpace = 1;
    }
    // These are program-wide, so values left by an earlier test would carry over. A leftover
    // YesToAllSubDirs, for example, would suppress the questions a later test waits for.
    SubDirsToCreate = 0;
    YesToAllSubDirs = 0;
    YesToAllCopies = 0;
    YesToAllUpdates = 0;
    InsufficientSpace = 0;
    std::memset(AllTaskCounts, 0, sizeof AllTaskCounts);
  }

  void TearDown() override {
    EXPECT_EQ(ClearSubDirList(nullptr, task_.get()), ResultOk);
    EXPECT_EQ(DeleteAllMasksStructs(nullptr, task_.get(), IncludeSet),
              ResultOk);
    for (MemHandle space : task_->SpaceRecord) {
      // One unlock is enough however often Space() locked the record, and it has to come before
      // the free.
      UnlockGlobalMemory(nullptr, "test", space);
      FreeGlobalMemory(nullptr, space);
    }
    EXPECT_EQ(DeleteFileStruct(nullptr), ResultOk);
    SubDirsToCreate = 0;
    YesToAllSubDirs = 0;
    InsufficientSpace = 0;
  }

  // Space records stay locked while the test runs; the table's unlock drops
  // every lock, so each use locks again.
  SpaceRecord* Space(int side) {
    SpaceRecord* space = nullptr;
    EXPECT_EQ(LockGlobalMemory(nullptr, "test", task_->SpaceRecord[side],
                               &space),
              ResultOk);
    return space;
  }

  SubDirRecord* Lock(MemHandle handle) {
    SubDirRecord* record = nullptr;
    EXPECT_EQ(LockGlobalMemory(nullptr, "test", handle, &record), ResultOk);
    return record;
  }

  MemHandle Base() const { return task_->BaseSubDir; }

  // Makes the base exist on both sides.
  void BothBases() {
    // Children added on a side need their parent to be there or planned there. A base without
    // these marks would make its sub-directories fail with "no parent" instead of reaching the
    // rule under test.
    SubDirRecord* base = Lock(Base());
    base->SubDirExists[0] = base->SubDirExists[1] = 1;
    base->SubDirAttr[0] = base->SubDirAttr[1] = AttrDirectory;
  }

  // Inserts `entry` under `parent` on each side listed and gives the child.
  MemHandle AddDir(MemHandle parent, const DirEntry& entry,
                   std::initializer_list<int> sides) {
    // Inserting the same names on both sides gives one merged child with both sides filled, not
    // two children.
    for (int side : sides) {
      EXPECT_EQ(InsertIntoSubDirList(nullptr, parent, Lock(parent), &entry,
                                     side, nullptr),
                ResultOk);
    }
    for (MemHandle h = Lock(parent)->FirstChild; h != 0;
         h = Lock(h)->NextSibling) {
      // The name is compared on the first side listed, because a child found in one tree only has
      // its name set from that tree. The list of sides must therefore not be empty.
      if (CompareNames(Lock(h)->FullName[*sides.begin()], entry.FullName) == 0) {
        return h;
      }
    }
    ADD_FAILURE() << "no child " << entry.FullName;
    return 0;
  }

  void AddFile(MemHandle dir, const DirEntry& entry,
               std::initializer_list<int> sides) {
    // As with directories, a file added on both sides under the same names becomes one record, and
    // the two times may differ.
    for (int side : sides) {
      EXPECT_EQ(InsertIntoFileList(nullptr, Lock(dir), &entry, side, nullptr),
                ResultOk);
    }
  }

  // Decides whether the sub-directory is excluded, planned or in error on each side. It has to run
  // before TestFiles(), which passes those marks on to the files.
  Result Check(MemHandle dir) {
    return CheckSubDirStatus(nullptr, task_.get(), dir, Lock(dir));
  }
  Result TestFiles(MemHandle dir) {
    return TestFilesStatus(nullptr, task_.get(), dir, Lock(dir));
  }

  // The files of a sub-directory, copied out under the store's lock.
  std::vector<FileRecord> Files(MemHandle dir) {
    std::vector<FileRecord> files;
    for (FileIndex i = Lock(dir)->FileList; i != NoFileIndex;) {
      FileRecord* file = nullptr;
      EXPECT_EQ(LockFileStruct(nullptr, "test", i, &file), ResultOk);
      // Without a record there is no next index to follow, so the loop has to stop here instead of
      // trying the same index again.
      if (file == nullptr) break;
      // The copy and the next index are both taken before the unlock, since the pointer is good
      // only while the store is locked.
      files.push_back(*file);
      i = file->NextFile;
      EXPECT_EQ(UnlockFileStruct(nullptr, "test"), ResultOk);
    }
    return files;
  }

  // a in both trees, a\b in tree 1 only.
  MemHandle MakeABOnlyInTree1() {
    // Options must be set before this call, because it already checks a. As a exists on both
    // sides, that check plans nothing and asks nothing. b is left unchecked, so whatever a test
    // then sees in questions and charges comes from its own Check(b).
    BothBases();
    MemHandle a = AddDir(Base(), DirEntryOf("A", "a"), {0, 1});
    EXPECT_EQ(Check(a), ResultOk);
    return AddDir(a, DirEntryOf("B", "b"), {0});
  }

  std::unique_ptr<TaskRecord> task_;
  // Records the questions asked and hands out the answers queued beforehand. It belongs to the
  // fixture object, so its history survives a TearDown() and SetUp() called within one test.
  MessageResponder responder_;
};

TEST_F(MergedTreeTest, MissingSubDirIsPlannedAndCharged) {
  MemHandle b = MakeABOnlyInTree1();
  ASSERT_EQ(Check(b), ResultOk);
  SubDirRecord* record = Lock(b);
  EXPECT_EQ(record->SubDirToCreate[1], 1);
  EXPECT_EQ(record->SubDirToCreate[0], 0);
  EXPECT_EQ(record->SubDirStatus[1], 0);
  EXPECT_EQ(record->SubDirError[1], 0);
  EXPECT_EQ(SubDirsToCreate, 1u);
  // Planning one sub-directory costs one cluster on the drive where it will be made. Tree 1, where
  // b already exists, is charged nothing.
  EXPECT_EQ(Space(1)->SpaceNeeded, 1);
  EXPECT_EQ(Space(1)->SpaceUsed, 1);
  EXPECT_EQ(Space(0)->SpaceUsed, 0);
  EXPECT_STREQ(SubDirStatusText(record, 1), "Sub-directory needs creating");
  EXPECT_STREQ(SubDirStatusText(record, 0), "Sub-directory exists");
  EXPECT_TRUE(responder_.SubDirQuestions().empty());
  // Only once the reconcile pass marks it created does it say so.
  record->SubDirCreated[1] = 1;
  EXPECT_STREQ(SubDirStatusText(record, 1), "Sub-directory created");
}

struct CreateCase {
  const char* name;
  void (*options)(TaskRecord*);
  std::int32_t freeClusters;
  std::uint8_t status, error, toCreate;
  bool shortOfRoom;
};

void NoCreate(TaskRecord* t) { t->Options[CreateNewSubs] = 0; }
// Confirmation is switched on here, and in NoWriteTree2 too, so that the missing question proves
// something: with it off, no question would come up anyway.
void NoCreateAsked(TaskRecord* t) {
  t->Options[CreateNewSubs] = 0;
  t->Options[ConfirmCreateSubs] = 1;
}
void Asked(TaskRecord* t) { t->Options[ConfirmCreateSubs] = 1; }
void NoWriteTree2(TaskRecord* t) {
  t->Options[UpdateDir2] = 0;
  t->Options[ConfirmCreateSubs] = 1;
}

// Sides that cannot be created keep their mark, are neither asked about nor
// charged, and never count as short of room.
const CreateCase kCreateCases[] = {
    {"creation not authorised", NoCreate, 1000, 5, 0, 0, false},
    {"not authorised, confirmation on", NoCreateAsked, 1000, 5, 0, 0, false},
    {"not authorised, disk full", NoCreateAsked, 0, 5, 0, 0, false},
    {"tree 2 not written", NoWriteTree2, 1000, 1, 0, 0, false},
    {"disk full", Asked, 0, 0, 4, 0, true},
};

TEST_F(MergedTreeTest, SidesThatCannotBeCreatedAreNotAskedAbout) {
  for (const CreateCase& c : kCreateCases) {
    SCOPED_TRACE(c.name);
    // The framework has already run SetUp() once. TearDown() goes first so that the list, masks
    // and space records of the previous round are released before SetUp() replaces the task that
    // holds their handles.
    TearDown();
    SetUp();
    c.options(task_.get());
    MemHandle b = MakeABOnlyInTree1();
    // With 0 free clusters, an authorised creation gets error 4 and raises both shortage marks. An
    // unauthorised one gets status 5 and leaves them alone.
    Space(1)->FreeAtStart = c.freeClusters;
    ASSERT_EQ(Check(b), ResultOk);
    SubDirRecord* record = Lock(b);
    EXPECT_EQ(record->SubDirStatus[1], c.status);
    EXPECT_EQ(record->SubDirError[1], c.error);
    EXPECT_EQ(record->SubDirToCreate[1], c.toCreate);
    EXPECT_EQ(SubDirsToCreate, 0u);
    EXPECT_EQ(Space(1)->SpaceUsed, 0);
    EXPECT_EQ(InsufficientSpace != 0, c.shortOfRoom);
    EXPECT_EQ(Space(1)->EnoughSpace, c.shortOfRoom ? 0 : 1);
    EXPECT_TRUE(responder_.SubDirQuestions().empty());
  }
}

TEST_F(MergedTreeTest, NotAuthorisedSubDirExcludesItsFiles) {
  task_->Options[CreateNewSubs] = 0;
  MemHandle b = MakeABOnlyInTree1();
  // No such file is written to disk, and none is needed: the sub-directory's status already
  // excludes it, whereas a planned copy must find its source.
  AddFile(b, FileEntryOf("X.TXT", "x.txt", kOld), {0});
  ASSERT_EQ(Check(b), ResultOk);
  ASSERT_EQ(TestFiles(b), ResultOk);
  std::vector<FileRecord> files = Files(b);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].Direction, 2);
  EXPECT_EQ(files[0].Exclusion, 6);
  EXPECT_STREQ(FileStatusText(&files[0], 0),
               "No update: sub-directory excluded");
  EXPECT_EQ(Lock(b)->FileCounts[CountExcluded], 1u);
  EXPECT_EQ(AllTaskCounts[CountCopied], 0u);
  EXPECT_EQ(Space(1)->SpaceNeeded, 0);
}

TEST_F(MergedTreeTest, NoParentOnTheSideWhereTheParentIsNotPlanned) {
  task_->Options[ConfirmCreateSubs] = 1;
  MemHandle b = MakeABOnlyInTree1();
  MemHandle c = AddDir(b, DirEntryOf("C", "c"), {0});
  // The answer has to be queued before Check(b) asks. The no leaves b missing and unplanned in
  // tree 2, which is what makes c fail afterwards.
  responder_.AnswerSubDirs(ResultNo);
  ASSERT_EQ(Check(b), ResultOk);
  EXPECT_STREQ(SubDirStatusText(Lock(b), 1), "Not created: user decision");
  ASSERT_EQ(Check(c), ResultOk);
  SubDirRecord* record = Lock(c);
  EXPECT_EQ(record->SubDirError[1], 1);
  EXPECT_EQ(record->SubDirToCreate[1], 0);
  EXPECT_STREQ(SubDirStatusText(record, 1),
               "Cannot create: no parent subdirectory");
  // Only b was asked about.
  EXPECT_EQ(responder_.SubDirQuestions().size(), 1u);
  EXPECT_EQ(SubDirsToCreate, 0u);
}

TEST_F(MergedTreeTest, ParentStatusOfEachSide) {
  MemHandle b = MakeABOnlyInTree1();
  ASSERT_EQ(Check(b), ResultOk);  // planned on side 2
  MemHandle c = AddDir(b, DirEntryOf("C", "c"), {0});
  // c is inserted but not checked, so in tree 2 it is neither present nor planned. That is why d
  // gets ResultNoParent there although b, one level higher, is planned: only the direct parent
  // counts.
  MemHandle d = AddDir(c, DirEntryOf("D", "d"), {0});
  struct {
    const char* name;
    MemHandle dir;
    int side;
    Result answer;
    std::uint8_t error;
  } cases[] = {
      {"base", Base(), 1, ResultOk, 0},
      {"parent exists", b, 0, ResultParentOk, 0},
      {"parent exists where the child is missing", b, 1, ResultParentOk, 0},
      {"parent planned", c, 1, ResultParentOk, 0},
      {"parent neither there nor planned", d, 1, ResultNoParent, 1},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(CheckParentSubDirStatus(nullptr, k.dir, Lock(k.dir), k.side),
              k.answer);
    EXPECT_EQ(Lock(k.dir)->SubDirError[k.side], k.error);
  }
}

TEST_F(MergedTreeTest, AnswersToTheSubDirQuestion) {
  // No and cancel are different outcomes. No marks the side with status 6 and the check still
  // returns ResultOk, so a scan can go on; cancel sets error 6 and is returned to the caller.
  struct {
    const char* name;
    Result answer;
    Result result;
    std::uint8_t status, error, toCreate;
    std::uint16_t yesToAll;
  } cases[] = {
      {"yes", ResultYes, ResultOk, 0, 0, 1, 0},
      {"yes to all", ResultYesToAll, ResultOk, 0, 0, 1, 1},
      {"no", ResultNo, ResultOk, 6, 0, 0, 0},
      {"cancel", ResultCancel, ResultCancel, 0, 6, 0, 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    TearDown();
    // Also resets YesToAllSubDirs. Otherwise the rows after "yes to all" would get no question.
    SetUp();
    Asked(task_.get());
    MemHandle b = MakeABOnlyInTree1();
    responder_.AnswerSubDirs(k.answer);
    // The responder keeps the questions of earlier rows, so the test looks for one more than
    // before and reads the last one.
    size_t asked = responder_.SubDirQuestions().size();
    EXPECT_EQ(Check(b), k.result);
    ASSERT_EQ(responder_.SubDirQuestions().size(), asked + 1);
    EXPECT_EQ(responder_.SubDirQuestions().back(), "Z:\\tmp\\TWO\\a\\b");
    SubDirRecord* record = Lock(b);
    EXPECT_EQ(record->SubDirStatus[1], k.status);
    EXPECT_EQ(record->SubDirError[1], k.error);
    EXPECT_EQ(record->SubDirToCreate[1], k.toCreate);
    // toCreate doubles as the expected number of planned directories and of clusters charged, as b
    // is the only candidate and costs one cluster.
    EXPECT_EQ(SubDirsToCreate, k.toCreate);
    EXPECT_EQ(Space(1)->SpaceUsed, k.toCreate);
    EXPECT_EQ(YesToAllSubDirs, k.yesToAll);
  }
}

TEST_F(MergedTreeTest, YesToAllStopsFurtherSubDirQuestions) {
  Asked(task_.get());
  MemHandle b = MakeABOnlyInTree1();
  MemHandle c = AddDir(b, DirEntryOf("C", "c"), {0});
  // Only one answer is queued. The second check has to plan c on the strength of the global flag,
  // without asking again.
  responder_.AnswerSubDirs(ResultYesToAll);
  ASSERT_EQ(Check(b), ResultOk);
  ASSERT_EQ(Check(c), ResultOk);
  EXPECT_EQ(responder_.SubDirQuestions().size(), 1u);
  EXPECT_EQ(Lock(c)->SubDirToCreate[1], 1);
  EXPECT_EQ(SubDirsToCreate, 2u);
  EXPECT_EQ(Space(1)->SpaceNeeded, 2);
}

TEST_F(MergedTreeTest, SubDirExcludedByMaskOrTreeIsNotPlanned) {
  BothBases();
  ASSERT_EQ(DeleteAllMasksStructs(nullptr, task_.get(), IncludeSet), ResultOk);
  ASSERT_EQ(AddMaskStruct(nullptr, task_.get(), IncludeSet, "KEEP", "*"),
            ResultOk);
  MemHandle a = AddDir(Base(), DirEntryOf("A", "a"), {0});
  ASSERT_EQ(Check(a), ResultOk);
  // A name exclusion applies to both sides, even the one where the directory exists. A tree that
  // is not written, tested below, marks only its own side with status 1.
  EXPECT_EQ(Lock(a)->SubDirStatus[0], 2);
  EXPECT_EQ(Lock(a)->SubDirStatus[1], 2);
  EXPECT_EQ(Lock(a)->SubDirToCreate[1], 0);

  task_->Options[UpdateDir2] = 0;
  MemHandle k = AddDir(Base(), DirEntryOf("KEEP", "keep"), {0});
  ASSERT_EQ(Check(k), ResultOk);
  EXPECT_EQ(Lock(k)->SubDirStatus[1], 1);
  EXPECT_EQ(Lock(k)->SubDirStatus[0], 0);
  EXPECT_EQ(SubDirsToCreate, 0u);
}

// A path that would not fit is never cut: the sub-directory or file gets
// an error and nothing is planned or asked about.
TEST_F(MergedTreeTest, PathsThatDoNotFitAreErrorsNotPlans) {
  Asked(task_.get());
  task_->Options[ConfirmCopies] = 1;
  BothBases();
  std::string longName(200, 'x');
  // The parent's path in tree 2 takes 10 + 1 + 200 = 211 characters and still fits. Adding a
  // backslash and the 55 characters of the child's name makes 267, which does not.
  MemHandle deep = AddDir(Base(), DirEntryOf("XXXXXX~1", longName.c_str()),
                          {0, 1});
  ASSERT_EQ(Check(deep), ResultOk);
  std::string tail(55, 'y');
  // Present in tree 1 only, so the path that would have to be built is the one to be created in
  // tree 2.
  MemHandle child = AddDir(deep, DirEntryOf("YYYYYY~1", tail.c_str()), {0});
  ASSERT_EQ(Check(child), ResultOk);
  EXPECT_STREQ(SubDirStatusText(Lock(child), 1),
               "Cannot create sub-directory");
  EXPECT_EQ(Lock(child)->SubDirToCreate[1], 0);
  EXPECT_TRUE(responder_.SubDirQuestions().empty());
  EXPECT_EQ(SubDirsToCreate, 0u);

  AddFile(deep, FileEntryOf("ZZZZZZ~1.TXT", (tail + ".txt").c_str(), kOld),
          {0});
  ASSERT_EQ(TestFiles(deep), ResultOk);
  std::vector<FileRecord> files = Files(deep);
  ASSERT_EQ(files.size(), 1u);
  // Error 2 is the copying error. Both confirmations are on in this test, so the missing questions
  // show that the length was found out before anyone was asked.
  EXPECT_EQ(files[0].FileError, 2);
  EXPECT_EQ(responder_.UpdateQuestions(), 0);
  EXPECT_EQ(AllTaskCounts[CountErrored], 1u);
}

// A record that cannot be locked ends the decision at once with the
// routine's Ref tag.
TEST_F(MergedTreeTest, LockFailuresAreFatalWithTheirRefTags) {
  MemHandle b = MakeABOnlyInTree1();
  MemHandle spaceTwo = task_->SpaceRecord[1];
  // A zero handle makes the lock of tree 2's space record fail. The real handle is put back
  // afterwards because TearDown() has to unlock and free it.
  task_->SpaceRecord[1] = 0;
  EXPECT_EQ(Check(b), ResultFatal);
  task_->SpaceRecord[1] = spaceTwo;
  EXPECT_EQ(Lock(b)->SubDirToCreate[1], 0);

  Lock(b)->FileList = 12345;  // no such record in the store
  EXPECT_EQ(TestFiles(b), ResultFatal);
  // Puts back the empty list, so that clearing the sub-directories in TearDown() does not meet the
  // made-up index.
  Lock(b)->FileList = NoFileIndex;

  const char* tags[] = {"Ref: CheckSubDirStatus (1)",
                        "Ref: TestFilesStatus (1)"};
  // Exactly one message is expected for each failure, in the order they were provoked. This has to
  // be an ASSERT, since the loop below indexes the messages by the tags.
  ASSERT_EQ(responder_.Messages().size(), std::size(tags));
  for (std::size_t i = 0; i < std::size(tags); ++i) {
    EXPECT_NE(responder_.Messages()[i].text.find(tags[i]), std::string::npos)
        << responder_.Messages()[i].text;
  }
}

// ---------------------------------------------------------------------------
// Whole sub-directories of files, on disk

class FilesOnDiskTest : public MergedTreeTest {
 protected:
  void SetUp() override {
    // The base class has to go first: it creates task_ and fills in placeholder paths, which are
    // then replaced by the scratch directories.
    MergedTreeTest::SetUp();
    ASSERT_TRUE(scratch_.Ok()) << scratch_.Error();
    std::string one = scratch_.Path("ONE"), two = scratch_.Path("TWO");
    // snprintf would silently cut a path that is too long, and the test would then work on some
    // other directory. ONE and TWO are equally long, so measuring one of them is enough.
    ASSERT_LT(two.size(), sizeof task_->RecDir2);
    std::snprintf(task_->RecDir1, sizeof task_->RecDir1, "%s", one.c_str());
    std::snprintf(task_->RecDir2, sizeof task_->RecDir2, "%s", two.c_str());
  }
  void TearDown() override {
    // Faults injected into the file layer must not reach the clean-up below or the next test.
    filesystem_testing::ClearFaults();
    MergedTreeTest::TearDown();
  }
  // Created with the fixture object and not by SetUp(), so trees written once stay on disk while a
  // test restarts the fixture for each row.
  ScratchDir scratch_;
};

TEST_F(FilesOnDiskTest, FilesAreReachedByTheirFullNames) {
  // The 8.3 names in the records are not the disk's own, so only the full
  // names reach the files.
  ASSERT_TRUE(MakeTree(scratch_.Path("ONE"),
                       {File("Long Dir\\A long name.txt", "new").At(kNew),
                        File("Long Dir\\Only here.txt", "x").At(kOld)}));
  ASSERT_TRUE(MakeTree(scratch_.Path("TWO"),
                       {File("Long Dir\\A long name.txt", "old").At(kOld)}));
  BothBases();
  MemHandle dir = AddDir(Base(), DirEntryOf("LONGDI~9", "Long Dir"), {0, 1});
  AddFile(dir, FileEntryOf("ALONGN~9.TXT", "A long name.txt", kNew), {0});
  AddFile(dir, FileEntryOf("ALONGN~9.TXT", "A long name.txt", kOld), {1});
  AddFile(dir, FileEntryOf("ONLYHE~9.TXT", "Only here.txt", kOld), {0});
  ASSERT_EQ(Check(dir), ResultOk);
  ASSERT_EQ(TestFiles(dir), ResultOk);
  std::vector<FileRecord> files = Files(dir);
  // Three insertions give two records, because both sides of "A long name.txt" share one.
  ASSERT_EQ(files.size(), 2u);
  for (const FileRecord& f : files) {
    SCOPED_TRACE(f.FileName);
    EXPECT_EQ(f.FileError, 0);
    EXPECT_EQ(f.Exclusion, 0);
  }
  EXPECT_EQ(files[0].Direction, 1);
  EXPECT_EQ(files[1].Direction, 2);
  // An update and a new copy both count as CountCopied, so directions 1 and 2 together give 2.
  EXPECT_EQ(AllTaskCounts[CountCopied], 2u);
  EXPECT_EQ(task_->FileCounts[CountCopied], 2u);
  // The new copy's cluster went to tree 2's drive.
  EXPECT_GT(Space(1)->SpaceNeeded, 0);
}

#ifdef _WIN32
// Linux has no share modes: a file another program holds is no fault there.
TEST_F(FilesOnDiskTest, FileHeldOpenByAnotherProgramIsASharingError) {
  ASSERT_TRUE(MakeTree(scratch_.Path("ONE"), {File("held.txt", "n").At(kNew),
                                              File("free.txt", "n").At(kNew)}));
  ASSERT_TRUE(MakeTree(scratch_.Path("TWO"), {File("held.txt", "o").At(kOld),
                                              File("free.txt", "o").At(kOld)}));
  BothBases();
  for (int side = 0; side < 2; ++side) {
    PackedDateTime t = side == 0 ? kNew : kOld;
    AddFile(Base(), FileEntryOf("HELD.TXT", "held.txt", t), {side});
    AddFile(Base(), FileEntryOf("FREE.TXT", "free.txt", t), {side});
  }
  std::string held = scratch_.Path("TWO") + "\\held.txt";
  // A share mode of 0 refuses every other attempt to open the file until this handle is closed, as
  // if another program were using it.
  HANDLE open = CreateFileA(held.c_str(), GENERIC_READ, 0, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(open, INVALID_HANDLE_VALUE);
  ASSERT_EQ(Check(Base()), ResultOk);
  Result result = TestFiles(Base());
  // Closed before the result is asserted. A failed ASSERT leaves the function at once, and the
  // open handle would then keep the scratch file from being deleted.
  CloseHandle(open);
  ASSERT_EQ(result, ResultOk);
  std::vector<FileRecord> files = Files(Base());
  ASSERT_EQ(files.size(), 2u);
  // FREE.TXT was inserted after HELD.TXT but comes first, as the list is kept in name order. The
  // indices below depend on that.
  EXPECT_STREQ(files[0].FileName, "FREE.TXT");
  EXPECT_EQ(files[0].FileError, 0);
  EXPECT_EQ(files[1].FileError, 1);
  EXPECT_STREQ(FileStatusText(&files[1], 0), "Share violation in dir tree 2");
  EXPECT_EQ(AllTaskCounts[CountErrored], 1u);
  EXPECT_EQ(AllTaskCounts[CountCopied], 1u);
  ExpectTotalIsSum(AllTaskCounts, "all tasks");
}
#endif

TEST_F(FilesOnDiskTest, CancelledFileKeepsItsMarkAndIsNotCounted) {
  task_->Options[ConfirmCopies] = 1;
  ASSERT_TRUE(MakeTree(scratch_.Path("ONE"), {File("a.txt", "a").At(kOld),
                                              File("b.txt", "b").At(kOld),
                                              File("c.txt", "c").At(kOld)}));
  BothBases();
  for (const char* name : {"A.TXT", "B.TXT", "C.TXT"}) {
    std::string full(name);
    for (char& ch : full) ch = static_cast<char>(tolower(ch));
    AddFile(Base(), FileEntryOf(name, full.c_str(), kOld), {0});
  }
  // Answers are used up in the order of the questions: no for A.TXT, then cancel for B.TXT. C.TXT
  // is not reached, so it needs none.
  responder_.AnswerUpdates(ResultNo);
  responder_.AnswerUpdates(ResultCancel);
  ASSERT_EQ(Check(Base()), ResultOk);
  EXPECT_EQ(TestFiles(Base()), ResultCancel);
  std::vector<FileRecord> files = Files(Base());
  ASSERT_EQ(files.size(), 3u);
  EXPECT_STREQ(FileStatusText(&files[0], 0), "No update: user decision");
  EXPECT_STREQ(FileStatusText(&files[1], 0), "No update: user cancelled");
  EXPECT_EQ(files[2].Direction, 0);  // never reached
  EXPECT_EQ(responder_.UpdateQuestions(), 2);
  // Only A.TXT is counted, as excluded by the user. B.TXT carries its cancelled mark but adds
  // nothing to the totals, because the cancel ends the run before it is counted.
  EXPECT_EQ(AllTaskCounts[CountTotal], 1u);
  EXPECT_EQ(AllTaskCounts[CountExcludedByUser], 1u);
}

TEST_F(FilesOnDiskTest, FullDiskGivesNoRoomAndPlannedFormStays) {
  ASSERT_TRUE(MakeTree(scratch_.Path("ONE"),
                       {File("big.dat", "").At(kOld).OfSize(40960)}));
  BothBases();
  AddFile(Base(), FileEntryOf("BIG.DAT", "big.dat", kOld, AttrArchive, 40960),
          {0});
  // The file needs 40960 / 4096 = 10 clusters, so 3 are too few.
  Space(1)->FreeAtStart = 3;
  ASSERT_EQ(Check(Base()), ResultOk);
  ASSERT_EQ(TestFiles(Base()), ResultOk);
  std::vector<FileRecord> files = Files(Base());
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].FileError, 4);
  // The text still names tree 2, which it can do only because the direction of the planned copy is
  // kept beside the error.
  EXPECT_STREQ(FileStatusText(&files[0], 0), "No room in dir tree 2");
  EXPECT_NE(InsufficientSpace, 0);
  EXPECT_EQ(AllTaskCounts[CountErrored], 1u);
}

// A sub-directory of one tree that the task may not update is not planned on
// the other side either, and neither are its files.
TEST_F(FilesOnDiskTest, SpecialSubDirInOneTreeOnlyIsExcludedOnBothSides) {
  struct {
    const char* name;
    std::uint8_t attr;
    bool hiddenAllowed;
    std::uint8_t status;
    const char* text;
  } cases[] = {
      {"hidden", AttrHidden, false, 3,
       "No update: hidden or system directory"},
      {"system", AttrSystem, false, 3,
       "No update: hidden or system directory"},
      {"read-only", AttrReadOnly, false, 4, "No update: directory read-only"},
      {"read-only, hidden allowed", AttrReadOnly, true, 4,
       "No update: directory read-only"},
      {"hidden allowed", AttrHidden, true, 0, "Sub-directory needs creating"},
  };
  // A planned copy must find its source.
  ASSERT_TRUE(MakeTree(scratch_.Path("ONE"), {File("s\\x.txt", "1")}));
  ASSERT_TRUE(MakeTree(scratch_.Path("TWO"), {File("s\\x.txt", "2")}));
  // Each case runs twice, with the directory in tree 1 and then in tree 2, to show that the rule
  // does not depend on which tree holds it.
  for (const auto& k : cases) {
    for (int present = 0; present < 2; ++present) {
      SCOPED_TRACE(std::string(k.name) +
                   (present ? " in tree 2" : " in tree 1"));
      TearDown();
      SetUp();
      // Set after SetUp(), which restores the default options. Allowing hidden directories does
      // not allow read-only ones, so the fourth case still expects status 4.
      task_->Options[UpdateHiddenSubs] = k.hiddenAllowed;
      int missing = 1 - present;
      BothBases();
      MemHandle s = AddDir(Base(), DirEntryOf("S", "s", k.attr), {present});
      AddFile(s, FileEntryOf("X.TXT", "x.txt", kOld), {present});
      ASSERT_EQ(Check(s), ResultOk);
      ASSERT_EQ(TestFiles(s), ResultOk);
      SubDirRecord* record = Lock(s);
      EXPECT_EQ(record->SubDirStatus[present], k.status);
      // The missing side takes over the status of the side that exists. Without that it would be
      // planned, and the file's exclusion, which follows the written side, would not be set.
      EXPECT_EQ(record->SubDirStatus[missing], k.status);
      EXPECT_STREQ(SubDirStatusText(record, missing), k.text);
      std::vector<FileRecord> files = Files(s);
      ASSERT_EQ(files.size(), 1u);
      bool planned = k.status == 0;
      EXPECT_EQ(record->SubDirToCreate[missing], planned ? 1 : 0);
      // 6 is the exclusion a file takes from its sub-directory. The same file counts as copied
      // when the directory is planned and as excluded otherwise.
      EXPECT_EQ(files[0].Exclusion, planned ? 0 : 6);
      EXPECT_EQ(record->FileCounts[CountExcluded], planned ? 0u : 1u);
      EXPECT_EQ(record->FileCounts[CountCopied], planned ? 1u : 0u);
      EXPECT_EQ(SubDirsToCreate, planned ? 1u : 0u);
      if (!planned) {
        EXPECT_STREQ(FileStatusText(&files[0], 0),
                     "No update: sub-directory excluded");
      }
    }
  }
}

}  // namespace
