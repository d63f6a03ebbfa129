/*
 * Holds what the wizard's pages share: placing, colours and running them as modal dialogs. RunPage
 * starts a page, whose procedure passes its messages to HandlePageMessage first. The first page
 * placed also sizes the display window, until ResetPagePlacement allows that again.
 */
#include "pages.h"

#include "setupmsg.h"

namespace {

// The first page sizes the display window around itself.
bool DisplaySized = false;

void PlacePage(HWND page) {
  RECT desktop;
  GetWindowRect(GetDesktopWindow(), &desktop);
  RECT own;
  GetWindowRect(page, &own);
  const int caption = GetSystemMetrics(SM_CYCAPTION);
  const int width = own.right - own.left;
  const int height = own.bottom - own.top;
  if (!DisplaySized) {
    DisplaySized = true;
    const int displayWidth = width + 135;
    const int displayHeight = caption + height + 38;
    MoveWindow(GetParent(page), (desktop.right - displayWidth) / 2,
               (desktop.bottom - displayHeight) / 2, displayWidth,
               displayHeight, TRUE);
  }
  // Centres the page and shifts it 60 to the right: a page 300 wide on an 800-wide desktop starts
  // at 250 + 60 = 310.
  const int x = (desktop.right + own.left - own.right) / 2 + 60;
  const int y = caption + (desktop.bottom + own.top - own.bottom) / 2;
  MoveWindow(page, x, y, width, height, FALSE);
}

}  // namespace

// True means that answer holds the result; false leaves the message to the page. The brush belongs
// to the system and must not be deleted.
bool HandlePageMessage(HWND page, UINT message, WPARAM wParam, LPARAM,
                       bool colourButtons, INT_PTR* answer) {
  switch (message) {
    case WM_INITDIALOG:
      PlacePage(page);
      return false;  // the page's own initialisation goes on
    case WM_CTLCOLORBTN:
      if (!colourButtons) return false;
      [[fallthrough]];
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
      SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
      *answer = reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE));
      return true;
    default:
      return false;
  }
}

void SetControlText(HWND page, int control, int text) {
  SetDlgItemTextA(page, control, LoadText(text));
}

// Returns only once the page calls EndDialog, with the value given there, or -1 if the dialog
// could not be created.
INT_PTR RunPage(HWND display, const char* name, DLGPROC procedure) {
  return DialogBoxParamA(GetModuleHandleA(nullptr), name, display, procedure, 0);
}

void ResetPagePlacement() { DisplaySized = false; }
