/*
 * Keeps a task's include and exclude masks as doubly linked lists of memory blocks, and matches
 * names against a mask. Each entry is two blocks: a node with the links, and a text block holding
 * the directory mask and the file mask one behind the other. The blocks are known by handle, so a
 * node is locked before its links are read or changed. Adding or deleting an entry leaves
 * MaskCount to the caller, whereas CopyMasksSets copies it along. MatchMask stands apart and works
 * on plain strings.
 */
#include "core/masks.h"

#include <cstring>

#include "core/tasks.h"

namespace {

// Text block size of a mask pair: both masks with their zero bytes.
std::size_t MaskTextSize(const char* dirMask, const char* fileMask) {
  return std::strlen(dirMask) + 1 + std::strlen(fileMask) + 1;
}

// For "src" and "*.c" the block reads src, zero byte, *.c, zero byte: 4 + 4 = 8 bytes, with
// FileMaskOffset 4. The offset is 16 bits wide, so a directory mask with its zero byte must stay
// within 65535 bytes. The block must already have MaskTextSize bytes.
void StoreMaskText(MaskStruct* node, char* text, const char* dirMask,
                   const char* fileMask) {
  std::size_t dirSize = std::strlen(dirMask) + 1;
  node->FileMaskOffset = static_cast<std::uint16_t>(dirSize);
  std::memcpy(text, dirMask, dirSize);
  std::memcpy(text + dirSize, fileMask, std::strlen(fileMask) + 1);
}

// Folds only the ASCII letters; the bytes of other UTF-8 characters must agree exactly, so "é"
// does not match "É".
char FoldLetter(char c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }

bool RunStandsAt(const char* name, std::size_t at, const char* run,
                 std::size_t runLength) {
  for (std::size_t i = 0; i < runLength; ++i) {
    if (FoldLetter(name[at + i]) != FoldLetter(run[i])) return false;
  }
  return true;
}

// Position of the first (or last) occurrence of the run in the name at or
// after `from`, or -1.
long FindRun(const char* name, std::size_t nameLength, std::size_t from,
             const char* run, std::size_t runLength, bool last) {
  if (nameLength < runLength) return -1;
  long found = -1;
  for (std::size_t at = from; at + runLength <= nameLength; ++at) {
    if (RunStandsAt(name, at, run, runLength)) {
      found = static_cast<long>(at);
      if (!last) break;
    }
  }
  return found;
}

}  // namespace

// The node goes first because it holds the handle of the text; text is null if the node cannot be
// locked.
Result LockMaskStruct(HWND owner, const char* tag, MemHandle node,
                      MaskStruct** address, char** text) {
  *text = nullptr;
  Result result = LockGlobalMemory(owner, tag, node, address);
  if (result != ResultOk) return result;
  return LockGlobalMemory(owner, tag, (*address)->MaskText, text);
}

Result UnlockMaskStruct(HWND owner, const char* tag, MemHandle node,
                        MemHandle text) {
  Result result = UnlockGlobalMemory(owner, tag, text);
  if (result != ResultOk) return result;
  return UnlockGlobalMemory(owner, tag, node);
}

// Both blocks are allocated and filled before the list is touched, so running out of memory leaves
// the set as it was. The new entry becomes the head, and the former head, if there is one, gets
// its back link last.
Result AddMaskStruct(HWND owner, TaskRecord* task, int set,
                     const char* dirMask, const char* fileMask) {
  MemHandle nodeHandle = 0;
  Result result = AllocGlobalMemory(owner, "AddMaskStruct (1)",
                                    sizeof(MaskStruct), &nodeHandle);
  if (result != ResultOk) return result;
  MaskStruct* node = nullptr;
  result = LockGlobalMemory(owner, "AddMaskStruct (2)", nodeHandle, &node);
  if (result != ResultOk) return result;

  MemHandle textHandle = 0;
  result = AllocGlobalMemory(owner, "AddMaskStruct (3)",
                             MaskTextSize(dirMask, fileMask), &textHandle);
  if (result != ResultOk) {
    // The set is untouched; the node would only be lost memory.
    if (FreeGlobalMemory(owner, nodeHandle) != ResultOk) return ResultFatal;
    return result;
  }
  char* text = nullptr;
  result = LockGlobalMemory(owner, "AddMaskStruct (4)", textHandle, &text);
  if (result != ResultOk) return result;

  node->MaskText = textHandle;
  StoreMaskText(node, text, dirMask, fileMask);
  MemHandle formerFirst = task->MaskList[set];
  node->NextMask = formerFirst;
  task->MaskList[set] = nodeHandle;

  result = UnlockMaskStruct(owner, "AddMaskStruct (5)", nodeHandle, textHandle);
  if (result != ResultOk) return result;

  if (formerFirst != 0) {
    MaskStruct* first = nullptr;
    result = LockGlobalMemory(owner, "AddMaskStruct (6)", formerFirst, &first);
    if (result != ResultOk) return result;
    first->PrevMask = nodeHandle;
    result = UnlockGlobalMemory(owner, "AddMaskStruct (7)", formerFirst);
    if (result != ResultOk) return result;
  }
  return ResultOk;
}

