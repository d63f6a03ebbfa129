// The directory bar along the top of every task window: the task's two base
// directories in sunken boxes with the edit button between them. The bar is
// created by its task window with the task handle as its control id, which is
// how it finds its task.
#pragma once
#include <windows.h>

#include <cstddef>

#include "core/results.h"

inline constexpr char kDirBarClass[] = "DyadexDirBar";

// Command the bar accepts: draw the directory texts again (the task window
// sends it on its own command 154).
inline constexpr WORD DirBarRedrawCommand = 102;
// Command the edit button sends to the task window (Edit task).
inline constexpr WORD DirBarEditCommand = 117;

// The three areas of a bar whose client area is `client`.
struct DirBarAreas {
  RECT Box[2];  // directory 1, directory 2
  RECT Button;
};
DirBarAreas ComputeDirBarAreas(const RECT& client);

LRESULT CALLBACK DIRBARWNDPROC(HWND bar, UINT message, WPARAM wParam,
                               LPARAM lParam);

// Registers "DyadexDirBar" (one window word, light grey background, double
// clicks, redraw on resizing). False when the class cannot be registered and
// does not already exist.
bool RegisterDirBarClass(HINSTANCE instance);

// Draws the two directory texts of the bar's task into the boxes of `areas`
// on `dc` (whose text background the caller has set). ResultOk, or
// ResultFatal when the task cannot be locked or unlocked (reported).
Result UpdateRootDirDisplay(HWND bar, HDC dc, const DirBarAreas& areas);

// The text box `side` (0 or 1) shows on `dc`: "Dir 1: " and the base
// directory shortened to fit the box. ResultOk or ResultFatal as above.
Result GetRootDirText(HWND bar, HDC dc, const DirBarAreas& areas, int side,
                      char* dest, std::size_t destSize);
