#include "shell/statusbar.h"

#include <cstdio>
#include <cstring>

#include "core/tasks.h"
#include "log/logfile.h"
#include "resources/resource.h"
#include "services/datetime.h"
#include "services/messages.h"
#include "shell/barlines.h"
#include "shell/commands.h"

char StatusText[StatusTextSize];
int MenuHelpMode;
int MenuHelpText;

namespace {

constexpr UINT_PTR kClockTimer = 1;
constexpr UINT kClockInterval = 1000;

// The flags and menu of WM_MENUSELECT when the menu has closed.
constexpr UINT kMenuClosedFlags = 0xFFFF;

// The popup commands the bar passes on to the frame.
constexpr WORD kFirstFrameCommand = IDM_RESET;
constexpr WORD kLastFrameCommand = IDM_FIRST_TASK_WINDOW;

MenuHelpChooser FrameMenuChooser = nullptr;
MenuHelpChooser TaskSystemMenuChooser = nullptr;

// Null means the real local time; tests set their own function here.
std::tm (*TimeSource)() = nullptr;

// What the clock showed when it was last drawn. The whole text is compared,
// not only the day and minute: when summer time ends, 02:00 follows 02:59
// with the same day and minute as 03:00, and the clock would lag an hour.
char ShownClock[64];

std::tm Now() { return TimeSource != nullptr ? TimeSource() : GetNow(); }

StatusBarAreas AreasOf(HWND bar) {
  RECT client;
  GetClientRect(bar, &client);
  return ComputeStatusBarAreas(client);
}

void FillGrey(HDC dc, const RECT& rect) {
  HBRUSH brush = CreateSolidBrush(kBarLightGrey);
  FillRect(dc, &rect, brush);
  DeleteObject(brush);
}

void DrawMessageArea(HDC dc, const StatusBarAreas& areas) {
  RECT rect{areas.Message.left + 5, areas.Message.top + 2,
            areas.Message.right - 5, areas.Message.bottom};
  char text[StatusTextSize];
  GetMessageAreaText(text, sizeof text);
  SetBkColor(dc, kBarLightGrey);
  ExtTextOutA(dc, rect.left, rect.top, ETO_OPAQUE | ETO_CLIPPED, &rect, text,
              static_cast<UINT>(std::strlen(text)), nullptr);
}

void DrawLoggingIndicator(HDC dc, const StatusBarAreas& areas) {
  RECT rect{areas.Logging.left + 5, areas.Logging.top + 2,
            areas.Logging.right - 5, areas.Logging.bottom};
  FillGrey(dc, rect);
  SetBkColor(dc, kBarLightGrey);
  DrawTextA(dc, LoggingIndicatorText(), -1, &rect,
            DT_CENTER | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
}

void DrawClock(HDC dc, const StatusBarAreas& areas, const std::tm& now) {
  RECT rect{areas.Clock.left + 2, areas.Clock.top + 2, areas.Clock.right - 2,
            areas.Clock.bottom};
  FormatClockText(now, ShownClock, sizeof ShownClock);
  FillGrey(dc, rect);
  SetBkColor(dc, kBarLightGrey);
  DrawTextA(dc, ShownClock, -1, &rect,
            DT_CENTER | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
}

void Paint(HWND bar, HDC dc) {
  RECT client;
  GetClientRect(bar, &client);
  StatusBarAreas areas = ComputeStatusBarAreas(client);
  DrawBarLine(dc, kBarDarkGrey, client.left, client.top, client.right,
              client.top);
  DrawBarLine(dc, kBarWhite, client.left, client.top + 1, client.right,
              client.top + 1);
  DrawBarLine(dc, kBarWhite, client.left, client.top + 1, client.left,
              client.bottom);
  DrawBarLine(dc, kBarDarkGrey, client.right - 1, client.top + 1,
              client.right - 1, client.bottom);
  DrawBarLine(dc, kBarDarkGrey, client.left, client.bottom - 1, client.right,
              client.bottom - 1);
  DrawSunkenBox(dc, areas.Message);
  DrawSunkenBox(dc, areas.Clock);
  DrawSunkenBox(dc, areas.Logging);
  DrawMessageArea(dc, areas);
  DrawLoggingIndicator(dc, areas);
  DrawClock(dc, areas, Now());
}

// Draws at once, outside WM_PAINT and without invalidating, so the rest of the bar is not
// repainted. `draw` is called with the context and the areas computed afresh from the current
// window size.
template <class Draw>
void DrawNow(HWND bar, Draw draw) {
  HDC dc = GetDC(bar);
  draw(dc, AreasOf(bar));
  ReleaseDC(bar, dc);
}

void RedrawMessageArea(HWND bar) { DrawNow(bar, DrawMessageArea); }

// Called each second, but the shown text has no seconds, so it usually changes once a minute and
// the other ticks draw nothing, which avoids flicker.
void Tick(HWND bar) {
  std::tm now = Now();
  // While a menu is open the clock stands still; the first tick after it closes finds the
  // difference and catches up.
  if (MenuHelpMode == 1) return;
  char text[sizeof ShownClock];
  FormatClockText(now, text, sizeof text);
  if (std::strcmp(text, ShownClock) == 0) return;
  // Draws the same time that was compared; asking again could give the next minute.
  DrawNow(bar, [&now](HDC dc, const StatusBarAreas& areas) {
    DrawClock(dc, areas, now);
  });
}

void MenuHelp(HWND bar, WPARAM wParam, LPARAM lParam) {
  UINT item = LOWORD(wParam);
  UINT flags = HIWORD(wParam);
  HMENU menu = reinterpret_cast<HMENU>(lParam);
  // Both values are needed to know that the menu has closed. StatusText was left alone meanwhile,
  // so clearing the mode brings it back.
  if (flags == kMenuClosedFlags && menu == nullptr) {
    MenuHelpMode = 0;
  } else {
    MenuHelpMode = 1;
    MenuHelpText = FrameMenuChooser != nullptr
                       ? FrameMenuChooser(GetParent(bar), item, flags, menu)
                       : 0;
  }
  RedrawMessageArea(bar);
}

void TaskSystemMenuHelp(HWND bar, WPARAM wParam, LPARAM lParam) {
  UINT item = LOWORD(wParam);
  UINT flags = HIWORD(wParam);
  HMENU menu = reinterpret_cast<HMENU>(lParam);
  if (flags == kMenuClosedFlags && menu == nullptr) {
    MenuHelpMode = 0;
  } else if ((flags & MF_SYSMENU) != 0) {
    MenuHelpMode = 1;
    MenuHelpText =
        TaskSystemMenuChooser != nullptr
            ? TaskSystemMenuChooser(GetParent(bar), item, flags, menu)
            : 0;
  }
  RedrawMessageArea(bar);
}

// Cuts the text to 255 characters. In menu-help mode the redraw still shows the help text, and the
// new status text appears when the menu closes.
void SetStatusText(HWND bar, const char* text) {
  std::snprintf(StatusText, sizeof StatusText, "%s", text);
  RedrawMessageArea(bar);
}

void ShowPopup(HWND bar, POINT at) {
  HWND frame = GetParent(bar);
  HMENU menu = LoadMenuA(GetModuleHandleA(nullptr), "LogStatusBarPopupMenu");
  if (menu == nullptr) return;
  // The loaded resource is a menu bar, and TrackPopupMenu needs the popup inside it. Destroying
  // the bar also destroys the popup.
  HMENU popup = GetSubMenu(menu, 0);
  // The item names the action, the opposite of the present state: with logging on it offers to
  // stop it.
  const int logging = LogSettings.LoggingOn == 1 ? IDS_MENU_STOP_LOGGING
                                                  : IDS_MENU_START_LOGGING;
  ModifyMenuA(popup, IDM_TOGGLE_LOGGING, MF_BYCOMMAND | MF_STRING,
              IDM_TOGGLE_LOGGING, LoadText(logging));
  if (TaskCount > 1)
    EnableMenuItem(popup, IDM_DELETE_TASK, MF_BYCOMMAND | MF_ENABLED);
  // The close request is posted, not sent, so this function can return before the frame starts to
  // go.
  if (UpdateDisableMenuText(frame, popup) == ResultFatal) {
    DestroyMenu(menu);
    PostMessageA(frame, WM_CLOSE, 0, 0);
    return;
  }
  // The click comes in the bar's client coordinates, but TrackPopupMenu wants screen coordinates.
  ClientToScreen(bar, &at);
  // The bar is the popup's owner, so its WM_MENUSELECT and WM_COMMAND messages come to
  // BOTSTATUSBARWNDPROC and not to the frame.
  TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, bar,
                 nullptr);
  DestroyMenu(menu);
}

// The casts keep the sign: 0xFFFF becomes -1, not 65535.
POINT PointOf(LPARAM lParam) {
  return POINT{static_cast<short>(LOWORD(lParam)),
               static_cast<short>(HIWORD(lParam))};
}

bool InLoggingIndicator(HWND bar, POINT at) {
  StatusBarAreas areas = AreasOf(bar);
  return PtInRect(&areas.Logging, at) != FALSE;
}

}  // namespace

void SetMenuHelpChoosers(MenuHelpChooser frameMenus,
                         MenuHelpChooser taskSystemMenu) {
  FrameMenuChooser = frameMenus;
  TaskSystemMenuChooser = taskSystemMenu;
}

// Clock and indicator have fixed widths and hang on the right edge; the message area takes the
// rest. For a client 640 wide they run from 6 to 455, 459 to 590 and 594 to 634, with gaps of 4.
// Nothing stops a very narrow bar from giving a message area with right less than left.
StatusBarAreas ComputeStatusBarAreas(const RECT& client) {
  StatusBarAreas areas;
  areas.Message = RECT{client.left + 6, client.top + 5, client.right - 185,
                       client.top + 25};
  areas.Clock = RECT{client.right - 181, client.top + 5, client.right - 50,
                     client.top + 25};
  areas.Logging = RECT{client.right - 46, client.top + 5, client.right - 6,
                       client.top + 25};
  return areas;
}

void GetMessageAreaText(char* dest, std::size_t destSize) {
  const char* text = StatusText;
  // Number 0 means no help, and must give an empty area rather than the status text.
  if (MenuHelpMode == 1) text = MenuHelpText != 0 ? LoadText(MenuHelpText) : "";
  std::snprintf(dest, destSize, "%s", text);
}

const char* LoggingIndicatorText() {
  return LoadText(LogSettings.LoggingOn == 1 ? IDS_LOGGING_ON
                                             : IDS_LOGGING_OFF);
}

void FormatClockText(const std::tm& now, char* dest, std::size_t destSize) {
  FormatTimeStamp(now, dest, destSize);
}

void GetShownClockText(char* dest, std::size_t destSize) {
  std::snprintf(dest, destSize, "%s", ShownClock);
}

LRESULT CALLBACK BOTSTATUSBARWNDPROC(HWND bar, UINT message, WPARAM wParam,
                                     LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      // Gives GetShownClockText a valid answer before the first paint.
      FormatClockText(Now(), ShownClock, sizeof ShownClock);
      SetTimer(bar, kClockTimer, kClockInterval, nullptr);
      // The variable outlives the window, so a new bar must not inherit an open menu's mode.
      MenuHelpMode = 0;
      return 0;
    }
    case WM_DESTROY:
      KillTimer(bar, kClockTimer);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(bar, &paint);
      Paint(bar, dc);
      EndPaint(bar, &paint);
      return 0;
    }
    case WM_PRINTCLIENT:
      Paint(bar, reinterpret_cast<HDC>(wParam));
      return 0;
    case WM_TIMER:
      if (wParam == kClockTimer) Tick(bar);
      return 0;
    case WM_COMMAND:
      // Commands outside the range are dropped. The frame gets the number alone, as if from its
      // own menu.
      if (LOWORD(wParam) >= kFirstFrameCommand &&
          LOWORD(wParam) <= kLastFrameCommand)
        SendMessageA(GetParent(bar), WM_COMMAND, LOWORD(wParam), 0);
      return 0;
    // The bar's own popup reports here directly, while the frame forwards its selections as
    // StatusMenuHelpMessage; both carry the same parameters.
    case WM_MENUSELECT:
    case StatusMenuHelpMessage:
      MenuHelp(bar, wParam, lParam);
      return 0;
    case StatusTaskMenuHelpMessage:
      TaskSystemMenuHelp(bar, wParam, lParam);
      return 0;
    case StatusShowTextMessage:
      SetStatusText(bar, LoadText(static_cast<int>(wParam)));
      return 0;
    case StatusClearTextMessage:
      SetStatusText(bar, "");
      return 0;
    case StatusShowLoggingMessage:
      DrawNow(bar, DrawLoggingIndicator);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (InLoggingIndicator(bar, PointOf(lParam)))
        SendMessageA(GetParent(bar), WM_COMMAND, IDM_TOGGLE_LOGGING, 0);
      return 0;
    case WM_RBUTTONDOWN:
      if (InLoggingIndicator(bar, PointOf(lParam)))
        ShowPopup(bar, PointOf(lParam));
      return 0;
    default:
      return DefWindowProcA(bar, message, wParam, lParam);
  }
}

bool RegisterBarWindowClass(HINSTANCE instance, const char* name,
                            WNDPROC procedure) {
  WNDCLASSA windowClass{};
  windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
  windowClass.lpfnWndProc = procedure;
  windowClass.cbWndExtra = sizeof(WORD);
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_TASK));
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.hbrBackground = CreateSolidBrush(kBarLightGrey);
  windowClass.lpszClassName = name;
  if (RegisterClassA(&windowClass) != 0) return true;
  DeleteObject(windowClass.hbrBackground);
  return GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

bool RegisterStatusBarClass(HINSTANCE instance) {
  return RegisterBarWindowClass(instance, kStatusBarClass, BOTSTATUSBARWNDPROC);
}

namespace statusbar_testing {
void SetTimeSource(std::tm (*now)()) { TimeSource = now; }
}  // namespace statusbar_testing
