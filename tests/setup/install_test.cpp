// Installing the files of a distribution: the space they need, the size
// texts, expanding and installing them, and removing what a run made.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "install.h"
#include "services/filesystem.h"
#include "setup/distfixture.h"
#include "setupinf.h"
#include "support/autopilot.h"
#include "szdd.h"

namespace {

// The longest text expected below, "1024.0KB (1,048,575 bytes)", has 26 characters, so 64 bytes
// leave room.
std::string Format(std::uint64_t bytes) {
  char text[64];
  FormatSize(text, sizeof text, bytes);
  return text;
}

TEST(InstallTest, SizeTexts) {
  struct Case { std::uint64_t bytes; const char* text; };
  // The values sit where the form changes: 1023 still reads in bytes, and 1048575 is one short of
  // a megabyte and rounds up to 1024.0KB. MB lasts to one byte below 2^40, so 1.5 GB reads as
  // 1536.0MB. The exact count in brackets is there at 2 MB and gone at 1.5 GB.
  const Case cases[] = {
      {0, "0 bytes"}, {512, "512 bytes"}, {1023, "1023 bytes"},
      {1536, "1.5KB (1,536 bytes)"}, {1048575, "1024.0KB (1,048,575 bytes)"},
      {2097152, "2.0MB (2,097,152 bytes)"}, {1610612736, "1536.0MB"},
      {5368709120ULL, "5120.0MB"}, {1099511627775ULL, "1048576.0MB"},
      {1099511627776ULL, "1024.0GB"}, {1649267441664ULL, "1536.0GB"},
  };
  for (const Case& c : cases) EXPECT_EQ(Format(c.bytes), c.text) << c.bytes;
}

TEST(InstallTest, WholeClustersAndStrictlyMoreFreeSpace) {
  EXPECT_EQ(SpaceNeeded(1, 2048), 2048u);
  // A file that exactly fills its clusters is charged one more: 2048 / 2048 + 1 = 2 clusters, or
  // 4096 bytes. By the same sum an empty file costs one cluster.
  EXPECT_EQ(SpaceNeeded(2048, 2048), 4096u);
  EXPECT_EQ(SpaceNeeded(2049, 2048), 4096u);
  // Rounding is done for each file before adding. The plain sum, 4098 bytes, would round to only
  // 6144.
  EXPECT_EQ(SpaceNeeded(1, 2048) + SpaceNeeded(2048, 2048) + SpaceNeeded(2049, 2048), 10240u);
  EXPECT_EQ(SpaceNeeded(0, 2048), 2048u);
  ::Setup.TotalSize = 2048000;
  FreeSpace = 2048000;
  EXPECT_FALSE(EnoughSpace());
  FreeSpace = 2048001;
  EXPECT_TRUE(EnoughSpace());
  // Beyond 32 bits on both sides.
  ::Setup.TotalSize = 6ULL << 30;
  // Were only the total cut to 32 bits, 6 GB would turn into 2 GB and seem to fit into 5 GB.
  FreeSpace = 5ULL << 30;
  EXPECT_FALSE(EnoughSpace());
}

TEST(InstallTest, InstallPaths) {
  struct Case { const char* path; bool accepted; };
  // Only the root may end in a backslash. In the last path no name is longer than eight
  // characters, so it is refused as a whole: 67 characters in eight levels.
  const Case cases[] = {
      {"C:\\DYADEX", true}, {"c:\\apps\\tools", true}, {"Z:\\", true},
      {"C:DYADEX", false}, {"\\DYADEX", false}, {"C:\\A LONG DIR", false},
      {"C:\\APPS\\..\\X", false}, {"C:\\APPS\\", false}, {"C:\\TOOLONGNAME", false},
      {"1:\\X", false}, {"", false},
      {"C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF\\GGGGGGGG\\H", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsInstallPath(c.path), c.accepted) << c.path;
}

// What the builder compresses, the platform's expansion gives back.
TEST(InstallTest, CompressedFormExpandsThroughTheSystem) {
  ScratchDir scratch;
  std::string data;
  // The bytes repeat after 251 steps, near enough for the compressor to find them again; the long
  // runs and the odd ending added next exercise matches that overlap themselves and a last piece
  // that is not a full match.
  for (int i = 0; i < 20000; ++i) data += static_cast<char>((i * 7919) % 251);
  data += std::string(5000, ' ') + std::string(300, 'x') + "end";
  const std::vector<std::uint8_t> bytes(data.begin(), data.end());
  // 'T' is the letter that the underscore replaces in DATA.TX_; the SZDD header keeps it.
  const std::vector<std::uint8_t> packed = CompressSzdd(bytes, 'T');
  EXPECT_LT(packed.size(), bytes.size());
  const std::string path = scratch.Path("DATA.TX_");
  ASSERT_TRUE(WriteFileText(path, std::string(packed.begin(), packed.end())));
  OFSTRUCT opened{};
  const INT lz = LZOpenFileA(const_cast<char*>(path.c_str()), &opened, OF_READ);
  ASSERT_GE(lz, 0);
  // The 100 spare bytes let an expansion that runs too long show in the count instead of being cut
  // off at the right size.
  std::string expanded(data.size() + 100, '\0');
  const INT got = LZRead(lz, expanded.data(), static_cast<INT>(expanded.size()));
  LZClose(lz);
  ASSERT_EQ(got, static_cast<INT>(data.size()));
  expanded.resize(static_cast<std::size_t>(got));
  EXPECT_TRUE(expanded == data);
}

// Adds a destination to the distribution and starts with an empty install record. Record and
// faults are shared by the whole process, so the faults are cleared at both ends: a test left
// early by a failed ASSERT would otherwise pass its fault on to the next one.
struct InstallFixture : DistFixture {
  std::string dest;
  explicit InstallFixture(bool withSystemFile = false) : DistFixture(withSystemFile) {
    dest = scratch.Path("DEST");
    ClearInstallRecord();
    filesystem_testing::ClearFaults();
  }
  ~InstallFixture() { filesystem_testing::ClearFaults(); }
  // Read fills ::Setup, so the destination is entered after it and before anything is copied.
  // Tests that need another destination, or one that exists beforehand, do these steps themselves.
  bool Ready() {
    if (!Build() || Read() != SetupOk) return false;
    std::snprintf(::Setup.Info.DestDir, sizeof ::Setup.Info.DestDir, "%s", dest.c_str());
    return MakeInstallDirectory(nullptr, dest.c_str()) == SetupOk;
  }
};

// The context must point to a std::vector<int>, as the cast cannot check it.
void KeepPercent(void* context, int percent) {
  static_cast<std::vector<int>*>(context)->push_back(percent);
}

TEST(InstallTest, CopiedFilesEqualTheOriginalsWithTheirDates) {
  InstallFixture fixture;
  ASSERT_TRUE(fixture.Ready());
  std::vector<int> reported;
  CopyProgress progress;
  progress.Report = KeepPercent;
  progress.Context = &reported;
  const bool cancelled = false;
  ASSERT_EQ(CopyAllFiles(nullptr, &progress, &cancelled), SetupOk);
  EXPECT_TRUE(SameTrees(fixture.originals, fixture.dest, CompareSize | CompareContent | CompareTime));
  ASSERT_FALSE(reported.empty());
  EXPECT_EQ(reported.back(), 100);
  // The percentage may repeat but must not fall back.
  for (std::size_t i = 1; i < reported.size(); ++i) EXPECT_LE(reported[i - 1], reported[i]);
  EXPECT_EQ(progress.Done, ::Setup.TotalSize);
}

// A copy that fails part way leaves the file it would replace as it was,
// and no half-written file beside it.
TEST(InstallTest, AnExistingFileIsReplacedOnlyByAWholeCopy) {
  SKIP_WITHOUT_WINDOWS();
  InstallFixture fixture;
  ASSERT_TRUE(fixture.Ready());
  const std::string old = fixture.dest + "\\RANDOM.BIN";
  ASSERT_TRUE(WriteFileText(old, "the user's own copy"));
  Autopilot pilot;
  // The answer is queued before the copy starts, because the message box holds up the call until
  // it is closed.
  pilot.Expect("Setup").Press(IDOK);  // the disk-full report
  // Two writes succeed and the third fails, so part of the new content has been written when the
  // copy stops.
  filesystem_testing::FailNthCall(FsCall::Write, 3, 39);
  EXPECT_EQ(CopyDistributionFile(nullptr, 2, nullptr), SetupFailure);
  EXPECT_TRUE(pilot.Done());
  EXPECT_EQ(ReadFileText(old), "the user's own copy");
  Tree left;
  ASSERT_TRUE(ReadTree(fixture.dest, &left));
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].path, "RANDOM.BIN");
}

