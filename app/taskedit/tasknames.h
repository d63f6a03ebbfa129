// The task names list that the task dialogs fill and test a new name
// against.
#pragma once
#include <windows.h>

#include "core/memory.h"
#include "core/results.h"

// Adds every task's name, in task-list order, to `list` with the task's
// handle as item data, and selects the entry of `selected` (none for 0).
// ResultOk or ResultFatal.
Result SetTaskListBox(HWND owner, HWND list, MemHandle selected);

// IDS_ERR_NO_TASK_NAME for an empty name, IDS_ERR_DUPLICATE_TASK_NAME when
// an entry of `list` has exactly this text (case included), else ResultOk.
Result CheckNewTaskName(const char* name, HWND list);
