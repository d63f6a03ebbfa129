/*
 * Checks reading and writing of settings files by section and key, both through the values read
 * back and through the exact bytes on disk. The fixture gives each test a directory to itself and
 * helpers that read with a recognisable default or fetch the raw file once pending writes are
 * flushed. The tests cover the order of keys, exact round trips, text in an older code page,
 * refused input, small buffers and removals. Buffers are often filled with a marker character
 * first, so a write beyond the given size is noticed.
 */
#include "services/profile.h"

#ifdef _WIN32
#include <windows.h>
#endif

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "services/filesystem.h"
#include "support/trees.h"

namespace {

// A fresh directory Z:\tmp\DXInnnn\ per test, removed afterwards.
class ProfileTest : public testing::Test {
 protected:
  void SetUp() override {
    // The name uses the low 16 bits of the process number as four hexadecimal digits, so programs
    // running side by side seldom meet.
    std::snprintf(dir_, sizeof dir_, "Z:\\tmp\\DXI%04lX",
                  static_cast<unsigned long>(TestProcessId() & 0xFFFF));
    // Clears what an interrupted run with the same number may have left, which would otherwise add
    // keys to the files under test.
    RemoveAll();
    ASSERT_TRUE(DiskMakeDir(dir_)) << dir_;
  }
  void TearDown() override { RemoveAll(); }

  std::string Path(const char* name) const {
    return std::string(dir_) + "\\" + name;
  }

  // The file's bytes, after the writer has flushed what it keeps.
  std::string Bytes(const std::string& path) {
#ifdef _WIN32
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, path.c_str());
#endif
    std::string bytes;
    // A text that no settings file here contains, so a missing file is not mistaken for an empty
    // one.
    if (!DiskReadFile(path, &bytes)) return "<missing>";
    return bytes;
  }

  bool WriteBytes(const std::string& path, const std::string& bytes) {
    return DiskWriteFile(path, bytes, bytes.size());
  }

  // Returns "-1" when the file, section or key is missing. Tests that rely on this must not store
  // that value themselves.
  std::string Read(const std::string& file, const char* section, const char* key) {
    char value[256];
    ReadProfileText(section, key, "-1", value, sizeof value, file.c_str());
    return value;
  }

  void RemoveAll() { RemoveTree(dir_); }

  // The directory without a trailing backslash, filled in by SetUp.
  char dir_[MAX_PATH];
};

// The writes alternate between two sections, yet the file keeps each section's keys together. The
// second write of Version changes the line where it stands and does not move it behind Tasks.
TEST_F(ProfileTest, AFileWrittenThroughTheLayerHoldsKeysInTheOrderOfFirstWriting) {
  std::string file = Path("ORDER.INI");
  struct {
    const char* section;
    const char* key;
    const char* value;
  } const writes[] = {
      {"Dyadex", "Version", "2"},   {"Task1", "RecDir1", "c:\\data"},
      {"Dyadex", "Tasks", "1"},     {"Task1", "RecDir2", "a:\\"},
      {"Dyadex", "Version", "3"},   // replaced where it stands
      {"Task1", "OptionsFlags", "0"},
  };
  for (const auto& w : writes)
    ASSERT_TRUE(WriteProfileText(w.section, w.key, w.value, file.c_str())) << w.key;
  EXPECT_EQ(Bytes(file),
            "[Dyadex]\r\nVersion=3\r\nTasks=1\r\n"
            "[Task1]\r\nRecDir1=c:\\data\r\nRecDir2=a:\\\r\nOptionsFlags=0\r\n");
  EXPECT_EQ(Read(file, "Dyadex", "Version"), "3");
  EXPECT_EQ(Read(file, "Task1", "RecDir2"), "a:\\");

  // The compiler adds one more null character after the last one written here, and that makes the
  // double null which ends a key list.
  static const char kList[] = "RecDir1\0RecDir2\0OptionsFlags\0";
  char keys[128];
  ASSERT_EQ(ReadProfileKeys("Task1", keys, sizeof keys, file.c_str()), 3u);
  EXPECT_EQ(std::string(keys, sizeof kList), std::string(kList, sizeof kList));
}

