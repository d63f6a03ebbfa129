// Task windows ("DyadexTask"): one MDI child per task, with the directory
// bar on top and the directory and file lists side by side below it,
// parted by a separator the user drags.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "core/memory.h"
#include "core/results.h"
#include "core/taskwindows.h"

inline constexpr char kTaskWindowClass[] = "DyadexTask";

// The window's information block; its handle is the window's one window
// word. Head.Task is the task shown.
struct TaskWndInfo {
  TaskWndInfoHead Head;
  HWND DirBar;
  HWND DirListBox;
  HWND FileListBox;
  std::int16_t SeparatorPos;    // x of the separator, client pixels
  std::uint16_t DirListFocus;   // 1: the window last focused the dir list
  MemHandle ShownSubDir;        // whose files the file list shows, 0 none
};

// Nearest the separator may be dragged to either edge of the client area.
inline constexpr int SeparatorMargin = 50;

LRESULT CALLBACK TASKWNDPROC(HWND window, UINT message, WPARAM wParam,
                             LPARAM lParam);

// Registers "DyadexTask" (redraw on resizing, one window word, white
// background, the task icon and cursor of `instance`). False on failure.
bool RegisterTaskWindowClass(HINSTANCE instance);

// Asks the MDI client for the task's window, titled `title`, and gives its
// handle (nullptr when none was made). The caller stores it in TaskWnd.
// A new window is widened towards TaskWindowWidthForColumns, never past
// the client's right edge.
HWND CreateTaskWindow(HWND mdiClient, MemHandle task, const char* title);

// The width of a task window whose file list shows every column beside a
// directory list at the default separator, with the lists' measurements
// of the moment.
int TaskWindowWidthForColumns();

// Allocates the window's information block ("CreateTaskWndInfo (1)"), puts
// its handle into the window word and locks it ("CreateTaskWndInfo (2)").
Result CreateTaskWndInfo(HWND window, TaskWndInfo** info);
// Lock and unlock of the block in the window word; failures are reported
// with the frame window as owner and give ResultFatal.
Result LockTaskWndInfo(HWND window, const char* tag, TaskWndInfo** info);
Result UnlockTaskWndInfo(HWND window, const char* tag);

// The task of the active task window, RootTask when there is none.
Result GetCurrentTaskHandle(MemHandle* task);

// Empties both lists (command 151); must happen before the file-record
// store is emptied, since the items name its records.
Result ClearTaskWindowLists(HWND window);
// Fills both lists from the task's tree, selects the first items and
// focuses the directory list (command 152).
Result FillTaskWindowLists(HWND window);

// The window's separator position, which "VertSepPos" keeps for the first
// task's window at program end. ResultOk or ResultFatal.
Result GetTaskWindowSeparator(HWND window, std::int16_t* pos);

// The show state a stored "TaskWndState" stands for: 1 normal,
// 2 minimised, 3 maximised; any other value is taken as 1.
int TaskWindowShowState(int stored);

// Installs the MDI task windows into the task list (SetTaskWindows); the
// frame calls it once the MDI client exists. nullptr uninstalls them.
void InstallTaskWindows(HWND mdiClient);
