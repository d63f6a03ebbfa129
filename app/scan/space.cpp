/*
 * Keeps a sorted list of cluster budgets, one per file system, and charges planned copies against
 * them. SetupSpaceData attaches a record to each side of a task and reuses a record already made,
 * so tasks on the same file system draw on one budget. TestEnoughSpace then charges file by file,
 * and UpdateSpaceRemaining turns the charges into what is left. Records are reached through memory
 * handles and locked around each access. Once DeleteAllSpace has freed the list, a handle copied
 * from it no longer names a record, so SetupSpaceData must run again before anything is charged.
 */
#include "scan/space.h"

#include <limits>

#include "core/tasks.h"
#include "core/userinterface.h"
#include "scan/filerecords.h"
#include "scan/recordcodes.h"
#include "scan/subdirs.h"
#include "services/filesystem.h"
#include "services/messages.h"
#include "services/namecase.h"
#include "services/textcopy.h"

MemHandle SpaceList = 0;
std::uint16_t InsufficientSpace = 0;

namespace {

// Bytes of one directory entry.
constexpr std::uint32_t DirEntryBytes = 32;

// Cluster figures are 32-bit; a sum of very large files must stop at the
// ends of the range rather than wrap into a figure that looks like room.
std::int32_t Clamp32(std::int64_t value) {
  // A count of 3,000,000,000 free clusters is held as 2,147,483,647; a plain cast would make it
  // negative, and nothing would seem to fit.
  if (value > std::numeric_limits<std::int32_t>::max()) {
    return std::numeric_limits<std::int32_t>::max();
  }
  if (value < std::numeric_limits<std::int32_t>::min()) {
    return std::numeric_limits<std::int32_t>::min();
  }
  return static_cast<std::int32_t>(value);
}

// The field is widened before the addition, so a figure near the limit is pinned there instead of
// overflowing. Once pinned it is no longer exact, and later changes start from the limit.
void AddClamped(std::int32_t* field, std::int64_t amount) {
  *field = Clamp32(static_cast<std::int64_t>(*field) + amount);
}

// UpperCaseText works in place on a terminated text, hence the two-character array. The list
// compares letters by plain value, so "c" and "C" must arrive as one letter.
char UpperLetter(char c) {
  char text[2] = {c, '\0'};
  UpperCaseText(text);
  return text[0];
}

// Queries the file system of a base directory until it answers or the user
// gives up on the drive-error report.
Result QueryDriveSpace(HWND owner, const char* baseDir, DriveSpace* space) {
  while (!GetDirectorySpace(baseDir, space)) {
    // Retry is the one answer that asks again; any other ends the loop as ResultDriveError.
    if (ReportDriveError(owner, baseDir).result != ResultRetry) {
      return ResultDriveError;
    }
  }
  return ResultOk;
}

// The same retry loop as QueryDriveSpace. SetupSpaceData asks for the identity first, because it
// decides whether free space has to be queried at all.
Result QueryFileSystem(HWND owner, const char* baseDir, FileSystemId* id) {
  while (!GetFileSystemId(baseDir, id)) {
    if (ReportDriveError(owner, baseDir).result != ResultRetry) {
      return ResultDriveError;
    }
  }
  return ResultOk;
}

// Serial and root must both agree. Two volumes with equal serials but different roots keep
// separate records, so their free space is not pooled.
bool SameFileSystem(const FileSystemId& a, const FileSystemId& b) {
  return a.Serial == b.Serial && CompareNames(a.Root, b.Root) == 0;
}

// A record for a file system met for the first time, after those of its
// letter. Where it is not the letter's first, every record of the letter
// is marked as sharing it.
Result MakeSpaceRecord(HWND owner, char letter, const FileSystemId& id,
                       const char* baseDir, MemHandle* handle) {
  // Looked up before AddSpace, since afterwards the new record itself would be found and a first
  // record would look shared.
  MemHandle first = 0;
  Result result = FindSpace(owner, letter, &first);
  if (result != ResultOk) return result;
  const char drive[2] = {letter, '\0'};
  result = AddSpace(owner, drive, handle);
  if (result != ResultOk) return result;
  const bool shared = first != 0;
  // For a letter already listed, the walk starts at its first record and covers the whole group,
  // which ends with the new one. Otherwise it visits just the new record. A second record for C
  // thus sets SharedLetter on both.
  for (MemHandle current = shared ? first : *handle; current != 0;) {
    SpaceRecord* record = nullptr;
    result = LockGlobalMemory(owner, "MakeSpaceRecord (1)", current, &record);
    if (result != ResultOk) return result;
    const MemHandle next = record->NextSpace;
    const bool ofLetter = record->DriveLetter[0] == letter;
    if (current == *handle) {
      record->FileSystem = id;
      CopyCut(record->BaseDir, sizeof record->BaseDir, baseDir);
    }
    if (ofLetter && shared) record->SharedLetter = 1;
    result = UnlockGlobalMemory(owner, "MakeSpaceRecord (2)", current);
    if (result != ResultOk) return result;
    // A record of another letter ends the group; it was locked just to learn this and is left
    // unchanged.
    if (!ofLetter || !shared) break;
    current = next;
  }
  return ResultOk;
}

}  // namespace

