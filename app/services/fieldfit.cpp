/*
 * Finds the field in the dialog and hands its window on for fitting; a null dialog leaves the path
 * untouched.
 */
#include "services/fieldfit.h"

#include "services/dialogs.h"

void FitPathToDialogItem(HWND dialog, int item, char* path) {
  if (dialog != nullptr) FitPathToControl(GetDlgItem(dialog, item), path);
}