// Keeps the node and its links, and so its place in the list; only the text block changes size.
// The text is locked after the resize, not before, since a resized block may lie at another
// address.
Result ReplaceMaskStructData(HWND owner, MemHandle nodeHandle,
                             const char* dirMask, const char* fileMask) {
  MaskStruct* node = nullptr;
  Result result =
      LockGlobalMemory(owner, "ReplaceMaskStructData (1)", nodeHandle, &node);
  if (result != ResultOk) return result;
  MemHandle textHandle = node->MaskText;
  // Shows the not-enough-memory message itself.
  result = ReAllocGlobalMemory(owner, textHandle,
                               MaskTextSize(dirMask, fileMask));
  if (result != ResultOk) return result;
  char* text = nullptr;
  result =
      LockGlobalMemory(owner, "ReplaceMaskStructData (2)", textHandle, &text);
  if (result != ResultOk) return result;
  StoreMaskText(node, text, dirMask, fileMask);
  node->MaskText = textHandle;
  return UnlockMaskStruct(owner, "ReplaceMaskStructData (3)", nodeHandle,
                          textHandle);
}

Result DeleteMaskStruct(HWND owner, TaskRecord* task, int set,
                        MemHandle nodeHandle) {
  MaskStruct* node = nullptr;
  Result result =
      LockGlobalMemory(owner, "DeleteMaskStruct (1)", nodeHandle, &node);
  if (result != ResultOk) return result;
  MemHandle next = node->NextMask;
  MemHandle prev = node->PrevMask;

  // Taking B out of A, B, C sets C's PrevMask to A and A's NextMask to C. An entry without a
  // predecessor was the head, so MaskList moves on to next instead.
  if (next != 0) {
    MaskStruct* other = nullptr;
    result = LockGlobalMemory(owner, "DeleteMaskStruct (2)", next, &other);
    if (result != ResultOk) return result;
    other->PrevMask = prev;
    result = UnlockGlobalMemory(owner, "DeleteMasksStruct (3)", next);
    if (result != ResultOk) return result;
  }
  if (prev != 0) {
    MaskStruct* other = nullptr;
    result = LockGlobalMemory(owner, "DeleteMaskStruct (4)", prev, &other);
    if (result != ResultOk) return result;
    other->NextMask = next;
    result = UnlockGlobalMemory(owner, "DeleteMasksStruct (5)", prev);
    if (result != ResultOk) return result;
  } else {
    task->MaskList[set] = next;
  }

  // A failed free shows the freeing message itself.
  if (FreeGlobalMemory(owner, node->MaskText) != ResultOk) return ResultFatal;
  result = UnlockGlobalMemory(owner, "DeleteMasksStruct (6)", nodeHandle);
  if (result != ResultOk) return result;
  if (FreeGlobalMemory(owner, nodeHandle) != ResultOk) return ResultFatal;
  return ResultOk;
}