TEST(InstallTest, RemovingTakesOnlyWhatTheRunCreated) {
  InstallFixture fixture;
  // APPS is made by the test and not through MakeInstallDirectory, so it does not count as the
  // run's own and has to survive the removal.
  const std::string dest = fixture.scratch.Path("OLD\\APPS");
  ASSERT_TRUE(MakeTree(fixture.scratch.Path("OLD"), {File("KEEP.TXT", "mine")}));
  ASSERT_TRUE(fixture.Build());
  ASSERT_EQ(fixture.Read(), SetupOk);
  // A file of the distribution already there: replaced, but not removed.
  ASSERT_TRUE(MakeTree(dest, {File("README.TXT", "older readme")}));
  ClearInstallRecord();
  std::snprintf(::Setup.Info.DestDir, sizeof ::Setup.Info.DestDir, "%s", dest.c_str());
  const bool cancelled = false;
  CopyProgress progress;
  ASSERT_EQ(CopyAllFiles(nullptr, &progress, &cancelled), SetupOk);
  RemoveInstalled();
  // README.TXT stays with the distribution's text, since removal does not bring the older one
  // back. The other installed files, which were not there before, are gone.
  EXPECT_TRUE(TreeIs(fixture.scratch.Path("OLD"), {
      File("APPS\\README.TXT", "Read me first.\r\n"), Dir("APPS"), File("KEEP.TXT", "mine")},
      CompareContent));

  // A directory the run made goes with the files, its parents too.
  InstallFixture fresh;
  ASSERT_TRUE(fresh.Build());
  ASSERT_EQ(fresh.Read(), SetupOk);
  const std::string deep = fresh.scratch.Path("NEW\\TOOLS");
  std::snprintf(::Setup.Info.DestDir, sizeof ::Setup.Info.DestDir, "%s", deep.c_str());
  ASSERT_EQ(MakeInstallDirectory(nullptr, deep.c_str()), SetupOk);
  ASSERT_EQ(CopyAllFiles(nullptr, &progress, &cancelled), SetupOk);
  // Shows that the run did install something, the empty file included, so that the check after the
  // removal means something.
  EXPECT_TRUE(PathExists(deep + "\\EMPTY.INI"));
  RemoveInstalled();
  EXPECT_FALSE(PathExists(fresh.scratch.Path("NEW")));
}

