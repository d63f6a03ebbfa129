#include "services/dialogs.h"

#include <algorithm>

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

POINT CentredOrigin(const RECT& area, const RECT& window) {
  // C++ division truncates towards zero, as the placement always has.
  POINT origin;
  origin.x = (area.left + area.right + window.left - window.right) / 2;
  origin.y = (area.top + area.bottom + window.top - window.bottom) / 2 +
             CentreDrop;
  return origin;
}

namespace {

// The monitor's work area that holds most of `window`; false when no
// monitor shows any of it.
bool WorkAreaShowing(const RECT& window, RECT* work) {
  const HMONITOR monitor = MonitorFromRect(&window, MONITOR_DEFAULTTONULL);
  if (monitor == nullptr) return false;
  MONITORINFO info = {};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoA(monitor, &info)) return false;
  *work = info.rcWork;
  return true;
}

// The frame a dialog belongs to: the top of its chain of owners, when that
// is a visible window that is not minimised and shows on a monitor.
bool FrameRectangle(HWND dialog, RECT* frame) {
  const HWND top = GetAncestor(dialog, GA_ROOTOWNER);
  if (top == nullptr || top == dialog || !IsWindowVisible(top) ||
      IsIconic(top))
    return false;
  RECT work;
  return GetWindowRect(top, frame) && WorkAreaShowing(*frame, &work);
}

// Moves `origin` so that a window of `size` lies inside `work` where it can.
POINT KeepInside(POINT origin, SIZE size, const RECT& work) {
  origin.x = std::max(std::min(origin.x, work.right - size.cx), work.left);
  origin.y = std::max(std::min(origin.y, work.bottom - size.cy), work.top);
  return origin;
}

}  // namespace

void CentreDialog(HWND dialog) {
  RECT area;
  RECT window;
  if (!GetWindowRect(dialog, &window)) return;
  const bool onFrame = FrameRectangle(dialog, &area);
  if (!onFrame && !GetWindowRect(GetDesktopWindow(), &area)) return;
  const SIZE size = {window.right - window.left, window.bottom - window.top};
  POINT origin = CentredOrigin(area, window);
  // A frame near a corner would leave part of the dialog off the screen.
  RECT work;
  const RECT placed = {origin.x, origin.y, origin.x + size.cx,
                       origin.y + size.cy};
  if (onFrame && WorkAreaShowing(placed, &work))
    origin = KeepInside(origin, size, work);
  MoveWindow(dialog, origin.x, origin.y, size.cx, size.cy, TRUE);
}

namespace {

// The window that message boxes of this thread keep clear of, while a
// KeepMessagesClearOf is in force, and the hook that moves them.
HWND clearOf = nullptr;
HHOOK clearOfHook = nullptr;

bool IsMessageBox(HWND window) {
  char name[16] = "";
  return GetClassNameA(window, name, sizeof name) > 0 &&
         lstrcmpA(name, "#32770") == 0 &&
         GetDlgItem(window, 0xFFFF) != nullptr;  // the box's text
}

LRESULT CALLBACK ClearOfHookProc(int code, WPARAM wParam, LPARAM lParam) {
  const auto window = reinterpret_cast<HWND>(wParam);
  if (code == HCBT_ACTIVATE && clearOf != nullptr && window != clearOf &&
      IsWindow(clearOf) && IsMessageBox(window)) {
    PlaceClearOf(window, clearOf);
  }
  return CallNextHookEx(clearOfHook, code, wParam, lParam);
}

}  // namespace

void PlaceClearOf(HWND window, HWND keep) {
  RECT box;
  RECT kept;
  RECT work;
  if (!GetWindowRect(window, &box) || !GetWindowRect(keep, &kept) ||
      !WorkAreaShowing(kept, &work))
    return;
  RECT overlap;
  if (!IntersectRect(&overlap, &box, &kept)) return;
  const SIZE size = {box.right - box.left, box.bottom - box.top};
  const LONG left = (kept.left + kept.right - size.cx) / 2;
  POINT origin;
  if (kept.bottom + size.cy <= work.bottom) {
    origin = {left, kept.bottom};
  } else if (kept.top - size.cy >= work.top) {
    origin = {left, kept.top - size.cy};
  } else {
    return;  // no room either side: the box stays where it was put
  }
  origin = KeepInside(origin, size, work);
  SetWindowPos(window, nullptr, origin.x, origin.y, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

KeepMessagesClearOf::KeepMessagesClearOf(HWND keep)
    : previous_(clearOf), hooked_(false) {
  clearOf = keep;
  if (clearOfHook == nullptr && keep != nullptr) {
    clearOfHook = SetWindowsHookExA(WH_CBT, ClearOfHookProc, nullptr,
                                    GetCurrentThreadId());
    hooked_ = clearOfHook != nullptr;
  }
}

KeepMessagesClearOf::~KeepMessagesClearOf() {
  clearOf = previous_;
  if (hooked_) {
    UnhookWindowsHookEx(clearOfHook);
    clearOfHook = nullptr;
  }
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
