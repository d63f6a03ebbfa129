// The frame window "DyadexFrame": the MDI frame with the menu bar, the
// status bar along the bottom and the MDI client above it. It owns the task
// list, the default task, the drive-space list and CopyBuffer for the whole
// program run, and hands its commands to the command table.
#pragma once
#include <windows.h>

#include "core/results.h"

inline constexpr char kFrameClass[] = "DyadexFrame";
// The MDI client's child id.
inline constexpr int MdiClientId = 1;

extern HINSTANCE ProgramInstance;
extern HWND FrameWindow;
extern HWND MdiClient;
extern HWND StatusBar;
// The registered message "commdlg_help".
extern UINT CommDlgHelpMessage;

// Prepares the program before any window exists: error mode, the help
// message, the program's paths, the list item heights and the drive-space
// marks. 1 ready, 0 failed (the marks could not be made).
int InitProgram(HINSTANCE instance);

// Registers "DyadexFrame", "DyadexTask", "DyadexBotStatusBar" and
// "DyadexDirBar". False when one cannot be registered.
bool RegisterWindowClasses(HINSTANCE instance);

// Creates the frame window (its settings and first commands come in
// WM_CREATE), shows it and paints it. nullptr when it cannot be made.
HWND CreateFrameWindow(HINSTANCE instance);

LRESULT CALLBACK FRAMEWNDPROC(HWND frame, UINT message, WPARAM wParam,
                              LPARAM lParam);

// Ends the program from a start-up warning's Exit: the frame goes and
// everything is freed as at any end, but the settings file is left as it
// was (the user has not used the program).
void DestroyFrameWithoutSettings(HWND frame);

// How the command table and the routines under it end the program after a
// ResultFatal (or Exit): a close request to the frame. While a run is in
// progress the close is not carried out under it: the run is cancelled
// and the frame closes once it has ended.
void RequestFrameClose(HWND frame);

// The command table runs a Preview or Reconcile inside these, so that a
// close request that arrives during the run waits for its end. Nested
// calls count.
void BeginFrameRun();
void EndFrameRun();
// True between BeginFrameRun and its EndFrameRun.
bool FrameRunInProgress();
// True when a close request came under a run and waits for its end.
bool FrameClosePending();

// Where a window of rectangle `window` goes so that it is on a monitor: the
// rectangle itself when it overlaps one, otherwise moved onto the nearest
// monitor's work area (kept inside it as far as its size allows).
RECT PlaceOnMonitor(const RECT& window);

namespace frame_testing {
// Makes the next CreateFrameWindow's settings come from and go to `path`
// instead of DYADEX.INI beside the program (nullptr: the real file).
void SetIniFileOverride(const char* path);
}  // namespace frame_testing
