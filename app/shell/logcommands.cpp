/*
 * Carries out the logging commands and keeps the menu item and status bar in step with
 * LogSettings.
 */
#include "shell/logcommands.h"

#include "log/logerror.h"
#include "log/logfile.h"
#include "log/logsetup.h"
#include "log/logviewer.h"
#include "log/querylogfile.h"
#include "resources/resource.h"
#include "script/scriptfile.h"
#include "services/messages.h"

// Reads LoggingOn as it is now, so call it after the setting has changed.
void RefreshLoggingDisplay(HWND frame) {
  const HMENU menu = GetMenu(frame);
  if (menu != nullptr) {
    ModifyMenuA(menu, IDM_TOGGLE_LOGGING, MF_BYCOMMAND | MF_STRING,
                IDM_TOGGLE_LOGGING,
                LoadText(LogSettings.LoggingOn == 1 ? IDS_MENU_STOP_LOGGING
                                                    : IDS_MENU_START_LOGGING));
  }
  SendDlgItemMessageA(frame, IDC_FRAME_STATUS_BAR, MSG_STATUS_SHOW_LOGGING, 0,
                      0);
}

Result SetupLoggingCommand(HWND frame) {
  if (RunLogSetupDialog(frame) != 1) return ResultCancel;
  RefreshLoggingDisplay(frame);
  ScriptModified = 1;
  return ResultOk;
}

Result ViewLogCommand(HWND frame) {
  RunLogViewerDialog(frame);
  return ResultOk;
}

Result ToggleLoggingCommand(HWND frame) {
  // With logging on or a file chosen, the switch simply flips. Otherwise the setup dialog decides,
  // and its settings are not flipped afterwards.
  if (LogSettings.LoggingOn == 1 || LogSettings.LogFileChosen == 1) {
    LogSettings.LoggingOn = LogSettings.LoggingOn == 1 ? 0 : 1;
  } else if (RunLogSetupDialog(frame) != 1) {
    // Leaves before the refresh and before the script is marked modified.
    return ResultCancel;
  }
  RefreshLoggingDisplay(frame);
  ScriptModified = 1;
  return ResultOk;
}

// Hands over the dialog routines themselves; no dialog opens here.
void InstallLogDialogs() {
  SetLogFileQuestions(RunLogErrorDialog, RunQueryLogFileDialog);
  SetLogSetupDialog(RunLogSetupDialog);
}
