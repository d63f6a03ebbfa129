// The dialog "QueryLogFile": the chosen log file exists but is no log.
// Turn logging off, make it an empty log, or name another file.
#pragma once
#include <windows.h>

#include "core/results.h"

// ResultNoLogging ("Turn logging off", and a dialog that cannot be shown),
// ResultOverwriteLog ("Overwrite any existing contents") or ResultNewLogFile
// ("Specify a new log file"). The dialog has no Cancel.
Result RunQueryLogFileDialog(HWND owner, const char* path);
