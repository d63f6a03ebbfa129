// The platform's half of the message pump: its queue and its clock.
#include <windows.h>

#include "services/pump.h"

DWORD TickCount() { return GetTickCount(); }

void DispatchWaitingMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}
