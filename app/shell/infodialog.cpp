/*
 * Runs a modal information dialog and handles its messages for whichever kind the caller
 * describes. RunInfoDialog passes the parameter block to WM_INITDIALOG, which keeps the pointer in
 * DWLP_USER for later paints. The block is not copied here, so it must outlive the dialog.
 */
#include "shell/infodialog.h"

#include "services/dialogs.h"
#include "services/help.h"
#include "settings/settings.h"

namespace {

const InfoParams* ParamsOf(HWND dialog) {
  return reinterpret_cast<const InfoParams*>(
      GetWindowLongPtrA(dialog, DWLP_USER));
}

}  // namespace

INT_PTR InfoDialogMessage(HWND dialog, UINT message, WPARAM wParam,
                          LPARAM lParam, const InfoDialogKind& kind) {
  switch (message) {
    case WM_INITDIALOG: {
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      CentreDialog(dialog);
      HDC dc = GetDC(dialog);
      const Result result =
          kind.Update(dialog, dc, reinterpret_cast<const InfoParams*>(lParam));
      if (dc != nullptr) ReleaseDC(dialog, dc);
      if (result == ResultFatal) EndDialog(dialog, ResultFatal);
      return TRUE;
    }
    case WM_PAINT: {
      const InfoParams* params = ParamsOf(dialog);
      // A paint that comes before WM_INITDIALOG has stored the block is left to the default
      // handling.
      if (params == nullptr) return FALSE;
      PAINTSTRUCT paint;
      // BeginPaint also validates the update region; without it Windows would keep sending
      // WM_PAINT.
      HDC dc = BeginPaint(dialog, &paint);
      const Result result = kind.Update(dialog, dc, params);
      EndPaint(dialog, &paint);
      if (result == ResultFatal) EndDialog(dialog, ResultFatal);
      return TRUE;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (id == IDOK || id == IDCANCEL) {
        EndDialog(dialog, id);
      } else if (id == kind.HelpButton) {
        ShowHelp(dialog, HelpFile, HelpCommand::Context, kind.HelpContext);
      } else {
        return FALSE;
      }
      return TRUE;
    }
  }
  return FALSE;
}

INT_PTR RunInfoDialog(HWND owner, const char* name, DLGPROC procedure,
                      const InfoParams* params) {
  const INT_PTR answer =
      DialogBoxParamA(GetModuleHandleA(nullptr), name, owner, procedure,
                      reinterpret_cast<LPARAM>(params));
  // DialogBoxParamA gives 0 or -1 when it fails. Such an answer becomes IDCANCEL, but ResultFatal
  // is tested first so that it passes through unchanged.
  return answer == ResultFatal ? ResultFatal : answer <= 0 ? IDCANCEL : answer;
}
