// The dialog "DeleteTask": every task in a list, any number of them
// selected and deleted at once.
#pragma once
#include <windows.h>

#include "core/memory.h"

// Opens with the entry of `active` selected. 1 when the selected tasks were
// deleted (one new first task is made when none is left; the script is
// marked as changed), 2 on Cancel, 0 after an internal error (a close
// request has gone to `owner`).
INT_PTR RunDeleteTaskDialog(HWND owner, MemHandle active);

INT_PTR CALLBACK DELETETASKDLGPROC(HWND dialog, UINT message, WPARAM wParam,
                                   LPARAM lParam);
