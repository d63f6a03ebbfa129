#include "services/paths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// ---- Joining ----

struct JoinCase {
  const char* dir;
  const char* subDir;
  const char* name;
  const char* expected;
};

class JoinPathTest : public testing::TestWithParam<JoinCase> {};

TEST_P(JoinPathTest, AddsOneBackslashWhereNeeded) {
  const JoinCase& c = GetParam();
  char dest[MAX_PATH] = "garbage";
  ASSERT_TRUE(JoinPath(dest, sizeof dest, c.dir, c.subDir, c.name));
  EXPECT_STREQ(dest, c.expected);
}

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

TEST(JoinPathLimits, FitsExactlyOrFailsWithAnEmptyDestination) {
  const char expected[] = "c:\\data\\sub\\x.txt";
  char dest[sizeof expected + 4];
  ASSERT_TRUE(JoinPath(dest, sizeof expected, "c:\\data", "sub", "x.txt"));
  EXPECT_STREQ(dest, expected);

  // One byte short: refused, and no cut path is left behind.
  std::memset(dest, 'x', sizeof dest);
  EXPECT_FALSE(JoinPath(dest, sizeof expected - 1, "c:\\data", "sub", "x.txt"));
  EXPECT_STREQ(dest, "");
  EXPECT_EQ(dest[1], 'x') << "wrote past the size it was given";
}

TEST(JoinPathLimits, JoinsIntoItsOwnFirstPart) {
  char dest[16] = "c:\\data";
  ASSERT_TRUE(JoinPath(dest, sizeof dest, dest, "sub", "x"));
  EXPECT_STREQ(dest, "c:\\data\\sub\\x");
  EXPECT_FALSE(JoinPath(dest, sizeof dest, dest, "longer", "name"));
  EXPECT_STREQ(dest, "");
}

// ---- Full paths (cases that need no drive's current directory) ----

struct FullCase {
  const char* path;
  const char* current;
  const char* expected;
};

class MakeFullPathTest : public testing::TestWithParam<FullCase> {};

TEST_P(MakeFullPathTest, NamesTheSameDirectory) {
  const FullCase& c = GetParam();
  char dest[MAX_PATH] = "garbage";
  ASSERT_TRUE(MakeFullPath(dest, sizeof dest, c.path, c.current));
  EXPECT_STREQ(dest, c.expected) << c.path << " from " << c.current;
}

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
    std::memset(dest, 'x', sizeof dest);
    EXPECT_FALSE(MakeFullPath(dest, sizeof expected - 1, c.path, c.current))
        << c.path;
    EXPECT_STREQ(dest, "") << c.path;
    EXPECT_EQ(dest[sizeof expected - 1], 'x') << "wrote past the size: " << c.path;
  }
}

// ---- Parents, roots, drive numbers ----

TEST(PathTexts, ParentDirectory) {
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
  char small[4];
  EXPECT_FALSE(ParentDirectory("c:\\data\\x", small, sizeof small));
}

TEST(PathTexts, RootsAndDriveNumbers) {
  struct Case {
    const char* path;
    bool root;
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

class ShortenPathTest : public testing::Test {
 protected:
  void SetUp() override {
    dc_ = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc_, nullptr);
    SelectObject(dc_, GetStockObject(SYSTEM_FONT));
  }
  void TearDown() override { DeleteDC(dc_); }

  int Width(const std::string& text) const {
    SIZE size{};
    GetTextExtentPoint32A(dc_, text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
  }
  std::string Shorten(const std::string& path, int width) const {
    char buffer[MAX_PATH];
    std::strcpy(buffer, path.c_str());
    ShortenPath(dc_, width, buffer);
    return buffer;
  }

  HDC dc_ = nullptr;
};

TEST_F(ShortenPathTest, LeavesAPathThatFitsOrHasNoRoom) {
  const std::string path = "c:\\data\\report.txt";
  EXPECT_EQ(Shorten(path, Width(path)), path);
  EXPECT_EQ(Shorten(path, 0), path);
  EXPECT_EQ(Shorten(path, -5), path);
  EXPECT_EQ(Shorten("", 10), "");
}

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
    EXPECT_EQ(Shorten(keep, 1), keep);
  }
  // "\abc\" is as long as the marker that takes its place.
  EXPECT_EQ(Shorten("c:\\abc\\report.txt", 1), "c:\\...\\report.txt");
}

}  // namespace
