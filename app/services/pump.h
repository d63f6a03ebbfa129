// The message pump of a long pass. Under Wine one look at the message queue
// costs about as much as reading a directory entry, so the pump is called
// once per entry but looks at the queue only when its interval has passed
// since it last did; Cancel and repaints still come through within it.
#pragma once
#include "core/platform.h"

// Milliseconds since some moment, wrapping around: the platform's tick count.
DWORD TickCount();

class MessagePump {
 public:
  using Clock = DWORD (*)();

  // `clock` gives milliseconds (TickCount unless a test gives its own).
  explicit MessagePump(DWORD intervalMs = DefaultIntervalMs,
                       Clock clock = &TickCount);

  // Dispatches every waiting message of this thread when the interval has
  // passed since the last look (or there was none); otherwise returns at
  // once. True when it looked.
  bool Pump();

  // The next Pump looks at the queue whatever the time.
  void Restart() { looked_ = false; }

  static constexpr DWORD DefaultIntervalMs = 20;

 private:
  DWORD interval_;
  Clock clock_;
  DWORD last_ = 0;
  bool looked_ = false;
};

// Removes, translates and dispatches every message waiting for this thread,
// and returns when none is left.
void DispatchWaitingMessages();