std::uint64_t ClustersForSize(std::uint64_t size, std::uint32_t clusterSize) {
  // Adding one for a remainder avoids the overflow that rounding up by addition could cause near
  // the top of the range. With 4096-byte clusters, 10000 bytes give 2 whole clusters and a
  // remainder, so 3. clusterSize must not be 0.
  return size / clusterSize + (size % clusterSize != 0 ? 1 : 0);
}

std::int32_t ExtraDirectoryClusters(std::uint32_t n,
                                    std::uint32_t entriesPerCluster) {
  // With 128 entries per cluster, 128 entries give 1 - 1 = 0 extra clusters and 129 give 2 - 1 =
  // 1. The subtraction is signed, so an empty directory gives -1 rather than wrapping.
  // entriesPerCluster must not be 0.
  const std::uint32_t whole = n / entriesPerCluster;
  const std::int64_t clusters =
      static_cast<std::int64_t>(whole) + (n % entriesPerCluster > 0 ? 1 : 0);
  return Clamp32(clusters - 1);
}

std::uint64_t CopyBlocksForSize(std::uint64_t size) {
  // 16385 bytes make 2 blocks; an empty file makes 0 and so adds nothing to the progress total.
  return ClustersForSize(size, CopyBlockSize);
}

// The sides are handled in turn, so when both base directories lie on one file system under one
// letter, the second side finds the record the first just made. Both entries then hold the same
// handle, which TestEnoughSpace relies on.
Result SetupSpaceData(HWND owner, TaskRecord* task) {
  const char* baseDirs[2] = {task->RecDir1, task->RecDir2};
  for (int side = 0; side < 2; ++side) {
    const char letter = UpperLetter(baseDirs[side][0]);
    FileSystemId id{};
    Result result = QueryFileSystem(owner, baseDirs[side], &id);
    if (result != ResultOk) return result;
    MemHandle handle = 0;
    result = FindFileSystemSpace(owner, letter, id, &handle);
    if (result != ResultOk) return result;
    // A known file system is not queried again: its FreeAtStart stays the baseline for charges
    // already made against it.
    if (handle != 0) {
      task->SpaceRecord[side] = handle;
      continue;
    }

    result = MakeSpaceRecord(owner, letter, id, baseDirs[side], &handle);
    if (result != ResultOk) return result;
    task->SpaceRecord[side] = handle;

    DriveSpace space{};
    result = QueryDriveSpace(owner, baseDirs[side], &space);
    if (result != ResultOk) return result;

    SpaceRecord* record = nullptr;
    result = LockGlobalMemory(owner, "SetupSpaceData (1)", handle, &record);
    if (result != ResultOk) return result;
    // Eight sectors of 512 bytes make a 4096-byte cluster, and so 128 entries per cluster below.
    record->ClusterSize = space.SectorsPerCluster * space.BytesPerSector;
    // The count is signed in the record; a drive with more free clusters
    // than that holds has that much room as far as a run can tell.
    record->FreeAtStart = Clamp32(space.AvailableClusters);
    record->EntriesPerCluster = record->ClusterSize / DirEntryBytes;
    result = UnlockGlobalMemory(owner, "SetupSpaceData (2)", handle);
    if (result != ResultOk) return result;
  }
  return ResultOk;
}

