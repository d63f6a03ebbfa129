// How the logic offers events to the log writer. The writer lives above the
// routines that have something to log (messages, directory creation, the
// confirmations, the run's sessions and files), so it installs itself here;
// until it does, nothing is logged. The log settings live here too: the
// script reader, which reads and writes them, sits beside the writer.
#pragma once
#include "core/platform.h"

#include <cstdint>

#include "core/results.h"

inline constexpr int EventSessionStart = 1001;
inline constexpr int EventSessionEnd = 1002;
inline constexpr int EventNewSession = 1003;
inline constexpr int EventSubDirCreated = 1005;
inline constexpr int EventFileUpdated = 1006;
inline constexpr int EventUserCancelled = 1007;
inline constexpr int EventMessage = 1008;
inline constexpr int EventErrorOccurred = 1009;

// The untyped arguments of an event (a path, records, a message number).
using LogArgument = std::intptr_t;
inline LogArgument LogArg(const void* pointer) {
  return reinterpret_cast<LogArgument>(pointer);
}

using EventLogger = Result (*)(HWND owner, int event, LogArgument arg1,
                               LogArgument arg2, LogArgument arg3);

// Whether and where to log; kept in scripts, set by the logging dialogs.
struct LogSettingsRecord {
  std::uint16_t LoggingOn;
  std::uint16_t EraseOldLogs;   // 1: every run empties the file first
  std::uint16_t LogFileChosen;  // a log file was accepted in this program run
  char LogFileName[MAX_PATH];   // full path, lower case; empty when none
};
extern LogSettingsRecord LogSettings;

// Installs the log writer; nullptr removes it.
void SetEventLogger(EventLogger logger);

// Passes the event to the installed writer and gives its answer; ResultOk
// when none is installed.
Result OfferLogEvent(HWND owner, int event, LogArgument arg1 = 0,
                     LogArgument arg2 = 0, LogArgument arg3 = 0);

// Whether `path` can be the log file, `erase` being the erase setting it
// will have (the writer's CheckLogFile): ResultOk, ResultNoLogging,
// ResultNewLogFile or ResultCancel. The writer installs it with itself;
// until then no file is taken: ResultNoLogging.
using LogFileCheck = Result (*)(HWND owner, const char* path, int erase);
void SetLogFileCheck(LogFileCheck check);
Result OfferLogFileCheck(HWND owner, const char* path, int erase);
