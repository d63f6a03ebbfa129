// The platform's own message box, for the logic's messages before any user
// interface is installed.
#pragma once
#include "core/platform.h"

// Shows `text` and gives the button pressed (IDOK, IDYES, ...).
int ShowPlatformMessageBox(HWND owner, const char* text, const char* caption,
                           UINT style);
