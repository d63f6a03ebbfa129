#include "scan/preview.h"

#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/tasks.h"
#include "core/userinterface.h"
#include "resources/resource.h"
#include "scan/filerecords.h"
#include "scan/lastrun.h"
#include "scan/recordcodes.h"
#include "scan/runstate.h"
#include "scan/space.h"
#include "scan/status.h"
#include "scan/subdirs.h"
#include "services/filesystem.h"
#include "services/messages.h"
#include "services/paths.h"

namespace {

// Reads the attributes (and, for a directory below a root, the date) of a
// base directory that exists, with the drive-error report's Retry loop.
Result ReadBaseDirEntry(HWND dialog, const char* dir, std::uint8_t* attr,
                        PackedDateTime* time) {
  // A root has no directory entry of its own to search for, so only its attributes are read and
  // its date is set to 0.
  if (IsRootDirectory(dir)) {
    while (!GetFileAttributeByte(dir, attr)) {
      if (ReportDriveError(dialog, dir).result != ResultRetry)
        return ResultDriveError;
    }
    *time = 0;
    return ResultOk;
  }
  char search[MAX_PATH];
  // Searching for "." inside the directory finds the entry of the directory itself, which carries
  // both attributes and date.
  if (!JoinPath(search, sizeof search, dir, "", ".")) return ResultDriveError;
  for (;;) {
    FindState state;
    DirEntry entry;
    bool found = FindFirstEntry(search, SearchAllEntries, &state, &entry);
    // Closed on every turn, found or not, so that a Retry starts with a new search.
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

// A side that is a link, or one whose entries could not be paired, is not
// read: nothing below it is listed, planned or written.
bool Readable(const SubDirRecord* record, int side) {
  const std::uint8_t error = record->SubDirError[side];
  return record->SubDirStatus[side] != SubDirStatusLink &&
         error != SubDirErrorNameClash && error != SubDirErrorFileOpposite;
}

// A file whose name a sub-directory of the same directory has (in the other
// tree, or in the same one under another case): neither can be paired with
// the other, so both are marked and neither is planned.
Result MarkFilesFacingDirs(HWND owner, SubDirRecord* record) {
  if (record->FirstChild == 0 || record->FileList == NoFileIndex)
    return ResultOk;
  std::unordered_set<std::string> dirNames;
  std::vector<std::pair<std::string, MemHandle>> children;
  for (MemHandle child = record->FirstChild; child != 0;) {
    SubDirRecord* childRecord = nullptr;
    Result result =
        LockGlobalMemory(owner, "ReadDirectoryFiles (1)", child, &childRecord);
    if (result != ResultOk) return result;
    std::string upper;
    const bool made = MakeUpperFullName(childRecord->FullName[0], &upper);
    const MemHandle next = childRecord->NextSibling;
    result = UnlockGlobalMemory(owner, "ReadDirectoryFiles (2)", child);
    if (result != ResultOk) return result;
    if (!made) {
      ShowAllocationError(owner, "ReadDirectoryFiles (3)");
      return ResultNoMemory;
    }
    dirNames.insert(upper);
    children.emplace_back(std::move(upper), child);
    child = next;
  }
  std::unordered_set<std::string> facing;
  for (FileIndex index = record->FileList; index != NoFileIndex;) {
    FileRecord* file = nullptr;
    Result result = LockFileStruct(owner, "ReadDirectoryFiles (4)", index, &file);
    if (result != ResultOk) return result;
    std::string upper;
    const bool made = MakeUpperFullName(FileFullName(file, 0), &upper);
    if (made && dirNames.count(upper) != 0) {
      file->FileError = FileErrorDirOpposite;
      facing.insert(upper);
    }
    index = file->NextFile;
    result = UnlockFileStruct(owner, "ReadDirectoryFiles (5)");
    if (result != ResultOk) return result;
    if (!made) {
      ShowAllocationError(owner, "ReadDirectoryFiles (3)");
      return ResultNoMemory;
    }
  }
  for (const auto& [upper, child] : children) {
    if (facing.count(upper) == 0) continue;
    SubDirRecord* childRecord = nullptr;
    Result result =
        LockGlobalMemory(owner, "ReadDirectoryFiles (1)", child, &childRecord);
    if (result != ResultOk) return result;
    childRecord->SubDirError[0] = childRecord->SubDirError[1] =
        SubDirErrorFileOpposite;
    result = UnlockGlobalMemory(owner, "ReadDirectoryFiles (2)", child);
    if (result != ResultOk) return result;
  }
  return ResultOk;
}

// The directories on the path being read, per side, each with its level:
// one met again below itself (a loop through a bind mount or a link the
// disk does not show as one) is not read a second time.
class DirsAbove {
 public:
  // Marks `record` as a link on a side where it is one of the directories
  // above it; records it for the directories below. ResultOk or
  // ResultFatal.
  Result Enter(HWND owner, const TaskRecord* task, SubDirRecord* record) {
    for (int side = 0; side < 2; ++side) {
      std::vector<Level>& path = above_[side];
      while (!path.empty() && path.back().level >= record->SubDirLevel)
        path.pop_back();
      if (!record->SubDirExists[side] ||
          record->SubDirStatus[side] == SubDirStatusLink)
        continue;
      char dir[MAX_PATH];
      const Result joined =
          JoinSidePath(owner, task, record, side, "", dir, sizeof dir);
      if (joined == ResultFatal) return joined;
      // The volume is read at the tree's top and at each mount point;
      // below, the index alone.
      const bool mount = !path.empty() && record->SubDirMountPoint[side];
      EntryIdentity identity{};
      const bool read =
          joined == ResultOk &&
          (path.empty() || mount ? ReadEntryIdentity(dir, &identity)
                                 : ReadEntryIndex(dir, &identity.Index));
      if (!read) continue;
      // Indices count within one file system, and under Wine small ones
      // share the volume number 0 and the root index: each mount point
      // starts a file system of its own, unless it shows a directory above
      // it (a bind mount), which only another file system's root could
      // match in volume and index, and not in creation time too.
      std::uint32_t fileSystem = 0;
      if (!path.empty() && !mount) {
        identity.Volume = path.back().identity.Volume;
        fileSystem = path.back().fileSystem;
      }
      bool again = false;
      for (const Level& level : path) {
        const bool alike = level.identity.Volume == identity.Volume &&
                           level.identity.Index == identity.Index;
        again = again ||
                (alike && (mount ? !level.mount ||
                                       level.identity.Created == identity.Created
                                 : level.fileSystem == fileSystem));
      }
      if (again) {
        record->SubDirStatus[side] = SubDirStatusLink;
        continue;
      }
      if (mount) fileSystem = ++mountsMet_[side];
      path.push_back({record->SubDirLevel, fileSystem, mount, identity});
    }
    return ResultOk;
  }

 private:
  struct Level {
    std::uint16_t level;
    std::uint32_t fileSystem;  // 0 the tree's own, else the nth mount met
    bool mount;
    EntryIdentity identity;
  };
  std::vector<Level> above_[2];
  std::uint32_t mountsMet_[2] = {0, 0};
};

}  // namespace

Result FindNextEntry(HWND dialog, const char* searchText, bool first,
                     FindState* state, DirEntry* entry) {
  for (bool retried = false;; retried = true) {
    bool found;
    if (first) {
      // A repeated first step opens a new search, so the state of the failed one is closed before
      // it is overwritten.
      if (retried) EndFind(state);
      found = FindFirstEntry(searchText, SearchAllEntries, state, entry);
    } else {
      // This is the two-argument overload that makes the step, not a recursive call.
      found = ::FindNextEntry(state, entry);
    }
    if (found) return ResultEntryFound;
    // The end of the listing also arrives here as a failed step. A report of ResultOk means there
    // was no drive error, so the entries have simply run out.
    DriveErrorResult report = ReportDriveError(dialog, searchText);
    if (report.result == ResultRetry) continue;
    return report.result == ResultOk ? ResultNoMoreEntries : ResultDriveError;
  }
}

Result TestBaseDirs(HWND dialog, TaskRecord* task) {
  const MemHandle base = task->BaseSubDir;
  SubDirRecord* record = nullptr;
  Result result = LockGlobalMemory(dialog, "TestBaseDirs (1)", base, &record);
  if (result != ResultOk) return result;
  for (int side = 0; side < 2; ++side) {
    result = TestDirectory(dialog, TaskBaseDir(task, side));
    if (result == ResultDirExists) {
      record->SubDirExists[side] = 1;
    } else if (result != ResultNoDir && result != ResultNoDrive) {
      if (result == ResultFatal) return result;
      Result unlocked = UnlockGlobalMemory(dialog, "TestBaseDirs (4)", base);
      return unlocked != ResultOk ? unlocked : result;
    }
  }
  // With neither tree there, or one inside the other, a run could only
  // make directories nobody has or copy a tree into itself: it plans
  // nothing for the task.
  std::uint8_t refused = 0;
  if (!record->SubDirExists[0] && !record->SubDirExists[1]) {
    refused = SubDirErrorNoBaseDirs;
  } else if (TestBaseDirsApart(task->RecDir1, task->RecDir2) != ResultOk) {
    refused = SubDirErrorBasesOverlap;
  }
  if (refused != 0) {
    record->SubDirError[0] = record->SubDirError[1] = refused;
    result = UnlockGlobalMemory(dialog, "TestBaseDirs (4)", base);
    return result != ResultOk ? result : ResultStop;
  }
  for (int side = 0; side < 2; ++side) {
    const char* dir = TaskBaseDir(task, side);
    // A side still to be created is created under the name as typed.
    ResolvePathSpelling(dir, record->FullName[side],
                        sizeof record->FullName[side]);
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
    if (!record->SubDirExists[side] || !Readable(record, side)) continue;
    GetUserInterface().ShowProgressLine(dialog, ProgressActionLine,
                                        LoadText(IDS_PROGRESS_CHECK_SUBDIR));
    char shown[MAX_PATH];
    const Result joined =
        JoinSidePath(dialog, task, record, side, "", shown, sizeof shown);
    if (joined == ResultFatal) return joined;
    if (joined == ResultOk) ShowShortPath(dialog, shown);
    char search[MAX_PATH];
    Result result = JoinSidePath(dialog, task, record, side, "*.*", search,
                                 sizeof search);
    if (result == ResultStop) {
      // Its entries cannot be reached; nothing is written into it.
      record->SubDirError[side] = SubDirDiskError;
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
      } else {
        result = InsertIntoFileList(dialog, record, &entry, side, &fileIndex);
      }
      if (result != ResultOk) break;
    }
    EndFind(&state);
    if (result != ResultOk) return result;
  }
  return MarkFilesFacingDirs(dialog, record);
}

Result ReadOneTask(HWND dialog, TaskRecord* task) {
  UserInterface& ui = GetUserInterface();
  ui.ShowProgressLine(dialog, ProgressTaskLine, task->TaskName);
  ui.ShowProgressLine(dialog, ProgressActionLine,
                      LoadText(IDS_PROGRESS_CHECK_BASE));
  Result result = TestBaseDirs(dialog, task);
  // A task refused there keeps its marked base record and plans nothing.
  if (result == ResultStop) return ResultOk;
  if (result != ResultOk) return result;
  result = SetupSpaceData(dialog, task);
  if (result != ResultOk) return result;
  result = UseLastRunOf(dialog, task);
  if (result != ResultOk) return result;

  DirsAbove dirsAbove;
  MemHandle current = task->BaseSubDir;
  while (current != 0) {
    SubDirRecord* record = nullptr;
    result = LockGlobalMemory(dialog, "ReadOneTask (3)", current, &record);
    if (result != ResultOk) return result;
    result = dirsAbove.Enter(dialog, task, record);
    if (result == ResultOk)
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
  const Result result = WalkRecordList(
      dialog, "ReadAllTasks (1)", "ReadAllTasks (2)", RootTask,
      &TaskRecord::NextTask, [dialog](TaskRecord& task, MemHandle) {
        return task.TaskDisabled == 0 ? ReadOneTask(dialog, &task) : ResultOk;
      });
  if (result != ResultOk) return result;
  return UpdateSpaceRemaining(dialog) == ResultFatal ? ResultFatal : ResultOk;
}
