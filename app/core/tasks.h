// Tasks: a pair of directory trees with its masks, date window and options,
// kept in one doubly linked list, and the default task new tasks copy.
#pragma once
#include <windows.h>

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
inline constexpr int MaxBaseDir = 66;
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
};

extern MemHandle RootTask;
extern std::uint16_t TaskCount;
extern MemHandle DefaultTask;