// A plain reader trims outer spaces and strips a pair of quotes, so values such as "  leading" and
// "\"quoted\"" need protection when written. They must come back unchanged, including the empty
// one and the one made only of spaces.
TEST_F(ProfileTest, EveryValueReadsBackExactlyAsWritten) {
  std::string file = Path("VALUES.INI");
  const char* const values[] = {
      "plain",        "",          "  leading",    "trailing  ",
      "\tTabbed\t",   "\"quoted\"", "\"half",       "tail\"",
      "\"",           "a=b=c",     "x;not a comment", "[not a section]",
      "  \"both\"  ", "c:\\my data\\file.txt", "   ",
      // UTF-8: Cyrillic, CJK, an emoji, and an ideographic space at the end.
      "z:\\home\\\xD0\x94\xD0\xBE\xD0\xBA\xD1\x83\xD0\xBC\xD0\xB5\xD0\xBD\xD1\x82\xD1\x8B",
      "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E \xF0\x9F\x98\x80",
      "tail\xE3\x80\x80",
  };
  int i = 0;
  for (const char* value : values) {
    std::string key = "Key" + std::to_string(i++);
    ASSERT_TRUE(WriteProfileText("Values", key.c_str(), value, file.c_str())) << value;
  }
  // Counts again from zero, so that each value meets the key it was written under. All values are
  // written before the first is read, so a later write that damaged an earlier line would show.
  i = 0;
  for (const char* value : values) {
    std::string key = "Key" + std::to_string(i++);
    EXPECT_EQ(Read(file, "Values", key.c_str()), value) << key;
  }
}

// A script or settings file written before texts were UTF-8 holds its values
// in the old code page: each still reads as what it said, now in UTF-8, and
// a value cut to its buffer ends on a whole character.
TEST_F(ProfileTest, AValueInTheOldCodePageReadsAsItsUtf8) {
  std::string file = Path("OLD.DYX");
  const char bytes[] =
      "[Task 1]\r\nTaskName=Caf\xE9 cr\xE8me\r\nRecDir1=\"z:\\r\xE9sum\xE9\"\r\n"
      "Plain=\xC3\xA9t\xC3\xA9\r\n[Task 2]\r\nTaskName=\xC0 bient\xF4t\r\n";
  // The length leaves out the terminator of the array, which must not end up in the file.
  ASSERT_TRUE(WriteBytes(file, std::string(bytes, sizeof bytes - 1)));

  EXPECT_EQ(Read(file, "Task 1", "TaskName"), "Caf\xC3\xA9 cr\xC3\xA8me");
  // Section and key are found whatever their case, and the quotes are gone even though the value
  // had to be converted.
  EXPECT_EQ(Read(file, "task 1", "recdir1"), "z:\\r\xC3\xA9sum\xC3\xA9");
  // This value is UTF-8 already and must not be converted a second time.
  EXPECT_EQ(Read(file, "Task 1", "Plain"), "\xC3\xA9t\xC3\xA9");
  EXPECT_EQ(Read(file, "Task 2", "TaskName"), "\xC3\x80 bient\xC3\xB4t");
  // Four bytes remain beside the terminator. The accented letter after "Caf" takes two in UTF-8
  // and only one is free, so the value ends before it.
  char small[5];
  EXPECT_EQ(ReadProfileText("Task 1", "TaskName", "", small, sizeof small,
                            file.c_str()),
            3u);
  EXPECT_STREQ(small, "Caf");
  ASSERT_TRUE(WriteProfileText("Task 3", "TaskName", "\xE6\x97\xA5\xE6\x9C\xAC",
                               file.c_str()));
  EXPECT_EQ(ReadProfileText("Task 3", "TaskName", "", small, sizeof small,
                            file.c_str()),
            3u);
  // The text is two characters of three bytes each; the first fits in the four available and the
  // second is left out whole.
  EXPECT_STREQ(small, "\xE6\x97\xA5");
}

