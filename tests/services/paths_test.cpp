/*
 * Checks joining, resolving and shortening path texts, then the routines that probe and create
 * directories on disk. The text tests are tables of inputs and results, and they also pin what the
 * destination holds after a refusal. The shortening tests measure with a real device context, so
 * their widths come from the font and not from fixed numbers. The disk tests share a fixture that
 * puts C: and Z: at known directories, records messages and supplies answers to them, and injects
 * file-system failures. Many of them capture the drive state before a call and compare it
 * afterwards, because the routines must not leave the user somewhere else.
 */
#include "services/paths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "services/filesystem.h"
#include "support/message_responder.h"
#include "support/trees.h"

namespace {

// ---- Joining ----

struct JoinCase {
  // The three parts in the order JoinPath takes them; any of them may be empty, and an empty part
  // adds no backslash.
  const char* dir;
  const char* subDir;
  const char* name;
  const char* expected;
};

class JoinPathTest : public testing::TestWithParam<JoinCase> {};

// The destination starts with other text, so the all-empty case passes only if JoinPath really
// writes an empty string.
TEST_P(JoinPathTest, AddsOneBackslashWhereNeeded) {
  const JoinCase& c = GetParam();
  char dest[MAX_PATH] = "garbage";
  ASSERT_TRUE(JoinPath(dest, sizeof dest, c.dir, c.subDir, c.name));
  EXPECT_STREQ(dest, c.expected);
}

// A backslash is added only where neither side has one: "c:\" with "data" gains none, "c:\data"
// with "sub" gains one, and "\sub" or "sub\" brings its own. An empty last part leaves no trailing
// backslash, so "c:\" and "data" give "c:\data".
INSTANTIATE_TEST_SUITE_P(
    Parts, JoinPathTest,
    testing::Values(JoinCase{"c:\\data", "", "sub\\x", "c:\\data\\sub\\x"},
                    JoinCase{"", "", "sub", "sub"},
                    JoinCase{"c:\\", "data", "", "c:\\data"},
                    JoinCase{"c:\\", "data", "x.txt", "c:\\data\\x.txt"},
                    JoinCase{"c:\\data", "\\sub", "x", "c:\\data\\sub\\x"},
                    JoinCase{"c:\\data", "sub\\", "x", "c:\\data\\sub\\x"},
                    JoinCase{"", "sub", "x", "sub\\x"},
                    JoinCase{"c:\\data", "", "", "c:\\data"},
                    JoinCase{"", "", "", ""}));

// The expected path has 17 characters, so a size of 18 with the terminator is the smallest that
// works and 17 must be refused. The buffer itself is four bytes larger than the path needs.
TEST(JoinPathLimits, FitsExactlyOrFailsWithAnEmptyDestination) {
  const char expected[] = "c:\\data\\sub\\x.txt";
  char dest[sizeof expected + 4];
  ASSERT_TRUE(JoinPath(dest, sizeof expected, "c:\\data", "sub", "x.txt"));
  EXPECT_STREQ(dest, expected);

  // One byte short: refused, and no cut path is left behind.
  std::memset(dest, 'x', sizeof dest);
  EXPECT_FALSE(JoinPath(dest, sizeof expected - 1, "c:\\data", "sub", "x.txt"));
  // A refusal still terminates the destination, so a caller that ignores the result sees an empty
  // path and not a shortened one that names something else.
  EXPECT_STREQ(dest, "");
  // Only the first byte may change on a refusal; the fill right after the terminator shows that no
  // part was copied before the length was found too great.
  EXPECT_EQ(dest[1], 'x') << "wrote past the size it was given";
}

// The destination may also be the first part, so JoinPath must not clear or overwrite it before
// reading it. The first join gives 13 characters, which fit in 16 bytes. The second would need 25,
// and its refusal empties the buffer, which means the caller's original directory is lost too.
TEST(JoinPathLimits, JoinsIntoItsOwnFirstPart) {
  char dest[16] = "c:\\data";
  ASSERT_TRUE(JoinPath(dest, sizeof dest, dest, "sub", "x"));
  EXPECT_STREQ(dest, "c:\\data\\sub\\x");
  EXPECT_FALSE(JoinPath(dest, sizeof dest, dest, "longer", "name"));
  EXPECT_STREQ(dest, "");
}

// ---- Full paths (cases that need no drive's current directory) ----

struct FullCase {
  // The path to resolve, the directory it is resolved against, and the full path wanted. A path
  // with its own drive and root, such as "d:\w\v", ignores the second.
  const char* path;
  const char* current;
  const char* expected;
};

class MakeFullPathTest : public testing::TestWithParam<FullCase> {};

// The result must be the exact text, not just an equivalent path, so a trailing backslash or a
// leftover "." fails the comparison.
TEST_P(MakeFullPathTest, NamesTheSameDirectory) {
  const FullCase& c = GetParam();
  char dest[MAX_PATH] = "garbage";
  ASSERT_TRUE(MakeFullPath(dest, sizeof dest, c.path, c.current));
  EXPECT_STREQ(dest, c.expected) << c.path << " from " << c.current;
}

// A leading backslash keeps only the drive of the current directory: "\y" from "c:\a\b" is "c:\y".
// Each ".." takes one level off before the rest is added, so "..\..\x\y" from "c:\a\b\c" becomes
// "c:\a" and then "c:\a\x\y". A trailing backslash is dropped except at a root, where "c:\" needs
// it.
INSTANTIATE_TEST_SUITE_P(
    Relative, MakeFullPathTest,
    testing::Values(FullCase{"..\\x", "c:\\a\\b", "c:\\a\\x"},
                    FullCase{"..", "c:\\a\\b", "c:\\a"},
                    FullCase{"\\y", "c:\\a\\b", "c:\\y"},
                    FullCase{"\\y\\", "c:\\a\\b", "c:\\y"},
                    FullCase{"\\", "c:\\a\\b", "c:\\"},
                    FullCase{"z", "c:\\a\\b", "c:\\a\\b\\z"},
                    FullCase{"z\\", "c:\\a\\b", "c:\\a\\b\\z"},
                    FullCase{"z", "c:\\", "c:\\z"},
                    FullCase{"..", "c:\\a", "c:\\"},
                    FullCase{"..\\..", "c:\\a\\b\\c", "c:\\a"},
                    FullCase{"..\\..\\x\\y", "c:\\a\\b\\c", "c:\\a\\x\\y"},
                    FullCase{".", "c:\\a\\b", "c:\\a\\b"},
                    FullCase{".", "c:\\", "c:\\"},
                    FullCase{".\\x", "c:\\a", "c:\\a\\x"},
                    FullCase{".\\x", "c:\\", "c:\\x"},
                    FullCase{"d:\\w\\v", "c:\\a", "d:\\w\\v"},
                    FullCase{"d:\\", "c:\\a", "d:\\"}));

// Going up past the root stays at the root: the result is still a full path.
INSTANTIATE_TEST_SUITE_P(
    AboveTheRoot, MakeFullPathTest,
    testing::Values(FullCase{"..", "c:\\", "c:\\"},
                    FullCase{"..\\..\\..", "c:\\a", "c:\\"},
                    FullCase{"..\\..\\x", "c:\\a", "c:\\x"},
                    FullCase{"..\\", "c:\\", "c:\\"}));

// The expected path has 11 characters and fits exactly in 12 bytes. The loop then offers 11 bytes
// to several forms that all resolve to that same path, because a relative, rooted, parent, dot or
// full path could each have its own length check.
TEST(MakeFullPathLimits, RefusesAResultThatDoesNotFit) {
  const char expected[] = "c:\\a\\b\\name";
  char dest[sizeof expected + 4];
  ASSERT_TRUE(MakeFullPath(dest, sizeof expected, "name", "c:\\a\\b"));
  EXPECT_STREQ(dest, expected);

  struct Case {
    const char* path;
    const char* current;
  };
  // Each result is one character longer than the destination holds.
  for (const Case& c : {Case{"name", "c:\\a\\b"}, Case{"\\a\\b\\name", "c:\\x"},
                        Case{"..\\b\\name", "c:\\a\\q"}, Case{".\\b\\name", "c:\\a"},
                        Case{"c:\\a\\b\\name", "d:\\"}}) {
    // Filled anew for each case, so the guard byte checked below cannot be left over from an
    // earlier pass.
    std::memset(dest, 'x', sizeof dest);
    EXPECT_FALSE(MakeFullPath(dest, sizeof expected - 1, c.path, c.current))
        << c.path;
    EXPECT_STREQ(dest, "") << c.path;
    // Index 11 is the first byte beyond the 11 offered, so the fill there must survive.
    EXPECT_EQ(dest[sizeof expected - 1], 'x') << "wrote past the size: " << c.path;
  }
}

// ---- Parents, roots, drive numbers ----

TEST(PathTexts, ParentDirectory) {
  // The parent of "c:\data" is "c:\" with its backslash, since "c:" alone would mean the drive's
  // current directory. A root is its own parent, so a loop that climbs must stop at the root and
  // not wait for a failure.
  struct Case {
    const char* path;
    const char* expected;
  };
  for (const Case& c : {Case{"c:\\data\\x", "c:\\data"}, Case{"c:\\data", "c:\\"},
                        Case{"c:\\", "c:\\"}, Case{"c:\\a\\b\\c.txt", "c:\\a\\b"}}) {
    char dest[MAX_PATH];
    ASSERT_TRUE(ParentDirectory(c.path, dest, sizeof dest)) << c.path;
    EXPECT_STREQ(dest, c.expected) << c.path;
  }
  // The parent "c:\data" needs 8 bytes with its terminator, twice what is offered here.
  char small[4];
  EXPECT_FALSE(ParentDirectory("c:\\data\\x", small, sizeof small));
}

// A root is exactly a letter, a colon and one backslash: "c:", "b:/" and "c:\\" with two
// backslashes are not. DriveNumber looks only at the letter, in either case, and adds the base:
// "c" gives 2 with base 0 and 3 with base 1.
TEST(PathTexts, RootsAndDriveNumbers) {
  struct Case {
    const char* path;
    bool root;
    // The drive's number when A: counts as 0; the check with base 1 expects one more.
    int base0;
  };
  for (const Case& c : {Case{"c:\\", true, 2}, Case{"A:\\", true, 0},
                        Case{"z:\\x", false, 25}, Case{"c:", false, 2},
                        Case{"b:/", false, 1}, Case{"c:\\\\", false, 2}}) {
    EXPECT_EQ(IsRootDirectory(c.path), c.root) << c.path;
    EXPECT_EQ(DriveNumber(c.path, 0), c.base0) << c.path;
    EXPECT_EQ(DriveNumber(c.path, 1), c.base0 + 1) << c.path;
  }
}

// ---- Shortening for display ----

// A device context is the Windows build's alone.
#ifdef _WIN32
class ShortenPathTest : public testing::Test {
 protected:
  // A memory device context needs no window. The stock font is selected so that Width and
  // ShortenPath measure the same text with the same font.
  void SetUp() override {
    dc_ = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc_, nullptr);
    SelectObject(dc_, GetStockObject(SYSTEM_FONT));
  }
  // The selected font is a stock object, which needs no deletion, so only the context is released.
  void TearDown() override { DeleteDC(dc_); }

