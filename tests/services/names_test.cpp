#include "services/names.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct FileNameCase {
  const char* name;
  bool wildcards;
  Result expected;
};

class FileNameTest : public testing::TestWithParam<FileNameCase> {};

TEST_P(FileNameTest, GivesTheFirstRuleThatApplies) {
  const FileNameCase& c = GetParam();
  EXPECT_EQ(ValidateFileName(c.name, c.wildcards), c.expected)
      << "name \"" << c.name << "\" wildcards " << c.wildcards;
}

INSTANTIATE_TEST_SUITE_P(
    Names, FileNameTest,
    testing::Values(
        FileNameCase{"*.TXT", true, ResultOk},
        FileNameCase{"README.ME", true, ResultOk},
        FileNameCase{"ABCDEFGH.TXT", false, ResultOk},
        FileNameCase{"ABCDEFGH", false, ResultOk},
        FileNameCase{"A.", false, ResultOk},
        FileNameCase{"ABCDEFGHIJ.TXT", true, MsgFileNameTooLong},
        // Too long wins over every later rule.
        FileNameCase{"A.B.C.D.E.F.G.", true, MsgFileNameTooLong},
        FileNameCase{"", true, MsgNoFileName},
        FileNameCase{"ABCDEFGHI", true, MsgFileNameNoStopTooLong},
        FileNameCase{"AB.C.D", true, MsgTooManyStops},
        FileNameCase{"..", true, MsgTooManyStops},
        FileNameCase{"ABCDEFGHI.TX", true, MsgFirstPartTooLong},
        FileNameCase{".TXT", true, MsgFirstPartEmpty},
        FileNameCase{"A.TEXT", true, MsgSecondPartTooLong},
        FileNameCase{"A B", true, MsgInvalidFileChar},
        FileNameCase{"A\\B", true, MsgInvalidFileChar},
        FileNameCase{"A:B", true, MsgInvalidFileChar},
        FileNameCase{"{A}.TXT", true, MsgInvalidFileChar},
        FileNameCase{"*.TXT", false, MsgInvalidFileChar},
        FileNameCase{"A?.TXT", false, MsgInvalidFileChar}));

TEST(FileNameCharacters, EveryCharacterOfTheSetIsRefusedAndLettersPass) {
  for (char c : std::string(" <>=|/[],:;\\+{}")) {
    const std::string name = std::string("A") + c + "B.TXT";
    EXPECT_EQ(ValidateFileName(name.c_str(), true), MsgInvalidFileChar) << name;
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

INSTANTIATE_TEST_SUITE_P(
    Directories, DirectoryNameTest,
    testing::Values(
        DirectoryCase{"c:\\", ResultOk},
        DirectoryCase{"c:\\data", ResultOk},
        DirectoryCase{"Z:\\DATA\\OLD.1\\X", ResultOk},
        DirectoryCase{"c:\\longname1.txt", ResultOk},
        DirectoryCase{"c:\\.abc", ResultOk},
        DirectoryCase{"", MsgNoDirName},
        DirectoryCase{"c:", MsgNoDirName},
        DirectoryCase{"1:\\data", MsgDirWronglyFormatted},
        DirectoryCase{"cc\\data", MsgDirWronglyFormatted},
        DirectoryCase{"c:/data", MsgDirWronglyFormatted},
        DirectoryCase{"c:\\my data", MsgInvalidDirChar},
        DirectoryCase{"c:\\*", MsgInvalidDirChar},
        // An invalid character is found before a doubled backslash.
        DirectoryCase{"c:\\\\a?", MsgInvalidDirChar},
        DirectoryCase{"c:\\\\data", MsgDirWronglyFormatted},
        DirectoryCase{"c:\\data\\\\x", MsgDirWronglyFormatted},
        DirectoryCase{"c:\\verylongname", MsgDirWronglyFormatted},
        DirectoryCase{"c:\\data\\verylongname", MsgDirWronglyFormatted},
        DirectoryCase{"c:\\a.b.c", MsgDirWronglyFormatted},
        DirectoryCase{"c:\\data.text", MsgDirWronglyFormatted},
        DirectoryCase{"c:\\ok\\ok.txt\\toolong.text", MsgDirWronglyFormatted}));

struct MaskCase {
  std::string mask;
  Result expected;
};

class DirMaskTest : public testing::TestWithParam<MaskCase> {};

TEST_P(DirMaskTest, GivesTheFirstRuleThatApplies) {
  const MaskCase& c = GetParam();
  EXPECT_EQ(ValidateDirMask(c.mask.c_str()), c.expected) << c.mask;
}

INSTANTIATE_TEST_SUITE_P(
    Masks, DirMaskTest,
    testing::Values(
        MaskCase{"SUB\\*", ResultOk},
        MaskCase{"*", ResultOk},
        MaskCase{"A.B\\?X*\\C", ResultOk},
        MaskCase{std::string(66, 'A'), ResultOk},
        MaskCase{std::string(67, 'A'), MsgDirMaskTooLong},
        MaskCase{"c:" + std::string(65, 'A'), MsgDirMaskTooLong},
        MaskCase{"", ResultMaskRejected},
        MaskCase{"c:\\sub", MsgMaskHasDrive},
        MaskCase{"c:\\", MsgMaskHasDrive},
        MaskCase{"c:sub", MsgInvalidMaskChar},
        MaskCase{"SUB:X", MsgInvalidMaskChar},
        MaskCase{"A B", MsgInvalidMaskChar},
        MaskCase{"\"SUB\"", MsgInvalidMaskChar},
        MaskCase{"SUB!", MsgInvalidMaskChar},
        MaskCase{"SUB/X", MsgInvalidMaskChar}));

}  // namespace
