/*
 * Checks the tree of directory records that hangs from a task's BaseSubDir, where one record can
 * stand for a directory found on side 0, side 1 or both. The fixture allocates a task block, gives
 * it a bare base record, and afterwards requires that the count of live memory blocks is back
 * where it began. Tests add entries through Insert or Build and then look at copies of the
 * records, reached by handle through FirstChild, NextSibling and BackLink. Expected failures are
 * armed in the allocator, and the messages they raise are collected by the responder.
 */
#include "scan/subdirs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "core/tasks.h"
#include "scan/recordcodes.h"
#include "services/namecase.h"
#include "support/message_responder.h"

namespace {

// The entry starts zeroed, so fields not set here are zero. Names longer than their field are cut
// by snprintf and still end in a zero.
DirEntry Directory(const char* shortName, const char* fullName,
                   PackedDateTime time = 0, std::uint8_t attr = AttrDirectory) {
  DirEntry entry{};
  std::snprintf(entry.ShortName, sizeof(entry.ShortName), "%s", shortName);
  std::snprintf(entry.FullName, sizeof(entry.FullName), "%s", fullName);
  entry.Attr = attr;
  entry.Time = time;
  return entry;
}

// Uses one name as both the short and the full name, for tests where the difference does not
// matter.
DirEntry Directory(const char* name) { return Directory(name, name); }

class SubDirsTest : public testing::Test {
 protected:
  void SetUp() override {
    // Counted before the task block is allocated. That block therefore shows as one extra while a
    // test runs, and TearDown must free it before comparing.
    baseline_ = memory_testing::LiveBlockCount();
    ASSERT_EQ(AllocGlobalMemory(nullptr, "test", sizeof(TaskRecord), &taskHandle_),
              ResultOk);
    ASSERT_EQ(LockGlobalMemory(nullptr, "test", taskHandle_, &task_), ResultOk);
    ASSERT_EQ(ResetSubDirs(nullptr, task_), ResultOk);
    ASSERT_NE(task_->BaseSubDir, 0u);
  }

  void TearDown() override {
    memory_testing::FailNthAllocation(0);
    // The tree goes first because clearing it works through task_, which is valid only while the
    // task block is locked. Unlocking, freeing and counting follow in that order.
    EXPECT_EQ(ClearSubDirList(nullptr, task_), ResultOk);
    EXPECT_EQ(task_->BaseSubDir, 0u);
    UnlockGlobalMemory(nullptr, "test", taskHandle_);
    FreeGlobalMemory(nullptr, taskHandle_);
    // Every record of the tree is gone again.
    EXPECT_EQ(memory_testing::LiveBlockCount(), baseline_);
  }

  MemHandle Base() const { return task_->BaseSubDir; }

  // A copy of a record, so tests keep no address after the unlock.
  SubDirRecord Read(MemHandle handle) {
    // Stays null if the lock fails. The caller then gets a zeroed record, whose links of 0 also
    // end the loop in Children.
    SubDirRecord* record = nullptr;
    EXPECT_EQ(LockGlobalMemory(nullptr, "test", handle, &record), ResultOk);
    SubDirRecord copy = record ? *record : SubDirRecord{};
    UnlockGlobalMemory(nullptr, "test", handle);
    return copy;
  }

  // Passes the parent both as a handle and as a locked address, and holds the lock until the
  // insertion returns. A failed insertion is returned rather than reported, so tests can expect
  // one. Without an index the call gets a null pointer.
  Result Insert(MemHandle parent, const DirEntry& entry, int side,
                SubDirNameIndex* index = nullptr) {
    SubDirRecord* record = nullptr;
    EXPECT_EQ(LockGlobalMemory(nullptr, "test", parent, &record), ResultOk);
    Result result = InsertIntoSubDirList(nullptr, parent, record, &entry, side, index);
    UnlockGlobalMemory(nullptr, "test", parent);
    return result;
  }