  // Gives the width in the units ShortenPath is handed, so the tests can ask for a limit that fits
  // a text exactly.
  int Width(const std::string& text) const {
    SIZE size{};
    GetTextExtentPoint32A(dc_, text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
  }
  // ShortenPath edits its buffer in place, so it works on a copy and the caller's path stays
  // available for comparison. The path and its terminator must fit in MAX_PATH.
  std::string Shorten(const std::string& path, int width) const {
    char buffer[MAX_PATH];
    std::strcpy(buffer, path.c_str());
    ShortenPath(dc_, width, buffer);
    return buffer;
  }

  HDC dc_ = nullptr;
};

// A width equal to the text's own still counts as fitting. Zero and negative widths leave the path
// alone instead of cutting it to the shortest form.
TEST_F(ShortenPathTest, LeavesAPathThatFitsOrHasNoRoom) {
  const std::string path = "c:\\data\\report.txt";
  EXPECT_EQ(Shorten(path, Width(path)), path);
  EXPECT_EQ(Shorten(path, 0), path);
  EXPECT_EQ(Shorten(path, -5), path);
  EXPECT_EQ(Shorten("", 10), "");
}

// Components are dropped from the left, just after the drive, and replaced by one marker. The two
// cases form a chain: the narrower result of the first is the fitted result of the second, so each
// lost unit of width costs exactly one more component.
TEST_F(ShortenPathTest, KeepsTheDriveAndAsManyLastComponentsAsFit) {
  const std::string path = "c:\\first\\second\\third\\report.txt";
  struct Case {
    std::string fitted;  // the result when the width is exactly its own
    std::string narrower;  // the result one unit narrower
  };
  for (const Case& c :
       {Case{"c:\\...\\second\\third\\report.txt", "c:\\...\\third\\report.txt"},
        Case{"c:\\...\\third\\report.txt", "c:\\...\\report.txt"}}) {
    const int width = Width(c.fitted);
    // If the full path already fitted this width it would come back unchanged, and the checks
    // below would say nothing about shortening.
    ASSERT_LT(width, Width(path));
    EXPECT_EQ(Shorten(path, width), c.fitted);
    EXPECT_EQ(Shorten(path, width - 1), c.narrower);
  }
}

TEST_F(ShortenPathTest, NeverLongerThanTheTextItStartedFrom) {
  // Too narrow even for the last component: the drive, the marker and the
  // last component, and never more characters than before.
  const std::string path = "c:\\first\\second\\report.txt";
  EXPECT_EQ(Shorten(path, 1), "c:\\...\\report.txt");

  // Dropping "ab\" would lengthen the text, so nothing is cut.
  for (const std::string& keep : {std::string("c:\\ab\\report.txt"),
                                  std::string("c:\\verylongname.txt")}) {
    // The first path has 16 characters and "c:\...\report.txt" would have 17. The second has no
    // directory between the drive and the name, so there is nothing for the marker to replace.
    EXPECT_EQ(Shorten(keep, 1), keep);
  }
  // "\abc\" is as long as the marker that takes its place.
  EXPECT_EQ(Shorten("c:\\abc\\report.txt", 1), "c:\\...\\report.txt");
}

#endif

// ---- Drives and directories on disk ----

// Drive numbers as the file-system layer counts them.
constexpr int DriveC = 3;
// A: counts as 1 here, so these are the numbers DriveNumber gives with base 1.
constexpr int DriveZ = 26;

// A failed read becomes a text that no path equals, so it shows up in a comparison instead of
// leaving the buffer's undefined contents to be read.
std::string DriveDirectory(int drive) {
  char dir[MAX_PATH];
  return GetDriveDirectory(drive, dir, sizeof dir) ? dir : "(unreadable)";
}

// False both for a missing path and for a file, since DiskExists alone would accept a file.
bool IsDirectory(const std::string& path) {
  bool directory = false;
  return DiskExists(path, &directory) && directory;
}

// A letter that names no drive in this prefix.
char MissingDriveLetter() {
  // Tries Y down to E. Z is left out because the scratch directory lives there, and letters up to
  // D are passed over. The null character means that all of the letters tried exist, so callers
  // must check for it.
  for (char letter = 'Y'; letter > 'D'; --letter) {
    if (!DiskExists(std::string(1, letter) + ":\\")) return letter;
  }
  return '\0';
}

// Puts C: and Z: at known directories with a chosen drive current, and
// checks afterwards that a routine left all three as they were.
class DiskTest : public testing::Test {
 protected:
  // The drive and both directories are saved before either ChangeDirectory call, because TearDown
  // puts back what was read here. The tree built is a directory A holding a subdirectory B and a
  // file F.TXT, and the tests count on just these names.
  void SetUp() override {
    ASSERT_TRUE(scratch_.Ok()) << scratch_.Error();
    savedDrive_ = GetCurrentDrive();
    savedC_ = DriveDirectory(DriveC);
    savedZ_ = DriveDirectory(DriveZ);
    ASSERT_TRUE(MakeTree(scratch_.Path(), {Dir("A\\B"), File("A\\F.TXT", "x")}));
    ASSERT_TRUE(ChangeDirectory("C:\\windows"));
    ASSERT_TRUE(ChangeDirectory(scratch_.Path().c_str()));
  }
  // Faults go first, or one that a test armed and never used could fail the directory changes that
  // follow. The drive is set last, so it ends as saved whatever the directory changes did. All
  // this happens before scratch_ is destroyed, so Z: has left that directory by then.
  void TearDown() override {
    filesystem_testing::ClearFaults();
    ChangeDirectory(savedC_.c_str());
    ChangeDirectory(savedZ_.c_str());
    SetCurrentDrive(savedDrive_);
  }

