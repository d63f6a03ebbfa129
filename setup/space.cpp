// The Space page: the destination drive's free space against what the
// files need.
#include "install.h"
#include "pages.h"
#include "resource.h"
#include "setupinf.h"
#include "setupmsg.h"

#include <cstdio>

namespace {

// FreeSpace and Setup.TotalSize are shown only after MeasureSpace has given SetupOk; on any other
// result the page shows just the drive's message.
void ShowMeasure(HWND page) {
  char drive[4];
  DriveText(Setup.Info.DestDir, drive, sizeof drive);
  char text[300];
  if (MeasureSpace(page) != SetupOk) {
    std::snprintf(text, sizeof text, LoadText(IDS_DEST_DRIVE_MISSING), drive);
    SetDlgItemTextA(page, IDC_SPACE_VERDICT, text);
    // Going back is the only button enabled on this path, since another directory may lie on a
    // drive that can be measured.
    EnableWindow(GetDlgItem(page, IDC_GO_BACK), TRUE);
    return;
  }
  char size[64];
  FormatSize(size, sizeof size, FreeSpace);
  SetDlgItemTextA(page, IDC_SPACE_FREE, size);
  // The buffer can be used again, as SetDlgItemTextA has already copied the first figure.
  FormatSize(size, sizeof size, Setup.TotalSize);
  SetDlgItemTextA(page, IDC_SPACE_NEEDED, size);
  SetControlText(page, IDC_SPACE_TITLE, IDS_SPACE_CHECKED);
  const bool enough = EnoughSpace();
  std::snprintf(text, sizeof text,
                LoadText(enough ? IDS_SPACE_ENOUGH : IDS_SPACE_SHORT), drive);
  SetDlgItemTextA(page, IDC_SPACE_VERDICT, text);
  // IDOK follows the verdict, while going back is offered either way and leads to the Dirs page.
  EnableWindow(GetDlgItem(page, IDOK), enough);
  EnableWindow(GetDlgItem(page, IDC_GO_BACK), TRUE);
}

}  // namespace

INT_PTR CALLBACK SPACEDLGPROC(HWND page, UINT message, WPARAM wParam,
                              LPARAM lParam) {
  PAGE_COMMON(page, message, wParam, lParam, false);
  switch (message) {
    case WM_INITDIALOG:
      ShowMeasure(page);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK: EndDialog(page, PageGoOn); break;
        case IDCANCEL: EndDialog(page, PageExit); break;
        case IDC_GO_BACK: EndDialog(page, PageGoBack); break;
      }
      return TRUE;
    default:
      return FALSE;
  }
}
