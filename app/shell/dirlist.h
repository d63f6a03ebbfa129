// The directory list of a task window: one item per sub-directory record of
// the task's merged tree, in pre-order, drawn as an indented tree with a
// folder image whose two halves show each tree's state.
#pragma once
#include <windows.h>

#include "core/memory.h"
#include "core/results.h"
#include "scan/subdirs.h"

// State of a sub-directory on one side: 0 there, nothing to do; 1 to be
// created or created; 2 excluded or not updated; 3 cannot be created.
extern const int DirImageTable[4][4];

// The image of a sub-directory: DirImageTable[state 1][state 2]. The
// to-create mark wins over an exclusion, and an exclusion over an error.
int DirImageIndex(const SubDirRecord* record);
// The state of one side (0 = tree 1, 1 = tree 2).
int DirSideState(const SubDirRecord* record, int side);

// Appends the task's BaseSubDir and every record after it in pre-order to
// `dirList`; *base is the base's handle. ResultOk or ResultFatal.
Result FillDirListBox(HWND owner, MemHandle task, HWND dirList,
                      MemHandle* base);

// Draws one item of the directory list for WM_DRAWITEM; the list's parent is
// the task window. ResultOk, or ResultFatal after a lock fault (the item is
// then left undrawn).
Result HierDrawDisplayDirItem(HWND owner, const DRAWITEMSTRUCT* item);
