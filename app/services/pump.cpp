#include "services/pump.h"

MessagePump::MessagePump(DWORD intervalMs, Clock clock)
    : interval_(intervalMs), clock_(clock) {}

bool MessagePump::Pump() {
  const DWORD now = clock_();
  // Unsigned difference: right across the wrap of the millisecond count.
  if (looked_ && now - last_ < interval_) return false;
  looked_ = true;
  last_ = now;
  DispatchWaitingMessages();
  return true;
}
