/*
 * Checks the helpers that pack dates, build, read, compare and remove directory trees, map drives
 * and provide scratch directories. A tree test describes its entries as a Tree value, has MakeTree
 * put them on disk under the fixture's scratch directory, and then reads them back with ReadTree
 * or compares them with SameTrees or TreeIs. Dates are checked against the system's own packing,
 * and attributes against what the system reports. Tests share no state on disk, since the
 * fixture's ScratchDir lives only as long as one test. Checks that would make later lines
 * meaningless are ASSERTs, which end the test.
 */
#include "support/trees.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>

#include "services/datetime.h"
#include "services/filesystem.h"

namespace {

// GoogleTest builds a new fixture for each test, so each starts with its own scratch directory,
// and the member's destructor runs after the test body.
class TreesTest : public testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so no test works with paths below a
  // directory that could not be made.
  void SetUp() override { ASSERT_TRUE(scratch.Ok()) << scratch.Error(); }
  ScratchDir scratch;
};

// Day of the week and milliseconds stay zero. No range check is made, which lets tests pass years
// such as 1975 that the packed form cannot hold.
SYSTEMTIME Local(int year, int month, int day, int hour, int minute, int second) {
  SYSTEMTIME time{};
  time.wYear = static_cast<WORD>(year);
  time.wMonth = static_cast<WORD>(month);
  time.wDay = static_cast<WORD>(day);
  time.wHour = static_cast<WORD>(hour);
  time.wMinute = static_cast<WORD>(minute);
  time.wSecond = static_cast<WORD>(second);
  return time;
}

// The packed form as the system itself forms it; natively, as the
// program's own date services do.
PackedDateTime SystemPacked(const SYSTEMTIME& time) {
#ifdef _WIN32
  FILETIME file;
  WORD date = 0;
  WORD clock = 0;
  // Zero stands for a failed conversion. It cannot be mistaken for a real date, because a packed
  // date has a month and a day of at least 1.
  if (!SystemTimeToFileTime(&time, &file) || !FileTimeToDosDateTime(&file, &date, &clock))
    return 0;
  // The cast comes before the shift: a WORD would be promoted to int, and from 2044 on the date's
  // top bit would be shifted into the sign.
  return (static_cast<PackedDateTime>(date) << 16) | clock;
#else
  // Both records are filled by position with the smallest unit first: day, month, year, then
  // second, minute, hour.
  return PackDateTime(
      DateRecord{static_cast<std::int16_t>(time.wDay), static_cast<std::int16_t>(time.wMonth),
                 static_cast<std::int16_t>(time.wYear)},
      TimeRecord{static_cast<std::int16_t>(time.wSecond),
                 static_cast<std::int16_t>(time.wMinute),
                 static_cast<std::int16_t>(time.wHour)});
#endif
}

TEST(PackDateTest, AgreesWithTheSystemAndClampsOutsideItsRange) {
  // The first and last entries are the ends of the packed range, and 2024-02-29 is a leap day. The
  // odd seconds, 59 and 3, show the rounding down.
  const SYSTEMTIME inRange[] = {
      Local(1980, 1, 1, 0, 0, 0),   Local(1994, 3, 1, 12, 30, 58),
      Local(1999, 12, 31, 23, 59, 59), Local(2024, 2, 29, 7, 5, 3),
      Local(2107, 12, 31, 23, 59, 58)};
  for (const SYSTEMTIME& time : inRange) {
    PackedDateTime packed = PackDate(time);
    EXPECT_EQ(packed, SystemPacked(time)) << DateText(packed);
    SYSTEMTIME back = UnpackDate(packed);
    EXPECT_EQ(PackDate(back), packed);
    // The packed form counts seconds in twos, so 59 comes back as 58 and 3 as 2.
    EXPECT_EQ(back.wSecond, time.wSecond / 2 * 2);
  }
  // A date before the range becomes its very first moment and one after it the very last. Month,
  // day and hour of the original are not carried over.
  EXPECT_EQ(PackDate(Local(1975, 6, 1, 8, 0, 0)), SystemPacked(Local(1980, 1, 1, 0, 0, 0)));
  EXPECT_EQ(PackDate(Local(2150, 6, 1, 8, 0, 0)),
            SystemPacked(Local(2107, 12, 31, 23, 59, 58)));
  EXPECT_EQ(DateText(PackDate(1994, 3, 1, 12, 30, 58)), "1994-03-01 12:30:58");
}

