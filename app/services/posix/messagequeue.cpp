// Natively there are no windows, so no messages to dispatch; the clock is
// the system's monotonic one.
#include <time.h>

#include "services/pump.h"

DWORD TickCount() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<DWORD>(now.tv_sec * 1000u + now.tv_nsec / 1000000);
}

void DispatchWaitingMessages() {}
