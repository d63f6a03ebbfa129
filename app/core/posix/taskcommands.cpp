#include "core/taskwindows.h"

// The native build has no windows to tell.
void TaskWindows::SendTaskWindowCommand(HWND, UINT) {}
void TaskWindows::PostTaskWindowCommand(HWND, UINT) {}
