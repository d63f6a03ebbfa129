// Mask sets: each task has an include set and an exclude set, each a doubly
// linked list of directory-mask/file-mask pairs kept in upper case, and the
// wildcard matcher the preview pass applies them with.
#pragma once
#include "core/platform.h"

#include <cstdint>

#include "core/memory.h"
#include "core/results.h"

struct TaskRecord;

inline constexpr int IncludeSet = 0;
inline constexpr int ExcludeSet = 1;

// One node of a mask set. Its text block holds the directory mask, a zero
// byte, the file mask and a zero byte, and is exactly that long.
struct MaskStruct {
  MemHandle MaskText;           // must stay the first field
  std::uint16_t FileMaskOffset; // length of the directory mask + 1
  MemHandle NextMask;
  MemHandle PrevMask;
};

// Puts a new mask first in the set. MaskCount is the caller's to keep.
Result AddMaskStruct(HWND owner, TaskRecord* task, int set,
                     const char* dirMask, const char* fileMask);

// Replaces both texts of a node in place; the node keeps its place.
Result ReplaceMaskStructData(HWND owner, MemHandle node, const char* dirMask,
                             const char* fileMask);

// Unlinks one node from the set and frees it with its text.
Result DeleteMaskStruct(HWND owner, TaskRecord* task, int set, MemHandle node);

// Frees every node of the set and empties it; MaskCount is left alone.
Result DeleteAllMasksStructs(HWND owner, TaskRecord* task, int set);

// Replaces both sets of the target by copies of the source's, with their
// counts. Every copied node goes first, so a copy lists the masks in the
// reverse order of its source.
Result CopyMasksSets(HWND owner, const TaskRecord* source, TaskRecord* target);

// Locks a node and then its text block. The directory mask starts the text;
// the file mask is at text + node->FileMaskOffset.
Result LockMaskStruct(HWND owner, const char* tag, MemHandle node,
                      MaskStruct** address, char** text);

// Unlocks the text block, then the node.
Result UnlockMaskStruct(HWND owner, const char* tag, MemHandle node,
                        MemHandle text);

// ResultMatch or ResultNoMatch. With fileMode 0 the name is a sub-directory
// path relative to the base directory (the base itself is ""), with 1 a file
// name. Letters match regardless of case; a run of the mask found after a
// '*' is kept even if the rest then fails.
Result MatchMask(const char* mask, const char* name, int fileMode);
