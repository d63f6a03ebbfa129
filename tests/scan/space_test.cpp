/*
 * Checks the disk-space accounting that decides, before copying, whether planned files fit on the
 * drives they go to. The arithmetic tests call pure functions; the rest use a fixture that builds
 * drive records with made-up figures, adds files through the scan routine, plans a direction and
 * charges the file, then reads the drive record back. SpaceList, InsufficientSpace and the file
 * store are global, so the fixture empties them around each test, and loops that reuse drive
 * letters empty them per case. The later tests query real drives, mapping A: when it is absent,
 * and inject query, allocation and lock failures to check messages and leftover state.
 */
#include "scan/space.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "core/memory.h"
#include "core/tasks.h"
#include "resources/resource.h"
#include "scan/filerecords.h"
#include "scan/subdirs.h"
#include "services/filesystem.h"
#include "services/messages.h"
#include "services/namecase.h"
#include "support/disk.h"
#include "support/environment.h"
#include "support/message_responder.h"

namespace {

// Computed in 64 bits, because sizes such as 5 * GiB used below do not fit in 32.
constexpr std::uint64_t GiB = 1024ull * 1024 * 1024;
// The FileError value a file must carry after its charge was refused for lack of room.
constexpr std::uint8_t NoRoomError = 4;

// Records the copy blocks the accounting announces.
class SpaceResponder : public MessageResponder {
 public:
  // Keeps one element per call, so a test can check both the number of blocks and that a file was
  // announced exactly once or not at all.
  void AddProgressBlocks(HWND, std::uint64_t blocks) override {
    announced.push_back(blocks);
  }
  std::vector<std::uint64_t> announced;
};

// ---- Arithmetic ----

TEST(SpaceArithmetic, ClustersRoundUp) {
  struct Case {
    std::uint64_t size;
    std::uint32_t clusterSize;
    std::uint64_t clusters;
  };
  // The cases sit on both sides of a cluster boundary: 2048 bytes take 1 cluster, 2049 take 2, and
  // an empty file takes none. The sizes above 4 GiB would come out wrong if the size were cut to
  // 32 bits.
  for (const Case& c :
       {Case{10000, 2048, 5}, Case{3000, 2048, 2}, Case{5000, 2048, 3},
        Case{9000, 2048, 5}, Case{100, 2048, 1}, Case{0, 2048, 0},
        Case{2048, 2048, 1}, Case{2049, 2048, 2}, Case{5 * GiB, 4096, 1310720},
        Case{5 * GiB + 1, 4096, 1310721}}) {
    EXPECT_EQ(ClustersForSize(c.size, c.clusterSize), c.clusters)
        << c.size << " bytes on " << c.clusterSize << "-byte clusters";
  }
}

TEST(SpaceArithmetic, CopyBlocksRoundUp) {
  struct Case {
    std::uint64_t size;
    std::uint64_t blocks;
  };
  // A block is 16384 bytes here, whatever the cluster size of the drive: 16384 gives 1, 16385
  // gives 2, and 5 GiB gives 327680.
  for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{16384, 1}, Case{16385, 2},
                        Case{5 * GiB, 327680}}) {
    EXPECT_EQ(CopyBlocksForSize(c.size), c.blocks) << c.size << " bytes";
  }
}

TEST(SpaceArithmetic, DirectoryClustersBeyondTheFirst) {
  struct Case {
    std::uint32_t n;
    std::uint32_t entriesPerCluster;
    std::int32_t extra;
  };
  // The result is the clusters for n entries, rounded up, less one: 17 entries at 16 per cluster
  // need 2, so 1 is extra. With no entries it is -1, which is why the type is signed. 70000
  // entries and 65536 per cluster check values beyond 16 bits.
  for (const Case& c : {Case{0, 16, -1}, Case{1, 16, 0}, Case{16, 16, 0},
                        Case{17, 16, 1}, Case{32, 16, 1}, Case{33, 16, 2},
                        Case{70000, 16, 4374}, Case{1, 65536, 0}}) {
    EXPECT_EQ(ExtraDirectoryClusters(c.n, c.entriesPerCluster), c.extra)
        << "n = " << c.n << ", " << c.entriesPerCluster << " per cluster";
  }
}

// ---- Records, the list and charging ----

class SpaceTest : public testing::Test {
 protected:
  void SetUp() override {
    // Both stores are emptied before the baseline is taken below, so blocks left by an earlier
    // test are not counted as belonging to this one.
    ASSERT_EQ(DeleteAllSpace(nullptr), ResultOk);
    ASSERT_EQ(DeleteFileStruct(nullptr), ResultOk);
    InsufficientSpace = 0;
    blocksAtStart_ = memory_testing::LiveBlockCount();
  }

  void TearDown() override {
    // The injected faults are lifted first, so that they cannot disturb the clean-up that follows.
    memory_testing::FailNthAllocation(0);
    filesystem_testing::ClearFaults();
    EXPECT_EQ(DeleteAllSpace(nullptr), ResultOk);
    EXPECT_EQ(SpaceList, 0u);
    // Every record made by the test is gone with the list.
    EXPECT_EQ(memory_testing::LiveBlockCount(), blocksAtStart_);
    EXPECT_EQ(DeleteFileStruct(nullptr), ResultOk);
    InsufficientSpace = 0;
  }

