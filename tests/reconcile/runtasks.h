// Tasks for tests of whole runs: made straight in the handle table (no task
// windows), each pairing two scratch trees with the include mask "*" :: "*",
// and what a run left in their records, copied out.
#pragma once
#include "core/platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/masks.h"
#include "core/memory.h"
#include "core/tasks.h"
#include "scan/filerecords.h"
#include "scan/space.h"
#include "scan/subdirs.h"
#include "services/namecase.h"

struct RunTaskSetup {
  std::string dir1, dir2;
  bool disabled = false;
  bool confirmCopies = false;
  bool confirmOverWrites = false;
};

struct FileSeen {
  FileRecord record;
  std::string fullName[2];
};
struct SubDirSeen {
  SubDirRecord record;
  std::vector<FileSeen> files;
};

// Lower case, as 8.3 scripts hold base directories: every run resolves a
// base directory to the disk's spelling.
inline std::string LowerCase(std::string text) {
  LowerCaseChars(text.data(), text.size());
  return text;
}
// The log and the status texts name paths in upper case.
inline std::string UpperCase(std::string text) {
  UpperCaseChars(text.data(), text.size());
  return text;
}

class RunTasks {
 public:
  RunTasks() = default;
  RunTasks(const RunTasks&) = delete;
  RunTasks& operator=(const RunTasks&) = delete;

  ~RunTasks() {
    for (MemHandle handle : tasks_) {
      TaskRecord* task = nullptr;
      if (LockGlobalMemory(nullptr, "test", handle, &task) != ResultOk) continue;
      ClearSubDirList(nullptr, task);
      DeleteAllMasksStructs(nullptr, task, IncludeSet);
      DeleteAllMasksStructs(nullptr, task, ExcludeSet);
      UnlockGlobalMemory(nullptr, "test", handle);
      FreeGlobalMemory(nullptr, handle);
    }
    RootTask = 0;
    DeleteAllSpace(nullptr);
    DeleteFileStruct(nullptr);
  }

  // Appends a task that may write both trees and creates sub-directories.
  MemHandle Add(const RunTaskSetup& setup) {
    MemHandle handle = 0;
    EXPECT_EQ(AllocGlobalMemory(nullptr, "test", sizeof(TaskRecord), &handle),
              ResultOk);
    TaskRecord* task = nullptr;
    EXPECT_EQ(LockGlobalMemory(nullptr, "test", handle, &task), ResultOk);
    if (task == nullptr) return 0;
    const std::string name = "Task " + std::to_string(tasks_.size() + 1);
    std::snprintf(task->TaskName, sizeof task->TaskName, "%s", name.c_str());
    std::snprintf(task->RecDir1, sizeof task->RecDir1, "%s", LowerCase(setup.dir1).c_str());
    std::snprintf(task->RecDir2, sizeof task->RecDir2, "%s", LowerCase(setup.dir2).c_str());
    task->Options[UpdateDir1] = 1;
    task->Options[UpdateDir2] = 1;
    task->Options[BackupSubs] = 1;
    task->Options[CreateNewSubs] = 1;
    task->Options[ConfirmCopies] = setup.confirmCopies ? 1 : 0;
    task->Options[ConfirmOverWrites] = setup.confirmOverWrites ? 1 : 0;
    task->TaskDisabled = setup.disabled ? 1 : 0;
    task->StartTimeLimit = 0;
    task->EndTimeLimit = 0xFFFFFFFFu;
    EXPECT_EQ(AddMaskStruct(nullptr, task, IncludeSet, "*", "*"), ResultOk);
    task->MaskCount[IncludeSet] = 1;
    EXPECT_EQ(ResetSubDirs(nullptr, task), ResultOk);
    if (!tasks_.empty()) {
      task->PrevTask = tasks_.back();
      TaskRecord* last = nullptr;
      EXPECT_EQ(LockGlobalMemory(nullptr, "test", tasks_.back(), &last), ResultOk);
      if (last != nullptr) last->NextTask = handle;
      UnlockGlobalMemory(nullptr, "test", tasks_.back());
    } else {
      RootTask = handle;
    }
    UnlockGlobalMemory(nullptr, "test", handle);
    tasks_.push_back(handle);
    return handle;
  }

  // A task the program itself has deleted.
  void Forget(MemHandle handle) {
    tasks_.erase(std::remove(tasks_.begin(), tasks_.end(), handle),
                 tasks_.end());
  }

  // Every sub-directory of the task's tree by its full path below the base
  // (as tree 1 has it or would name it; for one that keeps no path, as its
  // parent's and its name make it), with its files in list order.
  std::map<std::string, SubDirSeen> Seen(MemHandle taskHandle) const {
    std::map<std::string, SubDirSeen> seen;
    TaskRecord* task = nullptr;
    EXPECT_EQ(LockGlobalMemory(nullptr, "test", taskHandle, &task), ResultOk);
    MemHandle current = task != nullptr ? task->BaseSubDir : 0;
    UnlockGlobalMemory(nullptr, "test", taskHandle);
    std::vector<std::string> above;
    while (current != 0) {
      SubDirRecord* record = nullptr;
      EXPECT_EQ(LockGlobalMemory(nullptr, "test", current, &record), ResultOk);
      if (record == nullptr) break;
      above.resize(record->SubDirLevel);
      std::string path = record->FullPath[0];
      if (!SubDirPathFits(record) && !above.empty())
        path = (above.back().empty() ? "" : above.back() + "\\") +
               record->FullName[0];
      above.push_back(path);
      SubDirSeen& dir = seen[path];
      dir.record = *record;
      for (FileIndex index = record->FileList; index != NoFileIndex;) {
        FileRecord* file = nullptr;
        EXPECT_EQ(LockFileStruct(nullptr, "test", index, &file), ResultOk);
        if (file == nullptr) break;
        dir.files.push_back(
            {*file, {FileFullName(file, 0), FileFullName(file, 1)}});
        index = file->NextFile;
        UnlockFileStruct(nullptr, "test");
      }
      UnlockGlobalMemory(nullptr, "test", current);
      EXPECT_EQ(NextSubDir(nullptr, &current), ResultOk);
    }
    return seen;
  }

  // Every file record of the task, keyed "sub-directory full path|full
  // name" (tree 1's spelling).
  std::map<std::string, FileSeen> Files(MemHandle taskHandle) const {
    std::map<std::string, FileSeen> files;
    for (const auto& [path, dir] : Seen(taskHandle)) {
      for (const FileSeen& file : dir.files) {
        files[path + "|" + file.fullName[0]] = file;
      }
    }
    return files;
  }

 private:
  std::vector<MemHandle> tasks_;
};
