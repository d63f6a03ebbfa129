// The dialog "FileInfo": what the last pass found for one file on each
// side, and its status.
#pragma once
#include <windows.h>

#include "core/results.h"
#include "shell/infotexts.h"

// 1 (OK), 2 (Cancel, Escape) or ResultFatal after an internal error.
INT_PTR RunFileInfoDialog(HWND owner, const InfoParams* params);

INT_PTR CALLBACK FILEINFODLGPROC(HWND dialog, UINT message, WPARAM wParam,
                                 LPARAM lParam);

// Fills the dialog's lines from the records, the paths shortened in `dc`.
// ResultOk or ResultFatal.
Result UpdateFileInfoText(HWND dialog, HDC dc, const InfoParams* params);
