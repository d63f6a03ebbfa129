// Real directory trees for tests: made on disk under Z:\tmp\, listed back
// and compared, then removed. Works on the platform directly (support/disk.h)
// so that a test of the program's own file-system layer does not test it
// with itself.
//
//   ScratchDir scratch;                       // Z:\tmp\DX1A2B3C\S1
//   ASSERT_TRUE(MakeTree(scratch.Path("ONE"), {
//       File("Readme.txt", "hello").At(PackDate(1994, 3, 1, 12, 0, 0)),
//       File("sub\\A long name.doc", "x").WithAttr(AttrReadOnly),
//       Dir("empty")}));
//   ... run the program ...
//   EXPECT_TRUE(SameTrees(scratch.Path("ONE"), scratch.Path("TWO")));
//
// MappedDrive gives a test a drive letter of its own for a second drive.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/packeddate.h"
#include "services/direntry.h"
#include "support/disk.h"

// The packed MS-DOS date-time of a local date and time (seconds in steps
// of two, as the packed form keeps them); dates before 1980 or after 2107
// are clamped into the packed range.
PackedDateTime PackDate(int year, int month, int day, int hour, int minute,
                        int second);
PackedDateTime PackDate(const SYSTEMTIME& time);
SYSTEMTIME UnpackDate(PackedDateTime time);
// "1994-03-01 12:00:00", for failure messages.
std::string DateText(PackedDateTime time);

// One entry of a tree, by its path below the tree's base ('\' between
// names, long names and any case allowed). Parent directories of an entry
// are made as needed.
struct TreeEntry {
  std::string path;
  bool directory = false;
  std::string content;
  // A size beyond the content: the file is extended to it with zeros
  // (sparse where the disk allows, so a file over 4 GiB costs nothing).
  std::uint64_t size = 0;
  // Local date and time of the last write; 0 leaves the time of making.
  PackedDateTime time = 0;
  // The same date with its full range and seconds, when it was given (or
  // read) as a SYSTEMTIME; dates outside the packed range are made with it
  // and `time` holds them clamped, as the program sees them.
  bool hasExactTime = false;
  SYSTEMTIME exactTime{};
  // MS-DOS attribute bits (AttrReadOnly, AttrHidden, AttrSystem,
  // AttrArchive); for a file 0 means none, not even the archive bit.
  std::uint8_t attr = 0;
  // False when ReadTree left a large file's content unread.
  bool contentKnown = true;
  // Filled in by ReadTree only: the entry's 8.3 name as the disk gives it
  // (empty when its own name is already 8.3).
  std::string shortName;

  TreeEntry& At(PackedDateTime when) { time = when; return *this; }
  TreeEntry& At(const SYSTEMTIME& local);
  TreeEntry& WithAttr(std::uint8_t bits) { attr = bits; return *this; }
  TreeEntry& OfSize(std::uint64_t bytes) { size = bytes; return *this; }
  std::uint64_t Size() const;
};

TreeEntry File(std::string path, std::string content = {});
TreeEntry Dir(std::string path);

using Tree = std::vector<TreeEntry>;

// Makes every entry of `entries` below `base` (which is made too). Files
// are written, then dates and attributes are set, directories last, so
// that making a child does not move its parent's date.
testing::AssertionResult MakeTree(const std::string& base, const Tree& entries);

struct ReadOptions {
  // Files up to this size have their content read; larger ones keep only
  // their size.
  std::uint64_t maxContent = 1 << 20;
};

// Lists everything below `base`, parents before children, names within a
// directory in case-insensitive order. Fails when `base` is missing or an
// entry cannot be read.
testing::AssertionResult ReadTree(const std::string& base, Tree* tree,
                                  ReadOptions options = {});

// What a comparison looks at. Names are always compared, their case too.
enum CompareBits : unsigned {
  CompareSize = 1,
  CompareContent = 2,
  CompareTime = 4,       // dates of files
  CompareAttr = 8,       // attributes of files and directories
  CompareDirTime = 16,   // dates of directories
  CompareDefault = CompareSize | CompareContent | CompareTime | CompareAttr,
};

// Whether the disk keeps a file's archive bit clear when told to. Wine's
// does not (every file shows it), so there comparisons leave that bit out.
bool ArchiveBitKept();

// Compares two listings; the failure names every path that differs and how.
testing::AssertionResult SameTree(const Tree& expected, const Tree& actual,
                                  unsigned what = CompareDefault);
// Compares the tree on disk with the entries it should hold. Entries made
// with time 0 are not compared by date.
testing::AssertionResult TreeIs(const std::string& base, const Tree& expected,
                                unsigned what = CompareDefault);
// Compares two trees on disk.
testing::AssertionResult SameTrees(const std::string& base1,
                                   const std::string& base2,
                                   unsigned what = CompareDefault);

// Removes `path` and all below it, read-only, hidden and system entries
// too. Succeeds when nothing is left, also when there was nothing.
testing::AssertionResult RemoveTree(const std::string& path);

// Small file helpers for tests that look at one file.
testing::AssertionResult WriteFileText(const std::string& path,
                                       const std::string& content);
// The whole content; "" with *ok false when the file cannot be read.
std::string ReadFileText(const std::string& path, bool* ok = nullptr);
bool PathExists(const std::string& path);

// A scratch directory for one test, removed with everything in it when the
// object goes. All of them live in one root per process, Z:\tmp\DXhhhhhh,
// claimed by creating it (so two processes, even of two Wine prefixes,
// never share one); the root goes when the process ends, and one a crashed
// process left goes a day later. Paths are 8.3 and short:
// Z:\tmp\DXhhhhhh\Sn.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  // False when the directory could not be made (the reason is in Error()).
  bool Ok() const { return ok_; }
  const std::string& Error() const { return error_; }
  // The directory itself, without a trailing backslash.
  const std::string& Path() const { return path_; }
  // A path below it: Path("ONE") is Z:\tmp\DXhhhhhh\Sn\ONE.
  std::string Path(const std::string& below) const;

 private:
  std::string path_;
  std::string error_;
  bool ok_ = false;
};

// A drive letter that names a directory for the object's lifetime, for
// tests that need trees on several drives. Under Wine the letter goes into
// the test prefix through Wine's mount manager (as its drive settings do),
// natively it is a DOS device. All tests of a build share the prefix and
// run at once, so each test file uses letters of its own; a letter already
// in use is refused.
class MappedDrive {
 public:
  MappedDrive(char letter, const std::string& directory);
  ~MappedDrive();
  MappedDrive(const MappedDrive&) = delete;
  MappedDrive& operator=(const MappedDrive&) = delete;

  bool Ok() const { return ok_; }
  const std::string& Error() const { return error_; }
  // "Q:"
  std::string Root() const { return std::string(1, letter_) + ":"; }

 private:
  char letter_;
  bool ok_ = false;
  std::string directory_;
  std::string error_;
};

// The per-process root (made on first use), or "" when it cannot be made.
const std::string& ScratchRoot();
