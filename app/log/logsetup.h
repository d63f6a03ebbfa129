// The dialog "LogSetup" ("Logging Options"): which file the log is, whether
// each run appends to it or empties it first, and whether logging is on.
#pragma once
#include <windows.h>

// Shows the dialog. 1 when OK accepted the settings (the file was checked
// and made a log where needed); 0 when cancelled (nothing changed) or when
// the file was refused and logging turned off (the log settings cleared).
int RunLogSetupDialog(HWND owner);

INT_PTR CALLBACK LOGSETUPDLGPROC(HWND dialog, UINT message, WPARAM wParam,
                                 LPARAM lParam);