  // A drive record with the figures a free-space query would have given.
  MemHandle MakeDrive(char letter, std::uint32_t clusterSize,
                      std::int32_t freeClusters) {
    const char drive[2] = {letter, '\0'};
    MemHandle handle = 0;
    EXPECT_EQ(AddSpace(nullptr, drive, &handle), ResultOk);
    SpaceRecord* record = nullptr;
    EXPECT_EQ(LockGlobalMemory(nullptr, "test", handle, &record), ResultOk);
    if (record != nullptr) {
      // The figures are written straight into the record instead of asking the disk, so results do
      // not depend on the machine running the test.
      record->ClusterSize = clusterSize;
      record->FreeAtStart = freeClusters;
      // A directory entry takes 32 bytes, so a 512-byte cluster holds 16 of them and a 2048-byte
      // one holds 64.
      record->EntriesPerCluster = clusterSize / 32;
    }
    EXPECT_EQ(UnlockGlobalMemory(nullptr, "test", handle), ResultOk);
    return handle;
  }

  // Hands back a copy so that the lock is released before the caller checks anything. If the lock
  // gives no record, the copy stays zeroed.
  static SpaceRecord Read(MemHandle handle) {
    SpaceRecord copy{};
    SpaceRecord* record = nullptr;
    EXPECT_EQ(LockGlobalMemory(nullptr, "test", handle, &record), ResultOk);
    if (record != nullptr) copy = *record;
    EXPECT_EQ(UnlockGlobalMemory(nullptr, "test", handle), ResultOk);
    return copy;
  }

  // The letters of the list, head first.
  static std::string Letters() {
    std::string letters;
    // A zero handle ends the list. Since a failed Read gives a zeroed record, its NextSpace is 0
    // and the walk stops instead of running on.
    for (MemHandle h = SpaceList; h != 0; h = Read(h).NextSpace) {
      letters += Read(h).DriveLetter;
    }
    return letters;
  }

  // A file of the sub-directory, read into its record by the scan routine
  // on each side where it exists (size < 0: not there).
  static FileIndex AddFile(SubDirRecord* dir, const char* name, long long size1,
                           long long size2) {
    const long long sizes[2] = {size1, size2};
    for (int side = 0; side < 2; ++side) {
      // Skipping a side is how a test says the file is missing there; a size of 0 is a real, empty
      // file and is inserted.
      if (sizes[side] < 0) continue;
      DirEntry entry{};
      std::snprintf(entry.ShortName, sizeof entry.ShortName, "%s", name);
      std::snprintf(entry.FullName, sizeof entry.FullName, "%s", name);
      entry.Size = static_cast<std::uint64_t>(sizes[side]);
      entry.Attr = AttrArchive;
      // A file present on both sides is inserted twice under the same name. The charge tests rely
      // on both sizes ending up in one record, since the old copy's clusters are taken off the new
      // copy's.
      EXPECT_EQ(InsertIntoFileList(nullptr, dir, &entry, side, nullptr),
                ResultOk);
    }
    // The insert gives no index back, so the record is looked up by name along the directory's
    // list. Names must therefore be unique within a directory in these tests.
    for (FileIndex i = dir->FileList; i != NoFileIndex;) {
      FileRecord* record = nullptr;
      EXPECT_EQ(LockFileStruct(nullptr, "test", i, &record), ResultOk);
      if (record == nullptr) return NoFileIndex;
      const bool found = std::strcmp(record->FileName, name) == 0;
      // The link is read while the record is still locked, because the pointer is not to be used
      // after the unlock.
      const FileIndex next = record->NextFile;
      EXPECT_EQ(UnlockFileStruct(nullptr, "test"), ResultOk);
      if (found) return i;
      i = next;
    }
    return NoFileIndex;
  }

  // Plans the file in `direction` and charges it; gives its record after.
  FileRecord Charge(SubDirRecord* dir, FileIndex index, std::int8_t direction,
                    Result expected = ResultOk) {
    FileRecord copy{};
    FileRecord* record = nullptr;
    EXPECT_EQ(LockFileStruct(nullptr, "test", index, &record), ResultOk);
    if (record == nullptr) return copy;
    // The sign gives the target and the magnitude the kind of copy: positive goes to tree 2,
    // negative to tree 1; 2 is a file new there, 1 an update of an existing one, 0 no copy.
    record->Direction = direction;
    EXPECT_EQ(TestEnoughSpace(nullptr, &task_, dir, record), expected);
    // Copied after the charge and before the unlock, so the caller sees what TestEnoughSpace wrote
    // into the record, such as FileError.
    copy = *record;
    EXPECT_EQ(UnlockFileStruct(nullptr, "test"), ResultOk);
    return copy;
  }

  SpaceResponder responder_;
  TaskRecord task_{};
  std::size_t blocksAtStart_ = 0;
};

