/*
 * Gives setup tests a small distribution made from known files, and reads it back. The constructor
 * makes the source tree and fills spec, which a test may still change; Build writes the
 * distribution from it, and Read then looks for its Setup.inf, so Build has to come first.
 * ResealInf gives an edited INF a fitting checksum again, so that a test can reach what lies
 * behind that check.
 */
#include "setup/distfixture.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "crc16.h"
#include "infchecksum.h"
#include "setupinf.h"

namespace {

std::string Repeating() {
  std::string text;
  // Each round adds 29 bytes, 87000 in all, with much repetition for a packer to find; RandomBytes
  // offers next to none.
  for (int i = 0; i < 3000; ++i) text += "Dyadex keeps trees in step. " + std::to_string(i % 7);
  return text;
}

std::string RandomBytes(std::size_t size) {
  // A fixed seed gives the same bytes on every run.
  std::mt19937 random(16);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
  return bytes;
}

std::string Read(const std::string& inf, const char* key) {
  char value[256];
  // A missing key reads as "-1", and ResealInf adds that text to its sum.
  GetPrivateProfileStringA("Setup", key, "-1", value, sizeof value, inf.c_str());
  return value;
}

}  // namespace

std::string SysFilePath(int version) {
  std::string path = std::string(DYADEX_BINARY_DIR) + "/sysfile/v" +
                     std::to_string(version) + "/DYATEST.DLL";
  for (char& c : path) if (c == '/') c = '\\';
  // The binary directory must be absolute and without a drive letter.
  return "Z:" + path;
}

DistFixture::DistFixture(bool withSystemFile) {
  originals = scratch.Path("ORIG");
  dist = scratch.Path("DIST");
  inf = dist + "\\Setup.inf";
  EXPECT_TRUE(MakeTree(originals, {
      File("README.TXT", "Read me first.\r\n").At(PackDate(2024, 5, 17, 10, 30, 12)),
      File("REPEAT.DAT", Repeating()).At(PackDate(2023, 1, 2, 3, 4, 6)),
      File("RANDOM.BIN", RandomBytes(70000)).At(PackDate(2022, 12, 31, 23, 59, 58)),
      File("EMPTY.INI", "").At(PackDate(2021, 6, 1, 8, 0, 0))}));
  for (const char* name : {"README.TXT", "REPEAT.DAT", "RANDOM.BIN", "EMPTY.INI"}) {
    spec.Files.push_back({originals + "\\" + name, false});
  }
  spec.AppName = "README.TXT";
  spec.AppExecName = "README.TXT";
  spec.AppHelpName = "REPEAT.DAT";
  if (withSystemFile) spec.Files.push_back({SysFilePath(1), true});
  spec.OutputDir = dist;
}

bool DistFixture::Build() {
  std::string error;
  const bool built = WriteDistribution(spec, &error);
  EXPECT_TRUE(built) << error;
  return built;
}

int DistFixture::Read() {
  // 0 means that no Setup.inf was found; a failed version check is returned before the rest is
  // read.
  if (!LocateSetupInf((dist + "\\dyasetup.exe").c_str())) return 0;
  const SetupResult version = CheckInfVersion();
  return version != SetupOk ? version : ReadSetupInf(nullptr);
}

void ResealInf(const std::string& inf) {
  std::uint16_t sum = 0;
  auto add = [&sum](const std::string& text) {
    sum = static_cast<std::uint16_t>(sum + Crc16Text(text.c_str()));
  };
  for (const char* key : {"VersionNumber", "DefaultDestDir", "AppName", "AppExecName",
                          "AppHelpName", "AppDefaultFile", "NumSourceFiles"}) {
    add(Read(inf, key));
  }
  const int count = std::atoi(Read(inf, "NumSourceFiles").c_str());
  for (int i = 0; i < count; ++i) {
    char value[256];
    GetPrivateProfileStringA("Setup", ("File" + std::to_string(i)).c_str(), "",
                             value, sizeof value, inf.c_str());
    std::vector<std::string> fields;
    for (char* field = std::strtok(value, ","); field != nullptr;
         field = std::strtok(nullptr, ",")) {
      fields.push_back(field);
    }
    // strtok skips empty fields, so a short entry is filled up with empty texts before the four
    // are used.
    fields.resize(4);
    add(fields[0]);
    add(std::to_string(std::strtoul(fields[1].c_str(), nullptr, 10)));
    // Only the low 16 bits count: 70000 adds the text "4464".
    add(std::to_string(std::strtoul(fields[2].c_str(), nullptr, 10) & 0xFFFF));
    add(fields[3] == "SYS" ? "1" : "0");
  }
  for (const char* key : {"PMoption", "GroupName", "DefaultGroupFile", "GroupCaption"}) {
    add(Read(inf, key));
  }
  char assoc[16];
  GetPrivateProfileStringA("Setup", "SetupAssoc", "", assoc, sizeof assoc, inf.c_str());
  add(assoc);
  sum = static_cast<std::uint16_t>(sum + InfChecksumAddend);
  WritePrivateProfileStringA("Setup", "CheckSum",
                             std::to_string(static_cast<std::int16_t>(sum)).c_str(),
                             inf.c_str());
}
