/*
 * Checks the file system layer against a real directory tree on drive Z:, judging its answers by
 * what the Disk* helpers and, on Windows, the system's own calls report. The base fixture builds
 * the tree before a test and takes it down afterwards; the derived one also saves and restores the
 * current drive and directory, which belong to the whole process. Failures are checked twice, by
 * the returned value and by the extended error number, which lasts between calls and so has to be
 * cleared before a check that relies on it. Injected faults come from a switch that counts calls
 * of one kind, and the teardown disarms it so that nothing leaks into the next test.
 */
#include "services/filesystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "services/filedetails.h"
#include "support/trees.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {
// The platform's form of a tick count.
FILETIME FileTimeOf(FileTicks ticks) {
  // FILETIME holds the low half first. The first cast drops the upper 32 bits and the shift brings
  // them down for the second, so ticks 0x0000000100000002 become low 2 and high 1.
  return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}
}  // namespace

namespace {

// A fresh directory Z:\tmp\DXFnnnn\ per test, removed afterwards.
class FileSystemTest : public testing::Test {
 protected:
  void SetUp() override {
    // The mask keeps the process number to four hex digits, so 0x12345 gives DXF2345. Tests run in
    // one process therefore share a single name and depend on the removal before and after each of
    // them.
    std::snprintf(dir_, sizeof dir_, "Z:\\tmp\\DXF%04lX",
                  static_cast<unsigned long>(TestProcessId() & 0xFFFF));
    // Leftovers of a run that was cut short under the same number would otherwise turn up in the
    // listings, which are compared entry by entry.
    RemoveTree(dir_);
    ASSERT_TRUE(DiskMakeDir(dir_)) << dir_;
    ClearExtendedError();
  }
  void TearDown() override {
    // Runs even after a failed ASSERT ended the test early, so a fault still armed at that point
    // cannot strike a later test.
    filesystem_testing::ClearFaults();
    RemoveTree(dir_);
  }

  // The name may itself hold a backslash, as in "FULL\\INNER.TXT"; dir_ carries no trailing one,
  // so the separator is added here.
  std::string Path(const std::string& name) const {
    return std::string(dir_) + "\\" + name;
  }

  // A failed ASSERT leaves this helper alone: the test is marked as failed but its body goes on
  // after the call.
  void MakeFile(const std::string& name, const std::string& content = "x") {
    ASSERT_TRUE(DiskWriteFile(Path(name), content, content.size())) << name;
  }

  // Every entry of a search, keyed by full name.
  std::vector<DirEntry> List(const std::string& pattern, std::uint8_t mask) {
    std::vector<DirEntry> entries;
    FindState state;
    DirEntry entry;
    // The first entry comes from FindFirstEntry itself, so the loop stores before it asks for the
    // next. A pattern that matches nothing would end with error 2 and not 18, so callers must pass
    // one that finds at least one entry.
    bool ok = FindFirstEntry(Path(pattern).c_str(), mask, &state, &entry);
    while (ok) {
      entries.push_back(entry);
      ok = FindNextEntry(&state, &entry);
    }
    // Read before EndFind, so that ending the search has no part in the number checked.
    EXPECT_EQ(GetExtendedError(), 18) << "a listing ends with no more files";
    EndFind(&state);
    return entries;
  }

  // The leading :: is needed: inside the class the plain name means this member, which would call
  // itself without end.
  static void RemoveTree(const std::string& path) { ::RemoveTree(path); }