TEST_F(SpaceTest, RecordsAreKeptInLetterOrderWhateverOrderTheyAreMade) {
  // The orders cover inserting before the head, between two records and after the last one.
  for (const char* order : {"CA", "AC", "ZCA", "CAZ", "ACZ", "ZAC"}) {
    SCOPED_TRACE(order);
    std::vector<MemHandle> made;
    for (const char* p = order; *p != '\0'; ++p)
      made.push_back(MakeDrive(*p, 512, 1));
    std::string sorted(order);
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(Letters(), sorted);

    for (std::size_t i = 0; i < made.size(); ++i) {
      MemHandle found = 0;
      EXPECT_EQ(FindSpace(nullptr, order[i], &found), ResultOk);
      // The handle must be the one given when the record was made, so later insertions ahead of it
      // must not replace or move it to another handle.
      EXPECT_EQ(found, made[i]) << order[i];
      const SpaceRecord record = Read(made[i]);
      EXPECT_EQ(record.EnoughSpace, 1);
      EXPECT_EQ(record.SpaceNeeded, 0);
      EXPECT_EQ(record.SpaceUsed, 0);
    }
    // These letters probe each gap in the list: '@' and '[' are the characters just before 'A' and
    // just after 'Z', the others fall between or beside the letters used.
    for (char absent : {'@', 'B', 'D', 'Y', '['}) {
      // A nonzero start value shows that FindSpace itself writes 0 for an absent drive, while
      // still returning ResultOk.
      MemHandle found = 99;
      EXPECT_EQ(FindSpace(nullptr, absent, &found), ResultOk);
      EXPECT_EQ(found, 0u) << absent;
    }
    EXPECT_EQ(DeleteAllSpace(nullptr), ResultOk);
    EXPECT_EQ(SpaceList, 0u);
    EXPECT_EQ(memory_testing::LiveBlockCount(), blocksAtStart_);
  }
}

TEST_F(SpaceTest, ChargesNewClustersLessThoseOfTheReplacedCopy) {
  struct Case {
    const char* what;
    long long destSize;  // < 0: a copy, the file is new there
    long long sourceSize;
    std::uint32_t clusterSize;
    // Clusters of the source less clusters of the copy it replaces, so it may be negative: 9000
    // bytes take 5 clusters and 100 take 1, giving -4.
    std::int32_t delta;
    // Depends on the source size alone; the replaced copy does not reduce the data to be copied.
    std::uint64_t blocks;
  };
  const Case cases[] = {
      {"new 10000 bytes", -1, 10000, 2048, 5, 1},
      {"3000 updated by 5000", 3000, 5000, 2048, 1, 1},
      {"9000 updated by 100", 9000, 100, 2048, -4, 1},
      {"new empty file", -1, 0, 2048, 0, 0},
      {"new 16384 bytes", -1, 16384, 512, 32, 1},
      {"new 16385 bytes", -1, 16385, 512, 33, 2},
      {"new file over 4 GiB", -1, static_cast<long long>(5 * GiB), 4096,
       1310720, 327680},
      {"over 4 GiB replaced by 1 byte", static_cast<long long>(5 * GiB), 1,
       4096, 1 - 1310720, 1},
  };
  for (const Case& c : cases) {
    for (int toTree2 : {1, 0}) {
      // With one drive both trees share a record, so the charge must land there once and must not
      // be cancelled or doubled by the source side.
      for (bool oneDrive : {false, true}) {
        SCOPED_TRACE(std::string(c.what) +
                     (toTree2 ? ", to tree 2" : ", to tree 1") +
                     (oneDrive ? ", one drive" : ", two drives"));
        // The destination's drive has room; the other must stay untouched.
        const MemHandle first = MakeDrive('C', c.clusterSize, 2000000);
        const MemHandle second =
            oneDrive ? first : MakeDrive('D', c.clusterSize, 2000000);
        task_.SpaceRecord[0] = first;
        task_.SpaceRecord[1] = second;
        const MemHandle dest = toTree2 ? second : first;
        const MemHandle other = toTree2 ? first : second;

        auto dir = std::make_unique<SubDirRecord>();
        // Index 0 is tree 1 and index 1 is tree 2, so source and destination swap places with the
        // direction. A destSize of -1 passes through and leaves the file missing on that side.
        const long long sizes[2] = {toTree2 ? c.sourceSize : c.destSize,
                                    toTree2 ? c.destSize : c.sourceSize};
        const FileIndex file =
            AddFile(dir.get(), "DATA.BIN", sizes[0], sizes[1]);
        const bool isNew = c.destSize < 0;
        const std::int8_t magnitude = isNew ? 2 : 1;
        responder_.announced.clear();
        const FileRecord after =
            Charge(dir.get(), file,
                   static_cast<std::int8_t>(toTree2 ? magnitude : -magnitude));

        const SpaceRecord s = Read(dest);
        EXPECT_EQ(s.SpaceNeeded, c.delta);
        EXPECT_EQ(s.SpaceUsed, c.delta);
        // The directory holds a single new entry here, which fits in its first cluster, so the
        // whole delta comes from the file's data.
        EXPECT_EQ(s.DirClusters, 0u);
        EXPECT_EQ(s.EnoughSpace, 1);
        EXPECT_EQ(after.FileError, 0);
        EXPECT_EQ(responder_.announced, std::vector<std::uint64_t>{c.blocks});
        const int destSide = toTree2 ? 1 : 0;
        EXPECT_EQ(dir->NewFileCount[destSide], isNew ? 1u : 0u);
        EXPECT_EQ(dir->NewFileCount[1 - destSide], 0u);
        if (!oneDrive) {
          EXPECT_EQ(Read(other).SpaceNeeded, 0);
          EXPECT_EQ(Read(other).SpaceUsed, 0);
        }
        EXPECT_EQ(InsufficientSpace, 0);
        EXPECT_TRUE(responder_.Messages().empty());
        // The next combination makes C and D again and reuses the file name, so both stores must
        // be empty by then.
        ASSERT_EQ(DeleteAllSpace(nullptr), ResultOk);
        ASSERT_EQ(DeleteFileStruct(nullptr), ResultOk);
      }
    }
  }
}

