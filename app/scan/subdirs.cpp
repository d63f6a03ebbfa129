/*
 * Builds, walks and frees a task's merged sub-directory tree as memory blocks linked by handles,
 * and turns its records into full paths on disk. Entries read from either side pass through an
 * index of one parent's children, which either pairs them with a record from the other side or
 * tells where a new one belongs in the chain. One BackLink serves as previous sibling or parent,
 * so the walks and the clearing need neither recursion nor a parent field. Records are read and
 * changed only while locked, and links are copied out before the unlock.
 */
#include "scan/subdirs.h"

#include <cstring>
#include <new>
#include <string>

#include "core/tasks.h"
#include "core/tasktrees.h"
#include "scan/recordcodes.h"
#include "services/namecase.h"
#include "services/paths.h"

namespace {

// An entry without a long name goes by its 8.3 name, so pairing and path building always work from
// one name.
const char* EntryFullName(const DirEntry* entry) {
  return entry->FullName[0] ? entry->FullName : entry->ShortName;
}

// Touches one side only, so pairing leaves what was recorded for the other side intact. The status
// is written for links alone; otherwise it keeps its value.
void SetSubDirSide(SubDirRecord* record, const DirEntry* entry, int side) {
  record->SubDirAttr[side] = entry->Attr;
  record->SubDirTime[side] = entry->Time;
  record->SubDirExists[side] = 1;
  record->SubDirMountPoint[side] = entry->MountPoint;
  if (entry->Link) record->SubDirStatus[side] = SubDirStatusLink;
}

// A sub-directory whose path has no room: where it exists its entries
// cannot be reached, and nothing can be created in its place.
void MarkPathUnfit(SubDirRecord* record) {
  // Paths go on both sides, but only a side where the directory exists gets the error.
  // SubDirExists must therefore be set before this is called.
  for (int side = 0; side < 2; ++side) {
    record->SubDirPath[0] = record->FullPath[side][0] = '\0';
    if (record->SubDirExists[side]) record->SubDirError[side] = SubDirDiskError;
  }
}

}  // namespace

// Keyed by the lower-case 8.3 name and the full name. Siblings share their
// parent's path, so the order of their paths is the order of their names.
struct SubDirNameIndex::Impl {
  // The index is used only while built is true and both handles below still match the parent at
  // hand; otherwise it is rebuilt from the chain.
  bool built = false;
  MemHandle parent = 0;
  // The head of the chain when the index was last in step with it. A different head shows that the
  // chain was replaced or extended at the front by other means.
  MemHandle firstChild = 0;
  ListNames names;
};

// Constructor and destructor are defined here because unique_ptr can delete Impl only where Impl
// is a complete type.
SubDirNameIndex::SubDirNameIndex() = default;
SubDirNameIndex::~SubDirNameIndex() = default;

// Freed handles are reused, so a parent handle alone does not prove that the index belongs to the
// present tree. The allocation is kept for the next build.
void SubDirNameIndex::Reset() {
  if (impl_) {
    impl_->built = false;
    impl_->names.Clear();
  }
}

namespace {

// Fills the index from the parent's children as they stand.
Result BuildSubDirIndex(HWND owner, MemHandle parent,
                        const SubDirRecord* parentRecord,
                        SubDirNameIndex::Impl* impl) {
  // Cleared first, so that a build that fails halfway is not taken for a usable index and the next
  // insertion starts over.
  impl->built = false;
  impl->names.Clear();
  MemHandle current = parentRecord->FirstChild;
  while (current != 0) {
    SubDirRecord* child = nullptr;
    Result result =
        LockGlobalMemory(owner, "InsertIntoSubDirList (1)", current, &child);
    if (result != ResultOk) return result;
    ListOrderKey key;
    bool made = MakeListOrderKey(child->FullName[0], &key);
    // Taken while the child is still locked, as the pointer must not be used after the unlock.
    MemHandle next = child->NextSibling;
    result = UnlockGlobalMemory(owner, "InsertIntoSubDirList (3)", current);
    if (result != ResultOk) return result;
    // The chain is sorted, so each child goes at the end.
    if (!made || !impl->names.Append(std::move(key), current)) {
      impl->names.Clear();
      ShowAllocationError(owner, "InsertIntoSubDirList (4)");
      return ResultNoMemory;
    }
    current = next;
  }
  impl->built = true;
  impl->parent = parent;
  impl->firstChild = parentRecord->FirstChild;
  return ResultOk;
}

}  // namespace

