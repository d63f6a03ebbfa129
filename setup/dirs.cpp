// The Dirs page: the source and destination directories, typed or chosen.
#include <cstring>

#include "dirchooser.h"
#include "install.h"
#include "pages.h"
#include "resource.h"
#include "setupinf.h"

namespace {

// One more than the 65 characters IsInstallPath allows, so an entry that is one too long can still
// be typed and is refused on OK.
constexpr int kFieldLimit = 66;

// The chooser's answer minus its last component; a root keeps its
// backslash.
void Browse(HWND page, int field) {
  char current[80];
  GetDlgItemTextA(page, field, current, sizeof current);
  char chosen[MAX_PATH];
  if (ChooseSetupDirectory(page, current, chosen, sizeof chosen) != SetupOk) return;
  char* last = std::strrchr(chosen, '\\');
  if (last == nullptr) return;
  *last = '\0';
  if (std::strlen(chosen) < 3) std::strcat(chosen, "\\");
  // EM_LIMITTEXT restricts typing but not SetDlgItemText, so the length has to be tested here. A
  // directory too long leaves the field as it was.
  if (std::strlen(chosen) >= kFieldLimit) return;
  SetDlgItemTextA(page, field, chosen);
}

}  // namespace

INT_PTR CALLBACK DIRSDLGPROC(HWND page, UINT message, WPARAM wParam,
                             LPARAM lParam) {
  PAGE_COMMON(page, message, wParam, lParam, false);
  switch (message) {
    case WM_INITDIALOG:
      SendDlgItemMessageA(page, IDC_SOURCE_DIR, EM_LIMITTEXT, kFieldLimit, 0);
      SendDlgItemMessageA(page, IDC_DEST_DIR, EM_LIMITTEXT, kFieldLimit, 0);
      SetDlgItemTextA(page, IDC_SOURCE_DIR, Setup.SourceDir);
      SetDlgItemTextA(page, IDC_DEST_DIR, Setup.Info.DestDir);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_BROWSE_SOURCE:
        case IDC_BROWSE_DEST:
          Browse(page, LOWORD(wParam) == IDC_BROWSE_SOURCE ? IDC_SOURCE_DIR
                                                           : IDC_DEST_DIR);
          break;
        case IDOK: {
          // A field that is empty, too long or not a drive-rooted 8.3 path
          // keeps the page open.
          char source[80];
          char dest[80];
          GetDlgItemTextA(page, IDC_SOURCE_DIR, source, sizeof source);
          GetDlgItemTextA(page, IDC_DEST_DIR, dest, sizeof dest);
          // Both fields are checked before either is stored, so a refused entry leaves both
          // directories in Setup unchanged.
          if (!IsInstallPath(source) || !IsInstallPath(dest)) break;
          std::strcpy(Setup.SourceDir, source);
          std::strcpy(Setup.Info.DestDir, dest);
          EndDialog(page, PageGoOn);
          break;
        }
        case IDCANCEL:
          // Nothing typed or chosen on the page has reached Setup at this point, since only OK
          // stores the fields.
          EndDialog(page, PageExit);
          break;
      }
      return TRUE;
    default:
      return FALSE;
  }
}
