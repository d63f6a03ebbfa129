#include "setupinf.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "crc16.h"
#include "infchecksum.h"
#include "resource.h"
#include "services/filesystem.h"
#include "services/profile.h"
#include "setupmsg.h"
#include "shortnames.h"

Distribution Setup;

namespace {

// Every value is read into room for more than any field holds, so that a
// value too long for its field is seen and refused rather than cut.
constexpr std::size_t kReadRoom = 256;

bool CopyIfFits(char* dest, std::size_t destSize, const char* text) {
  const std::size_t length = std::strlen(text);
  if (length >= destSize) return false;
  std::memcpy(dest, text, length + 1);
  return true;
}

// Reads a key named by its string number into value and adds the CRC of
// what was read to the sum.
void ReadSummed(int keyText, const char* defaultValue, char* value,
                std::uint16_t* sum) {
  ReadProfileText(SetupSection, LoadText(keyText), defaultValue, value,
                  kReadRoom, Setup.InfPath);
  *sum = static_cast<std::uint16_t>(*sum + Crc16Text(value));
}

// A decimal number of digits only, within [0, limit].
bool ParseDecimal(const char* text, unsigned long long limit,
                  unsigned long long* number) {
  if (*text == '\0') return false;
  unsigned long long n = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return false;
    n = n * 10 + static_cast<unsigned>(*p - '0');
    if (n > limit) return false;
  }
  *number = n;
  return true;
}

void AddNumber(unsigned long long n, std::uint16_t* sum) {
  char text[24];
  std::snprintf(text, sizeof text, "%llu", n);
  *sum = static_cast<std::uint16_t>(*sum + Crc16Text(text));
}

// Splits "name,size,crc[,SYS]" into an entry; false for a faulty one.
bool ParseFileEntry(char* value, FileEntry* entry) {
  char* fields[4] = {};
  int count = 0;
  char* p = value;
  while (count < 4) {
    fields[count++] = p;
    char* comma = std::strchr(p, ',');
    if (comma == nullptr) break;
    *comma = '\0';
    p = comma + 1;
  }
  if (count < 3) return false;
  if (!IsPlainShortName(fields[0])) return false;
  unsigned long long size = 0;
  unsigned long long crc = 0;
  if (!ParseDecimal(fields[1], 0x7FFFFFFF, &size)) return false;
  if (!ParseDecimal(fields[2], 0xFFFFFFFF, &crc)) return false;
  std::memset(entry, 0, sizeof *entry);
  CopyIfFits(entry->Name, sizeof entry->Name, fields[0]);
  entry->Size = static_cast<std::int32_t>(size);
  entry->Crc = static_cast<std::uint16_t>(crc);
  entry->System =
      count == 4 && std::strcmp(fields[3], LoadText(IDS_SYSTEM_FLAG)) == 0;
  return true;
}