TEST_F(TreesTest, TreeReadsBackAsMade) {
  std::string base = scratch.Path("ONE");
  // The dates given have even seconds, so packing loses nothing. "Sub Dir" and "deeper" are not
  // listed and exist only as parents of inner.bin. Its content needs an explicit length, since it
  // begins with a NUL that would otherwise end the string at once.
  const Tree made = {
      File("README.TXT", "short name, plain").At(PackDate(1994, 3, 1, 12, 0, 0)),
      File("A rather long file name.text", "long").At(PackDate(2003, 7, 4, 9, 15, 20)),
      File("MixedCase.Doc", "case kept").WithAttr(AttrArchive),
      File("ro.txt", "r").WithAttr(AttrReadOnly),
      File("hidden.sys", "h").WithAttr(AttrHidden | AttrSystem),
      File("all.dat", "rhsa").WithAttr(AttrReadOnly | AttrHidden | AttrSystem | AttrArchive),
      File("empty.txt"),
      File("Sub Dir\\deeper\\inner.bin", std::string("\0\1\2\3", 4)),
      File("padded.bin", "head").OfSize(100000),
      Dir("Empty Dir").At(PackDate(2001, 1, 2, 3, 4, 6)),
      Dir("HIDDIR").WithAttr(AttrHidden),
  };
  ASSERT_TRUE(MakeTree(base, made));

  Tree read;
  ASSERT_TRUE(ReadTree(base, &read));
  // CompareDirTime is added so that the date given to "Empty Dir" takes part in the comparison as
  // well.
  EXPECT_TRUE(SameTree(made, read, CompareDefault | CompareDirTime));

  // Parents come before their children, and the reader agrees with what
  // the system says of single entries.
  std::vector<std::string> paths;
  for (const TreeEntry& entry : read) paths.push_back(entry.path);
  // Gives the position in reading order. An absent path gives paths.size(), which is above each
  // real index, so a missing parent fails the order checks below.
  auto at = [&](const std::string& path) {
    return std::find(paths.begin(), paths.end(), path) - paths.begin();
  };
  EXPECT_LT(at("Sub Dir"), at("Sub Dir\\deeper"));
  EXPECT_LT(at("Sub Dir\\deeper"), at("Sub Dir\\deeper\\inner.bin"));
  for (const TreeEntry& entry : read) {
#ifdef _WIN32
    WIN32_FILE_ATTRIBUTE_DATA data;
    ASSERT_TRUE(GetFileAttributesExA((base + "\\" + entry.path).c_str(),
                                     GetFileExInfoStandard, &data))
        << entry.path;
    // The system also reports bits such as the directory flag. The mask leaves just the four
    // attributes that a tree entry is compared by.
    EXPECT_EQ(entry.attr, data.dwFileAttributes & (AttrReadOnly | AttrHidden |
                                                   AttrSystem | AttrArchive))
        << entry.path;
    if (!entry.directory) {
      // The low half of the size is enough here, as the largest file of this tree has 100000
      // bytes.
      EXPECT_EQ(entry.size, data.nFileSizeLow) << entry.path;
    }
#else
    // Natively the program's own layer reads the attributes as Wine keeps
    // them, which is how these were written.
    std::uint8_t attr = 0;
    ASSERT_TRUE(GetFileAttributeByte((base + "\\" + entry.path).c_str(), &attr))
        << entry.path;
    EXPECT_EQ(entry.attr, attr & (AttrReadOnly | AttrHidden | AttrSystem | AttrArchive))
        << entry.path;
    continue;  // Linux disks keep no 8.3 names
#endif
    if (entry.path == "A rather long file name.text") {
      EXPECT_FALSE(entry.shortName.empty());
      // An 8.3 name has at most 8 + 1 + 3 = 12 characters and no spaces.
      EXPECT_LE(entry.shortName.size(), 12u);
      EXPECT_EQ(entry.shortName.find(' '), std::string::npos);
    }
  }
}

TEST_F(TreesTest, DatesOutsideThePackedRangeAreMadeExactlyAndReadClamped) {
  std::string base = scratch.Path("OLD");
  const SYSTEMTIME old = Local(1975, 6, 1, 8, 0, 0);
  const SYSTEMTIME late = Local(2150, 6, 1, 8, 0, 0);
  ASSERT_TRUE(MakeTree(base, {File("old.txt", "o").At(old), File("late.txt", "l").At(late)}));
  Tree read;
  ASSERT_TRUE(ReadTree(base, &read));
  ASSERT_EQ(read.size(), 2u);
  for (const TreeEntry& entry : read) {
    const SYSTEMTIME& want = entry.path == "old.txt" ? old : late;
    // The exact time keeps the real year, while the packed time is clamped: 1975 reads as the
    // start of 1980 and 2150 as the end of 2107.
    EXPECT_EQ(entry.exactTime.wYear, want.wYear) << entry.path;
    EXPECT_EQ(entry.time, PackDate(want)) << entry.path;
  }
}

