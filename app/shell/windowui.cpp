/*
 * Routes the logic's message boxes and drive-space question to real Windows dialogs. One object
 * serves the whole program: InstallWindowUserInterface registers its address and sets up event
 * logging and the log dialogs, and RemoveWindowUserInterface puts null in its place.
 */
#include "shell/windowui.h"

#include "log/logfile.h"
#include "reconcile/showspace.h"
#include "settings/settings.h"
#include "shell/logcommands.h"

namespace {
WindowUserInterface programInterface(HelpFile);
}  // namespace

int WindowUserInterface::ShowMessage(HWND owner, const char* text,
                                     const char* caption, UINT style) {
  return MessageBoxA(owner, text, caption, style);
}

Result WindowUserInterface::AskDriveSpace(HWND owner) {
  return AskDriveSpaceByDialog(owner, helpFile_);
}

void InstallWindowUserInterface() {
  SetUserInterface(&programInterface);
  InstallEventLogging();
  // The writer's questions and the script loader's log setup get their
  // real dialogs.
  InstallLogDialogs();
}

void RemoveWindowUserInterface() { SetUserInterface(nullptr); }