Result InsertIntoSubDirList(HWND owner, MemHandle parent,
                            SubDirRecord* parentRecord, const DirEntry* entry,
                            int side, SubDirNameIndex* index) {
  // Without a caller's index, one is built for this call and dropped at the end, which walks all
  // the siblings each time.
  SubDirNameIndex oneOff;
  if (index == nullptr) index = &oneOff;
  if (!index->impl_) {
    index->impl_.reset(new (std::nothrow) SubDirNameIndex::Impl);
    if (!index->impl_) {
      ShowAllocationError(owner, "InsertIntoSubDirList (4)");
      return ResultNoMemory;
    }
  }
  SubDirNameIndex::Impl* impl = index->impl_.get();
  if (!impl->built || impl->parent != parent ||
      impl->firstChild != parentRecord->FirstChild) {
    Result result = BuildSubDirIndex(owner, parent, parentRecord, impl);
    if (result != ResultOk) return result;
  }

  // The 8.3 name is copied and lowered here, leaving the caller's entry unchanged, and the last
  // byte is forced to a terminator.
  char name[ShortNameSize];
  static_assert(sizeof(name) == sizeof(entry->ShortName));
  std::memcpy(name, entry->ShortName, sizeof(name));
  name[sizeof(name) - 1] = '\0';
  LowerCaseText(name);
  const char* fullName = EntryFullName(entry);
  const int other = 1 - side;

  // A path that does not fit is never cut: the record keeps no path at all,
  // which JoinSidePath refuses, so it is listed and marked but never read
  // or written.
  char path[sizeof(SubDirRecord::SubDirPath)];
  char sidePath[sizeof(SubDirRecord::FullPath[0])];
  // The parent may be spelled differently on each side. With "Docs" on side 0 and "DOCS" on side
  // 1, an entry "New" on side 0 gets a side path below "Docs" and an other path below "DOCS".
  char otherPath[sizeof(SubDirRecord::FullPath[0])];
  const bool fits =
      JoinPath(path, sizeof(path), parentRecord->SubDirPath, "", name) &&
      JoinPath(sidePath, sizeof(sidePath), parentRecord->FullPath[side], "",
               fullName) &&
      JoinPath(otherPath, sizeof(otherPath), parentRecord->FullPath[other],
               "", fullName);
  // The joins stop at the first that fails, leaving later buffers unwritten, so all three are
  // emptied together.
  if (!fits) path[0] = sidePath[0] = otherPath[0] = '\0';

  ListOrderKey key;
  // Only the upper-case name is needed to look for a partner. The sort key is made later, when a
  // new record is certain.
  if (!MakeUpperFullName(fullName, &key.upperFull)) {
    ShowAllocationError(owner, "InsertIntoSubDirList (4)");
    return ResultNoMemory;
  }

  // The same full name on the other side is the same sub-directory. Two
  // names of one directory that differ only in case are never paired:
  // both are marked on both sides, and the second gets a record of its own
  // that nothing pairs with (the index keeps the first).
  bool twin = false;
  MemHandle found = 0;
  if (impl->names.Find(key.upperFull, &found)) {
    SubDirRecord* child = nullptr;
    Result result =
        LockGlobalMemory(owner, "InsertIntoSubDirList (1)", found, &child);
    if (result != ResultOk) return result;
    // If this side is already filled, the entry is a second directory of the same reading, not the
    // partner from the other tree.
    twin = child->SubDirExists[side] != 0;
    if (twin) {
      child->SubDirError[0] = child->SubDirError[1] = SubDirErrorNameClash;
    } else {
      SetSubDirSide(child, entry, side);
      static_assert(sizeof(child->FullName[side]) == sizeof(entry->FullName));
      // Replaces the name borrowed from the other side with the real spelling: after "Data" on
      // side 0, finding "DATA" on side 1 changes FullName[1] from "Data" to "DATA".
      std::memcpy(child->FullName[side], fullName, std::strlen(fullName) + 1);
      std::memcpy(child->FullPath[side], sidePath, sizeof(sidePath));
      // Comes after SetSubDirSide, so the side just found counts as existing and gets the error
      // too.
      if (!fits || !SubDirPathFits(child)) MarkPathUnfit(child);
    }
    result = UnlockGlobalMemory(owner, "InsertIntoSubDirList (2)", found);
    // A pair is complete here, since no link changes. A twin goes on to get its own record.
    if (result != ResultOk || !twin) return result;
  }

  if (!MakeListSortKey(fullName, &key.sortKey)) {
    ShowAllocationError(owner, "InsertIntoSubDirList (4)");
    return ResultNoMemory;
  }
  // The record is allocated before the index insertion because the index stores its handle. If
  // that insertion fails, the record is freed and the chain is still untouched.
  MemHandle added = 0;
  Result result = AllocGlobalMemory(owner, "InsertIntoSubDirList (4)",
                                    sizeof(SubDirRecord), &added);
  if (result != ResultOk) return result;
  // The parent's handle stands for "no previous sibling", which is also the value BackLink needs
  // for a first child.
  MemHandle previous = parent;
  if (!impl->names.Insert(std::move(key), added, parent, &previous)) {
    FreeGlobalMemory(owner, added);
    ShowAllocationError(owner, "InsertIntoSubDirList (4)");
    return ResultNoMemory;
  }

  SubDirRecord* record = nullptr;
  result = LockGlobalMemory(owner, "InsertIntoSubDirList (5)", added, &record);
  if (result != ResultOk) return result;
  std::memcpy(record->SubDirName, name, sizeof(name));
  std::memcpy(record->SubDirPath, path, sizeof(path));
  record->SubDirLevel = static_cast<std::uint16_t>(parentRecord->SubDirLevel + 1);
  SetSubDirSide(record, entry, side);
  if (twin) record->SubDirError[0] = record->SubDirError[1] = SubDirErrorNameClash;
  // The other side gets the name and path a creation there would use.
  std::memcpy(record->FullName[side], fullName, std::strlen(fullName) + 1);
  std::memcpy(record->FullName[other], fullName, std::strlen(fullName) + 1);
  std::memcpy(record->FullPath[side], sidePath, sizeof(sidePath));
  std::memcpy(record->FullPath[other], otherPath, sizeof(otherPath));
  // Runs after the paths are copied, as it empties them, and after the clash marks, which it
  // replaces on a side that exists.
  if (!fits) MarkPathUnfit(record);
  record->BackLink = previous;

  // Links the record between its neighbours. Putting B between A and C sets B's BackLink to A, A's
  // NextSibling to B, B's NextSibling to C and C's BackLink to B.
  MemHandle next = 0;
  if (previous == parent) {
    // The parent is the caller's, already locked.
    next = parentRecord->FirstChild;
    parentRecord->FirstChild = added;
  } else {
    SubDirRecord* before = nullptr;
    result = LockGlobalMemory(owner, "InsertIntoSubDirList (6)", previous, &before);
    if (result != ResultOk) return result;
    next = before->NextSibling;
    before->NextSibling = added;
    result = UnlockGlobalMemory(owner, "InsertIntoSubDirList (7)", previous);
    if (result != ResultOk) return result;
  }
  record->NextSibling = next;
  if (next != 0) {
    SubDirRecord* after = nullptr;
    result = LockGlobalMemory(owner, "InsertIntoSubDirList (1)", next, &after);
    if (result != ResultOk) return result;
    after->BackLink = added;
    result = UnlockGlobalMemory(owner, "InsertIntoSubDirList (8)", next);
    if (result != ResultOk) return result;
  }
  // Keeps the index valid when the new record became the head; otherwise the next insertion would
  // rebuild it.
  impl->firstChild = parentRecord->FirstChild;
  return UnlockGlobalMemory(owner, "InsertIntoSubDirList (9)", added);
}