TEST_F(TreesTest, FilesOver4GiBKeepTheirSizeWithoutBeingRead) {
  // 5 GiB + 3 is 5368709123 bytes. Cut to 32 bits it would be 1073741827, so a size that lost its
  // upper half cannot pass.
  const std::uint64_t size = (5ull << 30) + 3;
  std::string base = scratch.Path("BIG");
  ASSERT_TRUE(MakeTree(base, {File("huge.bin", "start").OfSize(size)}));
  Tree read;
  ASSERT_TRUE(ReadTree(base, &read));
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].size, size);
  EXPECT_FALSE(read[0].contentKnown);
  EXPECT_TRUE(TreeIs(base, {File("huge.bin", "start").OfSize(size)}));
  // With the content unknown, the size alone must tell the trees apart, even by a single byte.
  EXPECT_FALSE(TreeIs(base, {File("huge.bin", "start").OfSize(size - 1)}));
}

// One change to a copy of the original tree, together with how the comparison must report it.
struct Mutation {
  const char* name;
  std::function<void(Tree*)> change;
  const char* reported;   // words the failure must hold
  unsigned blindTo;       // comparison bits that hide the change, or 0
};

// Returns a reference so that the caller can change the entry in place. The match is exact in
// case. When nothing matches, the failure is recorded and the first entry returned, so the tree
// must not be empty.
TreeEntry& Find(Tree* tree, const std::string& path) {
  for (TreeEntry& entry : *tree)
    if (entry.path == path) return entry;
  ADD_FAILURE() << "no " << path;
  return tree->front();
}

TEST_F(TreesTest, ComparisonNamesEveryDifference) {
  const Tree original = {
      File("Keep.txt", "same").At(PackDate(1995, 5, 5, 5, 5, 4)),
      File("sub\\Change me.txt", "abcdef").At(PackDate(1996, 6, 6, 6, 6, 6)),
      Dir("empty"),
  };
  // The bits in blindTo must cover the whole effect of a change: appending "g" alters both size
  // and content, so both are named. The date moves from second 4 to 6, the smallest step the
  // packed form can show. Zero marks changes that no bit is expected to hide.
  const Mutation mutations[] = {
      {"one byte", [](Tree* t) { Find(t, "sub\\Change me.txt").content[3] = 'X'; },
       "\"sub\\Change me.txt\": content differs from byte 3", CompareContent},
      {"size", [](Tree* t) { Find(t, "sub\\Change me.txt").content += "g"; },
       "\"sub\\Change me.txt\": size 7, expected 6", CompareSize | CompareContent},
      {"date", [](Tree* t) { Find(t, "Keep.txt").time = PackDate(1995, 5, 5, 5, 5, 6); },
       "\"Keep.txt\": date 1995-05-05 05:05:06, expected 1995-05-05 05:05:04", CompareTime},
      {"attributes", [](Tree* t) { Find(t, "Keep.txt").attr = AttrReadOnly | AttrHidden; },
       "\"Keep.txt\": attributes RH, expected none", CompareAttr},
      {"missing", [](Tree* t) { t->erase(t->begin()); }, "\"Keep.txt\": missing", 0},
      {"extra", [](Tree* t) { t->push_back(File("sub\\new.txt", "n")); },
       "\"sub\\new.txt\": not expected", 0},
      {"name case", [](Tree* t) { Find(t, "Keep.txt").path = "KEEP.TXT"; },
       "\"KEEP.TXT\": name case differs, expected \"Keep.txt\"", 0},
      {"file for directory",
       [](Tree* t) { Find(t, "empty") = File("empty", ""); },
       "\"empty\": is a file, expected a directory", 0},
  };
  ASSERT_TRUE(MakeTree(scratch.Path("A"), original));
  int number = 0;
  for (const Mutation& mutation : mutations) {
    SCOPED_TRACE(mutation.name);
    // Starts from the original again, so that changes do not add up from one mutation to the next.
    Tree changed = original;
    mutation.change(&changed);
    // Tree A is made once and stays as it is; the changed trees go to B1, B2 and so on.
    std::string other = scratch.Path("B" + std::to_string(++number));
    ASSERT_TRUE(RemoveTree(other));
    ASSERT_TRUE(MakeTree(other, changed));
    testing::AssertionResult same = SameTrees(scratch.Path("A"), other);
    ASSERT_FALSE(same);
    EXPECT_NE(std::string(same.message()).find(mutation.reported), std::string::npos)
        << same.message();
    if (mutation.blindTo) {
      // With the named bits switched off the trees must count as equal, which proves that the
      // change caused no second, unintended difference.
      EXPECT_TRUE(SameTrees(scratch.Path("A"), other, CompareDefault & ~mutation.blindTo));
    }
    EXPECT_TRUE(TreeIs(other, changed));
  }
}

