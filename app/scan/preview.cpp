#include "scan/preview.h"

#include <cstring>

#include "core/masks.h"
#include "core/tasks.h"
#include "core/userinterface.h"
#include "reconcile/copy.h"
#include "reconcile/space.h"
#include "resources/resource.h"
#include "scan/filerecords.h"
#include "scan/runstate.h"
#include "scan/status.h"
#include "scan/subdirs.h"
#include "services/messages.h"
#include "services/paths.h"

namespace {

const char* BaseDir(const TaskRecord* task, int side) {
  return side == 0 ? task->RecDir1 : task->RecDir2;
}

// The base directory as the disk spells it, so that no call of the run pays
// for a case that differs from the disk's. Of a directory still to be made,
// the part that exists is resolved and the rest kept as typed.
void ResolveBaseDir(const char* typed, char* dest, std::size_t destSize) {
  const std::size_t length = std::strlen(typed);
  char head[MAX_PATH];
  if (length >= sizeof head || length >= destSize) {
    dest[0] = '\0';
    return;
  }
  // From the whole path back to the root, component by component; a root
  // keeps its backslash.
  std::size_t cut = length;
  for (;;) {
    std::memcpy(head, typed, cut);
    head[cut] = '\0';
    const DWORD got = GetLongPathNameA(head, dest, static_cast<DWORD>(destSize));
    const char* rest = typed + cut;
    if (*rest == '\\') ++rest;
    if (got > 0 && got < destSize && JoinPath(dest, destSize, dest, "", rest)) break;
    std::size_t previous = cut;
    while (previous > 0 && (previous >= cut || typed[previous] != '\\')) --previous;
    if (previous == 0) {
      std::memcpy(dest, typed, length + 1);
      break;
    }
    const std::size_t next = previous == 2 ? 3 : previous;
    if (next >= cut) {
      std::memcpy(dest, typed, length + 1);
      break;
    }
    cut = next;
  }
  CharUpperBuffA(dest, 1);  // the drive letter
}

// Reads the attributes (and, for a directory below a root, the date) of a
// base directory that exists, with the drive-error report's Retry loop.
Result ReadBaseDirEntry(HWND dialog, const char* dir, std::uint8_t* attr,
                        PackedDateTime* time) {
  if (IsRootDirectory(dir)) {
    while (!GetFileAttributeByte(dir, attr)) {
      if (ReportDriveError(dialog, dir).result != ResultRetry)
        return ResultDriveError;
    }
    *time = 0;
    return ResultOk;
  }
  char search[MAX_PATH];
  if (!JoinPath(search, sizeof search, dir, "", ".")) return ResultDriveError;
  for (;;) {
    FindState state;
    DirEntry entry;
    bool found = FindFirstEntry(search, SearchAllEntries, &state, &entry);
    EndFind(&state);
    if (found) {
      *attr = entry.Attr;
      *time = entry.Time;
      return ResultOk;
    }
    if (ReportDriveError(dialog, search).result != ResultRetry)
      return ResultDriveError;
  }
}

// "." and "..", and a staging directory of the copies, which with what it
// holds is never shown, counted or copied.
bool IsSkippedEntry(const DirEntry& entry) {
  const char* name = entry.FullName[0] ? entry.FullName : entry.ShortName;
  return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0 ||
         ((entry.Attr & AttrDirectory) && IsStagingDirName(name));
}

// Walks one mask set until a node matches the sub-directory's path (and,
// with a file name, the file); with `starOnly` a node counts only when its
// file mask is exactly "*". Tags are the caller's lock and unlock tags.
Result FindMatchingMask(HWND owner, MemHandle first, const char* path,
                        const char* fileName, bool starOnly,
                        const char* lockTag, const char* unlockTag,
                        bool* matched) {
  *matched = false;
  MemHandle node = first;
  while (node != 0) {
    MaskStruct* mask = nullptr;
    char* text = nullptr;
    Result result = LockMaskStruct(owner, lockTag, node, &mask, &text);
    if (result != ResultOk) return result;
    const char* fileMask = text + mask->FileMaskOffset;
    bool match = MatchMask(text, path, 0) == ResultMatch;
    if (match && starOnly) match = std::strcmp(fileMask, "*") == 0;
    if (match && fileName != nullptr)
      match = MatchMask(fileMask, fileName, 1) == ResultMatch;
    const MemHandle next = mask->NextMask;
    const MemHandle maskText = mask->MaskText;
    result = UnlockMaskStruct(owner, unlockTag, node, maskText);
    if (result != ResultOk) return result;
    if (match) {
      *matched = true;
      return ResultOk;
    }
    node = next;
  }
  return ResultOk;
}

}  // namespace

