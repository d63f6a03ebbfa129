// The native platform layer against what Wine does with the same Linux
// tree: the forms below were read from Wine 8 (attributes with attrib and
// getfattr, orders with lstrcmpiA, files written by
// WritePrivateProfileStringA), so that a tree or a file one build leaves
// reads the same in the other.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "services/filedetails.h"
#include "services/filesystem.h"
#include "services/namecase.h"
#include "services/profile.h"

namespace {

// A scratch tree under /tmp and a prefix of its own whose drive Q: is the
// tree's directory "q"; set before the layer first looks at the drives.
struct Scratch {
  std::string host;     // /tmp/dyxnXXXXXX
  std::string program;  // Z:\tmp\dyxnXXXXXX
};
// Empty until the environment's SetUp fills it, so names built from it are valid only while tests
// run.
Scratch scratch;

// Runs once around all the tests of the program, so they share one tree and must use names that do
// not collide.
class NativeLayerEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the six X characters in place.
    char pattern[] = "/tmp/dyxnXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    scratch.host = pattern;
    // Z: stands for the root of the Linux file system, so "/tmp/x" becomes "Z:\tmp\x".
    scratch.program = "Z:" + scratch.host;
    std::replace(scratch.program.begin(), scratch.program.end(), '/', '\\');
    const std::string prefix = scratch.host + "/prefix";
    ASSERT_EQ(mkdir(prefix.c_str(), 0755), 0);
    ASSERT_EQ(mkdir((prefix + "/dosdevices").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((scratch.host + "/q").c_str(), 0755), 0);
    // A Wine prefix maps a drive letter by a link of that name in dosdevices. Only Q: gets one
    // here.
    ASSERT_EQ(symlink((scratch.host + "/q").c_str(),
                      (prefix + "/dosdevices/q:").c_str()), 0);
    setenv("WINEPREFIX", prefix.c_str(), 1);
    // The permission test depends on this mask: it decides which write bits come back when a file
    // stops being read-only.
    umask(022);
  }
  void TearDown() override {
    std::system(("rm -rf '" + scratch.host + "'").c_str());
  }
};
// Initialising this variable registers the environment before main runs the tests. GoogleTest
// takes ownership and deletes it, so nothing here may.
const auto* const environment =
    ::testing::AddGlobalTestEnvironment(new NativeLayerEnvironment);

