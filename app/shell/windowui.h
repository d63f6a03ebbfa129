// The program's own user interface for its logic: real message boxes, the
// two confirmation dialogs, and the drive-space dialog.
#pragma once
#include <windows.h>

#include "reconcile/confirm.h"

class WindowUserInterface final : public DialogConfirmations {
 public:
  // `helpFile` (not owned) is what the dialogs' Help buttons open.
  explicit WindowUserInterface(const char* helpFile)
      : DialogConfirmations(helpFile), helpFile_(helpFile) {}

  int ShowMessage(HWND owner, const char* text, const char* caption,
                  UINT style) override;
  Result AskDriveSpace(HWND owner) override;

 private:
  const char* helpFile_;
};

// Installs the window interface (SetUserInterface) and the log writer's
// event seam for the program run; Remove restores the fallback.
void InstallWindowUserInterface();
void RemoveWindowUserInterface();