// A write into such a file keeps its other values: the platform's writer
// rewrites the whole file, and would make each character of the old code
// page it cannot read U+FFFD. Lines written in UTF-8 since stay as they are.
TEST_F(ProfileTest, AWriteIntoAnOldCodePageFileKeepsItsOtherValues) {
  const char bytes[] =
      "[Task 1]\r\nTaskName=Caf\xE9 cr\xE8me\r\nPlain=\xC3\xA9t\xC3\xA9\r\n"
      "[Task 2]\r\nTaskName=\xC0 bient\xF4t\r\nRecDir1=z:\\r\xE9sum\xE9\r\n";
  const struct {
    const char* name;
    // Takes the path of the file and does one write or removal, so the same checks can follow all
    // four.
    std::function<bool(const char*)> write;
  } writers[] = {
      {"a new key", [](const char* f) { return WriteProfileText("Task 2", "New", "1", f); }},
      {"a key again", [](const char* f) { return WriteProfileText("Task 2", "RecDir1", "z:\\x", f); }},
      {"a key removed", [](const char* f) { return RemoveProfileKey("Task 2", "RecDir1", f); }},
      {"a section removed", [](const char* f) { return RemoveProfileSection("Task 3", f); }},
  };
  for (const auto& writer : writers) {
    SCOPED_TRACE(writer.name);
    const std::string file = Path("OLD.INI");
    ASSERT_TRUE(WriteBytes(file, bytes));
    // Read first, as the program does, so that the platform holds the file.
    EXPECT_EQ(Read(file, "Task 1", "TaskName"), "Caf\xC3\xA9 cr\xC3\xA8me");
    ASSERT_TRUE(writer.write(file.c_str()));
    const std::string after = Bytes(file);
    // These three bytes are U+FFFD in UTF-8; finding them would mean a character was lost for
    // good.
    EXPECT_EQ(after.find("\xEF\xBF\xBD"), std::string::npos) << after;
    EXPECT_NE(after.find("TaskName=Caf\xC3\xA9 cr\xC3\xA8me"), std::string::npos) << after;
    EXPECT_NE(after.find("Plain=\xC3\xA9t\xC3\xA9"), std::string::npos) << after;
    EXPECT_EQ(Read(file, "Task 2", "TaskName"), "\xC3\x80 bient\xC3\xB4t");
    // The next writer has to start from the old bytes and not from a file that is converted
    // already.
    ASSERT_TRUE(DiskDeleteFile(file));
  }
}

// A line break would end the value and turn the rest into a line of its own, here a key that
// nobody asked to write. An equals sign in a key is refused too, since reading would split the
// line at that point.
TEST_F(ProfileTest, ALineBreakInAValueIsRefusedAndWritesNothing) {
  std::string file = Path("BREAK.INI");
  ASSERT_TRUE(WriteProfileText("S", "Name", "old", file.c_str()));
  std::string before = Bytes(file);
  EXPECT_FALSE(WriteProfileText("S", "Name", "new\r\nInjected=1", file.c_str()));
  EXPECT_FALSE(WriteProfileText("S", "Name", "new\nInjected=1", file.c_str()));
  EXPECT_FALSE(WriteProfileText("S", "Bad=Key", "v", file.c_str()));
  // Comparing whole files shows that a refusal changes nothing, not even the value that was to be
  // replaced.
  EXPECT_EQ(Bytes(file), before);
  EXPECT_EQ(Read(file, "S", "Injected"), "-1");
}

TEST_F(ProfileTest, MissingFileSectionOrKeyGivesTheDefault) {
  std::string file = Path("HAS.INI");
  ASSERT_TRUE(WriteProfileText("Here", "Key", "value", file.c_str()));
  struct {
    std::string file;
    const char* section;
    const char* key;
  } const cases[] = {
      {Path("NONE.INI"), "Here", "Key"},
      {Path("NODIR\\NONE.INI"), "Here", "Key"},
      {file, "Elsewhere", "Key"},
      {file, "Here", "Other"},
  };
  for (const auto& c : cases) {
    char value[16] = "garbage";
    // The return value is the length of the text delivered, so the default "-1" counts as 2.
    EXPECT_EQ(ReadProfileText(c.section, c.key, "-1", value, sizeof value,
                              c.file.c_str()),
              2u);
    EXPECT_STREQ(value, "-1") << c.file << " " << c.section << " " << c.key;
  }
  // Reading does not make the file.
  EXPECT_FALSE(DiskExists(Path("NONE.INI")));
  char value[16];
  ReadWinIniText("DyadexNoSuchSection", "Key", "fallback", value, sizeof value);
  EXPECT_STREQ(value, "fallback");
}

// The size includes the terminator: 4 gives "rep", 9 is just enough for "replaced", and 1 leaves
// room only for an empty string. A default is cut in the same way as a stored value.
TEST_F(ProfileTest, SmallBuffersGetTheStartOfTheTextAndNothingPastThem) {
  std::string file = Path("SMALL.INI");
  ASSERT_TRUE(WriteProfileText("S", "Long", "replaced", file.c_str()));
  struct {
    const char* key;
    const char* defaultValue;
    std::size_t size;
    const char* expected;
  } const cases[] = {
      {"Long", "-1", 4, "rep"},        {"Long", "-1", 2, "r"},
      {"Long", "-1", 1, ""},           {"Long", "-1", 9, "replaced"},
      {"None", "default", 4, "def"},   {"None", "-1", 1, ""},
  };
  for (const auto& c : cases) {
    char buffer[32];
    std::memset(buffer, '#', sizeof buffer);
    std::size_t length = ReadProfileText("S", c.key, c.defaultValue, buffer,
                                         c.size, file.c_str());
    EXPECT_STREQ(buffer, c.expected) << c.key << " " << c.size;
    EXPECT_EQ(length, std::strlen(c.expected));
    // The bytes from the given size onwards must still hold the marker.
    for (std::size_t i = c.size; i < sizeof buffer; ++i)
      ASSERT_EQ(buffer[i], '#') << "written past the buffer at " << i;
  }
  // With a size of zero there is no room even for a terminator, so the byte must stay untouched.
  char untouched = '#';
  EXPECT_EQ(ReadProfileText("S", "Long", "-1", &untouched, 0, file.c_str()), 0u);
  EXPECT_EQ(untouched, '#');
}