TEST_F(SpaceTest, FilesNotPlannedForCopyingAreNotCharged) {
  struct Case {
    const char* what;
    std::int8_t direction;
    std::uint8_t exclusion, fileError, userDecision;
  };
  // Each case has one reason not to copy: no direction, an exclusion, an earlier error or a user
  // decision. The last three keep a nonzero direction, so that the flag alone must stop the
  // charge.
  for (const Case& c :
       {Case{"up to date", 0, 0, 0, 0}, Case{"excluded", 2, 1, 0, 0},
        Case{"in error", -2, 0, 1, 0}, Case{"declined", 2, 0, 0, 1}}) {
    SCOPED_TRACE(c.what);
    // One free cluster is far too little for 100000 bytes, which need 196 clusters of 512. A file
    // charged by mistake would therefore also show up as a lack of space.
    const MemHandle drive = MakeDrive('C', 512, 1);
    task_.SpaceRecord[0] = task_.SpaceRecord[1] = drive;
    auto dir = std::make_unique<SubDirRecord>();
    const FileIndex index = AddFile(dir.get(), "BIG.DAT", 100000, -1);
    FileRecord* record = nullptr;
    ASSERT_EQ(LockFileStruct(nullptr, "test", index, &record), ResultOk);
    // The fields are set by hand because Charge sets the direction alone.
    record->Direction = c.direction;
    record->Exclusion = c.exclusion;
    record->FileError = c.fileError;
    record->UserDecision = c.userDecision;
    responder_.announced.clear();
    EXPECT_EQ(TestEnoughSpace(nullptr, &task_, dir.get(), record), ResultOk);
    // An error the file already had must survive, and none may be added to the others.
    EXPECT_EQ(record->FileError, c.fileError);
    ASSERT_EQ(UnlockFileStruct(nullptr, "test"), ResultOk);

    const SpaceRecord s = Read(drive);
    EXPECT_EQ(s.SpaceNeeded, 0);
    EXPECT_EQ(s.SpaceUsed, 0);
    EXPECT_EQ(s.EnoughSpace, 1);
    EXPECT_EQ(dir->NewFileCount[0] + dir->NewFileCount[1], 0u);
    EXPECT_TRUE(responder_.announced.empty());
    EXPECT_EQ(InsufficientSpace, 0);
    ASSERT_EQ(DeleteAllSpace(nullptr), ResultOk);
    ASSERT_EQ(DeleteFileStruct(nullptr), ResultOk);
  }
}

TEST_F(SpaceTest, DirectoryGrowthIsChargedOncePerExtraClusterOfTheDrive) {
  // 512-byte clusters hold 16 entries. Empty files, so that only the
  // directories' clusters are charged.
  const MemHandle drive = MakeDrive('C', 512, 1000);
  task_.SpaceRecord[0] = task_.SpaceRecord[1] = drive;
  auto dirs = std::make_unique<SubDirRecord[]>(3);
  // Entries already in tree 2. Added to the new files of the steps, they put the directories just
  // below, at and just above multiples of 16.
  dirs[0].SideFileCount[1] = 15;
  dirs[1].SideFileCount[1] = 16;
  dirs[2].SideFileCount[1] = 32;

  struct Step {
    int dir;
    const char* name;
    bool update;  // the file exists in tree 2 already
    std::uint32_t newFiles;
    std::uint32_t dirClusters;
  };
  // The steps build on one another. DirClusters follows the largest growth of a single directory
  // on the drive, not the sum: the first two directories need 1 extra each and the charge stays 1,
  // then the third needs 2 and adds the one missing.
  const Step steps[] = {
      {0, "A.TXT", false, 1, 0},  // n = 16: still one cluster
      {0, "B.TXT", false, 2, 1},  // n = 17: a second cluster
      {0, "C.TXT", true, 2, 1},   // an update adds no entry
      {1, "D.TXT", false, 1, 1},  // n = 17 elsewhere: already charged
      {2, "E.TXT", false, 1, 2},  // n = 33: one more
      {2, "F.TXT", false, 2, 2},  // n = 34
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    SubDirRecord* dir = &dirs[step.dir];
    // A size of 0 in tree 2 makes the step an update, -1 makes the file new there.
    const FileIndex file = AddFile(dir, step.name, 0, step.update ? 0 : -1);
    const FileRecord after = Charge(dir, file, step.update ? 1 : 2);
    EXPECT_EQ(after.FileError, 0);
    EXPECT_EQ(dir->NewFileCount[1], step.newFiles);
    EXPECT_EQ(dir->NewFileCount[0], 0u);
    const SpaceRecord s = Read(drive);
    EXPECT_EQ(s.DirClusters, step.dirClusters);
    // As the files are empty, the totals must equal the directory clusters exactly.
    EXPECT_EQ(s.SpaceNeeded, static_cast<std::int32_t>(step.dirClusters));
    EXPECT_EQ(s.SpaceUsed, static_cast<std::int32_t>(step.dirClusters));
  }
}

