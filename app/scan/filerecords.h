// File records: one per file name of a sub-directory of a task's merged
// tree, shared by both sides, kept in one store for all tasks and linked
// into each sub-directory's list sorted by full name.
#pragma once
#include "core/platform.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "core/packeddate.h"
#include "core/results.h"
#include "services/direntry.h"

struct SubDirRecord;

// Index of a record in the store, from 1; 0 names no record.
using FileIndex = std::uint32_t;
inline constexpr FileIndex NoFileIndex = 0;
// The largest index the store hands out; 0xFFFFFFFF is left free for
// markers that share a field with an index.
inline constexpr FileIndex MaxFileIndex = 0xFFFFFFFEu;

inline constexpr int ShortNameSize = 13;

// Index 0 of each pair is tree 1, index 1 is tree 2.
struct FileRecord {
  char FileName[ShortNameSize];   // 8.3 name, upper case
  FileIndex NextFile;             // next record of the sub-directory, 0 last
  std::uint64_t FileSize[2];
  PackedDateTime FileTime[2];
  std::uint8_t FileAttr[2];
  std::uint8_t FileExists[2];
  std::int8_t Direction;          // > 0: tree 2 is written; 1 update, 2 copy
  std::uint8_t Exclusion;
  std::uint8_t FileError;
  std::uint8_t UserDecision;
  // 1 once the reconcile pass has really copied or updated the file, so
  // that only then does its text say it was done.
  std::uint8_t FileDone;
  // The tree (1 or 2) in which another program held the file when the
  // sharing test failed; 0 otherwise.
  std::uint8_t SharingTree;
  // The full name on each side, kept in the store's name pool so a record
  // stays small; read it with FileFullName. On a side where the file does not
  // exist it is the other side's name, which a copy there is given.
  std::uint32_t FullNameOffset[2];
  // The last-write time of each side as the directory search gave it, in
  // full: a copy is stamped with it, and a destination is replaced only
  // while it still has it.
  FileTicks FileWriteTime[2];
};

// Grows the store by one zero-filled record and gives its index. On failure
// shows the allocation message with `tag` and gives ResultNoMemory.
Result AddFileStruct(HWND owner, const char* tag, FileIndex* index);

// Locks the store once more and gives the address of record `index`, valid
// until the matching UnlockFileStruct. Adding records does not move others.
// ResultFatal (after the message) without a store or for an index it does
// not hold.
Result LockFileStruct(HWND owner, const char* tag, FileIndex index,
                      FileRecord** record);

// Releases one lock of the store.
Result UnlockFileStruct(HWND owner, const char* tag);

// Walks the file records of a sub-directory's list from `first`, as
// WalkRecordList walks a list of blocks: each is locked with lockTag, handed
// to visit(file), and unlocked with unlockTag before the walk goes on.
template <class Visit>
Result WalkFileList(HWND owner, const char* lockTag, const char* unlockTag,
                    FileIndex first, Visit visit) {
  for (FileIndex index = first; index != NoFileIndex;) {
    FileRecord* file = nullptr;
    Result result = LockFileStruct(owner, lockTag, index, &file);
    if (result != ResultOk) return result;
    result = visit(*file);
    if (result == ResultFatal) return result;
    index = file->NextFile;
    const Result unlocked = UnlockFileStruct(owner, unlockTag);
    if (result != ResultOk) return result;
    if (unlocked != ResultOk) return unlocked;
  }
  return ResultOk;
}

// Frees the whole store; the next AddFileStruct gives index 1.
Result DeleteFileStruct(HWND owner);

// Number of records in the store.
FileIndex FileStructCount();

// The full name of a record on one side (0 or 1); valid while the store is
// locked.
const char* FileFullName(const FileRecord* record, int side);

// The order of a file list and of a sibling chain: the full names by the
// system's string comparison without regard to case, ties between different
// names broken by their upper-cased forms. Negative, 0 or positive.
int CompareListNames(const char* fullA, const char* upperFullA,
                     const char* fullB, const char* upperFullB);

// A name's place in that order, made once, so that keeping a large list
// sorted compares bytes instead of asking the system at every comparison
// (which costs more than everything else an entry needs). Keys compare
// exactly as CompareListNames compares their names.
struct ListOrderKey {
  std::string sortKey;    // the system's sort key of the full name
  std::string upperFull;  // the full name, upper case
};

struct ListOrderLess {
  bool operator()(const ListOrderKey& a, const ListOrderKey& b) const {
    int order = a.sortKey.compare(b.sortKey);
    if (order != 0) return order < 0;
    return a.upperFull < b.upperFull;
  }
};

// Fills `key` for a full name. False when memory runs out, with `key` left
// unusable.
bool MakeListOrderKey(const char* fullName, ListOrderKey* key);
// Its two halves, for an insertion that needs the sort key only once the
// upper-cased full name has found no record to pair with.
bool MakeListSortKey(const char* fullName, std::string* sortKey);
bool MakeUpperFullName(const char* fullName, std::string* upperFull);

// The names of one sorted list (a directory's files or its sub-directories)
// with the record of each: in list order, and by upper-cased full name.
// Ids are file-record indices or sub-directory handles. Every call that adds
// gives false when memory runs out and then leaves the names as they were.
class ListNames {
 public:
  void Clear();
  // The record of the upper-cased full name; false when there is none.
  bool Find(const std::string& upperFull, std::uint32_t* id) const;
  // Adds a record that sorts after every one added so far.
  bool Append(ListOrderKey key, std::uint32_t id);
  // Adds a record in its place; *previous is the record before it, or
  // `none` when it comes first.
  bool Insert(ListOrderKey key, std::uint32_t id, std::uint32_t none,
              std::uint32_t* previous);

 private:
  using Order = std::map<ListOrderKey, std::uint32_t, ListOrderLess>;
  bool Place(ListOrderKey key, std::uint32_t id, bool last,
             std::uint32_t none, std::uint32_t* previous);

  Order order_;
  std::unordered_map<std::string, std::uint32_t> byName_;
};

// What one sub-directory's file list holds by name, so that reading a large
// directory does not walk the list for every entry. Built from the list on
// first use, and rebuilt when it is used on another list. Every insertion
// into that list while it is in use must go through it.
class FileNameIndex {
 public:
  FileNameIndex();
  ~FileNameIndex();
  FileNameIndex(const FileNameIndex&) = delete;
  FileNameIndex& operator=(const FileNameIndex&) = delete;

  // Forgets everything; the next use builds afresh.
  void Reset();

  struct Impl;

 private:
  friend Result InsertIntoFileList(HWND, SubDirRecord*, const DirEntry*, int,
                                   FileNameIndex*);
  std::unique_ptr<Impl> impl_;
};

// Records that the file of `entry` exists on `side` (0 = tree 1, 1 = tree 2)
// of the sub-directory (locked by the caller). The entry pairs with a record
// of the same full name, compared without regard to case; otherwise a new
// record goes into its sorted place. `index` may be null: a one-off index is
// then built from the list. ResultOk, ResultNoMemory (nothing changed) or
// ResultFatal.
Result InsertIntoFileList(HWND owner, SubDirRecord* subDir,
                          const DirEntry* entry, int side,
                          FileNameIndex* index);
