#include "core/userinterface.h"

namespace {

class WindowUserInterface final : public UserInterface {
 public:
  int ShowMessage(HWND owner, const char* text, const char* caption,
                  UINT style) override {
    return MessageBoxA(owner, text, caption, style);
  }
};

WindowUserInterface windowUserInterface;
UserInterface* current = &windowUserInterface;

}  // namespace

UserInterface& GetUserInterface() { return *current; }

void SetUserInterface(UserInterface* ui) {
  current = ui ? ui : &windowUserInterface;
}
