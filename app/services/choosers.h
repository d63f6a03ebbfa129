// The file, directory and font choosers: the platform's common dialogs,
// always filled the same way. While one is open, its Help button asks the
// owner window with the registered message "commdlg_help"; every window or
// dialog that can own a chooser passes its messages to AnswerChooserHelp
// first, which opens the help file at the chooser's help context.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "core/results.h"

// The help context of the chooser that is open, 0 when none. Set and
// cleared by the choosers around each common dialog.
extern std::uint16_t ChooserHelpContext;

// The name of the file the directory chooser stands on: the dialog opens
// in the directory of the path it is given and answers with a path in the
// directory the user chose.
inline constexpr char kDummyFileName[] = "DUMMY.FIL";

// The number of the registered message "commdlg_help" (the same number on
// every call).
UINT RegisterChooserHelpMessage();

// For a window procedure, before its own handling: when `message` is the
// common dialogs' help request and a chooser is open (ChooserHelpContext
// not 0), opens `helpFile` at that context and gives true (the procedure
// then answers 0). `wParam` is the message's: the chooser asking, which owns
// any message the help engine shows. Otherwise gives false and does nothing.
bool AnswerChooserHelp(HWND window, UINT message, WPARAM wParam,
                       const char* helpFile);

// The open chooser. `fileTypes` is the string-table list of description and
// pattern pairs (first pair selected), `title` the string number of the
// caption, `file` the caller's buffer of `fileSize` characters: its text is
// the name the dialog starts with, and on ResultOk it holds the chosen full
// path. ResultCancel leaves the buffer as it was.
Result ChooseOpenFile(HWND owner, int fileTypes, int title,
                      const char* firstDir, char* file, std::size_t fileSize,
                      bool pathMustExist, std::uint16_t helpContext);

// The save chooser: as the open chooser, asking before it names a file that
// exists.
Result ChooseSaveFile(HWND owner, int fileTypes, int title,
                      const char* firstDir, char* file, std::size_t fileSize,
                      std::uint16_t helpContext);

// The directory chooser: the open dialog with the template "CustomDirectory"
// of `instance`, opened in `firstDir`. On ResultOk `result` holds the chosen
// directory, in its 8.3 form, joined with kDummyFileName; the caller keeps
// the directory part (ParentDirectory). ResultCancel leaves it as it was,
// and so does a directory whose path with the dummy name does not fit
// `resultSize` or MAX_PATH.
Result ChooseDirectory(HINSTANCE instance, HWND owner, const char* firstDir,
                       char* result, std::size_t resultSize,
                       std::uint16_t helpContext);

// The font chooser on a copy of `font` (screen fonts, ANSI only, no vector
// fonts, help context HELPID_DISPLAY_FONT). ResultOk replaces `font` with
// the choice; ResultCancel leaves it as it was.
Result ChooseFontDialog(HWND owner, LOGFONTA* font);