Result DeleteAllMasksStructs(HWND owner, TaskRecord* task, int set) {
  MemHandle nodeHandle = task->MaskList[set];
  while (nodeHandle != 0) {
    MaskStruct* node = nullptr;
    Result result =
        LockGlobalMemory(owner, "DeleteAllMasksStructs (1)", nodeHandle, &node);
    if (result != ResultOk) return result;
    // Read now, as DeleteMaskStruct frees the node; the unlock that follows balances the lock
    // above, because DeleteMaskStruct takes its own.
    MemHandle next = node->NextMask;
    result = UnlockGlobalMemory(owner, "DeleteAllMasksStructs (2)", nodeHandle);
    if (result != ResultOk) return result;
    result = DeleteMaskStruct(owner, task, set, nodeHandle);
    if (result != ResultOk) return result;
    nodeHandle = next;
  }
  task->MaskList[set] = 0;
  return ResultOk;
}

// Source and target must be different tasks, since the target's set is emptied before the source's
// is read. Each mask is added at the head, so A, B, C arrives as C, B, A.
Result CopyMasksSets(HWND owner, const TaskRecord* source, TaskRecord* target) {
  for (int set = IncludeSet; set <= ExcludeSet; ++set) {
    Result result = DeleteAllMasksStructs(owner, target, set);
    if (result != ResultOk) return result;
    target->MaskCount[set] = source->MaskCount[set];
    MemHandle nodeHandle = source->MaskList[set];
    while (nodeHandle != 0) {
      MaskStruct* node = nullptr;
      char* text = nullptr;
      result = LockMaskStruct(owner, "CopyMasksSets (1)", nodeHandle, &node,
                              &text);
      if (result != ResultOk) return result;
      MemHandle textHandle = node->MaskText;
      MemHandle next = node->NextMask;
      result = AddMaskStruct(owner, target, set, text,
                             text + node->FileMaskOffset);
      Result unlocked =
          UnlockMaskStruct(owner, "CopyMasksSets (2)", nodeHandle, textHandle);
      // A source left locked could never have its text replaced again.
      if (result != ResultOk) return result;
      if (unlocked != ResultOk) return unlocked;
      nodeHandle = next;
    }
  }
  return ResultOk;
}

// Walks mask and name in step: a star only sets starPending, a question mark moves over one
// character, and the literal run up to the next wildcard must stand at n or, after a star,
// anywhere from n on. Each pass moves m forward or returns, so the loop ends.
Result MatchMask(const char* mask, const char* name, int fileMode) {
  const std::size_t maskLength = std::strlen(mask);
  const std::size_t nameLength = std::strlen(name);
  if (std::strcmp(mask, "*") == 0) return ResultMatch;
  if (!fileMode && maskLength == 0 && nameLength == 0) return ResultMatch;

  std::size_t m = 0;
  std::size_t n = 0;
  bool starPending = false;
  for (;;) {
    if (m >= maskLength && n >= nameLength) return ResultMatch;
    if (m < maskLength && mask[m] == '*') {
      ++m;
      if (m == maskLength) return ResultMatch;
      starPending = true;
      continue;
    }
    if (m < maskLength && mask[m] == '?') {
      ++m;
      // A '?' at the end of the name stands for nothing; elsewhere for one
      // character, however many bytes UTF-8 spells it with.
      if (n < nameLength) ++n;
      // Bytes 0x80 to 0xBF continue a character: "é" is C3 A9, so one '?' moves n by 2.
      while (n < nameLength && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80)
        ++n;
      continue;
    }
    const char* run = mask + m;
    std::size_t runLength = std::strcspn(run, "*?");
    // Here the mask is used up while the name has characters left, as with "a" against "ab".
    if (runLength == 0) return ResultNoMatch;
    if (starPending) {
      starPending = false;
      // A run that ends the mask has to end the name as well, so its last occurrence is taken:
      // "*.c" on "a.c.c" finds position 3 and reaches the end, whereas position 1 would leave ".c"
      // over.
      bool runEndsMask = m + runLength == maskLength;
      long at = FindRun(name, nameLength, n, run, runLength, runEndsMask);
      if (at < 0) return ResultNoMatch;
      // Final: the matcher never comes back to try a later occurrence.
      n = static_cast<std::size_t>(at) + runLength;
    } else {
      if (n + runLength > nameLength || !RunStandsAt(name, n, run, runLength))
        return ResultNoMatch;
      n += runLength;
    }
    m += runLength;
  }
}
