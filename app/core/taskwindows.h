// How the task list reaches task windows. The application shell installs the
// real MDI implementation; until it does, the one in use makes no windows.
#pragma once
#include <windows.h>

#include "core/memory.h"

class TaskWindows {
 public:
  virtual ~TaskWindows() = default;

  // Creates the task's window (class "DyadexTask", titled `title`, created
  // with the task handle) and gives its handle, or nullptr when none was made.
  virtual HWND CreateTaskWindow(HWND owner, MemHandle task,
                                const char* title) = 0;

  // Destroys a window made by CreateTaskWindow; nullptr is ignored.
  virtual void DestroyTaskWindow(HWND window) = 0;

  // The active task window, or nullptr when there is none.
  virtual HWND ActiveTaskWindow() = 0;

  virtual void SetTaskWindowTitle(HWND window, const char* title) = 0;

  // The handle of the window's information block, whose first field is the
  // handle of its task (TaskWndInfoHead), or 0 when the window has none.
  virtual MemHandle TaskWindowInfo(HWND window) = 0;
};

// The leading fields of a task window's information block; the shell's own
// block starts with them.
struct TaskWndInfoHead {
  MemHandle Task;
};

// The implementation in use. Until the shell installs one, it creates no
// windows: CreateTaskWindow and ActiveTaskWindow give nullptr, the others do
// nothing and TaskWindowInfo gives 0.
TaskWindows& GetTaskWindows();

// Installs an implementation (not owned); nullptr restores the window-less one.
void SetTaskWindows(TaskWindows* windows);
