// How the task list reaches task windows. The application shell installs the
// real MDI implementation; until it does, the one in use makes no windows.
#pragma once
#include "core/platform.h"

#include "core/memory.h"
#include "core/results.h"

// The operations below the first five have window-less defaults (nothing
// to clear, place or activate; no placement, nothing maximised); the two
// commands go to the window as WM_COMMAND.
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

  // Empties the window's two lists, whose items name sub-directory and
  // file records: called before those records are freed.
  virtual Result ClearTaskWindowLists(HWND window);

  // Gives the window its restored rectangle (MDI client coordinates:
  // left, top, right, bottom) and shows it in the state a script stores
  // (1 normal, 2 minimised, 3 maximised; any other value is taken as 1).
  virtual void PlaceTaskWindow(HWND window, const RECT& restored,
                               int storedState);
  // The window's restored rectangle and its state in the stored form;
  // false when there is no such window (the caller keeps its defaults).
  virtual bool GetTaskWindowPlacement(HWND window, RECT* restored,
                                      int* storedState);
  virtual void ActivateTaskWindow(HWND window);
  // Whether the active task window is shown maximised.
  virtual bool ActiveTaskWindowMaximised();

  // Has the window carry out one of its own commands (CMD_TASK_...): sent,
  // and handled before the call returns, or posted, to be handled once the
  // caller's message is done. A null window is ignored.
  virtual void SendTaskWindowCommand(HWND window, UINT command);
  virtual void PostTaskWindowCommand(HWND window, UINT command);
};

// The leading fields of a task window's information block; the shell's own
// block starts with them.
struct TaskWndInfoHead {
  MemHandle Task;
};

// The implementation in use. Until the shell installs one, it creates no
// windows: CreateTaskWindow and ActiveTaskWindow give nullptr, TaskWindowInfo
// gives 0, and the others do nothing.
TaskWindows& GetTaskWindows();

// Installs an implementation (not owned); nullptr restores the window-less one.
void SetTaskWindows(TaskWindows* windows);
