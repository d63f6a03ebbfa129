/*
 * Checks mask matching and the linked mask sets that hang from a TaskRecord. The matching tests
 * run tables of mask, name and mode through MatchMask. The set tests build lists with
 * AddMaskStruct in two records held by a fixture, then copy, delete or replace nodes and read the
 * result back, mostly through ReadSet, which checks links and block sizes on the way. The fixture
 * compares the number of live memory blocks before and after, so a lost node or text fails the
 * test. The last tests provoke failures and check the result and the message shown.
 */
#include "core/masks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/tasks.h"
#include "support/message_responder.h"

namespace {

// ---------------------------------------------------------------- matching

struct MatchCase {
  // The tables write the letters of masks in upper case only and vary those of the names, so
  // folding is checked on the side of the name.
  const char* mask;
  const char* name;
  int fileMode;
  Result expected;
};

// GoogleTest finds this overload through the namespace of MatchCase, so the two must stay
// together. Without it a failed case would be printed as raw bytes.
void PrintTo(const MatchCase& c, std::ostream* os) {
  *os << (c.fileMode ? "file " : "dir ") << '"' << c.mask << "\" vs \""
      << c.name << '"';
}

class MatchMaskTest : public testing::TestWithParam<MatchCase> {};

TEST_P(MatchMaskTest, GivesTheExpectedAnswer) {
  const MatchCase& c = GetParam();
  EXPECT_EQ(MatchMask(c.mask, c.name, c.fileMode), c.expected);
}

// In file mode the dot is literal, so "*.*" rejects README. A '?' at the end may stand for
// nothing, so "AB?" takes AB and ABC but not ABCD; at the start of "?EAD*" it needs a character,
// so EAD fails. With "*A?C" against AAXC the star stops before the first A, '?' takes the second A
// and C meets X: no match. In XABC the star takes X and '?' takes B.
INSTANTIATE_TEST_SUITE_P(
    FileNames, MatchMaskTest,
    testing::Values(
        MatchCase{"*.TXT", "readme.txt", 1, ResultMatch},
        MatchCase{"*.TXT", "README.TX", 1, ResultNoMatch},
        MatchCase{"*.TXT", "a.txt.bak", 1, ResultNoMatch},
        MatchCase{"*.TXT", "a.txt.txt", 1, ResultMatch},
        MatchCase{"*.*", "README", 1, ResultNoMatch},
        MatchCase{"*.*", "README.", 1, ResultMatch},
        MatchCase{"*", "anything.at", 1, ResultMatch},
        MatchCase{"*", "", 1, ResultMatch},
        MatchCase{"?EAD*", "READ.ME", 1, ResultMatch},
        MatchCase{"?EAD*", "EAD", 1, ResultNoMatch},
        MatchCase{"AB?", "AB", 1, ResultMatch},
        MatchCase{"AB?", "ABC", 1, ResultMatch},
        // A '?' stands for one character of a UTF-8 name, not one byte.
        MatchCase{"?.TXT", "\xD0\x96.txt", 1, ResultMatch},
        MatchCase{"A?B", "A\xE6\x97\xA5" "B", 1, ResultMatch},
        MatchCase{"A??B", "A\xE6\x97\xA5" "B", 1, ResultNoMatch},
        MatchCase{"*.JPEG", "photo.jpeg", 1, ResultMatch},
        MatchCase{"AB?", "ABCD", 1, ResultNoMatch},
        MatchCase{"README.TXT", "readme.TXT", 1, ResultMatch},
        MatchCase{"README.TXT", "readme.txx", 1, ResultNoMatch},
        MatchCase{"A~1.TXT", "a~1.txt", 1, ResultMatch},
        MatchCase{"A_1.TXT", "a-1.txt", 1, ResultNoMatch},
        // Only a to z fold; '{' is not '[' although they differ by 32 too.
        MatchCase{"[.TXT", "{.TXT", 1, ResultNoMatch},
        MatchCase{"**.C", "main.c", 1, ResultMatch},
        MatchCase{"", "", 1, ResultMatch},
        MatchCase{"", "A", 1, ResultNoMatch},
        MatchCase{"*A?C", "AAXC", 1, ResultNoMatch},
        MatchCase{"*A?C", "XABC", 1, ResultMatch},
        // The first B after the star is final, so the later BC is never tried.
        MatchCase{"*B?D*", "ABXBCD", 1, ResultNoMatch}));

// A directory mask has to cover the whole path: "SUB" does not take what lies below it, and
// "SUB\*" needs the backslash, so it leaves out sub itself. A star may cross backslashes. With
// "X*AB" against xqabab the first ab leaves two characters over, so the match has to end on the
// second one; in xabq no ab ends the path.
INSTANTIATE_TEST_SUITE_P(
    DirectoryPaths, MatchMaskTest,
    testing::Values(
        MatchCase{"SUB", "sub", 0, ResultMatch},
        MatchCase{"SUB", "sub\\old", 0, ResultNoMatch},
        MatchCase{"SUB\\*", "sub\\old", 0, ResultMatch},
        MatchCase{"SUB\\*", "sub", 0, ResultNoMatch},
        MatchCase{"*", "", 0, ResultMatch},
        MatchCase{"", "", 0, ResultMatch},
        MatchCase{"", "sub", 0, ResultNoMatch},
        MatchCase{"SUB", "", 0, ResultNoMatch},
        MatchCase{"X*AB", "xabq", 0, ResultNoMatch},
        MatchCase{"X*AB", "xqabab", 0, ResultMatch},
        MatchCase{"A*B*C", "axbc", 0, ResultMatch},
        MatchCase{"*\\OLD", "src\\lib\\old", 0, ResultMatch},
        MatchCase{"*\\OLD", "src\\old\\new", 0, ResultNoMatch}));

// ---------------------------------------------------------------- mask sets

// Reads a set first to last as "DIR|FILE" strings, checking on the way that
// every node's previous link names the node before it.
std::vector<std::string> ReadSet(const TaskRecord& task, int set) {
  std::vector<std::string> masks;
  MemHandle prev = 0;
  MemHandle handle = task.MaskList[set];
  while (handle != 0) {
    MaskStruct* node = nullptr;
    char* text = nullptr;
    // The break keeps the loop from going on through a null node when a handle is bad.
    if (LockMaskStruct(nullptr, "ReadSet", handle, &node, &text) != ResultOk) {
      ADD_FAILURE() << "node " << handle << " cannot be locked";
      break;
    }
    EXPECT_EQ(node->PrevMask, prev) << "previous link of " << text;
    // The block holds both masks, each with its terminating zero: "A" and "*.A" take 2 + 4 = 6
    // bytes.
    EXPECT_EQ(memory_testing::BlockSize(node->MaskText),
              std::strlen(text) + 1 + std::strlen(text + node->FileMaskOffset) + 1)
        << "text block of " << text << " is not exactly as long as its masks";
    masks.push_back(std::string(text) + "|" + (text + node->FileMaskOffset));
    // Both handles are copied out first, because node must not be read once it is unlocked.
    MemHandle next = node->NextMask;
    MemHandle textHandle = node->MaskText;
    UnlockMaskStruct(nullptr, "ReadSet", handle, textHandle);
    prev = handle;
    handle = next;
  }
  return masks;
}

using Masks = std::vector<std::string>;

class MaskSetTest : public testing::Test {
 protected:
  void SetUp() override { baseline = memory_testing::LiveBlockCount(); }
  void TearDown() override {
    // Cancels a failure that was set but not reached. Both sets of both records are then emptied,
    // so a test may end with masks still in them.
    memory_testing::FailNthAllocation(0);
    for (TaskRecord* t : {&task, &other}) {
      DeleteAllMasksStructs(nullptr, t, IncludeSet);
      DeleteAllMasksStructs(nullptr, t, ExcludeSet);
    }
    EXPECT_EQ(memory_testing::LiveBlockCount(), baseline) << "blocks leaked";
  }

