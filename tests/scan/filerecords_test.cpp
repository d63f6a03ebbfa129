/*
 * Exercises the store of file records and the sorted list that InsertIntoFileList threads through
 * it for a directory. Entries of both trees go in through Add, with or without a FileNameIndex to
 * speed the search, and List walks the links back out under the store's lock. An entry either
 * joins the record with the same full name, case aside, or gets a new record at its sorted place.
 * The store is shared by all tests, so the fixture empties it before and after each one. The list
 * order itself is checked against CompareListNames, first for the sort keys alone and then for
 * whole lists.
 */
#include "scan/filerecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "scan/subdirs.h"
#include "services/namecase.h"
#include "support/message_responder.h"

namespace {

// Starts from a zeroed entry and cuts names that are too long for their fields, so both names
// always end in a zero.
DirEntry File(const char* shortName, const char* fullName,
              std::uint64_t size = 0, PackedDateTime time = 0,
              std::uint8_t attr = AttrArchive) {
  DirEntry entry{};
  std::snprintf(entry.ShortName, sizeof(entry.ShortName), "%s", shortName);
  std::snprintf(entry.FullName, sizeof(entry.FullName), "%s", fullName);
  entry.Size = size;
  entry.Time = time;
  entry.Attr = attr;
  return entry;
}

DirEntry File(const char* name) { return File(name, name); }

// Side 0 is tree 1 and side 1 is tree 2. The index may be null, and the insertion must then give
// the same list without it.
Result Add(SubDirRecord* dir, const DirEntry& entry, int side,
           FileNameIndex* index) {
  return InsertIntoFileList(nullptr, dir, &entry, side, index);
}

// A record as read under the store's lock, with its full names.
struct Listed {
  FileIndex index;
  FileRecord record;
  std::string full[2];
};

// Gives each test an empty store and a responder that collects the messages raised by the calls.
class FileRecordsTest : public testing::Test {
 protected:
  // Record numbers start again at 1 after this, which the tests that check numbers rely on.
  void SetUp() override { ASSERT_EQ(DeleteFileStruct(nullptr), ResultOk); }
  void TearDown() override {
    // Disarms a failure that a test set up but did not reach, before the store is released and the
    // next test starts allocating.
    memory_testing::FailNthAllocation(0);
    EXPECT_EQ(DeleteFileStruct(nullptr), ResultOk);
  }

  static std::unique_ptr<SubDirRecord> NewDir() {
    return std::make_unique<SubDirRecord>();
  }

  // Copies each record together with both full names while the lock is held, so the tests can
  // compare them after the lock is gone. An empty list gives an empty vector.
  std::vector<Listed> List(const SubDirRecord& dir) {
    std::vector<Listed> list;
    for (FileIndex i = dir.FileList; i != NoFileIndex;) {
      FileRecord* record = nullptr;
      EXPECT_EQ(LockFileStruct(nullptr, "test", i, &record), ResultOk);
      // A failed lock leaves nothing to unlock and no link to follow, so the walk stops with what
      // it has.
      if (record == nullptr) break;
      list.push_back({i, *record, {FileFullName(record, 0), FileFullName(record, 1)}});
      // The link must be read before the unlock, since the record pointer is only used under the
      // lock.
      i = record->NextFile;
      EXPECT_EQ(UnlockFileStruct(nullptr, "test"), ResultOk);
    }
    return list;
  }

  // These are the short names; a test that needs the full names has to go through List.
  std::vector<std::string> Names(const SubDirRecord& dir) {
    std::vector<std::string> names;
    for (const Listed& l : List(dir)) names.push_back(l.record.FileName);
    return names;
  }

