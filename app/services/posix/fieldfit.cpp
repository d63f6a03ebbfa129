#include "services/fieldfit.h"

// The native build has no windows, so no field to fit.
void FitPathToDialogItem(HWND, int, char*) {}
