// Drive-space accounting: one record per file system met in a run (per
// drive letter where a letter holds one), shared by every task whose trees
// lie on it, counted in allocation clusters. The preview pass charges each
// planned copy to its destination drive and marks a file that does not fit;
// the figures stay until the next run begins.
#pragma once
#include "core/platform.h"

#include <cstdint>

#include "core/memory.h"
#include "core/results.h"
#include "services/filesystem.h"

struct TaskRecord;
struct SubDirRecord;
struct FileRecord;

// One drive used by the run. A new record is zero-filled apart from
// DriveLetter, EnoughSpace, ClusterSize, FreeAtStart and EntriesPerCluster.
struct SpaceRecord {
  char DriveLetter[2];        // upper case, then a terminator
  std::uint32_t ClusterSize;  // bytes per cluster
  std::int32_t FreeAtStart;   // free clusters when first met
  std::int32_t SpaceNeeded;   // net clusters of all planned copies
  std::int32_t SpaceUsed;     // clusters charged for copies that fit
  std::int32_t SpaceLeft;     // FreeAtStart - SpaceUsed, never below 0
  // 32-bit: a 2 MiB cluster holds 65536 entries, and a directory of many
  // thousand files needs more extra clusters than 16 bits count.
  std::uint32_t EntriesPerCluster;  // ClusterSize / 32
  std::uint32_t DirClusters;        // extra directory clusters charged
  std::uint16_t EnoughSpace;        // 1 until something did not fit
  MemHandle NextSpace;              // 0 at the end
  // The file system it stands for, and the first base directory that met
  // it, which names the record where another record has the same letter
  // (SharedLetter 1).
  FileSystemId FileSystem;
  char BaseDir[MAX_PATH];
  std::uint16_t SharedLetter;
};

// Head of the list, ordered by ascending drive letter (the records of one
// letter in the order met); 0 when empty.
extern MemHandle SpaceList;

// Set when anything of a run did not fit; cleared when a run starts.
extern std::uint16_t InsufficientSpace;

// The unit of copying and of the progress bar.
inline constexpr std::uint32_t CopyBlockSize = 16384;

// Clusters a file of `size` bytes occupies: the size divided by the cluster
// size, rounded up (0 for an empty file).
std::uint64_t ClustersForSize(std::uint64_t size, std::uint32_t clusterSize);

// Clusters a directory of n entries needs beyond its first; -1 for none.
std::int32_t ExtraDirectoryClusters(std::uint32_t n,
                                    std::uint32_t entriesPerCluster);

// 16384-byte blocks a copy of `size` bytes moves, rounded up.
std::uint64_t CopyBlocksForSize(std::uint64_t size);

// Finds or makes the space records of the file systems that hold the task's
// two base directories and stores their handles in the task's SpaceRecord;
// a new record is given the free space of the base directory itself. A
// failed query goes to the drive-error report; Retry asks again. ResultOk,
// ResultDriveError or ResultFatal.
Result SetupSpaceData(HWND owner, TaskRecord* task);

// Charges the planned copy of `file` (of sub-directory `subDir`, both locked
// by the caller) to its destination drive, with the directory's growth, and
// announces its copy blocks; or, when it does not fit, gives it FileError 4
// and sets InsufficientSpace. Files not planned for copying are left alone.
// ResultOk or ResultFatal.
Result TestEnoughSpace(HWND owner, TaskRecord* task, SubDirRecord* subDir,
                       FileRecord* file);

// Computes SpaceLeft of every record. ResultOk or ResultFatal.
Result UpdateSpaceRemaining(HWND owner);

// Makes a record for `drive` (its first character is the letter) and links
// it in letter order. ResultOk or ResultFatal (after the message).
Result AddSpace(HWND owner, const char* drive, MemHandle* handle);

// The record of a drive letter, or 0 in *handle. ResultOk or ResultFatal.
Result FindSpace(HWND owner, char letter, MemHandle* handle);

// The record of a file system under a drive letter, or 0 in *handle.
// ResultOk or ResultFatal.
Result FindFileSystemSpace(HWND owner, char letter, const FileSystemId& id,
                           MemHandle* handle);

// What names a record where people read it: "C:", or its base directory
// where the letter alone would not tell it from another record.
void SpaceRecordName(const SpaceRecord& record, char* dest,
                     std::size_t destSize);

// Frees every record and leaves SpaceList 0. ResultOk or ResultFatal.
Result DeleteAllSpace(HWND owner);
