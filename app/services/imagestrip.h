// Image strips: equally sized small pictures cut from one bitmap resource and
// kept selected into a memory device context, ready to be copied into list
// items and dialogs.
#pragma once
#include <windows.h>

// Image (column c, row r) is the cell at x = c * CellWidth, y = r * CellHeight.
// Strips with two rows hold every image twice: row 0 on the highlight colour
// (the item with the focus), row 1 on the background colour (all others).
struct ImageStrip {
  int BitmapNumber;
  int Rows;
  int Columns;
  HDC Dc;             // memory context compatible with the screen
  HBITMAP Bitmap;     // made from the resource, selected into Dc
  HGDIOBJ OldBitmap;  // the context's own, put back when the strip is freed
  int CellHeight;
  int CellWidth;
};

// Makes `strip` from bitmap resource `bitmapNumber` of the program (a
// 16-colour bitmap with its colour table), `rows` x `columns` cells. Key
// colours: the colour-table entry of the bottom-left pixel becomes
// `background`; with more than one row, the entry of the pixel at x = 3 on
// the lowest line of the top half becomes the system highlight colour.
// Loading a strip again (after a colour change) frees the bitmap it replaces.
// 1 made, 0 failed (a strip that was loaded before is then kept as it was).
int LoadImageStrip(ImageStrip* strip, COLORREF background, int bitmapNumber,
                   int rows, int columns);

// Puts the context's own bitmap back, deletes the strip's bitmap and then
// the context, and empties the strip. An empty strip is left alone.
void FreeImageStrip(ImageStrip* strip);

// Copies image (column, row) of the strip to (x, y) of `dc`. False when the
// strip is not loaded or the cell is outside it.
bool DrawStripImage(const ImageStrip* strip, HDC dc, int x, int y, int column,
                    int row);