Result TestEnoughSpace(HWND owner, TaskRecord* task, SubDirRecord* subDir,
                       FileRecord* file) {
  // TestFilesStatus calls this after its other tests, so that a file they have ruled out takes no
  // room from those that follow.
  if (!PlannedForCopy(file)) return ResultOk;
  const int dest = WrittenSide(file);
  const int source = SourceSide(file);

  const MemHandle handles[2] = {task->SpaceRecord[0], task->SpaceRecord[1]};
  // Equal handles mean one record, which is locked once here and unlocked once at the end to keep
  // the calls paired.
  const bool shared = handles[0] == handles[1];
  SpaceRecord* records[2] = {nullptr, nullptr};
  Result result =
      LockGlobalMemory(owner, "TestEnoughSpace (1)", handles[0], &records[0]);
  if (result != ResultOk) return result;
  if (shared) {
    records[1] = records[0];
  } else {
    result =
        LockGlobalMemory(owner, "TestEnoughSpace (2)", handles[1], &records[1]);
    if (result != ResultOk) return result;
  }
  SpaceRecord* s = records[dest];

  // A new entry may make the destination directory grow by a cluster. The
  // drive counts the extra clusters it has charged, whichever directory
  // needed them.
  bool chargeDirCluster = false;
  // An overwritten file keeps its directory entry, so just a file missing from the destination can
  // enlarge the directory.
  if (file->FileExists[dest] == 0) {
    ++subDir->NewFileCount[dest];
    const std::uint32_t n =
        subDir->SideFileCount[dest] + subDir->NewFileCount[dest];
    const std::int32_t m = ExtraDirectoryClusters(n, s->EntriesPerCluster);
    if (static_cast<std::int64_t>(s->DirClusters) < m) {
      ++s->DirClusters;
      AddClamped(&s->SpaceNeeded, 1);
      chargeDirCluster = true;
    }
  }

  // Overwriting gives back the old file's clusters, so the difference is charged. At 4096 bytes
  // per cluster, replacing 10000 bytes by 5000 is 2 - 3 = -1, which returns a cluster to the
  // budget.
  const std::uint64_t oldClusters =
      file->FileExists[dest] != 0
          ? ClustersForSize(file->FileSize[dest], s->ClusterSize)
          : 0;
  const std::uint64_t newClusters =
      ClustersForSize(file->FileSize[source], s->ClusterSize);
  const std::int64_t delta = static_cast<std::int64_t>(newClusters) -
                             static_cast<std::int64_t>(oldClusters);
  // Raised whether or not the file fits, so SpaceNeeded shows the whole demand while SpaceUsed
  // holds what was accepted.
  AddClamped(&s->SpaceNeeded, delta);

  if (static_cast<std::int64_t>(s->SpaceUsed) + delta >
      static_cast<std::int64_t>(s->FreeAtStart)) {
    file->FileError = FileErrorNoRoom;
    InsufficientSpace = 1;
    s->EnoughSpace = 0;
  } else {
    AddClamped(&s->SpaceUsed, delta + (chargeDirCluster ? 1 : 0));
    // Progress follows the bytes moved, so the full source size is announced rather than the
    // cluster difference.
    GetUserInterface().AddProgressBlocks(
        owner, CopyBlocksForSize(file->FileSize[source]));
  }

  result = UnlockGlobalMemory(owner, "TestEnoughSpace (3)", handles[0]);
  if (result != ResultOk) return result;
  if (!shared) {
    result = UnlockGlobalMemory(owner, "TestEnoughSpace (4)", handles[1]);
    if (result != ResultOk) return result;
  }
  return ResultOk;
}

Result UpdateSpaceRemaining(HWND owner) {
  return WalkRecordList(
      owner, "UpdateSpaceRemaining (1)", "UpdateSpaceRemaining (2)", SpaceList,
      &SpaceRecord::NextSpace, [](SpaceRecord& record, MemHandle) {
        // SpaceUsed can be negative when updates shrink files: 500 free and -20 used leave 520.
        // The wider type keeps that difference from overflowing.
        const std::int64_t left =
            static_cast<std::int64_t>(record.FreeAtStart) - record.SpaceUsed;
        record.SpaceLeft = left > 0 ? Clamp32(left) : 0;
        return ResultOk;
      });
}