// The full list takes 6, 3 and 6 bytes for the names and one more for the closing null, 16 in all.
// With 15 the last name is dropped whole and not cut.
TEST_F(ProfileTest, KeyListsKeepOnlyWholeKeysThatFit) {
  std::string file = Path("KEYS.INI");
  for (const char* key : {"Alpha", "Be", "Gamma"})
    ASSERT_TRUE(WriteProfileText("S", key, "1", file.c_str()));
  struct {
    std::size_t size;
    std::size_t count;
    std::string expected;
  } const cases[] = {
      {32, 3, std::string("Alpha\0Be\0Gamma\0\0", 16)},
      {16, 3, std::string("Alpha\0Be\0Gamma\0\0", 16)},
      {15, 2, std::string("Alpha\0Be\0\0", 10)},
      {7, 1, std::string("Alpha\0\0", 7)},
      {6, 0, std::string("\0", 1)},
  };
  for (const auto& c : cases) {
    char buffer[40];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(ReadProfileKeys("S", buffer, c.size, file.c_str()), c.count) << c.size;
    EXPECT_EQ(std::string(buffer, c.expected.size()), c.expected) << c.size;
    for (std::size_t i = c.size; i < sizeof buffer; ++i)
      ASSERT_EQ(buffer[i], '#') << "written past the buffer at " << i;
  }
  char buffer[8] = "#######";
  EXPECT_EQ(ReadProfileKeys("Missing", buffer, sizeof buffer, file.c_str()), 0u);
  // A missing section gives an empty list and not an untouched buffer, so callers may walk it
  // without looking at the count.
  EXPECT_EQ(buffer[0], '\0');
}

// Drop stands between two other sections, so removing too much in either direction would show in
// the bytes.
TEST_F(ProfileTest, RemovingASectionTakesAllItsKeysAndNothingElse) {
  std::string file = Path("REMOVE.INI");
  ASSERT_TRUE(WriteProfileText("Keep", "A", "1", file.c_str()));
  ASSERT_TRUE(WriteProfileText("Drop", "B", "2", file.c_str()));
  ASSERT_TRUE(WriteProfileText("Drop", "C", "3", file.c_str()));
  ASSERT_TRUE(WriteProfileText("Last", "D", "4", file.c_str()));
  ASSERT_TRUE(RemoveProfileSection("Drop", file.c_str()));
  EXPECT_EQ(Bytes(file), "[Keep]\r\nA=1\r\n[Last]\r\nD=4\r\n");
  EXPECT_EQ(Read(file, "Drop", "B"), "-1");
  // Written again, the section comes back at the end.
  ASSERT_TRUE(WriteProfileText("Drop", "C", "5", file.c_str()));
  EXPECT_EQ(Bytes(file), "[Keep]\r\nA=1\r\n[Last]\r\nD=4\r\n[Drop]\r\nC=5\r\n");
  ASSERT_TRUE(RemoveProfileKey("Last", "D", file.c_str()));
  EXPECT_EQ(Read(file, "Last", "D"), "-1");
  EXPECT_EQ(Read(file, "Drop", "C"), "5");
  // Writing a section with no key removes it too.
  ASSERT_TRUE(WriteProfileText("Drop", nullptr, nullptr, file.c_str()));
  EXPECT_EQ(Read(file, "Drop", "C"), "-1");
  EXPECT_EQ(Read(file, "Keep", "A"), "1");
  // Removing from a file that is not there makes no file.
  EXPECT_TRUE(RemoveProfileSection("Drop", Path("NONE.INI").c_str()));
  EXPECT_FALSE(DiskExists(Path("NONE.INI")));
}

TEST_F(ProfileTest, AFileThatCannotBeWrittenFailsWithItsError) {
  // Clears any earlier error, so the number checked below must come from this write, whose
  // directory does not exist.
  ClearExtendedError();
  EXPECT_FALSE(WriteProfileText("S", "K", "v", Path("NODIR\\A.INI").c_str()));
  EXPECT_EQ(GetExtendedError(), 3);
}

}  // namespace
