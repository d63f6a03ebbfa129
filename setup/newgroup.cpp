// The NewGroup page: the name and the file of a new group.
#include <cstring>

#include "pages.h"
#include "resource.h"
#include "setupinf.h"

INT_PTR CALLBACK NEWGROUPDLGPROC(HWND page, UINT message, WPARAM wParam,
                                 LPARAM lParam) {
  PAGE_COMMON(page, message, wParam, lParam, false);
  switch (message) {
    case WM_INITDIALOG:
      SendDlgItemMessageA(page, IDC_GROUP_NAME, EM_LIMITTEXT, 30, 0);
      SendDlgItemMessageA(page, IDC_GROUP_FILE, EM_LIMITTEXT, 80, 0);
      SetDlgItemTextA(page, IDC_GROUP_NAME, Setup.Info.GroupName);
      SetDlgItemTextA(page, IDC_GROUP_FILE, Setup.Info.GroupFile);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        // Read with room for one more, so a value too long is refused
        // rather than cut; a double quote would end its DDE argument.
        char name[sizeof Setup.Info.GroupName + 1];
        char file[sizeof Setup.Info.GroupFile + 1];
        GetDlgItemTextA(page, IDC_GROUP_NAME, name, sizeof name);
        GetDlgItemTextA(page, IDC_GROUP_FILE, file, sizeof file);
        if (name[0] == '\0' || std::strlen(name) >= sizeof Setup.Info.GroupName ||
            std::strlen(file) >= sizeof Setup.Info.GroupFile ||
            std::strchr(name, '"') != nullptr || std::strchr(file, '"') != nullptr) {
          return TRUE;
        }
        CharUpperA(file);
        std::strcpy(Setup.Info.GroupName, name);
        std::strcpy(Setup.Info.GroupFile, file);
        EndDialog(page, PageGoOn);
      } else if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(page, PageExit);
      }
      return TRUE;
    default:
      return FALSE;
  }
}
