#include "services/pump.h"

#include <gtest/gtest.h>

namespace {

DWORD fakeNow = 0;
DWORD FakeClock() { return fakeNow; }

// Natively there is no message queue: a look is only the clock's.
#ifdef _WIN32
// Whether a message posted to this thread is still waiting.
bool Waiting(UINT message) {
  MSG msg;
  return PeekMessageA(&msg, nullptr, message, message, PM_NOREMOVE) != 0;
}
#endif

TEST(MessagePumpTest, LooksAtTheQueueOnlyOnceItsIntervalHasPassed) {
#ifdef _WIN32
  const UINT kProbe = WM_APP + 7;
  MSG msg;
  PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);  // this thread's queue
#endif
  // Times of successive calls, and whether each one looks.
  struct Step {
    DWORD now;
    bool looks;
  };
  const DWORD starts[] = {1000, 0xFFFFFFF0u};  // the second wraps round
  for (DWORD start : starts) {
    SCOPED_TRACE(start);
    MessagePump pump(20, &FakeClock);
    const Step steps[] = {{start, true},        {start + 5, false},
                          {start + 19, false},  {start + 20, true},
                          {start + 39, false},  {start + 60, true},
                          {start + 60, false}};
    for (const Step& step : steps) {
      SCOPED_TRACE(step.now - start);
      fakeNow = step.now;
#ifdef _WIN32
      ASSERT_TRUE(PostThreadMessageA(GetCurrentThreadId(), kProbe, 0, 0));
#endif
      EXPECT_EQ(pump.Pump(), step.looks);
#ifdef _WIN32
      // A look takes every waiting message; no look leaves them.
      EXPECT_EQ(Waiting(kProbe), !step.looks);
      while (PeekMessageA(&msg, nullptr, kProbe, kProbe, PM_REMOVE)) {
      }
#endif
    }
    fakeNow = start + 61;
    pump.Restart();
    EXPECT_TRUE(pump.Pump());
  }
}

#ifdef _WIN32
LRESULT CALLBACK CountingProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_APP) {
    ++*reinterpret_cast<int*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    return 0;
  }
  return DefWindowProcA(window, message, w, l);
}

TEST(MessagePumpTest, DispatchesEveryWaitingMessageToItsWindow) {
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = CountingProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "DyadexPumpTest";
  RegisterClassA(&windowClass);
  HWND window = CreateWindowA("DyadexPumpTest", "", 0, 0, 0, 0, 0, HWND_MESSAGE,
                              nullptr, windowClass.hInstance, nullptr);
  ASSERT_NE(window, nullptr);
  int received = 0;
  SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&received));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(PostMessageA(window, WM_APP, 0, 0));
  DispatchWaitingMessages();
  EXPECT_EQ(received, 3);
  DestroyWindow(window);
}
#endif

}  // namespace