TEST(InstallTest, CancelStopsBeforeTheNextFile) {
  InstallFixture fixture;
  ASSERT_TRUE(fixture.Ready());
  // The flag is already set at the call, so it has to be looked at before the first file too.
  const bool cancelled = true;
  CopyProgress progress;
  EXPECT_EQ(CopyAllFiles(nullptr, &progress, &cancelled), SetupCancel);
  Tree left;
  ASSERT_TRUE(ReadTree(fixture.dest, &left));
  EXPECT_TRUE(left.empty());
}

// Gives the major version as text, or "none" if the file or its version data cannot be read. The
// high word of dwFileVersionMS holds it: 0x00020000 gives "2". The pointer from VerQueryValueA
// points into info, so it is used before info goes.
std::string InstalledVersion(const std::string& path) {
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
  if (size == 0) return "none";
  std::vector<char> info(size);
  if (!GetFileVersionInfoA(path.c_str(), 0, size, info.data())) return "none";
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length)) return "none";
  return std::to_string(HIWORD(fixed->dwFileVersionMS));
}

TEST(InstallTest, SharedFileGoesThroughTheVersionInstaller) {
  InstallFixture fixture(true);
  ASSERT_TRUE(fixture.Ready());
  const int last = ::Setup.FileCount - 1;
  ASSERT_EQ(::Setup.Files[last].System, 1);
  char current[MAX_PATH] = "";
  char recommended[MAX_PATH] = "";
  UINT currentSize = sizeof current;
  UINT recommendedSize = sizeof recommended;
  VerFindFileA(VFFF_ISSHAREDFILE, ::Setup.Files[last].Name, nullptr, ::Setup.Info.DestDir,
               current, &currentSize, recommended, &recommendedSize);
  const std::string target = std::string(recommended) + "\\DYATEST.DLL";
  // A version 2 left by an interrupted run would keep version 1 from being installed. The
  // directory can lie outside the scratch directory, hence the deletion at the end as well.
  DeleteFileA(target.c_str());

  CopyProgress progress;
  ASSERT_EQ(InstallSystemFile(nullptr, last, &progress), SetupOk);
  EXPECT_EQ(InstalledVersion(target), "1");
  EXPECT_EQ(progress.Done, static_cast<std::uint64_t>(::Setup.Files[last].Size));

  // A newer copy in place: the older one counts as done and leaves it.
  ASSERT_TRUE(CopyFileA(SysFilePath(2).c_str(), target.c_str(), FALSE));
  // A fresh count shows that the skipped file still adds its full size; without that the progress
  // would end short of the total.
  CopyProgress again;
  EXPECT_EQ(InstallSystemFile(nullptr, last, &again), SetupOk);
  EXPECT_EQ(InstalledVersion(target), "2");
  EXPECT_EQ(again.Done, static_cast<std::uint64_t>(::Setup.Files[last].Size));
  DeleteFileA(target.c_str());
}

}  // namespace
