// The dialog "ConfirmUpdateFile": may this file be copied, or may it replace
// the older copy in the other tree?
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "core/packeddate.h"
#include "core/results.h"

struct TaskRecord;
struct SubDirRecord;
struct FileRecord;

// Shows the dialog for `file` of `subDir` in `task` (records locked by the
// caller for the dialog's lifetime) and gives the answer: ResultYes,
// ResultYesToAll, ResultNo or ResultCancel. Escape and the system menu's
// Close count as Cancel, and so does a dialog that cannot be shown. Help
// opens `helpFile` at the dialog's help context.
Result RunConfirmUpdateFileDialog(HWND owner, TaskRecord* task,
                                  SubDirRecord* subDir, FileRecord* file,
                                  const char* helpFile);

// One line of the dialog: the size in bytes (its true 64-bit value), the
// day, the month's name, the year and the time, in the string-table form.
void FormatFileDetails(char* dest, std::size_t destSize, std::uint64_t size,
                       PackedDateTime time);

// Writes the source side's line into the dialog's first details field and,
// for an update only, the destination side's into the second.
void ShowFileDetails(HWND dialog, const FileRecord* file);
