// The preview pass: walks both trees of every enabled task, merges their
// entries into the task's sub-directory tree and file lists, and has the
// status decisions mark each of them. It reports into the three progress
// lines and polls CancelRequested once per directory entry.
#pragma once
#include "core/platform.h"

#include <cstddef>

#include "core/memory.h"
#include "core/results.h"
#include "services/direntry.h"
#include "services/filesystem.h"

struct TaskRecord;
struct SubDirRecord;
struct FileRecord;

// The whole pass over all tasks from RootTask, then the drives' space left.
// Stops at the first result other than ResultOk: ResultCancel,
// ResultDriveError, ResultNoMemory or ResultFatal.
Result ReadAllTasks(HWND dialog);

// The pass over one task: its base directories, its drives, then every
// sub-directory in pre-order (only the base when BackupSubs is 0).
Result ReadOneTask(HWND dialog, TaskRecord* task);

// Records which base directories exist, with their attributes and dates, in
// the task's base record, and resolves each existing one to its spelling on
// disk (see JoinSidePath). A missing base directory or drive is not an
// error. ResultOk, ResultDriveError or ResultFatal.
Result TestBaseDirs(HWND dialog, TaskRecord* task);

// Reads the entries of one sub-directory (locked by the caller at `record`)
// on each side where it exists: sub-directories into the tree (when the task
// walks sub-directories), files into the sub-directory's list. ResultOk,
// ResultCancel, ResultDriveError, ResultNoMemory or ResultFatal.
Result ReadDirectoryFiles(HWND dialog, TaskRecord* task, MemHandle subDir,
                          SubDirRecord* record);

// One step of a directory search for `searchText`: the first step when
// `first` is set (the caller then owns `state` and must EndFind it),
// otherwise the next. A failed step goes to the drive-error report: Retry
// repeats it. ResultEntryFound, ResultNoMoreEntries or ResultDriveError.
Result FindNextEntry(HWND dialog, const char* searchText, bool first,
                     FindState* state, DirEntry* entry);