  // Each step copies a record and releases its lock before going on, so the list holds handles
  // only. The order is that of the sibling chain, which has to end in 0.
  std::vector<MemHandle> Children(MemHandle parent) {
    std::vector<MemHandle> children;
    for (MemHandle h = Read(parent).FirstChild; h != 0; h = Read(h).NextSibling) {
      children.push_back(h);
    }
    return children;
  }

  // Compares the side 0 spelling exactly, including case. A missing child marks the test as failed
  // but does not stop it, and the caller receives 0.
  MemHandle Child(MemHandle parent, const char* fullName) {
    for (MemHandle h : Children(parent)) {
      if (std::strcmp(Read(h).FullName[0], fullName) == 0) return h;
    }
    ADD_FAILURE() << "no child " << fullName;
    return 0;
  }

  // Builds a tree from paths of full names given parent first.
  void Build(const std::vector<std::string>& paths) {
    // For "c\q\r" the loop finds "c" under the base, then "q" under "c", and "r" is what remains
    // to be inserted on side 0. A parent listed after its child would not be found. A failed
    // assertion leaves Build only, not the test that called it.
    for (const std::string& path : paths) {
      MemHandle parent = Base();
      std::string rest = path;
      std::size_t cut;
      while ((cut = rest.find('\\')) != std::string::npos) {
        parent = Child(parent, rest.substr(0, cut).c_str());
        rest = rest.substr(cut + 1);
      }
      ASSERT_EQ(Insert(parent, Directory(rest.c_str()), 0), ResultOk) << path;
    }
  }

  // Tests the base before taking the first step, so an empty path gives the base. The walk ends
  // with 0 when no record has the path.
  MemHandle Find(const char* path) {
    MemHandle h = Base();
    while (h != 0 && std::strcmp(Read(h).SubDirPath, path) != 0) {
      EXPECT_EQ(NextSubDir(nullptr, &h), ResultOk);
    }
    return h;
  }

  // Sibling chain and back links agree: each child's BackLink is the one
  // before it, the first's is the parent.
  void ExpectChainConsistent(MemHandle parent) {
    MemHandle before = parent;
    for (MemHandle h : Children(parent)) {
      EXPECT_EQ(Read(h).BackLink, before);
      before = h;
    }
  }

  // Gives the lower-case 8.3 names, so a directory inserted as "D00001" is listed as "d00001".
  std::vector<std::string> ChildNames(MemHandle parent) {
    std::vector<std::string> names;
    for (MemHandle h : Children(parent)) names.push_back(Read(h).SubDirName);
    return names;
  }

