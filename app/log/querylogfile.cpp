#include "log/querylogfile.h"

#include "log/logquestion.h"
#include "resources/resource.h"

namespace {

constexpr LogQuestion kQueryLogFile = {
    "QueryLogFile",
    IDC_QUERYLOG_PATH,
    {{IDC_QUERYLOG_LOGGING_OFF, ResultNoLogging},
     {IDC_QUERYLOG_OVERWRITE, ResultOverwriteLog},
     {IDC_QUERYLOG_NEW_FILE, ResultNewLogFile}},
    IDC_QUERYLOG_NEW_FILE,
    IDC_QUERYLOG_HELP,
    HELPID_LOG_ERROR,
    // No Cancel: Escape leaves the question open.
    false,
    ResultOk,
    // Unasked, a file that is no log is neither emptied nor logged into.
    ResultNoLogging,
};

}  // namespace

Result RunQueryLogFileDialog(HWND owner, const char* path) {
  return AskLogQuestion(owner, kQueryLogFile, path);
}