TEST_F(SpaceTest, AFileFitsUpToTheLastFreeClusterAndNoFurther) {
  // Ten free 2048-byte clusters; every file goes to tree 2.
  const MemHandle first = MakeDrive('A', 2048, 10);
  const MemHandle second = MakeDrive('C', 2048, 10);
  task_.SpaceRecord[0] = first;
  task_.SpaceRecord[1] = second;
  auto dir = std::make_unique<SubDirRecord>();

  struct Step {
    const char* name;
    long long destSize, sourceSize;
    bool fits;
    std::int32_t needed, used;
  };
  // SpaceNeeded counts every planned file, SpaceUsed just those that fit. ONEMORE raises needed to
  // 11 but leaves used at 10, since 10 + 1 exceeds the 10 free. SHRINK goes from 2 clusters to 1,
  // lowering both, so LAST fits again with 9 + 1 = 10. EMPTY costs nothing and fits on a full
  // drive.
  const Step steps[] = {
      {"EXACT.DAT", -1, 10 * 2048, true, 10, 10},
      {"ONEMORE.DAT", -1, 1, false, 11, 10},
      {"SHRINK.DAT", 2 * 2048, 2048, true, 10, 9},  // later files may fit
      {"LAST.DAT", -1, 2048, true, 11, 10},
      {"EMPTY.DAT", -1, 0, true, 11, 10},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    const FileIndex file =
        AddFile(dir.get(), step.name, step.sourceSize, step.destSize);
    responder_.announced.clear();
    const FileRecord after = Charge(dir.get(), file, step.destSize < 0 ? 2 : 1);
    EXPECT_EQ(after.FileError, step.fits ? 0 : NoRoomError);
    // A refused file is not going to be copied, so it must announce no blocks to the progress
    // display.
    EXPECT_EQ(responder_.announced.size(), step.fits ? 1u : 0u);
    const SpaceRecord s = Read(second);
    EXPECT_EQ(s.SpaceNeeded, step.needed);
    EXPECT_EQ(s.SpaceUsed, step.used);
  }
  // Both flags stay as the refused file left them, although files after it were accepted.
  EXPECT_EQ(InsufficientSpace, 1);
  EXPECT_EQ(Read(second).EnoughSpace, 0);
  // The source's drive is not the one written.
  EXPECT_EQ(Read(first).EnoughSpace, 1);
  EXPECT_EQ(Read(first).SpaceUsed, 0);
  EXPECT_TRUE(responder_.Messages().empty());
}

TEST_F(SpaceTest, SpaceLeftNeverFallsBelowZero) {
  struct Case {
    std::int32_t free, used, left;
  };
  // Space left is free less used, held at 0: 10 - 12 gives 0, not -2. Negative use comes from
  // files that shrink and adds room, so 10 - (-3) gives 13.
  const Case cases[] = {
      {10, 4, 6}, {10, 10, 0}, {10, 12, 0}, {10, -3, 13}, {0, 0, 0}};
  std::vector<MemHandle> drives;
  char letter = 'C';
  for (const Case& c : cases) {
    const MemHandle h = MakeDrive(letter++, 512, c.free);
    SpaceRecord* record = nullptr;
    ASSERT_EQ(LockGlobalMemory(nullptr, "test", h, &record), ResultOk);
    record->SpaceUsed = c.used;
    // An impossible value, so that a record the update skips is noticed, even where the right
    // answer is 0.
    record->SpaceLeft = -99;
    ASSERT_EQ(UnlockGlobalMemory(nullptr, "test", h), ResultOk);
    drives.push_back(h);
  }
  // One call must refresh the whole list, which is why all the drives are made before it.
  ASSERT_EQ(UpdateSpaceRemaining(nullptr), ResultOk);
  for (std::size_t i = 0; i < drives.size(); ++i) {
    EXPECT_EQ(Read(drives[i]).SpaceLeft, cases[i].left)
        << cases[i].free << " free, " << cases[i].used << " used";
  }
}

// ---- Setting up the records of a task's drives ----

// Maps a drive letter of the test prefix to a fresh directory under /tmp
// for the life of the object. A letter that is a drive already is used as
// it is and left alone.
class MappedDrive {
 public:
  explicit MappedDrive(char letter) : letter_(letter) {
    // Returning here leaves link_ empty, which tells the destructor that there is nothing of its
    // own to remove.
    if (Present()) {
      mapped_ = true;
      return;
    }
    bool set = false;
    const std::string prefix = TestEnvironment("WINEPREFIX", &set);
    // Without a prefix to put the link in, or with a path too long for the buffer, mapped_ stays
    // false and the test must check Mapped() before using the drive.
    if (!set || prefix.size() >= MAX_PATH) return;
    // The process id, cut to five digits, keeps the name short and makes a clash between test
    // processes running at once unlikely.
    std::snprintf(target_, sizeof target_, "/tmp/DXS%05lu",
                  static_cast<unsigned long>(TestProcessId() % 100000));
    // The link name needs a lower-case letter, so the constructor expects a capital: 'A' gives
    // "a:".
    std::snprintf(link_, sizeof link_, "%s/dosdevices/%c:", prefix.c_str(),
                  letter + 'a' - 'A');
    DiskMakeDir(WindowsPath(target_));
#ifdef _WIN32
    Run("Z:\\bin\\ln", std::string("ln -s ") + target_ + " " + link_);
#else
    symlink(target_, link_);
#endif
    // The link counts as made when the drive can be seen, not when the command was started, since
    // that may finish later and its result is not checked.
    mapped_ = WaitFor(true);
  }

