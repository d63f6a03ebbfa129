// The last page of an installation: the What's New topic of the installed
// help file, and the end.
#include <cstdio>

#include "pages.h"
#include "resource.h"
#include "setupinf.h"
#include "whatsnew.h"

namespace {

constexpr DWORD kWhatsNewContext = 1142;

void HelpPath(char* dest, std::size_t size) {
  std::snprintf(dest, size, "%s\\%s", Setup.Info.DestDir, Setup.Info.AppHelpName);
}

}  // namespace

INT_PTR CALLBACK SUCCESSDLGPROC(HWND page, UINT message, WPARAM wParam,
                                LPARAM lParam) {
  PAGE_COMMON(page, message, wParam, lParam, false);
  switch (message) {
    case WM_INITDIALOG:
      return TRUE;
    case WM_COMMAND: {
      char help[MAX_PATH];
      HelpPath(help, sizeof help);
      if (LOWORD(wParam) == IDC_WHATS_NEW) {
        ShowHelpTopic(page, help, kWhatsNewContext);
      } else if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(page, PageExit);
      }
      return TRUE;
    }
    default:
      return FALSE;
  }
}
