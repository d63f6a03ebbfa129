// The Assoc page: the script extension registered for the program.
#include "pages.h"
#include "progman.h"
#include "resource.h"

INT_PTR CALLBACK ASSOCDLGPROC(HWND page, UINT message, WPARAM wParam,
                              LPARAM lParam) {
  PAGE_COMMON(page, message, wParam, lParam, false);
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(page, DWLP_USER, 0);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          // After a failure the button goes on, so that the message is read.
          if (GetWindowLongPtrA(page, DWLP_USER) == 0 && !RegisterAssociation()) {
            SetWindowLongPtrA(page, DWLP_USER, 1);
            SetControlText(page, IDC_ASSOC_TEXT, IDS_ASSOC_FAILED);
            EnableWindow(GetDlgItem(page, IDC_GO_BACK), FALSE);
            SetControlText(page, IDOK, IDS_BUTTON_GO_ON);
            break;
          }
          EndDialog(page, PageGoOn);
          break;
        case IDC_GO_BACK: EndDialog(page, PageGoOn); break;
        case IDCANCEL: EndDialog(page, PageExit); break;
      }
      return TRUE;
    default:
      return FALSE;
  }
}
