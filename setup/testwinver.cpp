// The first page: warns on the systems this edition was not made for.
#include <cstdlib>
#include <cstring>

#include "pages.h"
#include "resource.h"
#include "setupmsg.h"

SetupResult DetectWindows(HWND page) {
  // The program calls the platform's version function directly; our own
  // query answers plain Windows unless DYADEX_WINDOWS says 95 or NT, so
  // that the warnings can be shown and tested.
  char value[8] = "";
  const DWORD length = GetEnvironmentVariableA("DYADEX_WINDOWS", value, sizeof value);
  if (length == 0 || length >= sizeof value) return SetupOk;
  if (std::strcmp(value, "95") == 0) {
    SetControlText(page, IDC_WINVER_TEXT, IDS_WARN_WIN95);
    return WindowsIs95;
  }
  if (_stricmp(value, "NT") == 0) {
    SetControlText(page, IDC_WINVER_TEXT, IDS_WARN_WINNT);
    return WindowsIsNT;
  }
  return SetupOk;
}

INT_PTR CALLBACK TESTWINVERDLGPROC(HWND page, UINT message, WPARAM wParam,
                                   LPARAM lParam) {
  PAGE_COMMON(page, message, wParam, lParam, false);
  switch (message) {
    case WM_INITDIALOG: {
      const SetupResult windows = DetectWindows(page);
      if (windows == SetupOk) {
        // Ended before it is shown: no focus, so it never becomes active.
        EndDialog(page, PageGoOn);
        return FALSE;
      }
      if (windows == WindowsIs95) {
        SetControlText(page, IDOK, IDS_BUTTON_YES);
        EnableWindow(GetDlgItem(page, IDOK), TRUE);
        SetControlText(page, IDCANCEL, IDS_BUTTON_NO);
      }
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        EndDialog(page, LOWORD(wParam) == IDOK ? PageGoOn : PageExit);
      }
      return TRUE;
    default:
      return FALSE;
  }
}