// Starts at the BackLink and ignores the record's own NextSibling, which the caller must have
// checked. If the base has children A and C, and A has child B, then B leads to A and yields C,
// while C passes A and the base and yields 0.
Result FindParentSubDirLink(HWND owner, MemHandle handle,
                            const SubDirRecord* record, MemHandle* next) {
  *next = 0;
  MemHandle came = handle;
  MemHandle back = record->BackLink;
  while (back != 0) {
    SubDirRecord* linked = nullptr;
    Result result =
        LockGlobalMemory(owner, "FindParentSubDirLink (1)", back, &linked);
    if (result != ResultOk) return result;
    // A previous sibling's NextSibling is the record walked back from; the
    // parent's is never its first child.
    if (linked->NextSibling != 0 && linked->NextSibling != came) {
      *next = linked->NextSibling;
      return UnlockGlobalMemory(owner, "FindParentSubDirLink (2)", back);
    }
    came = back;
    MemHandle further = linked->BackLink;
    result = UnlockGlobalMemory(owner, "FindParentSubDirLink (3)", back);
    if (result != ResultOk) return result;
    back = further;
  }
  return ResultOk;
}

// Tries the first child, then the next sibling, then the way back. With children A and C below the
// base and B below A, the order is base, A, B, C, then 0. *handle must name a record on entry.
Result NextSubDir(HWND owner, MemHandle* handle) {
  const MemHandle current = *handle;
  SubDirRecord* record = nullptr;
  Result result = LockGlobalMemory(owner, "NextSubDir (1)", current, &record);
  if (result != ResultOk) return result;
  if (record->FirstChild != 0) {
    *handle = record->FirstChild;
    return UnlockGlobalMemory(owner, "NextSubDir (2)", current);
  }
  if (record->NextSibling != 0) {
    *handle = record->NextSibling;
    return UnlockGlobalMemory(owner, "NextSubDir (3)", current);
  }
  MemHandle next = 0;
  result = FindParentSubDirLink(owner, current, record, &next);
  if (result != ResultOk) return result;
  *handle = next;
  return UnlockGlobalMemory(owner, next != 0 ? "NextSubDir (4)" : "NextSubDir (5)",
                            current);
}

