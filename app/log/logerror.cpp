#include "log/logerror.h"

#include <cstring>

#include "resources/resource.h"
#include "services/dialogs.h"
#include "services/help.h"
#include "settings/settings.h"

namespace {

constexpr char kTemplate[] = "LogError";

// What the dialog works on; kept in the window's DWLP_USER.
struct LogErrorData {
  char Path[MAX_PATH];  // upper case
};

void OnInit(HWND dialog, LogErrorData* data) {
  SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(data));
  CentreDialog(dialog);
  CharUpperA(data->Path);
  CheckRadioButton(dialog, IDC_LOGERROR_CONTINUE, IDC_LOGERROR_STOP,
                   IDC_LOGERROR_NEW_FILE);
  ShowLogPath(dialog, IDC_LOGERROR_PATH, data->Path);
}

// The answer of the radio button checked: the one checked at opening
// until another is chosen.
Result CheckedChoice(HWND dialog) {
  if (IsDlgButtonChecked(dialog, IDC_LOGERROR_CONTINUE) == BST_CHECKED)
    return ResultNoLogging;
  if (IsDlgButtonChecked(dialog, IDC_LOGERROR_NEW_FILE) == BST_CHECKED)
    return ResultNewLogFile;
  return ResultCancel;
}

}  // namespace

void ShowLogPath(HWND dialog, int id, const char* path) {
  const HWND control = GetDlgItem(dialog, id);
  if (control == nullptr) return;
  char shown[MAX_PATH];
  const std::size_t length = strnlen(path, sizeof shown - 1);
  std::memcpy(shown, path, length);
  shown[length] = '\0';
  FitPathToControl(control, shown);
  // Setting the same text again would repaint the control on every paint.
  char current[MAX_PATH];
  GetWindowTextA(control, current, sizeof current);
  if (std::strcmp(current, shown) != 0) SetWindowTextA(control, shown);
}

INT_PTR CALLBACK LOGERRORDLGPROC(HWND dialog, UINT message, WPARAM wParam,
                                 LPARAM lParam) {
  auto* data =
      reinterpret_cast<LogErrorData*>(GetWindowLongPtrA(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      OnInit(dialog, reinterpret_cast<LogErrorData*>(lParam));
      return TRUE;
    case WM_PAINT:
      // The width the path has may change with the dialog's font.
      if (data != nullptr) ShowLogPath(dialog, IDC_LOGERROR_PATH, data->Path);
      return FALSE;
    case WM_COMMAND:
      if (data == nullptr) return FALSE;
      switch (LOWORD(wParam)) {
        case IDOK:
          EndDialog(dialog, CheckedChoice(dialog));
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, ResultCancel);
          return TRUE;
        case IDC_LOGERROR_HELP:
          ShowHelp(dialog, HelpFile, HelpCommand::Context, HELPID_LOG_ERROR);
          return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

Result RunLogErrorDialog(HWND owner, const char* path) {
  LogErrorData data{};
  if (path != nullptr) {
    const std::size_t length = strnlen(path, sizeof data.Path - 1);
    std::memcpy(data.Path, path, length);
  }
  const INT_PTR answer =
      DialogBoxParamA(GetModuleHandleA(nullptr), kTemplate, owner,
                      LOGERRORDLGPROC, reinterpret_cast<LPARAM>(&data));
  // A dialog that could not be shown stops the operation: nothing was
  // chosen, and nothing may be lost unlogged without a choice.
  if (answer <= 0) return ResultCancel;
  return static_cast<Result>(answer);
}