// Host and Program name the same file from both sides: the Linux path for preparing and checking,
// the drive path for the layer under test.
std::string Host(const std::string& name) { return scratch.host + "/" + name; }
std::string Program(const std::string& name) {
  std::string path = scratch.program + "\\" + name;
  // Lets callers write "list/sub" or "list\sub" alike.
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

// Binary mode keeps line ends as given. The stream is a temporary, so the file is closed by the
// end of the statement.
void WriteText(const std::string& host, const std::string& text) {
  std::ofstream(host, std::ios::binary) << text;
}

std::string ReadText(const std::string& host) {
  std::ifstream in(host, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The stored value has no terminator, so its length comes from the call. A negative length, as
// when the attribute is absent, gives "(none)", which differs from an attribute that exists but is
// empty.
std::string DosAttrib(const std::string& host) {
  char value[32];
  const ssize_t length = getxattr(host.c_str(), "user.DOSATTRIB", value, sizeof value);
  return length < 0 ? "(none)" : std::string(value, static_cast<std::size_t>(length));
}

std::uint8_t Attributes(const std::string& program) {
  // Starts with all bits set, so a failed read cannot pass for a file with no attributes.
  std::uint8_t attr = 0xFF;
  EXPECT_TRUE(GetFileAttributeByte(program.c_str(), &attr)) << program;
  return attr;
}

mode_t Mode(const std::string& host) {
  struct stat info {};
  stat(host.c_str(), &info);
  // Keeps the permission bits and drops those for the file type.
  return info.st_mode & 07777;
}

// Only the hidden and system marks are stored, as 2 and 4, which together give "0x6". The archive
// bit is not part of the value, and clearing both marks removes the attribute instead of storing a
// zero.
TEST(NativeLayerTest, HiddenAndSystemAreKeptInWinesAttribute) {
  WriteText(Host("marked"), "x");
  ASSERT_TRUE(SetFileAttributeByte(Program("marked").c_str(),
                                   AttrHidden | AttrSystem | AttrArchive));
  EXPECT_EQ(DosAttrib(Host("marked")), "0x6");
  EXPECT_EQ(Attributes(Program("marked")), AttrHidden | AttrSystem | AttrArchive);
  ASSERT_TRUE(SetFileAttributeByte(Program("marked").c_str(), AttrArchive));
  EXPECT_EQ(DosAttrib(Host("marked")), "(none)");

  // As Wine's attrib leaves them, and what Wine takes for none.
  const struct {
    // "0x22" must read like "0x2", so the extra bit changes nothing, and a value that is no number
    // counts as no marks at all.
    const char* value;
    std::uint8_t attr;
  } cases[] = {{"0x2", AttrHidden | AttrArchive},
               {"0x22", AttrHidden | AttrArchive},
               {"0x4", AttrSystem | AttrArchive},
               {"junk", AttrArchive}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    // The length leaves out the terminator, as in the values Wine stores.
    ASSERT_EQ(setxattr(Host("marked").c_str(), "user.DOSATTRIB", c.value,
                       std::strlen(c.value), 0), 0);
    EXPECT_EQ(Attributes(Program("marked")), c.attr);
  }
}

// A file is read-only when none of the three write bits is set. Mode 0464 is therefore not
// read-only, although its owner has no write permission.
TEST(NativeLayerTest, ReadOnlyMeansThatNoOneMayWrite) {
  const struct {
    mode_t mode;
    bool readOnly;
  } cases[] = {{0444, true}, {0464, false}, {0644, false}, {0400, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    WriteText(Host("mode"), "x");
    ASSERT_EQ(chmod(Host("mode").c_str(), c.mode), 0);
    EXPECT_EQ((Attributes(Program("mode")) & AttrReadOnly) != 0, c.readOnly);
    // A read-only file is neither written nor deleted, even by root.
    FileHandle file = OpenExistingFile(Program("mode").c_str(), FileAccess::Write);
    EXPECT_EQ(file == NoFile, c.readOnly);
    if (file != NoFile) CloseFileHandle(file);
    // Removed through the system and not through the layer, which would refuse a read-only file.
    // The next pass needs a fresh one, since a mode without write bits could stop WriteText from
    // opening it.
    unlink(Host("mode").c_str());
  }
  // Set as Wine sets it: every write bit taken, then the owner's given
  // back with those of whoever may read, as the user's mask allows.
  WriteText(Host("flip"), "x");
  // Going to read-only turns 0664 into 0444. Coming back gives 0644 and not 0664, because the mask
  // 022 withholds write permission from group and others.
  ASSERT_EQ(chmod(Host("flip").c_str(), 0664), 0);
  ASSERT_TRUE(SetFileAttributeByte(Program("flip").c_str(), AttrReadOnly));
  EXPECT_EQ(Mode(Host("flip")), 0444u);
  EXPECT_FALSE(RemoveFile(Program("flip").c_str()));
  // Checked right after the refused deletion, before another call can replace the error.
  EXPECT_EQ(GetExtendedError(), ERROR_ACCESS_DENIED);
  ASSERT_TRUE(SetFileAttributeByte(Program("flip").c_str(), 0));
  EXPECT_EQ(Mode(Host("flip")), 0644u);
}

TEST(NativeLayerTest, DotNamesAreOrdinaryAndDirectoryLinksAreMarked) {
  ASSERT_EQ(mkdir(Host("list").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(Host("list/sub").c_str(), 0755), 0);
  WriteText(Host("list/.profile"), "x");
  // The link targets are relative, so they are looked up in the directory that holds the link.
  ASSERT_EQ(symlink("sub", Host("list/dirlink").c_str()), 0);
  ASSERT_EQ(symlink(".profile", Host("list/filelink").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", Host("list/broken").c_str()), 0);
  // The search reuses one entry for all results, so what the test needs is copied out at each
  // step.
  struct Seen {
    std::uint8_t attr;
    std::uint8_t link;
  };
  std::vector<std::pair<std::string, Seen>> seen;
  FindState state;
  DirEntry entry;
  // The pattern "*.*" must also match names without a dot, such as "sub", as it does under
  // Windows.
  for (bool found = FindFirstEntry(Program("list\\*.*").c_str(), SearchAllEntries,
                                   &state, &entry);
       found; found = FindNextEntry(&state, &entry)) {
    seen.push_back({entry.FullName, {entry.Attr, entry.Link}});
  }
  // Tells a search that reached its end from one that broke off. It is read before EndFind, which
  // might change the error.
  EXPECT_EQ(GetExtendedError(), ERROR_NO_MORE_FILES);
  EndFind(&state);
  // The disk gives entries in no fixed order, so they are sorted by their bytes, the order of the
  // table below.
  std::sort(seen.begin(), seen.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  // A link that leads nowhere is no entry, as under Wine.
  ASSERT_EQ(seen.size(), 6u);
  const struct {
    const char* name;
    std::uint8_t attr;
    // Set only for a link to a directory; a link to a file looks like the file itself.
    std::uint8_t link;
  } expected[] = {{".", AttrDirectory, 0},
                  {"..", AttrDirectory, 0},
                  {".profile", AttrArchive, 0},
                  {"dirlink", AttrDirectory, 1},
                  {"filelink", AttrArchive, 0},
                  {"sub", AttrDirectory, 0}};
  // The size check above stops the test when the count differs, so the index stays inside both
  // lists.
  for (std::size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(seen[i].first, expected[i].name);
    EXPECT_EQ(seen[i].second.attr, expected[i].attr);
    EXPECT_EQ(seen[i].second.link, expected[i].link);
  }
}

// Linux tells "Mixed" from "MIXED", so the layer has to find the name on disk itself, and letters
// beyond ASCII such as "Ä" must match too.
TEST(NativeLayerTest, APathTypedInAnotherCaseReachesTheDisksName) {
  ASSERT_EQ(mkdir(Host("Mixed").c_str(), 0755), 0);
  WriteText(Host("Mixed/Käse Brot.txt"), "bread");
  const std::string typed = Program("MIXED\\KÄSE brot.TXT");
  EXPECT_EQ(Attributes(typed), AttrArchive);
  FileHandle file = OpenExistingFile(typed.c_str(), FileAccess::Read);
  ASSERT_NE(file, NoFile);
  char text[8] = {};
  std::uint32_t done = 0;
  // The buffer holds 8 bytes and the file 5: reaching the end early is a success with a smaller
  // count.
  EXPECT_TRUE(ReadFromFile(file, text, sizeof text, &done));
  EXPECT_EQ(std::string(text, done), "bread");
  CloseFileHandle(file);
  char spelled[MAX_PATH];
  // Gives back the spelling of every component as the disk has it, not as it was typed.
  ASSERT_TRUE(ReadDiskSpelling(typed.c_str(), spelled, sizeof spelled));
  EXPECT_EQ(std::string(spelled), Program("Mixed\\Käse Brot.txt"));
}

TEST(NativeLayerTest, DriveLettersComeFromThePrefix) {
  WriteText(Host("q/on-q.txt"), "q");
  EXPECT_EQ(Attributes("Q:\\on-q.txt"), AttrArchive);
  std::uint8_t attr;
  // The prefix has no link for R:, so the error names the drive and not a missing file.
  EXPECT_FALSE(GetFileAttributeByte("R:\\on-r.txt", &attr));
  EXPECT_EQ(GetExtendedError(), ERROR_INVALID_DRIVE);
  char path[MAX_PATH];
  // A Linux path on the drive whose directory holds it most closely.
  ASSERT_TRUE(MakeProgramPath(Host("q/on-q.txt").c_str(), path, sizeof path));
  EXPECT_EQ(std::string(path), "Q:\\on-q.txt");
  // The test has made neither "x" nor "y", so the "." and ".." parts must be resolved from the
  // text alone.
  ASSERT_TRUE(MakeProgramPath((Host("x") + "/../y/./z.dyx").c_str(), path, sizeof path));
  EXPECT_EQ(std::string(path), Program("y\\z.dyx"));
  ASSERT_TRUE(MakeHostPath("Q:\\on-q.txt", path, sizeof path));
  EXPECT_EQ(std::string(path), Host("q/on-q.txt"));
}

// Each list is written in the order wanted. Hyphen and apostrophe count for little: "a-b" stands
// next to "ab" and before "abc", where a comparison of bytes would put it elsewhere.
TEST(NativeLayerTest, NamesSortAsWineSortsThem) {
  // lstrcmpiA's orders under Wine for these names.
  const std::vector<std::vector<std::string>> orders = {
      {"a b", "a!b", "a#b", "a$b", "a%b", "a&b", "a(b", "a)b", "a,b", "a.b",
       "a;b", "a@b", "a[b", "a]b", "a^b", "a_b", "a`b", "a{b", "a}b", "a~b",
       "a€b", "a+b", "a=b", "a0b", "a10b", "a1b", "a2b", "a9b", "aab", "ab",
       "a'b", "a-b", "aBb", "aeb", "aéb", "afb", "aüb", "aÿb", "azb", "aЖb",
       "a日b"},
      {"ab", "a'b", "a-b", "abc", "ab-c", "a-bc", "ac", "a-c"},
      {"a", "ä", "Ab", "ae", "af", "B"}};
  for (const auto& wine : orders) {
    SCOPED_TRACE(wine.front());
    // Starts from the reverse order, so a comparison that calls all names equal cannot pass by
    // leaving them in place.
    std::vector<std::string> names(wine.rbegin(), wine.rend());
    std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) {
      return CompareNames(a.c_str(), b.c_str()) < 0;
    });
    EXPECT_EQ(names, wine);
    // The sort keys give the same order.
    std::vector<std::pair<std::string, std::string>> keyed;
    // Keys are compared as plain bytes, so a list can be sorted without calling CompareNames for
    // each pair. The name beside a key decides only between equal keys.
    for (const std::string& name : wine) {
      std::string key;
      ASSERT_TRUE(MakeNameSortKey(name.c_str(), &key));
      keyed.push_back({key, name});
    }
    std::sort(keyed.begin(), keyed.end());
    for (std::size_t i = 0; i < wine.size(); ++i) EXPECT_EQ(keyed[i].second, wine[i]);
  }
  EXPECT_EQ(CompareNames("ärger.TXT", "ÄRGER.txt"), 0);
  // As CharUpperA gives it under Wine.
  char upper[] = "ärger ÿ ß ǆ";
  // Works in place, which suits these letters because their upper-case forms take as many bytes as
  // the lower-case ones. "ß" has no single capital here and stays.
  UpperCaseText(upper);
  EXPECT_STREQ(upper, "ÄRGER Ÿ ß Ǆ");
}

// The file starts with bare line feeds, blank lines, an indented header and mixed case. Reading
// ignores case, trims spaces and removes surrounding quotes.
TEST(NativeLayerTest, ProfileFilesAreReadAndWrittenAsWinesAre) {
  WriteText(Host("t.ini"),
            "; top comment\n\n[Sec A]\nKey1 = value one \n; comment in a\n\n"
            "key2=\"quoted\"\nnovalue\n  [sec b]  \nx=1\n\n\n[Last]\ny=2");
  const std::string file = Program("t.ini");
  char value[64];
  ReadProfileText("sec a", "KEY1", "<def>", value, sizeof value, file.c_str());
  EXPECT_STREQ(value, "value one");
  ReadProfileText("sec a", "key2", "<def>", value, sizeof value, file.c_str());
  EXPECT_STREQ(value, "quoted");
  // A line without an equals sign has no value, so the default is returned and the key list below
  // leaves it out.
  ReadProfileText("sec a", "novalue", "<def>", value, sizeof value, file.c_str());
  EXPECT_STREQ(value, "<def>");
  char keys[64];
  EXPECT_EQ(ReadProfileKeys("sec a", keys, sizeof keys, file.c_str()), 2u);
  // The length is given because the list contains null characters: two names of four letters, each
  // with its terminator, make 10 bytes.
  EXPECT_EQ(std::string(keys, 10), std::string("Key1\0key2\0", 10));

  // The existing "Key1" keeps its spelling and place when written as "key1". A new key goes to the
  // end of its section and a new section to the end of the file.
  ASSERT_TRUE(WriteProfileTextAsGiven("SEC A", "key1", "new", file.c_str()));
  ASSERT_TRUE(WriteProfileTextAsGiven("sec a", "k3", "v3", file.c_str()));
  ASSERT_TRUE(WriteProfileTextAsGiven("New", "k", "v", file.c_str()));
  ASSERT_TRUE(WriteProfileTextAsGiven("last", "k", "v", file.c_str()));
  ASSERT_TRUE(RemoveProfileSection("sec b", file.c_str()));
  ASSERT_TRUE(RemoveProfileKey("sec a", "novalue", file.c_str()));
  // Writing has turned the line ends into carriage return and line feed and dropped the blank
  // lines, while comments and the quotes around an untouched value remain.
  EXPECT_EQ(ReadText(Host("t.ini")),
            "; top comment\r\n[Sec A]\r\nKey1=new\r\n; comment in a\r\n"
            "key2=\"quoted\"\r\nk3=v3\r\n[Last]\r\ny=2\r\nk=v\r\n[New]\r\nk=v\r\n");
}

}  // namespace