  MessageResponder responder;
};

// B goes in before A, so the second insertion has to change the head of the list. The tree 2 entry
// A.txt then joins the record of a.txt, and C.TXT is added at the tail, which leaves three records
// for four entries.
TEST_F(FileRecordsTest, BothTreesMergeIntoOneSortedList) {
  for (bool withIndex : {false, true}) {
    SCOPED_TRACE(withIndex ? "with an index" : "without an index");
    auto dir = NewDir();
    FileNameIndex index;
    FileNameIndex* use = withIndex ? &index : nullptr;
    ASSERT_EQ(Add(dir.get(), File("B.TXT", "b.txt", 10, 100, 0x21), 0, use), ResultOk);
    ASSERT_EQ(Add(dir.get(), File("A.TXT", "a.txt", 11, 101, 0x20), 0, use), ResultOk);
    ASSERT_EQ(Add(dir.get(), File("A.TXT", "A.txt", 12, 102, 0x01), 1, use), ResultOk);
    ASSERT_EQ(Add(dir.get(), File("C.TXT", "C.TXT", 13, 103, 0x02), 1, use), ResultOk);

    std::vector<Listed> list = List(*dir);
    ASSERT_EQ(list.size(), 3u);
    const Listed& a = list[0];
    const Listed& b = list[1];
    const Listed& c = list[2];
    EXPECT_STREQ(a.record.FileName, "A.TXT");
    EXPECT_STREQ(b.record.FileName, "B.TXT");
    EXPECT_STREQ(c.record.FileName, "C.TXT");

    EXPECT_EQ(a.record.FileExists[0] + a.record.FileExists[1], 2);
    EXPECT_EQ(a.record.FileSize[0], 11u);
    EXPECT_EQ(a.record.FileSize[1], 12u);
    EXPECT_EQ(a.record.FileTime[0], 101u);
    EXPECT_EQ(a.record.FileTime[1], 102u);
    EXPECT_EQ(a.record.FileAttr[0], 0x20);
    EXPECT_EQ(a.record.FileAttr[1], 0x01);
    // Pairing ignores case, yet each side keeps its own spelling.
    EXPECT_EQ(a.full[0], "a.txt");
    EXPECT_EQ(a.full[1], "A.txt");

    EXPECT_EQ(b.record.FileExists[0], 1);
    EXPECT_EQ(b.record.FileExists[1], 0);
    EXPECT_EQ(b.record.FileSize[0], 10u);
    EXPECT_EQ(b.record.FileAttr[0], 0x21);
    EXPECT_EQ(b.record.FileSize[1], 0u);
    // Where a file is missing its record names it as its source does.
    EXPECT_EQ(b.full[1], "b.txt");

    EXPECT_EQ(c.record.FileExists[0], 0);
    EXPECT_EQ(c.record.FileExists[1], 1);
    EXPECT_EQ(c.record.FileTime[1], 103u);
    EXPECT_EQ(c.full[0], "C.TXT");
    EXPECT_EQ(c.record.NextFile, NoFileIndex);
    // Inserting only collects what exists; no direction is chosen yet.
    EXPECT_EQ(c.record.Direction, 0);
  }
  EXPECT_TRUE(responder.Messages().empty());
}

// Each case inserts one entry per tree, and the length of the expected list tells whether they
// should pair. Short names have no say either way: ~1 and ~2 pair when the long names agree, and
// two ~1 entries stay apart when they do not.
TEST_F(FileRecordsTest, EntriesPairByFullNameOnly) {
  struct Case {
    const char* name;
    DirEntry tree1, tree2;
    std::vector<std::string> expected;  // full names of tree 1's side, in order
  };
  const Case cases[] = {
      {"same name", File("X.DOC"), File("X.DOC"), {"X.DOC"}},
      {"case differs", File("README.TXT", "ReadMe.txt"),
       File("README.TXT", "README.txt"), {"ReadMe.txt"}},
      {"short names differ", File("ANNUAL~1.XLS", "Annual report.xls"),
       File("ANNUAL~2.XLS", "Annual Report.xls"), {"Annual report.xls"}},
      {"one short name, two long names", File("ANNUAL~1.XLS", "Annual plan.xls"),
       File("ANNUAL~1.XLS", "Annual budget.xls"),
       {"Annual budget.xls", "Annual plan.xls"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto dir = NewDir();
    FileNameIndex index;
    ASSERT_EQ(Add(dir.get(), c.tree1, 0, &index), ResultOk);
    ASSERT_EQ(Add(dir.get(), c.tree2, 1, &index), ResultOk);
    std::vector<Listed> list = List(*dir);
    std::vector<std::string> names;
    for (const Listed& l : list) names.push_back(l.full[0]);
    EXPECT_EQ(names, c.expected);
    // One record must stand for both entries; with two, each must exist on one side only.
    if (list.size() == 1) {
      EXPECT_EQ(list[0].record.FileExists[0] + list[0].record.FileExists[1], 2);
      EXPECT_EQ(list[0].full[1], c.tree2.FullName);
      // The pair has a single short name, that of the tree 1 entry inserted first: ANNUAL~1.XLS,
      // not ANNUAL~2.XLS.
      EXPECT_STREQ(list[0].record.FileName, c.tree1.ShortName);
    } else {
      for (const Listed& l : list) {
        EXPECT_EQ(l.record.FileExists[0] + l.record.FileExists[1], 1) << l.full[0];
      }
    }
  }
}

// Covers the numbering of records, the stability of their addresses, the zero fill, and what wrong
// calls return and report.
TEST_F(FileRecordsTest, StoreIndicesAndMisuse) {
  FileIndex index = 0;
  for (FileIndex expected = 1; expected <= 3; ++expected) {
    ASSERT_EQ(AddFileStruct(nullptr, "test", &index), ResultOk);
    EXPECT_EQ(index, expected);
  }
  EXPECT_EQ(FileStructCount(), 3u);

  // An address stays good while the store grows past many records.
  FileRecord* first = nullptr;
  // The lock is held across all the additions below, so a store that moved its records while
  // growing would leave this pointer behind.
  ASSERT_EQ(LockFileStruct(nullptr, "test", 1, &first), ResultOk);
  std::strcpy(first->FileName, "KEPT.TXT");
  for (int i = 0; i < 10000; ++i) ASSERT_EQ(AddFileStruct(nullptr, "test", &index), ResultOk);
  EXPECT_STREQ(first->FileName, "KEPT.TXT");
  // Needs more than 32 bits, so a size cut to 32 bits on its way through the record would not
  // compare equal.
  first->FileSize[1] = 0x123456789ull;
  ASSERT_EQ(UnlockFileStruct(nullptr, "test"), ResultOk);
  FileRecord* again = nullptr;
  ASSERT_EQ(LockFileStruct(nullptr, "test", 1, &again), ResultOk);
  EXPECT_EQ(again->FileSize[1], 0x123456789ull);
  // Taken while the lock on record 1 is still held. Locks nest, and each one needs its own unlock,
  // hence the two calls below. The index is 10003 here: three records and then ten thousand more.
  ASSERT_EQ(LockFileStruct(nullptr, "test", index, &again), ResultOk);
  EXPECT_EQ(again->FileName[0], '\0');  // new records are zero-filled
  UnlockFileStruct(nullptr, "test");
  UnlockFileStruct(nullptr, "test");

  // Deleting the store also restarts the numbering, so the next record is number 1 again.
  ASSERT_EQ(DeleteFileStruct(nullptr), ResultOk);
  EXPECT_EQ(FileStructCount(), 0u);
  ASSERT_EQ(AddFileStruct(nullptr, "test", &index), ResultOk);
  EXPECT_EQ(index, 1u);

  // Each misuse must return ResultFatal, clear the caller's pointer and raise exactly one message
  // that ends in the caller's reference.
  struct Misuse {
    const char* name;
    bool emptyStore;
    FileIndex index;
    const char* text;
  };
  // The store holds one record at this point, which makes index 2 the first one past the end. The
  // case without a store has to come last, because nothing fills the store again.
  const Misuse cases[] = {
      {"index 0", false, 0,
       "Internal memory locking error.\rDyadex cannot continue.\r\r"
       "Ref: TestFilesStatus (2)"},
      {"index past the end", false, 2,
       "Internal memory locking error.\rDyadex cannot continue.\r\r"
       "Ref: TestFilesStatus (2)"},
      {"no store", true, 1,
       "Null pointer passed to 'LockGlobalMemory'.\rDyadex cannot continue.\r\r"
       "Ref: TestFilesStatus (2)"},
  };
  for (const Misuse& c : cases) {
    SCOPED_TRACE(c.name);
    responder.Clear();
    if (c.emptyStore) DeleteFileStruct(nullptr);
    // Starts out non-null, so the null expected below can only have been written by the call.
    FileRecord* record = first;
    EXPECT_EQ(LockFileStruct(nullptr, "TestFilesStatus (2)", c.index, &record), ResultFatal);
    EXPECT_EQ(record, nullptr);
    ASSERT_EQ(responder.Messages().size(), 1u);
    EXPECT_EQ(responder.Messages()[0].text, c.text);
  }
  responder.Clear();
  // The store is still empty from the last case, so there is nothing to unlock.
  EXPECT_EQ(UnlockFileStruct(nullptr, "TestFilesStatus (3)"), ResultFatal);
  ASSERT_EQ(responder.Messages().size(), 1u);
  EXPECT_EQ(responder.Messages()[0].text,
            "Null pointer passed to 'UnlockGlobalMemory'.\rDyadex cannot continue.\r\r"
            "Ref: TestFilesStatus (3)");
}

// A refused allocation must leave the store, the links and the index as they were, so that a
// caller can try the same entry again.
TEST_F(FileRecordsTest, AllocationFailureLinksNothing) {
  auto dir = NewDir();
  FileNameIndex index;
  ASSERT_EQ(Add(dir.get(), File("A.TXT"), 0, &index), ResultOk);
  ASSERT_EQ(Add(dir.get(), File("C.TXT"), 0, &index), ResultOk);
  const FileIndex count = FileStructCount();

  // The argument counts allocations from here, so 1 makes the very next one fail. It fails once:
  // the retry below succeeds without a reset.
  memory_testing::FailNthAllocation(1);
  EXPECT_EQ(Add(dir.get(), File("B.TXT"), 0, &index), ResultNoMemory);
  ASSERT_EQ(responder.Messages().size(), 1u);
  EXPECT_EQ(responder.Messages()[0].text,
            "Internal memory allocation error.\rProcess cannot continue.\r\r"
            "Ref: InsertIntoFileList (5)");
  // B.TXT belongs between the two names, so a half-made link would show up as a broken or longer
  // list.
  EXPECT_EQ(FileStructCount(), count);
  EXPECT_EQ(Names(*dir), (std::vector<std::string>{"A.TXT", "C.TXT"}));

  // The index did not keep the refused name: the same entry goes in now.
  ASSERT_EQ(Add(dir.get(), File("B.TXT"), 1, &index), ResultOk);
  std::vector<Listed> list = List(*dir);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_STREQ(list[1].record.FileName, "B.TXT");
  EXPECT_EQ(list[1].record.FileExists[1], 1);

  responder.Clear();
  memory_testing::FailNthAllocation(1);
  // Any value other than NoFileIndex will do; it shows that the failing call overwrites the output
  // instead of leaving it.
  FileIndex added = 77;
  EXPECT_EQ(AddFileStruct(nullptr, "AddTask (9)", &added), ResultNoMemory);
  EXPECT_EQ(added, NoFileIndex);
  ASSERT_EQ(responder.Messages().size(), 1u);
  EXPECT_NE(responder.Messages()[0].text.find("Ref: AddTask (9)"), std::string::npos);
}

TEST_F(FileRecordsTest, AnIndexNeverServesAnotherList) {
  // Used on a second list, and on a list of a new store whose head has the
  // number the old list's head had.
  FileNameIndex index;
  auto first = NewDir();
  auto second = NewDir();
  ASSERT_EQ(Add(first.get(), File("X.TXT"), 0, &index), ResultOk);
  ASSERT_EQ(Add(second.get(), File("Y.TXT"), 0, &index), ResultOk);
  // The index last served the second list. Back on the first it must find X.TXT again and pair
  // with it, or the list would hold the name twice.
  ASSERT_EQ(Add(first.get(), File("X.TXT"), 1, &index), ResultOk);
  EXPECT_EQ(Names(*first), (std::vector<std::string>{"X.TXT"}));
  EXPECT_EQ(Names(*second), (std::vector<std::string>{"Y.TXT"}));

  ASSERT_EQ(DeleteFileStruct(nullptr), ResultOk);
  auto third = NewDir();
  // Goes in without the index, which therefore knows nothing of this record.
  ASSERT_EQ(Add(third.get(), File("Y.TXT"), 0, nullptr), ResultOk);
  // Makes sure the trap is set: both heads are record 1, but that record now holds Y.TXT. An index
  // that recognised its list by the head alone would pair the next X.TXT with it.
  ASSERT_EQ(third->FileList, first->FileList);
  ASSERT_EQ(Add(third.get(), File("X.TXT"), 1, &index), ResultOk);
  std::vector<Listed> list = List(*third);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_STREQ(list[0].record.FileName, "X.TXT");
  EXPECT_EQ(list[0].record.FileExists[0], 0);
  EXPECT_STREQ(list[1].record.FileName, "Y.TXT");
  EXPECT_EQ(list[1].record.FileExists[1], 0);
}

// --- list order --------------------------------------------------------

struct Named {
  // The short name is what the record shows; only the full name decides the order.
  std::string shortName, fullName;
};

// Works on the bytes of a copy, and an empty name is returned without calling UpperCaseChars.
std::string Upper(const std::string& name) {
  std::string upper = name;
  if (!upper.empty()) UpperCaseChars(upper.data(), upper.size());
  return upper;
}

// CompareListNames wants each name along with its upper-case form. The result is cut down to -1, 0
// or 1 so that it can be compared with KeyOrder for equality.
int ListOrder(const Named& a, const Named& b) {
  int order = CompareListNames(a.fullName.c_str(), Upper(a.fullName).c_str(),
                               b.fullName.c_str(), Upper(b.fullName).c_str());
  return (order > 0) - (order < 0);
}

// Names where the system's order is not byte order: case, the punctuation
// its word sort weighs apart, digits, accented letters, names in other
// scripts (UTF-8, several bytes a character), and 8.3 names shared by
// different full names. Lower-case 8.3 names are those of sub-directories.
const Named kTrickyNames[] = {
    {"ABC.TXT", "ABC.TXT"},          {"abc.txt", "abc.txt"},
    {"AB-C.TXT", "AB-C.TXT"},        {"ABC-.TXT", "ABC-.TXT"},
    {"A-BC.TXT", "A-BC.TXT"},        {"AB'C.TXT", "AB'C.TXT"},
    {"A_B.TXT", "A_B.TXT"},          {"A~1.TXT", "A long name.txt"},
    {"A~2.TXT", "A longer name.txt"}, {"A~10.TXT", "A longest name.txt"},
    {"A$B.TXT", "A$B.TXT"},          {"$A.TXT", "$A.TXT"},
    {"~A.TXT", "~A.TXT"},            {"-A.TXT", "-A.TXT"},
    {"_A.TXT", "_A.TXT"},            {"A1.TXT", "A1.TXT"},
    {"A10.TXT", "A10.TXT"},          {"A2.TXT", "A2.TXT"},
    {"1A.TXT", "1A.TXT"},            {"ETE~1.TXT", "\xC3\x89t\xC3\xA9.txt"},
    {"ETEE~1.TXT", "\xC3\xA9t\xC3\xA9" "e.TXT"}, {"ETE.TXT", "ETE.TXT"},
    {"ARGER~1.TXT", "\xC3\x84rger.txt"}, {"AERGER.TXT", "AERGER.TXT"},
    {"SOP~1.TXT", "\xC3\x86sop.txt"},  {"STRAE~1.TXT", "Stra\xC3\x9F" "e.txt"},
    {"STRASSE.TXT", "STRASSE.TXT"},  {"Z.TXT", "Z.TXT"},
    // Cyrillic in both cases, Greek, CJK and an emoji.
    {"9F6B~1.TXT", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82.txt"},
    {"9F6B~2.TXT", "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 2.txt"},
    {"A3B1~1.TXT", "\xCE\xB1\xCE\xB2\xCE\xB3.txt"},
    {"65E5~1.TXT", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.txt"},
    {"1F60~1.TXT", "\xF0\x9F\x98\x80 smile.txt"},
    {"A", "A"},                      {"A.B", "A.B"},
    {"AB", "AB"},                    {"READ~1.TXT", "Read me.txt"},
    {"READ~1.TXT", "README again.txt"}, {"READ~1.TXT", "read-me.txt"},
    {"READ~1.TXT", "READ~1.TXT"},    {"read~1", "read me"},
};

// The sign of the keys' order: -1, 0 or 1.
int KeyOrder(const ListOrderKey& a, const ListOrderKey& b) {
  // A less-than test alone cannot tell equal from greater, so it is asked both ways; two names
  // that are less in neither direction count as equal.
  ListOrderLess less;
  return less(a, b) ? -1 : less(b, a) ? 1 : 0;
}

// The keys exist to replace the direct comparison, so every pair must agree in sign, in both
// directions and for a name against itself. One disagreement would be enough to put an entry in
// the wrong place or to miss its partner.
TEST(ListOrderKeys, OrderExactlyAsCompareListNames) {
  std::vector<Named> names(std::begin(kTrickyNames), std::end(kTrickyNames));
  // Every name of up to three characters from an alphabet of such marks.
  const char* const kMarks[] = {"a", "A", "-", "'", "~", "_", "$", "1",
                                "\xC3\xA9", "\xD0\x96", "\xE6\x97\xA5"};
  const std::size_t marks = std::size(kMarks);
  for (std::size_t length = 1; length <= 3; ++length) {
    std::size_t combinations = 1;
    for (std::size_t i = 0; i < length; ++i) combinations *= marks;
    // Reads n as a number with one digit per character in base 11, lowest digit first. With length
    // 2, n = 13 gives digits 2 and 1, which is the name "-A". The three lengths add 11 + 121 +
    // 1331 = 1463 names.
    for (std::size_t n = 0; n < combinations; ++n) {
      std::string name;
      for (std::size_t i = 0, rest = n; i < length; ++i, rest /= marks)
        name += kMarks[rest % marks];
      names.push_back({name, name});
    }
  }
  std::vector<ListOrderKey> keys(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    ASSERT_TRUE(MakeListOrderKey(names[i].fullName.c_str(), &keys[i]));
    EXPECT_EQ(keys[i].upperFull, Upper(names[i].fullName));
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    for (std::size_t j = 0; j < names.size(); ++j) {
      // Asserts instead of expecting, because a faulty key could otherwise fail on a huge number
      // of pairs.
      ASSERT_EQ(KeyOrder(keys[i], keys[j]), ListOrder(names[i], names[j]))
          << names[i].shortName << " (" << names[i].fullName << ") against "
          << names[j].shortName << " (" << names[j].fullName << ")";
    }
  }
}

// Builds the same list from reverse and from sorted input, so that insertion happens at the head
// in one round and at the tail in the other.
TEST_F(FileRecordsTest, ListFollowsCompareListNamesInAnyInsertionOrder) {
  // Leaving out the lower-case short names also leaves out abc.txt, which would pair with ABC.TXT.
  // Each remaining name therefore gets a record of its own, and the list must be as long as this
  // vector.
  std::vector<Named> expected;
  for (const Named& n : kTrickyNames) {
    // File lists hold upper-case 8.3 names.
    if (Upper(n.shortName) == n.shortName) expected.push_back(n);
  }
  std::sort(expected.begin(), expected.end(),
            [](const Named& a, const Named& b) { return ListOrder(a, b) < 0; });
  for (bool sorted : {false, true}) {
    SCOPED_TRACE(sorted ? "inserted in order" : "inserted in reverse");
    ASSERT_EQ(DeleteFileStruct(nullptr), ResultOk);
    auto dir = NewDir();
    // Starts as the reverse of the expected order and is turned round for the sorted round.
    std::vector<Named> inserted(expected.rbegin(), expected.rend());
    if (sorted) std::reverse(inserted.begin(), inserted.end());
    // Tree 1 has every other name; tree 2 has them all and is read through
    // a fresh index, which must learn the list as tree 1 left it.
    FileNameIndex index;
    for (std::size_t i = 0; i < inserted.size(); i += 2) {
      ASSERT_EQ(Add(dir.get(), File(inserted[i].shortName.c_str(),
                                    inserted[i].fullName.c_str()), 0, &index),
                ResultOk);
    }
    FileNameIndex fresh;
    // Half of these names find the record made by tree 1 and the other half need a new one between
    // existing records, all through an index that did not build the list.
    for (const Named& n : inserted) {
      ASSERT_EQ(Add(dir.get(), File(n.shortName.c_str(), n.fullName.c_str()),
                    1, &fresh),
                ResultOk);
    }
    std::vector<Listed> list = List(*dir);
    ASSERT_EQ(list.size(), expected.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
      EXPECT_EQ(list[i].record.FileName, expected[i].shortName) << i;
      // Side 1 is compared because tree 2 supplied every name.
      EXPECT_EQ(list[i].full[1], expected[i].fullName) << i;
      EXPECT_EQ(list[i].record.FileExists[1], 1) << i;
    }
  }
  EXPECT_TRUE(responder.Messages().empty());
}

// Does at scale what the small tests do with a few entries: a shuffled tree 1, then a tree 2 that
// partly pairs with it, then one walk that checks order, pairing and counts.
TEST_F(FileRecordsTest, FiftyThousandEntriesStaySortedAndPaired) {
  constexpr int kCount = 50000;
  constexpr int kStride = 7919;  // prime to kCount, so every number comes once
  auto dir = NewDir();

  FileNameIndex index;
  for (int i = 0; i < kCount; ++i) {
    // Steps through the numbers in a scattered but repeatable order: i = 1 gives 7919, i = 6 gives
    // 47514, and i = 7 wraps from 55433 to 5433.
    int n = static_cast<int>((static_cast<long long>(i) * kStride) % kCount);
    // Thirteen bytes are just enough for an 8.3 name and its ending zero.
    char shortName[13], fullName[64];
    std::snprintf(shortName, sizeof shortName, "F%05d.TXT", n);
    std::snprintf(fullName, sizeof fullName, "File number %05d.txt", n);
    ASSERT_EQ(Add(dir.get(), File(shortName, fullName, n, n), 0, &index),
              ResultOk);
  }

  // Tree 2 through a fresh index, which must learn the list as it stands:
  // every other file again (in another case), and files whose short names
  // are those of tree 1 but whose long names are their own.
  FileNameIndex fresh;
  // The 25000 even numbers pair, and the 1000 numbers that leave 1 when divided by 50 get records
  // of their own. The remaining 24000 odd numbers stay in tree 1 only, so the list should reach
  // 51000 records.
  int paired = 0, separate = 0;
  for (int n = kCount - 1; n >= 0; --n) {
    char shortName[13], fullName[64];
    std::snprintf(shortName, sizeof shortName, "F%05d.TXT", n);
    if (n % 2 == 0) {
      std::snprintf(fullName, sizeof fullName, "FILE NUMBER %05d.TXT", n);
      ++paired;
    } else if (n % 50 == 1) {
      std::snprintf(fullName, sizeof fullName, "Other file %05d.txt", n);
      ++separate;
    } else {
      continue;
    }
    // The size is one more than on tree 1, so a pair can show that each side kept its own value.
    ASSERT_EQ(Add(dir.get(), File(shortName, fullName, n + 1, n), 1, &fresh),
              ResultOk);
  }

  std::vector<Listed> list = List(*dir);
  ASSERT_EQ(list.size(), static_cast<std::size_t>(kCount + separate));
  // The store must hold no more records than the list, so none was added and left unlinked.
  EXPECT_EQ(FileStructCount(), static_cast<FileIndex>(kCount + separate));
  int both = 0, onlyTree2 = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Listed& l = list[i];
    if (i > 0) {
      const Listed& p = list[i - 1];
      char upperPrevious[MAX_PATH], upperThis[MAX_PATH];
      // UpperCaseText changes its argument in place, so it gets writable copies. Side 0 has a name
      // even for files found only in tree 2, because the record fills the missing side from the
      // other.
      std::strcpy(upperPrevious, p.full[0].c_str());
      std::strcpy(upperThis, l.full[0].c_str());
      UpperCaseText(upperPrevious);
      UpperCaseText(upperThis);
      // By full name without regard to case.
      ASSERT_LT(CompareListNames(p.full[0].c_str(), upperPrevious,
                                 l.full[0].c_str(), upperThis),
                0)
          << p.full[0] << " before " << l.full[0];
    }
    int n = 0;
    // Both trees number their short names alike, so the number can be read back from any record,
    // whichever side made it.
    ASSERT_EQ(std::sscanf(l.record.FileName, "F%05d", &n), 1);
    if (l.record.FileExists[0] && l.record.FileExists[1]) {
      ++both;
      EXPECT_EQ(n % 2, 0);
      EXPECT_EQ(l.record.FileSize[0] + 1, l.record.FileSize[1]);
      EXPECT_EQ(l.full[1].substr(0, 12), "FILE NUMBER ");
    } else if (l.record.FileExists[1]) {
      ++onlyTree2;
      EXPECT_EQ(l.full[1].substr(0, 11), "Other file ");
    } else {
      // Every even number was given a partner, so a file left in tree 1 alone must be odd.
      EXPECT_NE(n % 2, 0);
      EXPECT_EQ(l.record.FileSize[0], static_cast<std::uint64_t>(n));
    }
  }
  // Compared with the counts kept while inserting, so neither a missed pairing nor a false one can
  // go unnoticed.
  EXPECT_EQ(both, paired);
  EXPECT_EQ(onlyTree2, separate);
  EXPECT_TRUE(responder.Messages().empty());
}

}  // namespace
