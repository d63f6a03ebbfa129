// The dialog "AddTask": the name of a new task and where its settings come
// from, the standard defaults or an existing task.
#pragma once
#include <windows.h>

#include "core/tasks.h"

// Fills the zero-filled `request`. 1 on OK (the script is marked as
// changed), 2 on Cancel, ResultFatal after an internal error was shown.
INT_PTR RunAddTaskDialog(HWND owner, AddTaskRequest* request);

INT_PTR CALLBACK ADDTASKDLGPROC(HWND dialog, UINT message, WPARAM wParam,
                                LPARAM lParam);