  // Takes directory mask and file mask by turns, so the list needs an even number of entries; with
  // an odd one it[1] would lie past the end. MaskCount is not touched, so tests that need it set
  // it themselves. A failed assertion ends this helper, not the test.
  void Add(TaskRecord* t, int set, std::initializer_list<const char*> pairs) {
    for (auto it = pairs.begin(); it != pairs.end(); it += 2) {
      ASSERT_EQ(AddMaskStruct(nullptr, t, set, it[0], it[1]), ResultOk);
    }
  }

  // The handle of the node at `index` from the first.
  MemHandle NodeAt(const TaskRecord& t, int set, int index) {
    MemHandle handle = t.MaskList[set];
    // Stops at the end of the list, so an index beyond it gives 0.
    for (int i = 0; i < index && handle != 0; ++i) {
      MaskStruct* node = nullptr;
      LockGlobalMemory(nullptr, "NodeAt", handle, &node);
      MemHandle next = node->NextMask;
      UnlockGlobalMemory(nullptr, "NodeAt", handle);
      handle = next;
    }
    return handle;
  }

  MessageResponder responder;
  std::size_t baseline = 0;
  TaskRecord task{};
  TaskRecord other{};
};

TEST_F(MaskSetTest, AddedMasksGoFirstAndCopiesComeOutReversed) {
  // Each mask goes in front of those already there, so A, B, C is stored as C, B, A. The copy
  // turns the order round once more and reads A, B, C.
  Add(&task, IncludeSet, {"A", "*.A", "B", "*.B", "C", "*.C"});
  Add(&task, ExcludeSet, {"TMP", "*", "OLD\\*", "*.BAK"});
  task.MaskCount[IncludeSet] = 3;
  task.MaskCount[ExcludeSet] = 2;
  EXPECT_EQ(ReadSet(task, IncludeSet), (Masks{"C|*.C", "B|*.B", "A|*.A"}));
  EXPECT_EQ(ReadSet(task, ExcludeSet), (Masks{"OLD\\*|*.BAK", "TMP|*"}));

  // The target's own masks are replaced, not kept beside the copies.
  Add(&other, IncludeSet, {"GONE", "*"});
  // Starts at 1, so the 3 expected below can only come from the source.
  other.MaskCount[IncludeSet] = 1;
  ASSERT_EQ(CopyMasksSets(nullptr, &task, &other), ResultOk);
  EXPECT_EQ(ReadSet(other, IncludeSet), (Masks{"A|*.A", "B|*.B", "C|*.C"}));
  EXPECT_EQ(ReadSet(other, ExcludeSet), (Masks{"TMP|*", "OLD\\*|*.BAK"}));
  EXPECT_EQ(other.MaskCount[IncludeSet], 3);
  EXPECT_EQ(other.MaskCount[ExcludeSet], 2);
  // The source is as it was, with nothing left locked.
  EXPECT_EQ(ReadSet(task, IncludeSet), (Masks{"C|*.C", "B|*.B", "A|*.A"}));
  EXPECT_EQ(memory_testing::LockCount(task.MaskList[IncludeSet]), 0);
  EXPECT_TRUE(responder.Messages().empty());
}

TEST_F(MaskSetTest, CopyOfEmptySetsEmptiesTheTarget) {
  Add(&other, ExcludeSet, {"X", "Y"});
  other.MaskCount[ExcludeSet] = 1;
  ASSERT_EQ(CopyMasksSets(nullptr, &task, &other), ResultOk);
  EXPECT_EQ(other.MaskList[ExcludeSet], 0u);
  EXPECT_EQ(other.MaskCount[ExcludeSet], 0);
}

struct DeleteCase {
  const char* name;
  int index;  // of the node deleted, from the first
  // As ReadSet gives it. A, B, C are added in this order, so the full list reads C, B, A and index
  // 0 is C.
  Masks left;
};

TEST_F(MaskSetTest, DeletingOneNodeRelinksItsNeighbours) {
  const DeleteCase cases[] = {
      {"first", 0, {"B|2", "A|1"}},
      {"middle", 1, {"C|3", "A|1"}},
      {"last", 2, {"C|3", "B|2"}},
  };
  for (const DeleteCase& c : cases) {
    SCOPED_TRACE(c.name);
    Add(&task, IncludeSet, {"A", "1", "B", "2", "C", "3"});
    task.MaskCount[IncludeSet] = 3;
    std::size_t before = memory_testing::LiveBlockCount();
    ASSERT_EQ(DeleteMaskStruct(nullptr, &task, IncludeSet,
                               NodeAt(task, IncludeSet, c.index)),
              ResultOk);
    EXPECT_EQ(ReadSet(task, IncludeSet), c.left);  // also checks PrevMask 0
    // One node is two blocks, the MaskStruct and its text.
    EXPECT_EQ(memory_testing::LiveBlockCount(), before - 2);
    EXPECT_EQ(task.MaskCount[IncludeSet], 3) << "count is the caller's";
    // Otherwise the leftovers would follow the three nodes of the next case.
    ASSERT_EQ(DeleteAllMasksStructs(nullptr, &task, IncludeSet), ResultOk);
  }
}

TEST_F(MaskSetTest, DeleteAllFreesEveryNodeAndLeavesTheCount) {
  std::size_t before = memory_testing::LiveBlockCount();
  Add(&task, IncludeSet, {"A", "1", "B", "2"});
  // Set so that its survival can be seen: the list handle becomes 0 but the count does not, so a
  // caller who goes on using the set has to reset it.
  task.MaskCount[IncludeSet] = 2;
  ASSERT_EQ(DeleteAllMasksStructs(nullptr, &task, IncludeSet), ResultOk);
  EXPECT_EQ(task.MaskList[IncludeSet], 0u);
  EXPECT_EQ(task.MaskCount[IncludeSet], 2);
  EXPECT_EQ(memory_testing::LiveBlockCount(), before);
}

TEST_F(MaskSetTest, ReplacingTextsKeepsTheNodeInItsPlace) {
  Add(&task, IncludeSet, {"A", "1", "B", "2", "C", "3"});
  MemHandle middle = NodeAt(task, IncludeSet, 1);
  // First longer, then shorter, so the text block must change size both ways: from 4 bytes for "B"
  // and "2" to 14 + 6 = 20, then back to 4. ReadSet checks the exact size each time.
  ASSERT_EQ(ReplaceMaskStructData(nullptr, middle, "A\\LONGER\\PATH", "*.DOC"),
            ResultOk);
  EXPECT_EQ(ReadSet(task, IncludeSet),
            (Masks{"C|3", "A\\LONGER\\PATH|*.DOC", "A|1"}));
  ASSERT_EQ(ReplaceMaskStructData(nullptr, middle, "*", "X"), ResultOk);
  EXPECT_EQ(ReadSet(task, IncludeSet), (Masks{"C|3", "*|X", "A|1"}));
  // Same handle, same place: a handle held by a caller stays good across a replacement.
  EXPECT_EQ(NodeAt(task, IncludeSet, 1), middle);
}

// ---------------------------------------------------------------- failures

struct AddFailureCase {
  const char* name;
  // Counted from the call of FailNthAllocation. With 2 the node already exists and has to be freed
  // again.
  unsigned failingAllocation;
  const char* tag;
};

TEST_F(MaskSetTest, FailedAddLeavesTheSetAndMemoryAsTheyWere) {
  const AddFailureCase cases[] = {
      {"node", 1, "AddMaskStruct (1)"},
      {"text", 2, "AddMaskStruct (3)"},
  };
  Add(&task, IncludeSet, {"A", "1"});
  for (const AddFailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Messages add up in the responder, so those of the previous case would spoil the count of 1
    // below.
    responder.Clear();
    std::size_t before = memory_testing::LiveBlockCount();
    memory_testing::FailNthAllocation(c.failingAllocation);
    EXPECT_EQ(AddMaskStruct(nullptr, &task, IncludeSet, "B", "2"),
              ResultNoMemory);
    EXPECT_EQ(ReadSet(task, IncludeSet), (Masks{"A|1"}));
    EXPECT_EQ(memory_testing::LiveBlockCount(), before);
    ASSERT_EQ(responder.Messages().size(), 1u);
    EXPECT_EQ(responder.Messages()[0].text,
              std::string("Internal memory allocation error.\rProcess cannot "
                          "continue.\r\rRef: ") + c.tag);
  }
}

TEST_F(MaskSetTest, FailedCopyLeavesNoSourceNodeLocked) {
  Add(&task, IncludeSet, {"A", "1", "B", "2"});
  // First node and text copy, then the second node fails.
  memory_testing::FailNthAllocation(3);
  // The target may keep what was copied before the failure; TearDown empties it and finds any
  // block that was lost.
  EXPECT_EQ(CopyMasksSets(nullptr, &task, &other), ResultNoMemory);
  for (MemHandle h = task.MaskList[IncludeSet]; h != 0;) {
    // Read before the walk takes its own lock. The lock count of the text can only be asked for
    // while the node is locked, since the node holds its handle.
    EXPECT_EQ(memory_testing::LockCount(h), 0);
    MaskStruct* node = nullptr;
    LockGlobalMemory(nullptr, "walk", h, &node);
    EXPECT_EQ(memory_testing::LockCount(node->MaskText), 0);
    MemHandle next = node->NextMask;
    UnlockGlobalMemory(nullptr, "walk", h);
    h = next;
  }
  // A locked text could not be grown.
  EXPECT_EQ(ReplaceMaskStructData(nullptr, task.MaskList[IncludeSet],
                                  "MUCH\\LONGER", "*.*"),
            ResultOk);
}

TEST_F(MaskSetTest, FailedTextGrowthIsFatalWithTheMemoryMessage) {
  Add(&task, IncludeSet, {"A", "1"});
  // Growing the text from 4 to 11 bytes counts as an allocation, so failing the first one hits it.
  // The result is ResultFatal, whereas a failed AddMaskStruct gives ResultNoMemory.
  memory_testing::FailNthAllocation(1);
  EXPECT_EQ(ReplaceMaskStructData(nullptr, task.MaskList[IncludeSet],
                                  "LONGER", "*.*"),
            ResultFatal);
  ASSERT_EQ(responder.Messages().size(), 1u);
  EXPECT_EQ(responder.Messages()[0].text,
            "Not enough memory to run.\rDyadex cannot continue.");
  EXPECT_EQ(responder.Messages()[0].style, UINT(MB_ICONSTOP | MB_OK));
}

TEST_F(MaskSetTest, DeletingAFreedNodeNamesTheCallSite) {
  Add(&task, IncludeSet, {"A", "1"});
  // Kept in a variable, because MaskList no longer names the node after the first delete.
  MemHandle node = task.MaskList[IncludeSet];
  ASSERT_EQ(DeleteMaskStruct(nullptr, &task, IncludeSet, node), ResultOk);
  EXPECT_EQ(DeleteMaskStruct(nullptr, &task, IncludeSet, node), ResultFatal);
  ASSERT_EQ(responder.Messages().size(), 1u);
  EXPECT_EQ(responder.Messages()[0].text,
            "Internal memory locking error.\rDyadex cannot continue.\r\rRef: "
            "DeleteMaskStruct (1)");
}

}  // namespace