  char dir_[MAX_PATH];
};

// Tells whether a name has the 8.3 form: a base of 1 to 8 characters, an extension of up to 3, no
// second dot, no blank and no lower-case ASCII letter. REPORT~1.DOC passes; "." and ".." fail for
// their empty base, so callers must set them aside first.
bool IsShortNameForm(const std::string& name) {
  std::size_t dot = name.find('.');
  std::string base = name.substr(0, dot);
  std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  // The length check alone would let a second dot through: "A.B.C" splits into "A" and "B.C",
  // which is just three characters long.
  if (ext.find('.') != std::string::npos) return false;
  for (char c : base + ext)
    if (c == ' ' || (c >= 'a' && c <= 'z')) return false;
  return true;
}

// Raises the letters a to z and leaves every other byte alone, whatever the locale. The text is
// taken by value, so the caller's string keeps its case.
std::string UpperCase(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// --- names ---------------------------------------------------------------

TEST_F(FileSystemTest, EntriesCarryTheirFullNameAndAnUpperCaseShortName) {
  // The first and last names do not fit 8.3 and need a formed short name; the three between them
  // fit and differ from their short names in case at most.
  const std::vector<std::string> names = {"A Long File Name.txt", "lower.txt",
                                          "Mixed.Txt", "UPPER.TXT",
                                          "archive.tar.gz"};
  for (const auto& name : names) MakeFile(name);
  std::vector<DirEntry> entries = List("*.*", SearchAllEntries);

  std::set<std::string> seen, shortNames;
  for (const DirEntry& entry : entries) {
    std::string full = entry.FullName;
    seen.insert(full);
    // The two dot entries have no separate short form and would fail the form check below, so they
    // are compared with themselves and skipped.
    if (full == "." || full == "..") {
      EXPECT_EQ(std::string(entry.ShortName), full);
      EXPECT_EQ(entry.Attr & AttrDirectory, AttrDirectory);
      continue;
    }
    std::string shortName = entry.ShortName;
    EXPECT_TRUE(IsShortNameForm(shortName)) << shortName;
    // The insertion reports false when the name is already in the set, which makes this the check
    // that no two files in the directory share a short name.
    EXPECT_TRUE(shortNames.insert(shortName).second) << "duplicate " << shortName;
#ifdef _WIN32
    // The short name must be the one the system itself answers for the file
    // (Linux disks keep none).
    char systemShort[MAX_PATH];
    ASSERT_NE(GetShortPathNameA(Path(full).c_str(), systemShort, MAX_PATH), 0u);
    std::string last = systemShort;
    // Only the last part is compared, because the system may shorten the directories before it as
    // well.
    last = last.substr(last.rfind('\\') + 1);
    EXPECT_EQ(shortName, UpperCase(last)) << full;
#endif
    // A one-name search finds the same entry with the same names.
    FindState state;
    DirEntry single;
    ASSERT_TRUE(FindFirstEntry(Path(full).c_str(), SearchAllEntries, &state, &single));
    EXPECT_STREQ(single.FullName, entry.FullName);
    EXPECT_STREQ(single.ShortName, entry.ShortName);
    EndFind(&state);
  }
  for (const auto& name : names) EXPECT_EQ(seen.count(name), 1u) << name;
  EXPECT_EQ(seen.count("."), 1u);
  EXPECT_EQ(seen.count(".."), 1u);
  // These fit 8.3 apart from their case, so the short name must be the upper-cased name itself,
  // without a ~ number.
  for (const auto& name : {"lower.txt", "Mixed.Txt", "UPPER.TXT"})
    EXPECT_EQ(shortNames.count(UpperCase(name)), 1u) << name;
}

// One directory's worth of files. The expected names are compared as a set, so a case does not fix
// which file receives which number.
struct FormedCase {
  const char* what;
  std::vector<std::string> files;
  std::set<std::string> expected;  // the short names of all the files
};

TEST_F(FileSystemTest, ShortNamesAreFormedUniquelyWhenTheDiskGivesNone) {
  std::vector<std::string> collisions;
  std::set<std::string> collisionNames;
  // Eleven names go past the single digits. Numbers 1 to 9 leave six letters of the base, as in
  // COLLIS~1; 10 and 11 leave five, as in COLLI~10, so the base stays within eight characters.
  for (int i = 1; i <= 11; ++i) {
    collisions.push_back("Collision name " + std::to_string(i) + ".txt");
    collisionNames.insert(i < 10 ? "COLLIS~" + std::to_string(i) + ".TXT"
                                 : "COLLI~" + std::to_string(i) + ".TXT");
  }
  // In "my.archive.tar.gz" only the last dot parts off the extension; the others are dropped, and
  // MYARCHIVETAR is cut to MYARCH before ~1. In ".profile" the dot starts the name, so everything
  // after it is base and there is no extension.
  const FormedCase cases[] = {
      {"a single long name", {"Report for March.doc"}, {"REPORT~1.DOC"}},
      {"extension from the last dot", {"my.archive.tar.gz"}, {"MYARCH~1.GZ"}},
      {"a leading dot", {".profile"}, {"PROFIL~1"}},
      {"a taken name is skipped",
       {"longfilename1.txt", "longfilename2.txt", "LONGFI~1.TXT"},
       {"LONGFI~1.TXT", "LONGFI~2.TXT", "LONGFI~3.TXT"}},
      {"a longer number shortens the base", collisions, collisionNames},
  };
  // Makes the layer form the names itself even on a disk that keeps its own; otherwise the
  // expected numbers would depend on the volume.
  filesystem_testing::IgnoreShortNames(true);
  for (const FormedCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Files left from the case before would occupy short names and shift the numbers of this one.
    RemoveTree(dir_);
    ASSERT_TRUE(DiskMakeDir(dir_));
    for (const auto& name : c.files) MakeFile(name);
    std::set<std::string> got;
    for (const DirEntry& entry : List("*.*", SearchAllEntries)) {
      if (entry.Attr & AttrDirectory) continue;
      got.insert(entry.ShortName);
      // A one-name search forms the same name as the listing.
      FindState state;
      DirEntry single;
      // A search for one file must still take its neighbours into account: looked at alone,
      // "longfilename2.txt" would come out as LONGFI~1.TXT even where another file has that name.
      ASSERT_TRUE(FindFirstEntry(Path(entry.FullName).c_str(), SearchAllEntries,
                                 &state, &single));
      EXPECT_STREQ(single.ShortName, entry.ShortName) << entry.FullName;
      EndFind(&state);
    }
    // Two files given the same short name would collapse into one element here, so the comparison
    // catches duplicates as well as wrong names.
    EXPECT_EQ(got, c.expected);
  }
}

// --- attributes and the search mask ---------------------------------------

TEST_F(FileSystemTest, AttributeBitsReadBackAsSetInTheSearchAndAlone) {
  const std::uint8_t kCases[] = {0,
                                 AttrReadOnly,
                                 AttrHidden,
                                 AttrSystem,
                                 AttrArchive,
                                 AttrReadOnly | AttrHidden | AttrSystem | AttrArchive};
  for (std::uint8_t attr : kCases) {
    // The attribute value in the name gives each case its own file, starting with ATTR0.DAT, so no
    // case has to write over a file an earlier one made read-only.
    std::string name = "ATTR" + std::to_string(attr) + ".DAT";
    MakeFile(name);
    ASSERT_TRUE(SetFileAttributeByte(Path(name).c_str(), attr));
    // Starts with all bits set, so a call that reports success without storing anything fails the
    // comparison below.
    std::uint8_t read = 0xFF;
    ASSERT_TRUE(GetFileAttributeByte(Path(name).c_str(), &read));
    std::vector<DirEntry> found = List(name, SearchAllEntries);
    ASSERT_EQ(found.size(), 1u) << name;
    // Wine reports every plain file as archived, so a cleared archive bit
    // cannot be seen there; every other bit must read back exactly.
    const std::uint8_t kExact = AttrReadOnly | AttrHidden | AttrSystem | AttrDirectory;
    // The direct query and the search entry must agree with what was set. The directory bit is
    // part of the exact comparison although no case sets it, so a plain file reported as a
    // directory fails too.
    for (std::uint8_t got : {read, found[0].Attr}) {
      EXPECT_EQ(got & kExact, attr & kExact) << name;
      if (attr & AttrArchive) {
        EXPECT_EQ(got & AttrArchive, AttrArchive) << name;
      }
    }
  }
  std::uint8_t dirAttr = 0;
  ASSERT_TRUE(GetFileAttributeByte(dir_, &dirAttr));
  EXPECT_EQ(dirAttr & AttrDirectory, AttrDirectory);
}

// Read-only and archived files pass under any mask here, while hidden, system and directory
// entries each need their own bit. A bit adds to the ordinary files and does not select by itself:
// with AttrHidden the listing holds HIDDEN.TXT and the three ordinary files. The dot entries come
// and go with the directory bit.
TEST_F(FileSystemTest, TheMaskLetsHiddenSystemAndDirectoriesThroughOnlyWhenAsked) {
  MakeFile("PLAIN.TXT");
  MakeFile("RDONLY.TXT");
  MakeFile("ARCH.TXT");
  MakeFile("HIDDEN.TXT");
  MakeFile("SYSTEM.TXT");
  ASSERT_TRUE(DiskMakeDir(Path("SUBDIR")));
  // The attributes are set by the disk helper and not by the layer's SetFileAttributeByte, so an
  // error in that call cannot disturb this test.
  DiskSetAttr(Path("RDONLY.TXT"), AttrReadOnly);
  DiskSetAttr(Path("ARCH.TXT"), AttrArchive);
  DiskSetAttr(Path("HIDDEN.TXT"), AttrHidden);
  DiskSetAttr(Path("SYSTEM.TXT"), AttrSystem);
  struct {
    std::uint8_t mask;
    std::set<std::string> expected;
  } const cases[] = {
      {0, {"PLAIN.TXT", "RDONLY.TXT", "ARCH.TXT"}},
      {AttrHidden, {"PLAIN.TXT", "RDONLY.TXT", "ARCH.TXT", "HIDDEN.TXT"}},
      {AttrSystem, {"PLAIN.TXT", "RDONLY.TXT", "ARCH.TXT", "SYSTEM.TXT"}},
      {AttrDirectory, {".", "..", "PLAIN.TXT", "RDONLY.TXT", "ARCH.TXT", "SUBDIR"}},
      {SearchAllEntries,
       {".", "..", "PLAIN.TXT", "RDONLY.TXT", "ARCH.TXT", "HIDDEN.TXT",
        "SYSTEM.TXT", "SUBDIR"}},
  };
  for (const auto& c : cases) {
    std::set<std::string> got;
    for (const DirEntry& entry : List("*.*", c.mask)) got.insert(entry.FullName);
    // The cast makes the message show a number; an 8-bit value would be printed as a character.
    EXPECT_EQ(got, c.expected) << "mask " << int(c.mask);
  }
}

// --- dates, times and sizes ----------------------------------------------

PackedDateTime Pack(int year, int month, int day, int hour, int minute,
                    int second) {
  // The date fills the high 16 bits (years since 1980, month, day) and the time the low 16 (hour,
  // minute, half seconds). 2001-07-14 13:45:30 gives 21, 7, 14 for the date, 0x2AEE, and 13, 45,
  // 15 for the time, 0x6DAF, so 0x2AEE6DAF. An odd second is rounded down. Nothing is
  // range-checked, which lets a test build dates that do not exist.
  return (static_cast<PackedDateTime>(((year - 1980) << 9) | (month << 5) | day)
          << 16) |
         static_cast<PackedDateTime>((hour << 11) | (minute << 5) | (second / 2));
}

// The local time the system itself shows for a file (natively the C
// library's local time of its date).
SYSTEMTIME LocalWriteTime(const std::string& path) {
#ifndef _WIN32
  FileTicks time = 0;
  EXPECT_TRUE(DiskGetWriteTime(path, &time));
  return TicksToLocal(time);
#else
  WIN32_FILE_ATTRIBUTE_DATA data;
  GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data);
  SYSTEMTIME universal, local;
  FileTimeToSystemTime(&data.ftLastWriteTime, &universal);
  // This conversion applies the daylight rule of the date being converted, where
  // FileTimeToLocalFileTime would use the offset in force today. The null argument means the zone
  // the system is set to.
  SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local);
  return local;
#endif
}

