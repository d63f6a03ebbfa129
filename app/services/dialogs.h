// Small window services every dialog uses: centring on the desktop, drawing
// a bitmap resource, fitting a path to a field, and choosing the display
// font of the lists.
#pragma once
#include <windows.h>

// Where a window of rectangle `window` goes over an area of rectangle
// `area` (the desktop, or the frame window): centred across, 20 pixels
// below the middle, division towards zero.
POINT CentredOrigin(const RECT& area, const RECT& window);

// Moves a dialog (or any top-level window) to CentredOrigin, keeping its
// size, and repaints it. The area is the frame window (the top of the
// dialog's owners) when it is shown on a monitor, the dialog then kept
// inside that monitor's work area; otherwise the desktop.
void CentreDialog(HWND dialog);

// Moves `window` off `keep` when it covers part of it: just below it, else
// just above it, centred across it, inside the work area; where neither
// fits, or nothing is covered, it stays.
void PlaceClearOf(HWND window, HWND keep);

// While one of these lives, every message box this thread shows is placed
// clear of `keep` (PlaceClearOf) as it appears: a box over the progress
// dialog would hide the lines it tells about.
class KeepMessagesClearOf {
 public:
  explicit KeepMessagesClearOf(HWND keep);
  ~KeepMessagesClearOf();
  KeepMessagesClearOf(const KeepMessagesClearOf&) = delete;
  KeepMessagesClearOf& operator=(const KeepMessagesClearOf&) = delete;

 private:
  HWND previous_;
  bool hooked_;
};

// Draws bitmap resource `bitmapNumber` of the program with its top-left
// corner at (x, y) in dc's logical units, at its own size. False when the
// bitmap cannot be loaded or drawn.
bool DrawBitmap(HDC dc, int x, int y, int bitmapNumber);

// Shortens `path` in place (ShortenPath) to the width of `control` in the
// control's own font; nothing happens without a control.
void FitPathToControl(HWND control, char* path);

// The font of the directory and file lists: its description (read from and
// written to the settings file) and the font made from it.
extern LOGFONTA DisplayFontDesc;
extern HFONT DisplayFont;

// Makes DisplayFont anew from DisplayFontDesc, freeing the old one. False
// when no font could be made (DisplayFont is then unchanged).
bool RebuildDisplayFont();

// Lets the user choose a font, starting from a copy of DisplayFontDesc. On
// OK the description is replaced, the font rebuilt, and the answer is true
// (the lists must be measured again); on Cancel nothing changes.
bool ChooseDisplayFont(HWND owner);
