// The MakeDir page: the source must exist; the destination is used as it
// is or made, as the user answers.
#include <cstdio>

#include "install.h"
#include "pages.h"
#include "resource.h"
#include "setupinf.h"
#include "setupmsg.h"

namespace {

constexpr int kPathWidth = 250;

void ShowWithPath(HWND page, int text, const char* path) {
  char shortened[256];
  std::snprintf(shortened, sizeof shortened, "%s", path);
  ShortenForScreen(path, shortened, sizeof shortened, kPathWidth);
  char message[400];
  // The loaded text serves as the format with the path as its one argument, so a text used here
  // may hold a single %s.
  std::snprintf(message, sizeof message, LoadText(text), shortened);
  SetDlgItemTextA(page, IDC_MAKEDIR_TEXT, message);
}

// What the page found: whether the destination exists already.
struct MakeDirData {
  bool destExists = false;
};

}  // namespace

INT_PTR CALLBACK MAKEDIRDLGPROC(HWND page, UINT message, WPARAM wParam,
                                LPARAM lParam) {
  PAGE_COMMON(page, message, wParam, lParam, false);
  auto* data = PageData<MakeDirData>(page);
  switch (message) {
    case WM_INITDIALOG: {
      // data was fetched before the page data was made, so it is taken again from this call.
      data = MakePageData<MakeDirData>(page);
      // Without a source the page returns before IDOK is enabled, which leaves the user to go back
      // or exit.
      if (DirectoryExists(page, Setup.SourceDir) != DirExists) {
        char text[400];
        std::snprintf(text, sizeof text, LoadText(IDS_SOURCE_MISSING), Setup.SourceDir);
        SetDlgItemTextA(page, IDC_MAKEDIR_TEXT, text);
        EnableWindow(GetDlgItem(page, IDC_GO_BACK), TRUE);
        return TRUE;
      }
      // A missing drive or a failed check also counts as not existing here. MakeInstallDirectory
      // repeats the test on OK and reports failure then.
      data->destExists = DirectoryExists(page, Setup.Info.DestDir) == DirExists;
      ShowWithPath(page, data->destExists ? IDS_DEST_EXISTS : IDS_DEST_CREATE,
                   Setup.Info.DestDir);
      EnableWindow(GetDlgItem(page, IDC_GO_BACK), TRUE);
      EnableWindow(GetDlgItem(page, IDOK), TRUE);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          if (data->destExists ||
              MakeInstallDirectory(page, Setup.Info.DestDir) == SetupOk) {
            EndDialog(page, PageGoOn);
          } else {
            // The page stays open, so OK can be pressed again; levels made by the first attempt
            // are then found to exist and passed over.
            ShowWithPath(page, IDS_DEST_CREATE_FAILED, Setup.Info.DestDir);
          }
          break;
        case IDC_GO_BACK: EndDialog(page, PageGoBack); break;
        case IDCANCEL: EndDialog(page, PageExit); break;
      }
      return TRUE;
    case WM_DESTROY:
      // Freed when the window is destroyed, so the data outlives EndDialog, whichever button ended
      // the page.
      FreePageData<MakeDirData>(page);
      return FALSE;
    default:
      return FALSE;
  }
}
