// The dialog "LogViewer" ("View Log File"): starts the user's viewer
// program on a log file, and closes it again when the dialog is cancelled.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "core/results.h"

// Shows the dialog; always 0.
int RunLogViewerDialog(HWND owner);

INT_PTR CALLBACK LOGVIEWERDLGPROC(HWND dialog, UINT message, WPARAM wParam,
                                  LPARAM lParam);

// The viewer the dialog started, kept across openings of the dialog. It is
// followed by its process: an instance handle is the same for every Win32
// program, so it could name someone else's window.
struct ViewerProcess {
  HANDLE Process;  // nullptr when none
  DWORD ProcessId;
};
extern ViewerProcess ViewerInstance;

// The first top-level window, in the desktop's child order, that belongs to
// the viewer's process and is visible, while the process runs; else
// nullptr.
HWND FindInstanceWindow(const ViewerProcess& viewer);

// Forgets the viewer, first asking its window to close when it still has
// one (close = true).
void ReleaseViewer(bool close);

// The viewer's command line: the viewer's path and the log's path, each in
// double quotes, one blank between, so that a path with blanks arrives
// whole and no program named by its first word is started. False (dest
// empty) when it does not fit or a path holds a double quote.
bool BuildViewerCommandLine(char* dest, std::size_t destSize,
                            const char* viewer, const char* logFile);

// Notepad's limit on the files it opens.
inline constexpr std::uint64_t NotepadFileLimit = 32767;

// Whether Notepad can show the log file: ResultOk; ResultViewerRefused
// (message 356 shown) for a file over NotepadFileLimit; ResultFileMissing
// when it cannot be opened (after the drive error and its Retry).
Result CheckViewerSize(HWND owner, const char* path);

// Starts the viewer on the log file and keeps it in ViewerInstance:
// ResultOk, or ResultFileMissing when it cannot be started (nothing kept).
Result StartViewer(const char* viewer, const char* logFile);
