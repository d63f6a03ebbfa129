// How the task list makes, empties and frees a task's sub-directory tree and
// the file records below it. Those records are the scan pass's, which
// installs the real implementation at start-up; until it does, a task gets
// no tree and there is nothing to free.
#pragma once
#include "core/platform.h"

#include "core/memory.h"
#include "core/results.h"

struct TaskRecord;

class TaskTrees {
 public:
  virtual ~TaskTrees() = default;

  // A fresh, empty base record for a task, allocated under `tag`; *base is
  // 0 when none was made. The allocation's own results.
  virtual Result NewBaseSubDir(HWND owner, const char* tag,
                               MemHandle* base) = 0;

  // Frees every record of the task's tree, the base included, and leaves
  // BaseSubDir 0.
  virtual Result ClearTree(HWND owner, TaskRecord* task) = 0;

  // ClearTree, then a fresh base record in BaseSubDir.
  virtual Result ResetTree(HWND owner, TaskRecord* task) = 0;

  // Empties the store of file records, which no tree may reach any more.
  virtual Result DeleteFileRecords(HWND owner) = 0;
};

// The implementation in use.
TaskTrees& GetTaskTrees();

// Installs an implementation (not owned); nullptr restores the tree-less one.
void SetTaskTrees(TaskTrees* trees);
