// The dialog "EditTask": every setting of one task, or of the default task
// new tasks start from, on five pages in one frame. All pages work on a
// copy of the task; OK checks it and, when anything differs, writes it
// back.
#pragma once
#include <windows.h>

#include "core/memory.h"
#include "core/results.h"

// Edits `task` (DefaultTask with `defaultsMode` 1: OK then leaves the
// script unmarked). 0 when the dialog ended with OK or Cancel, ResultFatal
// after an internal error was shown.
INT_PTR RunEditTaskDialog(HWND owner, MemHandle task, int defaultsMode);

INT_PTR CALLBACK EDITTASKDLGPROC(HWND dialog, UINT message, WPARAM wParam,
                                 LPARAM lParam);

// Page 1 shows the include set, page 2 the exclude set of the dialog's
// copy: empties both mask fields and the list, adds one entry per mask in
// the order of the set's chain and selects the first. ResultOk or
// ResultFatal.
Result PutMaskSetIntoList(HWND dialog, int page);

// Puts the parts of the selected mask into the two mask fields; with
// `update`, the Add mask button becomes Update and the mask is the one
// Update rewrites. ResultOk or ResultFatal.
Result SetupEditMode(HWND dialog, int update);
