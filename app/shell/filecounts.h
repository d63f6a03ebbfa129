// The dialog "FileCounts": the six file counters of the selected
// sub-directory, of its task and of all tasks, after a run.
#pragma once
#include <windows.h>

#include "core/memory.h"
#include "core/results.h"

struct TaskRecord;
struct SubDirRecord;

// 1 (OK), 2 (Cancel, Escape) or ResultFatal after an internal error.
INT_PTR RunFileCountsDialog(HWND owner);

INT_PTR CALLBACK FILECOUNTSDLGPROC(HWND dialog, UINT message, WPARAM wParam,
                                   LPARAM lParam);

// The task of the active task window (the first task without one) and the
// sub-directory selected in that window's directory list, both locked for
// the caller. With no sub-directory selected, *subDir is 0 and *subDirRecord
// null. ResultOk or ResultFatal.
Result GetFileCountData(HWND dialog, MemHandle* task, TaskRecord** taskRecord,
                        MemHandle* subDir, SubDirRecord** subDirRecord);
