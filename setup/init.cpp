// The Init page: finds, reads and proves "Setup.inf" and the distribution
// before anything on the system changes.
#include "pages.h"
#include "resource.h"
#include "setupinf.h"
#include "setupmsg.h"

namespace {

int FindingText(SetupResult result) {
  switch (result) {
    case InfMissing: return IDS_INF_MISSING;
    case InfWrongVersion: return IDS_INF_WRONG_VERSION;
    case FileUnreadable: return IDS_INF_UNREADABLE_FILE;
    case FileCorrupted: return IDS_INF_CORRUPTED_FILE;
    default: return IDS_INF_FAULTY;
  }
}

}  // namespace

// Where the program's own file is; tests point it at their distribution.
const char* SetupModulePath = nullptr;

INT_PTR CALLBACK INITDLGPROC(HWND page, UINT message, WPARAM wParam,
                             LPARAM lParam) {
  PAGE_COMMON(page, message, wParam, lParam, false);
  switch (message) {
    case WM_INITDIALOG: {
      SetupResult result = LocateSetupInf(SetupModulePath) ? SetupOk : InfMissing;
      if (result == SetupOk) result = CheckInfVersion();
      if (result == SetupOk) result = ReadSetupInf(page);
      if (result == SetupOk) {
        EndDialog(page, PageGoOn);
        return FALSE;  // ended before it is shown
      }
      SetControlText(page, IDC_INIT_TEXT, FindingText(result));
      ShowWindow(GetDlgItem(page, IDC_INIT_FAILED), SW_SHOW);
      SetWindowLongPtrA(page, DWLP_USER, 1);  // the error is fatal
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(page, GetWindowLongPtrA(page, DWLP_USER) ? PageFatal : PageExit);
      }
      return TRUE;
    default:
      return FALSE;
  }
}
