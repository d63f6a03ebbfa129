/*
 * Checks two bounded string copies against a buffer filled with 'x', so that both the resulting
 * text and the bytes past the stated size can be compared. CopyCut shortens what does not fit, at
 * a character boundary; CopyWhole answers false and leaves an empty string instead. Table rows
 * drive the main cases, and single tests add zero room, an unterminated source and a copy onto
 * itself.
 */
#include "services/textcopy.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct CutCase {
  const char* text;
  // Counts the terminating zero: "abcd" with 4 keeps "abc". Rows must stay within 1 to 16, as the
  // test reads dest back as a string and dest holds 16 bytes.
  std::size_t destSize;
  const char* expected;
};

class CopyCutTest : public testing::TestWithParam<CutCase> {};

TEST_P(CopyCutTest, KeepsWhatFitsAndNoHalfCharacter) {
  const CutCase& c = GetParam();
  char dest[16];
  std::memset(dest, 'x', sizeof dest);
  CopyCut(dest, c.destSize, c.text);
  EXPECT_STREQ(dest, c.expected) << "size " << c.destSize;
  // Nothing past the buffer it was given.
  for (std::size_t k = c.destSize; k < sizeof dest; ++k) EXPECT_EQ(dest[k], 'x');
}

INSTANTIATE_TEST_SUITE_P(
    Texts, CopyCutTest,
    testing::Values(
        CutCase{"abc", 4, "abc"},
        CutCase{"abcd", 4, "abc"},
        CutCase{"", 4, ""},
        CutCase{nullptr, 4, ""},
        CutCase{"abcd", 1, ""},
        // "\xC3\xA9" is one character of two bytes, "\xE6\x97\xA5" one of
        // three: a cut never keeps the first bytes of either alone.
        CutCase{"ab\xC3\xA9", 4, "ab"},
        CutCase{"ab\xC3\xA9", 5, "ab\xC3\xA9"},
        CutCase{"a\xE6\x97\xA5z", 4, "a"},
        CutCase{"a\xE6\x97\xA5z", 5, "a\xE6\x97\xA5"}));

TEST(CopyCutTest, WritesNothingIntoNoRoom) {
  char dest[2] = {'x', 'x'};
  CopyCut(dest, 0, "abc");
  EXPECT_EQ(dest[0], 'x');
}

struct WholeCase {
  const char* path;
  std::size_t destSize;
  // "c:\a\bc" is 7 characters and its zero, so it just fits in 8; one character more is refused.
  bool fits;
  const char* expected;
};

class CopyWholeTest : public testing::TestWithParam<WholeCase> {};

TEST_P(CopyWholeTest, CopiesThePathWholeOrLeavesNothing) {
  const WholeCase& c = GetParam();
  char dest[16];
  std::memset(dest, 'x', sizeof dest);
  EXPECT_EQ(CopyWhole(dest, c.destSize, c.path), c.fits) << "size " << c.destSize;
  EXPECT_STREQ(dest, c.expected);
  for (std::size_t k = c.destSize; k < sizeof dest; ++k) EXPECT_EQ(dest[k], 'x');
}

INSTANTIATE_TEST_SUITE_P(
    Paths, CopyWholeTest,
    testing::Values(WholeCase{"c:\\a\\b", 8, true, "c:\\a\\b"},
                    WholeCase{"c:\\a\\bc", 8, true, "c:\\a\\bc"},
                    WholeCase{"c:\\a\\bcd", 8, false, ""},
                    WholeCase{"", 1, true, ""},
                    WholeCase{nullptr, 4, true, ""},
                    WholeCase{"c:\\\xC3\xA9", 5, false, ""}));

TEST(CopyWholeTest, ReadsNoFurtherThanTheRoomItHas) {
  // A source without its terminating zero within the room is refused
  // before anything past that room is read.
  const char unterminated[4] = {'a', 'b', 'c', 'd'};
  char dest[4];
  EXPECT_FALSE(CopyWhole(dest, unterminated));
  EXPECT_STREQ(dest, "");
}

TEST(CopyWholeTest, MayCopyOntoItself) {
  char path[16] = "c:\\data";
  // Source and destination are one buffer, so clearing the destination before reading would lose
  // the path.
  EXPECT_TRUE(CopyWhole(path, sizeof path, path));
  EXPECT_STREQ(path, "c:\\data");
}

}  // namespace
