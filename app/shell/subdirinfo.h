// The dialog "SubDirInfo": what the last pass found for one sub-directory
// on each side, and its status there.
#pragma once
#include <windows.h>

#include "core/results.h"
#include "shell/infotexts.h"

// 1 (OK), 2 (Cancel, Escape) or ResultFatal after an internal error.
INT_PTR RunSubDirInfoDialog(HWND owner, const InfoParams* params);

INT_PTR CALLBACK SUBDIRINFODLGPROC(HWND dialog, UINT message, WPARAM wParam,
                                   LPARAM lParam);

// Fills the dialog's lines from the records, the paths shortened in `dc`.
// ResultOk or ResultFatal.
Result UpdateSubDirInfoText(HWND dialog, HDC dc, const InfoParams* params);
