/*
 * Keeps one process-wide pointer to the tree implementation, which is never null, so callers can
 * use GetTaskTrees without a check.
 */
#include "core/tasktrees.h"

#include "core/tasks.h"

namespace {

// Before the scan pass is installed, tasks have no tree.
class NoTaskTrees final : public TaskTrees {
 public:
  Result NewBaseSubDir(HWND, const char*, MemHandle* base) override {
    *base = 0;
    return ResultOk;
  }
  Result ClearTree(HWND, TaskRecord* task) override {
    task->BaseSubDir = 0;
    return ResultOk;
  }
  // With no base record to make, a reset succeeds with BaseSubDir 0, just as a clear does.
  Result ResetTree(HWND, TaskRecord* task) override {
    task->BaseSubDir = 0;
    return ResultOk;
  }
  Result DeleteFileRecords(HWND) override { return ResultOk; }
};

NoTaskTrees noTaskTrees;
TaskTrees* current = &noTaskTrees;

}  // namespace

TaskTrees& GetTaskTrees() { return *current; }

void SetTaskTrees(TaskTrees* trees) {
  current = trees ? trees : &noTaskTrees;
}
