// Help texts of the menus: while a menu is open the status bar shows a
// line about the item under the cursor instead of its status text.
#pragma once
#include <windows.h>

// The string-table number of the help text for a selection in the frame's
// menu bar, its popups or its system menu (item, flags and menu as
// WM_MENUSELECT gives them), or 0 for no text. `owner` is the frame.
// A fatal fault in asking whether the active task is disabled posts the
// frame a close request and gives no text.
int FrameMenuHelpText(HWND owner, UINT item, UINT flags, HMENU menu);

// The same for a task window's own system menu while the window is not
// maximised: 65 for the menu itself, 80 to 86 for its commands, else 0.
int TaskSystemMenuHelpText(HWND owner, UINT item, UINT flags, HMENU menu);

// Gives the two choosers above to the status bar.
void InstallMenuHelp();

// The frame's WM_MENUSELECT: item 118's text follows the active task, and
// the selection goes to the status bar as its menu help (message 1537).
// A fatal fault posts the frame a close request.
void FrameMenuSelect(HWND frame, WPARAM wParam, LPARAM lParam);
