// The one way the program's logic reaches the user: message boxes, the two
// confirmations, the drive-space question, the three progress lines, the
// progress steps and the message pump with its cancel flag. The program
// installs its real windows; tests and window-less front ends install their
// own implementation.
#pragma once
#include "core/platform.h"

#include <cstdint>

#include "core/results.h"

struct TaskRecord;
struct SubDirRecord;
struct FileRecord;

// The three text lines of a run's progress display.
inline constexpr int ProgressTaskLine = 402;       // the task
inline constexpr int ProgressDirectoryLine = 403;  // the directory being read
inline constexpr int ProgressActionLine = 404;     // the current action

class UserInterface {
 public:
  virtual ~UserInterface() = default;

  // Shows a message box and gives the button pressed (IDOK, IDYES, ...),
  // or 0 when no box could be shown.
  virtual int ShowMessage(HWND owner, const char* text, const char* caption,
                          UINT style) = 0;

  // The update or copy question for one file: ResultYes, ResultYesToAll,
  // ResultNo or ResultCancel.
  virtual Result ConfirmUpdateFile(HWND owner, TaskRecord* task,
                                   SubDirRecord* subDir, FileRecord* file) = 0;

  // The sub-directory creation question for a full path: the same answers.
  virtual Result ConfirmCreateSubDir(HWND owner, const char* path) = 0;

  // The drive-space figures after a shortage: ResultOk to continue,
  // ResultStop to stop.
  virtual Result AskDriveSpace(HWND owner) = 0;

  // Progress of a run; a front end that shows none may ignore them.
  virtual void ShowProgressLine(HWND owner, int line, const char* text) {
    (void)owner, (void)line, (void)text;
  }
  // Blocks a planned copy will move, announced while the run is previewed.
  virtual void AddProgressBlocks(HWND owner, std::uint64_t blocks) {
    (void)owner, (void)blocks;
  }
  // One block copied.
  virtual void StepProgress(HWND owner) { (void)owner; }

  // Lets waiting messages through during a long pass; Cancel sets
  // CancelRequested.
  virtual void PumpMessages(HWND owner) { (void)owner; }
};

// Set when the user asks the running pass to stop; the passes poll it.
extern bool CancelRequested;

// The interface in use. Until one is installed, a fallback that shows
// message boxes and answers every question with Cancel, so that nothing is
// written without someone's consent.
UserInterface& GetUserInterface();

// Installs an implementation (not owned); nullptr restores the fallback.
void SetUserInterface(UserInterface* ui);
