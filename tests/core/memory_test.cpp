/*
 * Takes memory blocks named by handles through allocation, locking, resizing and freeing, and
 * checks the answer of each misuse case together with the message it shows. Messages are collected
 * by the fixture's responder, so a test can compare text, caption and style without a user
 * pressing a button. Allocation faults are armed through a switch outside the fixture, which is
 * why it is reset after each test.
 */
#include "core/memory.h"

#include <gtest/gtest.h>

#include <cstring>

#include "support/message_responder.h"

namespace {

class MemoryTest : public testing::Test {
 protected:
  // 0 disarms the switch, so a test that stops at a failed ASSERT cannot make an allocation fail
  // in the next one.
  void TearDown() override { memory_testing::FailNthAllocation(0); }
  MessageResponder responder;
};

TEST_F(MemoryTest, BlocksAreZeroFilledAndKeepTheirContentAcrossLocks) {
  MemHandle handle = 0;
  ASSERT_EQ(AllocGlobalMemory(nullptr, "T (1)", 300, &handle), ResultOk);
  ASSERT_NE(handle, 0u);
  unsigned char* data = nullptr;
  ASSERT_EQ(LockGlobalMemory(nullptr, "T (2)", handle, &data), ResultOk);
  for (int i = 0; i < 300; ++i) ASSERT_EQ(data[i], 0) << i;
  // Five bytes include the terminator, so the string comparison below does not lean on the zero
  // fill.
  std::memcpy(data, "kept", 5);
  ASSERT_EQ(UnlockGlobalMemory(nullptr, "T (3)", handle), ResultOk);
  ASSERT_EQ(LockGlobalMemory(nullptr, "T (4)", handle, &data), ResultOk);
  EXPECT_STREQ(reinterpret_cast<char*>(data), "kept");
  EXPECT_EQ(FreeGlobalMemory(nullptr, handle), ResultOk);
  EXPECT_TRUE(responder.Messages().empty());
}

TEST_F(MemoryTest, OneUnlockDropsEveryLock) {
  MemHandle handle = 0;
  ASSERT_EQ(AllocGlobalMemory(nullptr, "T", 16, &handle), ResultOk);
  void* address = nullptr;
  for (int i = 0; i < 3; ++i) LockGlobalMemory(nullptr, "T", handle, &address);
  EXPECT_EQ(memory_testing::LockCount(handle), 3);
  // The count goes from 3 straight to 0, not to 2, so code that unlocks a block also ends the
  // locks its callers hold on it.
  EXPECT_EQ(UnlockGlobalMemory(nullptr, "T", handle), ResultOk);
  EXPECT_EQ(memory_testing::LockCount(handle), 0);
  FreeGlobalMemory(nullptr, handle);
}

struct MisuseCase {
  const char* name;
  // A plain function pointer, so the lambdas in the table cannot capture anything and have to
  // build their own handles.
  Result (*act)();
  Result expected;
  const char* text;
};

const MisuseCase kMisuse[] = {
    {"lock of handle 0",
     [] {
       void* a;
       return LockGlobalMemory(nullptr, "ReadOneTask (3)", 0, &a);
     },
     ResultFatal,
     "Null pointer passed to 'LockGlobalMemory'.\rDyadex cannot "
     "continue.\r\rRef: ReadOneTask (3)"},
    {"unlock of handle 0",
     [] { return UnlockGlobalMemory(nullptr, "AddTask (2)", 0); },
     ResultFatal,
     "Null pointer passed to 'UnlockGlobalMemory'.\rDyadex cannot "
     "continue.\r\rRef: AddTask (2)"},
    {"lock of a freed block",
     [] {
       // h keeps its old non-zero number after the free, so the lock gets as far as the stale
       // handle error instead of the null pointer one.
       MemHandle h;
       AllocGlobalMemory(nullptr, "x", 8, &h);
       FreeGlobalMemory(nullptr, h);
       void* a;
       return LockGlobalMemory(nullptr, "ResetSubDirs", h, &a);
     },
     ResultFatal,
     "Internal memory locking error.\rDyadex cannot continue.\r\rRef: "
     "ResetSubDirs"},
    {"free of a freed block",
     [] {
       MemHandle h;
       AllocGlobalMemory(nullptr, "x", 8, &h);
       FreeGlobalMemory(nullptr, h);
       return FreeGlobalMemory(nullptr, h);
     },
     ResultFatal, "Internal memory freeing error.\rDyadex cannot continue."},
    {"allocation that fails",
     [] {
       memory_testing::FailNthAllocation(1);
       // Starts at 99 so that 0 proves the failed call cleared the handle; otherwise the lambda
       // gives Result(0) in place of the call's own answer.
       MemHandle h = 99;
       Result r = AllocGlobalMemory(nullptr, "TestFilesStatus (1)", 8, &h);
       return h == 0 ? r : Result(0);
     },
     ResultNoMemory,
     "Internal memory allocation error.\rProcess cannot continue.\r\rRef: "
     "TestFilesStatus (1)"},
    {"reallocation that fails",
     [] {
       MemHandle h;
       AllocGlobalMemory(nullptr, "x", 8, &h);
       // Armed after the 8 byte allocation, so the count of 1 falls on the resize.
       memory_testing::FailNthAllocation(1);
       Result r = ReAllocGlobalMemory(nullptr, h, 64);
       // The old block outlives the failed resize. If this free failed as well, a second message
       // would break the count of one in the test.
       FreeGlobalMemory(nullptr, h);
       return r;
     },
     ResultFatal, "Not enough memory to run.\rDyadex cannot continue."},
};

TEST_F(MemoryTest, MisuseShowsItsStopMessageWithTheRefTag) {
  for (const MisuseCase& c : kMisuse) {
    SCOPED_TRACE(c.name);
    responder.Clear();
    EXPECT_EQ(c.act(), c.expected);
    // Has to be an ASSERT, because the next lines read element 0.
    ASSERT_EQ(responder.Messages().size(), 1u);
    EXPECT_EQ(responder.Messages()[0].text, c.text);
    EXPECT_EQ(responder.Messages()[0].caption, "Dyadex");
    EXPECT_EQ(responder.Messages()[0].style, UINT(MB_ICONSTOP | MB_OK));
  }
}

TEST_F(MemoryTest, FaultSwitchFailsOnlyTheNthAllocation) {
  memory_testing::FailNthAllocation(3);
  MemHandle h[4] = {};
  EXPECT_EQ(AllocGlobalMemory(nullptr, "T", 4, &h[0]), ResultOk);
  EXPECT_EQ(AllocGlobalMemory(nullptr, "T", 4, &h[1]), ResultOk);
  EXPECT_EQ(AllocGlobalMemory(nullptr, "T", 4, &h[2]), ResultNoMemory);
  // The switch fires once: with 3 armed, calls one and two succeed, the third fails and the fourth
  // succeeds again.
  EXPECT_EQ(AllocGlobalMemory(nullptr, "T", 4, &h[3]), ResultOk);
  EXPECT_EQ(h[2], 0u);
  for (MemHandle x : h) if (x) FreeGlobalMemory(nullptr, x);
}

TEST_F(MemoryTest, ReallocationKeepsContentAndZeroFillsGrowth) {
  MemHandle handle = 0;
  ASSERT_EQ(AllocGlobalMemory(nullptr, "T", 4, &handle), ResultOk);
  char* data = nullptr;
  LockGlobalMemory(nullptr, "T", handle, &data);
  std::memcpy(data, "abc", 4);
  UnlockGlobalMemory(nullptr, "T", handle);
  ASSERT_EQ(ReAllocGlobalMemory(nullptr, handle, 100000), ResultOk);
  EXPECT_EQ(memory_testing::BlockSize(handle), 100000u);
  LockGlobalMemory(nullptr, "T", handle, &data);
  EXPECT_STREQ(data, "abc");
  // Bytes 0 to 3 hold the text and its terminator, so the growth to be zero filled starts at 4.
  for (int i = 4; i < 100000; ++i) ASSERT_EQ(data[i], 0) << i;
  UnlockGlobalMemory(nullptr, "T", handle);
  FreeGlobalMemory(nullptr, handle);
}

}  // namespace
