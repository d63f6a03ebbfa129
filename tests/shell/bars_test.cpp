/*
 * Tests the directory bar and the status bar as real windows inside a host window, by sending them
 * messages and looking at what they show and pass on. HostProc records the commands that reach the
 * host, text queries such as GetMessageAreaText give the words a bar shows, and Picture captures
 * pixels to compare with a reference from DrawReference. The BarsTest fixture owns the frame, the
 * status bar and at most one task record, and restores the logging setting afterwards. The clock
 * needs messages to be pumped, and popup menus are read by a timer that fires inside the menu's
 * own loop. Without a display the BarsTest cases are skipped.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "core/memory.h"
#include "core/tasks.h"
#include "log/logfile.h"
#include "resources/resource.h"
#include "scan/runstate.h"
#include "services/messages.h"
#include "shell/dirbar.h"
#include "shell/statusbar.h"
#include "support/autopilot.h"
#include "support/message_responder.h"

namespace {

constexpr char kHostClass[] = "BarsTestHost";
constexpr COLORREF kLightGrey = RGB(192, 192, 192);

// The window the bars live in: it stands for the frame and the task window,
// recording the commands the bars send it.
struct Host {
  std::vector<int> commands;
  // Runs while the command is being delivered, so a test can look at a bar before its command is
  // done.
  std::function<void(int)> onCommand;
};
// A window procedure gets no test object, so it finds the current host here. While this is null,
// commands go to the default procedure and are not recorded.
Host* CurrentHost = nullptr;

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam,
                          LPARAM lParam) {
  if (message == WM_COMMAND && CurrentHost != nullptr) {
    CurrentHost->commands.push_back(LOWORD(wParam));
    if (CurrentHost->onCommand) CurrentHost->onCommand(LOWORD(wParam));
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// Runs for each test, so within one process the two bar registrations must report success when
// repeated. The host's own result is not looked at, because RegisterClassA fails once the class
// exists.
void RegisterClasses() {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  ASSERT_TRUE(RegisterDirBarClass(instance));
  ASSERT_TRUE(RegisterStatusBarClass(instance));
  WNDCLASSA host{};
  host.lpfnWndProc = HostProc;
  host.hInstance = instance;
  host.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  host.lpszClassName = kHostClass;
  RegisterClassA(&host);
}

// Dispatching messages is what lets timers fire, so a plain Sleep would not do. The unsigned
// difference stays right when the tick count wraps, and the short sleep keeps the loop from using
// a whole processor.
void Pump(DWORD milliseconds) {
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < milliseconds) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    Sleep(20);
  }
}

// Pumps until `done` holds or `limit` milliseconds have passed; a busy
// machine may deliver the one-second timer late.
template <class Done>
void PumpUntil(Done done, DWORD limit) {
  // Reaching the limit is not reported, so the caller has to check the condition's outcome itself
  // afterwards.
  const DWORD start = GetTickCount();
  while (!done() && GetTickCount() - start < limit) Pump(50);
}

// A window's client area as pixels, drawn into memory by WM_PRINTCLIENT
// (what the window paints) or copied from its screen surface (what it has
// drawn there since, without a repaint).
class Picture {
 public:
  Picture(int width, int height) : width_(width), height_(height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height puts the top row first in memory. With 32 bits a pixel the rows have no
    // padding either, so At can index by y * width + x.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    dc_ = CreateCompatibleDC(nullptr);
    // The pixel memory belongs to the bitmap and is gone once the bitmap is deleted.
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
    old_ = SelectObject(dc_, bitmap_);
  }
  ~Picture() {
    // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
    // back first.
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  // A copy would release the same bitmap and device context a second time.
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;

  static void Print(HWND window, Picture* picture) {
    SendMessageA(window, WM_PRINTCLIENT,
                 reinterpret_cast<WPARAM>(picture->dc_), PRF_CLIENT);
    // GDI may hold drawing calls back in a batch; without the flush, At could read pixels that are
    // not drawn yet.
    GdiFlush();
  }
  static void FromScreen(HWND window, Picture* picture) {
    // Copies what is on the window's surface without asking it to paint, so a drawing the window
    // failed to make stays visible as missing.
    HDC screen = GetDC(window);
    BitBlt(picture->dc_, 0, 0, picture->width_, picture->height_, screen, 0,
           0, SRCCOPY);
    ReleaseDC(window, screen);
    GdiFlush();
  }

  HDC Dc() const { return dc_; }
  COLORREF At(int x, int y) const {
    // A pixel in the bitmap has red in its third byte, while a COLORREF has red in its lowest, so
    // the parts are taken out and put together again. Pixel 0x00C08040 becomes RGB(0xC0, 0x80,
    // 0x40), which is 0x004080C0.
    DWORD pixel = static_cast<const DWORD*>(bits_)[y * width_ + x];
    return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
  }
  // True when the two pictures agree everywhere inside `rect`.
  bool SameIn(const Picture& other, const RECT& rect) const {
    // Right and bottom are exclusive, as in GDI. The rectangle must lie inside both pictures,
    // because At does not check its coordinates.
    for (int y = rect.top; y < rect.bottom; ++y)
      for (int x = rect.left; x < rect.right; ++x)
        if (At(x, y) != other.At(x, y)) return false;
    return true;
  }

 private:
  int width_, height_;
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
  void* bits_ = nullptr;
};

// What a text drawn as the bars draw theirs looks like: on light grey in
// the device context's own font, at the top-left of `rect` or centred.
void DrawReference(Picture* picture, const RECT& rect, const char* text,
                   bool centred) {
  SetBkColor(picture->Dc(), kLightGrey);
  RECT r = rect;
  if (centred) {
    // DrawTextA colours only the background of the characters, so the rest of the rectangle is
    // filled first. In the other branch ETO_OPAQUE fills it as part of the call.
    HBRUSH grey = CreateSolidBrush(kLightGrey);
    FillRect(picture->Dc(), &r, grey);
    DeleteObject(grey);
    DrawTextA(picture->Dc(), text, -1, &r,
              DT_CENTER | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
  } else {
    ExtTextOutA(picture->Dc(), r.left, r.top, ETO_OPAQUE | ETO_CLIPPED, &r,
                text, static_cast<UINT>(std::strlen(text)), nullptr);
  }
  GdiFlush();
}

// Gives the part of a box where its text lies, clear of the border: the logging area 594 to 634 by
// 5 to 25 becomes, with 5 at the sides, 599 to 629 by 7 to 25.
RECT Inset(const RECT& area, int sides) {
  return RECT{area.left + sides, area.top + 2, area.right - sides,
              area.bottom};
}

// A host window with the bars in it, and one task for the directory bar.
class BarsTest : public testing::Test {
 protected:
  static constexpr int kWidth = 640;

  void SetUp() override {
    // The skip ends SetUp here, but TearDown still runs, which is why it checks frame_ and task_
    // before using them.
    if (!Autopilot::WindowsAvailable()) GTEST_SKIP() << "no display";
    RegisterClasses();
    // Set before the frame is made, so that the host records from its first message on.
    CurrentHost = &host_;
    frame_ = CreateWindowA(kHostClass, "Bars", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                           0, 0, kWidth + 40, 300, nullptr, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(frame_, nullptr);
    savedLogging_ = LogSettings.LoggingOn;
    statusBar_ = CreateWindowA(kStatusBarClass, "", WS_CHILD | WS_VISIBLE, 0,
                               200, kWidth, StatusBarHeight, frame_, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(statusBar_, nullptr);
    StatusText[0] = '\0';
  }

  void TearDown() override {
    // Takes the bars down with it as child windows. This comes before the task record is freed,
    // since a directory bar refers to that record by its handle.
    if (frame_ != nullptr) DestroyWindow(frame_);
    SetMenuHelpChoosers(nullptr, nullptr);
    // Null takes the fake clock out again, so later bars do not go on reading FakeNow.
    statusbar_testing::SetTimeSource(nullptr);
    LogSettings.LoggingOn = savedLogging_;
    if (task_ != 0) {
      EXPECT_EQ(FreeGlobalMemory(nullptr, task_), ResultOk);
    }
    CurrentHost = nullptr;
  }

  // A directory bar of `width` for a task with these base directories.
  HWND MakeDirBar(const char* dir1, const char* dir2, int width) {
    // Stores the handle in task_, which TearDown frees. A second bar in the same test would
    // overwrite it and leave the first record allocated.
    EXPECT_EQ(AllocGlobalMemory(nullptr, "BarsTest", sizeof(TaskRecord),
                                &task_),
              ResultOk);
    TaskRecord* task = nullptr;
    EXPECT_EQ(LockGlobalMemory(nullptr, "BarsTest", task_, &task), ResultOk);
    std::strcpy(task->RecDir1, dir1);
    std::strcpy(task->RecDir2, dir2);
    EXPECT_EQ(UnlockGlobalMemory(nullptr, "BarsTest", task_), ResultOk);
    // For a child window the menu argument is its identifier, and here it carries the task's
    // handle, from which the bar gets the directories to show. The record is filled and unlocked
    // before the window exists.
    return CreateWindowA(kDirBarClass, "", WS_CHILD | WS_VISIBLE, 0, 0, width,
                         31, frame_, reinterpret_cast<HMENU>(UINT_PTR{task_}),
                         GetModuleHandleA(nullptr), nullptr);
  }

  std::string MessageArea() const {
    char text[StatusTextSize];
    GetMessageAreaText(text, sizeof text);
    return text;
  }

  StatusBarAreas Areas() const {
    RECT client;
    GetClientRect(statusBar_, &client);
    return ComputeStatusBarAreas(client);
  }

  Host host_;
  HWND frame_ = nullptr;
  HWND statusBar_ = nullptr;
  MemHandle task_ = 0;
  std::uint16_t savedLogging_ = 0;
};

// ---------------------------------------------------------------------------
// Layout

TEST(BarAreas, FollowTheWidthOfTheBar) {
  // The areas are laid out from the right: logging is 40 wide and ends 6 before the edge, at 634,
  // and the clock is 131 wide after a gap of 4. The message area takes what is left, from 6 to
  // 455.
  RECT client{0, 0, 640, 30};
  StatusBarAreas status = ComputeStatusBarAreas(client);
  EXPECT_EQ(status.Message.left, 6);
  EXPECT_EQ(status.Message.right, 455);
  EXPECT_EQ(status.Clock.left, 459);
  EXPECT_EQ(status.Clock.right, 590);
  EXPECT_EQ(status.Logging.left, 594);
  EXPECT_EQ(status.Logging.right, 634);
  EXPECT_EQ(status.Logging.top, 5);
  EXPECT_EQ(status.Logging.bottom, 25);

  // An odd width on purpose. Between the margins lie 289 pixels; the button takes 20 and its two
  // gaps 3 each, which leaves 263, split into 131 for the left box and 132 for the right.
  RECT bar{0, 0, 301, 31};
  DirBarAreas dir = ComputeDirBarAreas(bar);
  EXPECT_EQ(dir.Box[0].left, 6);
  EXPECT_EQ(dir.Box[0].right, 137);
  EXPECT_EQ(dir.Button.left, 140);
  EXPECT_EQ(dir.Button.right, 160);
  EXPECT_EQ(dir.Box[1].left, 163);
  EXPECT_EQ(dir.Box[1].right, 295);
}

// ---------------------------------------------------------------------------
// Status bar: run state, menu help, logging indicator, clock

TEST_F(BarsTest, MessageAreaShowsTheRunStateText) {
  struct Case {
    std::int16_t outcome;
    const char* text;
  };
  const Case cases[] = {
      {RunPreviewed, "After preview: no update done yet."},
      {RunReconciled, "After reconciliation: updates completed."},
      {RunNone, "No update yet: no data."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The message carries a string id, found by adding the outcome to the first id, so the run
    // state texts must be numbered in the order of the outcome values.
    SendMessageA(statusBar_, StatusShowTextMessage, IDS_RUN_NONE + c.outcome,
                 0);
    EXPECT_EQ(MessageArea(), c.text);
    Picture shown(kWidth, StatusBarHeight), expected(kWidth, StatusBarHeight);
    Picture::Print(statusBar_, &shown);
    // Only the text's own rectangle is compared, because the reference has no borders and no other
    // areas.
    RECT rect = Inset(Areas().Message, 5);
    DrawReference(&expected, rect, c.text, false);
    EXPECT_TRUE(shown.SameIn(expected, rect));
  }
  SendMessageA(statusBar_, StatusClearTextMessage, 0, 0);
  EXPECT_EQ(MessageArea(), "");
}

// The menu commands' choice, reduced to what the bar must pass on.
struct Selection {
  HWND owner;
  UINT item, flags;
  HMENU menu;
};
// The choosers are plain functions without a context argument, so they record their calls in a
// global, which the test clears first.
std::vector<Selection> Chosen;
int ChooseByItem(HWND owner, UINT item, UINT flags, HMENU menu) {
  Chosen.push_back({owner, item, flags, menu});
  // A chooser returns the id of the help string, or 0 for no text. The help strings used here are
  // numbered 14 below their menu items, so item 117 asks for string 103.
  return (flags & MF_SEPARATOR) != 0 ? 0 : static_cast<int>(item) - 14;
}
int ChooseTaskSystemMenu(HWND owner, UINT item, UINT flags, HMENU menu) {
  Chosen.push_back({owner, item, flags, menu});
  return IDS_HELP_TASK_SYSMENU;
}

TEST_F(BarsTest, MenuHelpShowsWhileAMenuIsOpenAndGoesWhenItCloses) {
  SetMenuHelpChoosers(ChooseByItem, ChooseTaskSystemMenu);
  Chosen.clear();
  // Gives the message area a text of its own first, which has to come back each time a menu
  // closes.
  SendMessageA(statusBar_, StatusShowTextMessage, IDS_RUN_PREVIEWED, 0);
  const std::string runState = MessageArea();
  HMENU menu = CreatePopupMenu();
  const LPARAM open = reinterpret_cast<LPARAM>(menu);

  struct Step {
    UINT message;
    UINT item, flags;
    LPARAM menu;
    std::string shown;
    int mode;
  };
  // A selection with flags 0xFFFF and no menu is the platform's sign that the menu has closed.
  // Each closing step must bring back the run state and set the mode to 0, while a separator
  // clears the text but leaves the mode at 1.
  const Step steps[] = {
      {StatusMenuHelpMessage, 117, MF_HILITE, open,
       "Edit the current task settings", 1},
      {StatusMenuHelpMessage, 0, MF_SEPARATOR, open, "", 1},
      {StatusMenuHelpMessage, 0xFFFF, 0xFFFF, 0, runState, 0},
      // A task window's own system menu: other selections change nothing.
      {StatusTaskMenuHelpMessage, 121, MF_HILITE, open, runState, 0},
      {StatusTaskMenuHelpMessage, 0, MF_POPUP | MF_SYSMENU, open,
       "Commands for this Task window", 1},
      {StatusTaskMenuHelpMessage, 0xFFFF, 0xFFFF, 0, runState, 0},
      // The platform's own message, from the bar's popup.
      {WM_MENUSELECT, 112, MF_HILITE, open, "Set up logging", 1},
      {WM_MENUSELECT, 0xFFFF, 0xFFFF, 0, runState, 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::to_string(s.message) + " item " +
                 std::to_string(s.item));
    // Packs item and flags as WM_MENUSELECT does, so the same form serves the two messages of the
    // program and the platform's own.
    SendMessageA(statusBar_, s.message, MAKEWPARAM(s.item, s.flags), s.menu);
    EXPECT_EQ(MessageArea(), s.shown);
    EXPECT_EQ(MenuHelpMode, s.mode);
  }
  // Choosers were asked only for open menus, with the frame as owner and
  // the selection as sent; the task one only for its system menu.
  ASSERT_EQ(Chosen.size(), 4u);
  for (const Selection& s : Chosen) EXPECT_EQ(s.owner, frame_);
  EXPECT_EQ(Chosen[0].item, 117u);
  EXPECT_EQ(Chosen[0].menu, menu);
  EXPECT_EQ(Chosen[2].flags, UINT{MF_POPUP | MF_SYSMENU});
  DestroyMenu(menu);
}

TEST_F(BarsTest, MenuHelpOfTheDirectoryBarsPopupReachesTheStatusBar) {
  SetMenuHelpChoosers(ChooseByItem, nullptr);
  HWND bar = MakeDirBar("c:\\", "d:\\", 400);
  ASSERT_NE(bar, nullptr);
  HMENU menu = CreatePopupMenu();
  // Sent to the directory bar but looked for in the status bar, so the text can appear only if the
  // selection is passed on between them.
  SendMessageA(bar, WM_MENUSELECT, MAKEWPARAM(IDM_ADD_TASK, MF_HILITE),
               reinterpret_cast<LPARAM>(menu));
  EXPECT_EQ(MessageArea(), "Add a new task");
  SendMessageA(bar, WM_MENUSELECT, MAKEWPARAM(0xFFFF, 0xFFFF), 0);
  EXPECT_EQ(MenuHelpMode, 0);
  DestroyMenu(menu);
}

TEST_F(BarsTest, LoggingIndicatorFollowsLoggingOn) {
  Picture before(kWidth, StatusBarHeight);
  // On, off and on again, so both changes are seen whatever the setting was before.
  for (std::uint16_t on : {1, 0, 1}) {
    SCOPED_TRACE(on);
    LogSettings.LoggingOn = on;
    const char* expectedText = on ? "On" : "Off";
    EXPECT_STREQ(LoggingIndicatorText(), expectedText);
    // 1541 draws the indicator at once, without waiting for a repaint.
    SendMessageA(statusBar_, StatusShowLoggingMessage, 0, 0);
    Picture shown(kWidth, StatusBarHeight), expected(kWidth, StatusBarHeight);
    // Taken from the screen, because WM_PRINTCLIENT would paint the indicator afresh and hide that
    // the message had not drawn it.
    Picture::FromScreen(statusBar_, &shown);
    RECT rect = Inset(Areas().Logging, 5);
    DrawReference(&expected, rect, expectedText, true);
    EXPECT_TRUE(shown.SameIn(expected, rect));
  }
}

TEST_F(BarsTest, DoubleClickOnTheLoggingIndicatorSwitchesLogging) {
  const StatusBarAreas areas = Areas();
  struct Case {
    POINT at;
    std::vector<int> commands;
  };
  // The second point lies 2 pixels left of the indicator, in the gap of 4 that separates it from
  // the clock, so it tests the edge itself.
  const Case cases[] = {
      {{areas.Logging.left + 2, areas.Logging.top + 2}, {IDM_TOGGLE_LOGGING}},
      {{areas.Logging.left - 2, areas.Logging.top + 2}, {}},
      {{areas.Message.left + 20, areas.Message.top + 5}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at.x);
    host_.commands.clear();
    SendMessageA(statusBar_, WM_LBUTTONDBLCLK, 0, MAKELPARAM(c.at.x, c.at.y));
    EXPECT_EQ(host_.commands, c.commands);
  }
}

// The time source is a plain function too, so the time it gives is kept in a global that the clock
// test changes as it goes.
std::tm FakeNow;
std::tm ReadFakeNow() { return FakeNow; }

std::tm LocalTime(int year, int month, int day, int hour, int minute) {
  // A tm counts years from 1900 and months from 0, so December 2026 is stored as 126 and 11.
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  return t;
}

TEST(ClockText, DayMonthYearHoursAndMinutes) {
  struct Case {
    std::tm time;
    const char* text;
  };
  // The day has no leading zero, but hours and minutes have two digits, and two spaces part the
  // date from the time.
  const Case cases[] = {
      {LocalTime(2026, 12, 22, 19, 5), "22 Dec 2026  19:05"},
      {LocalTime(2000, 1, 1, 0, 0), "1 Jan 2000  00:00"},
      {LocalTime(1999, 6, 30, 23, 59), "30 Jun 1999  23:59"},
  };
  for (const Case& c : cases) {
    char text[64];
    FormatClockText(c.time, text, sizeof text);
    EXPECT_STREQ(text, c.text);
  }
}

TEST_F(BarsTest, ClockTicksExceptWhileAMenuIsOpen) {
  // A bar of its own, made while the fake time runs.
  DestroyWindow(statusBar_);
  FakeNow = LocalTime(2026, 5, 4, 14, 5);
  statusbar_testing::SetTimeSource(ReadFakeNow);
  statusBar_ = CreateWindowA(kStatusBarClass, "", WS_CHILD | WS_VISIBLE, 0,
                             200, kWidth, StatusBarHeight, frame_, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(statusBar_, nullptr);
  // Sends the paint message at once, so the clock text can be checked before any message is
  // pumped.
  UpdateWindow(statusBar_);
  auto shown = [] {
    char text[64];
    GetShownClockText(text, sizeof text);
    return std::string(text);
  };
  EXPECT_EQ(shown(), "4 May 2026  14:05");

  FakeNow.tm_min = 6;
  // Waits for any change, not for the right text, so a wrong time ends the wait early and is
  // reported by the check that follows.
  PumpUntil([&] { return shown() != "4 May 2026  14:05"; }, 5000);
  EXPECT_EQ(shown(), "4 May 2026  14:06");
  Picture onScreen(kWidth, StatusBarHeight), expected(kWidth, StatusBarHeight);
  Picture::FromScreen(statusBar_, &onScreen);
  RECT rect = Inset(Areas().Clock, 2);
  DrawReference(&expected, rect, "4 May 2026  14:06", true);
  EXPECT_TRUE(onScreen.SameIn(expected, rect));

  HMENU menu = CreatePopupMenu();
  // The clock holds still while a menu help text is up, so a selection is sent without a menu
  // really being open.
  SendMessageA(statusBar_, StatusMenuHelpMessage,
               MAKEWPARAM(IDM_PREVIEW, MF_HILITE),
               reinterpret_cast<LPARAM>(menu));
  FakeNow.tm_mday = 5;
  FakeNow.tm_min = 0;
  // Longer than the one-second timer, so at least one tick comes due while the clock must not
  // change.
  Pump(1300);
  EXPECT_EQ(shown(), "4 May 2026  14:06");

  SendMessageA(statusBar_, StatusMenuHelpMessage, MAKEWPARAM(0xFFFF, 0xFFFF),
               0);
  PumpUntil([&] { return shown() != "4 May 2026  14:06"; }, 5000);
  EXPECT_EQ(shown(), "5 May 2026  14:00");
  DestroyMenu(menu);

  // Summer time ends: the same day and minute an hour earlier.
  FakeNow.tm_hour = 13;
  PumpUntil([&] { return shown() != "5 May 2026  14:00"; }, 5000);
  EXPECT_EQ(shown(), "5 May 2026  13:00");
}

// What a popup menu showed: each item's text, "(grayed)" after a grayed
// one, "-" for a separator.
std::vector<std::string> ShownMenu;

// Reads the popup menu being tracked and closes it; runs from a thread
// timer inside the menu's own loop.
// Other test programs may have menus open on the same desktop: only this
// thread's menu window counts.
BOOL CALLBACK FindMenuWindow(HWND window, LPARAM found) {
  char name[16] = "";
  GetClassNameA(window, name, sizeof name);
  // "#32768" is the window class Windows uses for popup menus. The visibility test passes over a
  // menu window that is not on the screen yet.
  if (std::strcmp(name, "#32768") != 0 || !IsWindowVisible(window))
    return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  // Stops the enumeration, since the window has been found.
  return FALSE;
}

void CALLBACK ReadTrackedMenu(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND window = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindMenuWindow,
                    reinterpret_cast<LPARAM>(&window));
  // The menu may not be up at the first tick. The timer is left running, so the next tick tries
  // again.
  if (window == nullptr) return;
  // Stopped before the menu is read, so the items are not listed twice.
  KillTimer(nullptr, timer);
  HMENU menu = reinterpret_cast<HMENU>(SendMessageA(window, MN_GETHMENU, 0, 0));
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    char text[64] = "";
    GetMenuStringA(menu, i, text, sizeof text, MF_BYPOSITION);
    UINT state = GetMenuState(menu, i, MF_BYPOSITION);
    if ((state & MF_SEPARATOR) != 0)
      ShownMenu.push_back("-");
    else
      ShownMenu.push_back(std::string(text) +
                          ((state & MF_GRAYED) != 0 ? " (grayed)" : ""));
  }
  // Ends the menu's loop, which lets the SendMessageA in PopupAt return; without it the test would
  // hang with the menu open.
  EndMenu();
}

// Right-presses the bar at `at` and gives what the popup showed, nothing
// when none opened.
std::vector<std::string> PopupAt(HWND bar, POINT at) {
  ShownMenu.clear();
  // Started before the press, because that call does not return while a popup is open. A timer
  // without a window runs its callback when the thread dispatches WM_TIMER, which the menu's loop
  // does.
  UINT_PTR timer = SetTimer(nullptr, 0, 50, ReadTrackedMenu);
  SendMessageA(bar, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(at.x, at.y));
  // Needed when no popup opened and the timer is still running. After a popup it is already gone,
  // and this call fails without effect.
  KillTimer(nullptr, timer);
  return ShownMenu;
}

TEST_F(BarsTest, LoggingPopupFollowsLoggingAndTheTaskCount) {
  // TaskCount is a global that the cases set directly, so it is put back before the test ends.
  const std::uint16_t savedCount = TaskCount;
  const StatusBarAreas areas = Areas();
  const POINT onIndicator{areas.Logging.left + 3, areas.Logging.top + 3};
  struct Case {
    std::uint16_t logging, tasks;
    const char* toggle;
    const char* deleteTask;
  };
  // With a single task, deleting is grayed, so the last task cannot go; with two it is open. The
  // toggle names what it would do, so it reads Start while logging is off.
  const Case cases[] = {
      {0, 1, "&Start logging\tF5", "Delete &task... (grayed)"},
      {1, 2, "&Stop logging\tF5", "Delete &task..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.toggle);
    LogSettings.LoggingOn = c.logging;
    TaskCount = c.tasks;
    const std::vector<std::string> expected = {
        "Setup &logging...", "&View log...", c.toggle,       "-",
        "&Add task...",      c.deleteTask,   "&Edit task...", "Dis&able task"};
    EXPECT_EQ(PopupAt(statusBar_, onIndicator), expected);
  }
  TaskCount = savedCount;
  // Elsewhere in the bar a right press opens nothing.
  EXPECT_TRUE(PopupAt(statusBar_, POINT{areas.Message.left + 20, 10}).empty());
}

TEST_F(BarsTest, PopupCommandsGoOnToTheWindowAbove) {
  HWND bar = MakeDirBar("c:\\", "d:\\", 400);
  ASSERT_NE(bar, nullptr);
  const std::uint16_t savedCount = TaskCount;
  TaskCount = 2;
  // The directory bar's popup has the four task commands only, without the logging items and the
  // separator that the status bar puts before them.
  const std::vector<std::string> expected = {
      "&Add task...", "Delete &task...", "&Edit task...", "Dis&able task"};
  EXPECT_EQ(PopupAt(bar, POINT{20, 10}), expected);
  TaskCount = savedCount;

  for (HWND window : {bar, statusBar_}) {
    host_.commands.clear();
    // Sent to each bar as its popup would send them; the host must receive the same commands, each
    // once and in the same order.
    for (int id : {IDM_ADD_TASK, IDM_EDIT_TASK, IDM_DISABLE_TASK})
      SendMessageA(window, WM_COMMAND, static_cast<WPARAM>(id), 0);
    const std::vector<int> passedOn = {IDM_ADD_TASK, IDM_EDIT_TASK,
                                       IDM_DISABLE_TASK};
    EXPECT_EQ(host_.commands, passedOn);
  }
}

// ---------------------------------------------------------------------------
// Directory bar

TEST_F(BarsTest, DirectoryBarShowsTheTasksBaseDirectories) {
  HWND bar = MakeDirBar("z:\\tmp\\one", "c:\\data", 600);
  ASSERT_NE(bar, nullptr);
  RECT client;
  GetClientRect(bar, &client);
  // The areas come from the bar's real client size, so they match what the bar itself has drawn.
  const DirBarAreas areas = ComputeDirBarAreas(client);
  HDC dc = GetDC(bar);
  char text[MAX_PATH];
  // The device context is passed because a directory is fitted to its box by the width of its
  // text. At 600 wide both paths here fit whole.
  ASSERT_EQ(GetRootDirText(bar, dc, areas, 0, text, sizeof text), ResultOk);
  EXPECT_STREQ(text, "Dir 1: z:\\tmp\\one");
  ASSERT_EQ(GetRootDirText(bar, dc, areas, 1, text, sizeof text), ResultOk);
  EXPECT_STREQ(text, "Dir 2: c:\\data");
  ReleaseDC(bar, dc);

  Picture shown(600, 31);
  Picture::Print(bar, &shown);
  const char* texts[] = {"Dir 1: z:\\tmp\\one", "Dir 2: c:\\data"};
  for (int side = 0; side < 2; ++side) {
    Picture expected(600, 31);
    RECT rect = Inset(areas.Box[side], 5);
    DrawReference(&expected, rect, texts[side], false);
    EXPECT_TRUE(shown.SameIn(expected, rect)) << texts[side];
  }
  // Sunken boxes: dark grey top-left, white bottom-right.
  EXPECT_EQ(shown.At(areas.Box[1].left, areas.Box[1].top), RGB(128, 128, 128));
  EXPECT_EQ(shown.At(areas.Box[1].right - 1, areas.Box[1].bottom - 1),
            RGB(255, 255, 255));
}

TEST_F(BarsTest, LongDirectoryIsShortenedToItsBoxAndRedrawnOnCommand) {
  const char* deep =
      "c:\\projects\\archive\\nineteen\\ninety\\six\\reports\\final";
  HWND bar = MakeDirBar("c:\\", deep, 300);
  ASSERT_NE(bar, nullptr);
  RECT client;
  GetClientRect(bar, &client);
  const DirBarAreas areas = ComputeDirBarAreas(client);
  HDC dc = GetDC(bar);
  char text[MAX_PATH];
  ASSERT_EQ(GetRootDirText(bar, dc, areas, 1, text, sizeof text), ResultOk);
  SIZE size{};
  GetTextExtentPoint32A(dc, text, static_cast<int>(std::strlen(text)), &size);
  ReleaseDC(bar, dc);
  const std::string shown = text;
  // Shortening keeps the label, the drive and the last directory, and puts dots in place of the
  // middle.
  EXPECT_EQ(shown.rfind("Dir 2: c:\\...\\", 0), 0u) << shown;
  EXPECT_EQ(shown.substr(shown.size() - 6), "\\final") << shown;
  // The text has the box less 5 pixels on either side, the same 5 that Inset takes off in the
  // picture checks.
  EXPECT_LE(size.cx, areas.Box[1].right - areas.Box[1].left - 10) << shown;

  // Command 102 draws the texts again straight away.
  TaskRecord* task = nullptr;
  ASSERT_EQ(LockGlobalMemory(nullptr, "BarsTest", task_, &task), ResultOk);
  std::strcpy(task->RecDir1, "a:\\");
  ASSERT_EQ(UnlockGlobalMemory(nullptr, "BarsTest", task_), ResultOk);
  UpdateWindow(bar);
  SendMessageA(bar, WM_COMMAND, DirBarRedrawCommand, 0);
  Picture onScreen(300, 31), expected(300, 31);
  // Taken from the screen for the same reason as the logging indicator: the command has to draw by
  // itself.
  Picture::FromScreen(bar, &onScreen);
  RECT rect = Inset(areas.Box[0], 5);
  DrawReference(&expected, rect, "Dir 1: a:\\", false);
  EXPECT_TRUE(onScreen.SameIn(expected, rect));
}

TEST_F(BarsTest, DirectoryOfATaskThatCannotBeLockedStaysUndrawn) {
  MessageResponder responder;
  // The number stands where a task handle belongs, but no record was allocated for it. The bar is
  // made invisible, so no paint of its own can add a second message to the one expected below.
  HWND bar = CreateWindowA(kDirBarClass, "", WS_CHILD, 0, 0, 400, 31, frame_,
                           reinterpret_cast<HMENU>(UINT_PTR{0x7FFF}),
                           GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(bar, nullptr);
  RECT client;
  GetClientRect(bar, &client);
  Picture picture(400, 31);
  // Draws into the picture's device context, so the function can be called directly without a
  // visible bar.
  EXPECT_EQ(UpdateRootDirDisplay(bar, picture.Dc(), ComputeDirBarAreas(client)),
            ResultFatal);
  ASSERT_EQ(responder.Messages().size(), 1u);
  EXPECT_NE(responder.Messages()[0].text.find("UpdateRootDirDisplay (1)"),
            std::string::npos);
  DestroyWindow(bar);
}

TEST_F(BarsTest, EditButtonShowsPressedUntilItsCommandIsDone) {
  HWND bar = MakeDirBar("c:\\", "d:\\", 400);
  ASSERT_NE(bar, nullptr);
  RECT client;
  GetClientRect(bar, &client);
  const DirBarAreas areas = ComputeDirBarAreas(client);
  const int x = areas.Button.left, y = areas.Button.top;
  // The images differ at their top-left corner: lit when up, shaded when
  // pressed.
  auto corner = [&] {
    Picture picture(400, 31);
    // Has the bar paint itself in its present state, which works in the middle of a command as
    // well.
    Picture::Print(bar, &picture);
    return picture.At(x, y);
  };
  const COLORREF up = corner();
  // Starts as the colour of the button that is up, so if no command came, the check for black at
  // the end would fail.
  COLORREF during = up;
  host_.onCommand = [&](int) { during = corner(); };

  struct Case {
    POINT at;
    std::vector<int> commands;
  };
  // The last point is 1 pixel right of the button, in the gap of 3 before the second box. Only the
  // first case sends a command, so during keeps the colour seen in that one.
  const Case cases[] = {
      {{(areas.Button.left + areas.Button.right) / 2, y + 10},
       {IDM_EDIT_TASK}},
      {{areas.Box[0].left + 10, y + 10}, {}},
      {{areas.Button.right + 1, y + 10}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at.x);
    host_.commands.clear();
    SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.at.x, c.at.y));
    EXPECT_EQ(host_.commands, c.commands);
  }
  EXPECT_EQ(up, RGB(255, 255, 255));
  EXPECT_EQ(during, RGB(0, 0, 0));
  // The button must be up again once its command has returned, with no button-up message sent.
  EXPECT_EQ(corner(), up);
}

}  // namespace
