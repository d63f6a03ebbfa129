/*
 * Table-driven tests for three checks: file names, directory paths and directory masks. Each row
 * pairs an input with one expected result, and a TEST_P body hands the input to the validator and
 * compares. Some inputs break several rules at once, so the tables also fix the order in which the
 * rules are tried. A separate test puts single characters through the file name check.
 */
#include "services/names.h"

#include <gtest/gtest.h>

#include <string>

#include "resources/resource.h"

namespace {

struct FileNameCase {
  const char* name;
  // Decides about * and ?: *.TXT gives ResultOk with true and IDS_ERR_FILENAME_CHAR with false.
  bool wildcards;
  Result expected;
};

class FileNameTest : public testing::TestWithParam<FileNameCase> {};

TEST_P(FileNameTest, GivesTheFirstRuleThatApplies) {
  const FileNameCase& c = GetParam();
  EXPECT_EQ(ValidateFileName(c.name, c.wildcards), c.expected)
      << "name \"" << c.name << "\" wildcards " << c.wildcards;
}

// ABCDEFGHIJ.TXT has 14 characters and is too long as a whole; ABCDEFGHI.TX has 12, passes that
// check and fails on the nine before its stop. With no stop at all, nine characters give
// IDS_ERR_FILENAME_EIGHT. The name ".." also has an empty first part, but its two stops are
// reported first.
INSTANTIATE_TEST_SUITE_P(
    Names, FileNameTest,
    testing::Values(
        FileNameCase{"*.TXT", true, ResultOk},
        FileNameCase{"README.ME", true, ResultOk},
        FileNameCase{"ABCDEFGH.TXT", false, ResultOk},
        FileNameCase{"ABCDEFGH", false, ResultOk},
        FileNameCase{"A.", false, ResultOk},
        FileNameCase{"ABCDEFGHIJ.TXT", true, IDS_ERR_FILENAME_TOO_LONG},
        // Too long wins over every later rule.
        FileNameCase{"A.B.C.D.E.F.G.", true, IDS_ERR_FILENAME_TOO_LONG},
        FileNameCase{"", true, IDS_ERR_FILENAME_EMPTY},
        FileNameCase{"ABCDEFGHI", true, IDS_ERR_FILENAME_EIGHT},
        FileNameCase{"AB.C.D", true, IDS_ERR_FILENAME_STOPS},
        FileNameCase{"..", true, IDS_ERR_FILENAME_STOPS},
        FileNameCase{"ABCDEFGHI.TX", true, IDS_ERR_FILENAME_FIRST_LONG},
        FileNameCase{".TXT", true, IDS_ERR_FILENAME_FIRST_EMPTY},
        FileNameCase{"A.TEXT", true, IDS_ERR_FILENAME_SECOND_LONG},
        FileNameCase{"A B", true, IDS_ERR_FILENAME_CHAR},
        FileNameCase{"A\\B", true, IDS_ERR_FILENAME_CHAR},
        FileNameCase{"A:B", true, IDS_ERR_FILENAME_CHAR},
        FileNameCase{"{A}.TXT", true, IDS_ERR_FILENAME_CHAR},
        FileNameCase{"*.TXT", false, IDS_ERR_FILENAME_CHAR},
        FileNameCase{"A?.TXT", false, IDS_ERR_FILENAME_CHAR}));

TEST(FileNameCharacters, EveryCharacterOfTheSetIsRefusedAndLettersPass) {
  // Iterating a std::string leaves out the literal's closing zero, which would otherwise cut the
  // tested name down to "A".
  for (char c : std::string(" <>=|/[],:;\\+{}")) {
    const std::string name = std::string("A") + c + "B.TXT";
    EXPECT_EQ(ValidateFileName(name.c_str(), true), IDS_ERR_FILENAME_CHAR) << name;
  }
  for (char c : std::string("_-$~!#%&'()@^`09")) {
    const std::string name = std::string("A") + c + "B.TXT";
    EXPECT_EQ(ValidateFileName(name.c_str(), false), ResultOk) << name;
  }
}

struct DirectoryCase {
  const char* path;
  Result expected;
};

class DirectoryNameTest : public testing::TestWithParam<DirectoryCase> {};

TEST_P(DirectoryNameTest, GivesTheFirstRuleThatApplies) {
  const DirectoryCase& c = GetParam();
  EXPECT_EQ(ValidateDirectoryName(c.path), c.expected) << c.path;
}

// Looser than the file name rules: longname1.txt has nine characters before its stop and .abc has
// none, yet both pass. A bare "c:" counts as empty, not as badly formed.
INSTANTIATE_TEST_SUITE_P(
    Directories, DirectoryNameTest,
    testing::Values(
        DirectoryCase{"c:\\", ResultOk},
        DirectoryCase{"c:\\data", ResultOk},
        DirectoryCase{"Z:\\DATA\\OLD.1\\X", ResultOk},
        DirectoryCase{"c:\\longname1.txt", ResultOk},
        DirectoryCase{"c:\\.abc", ResultOk},
        DirectoryCase{"", IDS_ERR_DIR_EMPTY},
        DirectoryCase{"c:", IDS_ERR_DIR_EMPTY},
        DirectoryCase{"1:\\data", IDS_ERR_DIR_FORMAT},
        DirectoryCase{"cc\\data", IDS_ERR_DIR_FORMAT},
        DirectoryCase{"c:/data", IDS_ERR_DIR_FORMAT},
        DirectoryCase{"c:\\my data", IDS_ERR_DIR_CHAR},
        DirectoryCase{"c:\\*", IDS_ERR_DIR_CHAR},
        // An invalid character is found before a doubled backslash.
        DirectoryCase{"c:\\\\a?", IDS_ERR_DIR_CHAR},
        DirectoryCase{"c:\\\\data", IDS_ERR_DIR_FORMAT},
        DirectoryCase{"c:\\data\\\\x", IDS_ERR_DIR_FORMAT},
        DirectoryCase{"c:\\verylongname", IDS_ERR_DIR_FORMAT},
        DirectoryCase{"c:\\data\\verylongname", IDS_ERR_DIR_FORMAT},
        DirectoryCase{"c:\\a.b.c", IDS_ERR_DIR_FORMAT},
        DirectoryCase{"c:\\data.text", IDS_ERR_DIR_FORMAT},
        DirectoryCase{"c:\\ok\\ok.txt\\toolong.text", IDS_ERR_DIR_FORMAT}));

struct MaskCase {
  // Owns its text because the long masks are built at run time; a pointer to such a temporary
  // would dangle.
  std::string mask;
  Result expected;
};

class DirMaskTest : public testing::TestWithParam<MaskCase> {};

TEST_P(DirMaskTest, GivesTheFirstRuleThatApplies) {
  const MaskCase& c = GetParam();
  EXPECT_EQ(ValidateDirMask(c.mask.c_str()), c.expected) << c.mask;
}

// The row starting with "c:" has 2 + 65 = 67 characters, so length is reported ahead of the colon.
// The drive error goes to a letter, colon and backslash together; c:sub gets the character error.
INSTANTIATE_TEST_SUITE_P(
    Masks, DirMaskTest,
    testing::Values(
        MaskCase{"SUB\\*", ResultOk},
        MaskCase{"*", ResultOk},
        MaskCase{"A.B\\?X*\\C", ResultOk},
        MaskCase{std::string(66, 'A'), ResultOk},
        MaskCase{std::string(67, 'A'), IDS_ERR_DIR_MASK_TOO_LONG},
        MaskCase{"c:" + std::string(65, 'A'), IDS_ERR_DIR_MASK_TOO_LONG},
        MaskCase{"", ResultMaskRejected},
        MaskCase{"c:\\sub", IDS_ERR_DIR_MASK_DRIVE},
        MaskCase{"c:\\", IDS_ERR_DIR_MASK_DRIVE},
        MaskCase{"c:sub", IDS_ERR_DIR_MASK_CHAR},
        MaskCase{"SUB:X", IDS_ERR_DIR_MASK_CHAR},
        MaskCase{"A B", IDS_ERR_DIR_MASK_CHAR},
        MaskCase{"\"SUB\"", IDS_ERR_DIR_MASK_CHAR},
        MaskCase{"SUB!", IDS_ERR_DIR_MASK_CHAR},
        MaskCase{"SUB/X", IDS_ERR_DIR_MASK_CHAR}));

}  // namespace
