// Section-and-key files as Wine's profile reader and writer keep them: the
// whole file read into sections and lines, names matched without regard
// to case, comments and lines without "=" kept where they are, blank lines
// dropped, and the whole file written back with CRLF after every change.
#include "services/profile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "services/filesystem.h"
#include "services/oldcodepage.h"
#include "services/posix/nativefile.h"
#include "services/posix/utf8.h"

namespace {

struct Line {
  std::string Name;
  std::string Value;
  bool HasValue;
};

struct Section {
  std::string Name;  // empty for the lines before the first section
  std::vector<Line> Lines;
};

struct Profile {
  std::vector<Section> Sections;
  bool Bom = false;
};

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' ||
         c == '\f' || c == 0x1A;
}

std::string Trim(const std::string& text) {
  std::size_t start = 0, end = text.size();
  while (start < end && IsSpace(text[start])) ++start;
  while (end > start && IsSpace(text[end - 1])) --end;
  return text.substr(start, end - start);
}

bool SameName(const std::string& a, const std::string& b) {
  return SameNameIgnoringCase(a.data(), a.size(), b.data(), b.size());
}

// Reads the file; a missing one is an empty profile.
bool Load(const std::string& host, Profile* profile) {
  profile->Sections.assign(1, Section{});
  std::FILE* file = std::fopen(host.c_str(), "rb");
  if (file == nullptr) return errno == ENOENT;
  std::string bytes;
  char block[65536];
  std::size_t got;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0) bytes.append(block, got);
  std::fclose(file);
  std::size_t at = 0;
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    profile->Bom = true;
    at = 3;
  }
  while (at < bytes.size()) {
    std::size_t end = bytes.find('\n', at);
    if (end == std::string::npos) end = bytes.find('\r', at);
    if (end == std::string::npos) end = bytes.size();
    const std::string line = Trim(bytes.substr(at, end - at));
    at = end + 1;
    if (line.empty()) continue;
    if (line[0] == '[') {
      const std::size_t close = line.rfind(']');
      if (close != std::string::npos) {
        profile->Sections.push_back({line.substr(1, close - 1), {}});
        continue;
      }
    }
    const std::size_t equals = line.find('=');
    Line entry;
    entry.HasValue = equals != std::string::npos;
    entry.Name = entry.HasValue ? Trim(line.substr(0, equals)) : line;
    if (entry.HasValue) entry.Value = Trim(line.substr(equals + 1));
    profile->Sections.back().Lines.push_back(entry);
  }
  return true;
}

bool Save(const std::string& host, const Profile& profile) {
  std::string text = profile.Bom ? "\xEF\xBB\xBF" : "";
  for (const Section& section : profile.Sections) {
    if (!section.Name.empty()) text += "[" + section.Name + "]\r\n";
    for (const Line& line : section.Lines) {
      text += line.Name;
      if (line.HasValue) text += "=" + line.Value;
      text += "\r\n";
    }
  }
  std::FILE* file = std::fopen(host.c_str(), "wb");
  if (file == nullptr) {
    FailWithError(ErrorOfErrno(errno, true));
    return false;
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) return FailWithError(ERROR_DISK_FULL);
  return true;
}

Section* FindSection(Profile* profile, const std::string& name) {
  for (Section& section : profile->Sections) {
    if (!section.Name.empty() && SameName(section.Name, name)) return &section;
  }
  return nullptr;
}

Line* FindLine(Section* section, const std::string& name) {
  for (Line& line : section->Lines) {
    if (SameName(line.Name, name)) return &line;
  }
  return nullptr;
}

// The value as the reader gives it: one pair of quotes dropped.
std::string Unquoted(const std::string& value) {
  if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') &&
      value.back() == value[0])
    return value.substr(1, value.size() - 2);
  return value;
}

std::size_t CopyOut(const std::string& text, char* dest, std::size_t destSize) {
  std::size_t length = text.size() < destSize ? text.size() : destSize - 1;
  std::memcpy(dest, text.data(), length);
  // A character that did not fit whole is left out.
  length = WholeCharacters(dest, length);
  dest[length] = '\0';
  return length;
}

