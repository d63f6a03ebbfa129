/*
 * Answers the console runner's platform questions with Win32 calls; a cancel key ends nothing
 * itself but raises a flag.
 */
#include "console/consoleplatform.h"

#include <windows.h>

#include "core/userinterface.h"

namespace {

bool IsConsole(DWORD which) {
  DWORD mode = 0;
  // GetConsoleMode fails for a handle redirected to a file or pipe.
  return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

BOOL WINAPI OnControlKey(DWORD key) {
  if (key != CTRL_C_EVENT && key != CTRL_BREAK_EVENT) return FALSE;
  CancelRequested = true;
  // TRUE stops the default handler, which would end the process at once.
  return TRUE;
}

}  // namespace

bool StandardInputIsTerminal() { return IsConsole(STD_INPUT_HANDLE); }

bool StandardErrorIsTerminal() { return IsConsole(STD_ERROR_HANDLE); }

void CatchCancelKeys() { SetConsoleCtrlHandler(OnControlKey, TRUE); }

void QuietPlatformErrors() {
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}

bool UnknownSwitchIsHostPath(const char*) { return false; }
