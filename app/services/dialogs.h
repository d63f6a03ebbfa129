// Small window services every dialog uses: centring on the desktop, drawing
// a bitmap resource, fitting a path to a field, and choosing the display
// font of the lists.
#pragma once
#include <windows.h>

// Where a window of rectangle `window` goes on a desktop of rectangle
// `desktop`: centred across, 20 pixels below the middle, division towards
// zero.
POINT CentredOrigin(const RECT& desktop, const RECT& window);

// Moves a dialog (or any top-level window) to CentredOrigin on the desktop,
// keeping its size, and repaints it.
void CentreDialog(HWND dialog);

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
