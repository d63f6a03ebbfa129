/*
 * Decides what a run will do with each sub-directory and file, stores the decision as codes in the
 * records, and turns those codes into display text. CheckSubDirStatus settles a directory first,
 * because TestFilesStatus passes the directory's marks on to its files. Each file then goes
 * through a fixed chain of tests, from dates and attributes through masks and consent to disk
 * space, and is counted for its directory, its task and the run. Creating a directory and copying
 * a file draw on the same space records, so the order of the calls affects what still fits.
 */
#include "scan/status.h"

#include <cstring>
#include <initializer_list>
#include <iterator>
#include <string>

#include "core/eventlog.h"
#include "core/masks.h"
#include "core/tasks.h"
#include "core/userinterface.h"
#include "resources/resource.h"
#include "scan/consent.h"
#include "scan/lastrun.h"
#include "scan/recordcodes.h"
#include "scan/space.h"
#include "services/direntry.h"
#include "services/filesystem.h"
#include "services/messages.h"
#include "services/paths.h"

// Totals over all tasks of a run. CountInto just adds to them, so they must be cleared before a
// run, as PrepareRun does.
FileCounter AllTaskCounts[FileCountKinds];
// Raised by PlanCreation when a creation is really planned; a declined, cancelled or failed side
// is not counted.
FileCounter SubDirsToCreate;