// Goes back over the previous siblings, which share the record's level, until a lower level
// appears; that record is the parent. isLast and level describe the parent, not the record passed
// in.
Result GetNextHigherLevelSubDir(HWND owner, MemHandle handle,
                                MemHandle* ancestor, bool* isLast,
                                std::uint16_t* level) {
  *ancestor = 0;
  *isLast = true;
  *level = 0;
  SubDirRecord* record = nullptr;
  Result result =
      LockGlobalMemory(owner, "GetNextHigherLevelSubDir (1)", handle, &record);
  if (result != ResultOk) return result;
  const std::uint16_t ownLevel = record->SubDirLevel;
  if (ownLevel == 0) {
    *ancestor = handle;
    *isLast = record->NextSibling == 0;
    return UnlockGlobalMemory(owner, "GetNextHigherLevelSubDir (2)", handle);
  }
  MemHandle current = handle;
  // Each step unlocks the current record before locking the one behind it, so the loop holds one
  // lock at a time and its condition reads a locked record.
  while (record->SubDirLevel >= ownLevel) {
    MemHandle back = record->BackLink;
    result = UnlockGlobalMemory(owner, "GetNextHigherLevelSubDir (3)", current);
    if (result != ResultOk) return result;
    // The chain ended without a lower level: ancestor stays 0, isLast true and level 0.
    if (back == 0) return ResultOk;
    current = back;
    result =
        LockGlobalMemory(owner, "GetNextHigherLevelSubDir (4)", current, &record);
    if (result != ResultOk) return result;
  }
  *ancestor = current;
  *level = record->SubDirLevel;
  *isLast = record->NextSibling == 0;
  return UnlockGlobalMemory(owner, "GetNextHigherLevelSubDir (5)", current);
}

