#include "services/profile.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "services/filesystem.h"
#include "services/oldcodepage.h"

namespace {

// The profile functions count in DWORDs; a larger buffer is used in part.
DWORD ProfileSize(std::size_t size) {
  const std::size_t limit = 0x7FFFFFFF;
  return static_cast<DWORD>(size < limit ? size : limit);
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool HasLineBreak(const char* text) {
  return std::strpbrk(text, "\r\n") != nullptr;
}

// The reader drops blanks around a value and one pair of quotes around it;
// such a value is written inside one more pair so that it reads back whole.
bool NeedsQuotes(const char* value) {
  std::size_t length = std::strlen(value);
  if (length == 0) return false;
  if (IsBlank(value[0]) || IsBlank(value[length - 1])) return true;
  return length >= 2 && value[0] == '"' && value[length - 1] == '"';
}

// A value outside ASCII as UTF-8: read in the old code page when it was
// written in it, and cut to its buffer only between whole characters.
std::size_t ReadWholeValue(const char* section, const char* key, char* dest,
                           std::size_t destSize, const char* file,
                           std::size_t length) {
  std::string old;
  if (ReadOldCodePageValue(section, key, file, &old)) {
    length = old.size() < destSize ? old.size() : destSize - 1;
    std::memcpy(dest, old.data(), length);
  }
  length = WholeCharacters(dest, length);
  dest[length] = '\0';
  return length;
}

bool Written(BOOL ok) {
  if (!ok) RecordExtendedError(GetLastError());
  return ok != FALSE;
}

// Before a write: the platform's writer rewrites the whole file, and the
// old code page's values must come through it whole, else it is refused.
bool ReadyForWriting(const char* file) {
  return ConvertOldCodePageFile(file);
}

}  // namespace

std::size_t ReadProfileText(const char* section, const char* key,
                            const char* defaultValue, char* dest,
                            std::size_t destSize, const char* file) {
  if (destSize == 0) return 0;
  if (defaultValue == nullptr) defaultValue = "";
  if (section == nullptr || key == nullptr || file == nullptr) {
    // No key would list the section's keys; a missing name reads as missing.
    std::size_t length = std::strlen(defaultValue);
    if (length >= destSize) length = destSize - 1;
    std::memcpy(dest, defaultValue, length);
    dest[length] = '\0';
    return length;
  }
  DWORD size = ProfileSize(destSize);
  // A character that did not fit whole is left out, though counted, and
  // the bytes it would have taken are left as they were: cleared first, so
  // that none of them is taken for the value.
  std::memset(dest, 0, size);
  DWORD length = GetPrivateProfileStringA(section, key, defaultValue, dest,
                                          size, file);
  if (length >= size) length = size - 1;
  dest[length] = '\0';
  length = static_cast<DWORD>(std::strlen(dest));
  if (HasNonAscii(dest)) {
    return ReadWholeValue(section, key, dest, destSize, file, length);
  }
  return length;
}

std::size_t ReadWinIniText(const char* section, const char* key,
                           const char* defaultValue, char* dest,
                           std::size_t destSize) {
  if (destSize == 0) return 0;
  if (defaultValue == nullptr) defaultValue = "";
  if (section == nullptr || key == nullptr) {
    std::size_t length = std::strlen(defaultValue);
    if (length >= destSize) length = destSize - 1;
    std::memcpy(dest, defaultValue, length);
    dest[length] = '\0';
    return length;
  }
  DWORD size = ProfileSize(destSize);
  DWORD length = GetProfileStringA(section, key, defaultValue, dest, size);
  if (length >= size) length = size - 1;
  dest[length] = '\0';
  return length;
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
      HasLineBreak(value)) {
    // A line break would start a key or section of its own.
    RecordExtendedError(ERROR_INVALID_PARAMETER);
    return false;
  }
  if (!ReadyForWriting(file)) return false;
  if (!NeedsQuotes(value))
    return Written(WritePrivateProfileStringA(section, key, value, file));
  std::size_t length = std::strlen(value);
  char* quoted = static_cast<char*>(std::malloc(length + 3));
  if (quoted == nullptr) {
    RecordExtendedError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  quoted[0] = '"';
  std::memcpy(quoted + 1, value, length);
  quoted[length + 1] = '"';
  quoted[length + 2] = '\0';
  bool ok = Written(WritePrivateProfileStringA(section, key, quoted, file));
  std::free(quoted);
  return ok;
}

bool RemoveProfileSection(const char* section, const char* file) {
  if (section == nullptr || file == nullptr) return false;
  if (GetFileAttributesA(file) == INVALID_FILE_ATTRIBUTES) return true;
  if (!ReadyForWriting(file)) return false;
  return Written(WritePrivateProfileStringA(section, nullptr, nullptr, file));
}

bool RemoveProfileKey(const char* section, const char* key, const char* file) {
  if (section == nullptr || key == nullptr || file == nullptr) return false;
  if (GetFileAttributesA(file) == INVALID_FILE_ATTRIBUTES) return true;
  if (!ReadyForWriting(file)) return false;
  return Written(WritePrivateProfileStringA(section, key, nullptr, file));
}

std::size_t ReadProfileKeys(const char* section, char* dest,
                            std::size_t destSize, const char* file) {
  if (destSize == 0) return 0;
  dest[0] = '\0';
  if (destSize == 1 || section == nullptr || file == nullptr) return 0;
  // Read the whole list into a buffer of our own, since a full buffer may
  // end in a cut key, then keep the keys that fit whole.
  std::size_t size = destSize + 2 > 1024 ? destSize + 2 : 1024;
  char* list = nullptr;
  DWORD length = 0;
  for (;;) {
    char* grown = static_cast<char*>(std::realloc(list, size));
    if (grown == nullptr) {
      std::free(list);
      return 0;
    }
    list = grown;
    DWORD room = ProfileSize(size);
    length = GetPrivateProfileStringA(section, nullptr, "", list, room, file);
    if (length + 2 < room || room < size) break;
    size *= 2;
  }
  list[length] = '\0';
  std::size_t used = 0, count = 0;
  for (const char* key = list; key < list + length && *key != '\0';
       key += std::strlen(key) + 1) {
    std::size_t keyLength = std::strlen(key);
    if (used + keyLength + 2 > destSize) break;  // the key, its end, the list's end
    std::memcpy(dest + used, key, keyLength + 1);
    used += keyLength + 1;
    ++count;
  }
  dest[used] = '\0';
  std::free(list);
  return count;
}

void ForgetProfileFile(const char* file) {
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, file);
}

bool WriteProfileTextAsGiven(const char* section, const char* key,
                             const char* value, const char* file) {
  ForgetProfileFile(file);
  return Written(WritePrivateProfileStringA(section, key, value, file));
}

bool WriteProfileSection(const char* section, const char* pairs,
                         const char* file) {
  return Written(WritePrivateProfileSectionA(section, pairs, file));
}