bool IsAssociationExtension(const char* text) {
  const std::size_t length = std::strlen(text);
  if (length < 1 || length > 3) return false;
  for (std::size_t i = 0; i < length; ++i) {
    if (!std::isalnum(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

}  // namespace

bool LocateSetupInf(const char* modulePath) {
  char module[MAX_PATH];
  if (modulePath == nullptr) {
    const DWORD length = GetModuleFileNameA(nullptr, module, sizeof module);
    if (length == 0 || length >= sizeof module) return false;
  } else if (!CopyIfFits(module, sizeof module, modulePath)) {
    return false;
  }
  char* last = std::strrchr(module, '\\');
  if (last == nullptr) return false;
  *last = '\0';
  CharLowerA(module);
  if (!CopyIfFits(Setup.SourceDir, sizeof Setup.SourceDir, module)) {
    return false;
  }
  const int written = std::snprintf(Setup.InfPath, sizeof Setup.InfPath,
                                    "%s\\setup.inf", module);
  return written > 0 && static_cast<std::size_t>(written) < sizeof Setup.InfPath;
}

SetupResult CheckInfVersion() {
  char value[kReadRoom];
  ReadProfileText(SetupSection, LoadText(IDS_KEY_VERSION), "-1", value,
                  sizeof value, Setup.InfPath);
  if (std::strcmp(value, "-1") == 0) return InfMissing;
  if (std::strcmp(value, "2.00") != 0) return InfWrongVersion;
  return SetupOk;
}

SetupResult ReadSetupInf(HWND owner) {
  SetupInfo& info = Setup.Info;
  std::memset(&info, 0, sizeof info);
  std::memset(Setup.Files, 0, sizeof Setup.Files);
  Setup.FileCount = 0;
  Setup.TotalSize = 0;

  std::uint16_t sum = 0;
  char value[kReadRoom];
  ReadSummed(IDS_KEY_VERSION, "-1", value, &sum);
  ReadSummed(IDS_KEY_DEST_DIR, "-1", value, &sum);
  bool sound = CopyIfFits(info.DestDir, sizeof info.DestDir, value);
  struct NamedValue {
    int key;
    char* dest;
    std::size_t size;
  };
  const NamedValue names[] = {
      {IDS_KEY_APP_NAME, info.AppName, sizeof info.AppName},
      {IDS_KEY_APP_EXEC, info.AppExecName, sizeof info.AppExecName},
      {IDS_KEY_APP_HELP, info.AppHelpName, sizeof info.AppHelpName},
      {IDS_KEY_APP_DEFAULT_FILE, info.AppDefaultFile, sizeof info.AppDefaultFile},
  };
  for (const NamedValue& name : names) {
    ReadSummed(name.key, "-1", value, &sum);
    sound = sound && IsPlainShortName(value) &&
            CopyIfFits(name.dest, name.size, value);
  }
  ReadSummed(IDS_KEY_NUM_FILES, "-1", value, &sum);
  unsigned long long count = 0;
  if (!sound || !ParseDecimal(value, MaxSetupFiles, &count)) return InfFaulty;

  char fileKey[16];
  for (int i = 0; i < static_cast<int>(count); ++i) {
    std::snprintf(fileKey, sizeof fileKey, LoadText(IDS_KEY_FILE), i);
    ReadProfileText(SetupSection, fileKey, "", value, sizeof value,
                    Setup.InfPath);
    FileEntry& entry = Setup.Files[i];
    if (!ParseFileEntry(value, &entry)) return InfFaulty;
    sum = static_cast<std::uint16_t>(sum + Crc16Text(entry.Name));
    AddNumber(static_cast<unsigned long long>(entry.Size), &sum);
    AddNumber(entry.Crc, &sum);
    AddNumber(entry.System, &sum);
    std::uint16_t crc = 0;
    if (FileCrc(owner, Setup.SourceDir, entry.Name, &crc) != SetupOk) {
      return FileUnreadable;
    }
    if (crc != entry.Crc) return FileCorrupted;
    Setup.TotalSize += static_cast<std::uint64_t>(entry.Size);
  }
  Setup.FileCount = static_cast<int>(count);

  ReadSummed(IDS_KEY_PM_OPTION, "-1", value, &sum);
  info.PMOption = std::atoi(value);
  ReadSummed(IDS_KEY_GROUP_NAME, "-1", value, &sum);
  sound = CopyIfFits(info.GroupName, sizeof info.GroupName, value);
  ReadSummed(IDS_KEY_GROUP_FILE, "-1", value, &sum);
  if (sound && IsPlainShortName(value)) {
    char windows[MAX_PATH];
    const UINT length = GetWindowsDirectoryA(windows, sizeof windows);
    const int written = std::snprintf(info.GroupFile, sizeof info.GroupFile,
                                      "%s\\%s", windows, value);
    sound = length > 0 && length < sizeof windows && written > 0 &&
            static_cast<std::size_t>(written) < sizeof info.GroupFile;
  } else {
    sound = false;
  }
  ReadSummed(IDS_KEY_GROUP_CAPTION, "-1", value, &sum);
  sound = sound && CopyIfFits(info.GroupCaption, sizeof info.GroupCaption, value);
  ReadSummed(IDS_KEY_ASSOC, "", value, &sum);
  sound = sound && IsAssociationExtension(value) &&
          CopyIfFits(info.AssocExt, sizeof info.AssocExt, value);

  sum = static_cast<std::uint16_t>(sum + InfChecksumAddend);
  // A 16-bit signed decimal; its 16 bits must equal the sum's.
  ReadProfileText(SetupSection, LoadText(IDS_KEY_CHECKSUM), "-1", value,
                  sizeof value, Setup.InfPath);
  const bool negative = value[0] == '-';
  unsigned long long stated = 0;
  if (!ParseDecimal(value + (negative ? 1 : 0), negative ? 0x8000 : 0x7FFF,
                    &stated)) {
    return InfFaulty;
  }
  const auto statedBits = static_cast<std::uint16_t>(
      negative ? 0x10000 - stated : stated);
  if (!sound || statedBits != sum) return InfFaulty;
  return SetupOk;
}

SetupResult FileCrc(HWND owner, const char* directory, const char* name,
                    std::uint16_t* crc) {
  char compressed[13];
  char path[MAX_PATH];
  if (!CompressedName(name, compressed, sizeof compressed)) return FileUnreadable;
  const int written = std::snprintf(path, sizeof path, "%s\\%s", directory,
                                    compressed);
  if (written <= 0 || static_cast<std::size_t>(written) >= sizeof path) {
    return FileUnreadable;
  }
  FileHandle file = OpenExistingFile(path, FileAccess::Read);
  while (file == NoFile) {
    if (SetupDriveError(owner, directory) != SetupRetry) return FileUnreadable;
    file = OpenExistingFile(path, FileAccess::Read);
  }
  std::uint16_t value = Crc16Start;
  unsigned char buffer[4096];
  std::uint32_t done = 0;
  bool ok = true;
  do {
    ok = ReadFromFile(file, buffer, sizeof buffer, &done);
    if (ok) value = Crc16Update(value, buffer, done);
  } while (ok && done == sizeof buffer);
  CloseFileHandle(file);
  if (!ok) return FileUnreadable;
  *crc = value;
  return SetupOk;
}
