// Start-up: one copy only, the version query and its two warnings, the
// program's run from entry to message loop, and the about box.
#pragma once
#include <windows.h>

#include "core/results.h"

// Exit codes of the program.
inline constexpr int ExitNormal = 0;
inline constexpr int ExitStartupFailed = 1;
inline constexpr int ExitSecondCopy = 2;
inline constexpr int ExitWarningRefused = 503;

// The named mutex one running copy holds.
inline constexpr char kSingleCopyMutexName[] = "Dyadex.SingleCopy";

// Takes the mutex for this copy: its handle, which the caller keeps until
// the program ends, or nullptr when another copy holds it already.
HANDLE ClaimSingleCopy();

// The systems the warnings are about. This build runs as "plain Windows";
// the environment variable DYADEX_WINDOWS = "95" or "NT" makes the query
// answer as that system would.
struct WindowsVersion {
  unsigned Major;
  unsigned Minor;
  bool WindowsNT;
};
WindowsVersion QueryWindowsVersion();
// Windows 95 reports itself as 3.95.
bool IsWindows95(const WindowsVersion& version);

// Shows the Windows 95 and Windows NT warnings the settings do not
// suppress: ResultOk, or ResultCancel when the user chose Exit.
Result CheckWindowsVersion(HWND owner);

INT_PTR CALLBACK WINDOWS95DLGPROC(HWND dialog, UINT message, WPARAM wParam,
                                  LPARAM lParam);
INT_PTR CALLBACK WINDOWSNTDLGPROC(HWND dialog, UINT message, WPARAM wParam,
                                  LPARAM lParam);
INT_PTR CALLBACK ABOUTDLGPROC(HWND dialog, UINT message, WPARAM wParam,
                              LPARAM lParam);

// The dialogs; they end with 1 (Continue, OK) or 503 (Exit).
INT_PTR RunWindows95Dialog(HWND owner);
INT_PTR RunWindowsNTDialog(HWND owner);
INT_PTR RunAboutDialog(HWND owner);

// The program from its entry to the end of its message loop: gives the
// exit code. The entry point calls it; tests call it in-process.
int RunDyadex(HINSTANCE instance, const char* commandLine, int show);