TEST_F(FileSystemTest, AFileGetsExactlyThePackedDateTimeItIsGiven) {
  MakeFile("TIMED.DAT");
  // An ordinary date, both ends of the packed range and a leap day. The year has seven bits, so
  // 1980 + 127 = 2107 is the last one. All the seconds are even, since an odd one could not come
  // back unchanged.
  const PackedDateTime kTimes[] = {Pack(2001, 7, 14, 13, 45, 30),
                                   Pack(1980, 1, 1, 0, 0, 0),
                                   Pack(2024, 2, 29, 23, 59, 58),
                                   Pack(2107, 12, 31, 23, 59, 58)};
  for (PackedDateTime time : kTimes) {
    FileHandle file = OpenExistingFile(Path("TIMED.DAT").c_str(), FileAccess::Write);
    ASSERT_NE(file, NoFile);
    // A handle opened for writing alone can read its time back too.
    ASSERT_TRUE(SetFileDateTime(file, time));
    PackedDateTime back = 0;
    ASSERT_TRUE(GetFileDateTime(file, &back));
    ASSERT_TRUE(CloseFileHandle(file));
    EXPECT_EQ(back, time);
    // Searched for after the handle is closed, because Windows may bring a directory entry's time
    // up to date only at that point.
    std::vector<DirEntry> found = List("TIMED.DAT", SearchAllEntries);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].Time, time);
    SYSTEMTIME shown = LocalWriteTime(Path("TIMED.DAT"));
    EXPECT_EQ(Pack(shown.wYear, shown.wMonth, shown.wDay, shown.wHour,
                   shown.wMinute, shown.wSecond),
              time);
    // Pack halves the seconds, so the comparison before this would also accept 31 for 30; here the
    // time on the disk is shown to be exact.
    EXPECT_EQ(shown.wSecond % 2, 0);
  }
  FileHandle file = OpenExistingFile(Path("TIMED.DAT").c_str(), FileAccess::Write);
  // Month 13 and 30 February both fit the bit fields, so nothing but a check of the calendar can
  // refuse them; they must not roll over into a neighbouring month.
  EXPECT_FALSE(SetFileDateTime(file, Pack(2001, 13, 1, 0, 0, 0)));
  EXPECT_FALSE(SetFileDateTime(file, Pack(2001, 2, 30, 0, 0, 0)));
  CloseFileHandle(file);
}

// Seconds lose their odd part, so 31.5 becomes 30. Anything before 1980 becomes the first packed
// moment and anything after 2107 the last; without the limit the seven-bit year would wrap.
TEST_F(FileSystemTest, SystemTimesPackToTwoSecondsAndClampToThePackedYears) {
  // SYSTEMTIME puts the day of the week between month and day; it is left at 0 because the
  // conversions ignore it.
  struct {
    SYSTEMTIME local;
    PackedDateTime expected;
  } const cases[] = {
      {{2001, 7, 0, 14, 13, 45, 31, 500}, Pack(2001, 7, 14, 13, 45, 30)},
      {{1975, 6, 0, 1, 12, 0, 0, 0}, Pack(1980, 1, 1, 0, 0, 0)},
      {{1979, 12, 0, 31, 23, 59, 59, 0}, Pack(1980, 1, 1, 0, 0, 0)},
      {{2150, 3, 0, 1, 8, 0, 0, 0}, Pack(2107, 12, 31, 23, 59, 58)},
  };
  for (const auto& c : cases) {
    FILETIME utc;
#ifdef _WIN32
    SYSTEMTIME universal;
    // PackFileTime takes a UTC time and yields a local one, so the local times of the table are
    // turned into UTC first. That keeps the expected values the same in whatever zone the test
    // runs.
    ASSERT_TRUE(TzSpecificLocalTimeToSystemTime(nullptr, &c.local, &universal));
    ASSERT_TRUE(SystemTimeToFileTime(&universal, &utc));
#else
    FileTicks ticks = 0;
    ASSERT_TRUE(LocalToTicks(c.local, &ticks));
    utc = FileTimeOf(ticks);
#endif
    EXPECT_EQ(PackFileTime(utc), c.expected) << c.local.wYear;
  }
}

