// The message handling the two information dialogs share: they differ only
// in the routine that fills their lines and in their help.
#pragma once
#include <windows.h>

#include <cstdint>

#include "core/results.h"
#include "shell/infotexts.h"

struct InfoDialogKind {
  Result (*Update)(HWND dialog, HDC dc, const InfoParams* params);
  int HelpButton;
  std::uint16_t HelpContext;
};

// The lines are filled as the dialog opens and again on every paint, from
// the records as they are then.
INT_PTR InfoDialogMessage(HWND dialog, UINT message, WPARAM wParam,
                          LPARAM lParam, const InfoDialogKind& kind);

INT_PTR RunInfoDialog(HWND owner, const char* name, DLGPROC procedure,
                      const InfoParams* params);
