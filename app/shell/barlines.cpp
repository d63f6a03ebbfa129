/*
 * Draws one-pixel lines and the sunken boxes built from four of them.
 */
#include "shell/barlines.h"

void DrawBarLine(HDC dc, COLORREF colour, int x1, int y1, int x2, int y2) {
  HPEN pen = CreatePen(PS_SOLID, 1, colour);
  HGDIOBJ old = SelectObject(dc, pen);
  MoveToEx(dc, x1, y1, nullptr);
  LineTo(dc, x2, y2);
  // A pen cannot be deleted while it is selected, so the old one goes back first.
  SelectObject(dc, old);
  DeleteObject(pen);
}

void DrawSunkenBox(HDC dc, const RECT& box) {
  DrawBarLine(dc, kBarDarkGrey, box.left, box.top, box.right, box.top);
  DrawBarLine(dc, kBarDarkGrey, box.left, box.top, box.left, box.bottom);
  // The light edges lie one pixel inside the rectangle's right and bottom, and start one pixel in
  // to leave the dark corners.
  DrawBarLine(dc, kBarWhite, box.left + 1, box.bottom - 1, box.right,
              box.bottom - 1);
  DrawBarLine(dc, kBarWhite, box.right - 1, box.top + 1, box.right - 1,
              box.bottom);
}