// What the system itself shows as the local time of a UTC time, packed.
PackedDateTime SystemLocalPacked(const SYSTEMTIME& universal) {
#ifdef _WIN32
  SYSTEMTIME local;
  EXPECT_TRUE(SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local));
#else
  FileTicks ticks = 0;
  EXPECT_TRUE(UtcToTicks(universal, &ticks));
  const SYSTEMTIME local = TicksToLocal(ticks);
#endif
  return Pack(local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute,
              local.wSecond);
}

// Searches take the time zone once for all their entries; files of both
// halves of the year must still get the local time the system shows for
// each, summer time or not, whichever half is current.
TEST_F(FileSystemTest, TimesOfBothHalvesOfTheYearAreLocalAsTheSystemShowsThem) {
  // The late and early times also change the date in many zones: 23:30:10 UTC on 31 January is
  // already 1 February one hour to the east, and 00:30 on 1 July is still June one hour to the
  // west. The last four lie on either side of 01:00 UTC, when European zones changed their clocks
  // on those two days of 2024.
  struct {
    const char* name;
    SYSTEMTIME universal;
  } const cases[] = {
      {"JAN.DAT", {2024, 1, 0, 15, 12, 0, 0, 0}},
      {"JANLATE.DAT", {2024, 1, 0, 31, 23, 30, 10, 0}},
      {"JUL.DAT", {2024, 7, 0, 15, 12, 0, 0, 0}},
      {"JULLATE.DAT", {2023, 7, 0, 31, 22, 59, 58, 0}},
      {"JULEARLY.DAT", {1999, 7, 0, 1, 0, 30, 0, 0}},
      // Either side of the changes of many zones.
      {"MAR.DAT", {2024, 3, 0, 31, 0, 59, 58, 0}},
      {"MARAFTER.DAT", {2024, 3, 0, 31, 1, 0, 0, 0}},
      {"OCT.DAT", {2024, 10, 0, 27, 0, 59, 58, 0}},
      {"OCTAFTER.DAT", {2024, 10, 0, 27, 1, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    MakeFile(c.name);
    FileTicks utc = 0;
    ASSERT_TRUE(UtcToTicks(c.universal, &utc));
    // Written as UTC by the disk helper. Going through the layer's SetFileDateTime could hide a
    // wrong offset, made once on writing and undone on reading.
    ASSERT_TRUE(DiskSetWriteTime(Path(c.name), utc)) << c.name;
  }
  // A single search covers all the files, so one reading of the time zone has to serve both winter
  // and summer dates.
  std::vector<DirEntry> found = List("*.DAT", 0);
  ASSERT_EQ(found.size(), std::size(cases));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PackedDateTime shown = SystemLocalPacked(c.universal);
    FileTicks utc = 0;
    ASSERT_TRUE(UtcToTicks(c.universal, &utc));
    EXPECT_EQ(PackFileTime(FileTimeOf(utc)), shown);
    // Matched by name, as the order of a listing is not relied on.
    auto entry = std::find_if(found.begin(), found.end(), [&](const DirEntry& e) {
      return std::strcmp(e.FullName, c.name) == 0;
    });
    ASSERT_NE(entry, found.end());
    EXPECT_EQ(entry->Time, shown);
    // And a file read back through an open handle.
    FileHandle open = OpenExistingFile(Path(c.name).c_str(), FileAccess::Read);
    ASSERT_NE(open, NoFile);
    PackedDateTime read = 0;
    EXPECT_TRUE(GetFileDateTime(open, &read));
    CloseFileHandle(open);
    EXPECT_EQ(read, shown);
  }
}

TEST_F(FileSystemTest, SizesBeyondFourGigabytesAreKeptWhole) {
  // The size is 5368709137 bytes; cut to 32 bits it would read 1073741841. The helper is asked for
  // a file far longer than its one character of content.
  const std::uint64_t size = 5ull * 1024 * 1024 * 1024 + 17;
  ASSERT_TRUE(DiskWriteFile(Path("BIG.DAT"), "x", size));
  std::vector<DirEntry> found = List("BIG.DAT", 0);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].Size, size);
}

// --- extended errors ------------------------------------------------------

// A drive letter with nothing behind it.
char MissingDriveLetter() {
  // Tries Q to Y and leaves out Z, where the test directory lives. The result is 0 when all of
  // them exist, which callers must check before building a path from it.
  for (char letter = 'Q'; letter <= 'Y'; ++letter) {
    char root[] = "?:\\";
    root[0] = letter;
    if (!DiskExists(root)) return letter;
  }
  return 0;
}