namespace {

constexpr std::uint8_t kHiddenOrSystem = AttrHidden | AttrSystem;

int TreeNameText(int side) {
  return side == 0 ? IDS_DIR_TREE_1 : IDS_DIR_TREE_2;
}

// Both texts share one buffer of this size, the next call overwriting it.
char statusText[128];

// Number 0 gives an empty text, and a negative treeSide leaves out the tree's name. The first text
// is copied before the second is loaded, so the two results of LoadText need not stay valid
// together. Text that does not fit is cut.
const char* ComposeText(int number, int treeSide) {
  statusText[0] = '\0';
  if (number == 0) return statusText;
  const char* text = LoadText(number);
  std::size_t used = std::strlen(text);
  if (used >= sizeof statusText) used = sizeof statusText - 1;
  std::memcpy(statusText, text, used);
  statusText[used] = '\0';
  if (treeSide >= 0) {
    const char* tree = LoadText(TreeNameText(treeSide));
    std::size_t more = std::strlen(tree);
    // With 120 characters used, 128 - 1 - 120 leaves room for 7 more and the terminator.
    std::size_t room = sizeof statusText - 1 - used;
    if (more > room) more = room;
    std::memcpy(statusText + used, tree, more);
    statusText[used + more] = '\0';
  }
  return statusText;
}

// Gives the missing side of a sub-directory that exists in one tree only
// the mark its existing side just got, so that nothing is planned into a
// directory the run will never create.
void MarkMissingSideLikeExisting(SubDirRecord* record) {
  for (int side = 0; side < 2; ++side) {
    int other = 1 - side;
    // Copies from an existing side to a missing one; when both sides exist, nothing changes.
    if (!record->SubDirExists[side] && record->SubDirExists[other]) {
      record->SubDirStatus[side] = record->SubDirStatus[other];
    }
  }
}

// PlanCreation asks this again after its own checks, so an error or refusal recorded on the way
// also prevents the plan.
bool Creatable(const SubDirRecord* record, int side) {
  return record->SubDirStatus[side] == 0 && record->SubDirError[side] == 0;
}

// Plans the creation of one side that is still creatable: room for its
// entry on the drive, the question, and the plan with its cluster charged.
Result PlanCreation(HWND owner, TaskRecord* task, SubDirRecord* record,
                    int side) {
  MemHandle spaceHandle = task->SpaceRecord[side];
  SpaceRecord* space = nullptr;
  Result result =
      LockGlobalMemory(owner, "CheckSubDirStatus (1)", spaceHandle, &space);
  if (result != ResultOk) return result;

  // The new directory is charged one cluster, so equality already means no room: with 100 free, 99
  // used passes and 100 is refused.
  if (space->SpaceUsed >= space->FreeAtStart) {
    InsufficientSpace = 1;
    space->EnoughSpace = 0;
    record->SubDirError[side] = SubDirDiskFull;
  } else {
    char path[MAX_PATH];
    result = JoinSidePath(owner, task, record, side, "", path, sizeof path);
    if (result == ResultFatal) return result;
    // A path that cannot be formed, short of a fatal fault, marks this side alone and lets the run
    // go on.
    if (result != ResultOk) {
      record->SubDirError[side] = SubDirCannotCreate;
    } else if (task->Options[ConfirmCreateSubs] && !YesToAllSubDirs) {
      Result answer = GetUserInterface().ConfirmCreateSubDir(owner, path);
      // Unlike a plain Yes, this answer outlasts the directory: later ones are not asked about
      // while the flag stays set.
      if (answer == ResultYesToAll) {
        YesToAllSubDirs = 1;
      } else if (answer == ResultNo) {
        record->SubDirStatus[side] = SubDirDeclined;
      } else if (answer != ResultYes) {
        OfferLogEvent(owner, EventUserCancelled);
        record->SubDirError[side] = SubDirCancelled;
        // Any answer besides Yes, Yes to all and No lands here as a cancellation. The function
        // leaves before its common exit, so the space record has to be unlocked here.
        if (UnlockGlobalMemory(owner, "CheckSubDirStatus (3)", spaceHandle) !=
            ResultOk) {
          return ResultFatal;
        }
        return ResultCancel;
      }
    }
  }

  if (Creatable(record, side)) {
    // The plan, the charge and the count are made together, so the next directory or file already
    // sees the cluster as taken. CheckParentSubDirStatus accepts this flag in place of an existing
    // parent.
    record->SubDirToCreate[side] = 1;
    space->SpaceNeeded += 1;
    space->SpaceUsed += 1;
    ++SubDirsToCreate;
  }
  return UnlockGlobalMemory(owner, "CheckSubDirStatus (4)", spaceHandle);
}

// Adds to the directory, its task and the run in one go, so the three levels agree. The total is
// raised with each kind, so passing CountTotal as `kind` would count twice.
void CountInto(TaskRecord* task, SubDirRecord* subDir, FileCountIndex kind) {
  for (FileCounter* counts :
       {subDir->FileCounts, task->FileCounts, AllTaskCounts}) {
    ++counts[CountTotal];
    ++counts[kind];
  }
}

// Whether a missing base directory could be made with one level: a run
// never makes the parents of a base directory, which on an unmounted disk
// would fill the file system beneath it.
bool BaseParentExists(const TaskRecord* task, int side) {
  // For a base directory C:\Data\Work, C:\Data must exist and be a directory. The order of the
  // tests matters, as `parent` is filled by the first and read by the second.
  const char* dir = TaskBaseDir(task, side);
  char parent[MAX_PATH];
  std::uint8_t attr = 0;
  return ParentDirectory(dir, parent, sizeof parent) &&
         GetFileAttributeByte(parent, &attr) && (attr & AttrDirectory);
}

// Codes the reading of the entries set, which no later step may change.
bool ErrorWhileRead(const FileRecord* file) {
  return file->FileError == FileErrorNameClash ||
         file->FileError == FileErrorDirOpposite;
}

// Which counter a decided file goes into besides the total.
FileCountIndex CountKind(const FileRecord* file) {
  // The first match decides, so a file lands in exactly one counter besides the total; one both
  // excluded and failed counts as excluded. Direction comes last because it keeps its value when
  // something else stops the copy.
  if (file->Exclusion) return CountExcluded;
  if (file->FileError) return CountErrored;
  if (file->UserDecision) return CountExcludedByUser;
  if (file->Direction != 0) return CountCopied;
  return CountUpToDate;
}


// Walks one mask set until a node matches the sub-directory's path (and,
// with a file name, the file); with `starOnly` a node counts only when its
// file mask is exactly "*". Each part matches the full name or the 8.3 one,
// as the system's own directory search does, so that masks written for 8.3
// names keep their meaning. Tags are the caller's lock and unlock tags.
Result FindMatchingMask(HWND owner, MemHandle first, const char* path,
                        const char* fullPath, const char* fileName,
                        const char* fullName, bool starOnly,
                        const char* lockTag, const char* unlockTag,
                        bool* matched) {
  *matched = false;
  // Full names are matched in upper case, so that letters beyond ASCII
  // match without regard to case too; without memory for that, as they are.
  std::string upperPath, upperName, upperDirMask, upperFileMask;
  // A directory test passes no file name; the empty string then stands in for it and is not
  // matched against anything.
  const bool upper = MakeUpperFullName(fullPath, &upperPath) &&
                     MakeUpperFullName(fullName ? fullName : "", &upperName);
  MemHandle node = first;
  while (node != 0) {
    MaskStruct* mask = nullptr;
    char* text = nullptr;
    Result result = LockMaskStruct(owner, lockTag, node, &mask, &text);
    if (result != ResultOk) return result;
    // Both masks lie in one locked text, the directory mask at its start and the file mask at an
    // offset, so neither pointer may be used after UnlockMaskStruct.
    const char* fileMask = text + mask->FileMaskOffset;
    const bool upperMasks = upper && MakeUpperFullName(text, &upperDirMask) &&
                            MakeUpperFullName(fileMask, &upperFileMask);
    // The upper-case forms are used when the path, the name and both masks were all converted, so
    // an upper-case mask is never set against a name in its original case.
    bool match =
        MatchMask(text, path, 0) == ResultMatch ||
        (upperMasks ? MatchMask(upperDirMask.c_str(), upperPath.c_str(), 0)
                    : MatchMask(text, fullPath, 0)) == ResultMatch;
    // A mask such as *.bak excludes some files of a directory and says nothing of the directory
    // itself; with starOnly it is passed over.
    if (match && starOnly) match = std::strcmp(fileMask, "*") == 0;
    if (match && fileName != nullptr)
      match = MatchMask(fileMask, fileName, 1) == ResultMatch ||
              (upperMasks
                   ? MatchMask(upperFileMask.c_str(), upperName.c_str(), 1)
                   : MatchMask(fileMask, fullName, 1)) == ResultMatch;
    // Both handles are copied out while the node is locked: one to unlock the text, the other to
    // go on.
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

// A directory stays in when an include mask matches its path and no exclude mask with the file
// part "*" does. An empty include list therefore excludes every directory.
Result TestDirMaskExclusions(HWND owner, const TaskRecord* task,
                             SubDirRecord* subDir) {
  bool included = false;
  Result result = FindMatchingMask(
      owner, task->MaskList[IncludeSet], subDir->SubDirPath,
      subDir->FullPath[0], nullptr, nullptr, false, "TestDirMaskExclusions (1)", "TestDirMaskExclusions (2)", &included);
  if (result != ResultOk) return result;
  bool excluded = !included;
  if (!excluded) {
    result = FindMatchingMask(owner, task->MaskList[ExcludeSet],
                              subDir->SubDirPath, subDir->FullPath[0],
                              nullptr, nullptr, true,
                              "TestDirMaskExclusions (3)",
                              "TestDirMaskExclusions (4)", &excluded);
    if (result != ResultOk) return result;
  }
  if (!excluded) return ResultOk;
  // A side that already has a status keeps it, so the earlier reason is not lost.
  for (std::uint8_t& status : subDir->SubDirStatus) {
    if (status == 0) status = SubDirNameExcluded;
  }
  return ResultDirExcluded;
}

Result TestFileMaskExclusions(HWND owner, const TaskRecord* task,
                              const SubDirRecord* subDir, FileRecord* file) {
  // An exclusion found by an earlier test stays as the reason, and the masks need not be walked.
  if (file->Exclusion != 0) return ResultOk;
  // The mark is set before the first walk, so a file that no include mask matches is excluded by
  // simply returning. It is lifted on a match and set again if an exclude mask matches too.
  file->Exclusion = ExclusionName;
  bool matched = false;
  Result result = FindMatchingMask(
      owner, task->MaskList[IncludeSet], subDir->SubDirPath,
      subDir->FullPath[0], file->FileName, FileFullName(file, 0), false,
      "TestFileMaskExclusions (1)", "TestFileMaskExclusions (2)",
      &matched);
  if (result != ResultOk || !matched) return result;
  file->Exclusion = 0;
  result = FindMatchingMask(
      owner, task->MaskList[ExcludeSet], subDir->SubDirPath,
      subDir->FullPath[0], file->FileName, FileFullName(file, 0), false,
      "TestFileMaskExclusions (3)", "TestFileMaskExclusions (4)",
      &matched);
  if (result != ResultOk) return result;
  if (matched) file->Exclusion = ExclusionName;
  return ResultOk;
}

// The tests run in order and the first that settles the directory ends the check; an exclusion is
// a verdict, not a failure, and returns ResultOk. A parent must have been through here before its
// children, because its SubDirToCreate decides whether they can be planned.
Result CheckSubDirStatus(HWND owner, TaskRecord* task, MemHandle subDir,
                         SubDirRecord* record) {
  bool missing1 = !record->SubDirExists[0];
  bool missing2 = !record->SubDirExists[1];
  // A link is listed and counted as excluded; nothing goes into it or into
  // a directory made in its place.
  bool link = false;
  for (int side = 0; side < 2; ++side) {
    if (record->SubDirStatus[side] != SubDirStatusLink) continue;
    link = true;
    // Counted once for each side that is a link, so a pair of links adds 2.
    CountInto(task, record, CountExcluded);
  }
  if (link) {
    MarkMissingSideLikeExisting(record);
    return ResultOk;
  }
  // The missing side is the one that would be written, so the option of its own tree decides. With
  // the directory missing from tree 2 and UpdateDir2 off, index 1 gets the mark.
  if ((missing1 && !task->Options[UpdateDir1]) ||
      (missing2 && !task->Options[UpdateDir2])) {
    record->SubDirStatus[missing2 ? 1 : 0] = SubDirTreeExcluded;
    return ResultOk;
  }

  Result result = TestDirMaskExclusions(owner, task, record);
  if (result == ResultFatal) return result;
  if (result == ResultDirExcluded) return ResultOk;

  // Each side is marked by its own attributes, and ApplySubDirStatus later reads the mark of the
  // side being written.
  if (!task->Options[UpdateHiddenSubs]) {
    bool marked = false;
    for (int side = 0; side < 2; ++side) {
      if (record->SubDirAttr[side] & kHiddenOrSystem) {
        record->SubDirStatus[side] = SubDirHidden;
        marked = true;
      }
    }
    if (marked) {
      MarkMissingSideLikeExisting(record);
      return ResultOk;
    }
  }

  // Unlike the hidden and system bits, no task option lifts this one.
  bool marked = false;
  for (int side = 0; side < 2; ++side) {
    if (record->SubDirAttr[side] & AttrReadOnly) {
      record->SubDirStatus[side] = SubDirReadOnly;
      marked = true;
    }
  }
  if (marked) {
    MarkMissingSideLikeExisting(record);
    return ResultOk;
  }

  if (!missing1 && !missing2) return ResultOk;

  for (int side = 0; side < 2; ++side) {
    if (record->SubDirExists[side]) continue;
    // ResultNoParent needs no branch here: the SubDirError set with it makes the side fail
    // Creatable below.
    result = CheckParentSubDirStatus(owner, subDir, record, side);
    if (result == ResultFatal) return result;
    // CheckParentSubDirStatus returns at once for level 0, the base directory, so its parent is
    // looked for on the disk instead.
    if (record->SubDirLevel == 0 && !BaseParentExists(task, side))
      record->SubDirError[side] = SubDirNoParent;
    if (!task->Options[CreateNewSubs]) {
      record->SubDirStatus[side] = SubDirNotAuthorised;
    }
    // A side that already cannot be created is neither charged, nor asked
    // about, nor counted short of room.
    if (!Creatable(record, side)) continue;
    result = PlanCreation(owner, task, record, side);
    if (result != ResultOk) return result;
  }
  return ResultOk;
}

Result CheckParentSubDirStatus(HWND owner, MemHandle subDir,
                               SubDirRecord* record, int side) {
  if (record->SubDirLevel == 0) return ResultOk;

  MemHandle parent = 0;
  bool isLast = false;
  std::uint16_t level = 0;
  Result result =
      GetNextHigherLevelSubDir(owner, subDir, &parent, &isLast, &level);
  if (result != ResultOk) return result;
  // Below level 0, finding no parent record is treated like a parent that is not there.
  if (parent == 0) {
    record->SubDirError[side] = SubDirNoParent;
    return ResultNoParent;
  }

  SubDirRecord* parentRecord = nullptr;
  result = LockGlobalMemory(owner, "CheckParentSubDirStatus (1)", parent,
                            &parentRecord);
  if (result != ResultOk) return result;
  // A planned parent is as good as an existing one, so a whole new branch can be planned in one
  // run: once a is planned, a\b may be, and then a\b\c. If a is refused, a\b gets SubDirNoParent
  // and no plan, which in turn stops a\b\c.
  bool parentThere = parentRecord->SubDirExists[side] ||
                     parentRecord->SubDirToCreate[side];
  result = UnlockGlobalMemory(owner, "CheckParentSubDirStatus (2)", parent);
  if (result != ResultOk) return result;

  if (parentThere) return ResultParentOk;
  record->SubDirError[side] = SubDirNoParent;
  return ResultNoParent;
}

// The sign of Direction names the tree to be written, negative for tree 1 and positive for tree 2.
// DirectionCopy stands for a file missing there and DirectionUpdate for one that is replaced. The
// later tests choose their sides by this result, so it has to come first.
Result CompareFileDates(const TaskRecord* task, SubDirRecord* subDir,
                        FileRecord* file) {
  if (!file->FileExists[0]) {
    file->Direction = -DirectionCopy;
  } else if (!file->FileExists[1]) {
    file->Direction = DirectionCopy;
  } else if (file->FileTime[0] == file->FileTime[1]) {
    file->Direction = 0;
  } else {
    switch (JudgeByLastRun(subDir, file)) {
      case LastRunVerdict::Tree1Changed:
        file->Direction = DirectionUpdate;
        break;
      case LastRunVerdict::Tree2Changed:
        file->Direction = -DirectionUpdate;
        break;
      case LastRunVerdict::BothChanged:
        // Direction 0 keeps either version from overwriting the other, and the error tells why the
        // file was left.
        file->Direction = 0;
        file->FileError = FileErrorChangedBoth;
        break;
      case LastRunVerdict::DatesDecide:
        // The times are known to differ here, so one comparison is enough and the newer file wins.
        file->Direction = file->FileTime[0] > file->FileTime[1]
                              ? DirectionUpdate
                              : -DirectionUpdate;
        break;
    }
  }

  if ((file->Direction < 0 && !task->Options[UpdateDir1]) ||
      (file->Direction > 0 && !task->Options[UpdateDir2])) {
    file->Exclusion = ExclusionTree;
  }

  // TestEnoughSpace adds NewFileCount to this count to size the destination directory, so each
  // decided file must be counted before its space is tested.
  for (int side = 0; side < 2; ++side) {
    if (file->FileExists[side]) ++subDir->SideFileCount[side];
  }
  return ResultOk;
}

Result ApplySubDirStatus(const SubDirRecord* subDir, FileRecord* file) {
  if (file->Direction == 0) return ResultOk;
  // The marks of the written side alone matter; a file may still be copied out of a directory
  // whose source side is marked.
  int written = WrittenSide(file);
  if (subDir->SubDirError[written]) file->FileError = FileErrorSubDir;
  if (subDir->SubDirStatus[written]) file->Exclusion = ExclusionSubDir;
  return ResultOk;
}

Result TestFileAttributes(const TaskRecord* task, FileRecord* file) {
  if (file->Direction == 0) return ResultOk;
  std::uint8_t written = file->FileAttr[WrittenSide(file)];
  std::uint8_t source = file->FileAttr[SourceSide(file)];
  // Just the file to be overwritten is tested for read-only, since a source is merely read. The
  // hidden and system bits below count on either side, and their exclusion replaces this one when
  // both apply.
  if ((written & AttrReadOnly) && !task->Options[OverWriteROs]) {
    file->Exclusion = ExclusionReadOnly;
  }
  if (((written | source) & kHiddenOrSystem) &&
      !task->Options[UpdateHiddenFiles]) {
    file->Exclusion = ExclusionHidden;
  }
  return ResultOk;
}

Result TestDateWindow(const TaskRecord* task, FileRecord* file) {
  PackedDateTime time = file->FileTime[SourceSide(file)];
  // Both limits belong to the window. A file with Direction 0 is tested as well, so an up-to-date
  // file outside the window counts as excluded. The date replaces an exclusion set earlier.
  if (time < task->StartTimeLimit || time > task->EndTimeLimit) {
    file->Exclusion = ExclusionDate;
  }
  return ResultOk;
}

Result TestWritable(HWND owner, const TaskRecord* task,
                    const SubDirRecord* subDir, FileRecord* file) {
  if (!PlannedForCopy(file)) return ResultOk;
  for (int side = 0; side < 2; ++side) {
    // The source is tested as well as the destination, since a file held on either side stops the
    // copy. A new file has no destination to test.
    if (!file->FileExists[side]) continue;
    char path[MAX_PATH];
    Result result = JoinSidePath(owner, task, subDir, side,
                                 FileFullName(file, side), path, sizeof path);
    // ResultStop becomes an error of this one file, so the walk goes on with the next.
    if (result == ResultStop) {
      file->FileError = FileErrorCopy;
      return ResultOk;
    }
    if (result != ResultOk) return result;
    if (!TestFileExistence(path, true)) {
      file->FileError = FileErrorSharing;
      // Stored as 1 or 2 so that 0 can mean no tree; FileStatusText subtracts the 1 again.
      file->SharingTree = static_cast<std::uint8_t>(side + 1);
      return ResultOk;
    }
  }
  return ResultOk;
}

Result CountFile(TaskRecord* task, SubDirRecord* subDir,
                 const FileRecord* file) {
  CountInto(task, subDir, CountKind(file));
  return ResultOk;
}

Result TestFilesStatus(HWND owner, TaskRecord* task, MemHandle subDir,
                       SubDirRecord* record) {
  (void)subDir;  // the list hangs off the locked record
  const auto decide = [&](FileRecord& decided) {
    FileRecord* file = &decided;
    if (ErrorWhileRead(file)) {
      // Never paired, so never decided: it stays as it is on both sides.
      for (int side = 0; side < 2; ++side) {
        // The file still takes an entry in its directory, so it has to count when TestEnoughSpace
        // works out the directory's size.
        if (file->FileExists[side]) ++record->SideFileCount[side];
      }
      CountFile(task, record, file);
      return ResultOk;
    }
    // The direction must be known before the tests that ask which side is written. Consent comes
    // before space, so a file the user declines does not use up room another could have.
    CompareFileDates(task, record, file);
    ApplySubDirStatus(record, file);
    TestFileAttributes(task, file);
    TestDateWindow(task, file);
    Result result = TestFileMaskExclusions(owner, task, record, file);
    if (result == ResultFatal) return result;
    result = TestWritable(owner, task, record, file);
    if (result == ResultFatal) return result;
    result = ConfirmUpdateFileFor(owner, task, record, file);
    // After Cancel the file keeps its cancellation mark and is not counted.
    if (result == ResultFatal || result == ResultCancel) return result;
    result = TestEnoughSpace(owner, task, record, file);
    if (result == ResultFatal) return result;
    CountFile(task, record, file);
    return ResultOk;
  };
  return WalkFileList(owner, "TestFilesStatus (1)", "TestFilesStatus (2)",
                      record->FileList, decide);
}

const char* FileStatusText(const FileRecord* file, int shortForm) {
  int written = WrittenSide(file);
  int number = 0;
  int tree = -1;
  if (file->FileError) {
    // Error codes start at 1, so the table is indexed by code minus 1 and its order must follow
    // the codes. A code past its end leaves `number` 0 and gives an empty text.
    static constexpr int kErrorTexts[] = {
        IDS_FILE_SHARE_VIOLATION, IDS_FILE_COPY_ERROR, IDS_FILE_ACCESS_DENIED,
        IDS_FILE_NO_ROOM, IDS_FILE_SUBDIR_ERROR, IDS_NAME_CASE_CLASH,
        IDS_FILE_DIR_IN_OTHER_TREE, IDS_FILE_CHANGED_BOTH};
    // Stops the build when the table and the highest code no longer agree in number; it cannot
    // notice two entries in the wrong order.
    static_assert(std::size(kErrorTexts) == FileErrorChangedBoth);
    if (file->FileError <= std::size(kErrorTexts)) {
      number = kErrorTexts[file->FileError - 1];
      tree = written;
    }
    // The tree where another program holds the file, which may be the
    // source.
    if (file->FileError == FileErrorSharing && file->SharingTree != 0)
      tree = file->SharingTree - 1;
    // These errors concern both trees, so neither is named.
    if (ErrorWhileRead(file) || file->FileError == FileErrorChangedBoth)
      tree = -1;
  } else if (file->UserDecision) {
    static constexpr int kDecisionTexts[] = {IDS_FILE_USER_DECISION,
                                             IDS_FILE_USER_CANCELLED};
    if (file->UserDecision <= std::size(kDecisionTexts)) {
      number = kDecisionTexts[file->UserDecision - 1];
    }
  } else if (file->Exclusion) {
    static constexpr int kExclusionTexts[] = {
        IDS_FILE_EXCLUDED_DATE,      IDS_FILE_EXCLUDED_NAME,
        IDS_FILE_EXCLUDED_READ_ONLY, IDS_FILE_EXCLUDED_HIDDEN,
        IDS_FILE_EXCLUDED_TREE,      IDS_FILE_EXCLUDED_SUBDIR};
    if (file->Exclusion <= std::size(kExclusionTexts)) {
      number = kExclusionTexts[file->Exclusion - 1];
    }
    if (file->Exclusion == ExclusionReadOnly) tree = written;
    if (file->Exclusion == ExclusionHidden) {
      // The tree whose file carries the bit: the source when it has it.
      int source = SourceSide(file);
      tree = (file->FileAttr[source] & kHiddenOrSystem) ? source : written;
    }
  } else {
    switch (file->Direction) {
      case 0:
        number = IDS_FILE_UP_TO_DATE;
        break;
      case DirectionCopy:
      case -DirectionCopy:
        // Direction outlives the copy, so FileDone alone turns the wording from a plan into a
        // result.
        number = file->FileDone ? IDS_FILE_COPIED : IDS_FILE_NEEDS_COPYING;
        tree = written;
        break;
      case DirectionUpdate:
      case -DirectionUpdate:
        number = file->FileDone ? IDS_FILE_UPDATED : IDS_FILE_NEEDS_UPDATING;
        tree = written;
        break;
      default:
        break;
    }
  }
  // A negative tree makes ComposeText leave out the tree's name, as the short form wants.
  if (number == 0 || shortForm) tree = -1;
  return ComposeText(number, tree);
}

const char* SubDirStatusText(const SubDirRecord* record, int side) {
  int number = 0;
  // Tested before the arrays are indexed; any other side gives an empty text.
  if (side != 0 && side != 1) return ComposeText(0, -1);
  // An error outranks a status, and a status outranks a plan, so a side that will not be created
  // shows the reason.
  if (record->SubDirError[side]) {
    static constexpr int kErrorTexts[] = {
        IDS_SUBDIR_NO_PARENT,      IDS_SUBDIR_DISK_ERROR,
        IDS_SUBDIR_READ_ONLY_DISK, IDS_SUBDIR_DISK_FULL,
        IDS_SUBDIR_CREATE_FAILED,  IDS_SUBDIR_USER_CANCELLED,
        IDS_NAME_CASE_CLASH,       IDS_SUBDIR_FILE_IN_OTHER_TREE,
        IDS_SUBDIR_NO_BASE_DIRS,   IDS_SUBDIR_BASE_DIRS_OVERLAP};
    static_assert(std::size(kErrorTexts) == SubDirErrorBasesOverlap);
    if (record->SubDirError[side] <= std::size(kErrorTexts)) {
      number = kErrorTexts[record->SubDirError[side] - 1];
    }
  } else if (record->SubDirStatus[side]) {
    static constexpr int kStatusTexts[] = {
        IDS_SUBDIR_EXCLUDED_TREE,      IDS_SUBDIR_EXCLUDED_NAME,
        IDS_SUBDIR_EXCLUDED_HIDDEN,    IDS_SUBDIR_EXCLUDED_READ_ONLY,
        IDS_SUBDIR_NOT_AUTHORISED,     IDS_SUBDIR_USER_DECISION,
        IDS_SUBDIR_EXCLUDED_LINK};
    if (record->SubDirStatus[side] <= std::size(kStatusTexts)) {
      number = kStatusTexts[record->SubDirStatus[side] - 1];
    }
  } else if (record->SubDirToCreate[side]) {
    number = record->SubDirCreated[side] ? IDS_SUBDIR_CREATED
                                         : IDS_SUBDIR_NEEDS_CREATING;
  } else {
    number = IDS_SUBDIR_EXISTS;
  }
  return ComposeText(number, -1);
}

int FileDisplayClass(const FileRecord* file) {
  // The classes are 5 for an error, 3 for an exclusion, 4 for the user's decision, 2 and 1 for a
  // pending write into tree 2 or tree 1, and 0 for nothing left to do. The first match wins, so
  // FileDone has to be tested before Direction.
  if (file->FileError) return 5;
  if (file->Exclusion) return 3;
  if (file->UserDecision) return 4;
  // Copied: the two sides are in step now.
  if (file->FileDone) return 0;
  switch (file->Direction) {
    case DirectionUpdate:
    case DirectionCopy:
      return 2;
    case -DirectionUpdate:
    case -DirectionCopy:
      return 1;
  }
  return 0;
}
