/*
 * Routes user interaction through one replaceable pointer, which starts at a fallback that can
 * show message boxes but declines the other questions.
 */
#include "core/userinterface.h"

#include "core/messagebox.h"

bool CancelRequested = false;

namespace {

class FallbackUserInterface final : public UserInterface {
 public:
  int ShowMessage(HWND owner, const char* text, const char* caption,
                  UINT style) override {
    return ShowPlatformMessageBox(owner, text, caption, style);
  }
  Result ConfirmUpdateFile(HWND, TaskRecord*, SubDirRecord*,
                           FileRecord*) override {
    return ResultCancel;
  }
  Result ConfirmCreateSubDir(HWND, const char*) override {
    return ResultCancel;
  }
  // Stop is the refusal here, since this question is answered with Ok or Stop, not Cancel.
  Result AskDriveSpace(HWND) override { return ResultStop; }
};

FallbackUserInterface fallbackUserInterface;
UserInterface* current = &fallbackUserInterface;

}  // namespace

UserInterface& GetUserInterface() { return *current; }

void SetUserInterface(UserInterface* ui) {
  // The object must outlive its installation, as only its address is kept.
  current = ui ? ui : &fallbackUserInterface;
}
