/*
 * Keeps a table of heap blocks that the rest of the program names by number. Each call looks its
 * handle up in the table, where a slot carries the address, the size and a lock count. Locking
 * hands out the address, and a locked block cannot be resized. Freed slots go to a list that the
 * next allocation draws on, so a handle to a freed block is noticed only until its slot is reused.
 * The table is shared by all callers, so calls must come one at a time.
 */
#include "core/memory.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/userinterface.h"

const char kLockingErrorText[] =
    "Internal memory locking error.\rDyadex cannot continue.\r\rRef: ";
const char kReleaseErrorText[] =
    "Internal memory release error.\rDyadex cannot continue.\r\rRef: ";
const char kFreeingErrorText[] =
    "Internal memory freeing error.\rDyadex cannot continue.";

namespace {

const char kAllocationErrorText[] =
    "Internal memory allocation error.\rProcess cannot continue.\r\rRef: ";
const char kNullLockText[] =
    "Null pointer passed to 'LockGlobalMemory'.\rDyadex cannot continue.\r\rRef: ";
const char kNullUnlockText[] =
    "Null pointer passed to 'UnlockGlobalMemory'.\rDyadex cannot continue.\r\rRef: ";
const char kNotEnoughMemoryText[] =
    "Not enough memory to run.\rDyadex cannot continue.";

// Message texts are limited to 255 characters.
constexpr std::size_t kMaxMessage = 255;

struct Block {
  void* data = nullptr;
  std::size_t size = 0;
  int locks = 0;
  bool inUse = false;
};

// Handle n names blocks[n - 1]; freed slots are reused.
std::vector<Block> blocks;
std::vector<MemHandle> freeHandles;
std::size_t liveBlocks = 0;
unsigned allocationsUntilFault = 0;

// The pointer goes into the vector, so it holds only until the next AllocGlobalMemory, which may
// move the table.
Block* Find(MemHandle handle) {
  if (handle == 0 || handle > blocks.size()) return nullptr;
  Block& block = blocks[handle - 1];
  return block.inUse ? &block : nullptr;
}

void ShowStop(HWND owner, const std::string& text) {
  GetUserInterface().ShowMessage(owner, text.substr(0, kMaxMessage).c_str(),
                                 "Dyadex", MB_ICONSTOP | MB_OK);
}

}  // namespace

void ShowInternalMemoryError(HWND owner, const char* text, const char* tag) {
  ShowStop(owner, std::string(text) + (tag ? tag : ""));
}

void ShowAllocationError(HWND owner, const char* tag) {
  ShowInternalMemoryError(owner, kAllocationErrorText, tag);
}

void ShowNotEnoughMemory(HWND owner) { ShowStop(owner, kNotEnoughMemoryText); }

// Counts down to the chosen call and then switches itself off: from 3 the calls leave 2, 1 and 0,
// the third one answers true, and later ones false.
bool AllocationFaultDue() {
  if (allocationsUntilFault == 0) return false;
  return --allocationsUntilFault == 0;
}

Result AllocGlobalMemory(HWND owner, const char* tag, std::size_t size,
                         MemHandle* handle) {
  *handle = 0;
  // A size of 0 still takes one byte, because calloc may answer a request for nothing with null,
  // which would pass for lack of memory here.
  void* data = AllocationFaultDue() ? nullptr : std::calloc(size ? size : 1, 1);
  if (data == nullptr) {
    if (tag != nullptr) ShowAllocationError(owner, tag);
    return ResultNoMemory;
  }
  if (freeHandles.empty()) {
    blocks.emplace_back();
    *handle = static_cast<MemHandle>(blocks.size());
  } else {
    *handle = freeHandles.back();
    freeHandles.pop_back();
  }
  blocks[*handle - 1] = Block{data, size, 0, true};
  ++liveBlocks;
  return ResultOk;
}

Result LockGlobalMemory(HWND owner, const char* tag, MemHandle handle,
                        void** address) {
  *address = nullptr;
  if (handle == 0) {
    ShowInternalMemoryError(owner, kNullLockText, tag);
    return ResultFatal;
  }
  Block* block = Find(handle);
  if (block == nullptr) {
    ShowInternalMemoryError(owner, kLockingErrorText, tag);
    return ResultFatal;
  }
  // The count matters to ReAllocGlobalMemory, which refuses a block in use.
  ++block->locks;
  *address = block->data;
  return ResultOk;
}

Result UnlockGlobalMemory(HWND owner, const char* tag, MemHandle handle) {
  if (handle == 0) {
    ShowInternalMemoryError(owner, kNullUnlockText, tag);
    return ResultFatal;
  }
  // Unlocking a block that is gone is harmless to the data; only the null
  // handle is a caller's fault worth stopping for.
  if (Block* block = Find(handle)) block->locks = 0;
  return ResultOk;
}

// The lock count is not looked at, so a record can be freed while still locked, as the cleanup of
// a half-made task does; its address is dead afterwards.
Result FreeGlobalMemory(HWND owner, MemHandle handle) {
  Block* block = Find(handle);
  if (block == nullptr) {
    ShowStop(owner, kFreeingErrorText);
    return ResultFatal;
  }
  std::free(block->data);
  *block = Block{};
  freeHandles.push_back(handle);
  --liveBlocks;
  return ResultOk;
}

// Resizing can move the data, so a locked block, whose address is in use, is refused with the same
// message as lack of memory. After a failure the old data and size stay as they were.
Result ReAllocGlobalMemory(HWND owner, MemHandle handle, std::size_t size) {
  Block* block = Find(handle);
  void* data = nullptr;
  if (block != nullptr && block->locks == 0 && !AllocationFaultDue()) {
    data = std::realloc(block->data, size ? size : 1);
  }
  if (data == nullptr) {
    ShowNotEnoughMemory(owner);
    return ResultFatal;
  }
  // Growing from 10 to 16 bytes clears bytes 10 to 15; shrinking clears nothing.
  if (size > block->size) {
    std::memset(static_cast<char*>(data) + block->size, 0, size - block->size);
  }
  block->data = data;
  block->size = size;
  return ResultOk;
}

namespace memory_testing {

void FailNthAllocation(unsigned n) { allocationsUntilFault = n; }

std::size_t LiveBlockCount() { return liveBlocks; }

int LockCount(MemHandle handle) {
  Block* block = Find(handle);
  return block ? block->locks : -1;
}

std::size_t BlockSize(MemHandle handle) {
  Block* block = Find(handle);
  return block ? block->size : 0;
}

}  // namespace memory_testing
