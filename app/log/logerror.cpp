#include "log/logerror.h"

#include "log/logquestion.h"
#include "resources/resource.h"

namespace {

constexpr LogQuestion kLogError = {
    "LogError",
    IDC_LOGERROR_PATH,
    {{IDC_LOGERROR_CONTINUE, ResultNoLogging},
     {IDC_LOGERROR_NEW_FILE, ResultNewLogFile},
     {IDC_LOGERROR_STOP, ResultCancel}},
    IDC_LOGERROR_CONTINUE,
    IDC_LOGERROR_HELP,
    HELPID_LOG_ERROR,
    true,
    ResultCancel,
    // A dialog that could not be shown stops the operation: nothing was
    // chosen, and nothing may be lost unlogged without a choice.
    ResultCancel,
};

}  // namespace

Result RunLogErrorDialog(HWND owner, const char* path) {
  return AskLogQuestion(owner, kLogError, path);
}
