// The status bar along the bottom of the frame window: a message area (the
// state of the last run, or a menu item's help text while a menu is open), a
// clock, and the logging indicator. The clock's one-second timer is the
// program's only timer.
#pragma once
#include <windows.h>

#include <cstddef>
#include <ctime>

#include "resources/resource.h"

inline constexpr char kStatusBarClass[] = "DyadexBotStatusBar";

// Height of the bar; the frame places it across the bottom of its client area.
inline constexpr int StatusBarHeight = 30;

// Messages the status bar accepts.
// Menu help for a selection in the frame's menus and popups: wParam and
// lParam as WM_MENUSELECT gives them (item and flags, menu).
inline constexpr UINT StatusMenuHelpMessage = MSG_STATUS_MENU_HELP;
// The same for a task window's own system menu.
inline constexpr UINT StatusTaskMenuHelpMessage = MSG_STATUS_TASK_MENU_HELP;
// wParam = string-table number: it becomes the status text.
inline constexpr UINT StatusShowTextMessage = MSG_STATUS_SHOW_TEXT;
// Empties the status text.
inline constexpr UINT StatusClearTextMessage = MSG_STATUS_CLEAR_TEXT;
// Redraws the logging indicator (after LoggingOn changed).
inline constexpr UINT StatusShowLoggingMessage = MSG_STATUS_SHOW_LOGGING;

// Status bar state.
inline constexpr std::size_t StatusTextSize = 256;
extern char StatusText[StatusTextSize];  // shown outside menu-help mode
extern int MenuHelpMode;                 // 1 while a menu is open
extern int MenuHelpText;                 // string number shown then, 0 none

// Chooses the help text of a menu selection (item, flags and menu as
// WM_MENUSELECT gives them): a string-table number, or 0 for no text. The
// menu commands install the two choosers: one for the frame's menus and
// popups (message 1537), one for a task window's own system menu (1538).
// Until they are installed every selection shows no text.
using MenuHelpChooser = int (*)(HWND owner, UINT item, UINT flags, HMENU menu);
void SetMenuHelpChoosers(MenuHelpChooser frameMenus,
                         MenuHelpChooser taskSystemMenu);

// The three areas of a bar whose client area is `client`.
struct StatusBarAreas {
  RECT Message;
  RECT Clock;
  RECT Logging;
};
StatusBarAreas ComputeStatusBarAreas(const RECT& client);

LRESULT CALLBACK BOTSTATUSBARWNDPROC(HWND bar, UINT message, WPARAM wParam,
                                     LPARAM lParam);

// Registers "DyadexBotStatusBar" (one window word, light grey background,
// double clicks, redraw on resizing). False when the class cannot be
// registered and does not already exist.
bool RegisterStatusBarClass(HINSTANCE instance);

// Registers a bar's window class: light grey, double clicks, the task icon;
// true also when it is registered already.
bool RegisterBarWindowClass(HINSTANCE instance, const char* name,
                            WNDPROC procedure);

// What the three areas show now. The indicator's text is a LoadText
// buffer, valid as long as LoadText's texts are.
void GetMessageAreaText(char* dest, std::size_t destSize);
const char* LoggingIndicatorText();
// The clock's text for a local time: "22 Dec 2026  19:05".
void FormatClockText(const std::tm& now, char* dest, std::size_t destSize);
// The clock's text as last drawn (from creation to the first paint, the
// text it will draw).
void GetShownClockText(char* dest, std::size_t destSize);

namespace statusbar_testing {
// Replaces the clock's time source (nullptr: the real local time).
void SetTimeSource(std::tm (*now)());
}  // namespace statusbar_testing
