#include "core/taskwindows.h"

Result TaskWindows::ClearTaskWindowLists(HWND) { return ResultOk; }
void TaskWindows::PlaceTaskWindow(HWND, const RECT&, int) {}
bool TaskWindows::GetTaskWindowPlacement(HWND, RECT*, int*) { return false; }
void TaskWindows::ActivateTaskWindow(HWND) {}
bool TaskWindows::ActiveTaskWindowMaximised() { return false; }

namespace {

// Before the shell exists there are no task windows: tasks get no window and
// no window is ever active.
class NoTaskWindows final : public TaskWindows {
 public:
  HWND CreateTaskWindow(HWND, MemHandle, const char*) override {
    return nullptr;
  }
  void DestroyTaskWindow(HWND) override {}
  HWND ActiveTaskWindow() override { return nullptr; }
  void SetTaskWindowTitle(HWND, const char*) override {}
  MemHandle TaskWindowInfo(HWND) override { return 0; }
};

NoTaskWindows noTaskWindows;
TaskWindows* current = &noTaskWindows;

}  // namespace

TaskWindows& GetTaskWindows() { return *current; }

void SetTaskWindows(TaskWindows* windows) {
  current = windows ? windows : &noTaskWindows;
}