TEST_F(FileSystemTest, FailuresReportTheDosExtendedError) {
  MakeFile("RDONLY.TXT");
  DiskSetAttr(Path("RDONLY.TXT"), AttrReadOnly);
  MakeFile("HELD.TXT");
  ASSERT_TRUE(DiskMakeDir(Path("FULL")));
  // Gives FULL something to hold, so that removing it has to fail.
  MakeFile("FULL\\INNER.TXT");
  char missing = MissingDriveLetter();
  ASSERT_NE(missing, 0);
  std::string missingDrive = std::string(1, missing) + ":\\DATA\\FILE.TXT";

  // Linux has no share modes: a file another program holds is no fault there.
#ifdef _WIN32
  HANDLE held = CreateFileA(Path("HELD.TXT").c_str(), GENERIC_READ | GENERIC_WRITE,
                            0, nullptr, OPEN_EXISTING, 0, nullptr);
  // Share mode 0 shuts out every other open for as long as this handle lives, so it stays open
  // until the whole table has run.
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
#endif

  // Closes what it opened, so a case that wrongly succeeds leaves no handle behind to influence
  // the next. After a failure no further call is made, and the error number is still that of the
  // open.
  auto opens = [](const std::string& path) {
    FileHandle file = OpenExistingFile(path.c_str(), FileAccess::Read);
    if (file != NoFile) CloseFileHandle(file);
    return file != NoFile;
  };
  // EndFind is called even when the search did not start, so it must accept such a state and leave
  // the error number alone: the table reads the number after this returns.
  auto lists = [](const std::string& pattern) {
    FindState state;
    DirEntry entry;
    bool ok = FindFirstEntry(pattern.c_str(), SearchAllEntries, &state, &entry);
    EndFind(&state);
    return ok;
  };
  // The numbers tell apart what is missing: 2 for the file, 3 for a directory on the way to it, 15
  // for the drive. 5 is a refusal and 32 a sharing conflict.
  struct {
    const char* what;
    std::function<bool()> call;
    std::uint16_t error;
  } const cases[] = {
      {"open a missing file", [&] { return opens(Path("NOFILE.TXT")); }, 2},
      {"open in a missing directory", [&] { return opens(Path("NODIR\\A.TXT")); }, 3},
      {"open on a missing drive", [&] { return opens(missingDrive); }, 15},
      {"open a directory as a file", [&] { return opens(Path("FULL")); }, 5},
      {"open a read-only file for writing", [&] {
         FileHandle f = OpenExistingFile(Path("RDONLY.TXT").c_str(), FileAccess::Write);
         if (f != NoFile) CloseFileHandle(f);
         return f != NoFile;
       }, 5},
      {"create over a read-only file", [&] {
         FileHandle f = CreateTruncatedFile(Path("RDONLY.TXT").c_str());
         if (f != NoFile) CloseFileHandle(f);
         return f != NoFile;
       }, 5},
      {"delete a read-only file",
       [&] { return RemoveFile(Path("RDONLY.TXT").c_str()); }, 5},
#ifdef _WIN32
      {"open a file held without sharing", [&] { return opens(Path("HELD.TXT")); }, 32},
      {"probe a file held without sharing",
       [&] { return ProbeExistingFile(Path("HELD.TXT").c_str(), FileAccess::Read); }, 32},
#endif
      {"probe a missing file",
       [&] { return ProbeExistingFile(Path("NOFILE.TXT").c_str(), FileAccess::Write); }, 2},
#ifdef _WIN32
      {"sharing test of a held file",
       [&] { return TestFileExistence(Path("HELD.TXT").c_str(), true); }, 32},
#endif
      {"existence of a missing file",
       [&] { return TestFileExistence(Path("NOFILE.TXT").c_str(), false); }, 2},
      {"search without a match", [&] { return lists(Path("NOSUCH*.*")); }, 2},
      {"search a missing directory", [&] { return lists(Path("NODIR\\*.*")); }, 3},
      {"make a directory without its parent",
       [&] { return MakeDirectory(Path("NODIR\\SUB").c_str()); }, 3},
      {"make a directory that exists",
       [&] { return MakeDirectory(Path("FULL").c_str()); }, 5},
      {"remove a directory that is not empty",
       [&] { return RemoveEmptyDirectory(Path("FULL").c_str()); }, 5},
      {"attributes of a missing file", [&] {
         std::uint8_t attr;
         return GetFileAttributeByte(Path("NOFILE.TXT").c_str(), &attr);
       }, 2},
      {"free space of a missing drive", [&] {
         DriveSpace space;
         // Drives are numbered from 1 for A:, so Q: is 17; 0 would ask about the current drive.
         return GetDriveSpace(missing - 'A' + 1, &space);
       }, 15},
  };
  for (const auto& c : cases) {
    // Several cases in a row expect the same number, so one left by the previous case could
    // otherwise pass for the answer of this one.
    ClearExtendedError();
    EXPECT_FALSE(c.call()) << c.what;
    EXPECT_EQ(GetExtendedError(), c.error) << c.what;
  }
  // Held open with sharing denied, the file still exists.
  EXPECT_TRUE(TestFileExistence(Path("HELD.TXT").c_str(), false));
#ifdef _WIN32
  CloseHandle(held);
#endif
  // With true the call also asks whether the file can be shared. On Windows that failed with 32
  // while the handle was open and must succeed now that it is closed.
  EXPECT_TRUE(TestFileExistence(Path("HELD.TXT").c_str(), true));
}

// --- open files -----------------------------------------------------------

TEST_F(FileSystemTest, CreateTruncatesAndOpenFilesAreShared) {
  // The old content is longer than the new, so an open that failed to truncate would leave its
  // tail and the read below would return more than "new".
  MakeFile("DATA.BIN", "a much longer old content");
  // A hidden system file is replaced like any other.
  DiskSetAttr(Path("DATA.BIN"), AttrHidden | AttrSystem);
  // Windows refuses to create over a hidden or system file unless the same attributes are passed
  // along, so the layer has to deal with them for this to succeed.
  FileHandle out = CreateTruncatedFile(Path("DATA.BIN").c_str());
  ASSERT_NE(out, NoFile);
  std::uint32_t done = 0;
  ASSERT_TRUE(WriteToFile(out, "new", 3, &done));
  EXPECT_EQ(done, 3u);
  // Another open of the same file while it is being written.
  FileHandle in = OpenExistingFile(Path("DATA.BIN").c_str(), FileAccess::Read);
  ASSERT_NE(in, NoFile);
  EXPECT_TRUE(TestFileExistence(Path("DATA.BIN").c_str(), true));
  char buffer[64];
  ASSERT_TRUE(ReadFromFile(in, buffer, sizeof buffer, &done));
  EXPECT_EQ(std::string(buffer, done), "new");
  // Reading at the end of the file is a success with a count of zero, not an error; callers must
  // look at the count to know they are done.
  ASSERT_TRUE(ReadFromFile(in, buffer, sizeof buffer, &done));
  EXPECT_EQ(done, 0u) << "end of file";
  EXPECT_TRUE(CloseFileHandle(in));
  EXPECT_TRUE(CloseFileHandle(out));
  EXPECT_TRUE(RemoveFile(Path("DATA.BIN").c_str()));
  EXPECT_FALSE(TestFileExistence(Path("DATA.BIN").c_str(), false));
}

// Two ways to the same number are compared: the Index inside a full identity and the one
// ReadEntryIndex gives alone. The second path goes through TWO and differs in case, so the number
// has to belong to the directory and not to the text of its path.
TEST_F(FileSystemTest, AnEntrysIndexIsItsIdentitysWhicheverPathReachesIt) {
  ASSERT_TRUE(DiskMakeDir(Path("ONE")));
  ASSERT_TRUE(DiskMakeDir(Path("TWO")));
  EntryIdentity one, two;
  ASSERT_TRUE(ReadEntryIdentity(Path("ONE").c_str(), &one));
  ASSERT_TRUE(ReadEntryIdentity(Path("TWO").c_str(), &two));
  EXPECT_NE(one, two);
  std::uint64_t index = 0;
  ASSERT_TRUE(ReadEntryIndex(Path("ONE").c_str(), &index));
  EXPECT_EQ(index, one.Index);
  // Another spelling of the same directory.
  ASSERT_TRUE(ReadEntryIndex(Path("TWO\\..\\one").c_str(), &index));
  EXPECT_EQ(index, one.Index);
  ASSERT_TRUE(ReadEntryIndex(Path("TWO").c_str(), &index));
  EXPECT_EQ(index, two.Index);
  EXPECT_FALSE(ReadEntryIndex(Path("NONE").c_str(), &index));
}