Result JoinSidePath(HWND owner, const TaskRecord* task,
                    const SubDirRecord* subDir, int side, const char* name,
                    char* dest, std::size_t destSize) {
  char base[sizeof(SubDirRecord::FullName[0])];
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
  const char* dir = base[0] ? base : BaseDir(task, side);
  return JoinPath(dest, destSize, dir, subDir->FullPath[side], name)
             ? ResultOk
             : ResultStop;
}

Result FindNextEntry(HWND dialog, const char* searchText, bool first,
                     FindState* state, DirEntry* entry) {
  for (bool retried = false;; retried = true) {
    bool found;
    if (first) {
      if (retried) EndFind(state);
      found = FindFirstEntry(searchText, SearchAllEntries, state, entry);
    } else {
      found = ::FindNextEntry(state, entry);
    }
    if (found) return ResultEntryFound;
    DriveErrorResult report = ReportDriveError(dialog, searchText);
    if (report.result == ResultRetry) continue;
    return report.result == ResultOk ? ResultNoMoreEntries : ResultDriveError;
  }
}

Result TestDirMaskExclusions(HWND owner, const TaskRecord* task,
                             SubDirRecord* subDir) {
  bool included = false;
  Result result = FindMatchingMask(
      owner, task->MaskList[IncludeSet], subDir->SubDirPath, nullptr, false,
      "TestDirMaskExclusions (1)", "TestDirMaskExclusions (2)", &included);
  if (result != ResultOk) return result;
  bool excluded = !included;
  if (!excluded) {
    result = FindMatchingMask(owner, task->MaskList[ExcludeSet],
                              subDir->SubDirPath, nullptr, true,
                              "TestDirMaskExclusions (3)",
                              "TestDirMaskExclusions (4)", &excluded);
    if (result != ResultOk) return result;
  }
  if (!excluded) return ResultOk;
  for (std::uint8_t& status : subDir->SubDirStatus) {
    if (status == 0) status = 2;
  }
  return ResultDirExcluded;
}

Result TestFileMaskExclusions(HWND owner, const TaskRecord* task,
                              const SubDirRecord* subDir, FileRecord* file) {
  if (file->Exclusion != 0) return ResultOk;
  file->Exclusion = 2;
  bool matched = false;
  Result result = FindMatchingMask(
      owner, task->MaskList[IncludeSet], subDir->SubDirPath, file->FileName,
      false, "TestFileMaskExclusions (1)", "TestFileMaskExclusions (2)",
      &matched);
  if (result != ResultOk || !matched) return result;
  file->Exclusion = 0;
  result = FindMatchingMask(
      owner, task->MaskList[ExcludeSet], subDir->SubDirPath, file->FileName,
      false, "TestFileMaskExclusions (3)", "TestFileMaskExclusions (4)",
      &matched);
  if (result != ResultOk) return result;
  if (matched) file->Exclusion = 2;
  return ResultOk;
}

Result TestBaseDirs(HWND dialog, TaskRecord* task) {
  const MemHandle base = task->BaseSubDir;
  SubDirRecord* record = nullptr;
  Result result = LockGlobalMemory(dialog, "TestBaseDirs (1)", base, &record);
  if (result != ResultOk) return result;
  for (int side = 0; side < 2; ++side) {
    result = TestDirectory(dialog, BaseDir(task, side));
    if (result == ResultDirExists) {
      record->SubDirExists[side] = 1;
    } else if (result != ResultNoDir && result != ResultNoDrive) {
      if (result == ResultFatal) return result;
      Result unlocked = UnlockGlobalMemory(dialog, "TestBaseDirs (4)", base);
      return unlocked != ResultOk ? unlocked : result;
    }
  }
  for (int side = 0; side < 2; ++side) {
    const char* dir = BaseDir(task, side);
    // A side still to be created is created under the name as typed.
    ResolveBaseDir(dir, record->FullName[side], sizeof record->FullName[side]);
    if (!record->SubDirExists[side]) continue;
    result = ReadBaseDirEntry(dialog, dir, &record->SubDirAttr[side],
                              &record->SubDirTime[side]);
    if (result != ResultOk) {
      Result unlocked = UnlockGlobalMemory(
          dialog, IsRootDirectory(dir) ? "TestBaseDirs (2)" : "TestBaseDirs (3)",
          base);
      return unlocked != ResultOk ? unlocked : result;
    }
  }
  return UnlockGlobalMemory(dialog, "TestBaseDirs (4)", base);
}

