// A task window's own commands reach it as WM_COMMAND messages.
#include "core/taskwindows.h"

void TaskWindows::SendTaskWindowCommand(HWND window, UINT command) {
  if (window != nullptr) SendMessageA(window, WM_COMMAND, command, 0);
}

void TaskWindows::PostTaskWindowCommand(HWND window, UINT command) {
  if (window != nullptr) PostMessageA(window, WM_COMMAND, command, 0);
}
