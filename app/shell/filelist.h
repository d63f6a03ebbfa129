// The file list of a task window: one item per file record of the selected
// sub-directory, drawn in four columns (name, date in tree 1, an arrow
// image for the decision, date in tree 2).
#pragma once
#include <windows.h>

#include <cstdint>

#include "core/memory.h"
#include "core/results.h"
#include "scan/filerecords.h"

// The single item of a sub-directory without files: a value no file-record
// index can take.
inline constexpr std::uint32_t NoFilesItem = 0xFFFFFFFFu;
static_assert(NoFilesItem > MaxFileIndex);

// Appends the file indices of sub-directory `subDir` to `fileList`, in list
// order, or NoFilesItem when it has none. ResultOk or ResultFatal.
Result FillFileListBox(HWND owner, HWND fileList, MemHandle subDir);

// Draws one item of the file list for WM_DRAWITEM; the list's parent is the
// task window. ResultOk, or ResultFatal after a lock fault (the program is
// then to close).
Result HierDrawDisplayFileItem(HWND owner, const DRAWITEMSTRUCT* item);