Result AddSpace(HWND owner, const char* drive, MemHandle* handle) {
  *handle = 0;
  const char letter = drive[0];

  // The list is ordered: the new record goes before the first with a
  // greater letter, or last. Walked before allocating, so that a fault on
  // the way leaves nothing behind.
  MemHandle previous = 0;
  MemHandle following = SpaceList;
  while (following != 0) {
    SpaceRecord* record = nullptr;
    Result result =
        LockGlobalMemory(owner, "Add Space (1)", following, &record);
    if (result != ResultOk) return result;
    // Equal letters are passed over, so a new C in the list A, C, D stops at D with `previous` at
    // the old C. `previous` stays 0 when the record belongs at the front.
    const bool greater = record->DriveLetter[0] > letter;
    const MemHandle next = record->NextSpace;
    result = UnlockGlobalMemory(owner, "Add Space (2)", following);
    if (result != ResultOk) return result;
    if (greater) break;
    previous = following;
    following = next;
  }

  MemHandle added = 0;
  if (AllocGlobalMemory(owner, "Add Space (3)", sizeof(SpaceRecord), &added) !=
      ResultOk) {
    ShowNotEnoughMemory(owner);
    return ResultFatal;
  }
  SpaceRecord* record = nullptr;
  Result result = LockGlobalMemory(owner, "Add Space (4)", added, &record);
  if (result != ResultOk) return result;
  record->DriveLetter[0] = letter;
  record->DriveLetter[1] = '\0';
  record->EnoughSpace = 1;
  // Set before anything points to the new record, so the rest of the list is never cut off.
  record->NextSpace = following;
  result = UnlockGlobalMemory(owner, "Add Space (5)", added);
  if (result != ResultOk) return result;

  if (previous == 0) {
    SpaceList = added;
  } else {
    SpaceRecord* before = nullptr;
    result = LockGlobalMemory(owner, "Add Space (6)", previous, &before);
    if (result != ResultOk) return result;
    before->NextSpace = added;
    result = UnlockGlobalMemory(owner, "Add Space (7)", previous);
    if (result != ResultOk) return result;
  }
  *handle = added;
  return ResultOk;
}

// Gives the first record of the letter's group. A miss is also ResultOk, so a caller must test the
// handle as well as the result.
Result FindSpace(HWND owner, char letter, MemHandle* handle) {
  *handle = 0;
  for (MemHandle current = SpaceList; current != 0;) {
    SpaceRecord* record = nullptr;
    Result result = LockGlobalMemory(owner, "FindSpace (1)", current, &record);
    if (result != ResultOk) return result;
    const char found = record->DriveLetter[0];
    const MemHandle next = record->NextSpace;
    result = UnlockGlobalMemory(owner, "FindSpace (2)", current);
    if (result != ResultOk) return result;
    if (found == letter) {
      *handle = current;
      return ResultOk;
    }
    // Ordered by letter: nothing further on can match.
    if (found > letter) return ResultOk;
    current = next;
  }
  return ResultOk;
}

// Starts at FindSpace's answer and goes on while the letter stays the same; the list order keeps
// such records adjacent.
Result FindFileSystemSpace(HWND owner, char letter, const FileSystemId& id,
                           MemHandle* handle) {
  *handle = 0;
  MemHandle current = 0;
  Result result = FindSpace(owner, letter, &current);
  while (result == ResultOk && current != 0) {
    SpaceRecord* record = nullptr;
    result =
        LockGlobalMemory(owner, "FindFileSystemSpace (1)", current, &record);
    if (result != ResultOk) return result;
    const bool ofLetter = record->DriveLetter[0] == letter;
    const bool same = ofLetter && SameFileSystem(record->FileSystem, id);
    const MemHandle next = record->NextSpace;
    result = UnlockGlobalMemory(owner, "FindFileSystemSpace (2)", current);
    // Leaves on a failed unlock and at the end of the letter's group alike; in the second case the
    // result is ResultOk with *handle still 0.
    if (result != ResultOk || !ofLetter) return result;
    if (same) {
      *handle = current;
      return ResultOk;
    }
    current = next;
  }
  return result;
}

void SpaceRecordName(const SpaceRecord& record, char* dest,
                     std::size_t destSize) {
  if (record.SharedLetter != 0) {
    CopyCut(dest, destSize, record.BaseDir);
    return;
  }
  const char drive[3] = {record.DriveLetter[0], ':', '\0'};
  CopyCut(dest, destSize, drive);
}

Result DeleteAllSpace(HWND owner) {
  while (SpaceList != 0) {
    const MemHandle current = SpaceList;
    SpaceRecord* record = nullptr;
    Result result =
        LockGlobalMemory(owner, "DeleteAllSpace (1)", current, &record);
    if (result != ResultOk) return result;
    // The successor is read before the record is freed. SpaceList moves on after the free has
    // succeeded, so an early return leaves it at the record where the work stopped.
    const MemHandle next = record->NextSpace;
    result = UnlockGlobalMemory(owner, "DeleteAllSpace (2)", current);
    if (result != ResultOk) return result;
    // Shows the freeing message itself.
    if (FreeGlobalMemory(owner, current) != ResultOk) return ResultFatal;
    SpaceList = next;
  }
  return ResultOk;
}
