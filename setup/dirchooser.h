// The setup program's directory chooser: the open dialog on the template
// "CustomDirectory", which shows only directories and drives.
#pragma once
#include <windows.h>

#include <cstddef>

#include "results.h"

// Opens in firstDir; on OK (SetupOk) result holds the directory the user
// stood in joined with "DUMMY.FIL". SetupCancel leaves result as it was.
SetupResult ChooseSetupDirectory(HWND owner, const char* firstDir,
                                 char* result, std::size_t resultSize);

UINT_PTR CALLBACK CUSTOMDIRHOOK(HWND dialog, UINT message, WPARAM wParam,
                                LPARAM lParam);
