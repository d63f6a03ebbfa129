// The Logging menu's commands, called by the frame's command table, and the
// start-up step that gives the logic its logging dialogs.
#pragma once
#include <windows.h>

#include "core/results.h"

// 112 "Setup logging...": the LogSetup dialog; after OK the logging item
// and the status bar follow and the script is marked modified. ResultOk
// when accepted, ResultCancel otherwise.
Result SetupLoggingCommand(HWND frame);

// 113 "View log...": the LogViewer dialog. ResultOk.
Result ViewLogCommand(HWND frame);

// 114 (F5): switches logging when a log file is known (LoggingOn or
// LogFileChosen), otherwise opens LogSetup and stops if it is cancelled;
// then the logging item and the status bar follow and the script is
// marked modified. ResultOk, or ResultCancel when nothing changed.
Result ToggleLoggingCommand(HWND frame);

// Item 114 of the frame's menu reads 349 "&Stop logging\tF5" while logging
// is on, else 348; the frame's status bar redraws its logging field.
void RefreshLoggingDisplay(HWND frame);

// Installs LogError and QueryLogFile as the log writer's questions and
// LogSetup as the script loader's; the frame calls it once at start-up.
void InstallLogDialogs();
