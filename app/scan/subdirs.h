// The merged sub-directory tree of a task: one record per sub-directory found
// in either tree, children of a parent chained in sorted order, walked in
// pre-order from the task's BaseSubDir.
#pragma once
#include "core/platform.h"

#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/filecounts.h"
#include "core/memory.h"
#include "core/packeddate.h"
#include "core/results.h"
#include "scan/filerecords.h"
#include "services/direntry.h"

struct TaskRecord;

// Index 0 of each pair is tree 1, index 1 is tree 2. A new record is
// zero-filled.
struct SubDirRecord {
  char SubDirName[ShortNameSize];  // 8.3 name, lower case; empty for the base
  char SubDirPath[MAX_PATH];       // 8.3 path below the base, lower case
  std::uint16_t SubDirLevel;       // 0 for the base
  PackedDateTime SubDirTime[2];
  std::uint8_t SubDirAttr[2];
  std::uint8_t SubDirExists[2];
  std::uint8_t SubDirToCreate[2];
  std::uint8_t SubDirStatus[2];
  std::uint8_t SubDirError[2];
  // 1 on a side where the reconcile pass really created the sub-directory,
  // so that only then does its text say it was created.
  std::uint8_t SubDirCreated[2];
  // 1 on a side where another file system is mounted on it.
  std::uint8_t SubDirMountPoint[2];
  MemHandle NextSibling;
  MemHandle FirstChild;
  MemHandle BackLink;              // previous sibling, or the parent
  FileIndex FileList;
  FileCounter SideFileCount[2];
  FileCounter NewFileCount[2];
  FileCounter FileCounts[FileCountKinds];
  // The name and the path below the base as found on each side, the names
  // every file operation uses. On a side where the sub-directory does not
  // exist: the name and path it would be created under there.
  char FullName[2][MAX_PATH];
  char FullPath[2][MAX_PATH];
};

// What one parent's children hold by name, so that reading a directory with
// many sub-directories does not walk the chain for every entry. Built from
// the chain on first use and rebuilt when used under another parent. Every
// insertion under that parent while it is in use must go through it.
class SubDirNameIndex {
 public:
  SubDirNameIndex();
  ~SubDirNameIndex();
  SubDirNameIndex(const SubDirNameIndex&) = delete;
  SubDirNameIndex& operator=(const SubDirNameIndex&) = delete;

  void Reset();

  struct Impl;

 private:
  friend Result InsertIntoSubDirList(HWND, MemHandle, SubDirRecord*,
                                     const DirEntry*, int, SubDirNameIndex*);
  std::unique_ptr<Impl> impl_;
};

// Records that the directory `entry` exists on `side` (0 = tree 1, 1 = tree
// 2) under `parent` (locked by the caller at `parentRecord`). Pairs with a
// child of the same full name, compared without regard to case; otherwise
// creates the record in its sorted place. `index` may be null. A directory
// whose path below the base would not fit MAX_PATH gets a record without
// paths (SubDirPathFits is false) and the disk-error status where it
// exists. ResultOk, ResultNoMemory (nothing changed) or ResultFatal.
Result InsertIntoSubDirList(HWND owner, MemHandle parent,
                            SubDirRecord* parentRecord, const DirEntry* entry,
                            int side, SubDirNameIndex* index);

// False for a sub-directory whose path below the base did not fit: it keeps
// no path, and JoinSidePath refuses it.
inline bool SubDirPathFits(const SubDirRecord* record) {
  return record->SubDirLevel == 0 || record->FullPath[0][0] != '\0';
}

// Replaces *handle by the next record in pre-order, or 0 after the last.
Result NextSubDir(HWND owner, MemHandle* handle);

// The record that follows the subtree ending at `handle` in pre-order: the
// next sibling of the nearest record on the way back that has one; 0 if none.
Result FindParentSubDirLink(HWND owner, MemHandle handle,
                            const SubDirRecord* record, MemHandle* next);

// The parent of `handle` (for the base: itself, level 0), whether it is the
// last of its siblings, and its level.
Result GetNextHigherLevelSubDir(HWND owner, MemHandle handle,
                                MemHandle* ancestor, bool* isLast,
                                std::uint16_t* level);

// Frees every record of the task's tree, the base included, and leaves
// BaseSubDir 0.
Result ClearSubDirList(HWND owner, TaskRecord* task);

// ClearSubDirList, then a fresh zero-filled base record in BaseSubDir.
Result ResetSubDirs(HWND owner, TaskRecord* task);

// Gives the task list these trees (SetTaskTrees): every front end calls it
// once before it makes a task.
void InstallTaskTrees();

// The full path of an entry on one side (0 = tree 1, 1 = tree 2) as it is
// spelled on disk: the task's base directory as TestBaseDirs resolved it in
// this run (kept in the base record's FullName of that side; the typed
// RecDir when it has not been resolved), the sub-directory's FullPath of
// that side and `name` (may be empty). `subDir` is locked by the caller; it
// may be the base record. ResultOk; ResultStop when the path does not fit,
// or the sub-directory's own path did not (dest is then empty); ResultFatal.
Result JoinSidePath(HWND owner, const TaskRecord* task,
                    const SubDirRecord* subDir, int side, const char* name,
                    char* dest, std::size_t destSize);
