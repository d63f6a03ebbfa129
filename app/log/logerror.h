// The dialog "LogError": the log file cannot be created or emptied; go on
// without logging, name another file, or stop what was started.
#pragma once
#include <windows.h>

#include "core/results.h"

// ResultNoLogging ("Continue without logging"), ResultNewLogFile ("Specify
// a new log file") or ResultCancel ("Stop the current operation", Cancel,
// and a dialog that cannot be shown).
Result RunLogErrorDialog(HWND owner, const char* path);