// Frees from the ends inward. With A and C below the base and B below A, the order is B, C, A,
// base. Each record goes only after everything reached through it, so no handle is lost.
Result ClearSubDirList(HWND owner, TaskRecord* task) {
  // A task whose last reset ran out of memory has no tree at all.
  MemHandle current = task->BaseSubDir;
  if (current == 0) return ResultOk;
  const char* lockTag = "ClearSubDirList (1)";
  for (;;) {
    // Down to a record with neither child nor next sibling.
    SubDirRecord* record = nullptr;
    Result result = LockGlobalMemory(owner, lockTag, current, &record);
    if (result != ResultOk) return result;
    lockTag = "ClearSubDirList (3)";
    while (record->FirstChild != 0 || record->NextSibling != 0) {
      MemHandle down =
          record->FirstChild != 0 ? record->FirstChild : record->NextSibling;
      result = UnlockGlobalMemory(owner, "ClearSubDirList (2)", current);
      if (result != ResultOk) return result;
      current = down;
      result = LockGlobalMemory(owner, lockTag, current, &record);
      if (result != ResultOk) return result;
    }
    // Must be read before the record is freed, as it is the only way back.
    MemHandle back = record->BackLink;
    result = UnlockGlobalMemory(owner, "ClearSubDirList (4)", current);
    if (result != ResultOk) return result;
    result = FreeGlobalMemory(owner, current);
    if (result != ResultOk) return result;
    if (back == 0) {
      // Handles are reused, so the task must not keep the freed one.
      task->BaseSubDir = 0;
      return ResultOk;
    }
    SubDirRecord* linked = nullptr;
    result = LockGlobalMemory(owner, "ClearSubDirList (5)", back, &linked);
    if (result != ResultOk) return result;
    // The freed handle is only compared here. If it was the next sibling, that link is cleared,
    // otherwise the child link. Without this the next descent would follow a freed handle.
    if (linked->NextSibling == current) {
      linked->NextSibling = 0;
    } else {
      linked->FirstChild = 0;
    }
    result = UnlockGlobalMemory(owner, "ClearSubDirList (6)", back);
    if (result != ResultOk) return result;
    current = back;
  }
}

// If clearing fails, no new base is allocated and the error is passed on.
Result ResetSubDirs(HWND owner, TaskRecord* task) {
  Result result = ClearSubDirList(owner, task);
  if (result != ResultOk) return result;
  MemHandle base = 0;
  result = AllocGlobalMemory(owner, "ResetSubDirs", sizeof(SubDirRecord), &base);
  task->BaseSubDir = base;
  return result;
}

namespace {

// The task list's way to the trees of this pass.
class SubDirTrees final : public TaskTrees {
 public:
  Result NewBaseSubDir(HWND owner, const char* tag, MemHandle* base) override {
    return AllocGlobalMemory(owner, tag, sizeof(SubDirRecord), base);
  }
  Result ClearTree(HWND owner, TaskRecord* task) override {
    return ClearSubDirList(owner, task);
  }
  Result ResetTree(HWND owner, TaskRecord* task) override {
    return ResetSubDirs(owner, task);
  }
  Result DeleteFileRecords(HWND owner) override {
    return DeleteFileStruct(owner);
  }
};

// Has static lifetime, because the task list is given its address and not a copy.
SubDirTrees subDirTrees;

}  // namespace

void InstallTaskTrees() { SetTaskTrees(&subDirTrees); }

Result JoinSidePath(HWND owner, const TaskRecord* task,
                    const SubDirRecord* subDir, int side, const char* name,
                    char* dest, std::size_t destSize) {
  char base[sizeof(SubDirRecord::FullName[0])];
  // The caller already holds the base record locked, so it is read directly. For other records the
  // base is locked just long enough to copy its name.
  if (subDir->SubDirLevel == 0) {
    std::memcpy(base, subDir->FullName[side], sizeof base);
  } else {
    SubDirRecord* baseRecord = nullptr;
    Result result = LockGlobalMemory(owner, "JoinSidePath (1)",
                                     task->BaseSubDir, &baseRecord);
    if (result != ResultOk) return result;
    std::memcpy(base, baseRecord->FullName[side], sizeof base);
    result = UnlockGlobalMemory(owner, "JoinSidePath (2)", task->BaseSubDir);
    if (result != ResultOk) return result;
  }
  base[sizeof base - 1] = '\0';
  // Without this check, an empty path would join as the base directory itself, and a file "a.txt"
  // of the unfit sub-directory would name "a.txt" in the base.
  if (!SubDirPathFits(subDir)) {
    dest[0] = '\0';
    return ResultStop;
  }
  // An empty name in the base record means that the directory was not resolved, so the one from
  // the task is used.
  const char* dir = base[0] ? base : TaskBaseDir(task, side);
  return JoinPath(dest, destSize, dir, subDir->FullPath[side], name)
             ? ResultOk
             : ResultStop;
}