TEST_F(FileSystemTest, CreateNewMakesOnlyAFileThatIsNotThere) {
  MakeFile("OLD.TXT", "kept");
  FileHandle none = CreateNewFile(Path("OLD.TXT").c_str());
  EXPECT_EQ(none, NoFile);
  EXPECT_EQ(GetExtendedError(), ERROR_FILE_EXISTS);
  // Reads the old file back to show that the refusal left its content alone.
  FileHandle in = OpenExistingFile(Path("OLD.TXT").c_str(), FileAccess::Read);
  ASSERT_NE(in, NoFile);
  char buffer[16];
  std::uint32_t done = 0;
  ASSERT_TRUE(ReadFromFile(in, buffer, sizeof buffer, &done));
  EXPECT_EQ(std::string(buffer, done), "kept");
  EXPECT_TRUE(CloseFileHandle(in));

  FileHandle out = CreateNewFile(Path("NEW.TXT").c_str());
  ASSERT_NE(out, NoFile);
  ASSERT_TRUE(WriteToFile(out, "fresh", 5, &done));
  // Written through the handle, read back through it.
  ASSERT_TRUE(SeekFile(out, 0));
  // The handle must allow reading as well as writing. Without the seek before it, the read would
  // begin after the five characters just written and return nothing.
  ASSERT_TRUE(ReadFromFile(out, buffer, sizeof buffer, &done));
  EXPECT_EQ(std::string(buffer, done), "fresh");
  EXPECT_TRUE(CloseFileHandle(out));

  // The injected failure has to come before anything reaches the disk: not only is no handle
  // returned, the file must not exist afterwards.
  filesystem_testing::FailNthCall(FsCall::Create, 1, 19);
  EXPECT_EQ(CreateNewFile(Path("FAULT.TXT").c_str()), NoFile);
  EXPECT_EQ(GetExtendedError(), 19);
  EXPECT_FALSE(TestFileExistence(Path("FAULT.TXT").c_str(), false));
}

