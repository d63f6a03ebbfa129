// What the information dialogs share: their parameter block and the texts
// they make from a record's facts.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/memory.h"
#include "core/packeddate.h"
#include "scan/filerecords.h"

// Built by the task window: the task, the sub-directory and, for a file,
// its record index (0 for the sub-directory dialog).
struct InfoParams {
  MemHandle Task;
  MemHandle SubDir;
  FileIndex File;
};

// "archive ", "read-only ", "hidden ", "system " for the bits set, in that
// order; empty for none.
std::string AttributeText(std::uint8_t attr);

// A date-time in the form of string-table text `format`: day, month name,
// year, hours, minutes, seconds.
std::string InfoDateText(int format, PackedDateTime time);

// The path of `dir` joined with `below` and `name` (either may be empty),
// lower case, shortened in `dc` to the width of the dialog's control `id`
// in the control's font, and set into it.
void ShowInfoPath(HWND dialog, HDC dc, int id, const char* dir,
                  const char* below, const char* name);

// Sets a control's text only when it differs, so that filling the texts on
// every paint does not make the controls paint again and again.
void SetInfoText(HWND dialog, int id, const char* text);
