#include "distribution.h"

#include <windows.h>

#include <cctype>
#include <cstdint>
#include <cstdio>

#include "crc16.h"
#include "infchecksum.h"
#include "services/profile.h"
#include "shortnames.h"
#include "szdd.h"

namespace {

constexpr char kSection[] = "Setup";

bool ReadWhole(const std::string& path, std::vector<std::uint8_t>* data) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  std::uint8_t buffer[65536];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    data->insert(data->end(), buffer, buffer + got);
  }
  const bool ok = !std::ferror(file);
  std::fclose(file);
  return ok;
}

bool WriteWhole(const std::string& path, const std::vector<std::uint8_t>& data) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool ok = std::fwrite(data.data(), 1, data.size(), file) == data.size();
  return std::fclose(file) == 0 && ok;
}

// The compressed file carries its original's date: the setup program gives
// it to the file it expands.
bool CopyFileTime(const std::string& from, const std::string& to) {
  HANDLE source = CreateFileA(from.c_str(), GENERIC_READ, FILE_SHARE_READ,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  if (source == INVALID_HANDLE_VALUE) return false;
  FILETIME written;
  const bool got = GetFileTime(source, nullptr, nullptr, &written);
  CloseHandle(source);
  HANDLE dest = CreateFileA(to.c_str(), GENERIC_WRITE, 0, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  if (dest == INVALID_HANDLE_VALUE) return false;
  const bool set = got && SetFileTime(dest, nullptr, nullptr, &written);
  CloseHandle(dest);
  return set;
}

std::string InstalledName(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\/");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

// Writes one value and adds it to the checksum as the setup program does.
class InfWriter {
 public:
  explicit InfWriter(std::string path) : path_(std::move(path)) {}
  bool Put(const char* key, const std::string& value) {
    Sum(value);
    return WriteProfileText(kSection, key, value.c_str(), path_.c_str());
  }
  void Sum(const std::string& text) {
    sum_ = static_cast<std::uint16_t>(sum_ + Crc16Text(text.c_str()));
  }
  bool PutChecksum() {
    const auto sum = static_cast<std::uint16_t>(sum_ + InfChecksumAddend);
    const int value = sum > 0x7FFF ? static_cast<int>(sum) - 0x10000 : sum;
    return WriteProfileText(kSection, "CheckSum", std::to_string(value).c_str(),
                            path_.c_str());
  }

 private:
  std::string path_;
  std::uint16_t sum_ = 0;
};

}  // namespace

bool WriteDistribution(const DistributionSpec& spec, std::string* error) {
  CreateDirectoryA(spec.OutputDir.c_str(), nullptr);
  const std::string inf = spec.OutputDir + "\\Setup.inf";
  DeleteFileA(inf.c_str());

  struct Entry {
    std::string name;
    std::size_t size;
    std::uint16_t crc;
    bool system;
  };
  std::vector<Entry> entries;
  for (const DistributionFile& file : spec.Files) {
    const std::string name = InstalledName(file.Path);
    char compressed[13];
    if (!IsPlainShortName(name.c_str()) ||
        !CompressedName(name.c_str(), compressed, sizeof compressed)) {
      *error = "not an 8.3 name: " + file.Path;
      return false;
    }
    std::vector<std::uint8_t> data;
    if (!ReadWhole(file.Path, &data)) {
      *error = "cannot read " + file.Path;
      return false;
    }
    const std::vector<std::uint8_t> packed = CompressSzdd(data, name.back());
    const std::string target = spec.OutputDir + "\\" + compressed;
    if (!WriteWhole(target, packed) || !CopyFileTime(file.Path, target)) {
      *error = "cannot write " + target;
      return false;
    }
    entries.push_back({name, data.size(), Crc16(packed.data(), packed.size()),
                       file.System});
  }

  InfWriter writer(inf);
  bool ok = writer.Put("VersionNumber", "2.00") &&
            writer.Put("DefaultDestDir", spec.DefaultDestDir) &&
            writer.Put("AppName", spec.AppName) &&
            writer.Put("AppExecName", spec.AppExecName) &&
            writer.Put("AppHelpName", spec.AppHelpName) &&
            writer.Put("AppDefaultFile", spec.AppDefaultFile) &&
            writer.Put("NumSourceFiles", std::to_string(entries.size()));
  for (std::size_t i = 0; ok && i < entries.size(); ++i) {
    const Entry& e = entries[i];
    const std::string size = std::to_string(e.size);
    const std::string crc = std::to_string(e.crc);
    std::string value = e.name + "," + size + "," + crc;
    if (e.system) value += ",SYS";
    writer.Sum(e.name);
    writer.Sum(size);
    writer.Sum(crc);
    writer.Sum(e.system ? "1" : "0");
    ok = WriteProfileText(kSection, ("File" + std::to_string(i)).c_str(),
                          value.c_str(), inf.c_str());
  }
  ok = ok && writer.Put("PMoption", spec.PMOption) &&
       writer.Put("GroupName", spec.GroupName) &&
       writer.Put("DefaultGroupFile", spec.DefaultGroupFile) &&
       writer.Put("GroupCaption", spec.GroupCaption) &&
       writer.Put("SetupAssoc", spec.SetupAssoc) && writer.PutChecksum();
  if (!ok) *error = "cannot write " + inf;
  return ok;
}
