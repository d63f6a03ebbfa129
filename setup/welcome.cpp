// The welcome page: "I agree" goes on, Exit quits.
#include "pages.h"

INT_PTR CALLBACK WELCOMEDLGPROC(HWND page, UINT message, WPARAM wParam,
                                LPARAM lParam) {
  PAGE_COMMON(page, message, wParam, lParam, false);
  switch (message) {
    case WM_INITDIALOG:
      return TRUE;
    case WM_COMMAND:
      // IDOK ends the page with PageGoOn and IDCANCEL with PageExit; another command is taken as
      // handled and leaves the page open.
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        EndDialog(page, LOWORD(wParam) == IDOK ? PageGoOn : PageExit);
      }
      return TRUE;
    default:
      return FALSE;
  }
}
