// The reconcile pass: carries out what the preview pass decided, task by
// task, sub-directory by sub-directory, file by file. After Cancel it copies
// and creates nothing more but runs to its end, marking what was left.
#pragma once
#include "core/platform.h"

#include "core/results.h"

struct TaskRecord;

// Every task from RootTask in list order, disabled ones too (after the run's
// reset they hold only an empty base record). The first result other than
// ResultOk ends the pass and is given back: ResultFatal after an internal
// memory error; otherwise ResultOk. The staging directories of the copies
// are removed at the end (ClearStagingDirs), also when Cancel ended it.
Result ReconcileAllTasks(HWND owner);

// Creates the task's missing sub-directories and copies its planned files,
// showing the task, directory and action in the progress lines. A
// sub-directory that cannot be created has its files skipped; a file that
// cannot be copied is marked and the pass goes on. Once CancelRequested is
// set, every planned file still to do gets UserDecision 2 and nothing more
// is copied. ResultOk, or ResultFatal after an internal memory error.
Result ReconcileOneTask(HWND owner, TaskRecord* task);
