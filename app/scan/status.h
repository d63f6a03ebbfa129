// The status decisions of a run: what happens to every sub-directory on each
// side and to every file, the texts that show those decisions, and the six
// counters kept per sub-directory, per task and for all tasks.
#pragma once
#include "core/platform.h"

#include <cstdint>

#include "core/filecounts.h"
#include "core/memory.h"
#include "core/results.h"
#include "scan/filerecords.h"
#include "scan/subdirs.h"

struct TaskRecord;

// The counters of every task of the run, and the number of sub-directory
// creations planned in it; the run sequence sets both to 0 before a run.
extern FileCounter AllTaskCounts[FileCountKinds];
extern FileCounter SubDirsToCreate;

// Decides the fate of sub-directory `subDir` (locked by the caller at
// `record`) on each side, before its entries are read. May ask whether to
// create it. ResultOk, ResultCancel (the user cancelled the question) or
// ResultFatal.
Result CheckSubDirStatus(HWND owner, TaskRecord* task, MemHandle subDir,
                         SubDirRecord* record);

// Whether the parent of `subDir` (locked at `record`) exists on `side` (0 =
// tree 1, 1 = tree 2) or is to be created there. ResultOk for the base,
// which has no parent; ResultParentOk; ResultNoParent (SubDirError of that
// side is then 1); ResultFatal.
Result CheckParentSubDirStatus(HWND owner, MemHandle subDir,
                               SubDirRecord* record, int side);

// Decides and counts every file of the sub-directory's list, after its
// entries have been read. ResultOk, ResultCancel (the user cancelled a
// question) or ResultFatal.
Result TestFilesStatus(HWND owner, TaskRecord* task, MemHandle subDir,
                       SubDirRecord* record);

// Whether the sub-directory takes part by the task's masks: ResultOk, or
// ResultDirExcluded after giving SubDirStatus 2 to each side that had no
// status yet; ResultFatal.
Result TestDirMaskExclusions(HWND owner, const TaskRecord* task,
                             SubDirRecord* subDir);

// Gives a file Exclusion 2 when the masks leave it out; a file that already
// has an Exclusion keeps it. ResultOk or ResultFatal.
Result TestFileMaskExclusions(HWND owner, const TaskRecord* task,
                              const SubDirRecord* subDir, FileRecord* file);

// The steps of TestFilesStatus, in its order, each on one file record. A
// step that sets Exclusion or FileError replaces what an earlier one put
// there; none clears them. All give ResultOk unless they say otherwise.

// Direction from existence and the packed date-times alone (sizes are not
// compared), Exclusion 5 towards a tree that may not be written, and the
// sub-directory's SideFileCount of each side the file is on.
Result CompareFileDates(const TaskRecord* task, SubDirRecord* subDir,
                        FileRecord* file);
// FileError 5 or Exclusion 6 from the sub-directory's marks on the side
// written.
Result ApplySubDirStatus(const SubDirRecord* subDir, FileRecord* file);
// Exclusion 3 for a read-only file on the side written, 4 for a hidden or
// system file on either side, unless the task allows them.
Result TestFileAttributes(const TaskRecord* task, FileRecord* file);
// Exclusion 1 when the source's date-time is outside the task's window
// (both limits inside it).
Result TestDateWindow(const TaskRecord* task, FileRecord* file);
// FileError 1 when a file that is to be written or read cannot be opened
// while another program may hold it (the sharing test); FileError 2 when
// its full path does not fit. ResultOk or ResultFatal.
Result TestWritable(HWND owner, const TaskRecord* task,
                    const SubDirRecord* subDir, FileRecord* file);
// Adds the file to the total and to one other counter of the sub-directory,
// the task and AllTaskCounts.
Result CountFile(TaskRecord* task, SubDirRecord* subDir,
                 const FileRecord* file);

// The status text of a file (at most 127 characters, in a buffer of this
// routine that the next call overwrites). shortForm 0 appends the tree name
// where the text ends in a blank; 1 leaves it off. "Copied to " and
// "Updated in " only for a file marked FileDone.
const char* FileStatusText(const FileRecord* file, int shortForm);

// The status text of a sub-directory on `side` (same buffer rules).
// "Sub-directory created" only where SubDirCreated is marked.
const char* SubDirStatusText(const SubDirRecord* record, int side);

// The picture the file list shows: 5 error, 3 excluded, 4 declined by the
// user, 0 up to date or copied by the reconcile pass, 2 towards tree 2,
// 1 towards tree 1.
int FileDisplayClass(const FileRecord* file);