bool HostOf(const char* file, std::string* host) {
  return MapProgramPath(file, host);
}

// Sets a value as the platform's writer does: the section and the key made
// at the ends where missing, leading blanks of the value dropped, and the
// file left alone when the value is already so.
bool SetValue(const char* sectionName, const char* keyName, const char* value,
              const char* file) {
  std::string host;
  Profile profile;
  if (!HostOf(file, &host) || !Load(host, &profile)) return FailWithError(ERROR_ACCESS_DENIED);
  const std::string name = Trim(sectionName), key = Trim(keyName);
  std::string text = value;
  std::size_t start = 0;
  while (start < text.size() && IsSpace(text[start])) ++start;
  text.erase(0, start);
  Section* section = FindSection(&profile, name);
  if (section == nullptr) {
    profile.Sections.push_back({name, {}});
    section = &profile.Sections.back();
  }
  Line* line = FindLine(section, key);
  if (line == nullptr) {
    section->Lines.push_back({key, text, true});
  } else {
    if (line->HasValue && line->Value == text) return true;
    line->Value = text;
    line->HasValue = true;
  }
  return Save(host, profile);
}

bool HasLineBreak(const char* text) { return std::strpbrk(text, "\r\n") != nullptr; }

}  // namespace

std::size_t ReadProfileText(const char* section, const char* key,
                            const char* defaultValue, char* dest,
                            std::size_t destSize, const char* file) {
  if (destSize == 0) return 0;
  if (defaultValue == nullptr) defaultValue = "";
  std::string host;
  Profile profile;
  if (section != nullptr && key != nullptr && file != nullptr &&
      HostOf(file, &host) && Load(host, &profile)) {
    Section* found = FindSection(&profile, Trim(section));
    Line* line = found != nullptr ? FindLine(found, Trim(key)) : nullptr;
    if (line != nullptr && line->HasValue) {
      const std::string value = Unquoted(line->Value);
      // A value written in the old code page reads as the Windows build
      // reads it.
      std::string old;
      if (HasNonAscii(value.c_str()) && ReadOldCodePageValue(section, key, file, &old))
        return CopyOut(old, dest, destSize);
      return CopyOut(value, dest, destSize);
    }
  }
  return CopyOut(defaultValue, dest, destSize);
}

std::size_t ReadWinIniText(const char* section, const char* key,
                           const char* defaultValue, char* dest,
                           std::size_t destSize) {
  // Natively there is no system WIN.INI: every value is its default.
  (void)section, (void)key;
  if (destSize == 0) return 0;
  return CopyOut(defaultValue != nullptr ? defaultValue : "", dest, destSize);
}

bool WriteProfileText(const char* section, const char* key, const char* value,
                      const char* file) {
  if (section != nullptr && file != nullptr) {
    if (key == nullptr) return RemoveProfileSection(section, file);
    if (value == nullptr) return RemoveProfileKey(section, key, file);
  }
  if (section == nullptr || key == nullptr || value == nullptr ||
      file == nullptr || key[0] == '\0' || HasLineBreak(section) ||
      HasLineBreak(key) || std::strchr(key, '=') != nullptr ||
      HasLineBreak(value))
    return FailWithError(ERROR_INVALID_PARAMETER);
  // The old code page's values are made UTF-8 first, as the Windows build's
  // writer needs them; its lines are then written as they are.
  if (!ConvertOldCodePageFile(file)) return false;
  // The reader drops blanks around a value and one pair of quotes around
  // it; such a value is written inside one more pair.
  const std::size_t length = std::strlen(value);
  const bool quotes = length != 0 &&
                      (IsSpace(value[0]) || IsSpace(value[length - 1]) ||
                       (length >= 2 && value[0] == '"' && value[length - 1] == '"'));
  if (!quotes) return SetValue(section, key, value, file);
  return SetValue(section, key, ("\"" + std::string(value) + "\"").c_str(), file);
}

