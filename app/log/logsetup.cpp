/*
 * Lets the user edit the shared LogSettings through a modal dialog. RunLogSetupDialog keeps a
 * LogSetupData on its stack and hands it over as the dialog's lParam; WM_INITDIALOG stores that
 * pointer, and later commands fetch it again. Browse only fills the field. The settings change in
 * OnOk alone, after the name has been made a full path and CheckLogFile has answered, so Cancel
 * has nothing to undo.
 */
#include "log/logsetup.h"

#include "log/logfile.h"
#include "resources/resource.h"
#include "services/choosers.h"
#include "services/dialogs.h"
#include "services/help.h"
#include "services/messages.h"
#include "services/paths.h"
#include "services/programpaths.h"
#include "services/textcopy.h"

namespace {

constexpr char kTemplate[] = "LogSetup";
constexpr WPARAM kFieldLimit = 80;

// What the dialog works on; kept in the window's DWLP_USER.
struct LogSetupData {
  char Typed[MAX_PATH];  // the field's text
  char Full[MAX_PATH];   // made a full path, lower case
};

// The pointer is stored first, since WM_COMMAND is ignored while DWLP_USER is still null.
void OnInit(HWND dialog, LogSetupData* data) {
  SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(data));
  CentreDialog(dialog);
  // The limit holds for typing only: text set by the program, such as a stored or browsed path,
  // may be longer and still appears whole.
  SendDlgItemMessageA(dialog, IDC_LOGSETUP_FILE, EM_LIMITTEXT, kFieldLimit, 0);
  SetDlgItemTextA(dialog, IDC_LOGSETUP_FILE, LogSettings.LogFileName);
  // Only the value 1 selects Erase; any other value opens with Append.
  CheckRadioButton(
      dialog, IDC_LOGSETUP_APPEND, IDC_LOGSETUP_ERASE,
      LogSettings.EraseOldLogs == 1 ? IDC_LOGSETUP_ERASE : IDC_LOGSETUP_APPEND);
  CheckDlgButton(dialog, IDC_LOGSETUP_LOGGING_ON,
                 LogSettings.LoggingOn == 1 ? BST_CHECKED : BST_UNCHECKED);
}

void Browse(HWND dialog) {
  char chosen[MAX_PATH] = "";
  if (ChooseOpenFile(dialog, IDS_FILTER_LOG, IDS_TITLE_LOG_FILE, LogBrowseDir,
                     chosen, sizeof chosen, false,
                     HELPID_SET_LOG_FILE) != ResultOk) {
    return;
  }
  CharLowerA(chosen);
  SetDlgItemTextA(dialog, IDC_LOGSETUP_FILE, chosen);
}

// Selects the whole text as well, so that the next key typed replaces the name refused.
void StayOnField(HWND dialog) {
  const HWND field = GetDlgItem(dialog, IDC_LOGSETUP_FILE);
  SetFocus(field);
  SendMessageA(field, EM_SETSEL, 0, -1);
}

// Ends in one of three ways: the dialog stays open with the settings untouched, closes with 1 and
// the settings stored, or closes with 0 and the settings cleared.
void OnOk(HWND dialog, LogSetupData* data) {
  GetDlgItemTextA(dialog, IDC_LOGSETUP_FILE, data->Typed, sizeof data->Typed);
  if (data->Typed[0] == '\0') {
    ShowMessageBox(dialog, IDS_ERR_NO_LOG_FILE, nullptr, nullptr, 0,
                   MB_OK | MB_ICONINFORMATION);
    StayOnField(dialog);
    return;
  }
  // A name whose full path would not fit is refused, never cut.
  if (!MakeFullPath(data->Full, sizeof data->Full, data->Typed, LogBrowseDir)) {
    ShowMessageBox(dialog, IDS_ERR_FILENAME_TOO_LONG, data->Typed, nullptr,
                   MessageShortenText1, MB_OK | MB_ICONINFORMATION);
    StayOnField(dialog);
    return;
  }
  CharLowerA(data->Full);
  // Read once, so that the mode given to CheckLogFile is the very one stored afterwards.
  const std::uint16_t erase =
      IsDlgButtonChecked(dialog, IDC_LOGSETUP_ERASE) == BST_CHECKED ? 1 : 0;
  const Result answer = CheckLogFile(dialog, data->Full, erase);
  if (answer == ResultNewLogFile) {
    StayOnField(dialog);
    return;
  }
  if (answer == ResultOk) {
    LogSettings.LogFileChosen = 1;
    LogSettings.EraseOldLogs = erase;
    CopyCut(LogSettings.LogFileName, sizeof LogSettings.LogFileName,
            data->Full);
    // The accepted file's directory becomes the one that Browse and MakeFullPath are given next
    // time; without a parent the old one stays.
    char parent[MAX_PATH];
    if (ParentDirectory(data->Full, parent, sizeof parent))
      CopyCut(LogBrowseDir, sizeof LogBrowseDir, parent);
    LogSettings.LoggingOn =
        IsDlgButtonChecked(dialog, IDC_LOGSETUP_LOGGING_ON) == BST_CHECKED ? 1
                                                                           : 0;
    EndDialog(dialog, 1);
    return;
  }
  // Logging turned off or the operation stopped: no log file is kept.
  LogSettings.LoggingOn = 0;
  LogSettings.LogFileChosen = 0;
  LogSettings.EraseOldLogs = 0;
  LogSettings.LogFileName[0] = '\0';
  EndDialog(dialog, 0);
}

}  // namespace

INT_PTR CALLBACK LOGSETUPDLGPROC(HWND dialog, UINT message, WPARAM wParam,
                                 LPARAM lParam) {
  // Gets each message before the switch does; one it answers goes no further.
  if (AnswerChooserHelp(dialog, message, wParam, HelpFile)) return TRUE;
  auto* data =
      reinterpret_cast<LogSetupData*>(GetWindowLongPtrA(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      OnInit(dialog, reinterpret_cast<LogSetupData*>(lParam));
      return TRUE;
    case WM_COMMAND:
      if (data == nullptr) return FALSE;
      switch (LOWORD(wParam)) {
        case IDC_LOGSETUP_BROWSE:
          Browse(dialog);
          return TRUE;
        case IDOK:
          OnOk(dialog, data);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, 0);
          return TRUE;
        case IDC_LOGSETUP_HELP:
          ShowHelp(dialog, HelpFile, HelpCommand::Context, HELPID_LOG_SETUP);
          return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

// The data may live on this stack because DialogBoxParamA returns only once the dialog has ended.
// A dialog that could not be created gives 0 or -1, which counts as not accepted.
int RunLogSetupDialog(HWND owner) {
  LogSetupData data{};
  const INT_PTR answer =
      DialogBoxParamA(GetModuleHandleA(nullptr), kTemplate, owner,
                      LOGSETUPDLGPROC, reinterpret_cast<LPARAM>(&data));
  return answer == 1 ? 1 : 0;
}
