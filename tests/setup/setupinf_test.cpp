// "::Setup.inf" as the distribution builder writes it and as the setup
// program reads and proves it.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "crc16.h"
#include "services/profile.h"
#include "setup/distfixture.h"
#include "setupinf.h"
#include "shortnames.h"

namespace {

// Changes one value and leaves the checksum as it was, so the file no longer agrees with it until
// ResealInf is called. A failed ASSERT here leaves only this helper, not the test that called it.
void Put(const std::string& inf, const char* key, const char* value) {
  ASSERT_TRUE(WriteProfileText("Setup", key, value, inf.c_str()));
}

TEST(Crc16Test, PublishedCheckValues) {
  // 0x29B1 is the known check value of the CRC-16 with polynomial 0x1021 that starts at 0xFFFF.
  // Nothing is applied at the end, so an empty text gives the start value, and a result can be
  // passed back in to continue with the next piece.
  EXPECT_EQ(Crc16Text("123456789"), 0x29B1);
  EXPECT_EQ(Crc16Text(""), 0xFFFF);
  // In pieces as in one go.
  EXPECT_EQ(Crc16Update(Crc16Text("1234"), "56789", 5), 0x29B1);
}

TEST(ShortNamesTest, PlainNamesOnly) {
  struct Case { const char* name; bool plain; };
  // A plain name has one to eight characters, then at most one dot with one to three more.
  // Separators, drives, blanks and wildcards are refused, so a name that passes cannot lead out of
  // the directory it is joined to.
  const Case cases[] = {
      {"DYADEX.EXE", true}, {"README", true}, {"A.B", true}, {"12345678.123", true},
      {"~$X_1.TMP", true}, {"..\\EVIL.EXE", false}, {"C:\\EVIL.EXE", false},
      {"C:EVIL.EXE", false}, {"SUB\\A.TXT", false}, {"123456789.TXT", false},
      {"ABCDEFGH.ABCD", false}, {"A.B.C", false}, {".PROFILE", false},
      {"NAME.", false}, {"TWO WORD.TXT", false}, {"*.EXE", false}, {"", false},
      {"..", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsPlainShortName(c.name), c.plain) << c.name;
  // Eight characters, a dot, three more and the terminating zero make 13.
  char compressed[13];
  ASSERT_TRUE(CompressedName("REPORT.EXE", compressed, sizeof compressed));
  EXPECT_STREQ(compressed, "REPORT.EX_");
}

TEST(SetupInfTest, BuilderOutputPassesAndFillsTheTable) {
  // The shared DLL comes after the four ordinary files, as entry 4, the only one checked here for
  // System 1.
  DistFixture fixture(true);
  ASSERT_TRUE(fixture.Build());
  ASSERT_EQ(fixture.Read(), SetupOk);
  ASSERT_EQ(::Setup.FileCount, 5);
  EXPECT_STREQ(::Setup.Files[0].Name, "README.TXT");
  EXPECT_EQ(::Setup.Files[0].Size, 16);
  EXPECT_EQ(::Setup.Files[2].Size, 70000);
  EXPECT_EQ(::Setup.Files[3].Size, 0);
  EXPECT_EQ(::Setup.Files[3].System, 0);
  EXPECT_EQ(::Setup.Files[4].System, 1);
  // The total is the plain sum of the expanded sizes, without rounding to clusters.
  std::uint64_t total = 0;
  for (int i = 0; i < ::Setup.FileCount; ++i) total += static_cast<std::uint64_t>(::Setup.Files[i].Size);
  EXPECT_EQ(::Setup.TotalSize, total);
  EXPECT_STREQ(::Setup.Info.AssocExt, "DYX");
  EXPECT_EQ(::Setup.Info.PMOption, 183);
  EXPECT_STREQ(::Setup.Info.GroupName, "Dyadex");
  char windows[MAX_PATH];
  GetWindowsDirectoryA(windows, sizeof windows);
  EXPECT_EQ(std::string(::Setup.Info.GroupFile), std::string(windows) + "\\DYADEX.GRP");
  // The source directory is kept in lower case, so the expected path is lowered too. The cast to
  // unsigned char matters because tolower is undefined for negative values.
  EXPECT_EQ(std::string(::Setup.SourceDir), [&] {
    std::string lower = fixture.dist;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
  }());
}

TEST(SetupInfTest, EveryDamageHasItsOwnFinding) {
  struct Case {
    const char* what;
    void (*damage)(const DistFixture&);
    int expected;
  };
  // The finding depends on what is wrong: a changed or missing value breaks the checksum, a wrong
  // version has its own result, and a missing version counts as no Setup.inf at all.
  const Case cases[] = {
      {"a changed group name",
       [](const DistFixture& f) { Put(f.inf, "GroupName", "Tools"); }, InfFaulty},
      {"a changed size",
       [](const DistFixture& f) {
         char value[64];
         GetPrivateProfileStringA("Setup", "File0", "", value, sizeof value, f.inf.c_str());
         std::string entry = value;
         // README.TXT has 16 bytes. The commas on both sides keep the search from hitting digits
         // elsewhere in the entry.
         entry.replace(entry.find(",16,"), 4, ",17,");
         Put(f.inf, "File0", entry.c_str());
       },
       InfFaulty},
      {"a missing key",
       [](const DistFixture& f) { ASSERT_TRUE(RemoveProfileKey("Setup", "GroupCaption", f.inf.c_str())); },
       InfFaulty},
      {"a file replaced by another of the same name",
       [](const DistFixture& f) {
         // Setup.inf is left alone and still agrees with its checksum, so the fault has to be
         // found in the compressed file itself.
         ASSERT_TRUE(CopyFileA((f.dist + "\\REPEAT.DA_").c_str(),
                               (f.dist + "\\README.TX_").c_str(), FALSE));
       },
       FileCorrupted},
      {"a file missing",
       [](const DistFixture& f) { ASSERT_TRUE(DeleteFileA((f.dist + "\\RANDOM.BI_").c_str())); },
       FileUnreadable},
      {"version 2.0", [](const DistFixture& f) { Put(f.inf, "VersionNumber", "2.0"); }, InfWrongVersion},
      {"version with a blank", [](const DistFixture& f) { Put(f.inf, "VersionNumber", "2.00 "); },
       InfWrongVersion},
      {"no version",
       [](const DistFixture& f) { ASSERT_TRUE(RemoveProfileKey("Setup", "VersionNumber", f.inf.c_str())); },
       InfMissing},
      {"no file at all", [](const DistFixture& f) { ASSERT_TRUE(DeleteFileA(f.inf.c_str())); }, InfMissing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case damages a distribution of its own, so no damage adds to another.
    DistFixture fixture;
    ASSERT_TRUE(fixture.Build());
    c.damage(fixture);
    EXPECT_EQ(fixture.Read(), c.expected);
  }
}

// Entries that could make the installer write outside its directory, or
// that do not fit the table, are refused even with a sound checksum.
TEST(SetupInfTest, UnsafeOrOversizedEntriesAreFaulty) {
  struct Case {
    const char* what;
    void (*damage)(const DistFixture&);
  };
  const Case cases[] = {
      {"a parent's name", [](const DistFixture& f) { Put(f.inf, "File0", "..\\EVIL.EXE,16,0"); }},
      {"a drive", [](const DistFixture& f) { Put(f.inf, "File0", "C:\\EVIL.EXE,16,0"); }},
      {"13 characters", [](const DistFixture& f) { Put(f.inf, "File0", "ABCDEFGHI.EXE,16,0"); }},
      {"two fields", [](const DistFixture& f) { Put(f.inf, "File1", "REPEAT.DAT,87000"); }},
      {"eleven entries",
       [](const DistFixture& f) {
         Put(f.inf, "NumSourceFiles", "11");
         // The fixture already has File0 to File3; these seven bring the entries to eleven. Each
         // is well formed and names an existing file.
         for (int i = 4; i < 11; ++i) {
           Put(f.inf, ("File" + std::to_string(i)).c_str(), "EMPTY.INI,0,0");
         }
       }},
      {"a long extension to register", [](const DistFixture& f) { Put(f.inf, "SetupAssoc", "DYXS"); }},
      {"a group file with a path", [](const DistFixture& f) { Put(f.inf, "DefaultGroupFile", "..\\X.GRP"); }},
      {"a group name too long",
       [](const DistFixture& f) { Put(f.inf, "GroupName", "A group name of thirty letters"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DistFixture fixture;
    ASSERT_TRUE(fixture.Build());
    c.damage(fixture);
    // Without this the checksum would refuse each of these files, and the checks on the entries
    // would go untested.
    ResealInf(fixture.inf);
    EXPECT_EQ(fixture.Read(), InfFaulty);
  }
  // The resealing itself leaves a sound file sound.
  DistFixture sound;
  // The same change without resealing is faulty in the test above, so passing here shows that
  // ResealInf works.
  ASSERT_TRUE(sound.Build());
  Put(sound.inf, "GroupName", "Tools");
  ResealInf(sound.inf);
  EXPECT_EQ(sound.Read(), SetupOk);
}

TEST(SetupInfTest, NoFilesAndLeadingZeros) {
  // A size written as 0123 takes part in the checksum as 123.
  DistFixture fixture;
  ASSERT_TRUE(fixture.Build());
  char value[64];
  GetPrivateProfileStringA("Setup", "File1", "", value, sizeof value, fixture.inf.c_str());
  std::string entry = value;
  // The zero goes in after the first comma: "REPEAT.DAT,87000" becomes "REPEAT.DAT,087000".
  entry.insert(entry.find(',') + 1, "0");
  Put(fixture.inf, "File1", entry.c_str());
  ResealInf(fixture.inf);
  EXPECT_EQ(fixture.Read(), SetupOk);

  // A distribution without files is valid. The read before it left entries in the shared ::Setup,
  // so the zeros also show that reading starts the table anew.
  DistFixture empty;
  empty.spec.Files.clear();
  ASSERT_TRUE(empty.Build());
  ASSERT_EQ(empty.Read(), SetupOk);
  EXPECT_EQ(::Setup.FileCount, 0);
  EXPECT_EQ(::Setup.TotalSize, 0u);
}

}  // namespace
