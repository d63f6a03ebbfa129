#include "services/dialogs.h"

#include "services/choosers.h"
#include "services/paths.h"

LOGFONTA DisplayFontDesc = {};
HFONT DisplayFont = nullptr;

namespace {
// Dialogs sit this far below the middle of the desktop.
constexpr int CentreDrop = 20;
}  // namespace

void FitPathToControl(HWND control, char* path) {
  if (control == nullptr) return;
  RECT area;
  if (!GetClientRect(control, &area)) return;
  const HDC dc = GetDC(control);
  if (dc == nullptr) return;
  const auto font =
      reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0));
  const HGDIOBJ previous = font != nullptr ? SelectObject(dc, font) : nullptr;
  ShortenPath(dc, area.right - area.left, path);
  if (previous != nullptr) SelectObject(dc, previous);
  ReleaseDC(control, dc);
}

POINT CentredOrigin(const RECT& desktop, const RECT& window) {
  // C++ division truncates towards zero, as the placement always has.
  POINT origin;
  origin.x = (desktop.right + window.left - window.right) / 2;
  origin.y = (desktop.bottom + window.top - window.bottom) / 2 + CentreDrop;
  return origin;
}

void CentreDialog(HWND dialog) {
  RECT desktop;
  RECT window;
  if (!GetWindowRect(GetDesktopWindow(), &desktop)) return;
  if (!GetWindowRect(dialog, &window)) return;
  const POINT origin = CentredOrigin(desktop, window);
  MoveWindow(dialog, origin.x, origin.y, window.right - window.left,
             window.bottom - window.top, TRUE);
}

bool DrawBitmap(HDC dc, int x, int y, int bitmapNumber) {
  HBITMAP bitmap = LoadBitmapA(GetModuleHandleA(nullptr),
                               MAKEINTRESOURCEA(bitmapNumber));
  if (bitmap == nullptr) return false;
  bool drawn = false;
  HDC memory = CreateCompatibleDC(dc);
  if (memory != nullptr) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    SetMapMode(memory, GetMapMode(dc));
    BITMAP info;
    if (GetObjectA(bitmap, sizeof info, &info) == sizeof info) {
      // Size and origin in the logical units of the target's mapping mode.
      POINT size = {info.bmWidth, info.bmHeight};
      POINT origin = {0, 0};
      DPtoLP(dc, &size, 1);
      DPtoLP(memory, &origin, 1);
      drawn = BitBlt(dc, x, y, size.x, size.y, memory, origin.x, origin.y,
                     SRCCOPY) != FALSE;
    }
    SelectObject(memory, old);
    DeleteDC(memory);
  }
  DeleteObject(bitmap);
  return drawn;
}

bool RebuildDisplayFont() {
  HFONT font = CreateFontIndirectA(&DisplayFontDesc);
  if (font == nullptr) return false;
  if (DisplayFont != nullptr) DeleteObject(DisplayFont);
  DisplayFont = font;
  return true;
}

bool ChooseDisplayFont(HWND owner) {
  LOGFONTA chosen = DisplayFontDesc;
  if (ChooseFontDialog(owner, &chosen) != ResultOk) return false;
  const LOGFONTA previous = DisplayFontDesc;
  DisplayFontDesc = chosen;
  if (!RebuildDisplayFont()) {
    DisplayFontDesc = previous;
    return false;
  }
  return true;
}
