// The Program Manager choice: no icon, an existing group or a new one.
#include "pages.h"
#include "resource.h"
#include "setupinf.h"

INT_PTR CALLBACK PROGGROUPDLGPROC(HWND page, UINT message, WPARAM wParam,
                                  LPARAM lParam) {
  PAGE_COMMON(page, message, wParam, lParam, true);
  switch (message) {
    case WM_INITDIALOG: {
      int& option = Setup.Info.PMOption;
      // A choice the file does not name is no icon, so that Go on always
      // leads somewhere.
      if (option != IDC_PM_NONE && option != IDC_PM_EXISTING && option != IDC_PM_NEW) {
        option = IDC_PM_NONE;
      }
      CheckRadioButton(page, IDC_PM_NONE, IDC_PM_NEW, option);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_PM_NONE:
        case IDC_PM_EXISTING:
        case IDC_PM_NEW:
          Setup.Info.PMOption = LOWORD(wParam);
          break;
        case IDOK:
          EndDialog(page, PageGoOn);
          break;
        case IDCANCEL:
          EndDialog(page, PageExit);
          break;
      }
      return TRUE;
    default:
      return FALSE;
  }
}