  ~MappedDrive() {
    // An empty link_ means that the drive was there before, or that mapping was given up early;
    // either way it is left alone.
    if (link_[0] == '\0') return;
#ifdef _WIN32
    Run("Z:\\bin\\rm", std::string("rm -f ") + link_);
#else
    unlink(link_);
#endif
    // The link should be gone before its target directory is removed; the wait gives up after a
    // while, so removal is attempted in any case.
    WaitFor(false);
    DiskRemoveDir(WindowsPath(target_));
  }

  // A copy would remove the same link and directory a second time, and too early for the object
  // still in use.
  MappedDrive(const MappedDrive&) = delete;
  MappedDrive& operator=(const MappedDrive&) = delete;

  bool Mapped() const { return mapped_; }

 private:
  // Z:\ is the Unix root.
  static std::string WindowsPath(const char* unixPath) {
    // "/tmp/X" becomes "Z:\tmp\X".
    std::string path = std::string("Z:") + unixPath;
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
  }

  bool Present() const {
    // The backslash matters: "A:\" is the root of the drive, while "A:" alone means its current
    // directory.
    const char root[] = {letter_, ':', '\\', '\0'};
    return DiskExists(root);
  }

#ifdef _WIN32
  // Wine starts a Unix program for a Unix executable; its handle cannot be
  // waited on, so the caller watches for the effect instead.
  static void Run(const char* program, std::string commandLine) {
    // The command line is taken by value because CreateProcessA wants a writable buffer, which the
    // copy's data() supplies.
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (CreateProcessA(program, commandLine.data(), nullptr, nullptr, FALSE, 0,
                       nullptr, nullptr, &startup, &process)) {
      // Closing the handles does not stop the process; it just avoids leaking them.
      CloseHandle(process.hThread);
      CloseHandle(process.hProcess);
    }
  }

#endif

