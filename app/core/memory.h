// Guarded memory: records live in zero-filled blocks named by handles and are
// reached only between a lock and an unlock. Every misuse is reported with the
// caller's Ref tag and ends in ResultFatal; a failed allocation in
// ResultNoMemory.
#pragma once
#include "core/platform.h"

#include <cstddef>
#include <cstdint>

#include "core/results.h"

// 32-bit, so a run is limited by memory only; 0 names no block.
using MemHandle = std::uint32_t;

// Allocates a zero-filled block of `size` bytes into *handle. A failure
// shows the allocation message with `tag`; with a null tag it shows nothing
// and the caller says what ran out.
Result AllocGlobalMemory(HWND owner, const char* tag, std::size_t size,
                         MemHandle* handle);

// Locks a block and gives its address, valid until the block is unlocked.
Result LockGlobalMemory(HWND owner, const char* tag, MemHandle handle,
                        void** address);

template <class T>
Result LockGlobalMemory(HWND owner, const char* tag, MemHandle handle,
                        T** address) {
  void* raw = nullptr;
  Result result = LockGlobalMemory(owner, tag, handle, &raw);
  *address = static_cast<T*>(raw);
  return result;
}

// Drops every lock on the block, however many were taken.
Result UnlockGlobalMemory(HWND owner, const char* tag, MemHandle handle);

// Walks a list of records linked by handles: each record is locked with
// lockTag and handed to visit(record, handle), then its link is read and it
// is unlocked with unlockTag before the walk goes on, so visit keeps no
// address. visit gives ResultOk to go on; ResultFatal ends the walk at once,
// any other result after the unlock, and the walk gives it back.
template <class Record, class Visit>
Result WalkRecordList(HWND owner, const char* lockTag, const char* unlockTag,
                      MemHandle first, MemHandle Record::*link, Visit visit) {
  for (MemHandle handle = first; handle != 0;) {
    Record* record = nullptr;
    Result result = LockGlobalMemory(owner, lockTag, handle, &record);
    if (result != ResultOk) return result;
    result = visit(*record, handle);
    if (result == ResultFatal) return result;
    const MemHandle next = record->*link;
    const Result unlocked = UnlockGlobalMemory(owner, unlockTag, handle);
    if (result != ResultOk) return result;
    if (unlocked != ResultOk) return unlocked;
    handle = next;
  }
  return ResultOk;
}

// Frees a block; an unknown handle shows the freeing message.
Result FreeGlobalMemory(HWND owner, MemHandle handle);

// Resizes a block, zero-filling any growth; on failure shows the
// not-enough-memory message and gives ResultFatal. The block keeps its handle.
Result ReAllocGlobalMemory(HWND owner, MemHandle handle, std::size_t size);

// The internal-error messages, caption "Dyadex", stop icon, OK.
void ShowAllocationError(HWND owner, const char* tag);
void ShowNotEnoughMemory(HWND owner);
void ShowInternalMemoryError(HWND owner, const char* text, const char* tag);

extern const char kLockingErrorText[];
extern const char kReleaseErrorText[];
extern const char kFreeingErrorText[];

// Asks the allocation-fault switch whether this allocation is to fail; every
// allocator of records (blocks, the file-record store) asks it once per
// allocation.
bool AllocationFaultDue();

// For tests.
namespace memory_testing {
// Makes the nth allocation from now fail (1 = the next); 0 turns it off.
void FailNthAllocation(unsigned n);
// Number of blocks allocated and not yet freed.
std::size_t LiveBlockCount();
// Lock count of a block, or -1 when the handle names none.
int LockCount(MemHandle handle);
// Size of a block in bytes, 0 when the handle names none.
std::size_t BlockSize(MemHandle handle);
}  // namespace memory_testing