  MessageResponder responder;
  MemHandle taskHandle_ = 0;
  TaskRecord* task_ = nullptr;
  std::size_t baseline_ = 0;
};

// The orders cover an insertion at the head of the chain ("a" after "b"), at its tail ("c" after
// "b") and between two records ("b" after "a" and "c").
TEST_F(SubDirsTest, SiblingsAreSortedWithBackLinksInAnyInsertionOrder) {
  const std::vector<std::vector<const char*>> orders = {
      {"b", "a", "c"}, {"c", "b", "a"}, {"a", "b", "c"}, {"a", "c", "b"}};
  for (const auto& order : orders) {
    SCOPED_TRACE(std::string(order[0]) + order[1] + order[2]);
    // Starts each order from an empty tree. Blocks left over from the previous one would show in
    // the count that TearDown makes.
    ASSERT_EQ(ResetSubDirs(nullptr, task_), ResultOk);
    for (const char* name : order) {
      ASSERT_EQ(Insert(Base(), Directory(name, name, 7), 0), ResultOk);
    }
    EXPECT_EQ(ChildNames(Base()), (std::vector<std::string>{"a", "b", "c"}));
    ExpectChainConsistent(Base());
    for (MemHandle h : Children(Base())) {
      SubDirRecord r = Read(h);
      EXPECT_EQ(r.SubDirLevel, 1);
      EXPECT_STREQ(r.SubDirPath, r.SubDirName);
      EXPECT_EQ(r.SubDirExists[0], 1);
      EXPECT_EQ(r.SubDirExists[1], 0);
      EXPECT_EQ(r.SubDirTime[0], 7u);
      EXPECT_EQ(r.FirstChild, 0u);
    }
  }
}

TEST_F(SubDirsTest, NamesAndPathsOfEachSide) {
  // 8.3 names are kept lower case for the path; full names keep their case
  // on each side, and a side where the directory is missing gets the path
  // it would be created under.
  ASSERT_EQ(Insert(Base(), Directory("PROJEC~1", "Projects Old", 5, 0x11), 0), ResultOk);
  MemHandle projects = Child(Base(), "Projects Old");
  // Neither the short name nor the case matches the first entry, yet both belong to one record.
  // That record keeps "projec~1" as its path name, while side 1 gets its own full name, time and
  // attributes.
  ASSERT_EQ(Insert(Base(), Directory("PROJEC~2", "PROJECTS OLD", 9, 0x12), 1), ResultOk);
  ASSERT_EQ(Insert(projects, Directory("SRC", "Src"), 0), ResultOk);

  SubDirRecord p = Read(projects);
  EXPECT_EQ(Children(Base()).size(), 1u);
  EXPECT_STREQ(p.SubDirName, "projec~1");
  EXPECT_STREQ(p.SubDirPath, "projec~1");
  EXPECT_STREQ(p.FullName[0], "Projects Old");
  EXPECT_STREQ(p.FullName[1], "PROJECTS OLD");
  EXPECT_STREQ(p.FullPath[1], "PROJECTS OLD");
  EXPECT_EQ(p.SubDirTime[0], 5u);
  EXPECT_EQ(p.SubDirTime[1], 9u);
  EXPECT_EQ(p.SubDirAttr[0], 0x11);
  EXPECT_EQ(p.SubDirAttr[1], 0x12);
  EXPECT_EQ(p.SubDirExists[0] + p.SubDirExists[1], 2);

  SubDirRecord src = Read(Child(projects, "Src"));
  EXPECT_EQ(src.SubDirLevel, 2);
  EXPECT_STREQ(src.SubDirPath, "projec~1\\src");
  EXPECT_STREQ(src.FullPath[0], "Projects Old\\Src");
  // Side 1 has no such directory, so its path joins the parent's side 1 spelling to the name known
  // from side 0.
  EXPECT_STREQ(src.FullPath[1], "PROJECTS OLD\\Src");
  EXPECT_EQ(src.SubDirExists[1], 0);
}

TEST_F(SubDirsTest, EntriesPairByFullNameOnly) {
  struct Case {
    const char* name;
    DirEntry first, second;
    // Compared with FullName[0]. A paired record shows the spelling inserted first, which is why
    // "Docs" followed by "docs" expects "Docs".
    std::vector<std::string> fullNamesSide1;  // the records, in list order
  };
  const Case cases[] = {
      {"same name", Directory("A"), Directory("A"), {"A"}},
      {"case differs", Directory("DOCS", "Docs"), Directory("DOCS", "docs"), {"Docs"}},
      {"short names differ", Directory("LONGNA~1", "Long Name"),
       Directory("LONGNA~2", "Long Name"), {"Long Name"}},
      {"same short name, two long names", Directory("LONGNA~1", "Long Name B"),
       Directory("LONGNA~1", "Long Name A"), {"Long Name A", "Long Name B"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(ResetSubDirs(nullptr, task_), ResultOk);
    ASSERT_EQ(Insert(Base(), c.first, 0), ResultOk);
    ASSERT_EQ(Insert(Base(), c.second, 1), ResultOk);
    std::vector<std::string> names;
    for (MemHandle h : Children(Base())) names.push_back(Read(h).FullName[0]);
    EXPECT_EQ(names, c.fullNamesSide1);
    ExpectChainConsistent(Base());
    // One expected name means the two entries were paired, so both sides must exist. With two
    // names, each record must exist on exactly one side.
    if (c.fullNamesSide1.size() == 1) {
      SubDirRecord r = Read(Children(Base())[0]);
      EXPECT_EQ(r.SubDirExists[0], 1);
      EXPECT_EQ(r.SubDirExists[1], 1);
      EXPECT_STREQ(r.FullName[1], c.second.FullName);
    } else {
      for (MemHandle h : Children(Base())) {
        SubDirRecord r = Read(h);
        EXPECT_EQ(r.SubDirExists[0] + r.SubDirExists[1], 1) << r.FullName[0];
      }
    }
  }
}

TEST_F(SubDirsTest, SiblingsFollowCompareListNames) {
  // Names whose order by the system's comparison is not byte order: case,
  // punctuation, digits, accented letters and other scripts in UTF-8, one
  // 8.3 name for two long names.
  const DirEntry entries[] = {
      Directory("AB-C", "ab-c"),       Directory("ABC", "abc"),
      Directory("A_B", "a_b"),         Directory("A~1", "A long one"),
      Directory("A~10", "A longest one"), Directory("A~2", "A longer one"),
      Directory("$A", "$a"),           Directory("~A", "~a"),
      Directory("-A", "-a"),           Directory("A10", "a10"),
      Directory("A2", "a2"),           Directory("ETE~1", "\xC3\x89t\xC3\xA9"),
      Directory("9F6B~1", "\xD0\x9F\xD0\xB0\xD0\xBF\xD0\xBA\xD0\xB0"),
      Directory("65E5~1", "\xE6\x97\xA5\xE8\xA8\x98"),
      Directory("ETE", "Ete"),         Directory("F", "f"),
      Directory("LONGNA~1", "Long Name B"), Directory("LONGNA~1", "Long Name A"),
  };
  // Sibling records keep lower-case 8.3 names.
  struct Expected {
    std::string name, upperFull, full;
  };
  std::vector<Expected> expected;
  for (const DirEntry& e : entries) {
    Expected x{e.ShortName, e.FullName, e.FullName};
    // Both conversions work in the string's own buffer, so the length of the string stays that of
    // the name it was copied from.
    LowerCaseText(x.name.data());
    UpperCaseText(x.upperFull.data());
    expected.push_back(x);
  }
  std::sort(expected.begin(), expected.end(),
            [](const Expected& a, const Expected& b) {
              // The expected order is taken from CompareListNames itself, not from a fixed list,
              // so the test asks whether the sibling chain agrees with that comparison. It needs
              // each full name as stored and in upper case.
              return CompareListNames(a.full.c_str(), a.upperFull.c_str(),
                                      b.full.c_str(), b.upperFull.c_str()) < 0;
            });
  for (bool reversed : {false, true}) {
    SCOPED_TRACE(reversed ? "inserted in reverse" : "inserted as listed");
    ASSERT_EQ(ResetSubDirs(nullptr, task_), ResultOk);
    // Declared inside the loop because the reset has just replaced the records that an index from
    // the previous pass was used with.
    SubDirNameIndex index;
    for (std::size_t i = 0; i < std::size(entries); ++i) {
      // In the reversed pass the first of the 18 entries inserted is number 17, the last one
      // listed.
      const DirEntry& e = entries[reversed ? std::size(entries) - 1 - i : i];
      ASSERT_EQ(Insert(Base(), e, 0, &index), ResultOk) << e.FullName;
    }
    // Tree 2 through a fresh index over the chain as it stands.
    SubDirNameIndex fresh;
    for (const DirEntry& e : entries) {
      ASSERT_EQ(Insert(Base(), e, 1, &fresh), ResultOk) << e.FullName;
    }
    std::vector<MemHandle> children = Children(Base());
    // The count must not grow after the second round of insertions: every side 1 entry has to find
    // its side 0 record.
    ASSERT_EQ(children.size(), expected.size());
    for (std::size_t i = 0; i < children.size(); ++i) {
      SubDirRecord r = Read(children[i]);
      EXPECT_EQ(r.SubDirName, expected[i].name) << i;
      // The full name is needed to tell the two "longna~1" records apart, since their 8.3 names
      // are equal.
      EXPECT_EQ(r.FullName[1], expected[i].full) << i;
      EXPECT_EQ(r.SubDirExists[0] + r.SubDirExists[1], 2) << i;
    }
    ExpectChainConsistent(Base());
  }
}

TEST_F(SubDirsTest, PreOrderWalkAndHigherLevels) {
  Build({"b", "a", "a\\x", "a\\z", "a\\x\\y", "b\\w"});
  std::vector<std::string> walked;
  MemHandle h = Base();
  // Six directories need seven steps, the last giving 0. The limit turns links that run in a
  // circle into a failed comparison instead of an endless loop. The base is stepped past before
  // the first read, so it is not in the list.
  for (int guard = 0; guard < 20; ++guard) {
    ASSERT_EQ(NextSubDir(nullptr, &h), ResultOk);
    if (h == 0) break;
    walked.push_back(Read(h).SubDirPath);
  }
  EXPECT_EQ(walked, (std::vector<std::string>{"a", "a\\x", "a\\x\\y", "a\\z",
                                              "b", "b\\w"}));

  struct Case {
    const char* path;
    const char* parentPath;
    std::uint16_t level;
    // Tells whether the ancestor, not the record asked about, is the last of its siblings. "a\z"
    // is the last child of "a" but expects false, because "a" is followed by "b". The base has no
    // siblings and counts as last; asked about itself, it is its own ancestor at level 0.
    bool isLast;
  };
  const Case cases[] = {
      {"a\\x", "a", 1, false},   {"a\\z", "a", 1, false},
      {"a\\x\\y", "a\\x", 2, false}, {"a", "", 0, true},
      {"b", "", 0, true},        {"b\\w", "b", 1, true},
      {"", "", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    MemHandle ancestor = 99;
    // Starts as the opposite of the expected value, as level starts at 99, so an output that is
    // never written fails the check.
    bool isLast = !c.isLast;
    std::uint16_t level = 99;
    ASSERT_EQ(GetNextHigherLevelSubDir(nullptr, Find(c.path), &ancestor, &isLast, &level),
              ResultOk);
    EXPECT_EQ(ancestor, Find(c.parentPath));
    EXPECT_EQ(level, c.level);
    EXPECT_EQ(isLast, c.isLast);
  }

  // The record after a subtree, asked of its last record.
  struct After {
    const char* path;
    const char* next;  // nullptr: none
  };
  // From "a\x\y" the next record is the sibling of its parent, and from "a\z" it is the sibling of
  // "a". Above "b\w" no level has a further sibling, so the result is 0.
  const After afters[] = {{"a\\x\\y", "a\\z"}, {"a\\z", "b"}, {"b\\w", nullptr}};
  for (const After& a : afters) {
    SCOPED_TRACE(a.path);
    MemHandle handle = Find(a.path);
    SubDirRecord r = Read(handle);
    MemHandle next = 99;
    ASSERT_EQ(FindParentSubDirLink(nullptr, handle, &r, &next), ResultOk);
    EXPECT_EQ(next, a.next ? Find(a.next) : 0u);
  }
  EXPECT_TRUE(responder.Messages().empty());
}

TEST_F(SubDirsTest, ClearingFreesEveryRecordWithoutALeak) {
  // A bare base, then a bushy tree: afterwards only the task block is left.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    if (round == 1) Build({"m", "c", "c\\p", "c\\q", "c\\q\\r", "z", "z\\k", "a"});
    ASSERT_EQ(ClearSubDirList(nullptr, task_), ResultOk);
    EXPECT_EQ(task_->BaseSubDir, 0u);
    // The one block above the baseline is the task block, which stays allocated until TearDown.
    EXPECT_EQ(memory_testing::LiveBlockCount(), baseline_ + 1);
    // Clearing a task without a tree does nothing.
    EXPECT_EQ(ClearSubDirList(nullptr, task_), ResultOk);
    // Gives the next round its base record, and after the last round leaves one for TearDown to
    // clear.
    ASSERT_EQ(ResetSubDirs(nullptr, task_), ResultOk);
  }
  EXPECT_TRUE(responder.Messages().empty());
}

// One whose path does not fit is listed and marked, with no path, never a
// cut one, that anything could read or write.
TEST_F(SubDirsTest, APathThatDoesNotFitIsKeptWithoutAPath) {
  std::string longName(200, 'n');
  ASSERT_EQ(Insert(Base(), Directory("LONG~1", longName.c_str()), 0), ResultOk);
  MemHandle parent = Child(Base(), longName.c_str());
  // 200 + 1 + 59 characters fill MAX_PATH, leaving no room for the zero.
  std::string tooLong(MAX_PATH - 201, 'm');
  ASSERT_EQ(Insert(parent, Directory("M~1", tooLong.c_str()), 0), ResultOk);
  const MemHandle unfit = Child(parent, tooLong.c_str());
  ASSERT_NE(unfit, 0u);
  // The first pass sees the record on side 0 only, the second after side 1 has been paired with
  // it. The handle stays valid because pairing adds no new record.
  for (int pairing = 0; pairing < 2; ++pairing) {
    SCOPED_TRACE(pairing);
    if (pairing == 1) {
      ASSERT_EQ(Insert(parent, Directory("M~1", tooLong.c_str()), 1), ResultOk);
    }
    const SubDirRecord r = Read(unfit);
    EXPECT_FALSE(SubDirPathFits(&r));
    EXPECT_STREQ(r.SubDirPath, "");
    EXPECT_STREQ(r.FullName[0], tooLong.c_str());
    for (int side = 0; side < 2; ++side) {
      EXPECT_STREQ(r.FullPath[side], "");
      // The error is set just for sides where the directory exists: side 0 in the first pass, both
      // in the second.
      EXPECT_EQ(r.SubDirError[side], side <= pairing ? SubDirDiskError : 0);
      // Filled beforehand so that the empty result shows that JoinSidePath cleared the buffer even
      // though it stopped.
      char joined[MAX_PATH] = "x";
      EXPECT_EQ(JoinSidePath(nullptr, task_, &r, side, "", joined, sizeof joined),
                ResultStop);
      EXPECT_STREQ(joined, "");
    }
  }
  // One character less fits.
  tooLong.pop_back();
  // Now 200 + 1 + 58 characters make 259, which is MAX_PATH - 1 and leaves room for the zero.
  ASSERT_EQ(Insert(parent, Directory("M~2", tooLong.c_str()), 0), ResultOk);
  const SubDirRecord fitting = Read(Child(parent, tooLong.c_str()));
  EXPECT_EQ(std::strlen(fitting.FullPath[0]), MAX_PATH - 1u);
  EXPECT_TRUE(SubDirPathFits(&fitting));
  EXPECT_EQ(fitting.SubDirError[0], 0);
  EXPECT_TRUE(responder.Messages().empty());
}

TEST_F(SubDirsTest, AllocationFailureLeavesTheTreeAsItWas) {
  Build({"a", "c"});
  // Armed after Build, whose own insertions would otherwise use up the failure. The name "b"
  // belongs between "a" and "c", where a half-made link would damage the chain on either side.
  memory_testing::FailNthAllocation(1);
  EXPECT_EQ(Insert(Base(), Directory("b"), 0), ResultNoMemory);
  ASSERT_EQ(responder.Messages().size(), 1u);
  EXPECT_EQ(responder.Messages()[0].text,
            "Internal memory allocation error.\rProcess cannot continue.\r\r"
            "Ref: InsertIntoSubDirList (4)");
  EXPECT_EQ(ChildNames(Base()), (std::vector<std::string>{"a", "c"}));
  ExpectChainConsistent(Base());
  // The same insertion succeeds afterwards.
  ASSERT_EQ(Insert(Base(), Directory("b"), 0), ResultOk);
  EXPECT_EQ(ChildNames(Base()), (std::vector<std::string>{"a", "b", "c"}));

  // A reset that cannot allocate its base leaves no tree, which can still be
  // cleared and reset.
  responder.Clear();
  memory_testing::FailNthAllocation(1);
  EXPECT_EQ(ResetSubDirs(nullptr, task_), ResultNoMemory);
  EXPECT_EQ(task_->BaseSubDir, 0u);
  EXPECT_EQ(responder.Messages().size(), 1u);
  // Only the task block remains, so the old tree was freed although its replacement could not be
  // allocated.
  EXPECT_EQ(memory_testing::LiveBlockCount(), baseline_ + 1);
  EXPECT_EQ(ResetSubDirs(nullptr, task_), ResultOk);
}

TEST_F(SubDirsTest, AnIndexFollowsTheParentItIsUsedWith) {
  // One index used under two parents in turn, and a fresh index over a chain
  // that already exists, both keep order and pairing right.
  Build({"p", "q"});
  MemHandle p = Child(Base(), "p");
  MemHandle q = Child(Base(), "q");
  SubDirNameIndex index;
  const char* names[] = {"k", "d", "t", "a"};
  for (const char* name : names) {
    // The parent changes with every call. An index still answering for "p" could take the new "k"
    // under "q" for one already present, and "q" would lack it.
    ASSERT_EQ(Insert(p, Directory(name), 0, &index), ResultOk);
    ASSERT_EQ(Insert(q, Directory(name), 1, &index), ResultOk);
  }
  SubDirNameIndex fresh;
  for (const char* name : names) ASSERT_EQ(Insert(p, Directory(name), 1, &fresh), ResultOk);
  const std::vector<std::string> sorted = {"a", "d", "k", "t"};
  EXPECT_EQ(ChildNames(p), sorted);
  EXPECT_EQ(ChildNames(q), sorted);
  ExpectChainConsistent(p);
  ExpectChainConsistent(q);
  // Only "p" received both sides. The records under "q" were inserted on side 1 alone.
  for (MemHandle h : Children(p)) {
    EXPECT_EQ(Read(h).SubDirExists[1], 1) << Read(h).SubDirName;
  }
}

TEST_F(SubDirsTest, ManySiblingsStaySortedAndPaired) {
  // Generated names in a scrambled order; tree 2 holds every third of them
  // plus names of its own.
  constexpr int kCount = 3000;
  auto nameOf = [](int i) {
    char name[13];
    // 7919 shares no factor with 3000, so the 3000 values of i give 3000 different names. The
    // first are D00000, D01919 and D00838.
    std::snprintf(name, sizeof name, "D%05d", (i * 7919) % kCount);
    return std::string(name);
  };
  SubDirNameIndex index;
  for (int i = 0; i < kCount; ++i) {
    ASSERT_EQ(Insert(Base(), Directory(nameOf(i).c_str()), 0, &index), ResultOk);
  }
  // Tree 2 starts with an emptied index, over a chain that already holds all 3000 records.
  index.Reset();
  int inTree2 = 0;
  // Takes i = 0, 3, 6 and so on up to 2997, so inTree2 ends at 1000.
  for (int i = 0; i < kCount; i += 3, ++inTree2) {
    ASSERT_EQ(Insert(Base(), Directory(nameOf(i).c_str()), 1, &index), ResultOk);
  }
  // These two names exist in tree 2 only and sort beyond the generated ones, one at each end of
  // the chain.
  ASSERT_EQ(Insert(Base(), Directory("E0"), 1, &index), ResultOk);
  ASSERT_EQ(Insert(Base(), Directory("C0"), 1, &index), ResultOk);

  std::vector<std::string> names = ChildNames(Base());
  ASSERT_EQ(names.size(), kCount + 2u);
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end(),
                             [](const std::string& a, const std::string& b) {
                               // Byte order is enough here, since the names are a lower-case
                               // letter followed by digits.
                               return std::strcmp(a.c_str(), b.c_str()) < 0;
                             }));
  EXPECT_EQ(names.front(), "c0");
  EXPECT_EQ(names.back(), "e0");
  int both = 0;
  for (MemHandle h : Children(Base())) {
    SubDirRecord r = Read(h);
    // Adds 1 for a record present on both sides. "c0" and "e0" add nothing, so the sum must equal
    // the number of shared names.
    both += r.SubDirExists[0] && r.SubDirExists[1];
  }
  EXPECT_EQ(both, inTree2);
  ExpectChainConsistent(Base());
}

}  // namespace
