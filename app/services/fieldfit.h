// Fitting a path to a dialog's field, for the logic's progress lines: it
// does not know whether its display has windows.
#pragma once
#include "core/platform.h"

// Shortens `path` in place to the width of field `item` of `dialog`
// (FitPathToControl); nothing happens without such a field.
void FitPathToDialogItem(HWND dialog, int item, char* path);
