/*
 * Checks the validators for file names, directories and directory masks against tables of input
 * and expected result. Each table feeds one parameterised test, which passes the text to its
 * validator and compares the single Result that comes back: ResultOk, a string id naming the
 * error, or ResultMaskRejected for an empty mask. As only one result is returned, inputs that
 * break several rules also fix the order in which the rules are applied. A separate test goes
 * through the characters one by one.
 */
#include "services/names.h"

#include <gtest/gtest.h>

#include <string>

#include "resources/resource.h"

namespace {

struct FileNameCase {
  const char* name;
  // Lets * and ? through: "*.TXT" is ResultOk with true and IDS_ERR_FILENAME_CHAR with false.
  bool wildcards;
  Result expected;
};

class FileNameTest : public testing::TestWithParam<FileNameCase> {};

TEST_P(FileNameTest, GivesTheFirstRuleThatApplies) {
  const FileNameCase& c = GetParam();
  EXPECT_EQ(ValidateFileName(c.name, c.wildcards), c.expected)
      << "name \"" << c.name << "\" wildcards " << c.wildcards;
}

// The two sides of the length limit: 255 characters pass and 256 do not. FileNameCase holds only a
// pointer, so these strings must live as long as the tests; the pointer of a temporary would be
// left dangling.
const std::string kLongest(255, 'n');
const std::string kTooLong(256, 'n');

// A name of stops alone has its own error, while a leading or closing stop is accepted. The name
// with bytes above 0x7F guards against a signed char comparison that would take them for control
// characters such as the tab.
INSTANTIATE_TEST_SUITE_P(
    Names, FileNameTest,
    testing::Values(
        FileNameCase{"*.TXT", true, ResultOk},
        FileNameCase{"README.ME", true, ResultOk},
        FileNameCase{"ABCDEFGH.TXT", false, ResultOk},
        FileNameCase{"A.", false, ResultOk},
        // Long names as a long-name file system has them.
        FileNameCase{"*.JPEG", true, ResultOk},
        FileNameCase{"Quarterly report 2026.draft.docx", false, ResultOk},
        FileNameCase{".bashrc", false, ResultOk},
        FileNameCase{"A B {1}, [x]; y=z+w!", false, ResultOk},
        FileNameCase{"\xD0\x9E\xD1\x82\xD1\x87\xD1\x91\xD1\x82 \xE6\x97\xA5.txt", false,
                     ResultOk},
        FileNameCase{kLongest.c_str(), false, ResultOk},
        FileNameCase{kTooLong.c_str(), true, IDS_ERR_FILENAME_TOO_LONG},
        FileNameCase{"", true, IDS_ERR_FILENAME_EMPTY},
        FileNameCase{"..", true, IDS_ERR_FILENAME_STOPS},
        FileNameCase{".", true, IDS_ERR_FILENAME_STOPS},
        FileNameCase{"A\\B", true, IDS_ERR_FILENAME_CHAR},
        FileNameCase{"A:B", true, IDS_ERR_FILENAME_CHAR},
        FileNameCase{"A\tB", true, IDS_ERR_FILENAME_CHAR},
        FileNameCase{"*.TXT", false, IDS_ERR_FILENAME_CHAR},
        FileNameCase{"A?.TXT", false, IDS_ERR_FILENAME_CHAR}));

TEST(FileNameCharacters, EveryCharacterOfTheSetIsRefusedAndOthersPass) {
  // Wildcards are allowed here and forbidden in the second loop, so the refused characters are
  // refused even by the looser setting and the others pass even the stricter one.
  for (char c : std::string("<>:\"/\\|")) {
    // The character stands in the middle, so no rule about how a name starts or ends can affect
    // the result.
    const std::string name = std::string("A") + c + "B.TXT";
    EXPECT_EQ(ValidateFileName(name.c_str(), true), IDS_ERR_FILENAME_CHAR) << name;
  }
  for (char c : std::string(" =[],;+{}_-$~!#%&'()@^`09")) {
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

// One name of 256 characters after the root, 259 in all. It is expected to give the general format
// error, as directories have no length error in this table.
const std::string kTooLongDir = "c:\\" + std::string(256, 'n');

// The start must be a letter, a colon and a backslash, and this is tested before the characters:
// "c:/data" is a format error, not a character error. A bare "c:" counts as empty. One closing
// backslash is accepted, but a name that ends in a stop or a blank is refused.
INSTANTIATE_TEST_SUITE_P(
    Directories, DirectoryNameTest,
    testing::Values(
        DirectoryCase{"c:\\", ResultOk},
        DirectoryCase{"c:\\data", ResultOk},
        DirectoryCase{"Z:\\DATA\\OLD.1\\X", ResultOk},
        DirectoryCase{"c:\\longname1.txt", ResultOk},
        DirectoryCase{"c:\\.abc", ResultOk},
        // Long names, as typed or chosen.
        DirectoryCase{"z:\\home\\me\\Documents", ResultOk},
        DirectoryCase{"z:\\tmp\\My Documents\\a.b.c [old], {x}", ResultOk},
        DirectoryCase{"z:\\home\\\xD0\x94\xD0\xBE\xD0\xBA\xD1\x83\xD0\xBC\xD0\xB5\xD0\xBD\xD1\x82\xD1\x8B",
                      ResultOk},
        DirectoryCase{"c:\\data\\", ResultOk},
        DirectoryCase{"", IDS_ERR_DIR_EMPTY},
        DirectoryCase{"c:", IDS_ERR_DIR_EMPTY},
        DirectoryCase{"1:\\data", IDS_ERR_DIR_FORMAT},
        DirectoryCase{"cc\\data", IDS_ERR_DIR_FORMAT},
        DirectoryCase{"c:/data", IDS_ERR_DIR_FORMAT},
        DirectoryCase{"c:\\*", IDS_ERR_DIR_CHAR},
        DirectoryCase{"c:\\a|b", IDS_ERR_DIR_CHAR},
        DirectoryCase{"c:\\a:b", IDS_ERR_DIR_CHAR},
        DirectoryCase{"c:\\\"a\"", IDS_ERR_DIR_CHAR},
        DirectoryCase{"c:\\a\tb", IDS_ERR_DIR_CHAR},
        // An invalid character is found before a doubled backslash.
        DirectoryCase{"c:\\\\a?", IDS_ERR_DIR_CHAR},
        DirectoryCase{"c:\\\\data", IDS_ERR_DIR_FORMAT},
        DirectoryCase{"c:\\data\\\\x", IDS_ERR_DIR_FORMAT},
        // Names the system would take for another directory.
        DirectoryCase{"c:\\data\\..\\x", IDS_ERR_DIR_FORMAT},
        DirectoryCase{"c:\\data\\.", IDS_ERR_DIR_FORMAT},
        DirectoryCase{"c:\\data.", IDS_ERR_DIR_FORMAT},
        DirectoryCase{"c:\\data \\x", IDS_ERR_DIR_FORMAT},
        DirectoryCase{kTooLongDir.c_str(), IDS_ERR_DIR_FORMAT}));

struct MaskCase {
  // Owns its text, unlike the cases above, so masks can be built from temporaries in the table.
  std::string mask;
  Result expected;
};

class DirMaskTest : public testing::TestWithParam<MaskCase> {};

TEST_P(DirMaskTest, GivesTheFirstRuleThatApplies) {
  const MaskCase& c = GetParam();
  EXPECT_EQ(ValidateDirMask(c.mask.c_str()), c.expected) << c.mask;
}

// Length comes first: "c:" and 254 letters make 256 characters and give the length error, not one
// about the colon. The drive error needs the backslash too, so "c:\sub" gets it while "c:sub" is
// refused for its colon.
INSTANTIATE_TEST_SUITE_P(
    Masks, DirMaskTest,
    testing::Values(
        MaskCase{"SUB\\*", ResultOk},
        MaskCase{"*", ResultOk},
        MaskCase{"A.B\\?X*\\C", ResultOk},
        MaskCase{"MY PHOTOS", ResultOk},
        MaskCase{"PROJECTS\\[OLD], {X}; A=B+C!", ResultOk},
        MaskCase{std::string(255, 'A'), ResultOk},
        MaskCase{std::string(256, 'A'), IDS_ERR_DIR_MASK_TOO_LONG},
        MaskCase{"c:" + std::string(254, 'A'), IDS_ERR_DIR_MASK_TOO_LONG},
        MaskCase{"", ResultMaskRejected},
        MaskCase{"c:\\sub", IDS_ERR_DIR_MASK_DRIVE},
        MaskCase{"c:\\", IDS_ERR_DIR_MASK_DRIVE},
        MaskCase{"c:sub", IDS_ERR_DIR_MASK_CHAR},
        MaskCase{"SUB:X", IDS_ERR_DIR_MASK_CHAR},
        MaskCase{"\"SUB\"", IDS_ERR_DIR_MASK_CHAR},
        MaskCase{"SUB|X", IDS_ERR_DIR_MASK_CHAR},
        MaskCase{"SUB\tX", IDS_ERR_DIR_MASK_CHAR},
        MaskCase{"SUB/X", IDS_ERR_DIR_MASK_CHAR}));

}  // namespace