  // The state every test starts from, with `drive` current.
  struct State {
    // The current drive, numbered from 1 for A:.
    int drive;
    std::string c, z;
  };
  State Capture() const {
    return {GetCurrentDrive(), DriveDirectory(DriveC), DriveDirectory(DriveZ)};
  }
  // Compares the drive and the two directories one by one, so a failure names the one that moved;
  // the text passed in says after which call.
  void ExpectUnchanged(const State& before, const std::string& what) const {
    const State after = Capture();
    EXPECT_EQ(after.drive, before.drive) << what;
    EXPECT_EQ(after.c, before.c) << what;
    EXPECT_EQ(after.z, before.z) << what;
  }

  // The directory that Z: stands in during a test, empty until SetUp builds the tree in it.
  ScratchDir scratch_;
  // Takes the place of a user at message boxes: it records what was shown and returns the answers
  // that a test queued.
  MessageResponder responder_;
  int savedDrive_ = 0;
  std::string savedC_, savedZ_;
};

// A file and a path under a missing parent both count as no directory, without any message. The
// whole table runs once with C: current and once with Z:, since a routine could restore the
// current drive correctly and still leave the other one's directory changed.
TEST_F(DiskTest, TestDirectoryTellsDirectoriesApartAndRestoresEveryDrive) {
  struct Case {
    std::string path;
    Result expected;
  };
  const std::vector<Case> cases = {
      {scratch_.Path("A"), ResultDirExists},
      {scratch_.Path("A\\B"), ResultDirExists},
      {"Z:\\", ResultDirExists},
      {"C:\\windows\\system32", ResultDirExists},
      {"c:\\", ResultDirExists},
      {scratch_.Path("A\\NONE"), ResultNoDir},
      {scratch_.Path("NONE\\B"), ResultNoDir},
      {scratch_.Path("A\\F.TXT"), ResultNoDir},
      {"C:\\NOSUCH\\DIR", ResultNoDir},
  };
  for (int current : {DriveC, DriveZ}) {
    ASSERT_TRUE(SetCurrentDrive(current));
    const State before = Capture();
    // If Z: did not start in the scratch directory, an unchanged state would prove little.
    ASSERT_EQ(before.z, scratch_.Path());
    for (const Case& c : cases) {
      EXPECT_EQ(TestDirectory(nullptr, c.path.c_str()), c.expected) << c.path;
      ExpectUnchanged(before, c.path);
    }
  }
  // The streamed text is evaluated only when the check fails, and then there is a first message to
  // show.
  EXPECT_TRUE(responder_.Messages().empty()) << responder_.Messages()[0].text;
}

// The same missing drive gives ResultNoDrive from TestDirectory but ResultDriveError from
// CreateDirectoryPath. In both cases the user is told once, with the same words, so the second
// routine must not add its own report.
TEST_F(DiskTest, AMissingDriveIsNamedOnceAndNothingMoves) {
  const char letter = MissingDriveLetter();
  ASSERT_NE(letter, '\0');
  const std::string path = std::string(1, letter) + ":\\DATA";
  const std::string message = std::string("Cannot find drive ") + letter + ":";
  const State before = Capture();

  EXPECT_EQ(TestDirectory(nullptr, path.c_str()), ResultNoDrive);
  ExpectUnchanged(before, "TestDirectory");
  ASSERT_EQ(responder_.Messages().size(), 1u);
  EXPECT_EQ(responder_.Messages()[0].text, message);
  EXPECT_EQ(responder_.Messages()[0].style & MB_ICONMASK, UINT(MB_ICONINFORMATION));

  // Without this the earlier message would still be in the list and the count below would be two.
  responder_.Clear();
  EXPECT_EQ(CreateDirectoryPath(nullptr, (path + "\\SUB").c_str()), ResultDriveError);
  ExpectUnchanged(before, "CreateDirectoryPath");
  ASSERT_EQ(responder_.Messages().size(), 1u);
  EXPECT_EQ(responder_.Messages()[0].text, message);
}

// The injected failure hits one directory change and is then used up. With IDRETRY the second
// attempt succeeds and finds the directory; with IDCANCEL the result is ResultNoDir, the same as
// for a missing directory.
TEST_F(DiskTest, ADiskThatIsNotReadyIsRetriedWhenTheUserAsks) {
  struct Case {
    int answer;
    Result expected;
  };
  for (const Case& c : {Case{IDRETRY, ResultDirExists}, Case{IDCANCEL, ResultNoDir}}) {
    responder_.Clear();
    const State before = Capture();
    // Armed only after the state has been captured, so the failure is left for the call under
    // test.
    filesystem_testing::FailNthCall(FsCall::ChangeDir, 1, ERROR_NOT_READY);
    responder_.Answer(c.answer);
    EXPECT_EQ(TestDirectory(nullptr, scratch_.Path("A").c_str()), c.expected);
    ExpectUnchanged(before, "after the answer");
    ASSERT_EQ(responder_.Messages().size(), 1u);
    EXPECT_EQ(responder_.Messages()[0].style & MB_TYPEMASK, UINT(MB_RETRYCANCEL));
    EXPECT_NE(responder_.Messages()[0].text.find("drive Z:"), std::string::npos)
        << responder_.Messages()[0].text;
  }
}

// A and B exist already, so only C and D have to be made. The file in B would be gone if an
// existing level were removed and made again.
TEST_F(DiskTest, CreateDirectoryPathMakesOnlyTheMissingLevels) {
  const std::string path = scratch_.Path("A\\B\\C\\D");
  ASSERT_TRUE(WriteFileText(scratch_.Path("A\\B\\KEEP.TXT"), "kept"));
  const State before = Capture();

  EXPECT_EQ(CreateDirectoryPath(nullptr, path.c_str()), ResultOk);
  EXPECT_TRUE(responder_.Messages().empty());
  ExpectUnchanged(before, path);
  for (const char* dir : {"A\\B\\C", "A\\B\\C\\D"}) {
    EXPECT_TRUE(IsDirectory(scratch_.Path(dir))) << dir;
  }
  EXPECT_EQ(ReadFileText(scratch_.Path("A\\B\\KEEP.TXT")), "kept");

  // A path that exists already is left as it is.
  EXPECT_EQ(CreateDirectoryPath(nullptr, path.c_str()), ResultOk);
  // A root has no level to create, and that counts as success.
  EXPECT_EQ(CreateDirectoryPath(nullptr, "Z:\\"), ResultOk);
  EXPECT_TRUE(responder_.Messages().empty());
}

TEST_F(DiskTest, CreateDirectoryPathWorksFromTheTopAndStopsAtAFailure) {
  // The second level to make fails: the first exists, the one below does not.
  const std::string path = scratch_.Path("A\\B\\C\\D\\E");
  // A\B exists, so the first directory made is C and the second is D, which is the one that fails.
  filesystem_testing::FailNthCall(FsCall::MakeDir, 2, ERROR_ACCESS_DENIED);
  EXPECT_EQ(CreateDirectoryPath(nullptr, path.c_str()), ResultDriveError);
  // Levels made before the failure stay on disk; the routine does not undo them.
  EXPECT_TRUE(IsDirectory(scratch_.Path("A\\B\\C")));
  EXPECT_FALSE(PathExists(scratch_.Path("A\\B\\C\\D")));

  // The drive report first, then what could not be made, with the whole path.
  ASSERT_EQ(responder_.Messages().size(), 2u);
  const std::string& last = responder_.Messages()[1].text;
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(last.rfind("Unable to create the directory ", 0), 0u) << last;
  // D failed, but the message names the path the caller asked for, which ends in E and a full
  // stop.
  EXPECT_EQ(last.substr(last.size() - 3), "\\E.") << last;
  EXPECT_EQ(responder_.Messages()[1].style & MB_ICONMASK, UINT(MB_ICONEXCLAMATION));
}

// The first level, R1 or R2, meets the injected write protection. After a retry the same level is
// made, then X below it, and only the drive report has been shown. After a cancel nothing is made
// and the general failure message follows.
TEST_F(DiskTest, CreateDirectoryPathRetriesAWriteProtectedDisk) {
  struct Case {
    int answer;
    Result expected;
    bool made;
    std::size_t messages;  // the drive report, and 134 when the user gives up
  };
  for (const Case& c : {Case{IDRETRY, ResultOk, true, 1}, Case{IDCANCEL, ResultDriveError, false, 2}}) {
    responder_.Clear();
    // Separate names keep the cases apart: with a shared name the second would find its
    // directories already made, and the failure would never be reached.
    const std::string path = scratch_.Path(c.made ? "A\\R1\\X" : "A\\R2\\X");
    filesystem_testing::FailNthCall(FsCall::MakeDir, 1, ERROR_WRITE_PROTECT);
    responder_.Answer(c.answer);
    EXPECT_EQ(CreateDirectoryPath(nullptr, path.c_str()), c.expected) << path;
    EXPECT_EQ(IsDirectory(path), c.made) << path;
    ASSERT_EQ(responder_.Messages().size(), c.messages) << path;
    EXPECT_EQ(responder_.Messages()[0].style & MB_TYPEMASK, UINT(MB_RETRYCANCEL));
  }
}

// The last name alone has MAX_PATH characters, so the whole path cannot fit. A single message
// means that no drive report came first, and the tree must hold no directory with a cut name.
TEST_F(DiskTest, CreateDirectoryPathRefusesAPathLongerThanItsBuffer) {
  const std::string path = scratch_.Path("A\\") + std::string(MAX_PATH, 'N');
  EXPECT_EQ(CreateDirectoryPath(nullptr, path.c_str()), ResultDriveError);
  ASSERT_EQ(responder_.Messages().size(), 1u);
  EXPECT_EQ(responder_.Messages()[0].text.rfind("Unable to create the directory ", 0), 0u);
  Tree tree;
  ASSERT_TRUE(ReadTree(scratch_.Path("A"), &tree));
  EXPECT_EQ(tree.size(), 2u) << "only B and F.TXT are below A";
}

// A path with a drive letter but no backslash after the colon starts from that drive's own current
// directory. The letter keeps the case in which it was typed, hence the lower-case "z" put in
// front of the rest of the scratch path.
TEST_F(DiskTest, FullPathsFromADrivesOwnCurrentDirectory) {
  // Z:'s current directory is the scratch directory, C:'s is C:\windows,
  // whichever drive is current.
  const std::string z = scratch_.Path();
  struct Case {
    const char* path;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"z:A\\B", "z" + z.substr(1) + "\\A\\B"},
      {"z:", "z" + z.substr(1)},
      {"C:system32", "C:\\windows\\system32"}};
  for (int current : {DriveC, DriveZ}) {
    ASSERT_TRUE(SetCurrentDrive(current));
    for (const Case& c : cases) {
      char dest[MAX_PATH];
      // The directory passed in is on C: but must not be used even for "C:system32", which has to
      // come out below C:\windows.
      ASSERT_TRUE(MakeFullPath(dest, sizeof dest, c.path, "c:\\other")) << c.path;
      EXPECT_STREQ(dest, c.expected.c_str()) << c.path;
    }
  }
}

// A directory and an empty name both count as a missing file.
TEST_F(DiskTest, FileExistsAndChangeToDirectory) {
  EXPECT_EQ(FileExists(scratch_.Path("A\\F.TXT").c_str()), ResultOk);
  for (const std::string& missing :
       {scratch_.Path("A\\NONE.TXT"), scratch_.Path("A\\B"), std::string()}) {
    EXPECT_EQ(FileExists(missing.c_str()), ResultFileMissing) << missing;
  }

  // Starts on C:, so the check that follows proves ChangeToDirectory also switches the drive.
  ASSERT_TRUE(SetCurrentDrive(DriveC));
  EXPECT_TRUE(ChangeToDirectory(scratch_.Path("A\\B").c_str()));
  EXPECT_EQ(GetCurrentDrive(), DriveZ);
  EXPECT_EQ(DriveDirectory(DriveZ), scratch_.Path("A\\B"));

  EXPECT_FALSE(ChangeToDirectory(scratch_.Path("A\\NONE").c_str()));
  // A failed change leaves the drive where the last successful one put it.
  EXPECT_EQ(DriveDirectory(DriveZ), scratch_.Path("A\\B"));
}

}  // namespace
