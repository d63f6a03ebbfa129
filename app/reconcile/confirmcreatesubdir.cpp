#include "reconcile/confirmcreatesubdir.h"

#include <cstring>

#include "reconcile/confirm.h"
#include "resources/resource.h"
#include "services/dialogs.h"
#include "services/help.h"

namespace {

constexpr char kTemplate[] = "ConfirmCreateSubDir";

// What the dialog works on; kept in the window's DWLP_USER.
struct ConfirmCreateSubDirData {
  char Path[MAX_PATH];
  const char* HelpFile;
};

void OnInit(HWND dialog, ConfirmCreateSubDirData* data) {
  SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(data));
  CentreDialog(dialog);
  char shown[sizeof data->Path];
  std::memcpy(shown, data->Path, sizeof shown);
  ShowShortenedPath(dialog, IDC_CONFIRM_SUBDIR_PATH, shown);
  // No is the default answer, so Enter must not say Yes.
  SetFocus(GetDlgItem(dialog, IDC_CONFIRM_SUBDIR_NO));
}

INT_PTR CALLBACK CONFIRMCREATESUBDIRDLGPROC(HWND dialog, UINT message,
                                            WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      OnInit(dialog, reinterpret_cast<ConfirmCreateSubDirData*>(lParam));
      return FALSE;  // focus set on No
    case WM_COMMAND: {
      const auto* data = reinterpret_cast<const ConfirmCreateSubDirData*>(
          GetWindowLongPtrA(dialog, DWLP_USER));
      switch (LOWORD(wParam)) {
        case IDOK: EndDialog(dialog, ResultYes); return TRUE;
        case IDC_CONFIRM_SUBDIR_YES_TO_ALL:
          EndDialog(dialog, ResultYesToAll);
          return TRUE;
        case IDC_CONFIRM_SUBDIR_NO: EndDialog(dialog, ResultNo); return TRUE;
        // Escape and the system menu's Close arrive as IDCANCEL.
        case IDCANCEL: EndDialog(dialog, ResultCancel); return TRUE;
        case IDC_CONFIRM_SUBDIR_HELP:
          if (data != nullptr) {
            ShowHelp(dialog, data->HelpFile, HelpCommand::Context,
                     HELPID_CONFIRM_CREATE_SUBDIR);
          }
          return TRUE;
      }
      return FALSE;
    }
  }
  return FALSE;
}

}  // namespace

Result RunConfirmCreateSubDirDialog(HWND owner, const char* path,
                                    const char* helpFile) {
  ConfirmCreateSubDirData data{};
  data.HelpFile = helpFile;
  if (path != nullptr) {
    // Paths the program builds fit MAX_PATH; anything longer is only shown,
    // and shown cut rather than read past its buffer.
    const std::size_t length = strnlen(path, sizeof data.Path - 1);
    std::memcpy(data.Path, path, length);
    data.Path[length] = '\0';
  }
  const INT_PTR answer = DialogBoxParamA(
      GetModuleHandleA(nullptr), kTemplate, owner, CONFIRMCREATESUBDIRDLGPROC,
      reinterpret_cast<LPARAM>(&data));
  // A dialog that could not be shown gives no consent.
  if (answer <= 0) return ResultCancel;
  return static_cast<Result>(answer);
}
