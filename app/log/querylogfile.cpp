#include "log/querylogfile.h"

#include <cstring>

#include "log/logerror.h"
#include "resources/resource.h"
#include "services/dialogs.h"
#include "services/help.h"
#include "settings/settings.h"

namespace {

constexpr char kTemplate[] = "QueryLogFile";

// What the dialog works on; kept in the window's DWLP_USER.
struct QueryLogFileData {
  char Path[MAX_PATH];  // upper case
};

void OnInit(HWND dialog, QueryLogFileData* data) {
  SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(data));
  CentreDialog(dialog);
  CharUpperA(data->Path);
  CheckRadioButton(dialog, IDC_QUERYLOG_LOGGING_OFF, IDC_QUERYLOG_NEW_FILE,
                   IDC_QUERYLOG_NEW_FILE);
  ShowLogPath(dialog, IDC_QUERYLOG_PATH, data->Path);
}

// The answer of the radio button checked: the one checked at opening
// until another is chosen.
Result CheckedChoice(HWND dialog) {
  if (IsDlgButtonChecked(dialog, IDC_QUERYLOG_LOGGING_OFF) == BST_CHECKED)
    return ResultNoLogging;
  if (IsDlgButtonChecked(dialog, IDC_QUERYLOG_OVERWRITE) == BST_CHECKED)
    return ResultOverwriteLog;
  return ResultNewLogFile;
}

}  // namespace

INT_PTR CALLBACK QUERYLOGFILEDLGPROC(HWND dialog, UINT message, WPARAM wParam,
                                     LPARAM lParam) {
  auto* data =
      reinterpret_cast<QueryLogFileData*>(GetWindowLongPtrA(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      OnInit(dialog, reinterpret_cast<QueryLogFileData*>(lParam));
      return TRUE;
    case WM_PAINT:
      if (data != nullptr) ShowLogPath(dialog, IDC_QUERYLOG_PATH, data->Path);
      return FALSE;
    case WM_COMMAND:
      if (data == nullptr) return FALSE;
      switch (LOWORD(wParam)) {
        case IDOK:
          EndDialog(dialog, CheckedChoice(dialog));
          return TRUE;
        // No Cancel: Escape leaves the question open.
        case IDCANCEL:
          return TRUE;
        case IDC_QUERYLOG_HELP:
          ShowHelp(dialog, HelpFile, HelpCommand::Context, HELPID_LOG_ERROR);
          return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

Result RunQueryLogFileDialog(HWND owner, const char* path) {
  QueryLogFileData data{};
  if (path != nullptr) {
    const std::size_t length = strnlen(path, sizeof data.Path - 1);
    std::memcpy(data.Path, path, length);
  }
  const INT_PTR answer =
      DialogBoxParamA(GetModuleHandleA(nullptr), kTemplate, owner,
                      QUERYLOGFILEDLGPROC, reinterpret_cast<LPARAM>(&data));
  // Unasked, a file that is no log is neither emptied nor logged into.
  if (answer <= 0) return ResultNoLogging;
  return static_cast<Result>(answer);
}
