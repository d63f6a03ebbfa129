/*
 * Keeps a single process-wide log writer: installing another replaces it, and events offered while
 * none is set succeed unlogged.
 */
#include "core/eventlog.h"

namespace {

EventLogger installedLogger = nullptr;

}  // namespace

void SetEventLogger(EventLogger logger) { installedLogger = logger; }

Result OfferLogEvent(HWND owner, int event, LogArgument arg1,
                     LogArgument arg2, LogArgument arg3) {
  if (installedLogger == nullptr) return ResultOk;
  return installedLogger(owner, event, arg1, arg2, arg3);
}