  // Polls until the drive has appeared or gone, up to 100 times 50 ms, about five seconds, and
  // returns false if that never happened.
  bool WaitFor(bool present) const {
    for (int i = 0; i < 100; ++i) {
      if (Present() == present) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  char letter_;
  bool mapped_ = false;
  char target_[MAX_PATH] = "";
  char link_[MAX_PATH] = "";
};

TEST_F(SpaceTest, TasksShareOneRecordPerDriveWhateverOrderTheyMeetThem) {
  MappedDrive a('A');
  ASSERT_TRUE(a.Mapped());
  // Each base directory itself is asked for its file system.
  for (const char* dir : {"C:\\DXONE", "A:\\DXTWO"}) {
    bool directory = false;
    // A directory left by an earlier run is accepted, but a plain file of that name is not.
    ASSERT_TRUE(DiskMakeDir(dir) || (DiskExists(dir, &directory) && directory))
        << dir;
  }

  struct Case {
    const char* what;
    const char* dirs[2][2];  // two tasks, two trees each
  };
  // The cases mix letter case, subdirectories and the order in which drives are first met. In all
  // of them A: and C: are the two drives used.
  const Case cases[] = {
      {"C first", {{"C:\\", "c:\\dxone"}, {"A:\\", "C:\\"}}},
      {"A first", {{"a:\\", "A:\\DXTWO"}, {"C:\\", "A:\\"}}},
      {"mixed", {{"C:\\", "A:\\"}, {"A:\\", "C:\\"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Two drives are queried once each: a third query would fail and show.
    filesystem_testing::FailNthCall(FsCall::FreeSpace, 3, 21);
    TaskRecord tasks[2]{};
    for (int t = 0; t < 2; ++t) {
      std::snprintf(tasks[t].RecDir1, sizeof tasks[t].RecDir1, "%s", c.dirs[t][0]);
      std::snprintf(tasks[t].RecDir2, sizeof tasks[t].RecDir2, "%s", c.dirs[t][1]);
      EXPECT_EQ(SetupSpaceData(nullptr, &tasks[t]), ResultOk);
    }
    EXPECT_TRUE(responder_.Messages().empty());
    // The same two records in letter order are expected, even when C is met first.
    EXPECT_EQ(Letters(), "AC");

    for (int t = 0; t < 2; ++t) {
      for (int side = 0; side < 2; ++side) {
        // The records are filed under capitals, so the letter of a path such as "c:\dxone" is
        // raised before the lookup.
        char upper[2] = {c.dirs[t][side][0], '\0'};
        UpperCaseText(upper);
        MemHandle expected = 0;
        EXPECT_EQ(FindSpace(nullptr, upper[0], &expected), ResultOk);
        EXPECT_NE(expected, 0u);
        EXPECT_EQ(tasks[t].SpaceRecord[side], expected)
            << "task " << t << " tree " << side + 1;
      }
    }

    // The figures are the drive's own.
    for (const char* root : {"A:\\", "C:\\"}) {
      std::uint32_t clusterSize = 0;
      std::uint64_t freeClusters = 0, total = 0;
      ASSERT_TRUE(DiskFreeSpace(root, &clusterSize, &freeClusters, &total));
      MemHandle handle = 0;
      ASSERT_EQ(FindSpace(nullptr, root[0], &handle), ResultOk);
      const SpaceRecord s = Read(handle);
      EXPECT_EQ(s.ClusterSize, clusterSize) << root;
      EXPECT_EQ(s.EntriesPerCluster, clusterSize / 32) << root;
      // Free space can change between the two queries on a live system, so it is checked against
      // bounds instead of for equality. The cluster size does not change and is compared exactly.
      EXPECT_GT(s.FreeAtStart, 0) << root;
      EXPECT_LE(static_cast<std::uint64_t>(s.FreeAtStart), total) << root;
      EXPECT_EQ(s.EnoughSpace, 1) << root;
      EXPECT_EQ(s.SpaceNeeded, 0) << root;
    }
    filesystem_testing::ClearFaults();
    ASSERT_EQ(DeleteAllSpace(nullptr), ResultOk);
  }
  DiskRemoveDir("C:\\DXONE");
  DiskRemoveDir("A:\\DXTWO");
}

TEST_F(SpaceTest, AFailedFreeSpaceQueryIsReportedAndRetriedAtTheUsersWord) {
  // The expected texts are built from the same resources the program uses, so a change of wording
  // does not break the test.
  char notReady[256];
  FillMessageText(notReady, sizeof notReady, LoadText(IDS_ERR_NOT_READY), "C",
                  nullptr);
  char noDrive[256];
  FillMessageText(noDrive, sizeof noDrive, LoadText(IDS_ERR_NO_DRIVE), "C",
                  nullptr);

  struct Case {
    const char* what;
    std::uint16_t error;
    unsigned failures;
    std::vector<int> answers;
    Result result;
    const char* message;
    std::size_t messages;
  };
  // The failures count from the first query on. One failure with one retry succeeds at the second
  // query; with three failures, the cancel after the second message ends it before the third is
  // reached. Error 15 gives a message that just takes OK, so no second attempt follows.
  const Case cases[] = {
      {"retried once", 21, 1, {IDRETRY}, ResultOk, notReady, 1},
      {"retried twice", 21, 2, {IDRETRY, IDRETRY}, ResultOk, notReady, 2},
      {"cancelled", 21, 1, {IDCANCEL}, ResultDriveError, notReady, 1},
      {"retried, then cancelled",
       21,
       3,
       {IDRETRY, IDCANCEL},
       ResultDriveError,
       notReady,
       2},
      {"no retry offered", 15, 1, {IDOK}, ResultDriveError, noDrive, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    responder_.Clear();
    // Answers are queued before the call, in the order in which the messages will ask for them.
    for (int answer : c.answers) responder_.Answer(answer);
    filesystem_testing::FailNthCall(FsCall::FreeSpace, 1, c.error, c.failures);
    TaskRecord task{};
    // Both trees are on C:, written in different case, so a successful setup must give both sides
    // the same record.
    std::snprintf(task.RecDir1, sizeof task.RecDir1, "%s", "c:\\windows");
    std::snprintf(task.RecDir2, sizeof task.RecDir2, "%s", "C:\\");
    EXPECT_EQ(SetupSpaceData(nullptr, &task), c.result);

    ASSERT_EQ(responder_.Messages().size(), c.messages);
    for (const ShownMessage& shown : responder_.Messages()) {
      EXPECT_EQ(shown.text, c.message);
      EXPECT_EQ(shown.caption, "Dyadex");
    }
    // The record is made before the drive is asked, and kept either way.
    EXPECT_EQ(Letters(), "C");
    EXPECT_EQ(task.SpaceRecord[0], SpaceList);
    const SpaceRecord s = Read(SpaceList);
    if (c.result == ResultOk) {
      EXPECT_EQ(task.SpaceRecord[1], SpaceList);
      EXPECT_GT(s.ClusterSize, 0u);
      EXPECT_EQ(s.EntriesPerCluster, s.ClusterSize / 32);
    } else {
      // A failure on the first tree ends the setup before the second is looked at, so that handle
      // keeps its initial 0.
      EXPECT_EQ(task.SpaceRecord[1], 0u);
      EXPECT_EQ(s.ClusterSize, 0u);
    }
    filesystem_testing::ClearFaults();
    ASSERT_EQ(DeleteAllSpace(nullptr), ResultOk);
  }
}

TEST_F(SpaceTest, FailedAllocationsEndInTheMemoryMessages) {
  const std::string allocation =
      "Internal memory allocation error.\rProcess cannot continue.\r\rRef: Add "
      "Space (3)";
  const std::string notEnough =
      "Not enough memory to run.\rDyadex cannot continue.";

  // A record of its own.
  MakeDrive('C', 512, 1);
  // The count starts here, after the C record exists, so the allocation that fails is the one for
  // A.
  memory_testing::FailNthAllocation(1);
  // Starts nonzero to show that a failed AddSpace clears the handle instead of leaving the
  // caller's old value.
  MemHandle handle = 99;
  EXPECT_EQ(AddSpace(nullptr, "A", &handle), ResultFatal);
  EXPECT_EQ(handle, 0u);
  EXPECT_EQ(Letters(), "C");
  // The failure is reported twice: first with the place it happened, then as the general stop
  // message.
  ASSERT_EQ(responder_.Messages().size(), 2u);
  EXPECT_EQ(responder_.Messages()[0].text, allocation);
  EXPECT_EQ(responder_.Messages()[1].text, notEnough);
  // The style also holds button bits, so it is masked down to the icon before comparing.
  EXPECT_EQ(responder_.Messages()[1].style & MB_ICONMASK,
            static_cast<UINT>(MB_ICONSTOP));

  // The second drive of a task: the first stays set up.
  ASSERT_EQ(DeleteAllSpace(nullptr), ResultOk);
  responder_.Clear();
  TaskRecord task{};
  std::snprintf(task.RecDir1, sizeof task.RecDir1, "%s", "C:\\");
  std::snprintf(task.RecDir2, sizeof task.RecDir2, "%s", "Z:\\tmp");
  // The first allocation serves C: and succeeds; the second, for Z:, fails. The paths must be on
  // different drives, or no second record would be wanted.
  memory_testing::FailNthAllocation(2);
  EXPECT_EQ(SetupSpaceData(nullptr, &task), ResultFatal);
  EXPECT_EQ(Letters(), "C");
  EXPECT_EQ(task.SpaceRecord[0], SpaceList);
  EXPECT_EQ(task.SpaceRecord[1], 0u);
  ASSERT_EQ(responder_.Messages().size(), 2u);
  EXPECT_EQ(responder_.Messages()[1].text, notEnough);
}

TEST_F(SpaceTest, LockFaultsNameTheirCallSite) {
  const std::string nullLock =
      "Null pointer passed to 'LockGlobalMemory'.\rDyadex cannot "
      "continue.\r\rRef: ";
  const std::string badLock =
      "Internal memory locking error.\rDyadex cannot continue.\r\rRef: ";

  const MemHandle good = MakeDrive('C', 512, 100);
  auto dir = std::make_unique<SubDirRecord>();
  const FileIndex index = AddFile(dir.get(), "NEW.TXT", 10, -1);
  // A handle that named a record once and names none now (made last, so
  // that no later allocation takes it again).
  MemHandle gone = 0;
  // Allocating and freeing at once gives a handle that is not 0 but no longer valid, which leads
  // to a different message than a null one.
  ASSERT_EQ(AllocGlobalMemory(nullptr, "test", sizeof(SpaceRecord), &gone),
            ResultOk);
  ASSERT_EQ(FreeGlobalMemory(nullptr, gone), ResultOk);

  // Routines that walk the list meet a head that names no record.
  struct ListCase {
    const char* what;
    std::function<Result()> call;
  };
  const ListCase listCases[] = {
      {"FindSpace (1)",
       [] {
         MemHandle h = 0;
         return FindSpace(nullptr, 'C', &h);
       }},
      {"Add Space (1)",
       [] {
         MemHandle h = 0;
         return AddSpace(nullptr, "D", &h);
       }},
      {"UpdateSpaceRemaining (1)",
       [] { return UpdateSpaceRemaining(nullptr); }},
      {"DeleteAllSpace (1)", [] { return DeleteAllSpace(nullptr); }},
  };
  for (const ListCase& c : listCases) {
    SCOPED_TRACE(c.what);
    responder_.Clear();
    const MemHandle saved = SpaceList;
    // The head is swapped just for the call and put back before the assertions, because a failed
    // ASSERT leaves the test at once and TearDown needs the real list to free it.
    SpaceList = gone;
    EXPECT_EQ(c.call(), ResultFatal);
    SpaceList = saved;
    ASSERT_EQ(responder_.Messages().size(), 1u);
    // The case name doubles as the reference at the end of the message, so it must match the text
    // of the call site exactly.
    EXPECT_EQ(responder_.Messages()[0].text, badLock + c.what);
  }

  // The charge meets a task whose drives are not set up.
  struct ChargeCase {
    const char* what;
    MemHandle records[2];
    std::string message;
  };
  // Tree 1's record is locked first, so a bad handle there is reported as (1); with a good one
  // there, the stale handle of tree 2 is reached and reported as (2).
  const ChargeCase chargeCases[] = {
      {"tree 1 never set up", {0, good}, nullLock + "TestEnoughSpace (1)"},
      {"tree 2 stale", {good, gone}, badLock + "TestEnoughSpace (2)"},
  };
  for (const ChargeCase& c : chargeCases) {
    SCOPED_TRACE(c.what);
    responder_.Clear();
    task_.SpaceRecord[0] = c.records[0];
    task_.SpaceRecord[1] = c.records[1];
    const FileRecord after = Charge(dir.get(), index, 2, ResultFatal);
    ASSERT_EQ(responder_.Messages().size(), 1u);
    EXPECT_EQ(responder_.Messages()[0].text, c.message);
    // A fatal lock error is not a lack of room: the file gets no error and nothing is charged to
    // the drive that is good.
    EXPECT_EQ(after.FileError, 0);
    EXPECT_EQ(Read(good).SpaceNeeded, 0);
  }
  // Neither the swapped heads nor the failed charges may have added or lost a record.
  EXPECT_EQ(Letters(), "C");
}

}  // namespace
