// The dialog "ConfirmCreateSubDir": may this missing sub-directory be
// created and the files in it updated?
#pragma once
#include <windows.h>

#include "core/results.h"

// Shows the dialog for the sub-directory's full path (shown upper case,
// shortened to fit) and gives the answer: ResultYes, ResultYesToAll,
// ResultNo or ResultCancel. Escape and the system menu's Close count as
// Cancel, and so does a dialog that cannot be shown. Help opens `helpFile`
// at the dialog's help context.
Result RunConfirmCreateSubDirDialog(HWND owner, const char* path,
                                    const char* helpFile);