bool RemoveProfileSection(const char* section, const char* file) {
  if (section == nullptr || file == nullptr) return false;
  std::string host;
  Profile profile;
  struct stat info;
  if (!HostOf(file, &host) || stat(host.c_str(), &info) != 0) return true;
  if (!ConvertOldCodePageFile(file)) return false;
  if (!Load(host, &profile)) return FailWithError(ERROR_ACCESS_DENIED);
  const std::string name = Trim(section);
  bool changed = false;
  for (std::size_t i = profile.Sections.size(); i-- > 1;) {
    if (SameName(profile.Sections[i].Name, name)) {
      profile.Sections.erase(profile.Sections.begin() + static_cast<long>(i));
      changed = true;
    }
  }
  return !changed || Save(host, profile);
}

bool RemoveProfileKey(const char* section, const char* key, const char* file) {
  if (section == nullptr || key == nullptr || file == nullptr) return false;
  std::string host;
  Profile profile;
  struct stat info;
  if (!HostOf(file, &host) || stat(host.c_str(), &info) != 0) return true;
  if (!ConvertOldCodePageFile(file)) return false;
  if (!Load(host, &profile)) return FailWithError(ERROR_ACCESS_DENIED);
  const std::string name = Trim(section), keyName = Trim(key);
  for (Section& each : profile.Sections) {
    if (each.Name.empty() || !SameName(each.Name, name)) continue;
    for (std::size_t i = 0; i < each.Lines.size(); ++i) {
      if (SameName(each.Lines[i].Name, keyName)) {
        each.Lines.erase(each.Lines.begin() + static_cast<long>(i));
        return Save(host, profile);
      }
    }
  }
  return true;
}

std::size_t ReadProfileKeys(const char* section, char* dest,
                            std::size_t destSize, const char* file) {
  if (destSize == 0) return 0;
  dest[0] = '\0';
  if (destSize == 1 || section == nullptr || file == nullptr) return 0;
  std::string host;
  Profile profile;
  if (!HostOf(file, &host) || !Load(host, &profile)) return 0;
  Section* found = FindSection(&profile, Trim(section));
  if (found == nullptr) return 0;
  std::size_t used = 0, count = 0;
  for (const Line& line : found->Lines) {
    // Lines without "=" and comments are no keys to a listing.
    if (!line.HasValue || line.Name.empty() || line.Name[0] == ';') continue;
    if (used + line.Name.size() + 2 > destSize) break;
    std::memcpy(dest + used, line.Name.c_str(), line.Name.size() + 1);
    used += line.Name.size() + 1;
    ++count;
  }
  dest[used] = '\0';
  return count;
}

// The file is read anew at every call: there is no copy to let go of.
void ForgetProfileFile(const char*) {}

bool WriteProfileTextAsGiven(const char* section, const char* key,
                             const char* value, const char* file) {
  if (section == nullptr || file == nullptr) return false;
  if (key == nullptr) return RemoveProfileSection(section, file);
  if (value == nullptr) return RemoveProfileKey(section, key, file);
  return SetValue(section, key, value, file);
}

bool WriteProfileSection(const char* section, const char* pairs,
                         const char* file) {
  std::string host;
  Profile profile;
  if (section == nullptr || file == nullptr || !HostOf(file, &host) ||
      !Load(host, &profile))
    return FailWithError(ERROR_ACCESS_DENIED);
  if (pairs == nullptr) return RemoveProfileSection(section, file);
  const std::string name = Trim(section);
  for (Section& each : profile.Sections) {
    if (!each.Name.empty() && SameName(each.Name, name)) each.Lines.clear();
  }
  Section* target = FindSection(&profile, name);
  if (target == nullptr) {
    profile.Sections.push_back({name, {}});
    target = &profile.Sections.back();
  }
  for (const char* pair = pairs; *pair != '\0'; pair += std::strlen(pair) + 1) {
    const char* equals = std::strchr(pair, '=');
    if (equals == nullptr) continue;
    std::string value = equals + 1;
    std::size_t start = 0;
    while (start < value.size() && IsSpace(value[start])) ++start;
    target->Lines.push_back(
        {Trim(std::string(pair, static_cast<std::size_t>(equals - pair))),
         value.substr(start), true});
  }
  return Save(host, profile);
}