TEST_F(TreesTest, RemovalTakesReadOnlyHiddenAndSystemEntries) {
  std::string base = scratch.Path("GONE");
  // Windows refuses to delete a read-only file or directory, so removal has to deal with the
  // attributes first. "rodir" is given attributes of its own and also holds a read-only file.
  ASSERT_TRUE(MakeTree(base, {
      File("ro.txt", "r").WithAttr(AttrReadOnly),
      File("in\\hs.txt", "h").WithAttr(AttrHidden | AttrSystem),
      File("rodir\\inside.txt", "i").WithAttr(AttrReadOnly),
      Dir("rodir").WithAttr(AttrReadOnly | AttrHidden),
  }));
  ASSERT_TRUE(PathExists(base + "\\rodir\\inside.txt"));
  EXPECT_TRUE(RemoveTree(base));
  EXPECT_FALSE(PathExists(base));
  EXPECT_TRUE(RemoveTree(base)) << "nothing left is no failure";
}

// Linux removes a file that is open.
#ifdef _WIN32
TEST_F(TreesTest, RemovalFailsOnAFileStillOpenAndNamesIt) {
  std::string path = scratch.Path("OPEN\\held.txt");
  ASSERT_TRUE(WriteFileText(path, "held"));
  // Sharing allows reading but not deletion, so the file cannot be deleted as long as this handle
  // is open.
  HANDLE held = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  testing::AssertionResult removed = RemoveTree(scratch.Path("OPEN"));
  // Closed before the first ASSERT, which may leave the test; a handle still open would also stop
  // the scratch directory from being removed.
  CloseHandle(held);
  ASSERT_FALSE(removed);
  EXPECT_NE(std::string(removed.message()).find(path), std::string::npos)
      << removed.message();
  EXPECT_TRUE(RemoveTree(scratch.Path("OPEN")));
}
#endif

TEST_F(TreesTest, AMappedDriveReachesItsDirectoryUntilItGoes) {
  std::string target = scratch.Path("DRIVEQ");
  {
    // The letter is given in lower case here and in upper case below; both mean the same drive,
    // and Root() answers in upper case.
    MappedDrive drive('q', target);
    ASSERT_TRUE(drive.Ok()) << drive.Error();
    EXPECT_EQ(drive.Root(), "Q:");
    bool directory = false;
    EXPECT_TRUE(DiskExists("Q:\\", &directory) && directory);
    ASSERT_TRUE(MakeTree("Q:\\TREE", {File("Long name on Q.txt", "q")}));
    // Written through the drive and read through the directory behind it, which shows that both
    // lead to the same place.
    EXPECT_TRUE(TreeIs(target + "\\TREE", {File("Long name on Q.txt", "q")}));
    MappedDrive again('Q', scratch.Path("OTHER"));
    EXPECT_FALSE(again.Ok());
    EXPECT_THAT(again.Error(), testing::HasSubstr("Q: is already in use"));
  }
  // The inner scope has ended and the mapping with it, but the files written through it remain in
  // the target directory.
  EXPECT_FALSE(DiskExists("Q:\\"));
  EXPECT_TRUE(PathExists(target + "\\TREE\\Long name on Q.txt"));
}

TEST(ScratchDirTest, EachIsItsOwnShortPathAndGoesWithItsObject) {
  std::string first;
  {
    ScratchDir one;
    ScratchDir two;
    ASSERT_TRUE(one.Ok() && two.Ok()) << one.Error() << two.Error();
    EXPECT_NE(one.Path(), two.Path());
    // rfind with position 0 can match only at the start, so this asks whether the path begins with
    // the scratch root.
    EXPECT_EQ(one.Path().rfind(ScratchRoot() + "\\", 0), 0u);
#ifdef _WIN32
    // Every part is a valid 8.3 name, so the path is its own short form.
    char shortPath[MAX_PATH];
    ASSERT_GT(GetShortPathNameA(one.Path().c_str(), shortPath, sizeof shortPath), 0u);
    EXPECT_STREQ(shortPath, one.Path().c_str());
#endif
    // The two names and the separators take 18 characters, which leaves at most 47 for the scratch
    // path itself.
    EXPECT_LT(one.Path("ABCDEFGH\\ABCDEFGH").size(), 66u);
    ASSERT_TRUE(WriteFileText(one.Path("X\\file.txt"), "content"));
    bool ok = false;
    EXPECT_EQ(ReadFileText(one.Path("X\\file.txt"), &ok), "content");
    EXPECT_TRUE(ok);
    first = one.Path();
  }
  EXPECT_FALSE(PathExists(first));
  // Starts as true, so the check below passes only if ReadFileText itself reports the failure.
  bool ok = true;
  EXPECT_EQ(ReadFileText(first + "\\X\\file.txt", &ok), "");
  EXPECT_FALSE(ok);
}

}  // namespace
