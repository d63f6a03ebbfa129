// The one way the program's logic reaches the user. The program answers
// through its real windows; tests and window-less front ends install their
// own implementation.
#pragma once
#include <windows.h>

class UserInterface {
 public:
  virtual ~UserInterface() = default;

  // Shows a message box and gives the button pressed (IDOK, IDYES, ...),
  // or 0 when no box could be shown.
  virtual int ShowMessage(HWND owner, const char* text, const char* caption,
                          UINT style) = 0;
};

// The interface in use; the window implementation until another is set.
UserInterface& GetUserInterface();

// Installs an implementation (not owned); nullptr restores the window one.
void SetUserInterface(UserInterface* ui);
