/*
 * Forwards the logic's message boxes unchanged to the Windows call MessageBoxA.
 */
#include "core/messagebox.h"

int ShowPlatformMessageBox(HWND owner, const char* text, const char* caption,
                           UINT style) {
  return MessageBoxA(owner, text, caption, style);
}