// A probe for writing neither truncates the file nor keeps it open; the
// fault switch counts it as an open.
TEST_F(FileSystemTest, AProbeLeavesTheFileAsItWasAndLetsGoOfIt) {
  MakeFile("PROBED.TXT", "kept whole");
  ASSERT_TRUE(ProbeExistingFile(Path("PROBED.TXT").c_str(), FileAccess::Write));
#ifdef _WIN32
  // An open that shares nothing succeeds only if no other handle to the file is left, so it shows
  // whether the probe closed its own.
  HANDLE alone = CreateFileA(Path("PROBED.TXT").c_str(), GENERIC_READ, 0,
                             nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(alone, INVALID_HANDLE_VALUE) << "the probe still holds the file";
  CloseHandle(alone);
#endif
  EXPECT_EQ(ReadFileText(Path("PROBED.TXT")), "kept whole");

  filesystem_testing::FailNthCall(FsCall::Open, 1, 21);
  EXPECT_FALSE(ProbeExistingFile(Path("PROBED.TXT").c_str(), FileAccess::Read));
  EXPECT_EQ(GetExtendedError(), 21);
}

TEST_F(FileSystemTest, FreeSpaceOfTheCurrentDriveIsThatOfItsLetter) {
  DriveSpace byLetter = {}, current = {};
  ASSERT_TRUE(GetDriveSpace(GetCurrentDrive(), &byLetter));
  ASSERT_TRUE(GetDriveSpace(0, &current));
  EXPECT_GT(byLetter.SectorsPerCluster, 0u);
  EXPECT_GT(byLetter.BytesPerSector, 0u);
  EXPECT_EQ(current.SectorsPerCluster, byLetter.SectorsPerCluster);
  EXPECT_EQ(current.BytesPerSector, byLetter.BytesPerSector);
  char root[] = "?:\\";
  root[0] = static_cast<char>('A' + GetCurrentDrive() - 1);
  std::uint32_t diskCluster = 0;
  std::uint64_t diskFree = 0, diskTotal = 0;
  ASSERT_TRUE(DiskFreeSpace(root, &diskCluster, &diskFree, &diskTotal));
  const std::uint64_t available = diskFree * diskCluster;
  // The layer and the helper may divide the disk into different units, so the free bytes are
  // divided by the layer's own cluster size. The cast comes before the multiplication to keep it
  // in 64 bits.
  std::uint64_t cluster = std::uint64_t(byLetter.SectorsPerCluster) * byLetter.BytesPerSector;
  // Clusters counted in 32 bits: no wrap at 65535.
  std::uint64_t expected = available / cluster;
  // A larger count cannot be held in 32 bits and is not compared. The allowance of 1 percent plus
  // 16 clusters covers other programs using the disk between the two readings: for 1000000
  // clusters it is 10016.
  if (expected < 0xFFFFFFFFull) {
    EXPECT_NEAR(double(byLetter.AvailableClusters), double(expected),
                double(expected) * 0.01 + 16);
  }
}

// --- current drive and directories ----------------------------------------

class CurrentDirectoryTest : public FileSystemTest {
 protected:
  // The base goes first because Path needs its directory. Drive and directory are noted before the
  // test body can change them.
  void SetUp() override {
    FileSystemTest::SetUp();
    savedDrive_ = GetCurrentDrive();
    ASSERT_TRUE(GetDriveDirectory(0, saved_, sizeof saved_));
    ASSERT_TRUE(DiskMakeDir(Path("ONE")));
    ASSERT_TRUE(DiskMakeDir(Path("TWO")));
  }
  void TearDown() override {
    // Leaves the test tree before the base removes it, as Windows does not delete a process's
    // current directory. The saved drive is then made current before its directory is restored.
    ChangeDirectory("Z:\\");
    SetCurrentDrive(savedDrive_);
    ChangeDirectory(saved_);
    FileSystemTest::TearDown();
  }
  // Drive 0 means the current one. ASSERT cannot be used in a function that returns a value, so a
  // failure is recorded and the test goes on.
  std::string DirectoryOf(int drive) {
    char dir[MAX_PATH] = "";
    EXPECT_TRUE(GetDriveDirectory(drive, dir, sizeof dir));
    return dir;
  }
  int savedDrive_ = 0;
  char saved_[MAX_PATH];
};

constexpr int kDriveC = 3, kDriveZ = 26;

TEST_F(CurrentDirectoryTest, EachDriveKeepsItsOwnDirectory) {
  ASSERT_TRUE(SetCurrentDrive(kDriveZ));
  ASSERT_TRUE(ChangeDirectory(Path("ONE").c_str()));
  EXPECT_EQ(DirectoryOf(0), Path("ONE"));

  ASSERT_TRUE(SetCurrentDrive(kDriveC));
  EXPECT_EQ(GetCurrentDrive(), kDriveC);
  EXPECT_EQ(DirectoryOf(kDriveZ), Path("ONE"));
  // Changing Z:'s directory from C: leaves C: current.
  ASSERT_TRUE(ChangeDirectory(Path("TWO").c_str()));
  EXPECT_EQ(GetCurrentDrive(), kDriveC);
  EXPECT_EQ(DirectoryOf(kDriveZ), Path("TWO"));
#ifdef _WIN32
  // The system resolves "Z:name" against the same directory.
  char full[MAX_PATH];
  // Windows keeps a directory for each drive in environment variables such as "=Z:" and resolves a
  // path with no root from them. The layer must keep these up to date, or programs would open
  // "Z:name" in the wrong place.
  ASSERT_NE(GetFullPathNameA("Z:FILE.TXT", sizeof full, full, nullptr), 0u);
  EXPECT_EQ(std::string(full), Path("TWO\\FILE.TXT"));
#endif

  ASSERT_TRUE(SetCurrentDrive(kDriveZ));
  EXPECT_EQ(GetCurrentDrive(), kDriveZ);
  // Returning to Z: enters TWO, chosen while C: was current, and not ONE, where Z: was left.
  EXPECT_EQ(DirectoryOf(0), Path("TWO"));
#ifdef _WIN32
  char current[MAX_PATH];
  GetCurrentDirectoryA(sizeof current, current);
  EXPECT_EQ(std::string(current), Path("TWO"));

  // A directory made current outside the layer (as at start-up) is the one
  // the drive keeps when another drive is made current.
  ASSERT_TRUE(SetCurrentDirectoryA(Path("ONE").c_str()));
  ASSERT_TRUE(SetCurrentDrive(kDriveC));
  EXPECT_EQ(DirectoryOf(kDriveZ), Path("ONE"));
#endif
}

TEST_F(CurrentDirectoryTest, FailedChangesLeaveDriveAndDirectoryAsTheyWere) {
  ASSERT_TRUE(SetCurrentDrive(kDriveZ));
  ASSERT_TRUE(ChangeDirectory(Path("ONE").c_str()));

  EXPECT_FALSE(ChangeDirectory(Path("NODIR").c_str()));
  EXPECT_EQ(GetExtendedError(), 3);
  EXPECT_EQ(DirectoryOf(0), Path("ONE"));

  char missing = MissingDriveLetter();
  ASSERT_NE(missing, 0);
  EXPECT_FALSE(SetCurrentDrive(missing - 'A' + 1));
  EXPECT_EQ(GetExtendedError(), 15);
  EXPECT_EQ(GetCurrentDrive(), kDriveZ);
  char dir[MAX_PATH];
  EXPECT_FALSE(GetDriveDirectory(missing - 'A' + 1, dir, sizeof dir));
  EXPECT_EQ(GetExtendedError(), 15);

  // A drive whose directory has gone since is entered at its root.
  ASSERT_TRUE(SetCurrentDrive(kDriveC));
  // Possible because C: was made current first; Windows would refuse to remove the directory the
  // process is in.
  ASSERT_TRUE(DiskRemoveDir(Path("ONE")));
  ASSERT_TRUE(SetCurrentDrive(kDriveZ));
  EXPECT_EQ(DirectoryOf(0), "Z:\\");
  // Moves away from the root on purpose: "Z:\" with its ending null would just fit the four bytes
  // of the buffer below.
  ASSERT_TRUE(ChangeDirectory(Path("TWO").c_str()));

  // A destination too small gets nothing cut.
  char tiny[4] = "abc";
  EXPECT_FALSE(GetDriveDirectory(0, tiny, sizeof tiny));
  // The buffer began as "abc", so an empty string shows that the failed call cleared it.
  EXPECT_EQ(tiny[0], '\0');
  EXPECT_EQ(DirectoryOf(0), Path("TWO"));
}

// --- fault switch ---------------------------------------------------------

TEST_F(FileSystemTest, TheFaultSwitchFailsTheNthCallOfAKindWithItsError) {
  MakeFile("SOURCE.TXT", "content");
  ASSERT_TRUE(DiskMakeDir(Path("SUB")));
  std::string source = Path("SOURCE.TXT");
  // Runs a call on a freshly opened file and closes it again. A failed open also yields false,
  // which is what the Open case relies on.
  auto withFile = [&](const std::function<bool(FileHandle)>& call) {
    FileHandle file = OpenExistingFile(source.c_str(), FileAccess::ReadWrite);
    if (file == NoFile) return false;
    bool ok = call(file);
    CloseFileHandle(file);
    return ok;
  };
  char buffer[16];
  std::uint32_t done = 0;
  // Each function has to make exactly one counted call of its kind, succeed when no fault is
  // armed, and be repeatable, because the loop below runs it several times and counts on the
  // second call being the one to fail.
  struct {
    FsCall kind;
    std::uint16_t error;
    std::function<bool()> call;
  } const cases[] = {
      {FsCall::Open, 32, [&] { return withFile([](FileHandle) { return true; }); }},
      {FsCall::Create, 19, [&] {
         FileHandle f = CreateTruncatedFile(Path("NEW.TXT").c_str());
         if (f != NoFile) CloseFileHandle(f);
         return f != NoFile;
       }},
      {FsCall::Read, 23, [&] {
         return withFile([&](FileHandle f) {
           bool ok = ReadFromFile(f, buffer, sizeof buffer, &done);
           return ok && done == 7;
         });
       }},
      {FsCall::Write, 112, [&] {
         // Writes the same seven characters the file already holds, so its content stays the same
         // from one run to the next.
         return withFile([&](FileHandle f) { return WriteToFile(f, "content", 7, &done); });
       }},
      {FsCall::SetTime, 19, [&] {
         return withFile([](FileHandle f) {
           return SetFileDateTime(f, 0x2B2E6D6Fu);
         });
       }},
      {FsCall::GetTime, 21, [&] {
         return withFile([](FileHandle f) {
           PackedDateTime t;
           return GetFileDateTime(f, &t);
         });
       }},
      {FsCall::FindFirst, 21, [&] {
         FindState s;
         DirEntry e;
         bool ok = FindFirstEntry(Path("*.*").c_str(), SearchAllEntries, &s, &e);
         EndFind(&s);
         return ok;
       }},
      {FsCall::FindNext, 30, [&] {
         FindState s;
         DirEntry e;
         // The directory holds more than one entry, so without a fault the second step has
         // something to find.
         bool ok = FindFirstEntry(Path("*.*").c_str(), SearchAllEntries, &s, &e) &&
                   FindNextEntry(&s, &e);
         EndFind(&s);
         return ok;
       }},
      {FsCall::MakeDir, 82, [&] {
         bool ok = MakeDirectory(Path("MADE").c_str());
         // Taken away again so that the next call can make it anew; after an injected failure
         // there is nothing to remove.
         DiskRemoveDir(Path("MADE"));
         return ok;
       }},
      {FsCall::RemoveDir, 5, [&] {
         // The result is ignored because the directory may still be there from a call whose
         // removal was made to fail.
         DiskMakeDir(Path("GONE"));
         return RemoveEmptyDirectory(Path("GONE").c_str());
       }},
      {FsCall::SetAttributes, 19,
       [&] { return SetFileAttributeByte(source.c_str(), AttrArchive); }},
      {FsCall::GetAttributes, 21, [&] {
         std::uint8_t attr;
         return GetFileAttributeByte(source.c_str(), &attr);
       }},
      {FsCall::Delete, 19, [&] {
         MakeFile("DOOMED.TXT");
         return RemoveFile(Path("DOOMED.TXT").c_str());
       }},
      {FsCall::FreeSpace, 21, [&] {
         DriveSpace space;
         return GetDriveSpace(kDriveZ, &space);
       }},
      {FsCall::Exists, 32, [&] { return TestFileExistence(source.c_str(), true); }},
#ifdef _WIN32
      {FsCall::ChangeDir, 3, [&] {
         char before[MAX_PATH];
         GetDriveDirectory(kDriveZ, before, sizeof before);
         bool ok = ChangeDirectory(Path("SUB").c_str());
         // Put it back behind the layer's back, so only one call counts.
         if (GetCurrentDrive() == kDriveZ) SetCurrentDirectoryA(before);
         // Restores the directory kept for Z: directly, which also covers the case where another
         // drive is current.
         SetEnvironmentVariableA("=Z:", before);
         return ok;
       }},
#endif
      {FsCall::SetDrive, 15, [&] { return SetCurrentDrive(GetCurrentDrive()); }},
      {FsCall::Rename, 17, [&] {
         MakeFile("FROM.TXT");
         // Replacing is asked for because TO.TXT remains from the first call and would make the
         // third one fail without any fault.
         return MoveClosedFile(Path("FROM.TXT").c_str(),
                               Path("TO.TXT").c_str(), true);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    ClearExtendedError();
    // Arms the second call with the count left at its default, which fails one call: the first
    // passes, the second fails and the third passes again.
    filesystem_testing::FailNthCall(c.kind, 2, c.error);
    EXPECT_TRUE(c.call()) << "first call";
    EXPECT_EQ(GetExtendedError(), 0);
    EXPECT_FALSE(c.call()) << "second call";
    // The number must outlast the closing and cleaning up that many of the functions do after the
    // failed call.
    EXPECT_EQ(GetExtendedError(), c.error);
    EXPECT_TRUE(c.call()) << "third call";
    // count 0: fails from then on.
    filesystem_testing::FailNthCall(c.kind, 1, c.error, 0);
    EXPECT_FALSE(c.call());
    EXPECT_FALSE(c.call());
    // Position 0 disarms the switch for this kind, which the open-ended failure above needs, since
    // it would not run out by itself.
    filesystem_testing::FailNthCall(c.kind, 0, 0);
    EXPECT_TRUE(c.call()) << "switched off";
  }
}

// A rename's refusal keeps the platform's own number, which tells a taken
// name from a refusal; with `replace` the file takes the other's place.
TEST_F(FileSystemTest, RenamesReplaceOnlyWhenAskedAndSayWhyNot) {
  MakeFile("A.TXT", "a");
  MakeFile("B.TXT", "b");
  FileHandle file = CreateNewFile(Path("NEW.TMP").c_str());
  ASSERT_NE(file, NoFile);
  std::uint32_t put = 0;
  ASSERT_TRUE(WriteToFile(file, "new", 3, &put));
  // The refused rename must leave the handle usable, as the same one is used again for the rename
  // that replaces.
  EXPECT_FALSE(RenameOpenFile(file, Path("A.TXT").c_str(), false));
  // Either number is accepted, since both mean that the name is taken; a refusal for lack of
  // access would be 5 and fail here.
  EXPECT_TRUE(GetExtendedError() == ERROR_ALREADY_EXISTS ||
              GetExtendedError() == ERROR_FILE_EXISTS)
      << GetExtendedError();
  EXPECT_TRUE(RenameOpenFile(file, Path("A.TXT").c_str(), true));
  CloseFileHandle(file);
  EXPECT_EQ(ReadFileText(Path("A.TXT")), "new");
  EXPECT_FALSE(PathExists(Path("NEW.TMP")));

  EXPECT_FALSE(MoveClosedFile(Path("B.TXT").c_str(), Path("A.TXT").c_str(),
                              false));
  EXPECT_TRUE(GetExtendedError() == ERROR_ALREADY_EXISTS ||
              GetExtendedError() == ERROR_FILE_EXISTS)
      << GetExtendedError();
  EXPECT_TRUE(MoveClosedFile(Path("B.TXT").c_str(), Path("A.TXT").c_str(),
                             true));
  // A.TXT has held "a", then "new" and now "b", so each replacement is seen by its content, and
  // the old names must be gone.
  EXPECT_EQ(ReadFileText(Path("A.TXT")), "b");
  EXPECT_FALSE(PathExists(Path("B.TXT")));
}

TEST_F(FileSystemTest, AFailedReadOrWriteTransfersNothing) {
  MakeFile("SOURCE.TXT", "content");
  FileHandle file = OpenExistingFile(Path("SOURCE.TXT").c_str(), FileAccess::ReadWrite);
  ASSERT_NE(file, NoFile);
  char buffer[16] = "untouched";
  // Starts at 99 so that the zero expected after a failure must have been stored by the call.
  std::uint32_t done = 99;
  filesystem_testing::FailNthCall(FsCall::Read, 1, 23);
  EXPECT_FALSE(ReadFromFile(file, buffer, sizeof buffer, &done));
  EXPECT_EQ(done, 0u);
  EXPECT_STREQ(buffer, "untouched");
  filesystem_testing::FailNthCall(FsCall::Write, 1, 112);
  EXPECT_FALSE(WriteToFile(file, "XXXXXXX", 7, &done));
  EXPECT_EQ(done, 0u);
  // Getting all of "content" from the start shows that neither failed call moved the file position
  // or changed a byte; the seven X's would have covered the whole text.
  ASSERT_TRUE(ReadFromFile(file, buffer, sizeof buffer, &done));
  EXPECT_EQ(std::string(buffer, done), "content");
  CloseFileHandle(file);
}

}  // namespace
