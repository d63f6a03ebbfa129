/*
 * Forwards events and log-file checks through two function pointers that start out null. Without a
 * logger an event counts as handled (ResultOk), whereas a file check without its routine answers
 * ResultNoLogging.
 */
#include "core/eventlog.h"

namespace {

EventLogger installedLogger = nullptr;
LogFileCheck installedCheck = nullptr;

}  // namespace

LogSettingsRecord LogSettings{};

void SetEventLogger(EventLogger logger) { installedLogger = logger; }

Result OfferLogEvent(HWND owner, int event, LogArgument arg1,
                     LogArgument arg2, LogArgument arg3) {
  if (installedLogger == nullptr) return ResultOk;
  return installedLogger(owner, event, arg1, arg2, arg3);
}

void SetLogFileCheck(LogFileCheck check) { installedCheck = check; }

Result OfferLogFileCheck(HWND owner, const char* path, int erase) {
  if (installedCheck == nullptr) return ResultNoLogging;
  return installedCheck(owner, path, erase);
}
