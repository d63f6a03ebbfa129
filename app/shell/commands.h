// The frame window's command table: every menu item, accelerator key and
// command passed on by the task windows ends here, and is carried out by
// the module that owns it. Also the run sequence of Preview and Reconcile,
// the command-line run, and the changing state of the menu items.
#pragma once
#include <windows.h>

#include <cstdint>

#include "core/results.h"

// Carries out command `id` of the frame's table; `lParam` is the command's
// parameter (show state for 134, command-line text for 1542). A
// ResultFatal from the work posts the frame a close request; it is also
// given back. ResultNotListed when the table has no such command.
Result FrameCommand(HWND frame, int id, LPARAM lParam);

// The frame's WM_COMMAND in full: the table first; a command it does not
// list goes once to the active task window. A command that comes back
// from the task window while it is being passed on is dropped, never
// bounced again. True when the message should then go on to the default
// frame processing (the window list's entries activate their windows
// there).
bool RouteFrameCommand(HWND frame, WPARAM wParam, LPARAM lParam);

// Gives item 118 of `menu` the text for the active task: 351 "En&able
// task" when it is disabled, else 350. ResultNoActiveTask (menu left
// alone) when no task window is active, ResultOk or ResultFatal.
Result UpdateDisableMenuText(HWND owner, HMENU menu);

// The run sequence of commands 121 (mode 0) and 122 (mode 1): prepares the
// run, empties the task windows' lists, runs "DoRec", refills the lists,
// shows the run-state text and enables Drive statistics and File counts,
// whatever the outcome. ResultOk or ResultFatal (close request posted).
Result RunSequence(HWND frame, std::uint16_t mode);

// Command 1542: opens the script the command line names and reconciles it
// at once. The result of opening the script when that was not ResultOk
// (nothing runs then), else that of the run.
Result CommandLineRun(HWND frame, const char* commandLine);


// The frame's MDI client and status bar (its children of those classes),
// nullptr when there is none.
HWND FrameMdiClient(HWND frame);
HWND FrameStatusBar(HWND frame);
// The active task window and whether it is maximised; nullptr when none.
HWND ActiveTaskWindow(HWND frame, bool* maximised = nullptr);
