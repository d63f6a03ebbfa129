// The page of a cancelled installation: it removes what the run installed.
#include "install.h"
#include "pages.h"

INT_PTR CALLBACK CANCELDLGPROC(HWND page, UINT message, WPARAM wParam,
                               LPARAM lParam) {
  PAGE_COMMON(page, message, wParam, lParam, false);
  switch (message) {
    case WM_INITDIALOG:
      RemoveInstalled();
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDCANCEL || LOWORD(wParam) == IDOK) {
        EndDialog(page, PageExit);
      }
      return TRUE;
    default:
      return FALSE;
  }
}
