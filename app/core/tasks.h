// Tasks: a pair of directory trees with its masks, date window and options,
// kept in one doubly linked list, and the default task new tasks copy.
#pragma once
#include "core/platform.h"

#include <cstddef>
#include <cstdint>

#include "core/filecounts.h"
#include "core/memory.h"
#include "core/packeddate.h"
#include "core/results.h"

enum TaskOption {
  ConfirmCopies = 0,
  ConfirmOverWrites,
  OverWriteROs,
  UpdateDir1,
  UpdateDir2,
  BackupSubs,
  CreateNewSubs,
  ConfirmCreateSubs,
  UpdateHiddenFiles,
  UpdateHiddenSubs,
  VerifyUpdates,
  OptionCount
};

inline constexpr int MaxTaskName = 20;
// A base directory leaves room for at least one 8.3 name below it inside
// MAX_PATH (a backslash and twelve characters).
inline constexpr int MaxBaseDir = MAX_PATH - 1 - 13;
inline constexpr int MaxTaskCount = 32767;

struct TaskRecord {
  char TaskName[MaxTaskName + 1];
  HWND TaskWnd;
  char RecDir1[MaxBaseDir + 1];
  char RecDir2[MaxBaseDir + 1];
  MemHandle MaskList[2];       // include set, exclude set
  std::uint16_t MaskCount[2];
  std::uint16_t Options[OptionCount];
  std::uint16_t TaskDisabled;
  PackedDateTime StartTimeLimit;
  PackedDateTime EndTimeLimit;
  FileCounter FileCounts[FileCountKinds];
  MemHandle BaseSubDir;
  MemHandle SpaceRecord[2];
  MemHandle NextTask;
  MemHandle PrevTask;
  // The message that made the script load the task disabled (a refused
  // base directory or mask set), and the directory's number it names;
  // 0 when it was not refused.
  std::uint16_t ScriptRefusal;
  std::uint16_t ScriptRefusalDir;
  // 1: the preview consults the record of the pair's last reconcile run.
  std::uint16_t RememberLastRun;
};

// The base directory of one side (0 = tree 1, 1 = tree 2) as typed.
inline const char* TaskBaseDir(const TaskRecord* task, int side) {
  return side == 0 ? task->RecDir1 : task->RecDir2;
}

extern MemHandle RootTask;
extern std::uint16_t TaskCount;
extern MemHandle DefaultTask;

// The script the task set was read from or saved to, shared by the script
// reader, the File-menu commands, the run and the log.
extern char CurrentScript[MAX_PATH];   // full path, lower case; "" when none
extern std::uint16_t ScriptHasName;    // Save writes without asking
extern std::uint16_t ScriptModified;   // changed since opened or saved

// What AddTask is asked for. Callers pass it zero-filled and fill it in.
struct AddTaskRequest {
  char TaskName[MaxTaskName + 1];
  std::uint16_t FromDefaults;   // nonzero: settings from the default task
  MemHandle SourceTask;         // otherwise copied from this task
};

// The first task, made from the default task, with its window.
Result CreateRootTask(HWND owner);
// Frees the first task; only at program end, after DeleteTasksBelowRoot.
Result DeleteRootTask(HWND owner);
// Appends a task; *newTask is its handle. ResultOk, ResultStop (too many
// tasks; the caller tells the user),
// ResultNoMemory (the list is as it was) or ResultFatal.
Result AddTask(HWND owner, const AddTaskRequest* request, MemHandle* newTask);
// Unlinks and frees one task with its masks, sub-directories and window.
Result DeleteTask(HWND owner, MemHandle task);
// Gives the first task the defaults again and deletes all others.
Result DeleteTasksBelowRoot(HWND owner);
// Empties every task's sub-directory tree and zeroes its counters.
Result ResetAllTasks(HWND owner);
// Copies the default task's name, directories, masks, date window and
// options into `task` and zeroes its counters; disabled defaults (their
// base directories were refused) disable it too. Nothing else is touched.
Result CopyDefaultTask(HWND owner, TaskRecord* task);
// Copies the whole source record into the target, mask sets included.
Result CopyTaskSettings(HWND owner, const TaskRecord* source,
                        TaskRecord* target);
// 1 when the records differ in what the user sees, else 0. The mask sets are
// not compared: the caller says whether they changed.
int TaskSettingsDiffer(const TaskRecord* a, const TaskRecord* b,
                       int masksChanged);
// ResultTaskDisabled or ResultTaskEnabled for the task of a window.
Result IsTaskDisabled(HWND owner, HWND taskWnd);
// IsTaskDisabled of the active task window, or ResultNoActiveTask.
Result IsActiveTaskDisabled(HWND owner);
// Toggles the active task's TaskDisabled and retitles its window.
Result InvertActiveTaskDisabledStatus(HWND owner);
// Frees the default task; at program end.
Result DeleteDefaultTask(HWND owner);
// Lock and unlock of the default task; their messages carry no Ref tag.
Result LockDefaultTask(HWND owner, TaskRecord** task);
Result UnlockDefaultTask(HWND owner);

// Appended to a disabled task's window title.
inline constexpr char kDisabledTitleSuffix[] = " (disabled)";

// Has the window of every task carry out `command` (SendTaskWindowCommand),
// in task-list order, each handled before the next. ResultOk or ResultFatal.
Result MessageAllTaskWindows(HWND owner, UINT command);

// Room for any task's window title.
using TaskTitle = char[MaxTaskName + sizeof kDisabledTitleSuffix];

// A task's window title: its name, and kDisabledTitleSuffix when it is
// disabled; cut to `size` only when the caller's buffer is smaller than a
// TaskTitle.
void FormatTaskTitle(const TaskRecord* task, char* title, std::size_t size);
// Sets the title of the task's window from the task (nothing without one).
// Every place that names or renames a task window goes through here.
void TitleTaskWindow(const TaskRecord* task);