Result ReadDirectoryFiles(HWND dialog, TaskRecord* task, MemHandle subDir,
                          SubDirRecord* record) {
  // One index per list read, so that a large directory costs per entry what
  // a small one does.
  FileNameIndex fileIndex;
  SubDirNameIndex subDirIndex;
  const bool walkSubDirs = task->Options[BackupSubs] != 0;
  for (int side = 0; side < 2; ++side) {
    if (!record->SubDirExists[side]) continue;
    GetUserInterface().ShowProgressLine(dialog, ProgressActionLine,
                                        LoadText(IDS_PROGRESS_CHECK_SUBDIR));
    char shown[MAX_PATH];
    if (JoinPath(shown, sizeof shown, BaseDir(task, side), record->SubDirPath,
                 "")) {
      ShowShortPath(dialog, shown);
    }
    char search[MAX_PATH];
    Result result = JoinSidePath(dialog, task, record, side, "*.*", search,
                                 sizeof search);
    if (result == ResultStop) {
      // Its entries cannot be reached; nothing is written into it.
      record->SubDirError[side] = 2;
      continue;
    }
    if (result != ResultOk) return result;

    FindState state;
    state.Search = INVALID_HANDLE_VALUE;
    state.Formed = nullptr;
    state.FormedCount = 0;
    bool first = true;
    for (;;) {
      GetUserInterface().PumpMessages(dialog);
      if (CancelRequested) {
        result = ResultCancel;
        break;
      }
      DirEntry entry;
      result = FindNextEntry(dialog, search, first, &state, &entry);
      first = false;
      if (result == ResultNoMoreEntries) {
        result = ResultOk;
        break;
      }
      if (result != ResultEntryFound) break;
      if (IsSkippedEntry(entry)) continue;
      if (entry.Attr & AttrDirectory) {
        if (!walkSubDirs) continue;
        result = InsertIntoSubDirList(dialog, subDir, record, &entry, side,
                                      &subDirIndex);
        // A sub-directory whose path would not fit has no record to mark.
        if (result == ResultStop) result = ResultOk;
      } else {
        result = InsertIntoFileList(dialog, record, &entry, side, &fileIndex);
      }
      if (result != ResultOk) break;
    }
    EndFind(&state);
    if (result != ResultOk) return result;
  }
  return ResultOk;
}

Result ReadOneTask(HWND dialog, TaskRecord* task) {
  UserInterface& ui = GetUserInterface();
  ui.ShowProgressLine(dialog, ProgressTaskLine, task->TaskName);
  ui.ShowProgressLine(dialog, ProgressActionLine,
                      LoadText(IDS_PROGRESS_CHECK_BASE));
  Result result = TestBaseDirs(dialog, task);
  if (result != ResultOk) return result;
  result = SetupSpaceData(dialog, task);
  if (result != ResultOk) return result;

  MemHandle current = task->BaseSubDir;
  while (current != 0) {
    SubDirRecord* record = nullptr;
    result = LockGlobalMemory(dialog, "ReadOneTask (3)", current, &record);
    if (result != ResultOk) return result;
    result = CheckSubDirStatus(dialog, task, current, record);
    if (result == ResultOk)
      result = ReadDirectoryFiles(dialog, task, current, record);
    if (result == ResultOk)
      result = TestFilesStatus(dialog, task, current, record);
    if (result == ResultFatal) return result;
    Result unlocked = UnlockGlobalMemory(dialog, "ReadOneTask (4)", current);
    if (result != ResultOk) return result;
    if (unlocked != ResultOk) return unlocked;
    if (task->Options[BackupSubs] == 0) break;
    result = NextSubDir(dialog, &current);
    if (result != ResultOk) return result;
  }
  return ResultOk;
}

Result ReadAllTasks(HWND dialog) {
  MemHandle handle = RootTask;
  while (handle != 0) {
    TaskRecord* task = nullptr;
    Result result = LockGlobalMemory(dialog, "ReadAllTasks (1)", handle, &task);
    if (result != ResultOk) return result;
    if (task->TaskDisabled == 0) {
      result = ReadOneTask(dialog, task);
      if (result == ResultFatal) return result;
    }
    const MemHandle next = task->NextTask;
    Result unlocked = UnlockGlobalMemory(dialog, "ReadAllTasks (2)", handle);
    if (result != ResultOk) return result;
    if (unlocked != ResultOk) return unlocked;
    handle = next;
  }
  return UpdateSpaceRemaining(dialog) == ResultFatal ? ResultFatal : ResultOk;
}
