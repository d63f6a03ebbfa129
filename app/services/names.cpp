#include "services/names.h"

#include <cstddef>
#include <cstring>

#include "resources/resource.h"

namespace {

// Characters that no file name may hold (the first is a blank).
constexpr char FileNameSet[] = " <>=|/[],:;\\+{}";
// Characters that no base directory may hold.
constexpr char DirectorySet[] = " *?<>=|/[],;+{}";
// Characters that no directory mask may hold.
constexpr char DirMaskSet[] = " \"<>=|/[],:;+{}!";

constexpr std::size_t MaxFileNameLength = 13;
constexpr std::size_t MaxFirstPart = 8;
constexpr std::size_t MaxSecondPart = 3;
constexpr std::size_t MaxDirMaskLength = 66;

bool HasCharOf(const char* text, const char* set) {
  return std::strpbrk(text, set) != nullptr;
}

bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// One component of a base directory, [begin, end): at most one full stop,
// 8 characters when it has none, 3 after the stop when it has one.
bool ComponentIsValid(const char* begin, const char* end) {
  const char* stop = nullptr;
  for (const char* p = begin; p != end; ++p) {
    if (*p != '.') continue;
    if (stop != nullptr) return false;
    stop = p;
  }
  if (stop == nullptr) return static_cast<std::size_t>(end - begin) <= MaxFirstPart;
  return static_cast<std::size_t>(end - stop - 1) <= MaxSecondPart;
}

}  // namespace

Result ValidateFileName(const char* name, bool wildcards) {
  if (name == nullptr) name = "";
  const std::size_t length = std::strlen(name);
  if (length > MaxFileNameLength) return IDS_ERR_FILENAME_TOO_LONG;
  if (length == 0) return IDS_ERR_FILENAME_EMPTY;

  const char* stop = std::strchr(name, '.');
  if (stop == nullptr && length > MaxFirstPart) return IDS_ERR_FILENAME_EIGHT;
  if (stop != nullptr) {
    if (std::strchr(stop + 1, '.') != nullptr) return IDS_ERR_FILENAME_STOPS;
    if (static_cast<std::size_t>(stop - name) > MaxFirstPart) return IDS_ERR_FILENAME_FIRST_LONG;
    if (stop == name) return IDS_ERR_FILENAME_FIRST_EMPTY;
    if (std::strlen(stop + 1) > MaxSecondPart) return IDS_ERR_FILENAME_SECOND_LONG;
  }
  if (HasCharOf(name, FileNameSet)) return IDS_ERR_FILENAME_CHAR;
  if (!wildcards && HasCharOf(name, "*?")) return IDS_ERR_FILENAME_CHAR;
  return ResultOk;
}

Result ValidateDirectoryName(const char* path) {
  if (path == nullptr) path = "";
  if (std::strlen(path) < 3) return IDS_ERR_DIR_EMPTY;
  if (!IsLetter(path[0]) || path[1] != ':' || path[2] != '\\') {
    return IDS_ERR_DIR_FORMAT;
  }
  if (HasCharOf(path, DirectorySet)) return IDS_ERR_DIR_CHAR;
  if (std::strstr(path, "\\\\") != nullptr) return IDS_ERR_DIR_FORMAT;

  // Components follow the backslash after the colon.
  const char* begin = path + 3;
  while (*begin != '\0') {
    const char* end = std::strchr(begin, '\\');
    if (end == nullptr) end = begin + std::strlen(begin);
    if (!ComponentIsValid(begin, end)) return IDS_ERR_DIR_FORMAT;
    begin = *end == '\\' ? end + 1 : end;
  }
  return ResultOk;
}

Result ValidateDirMask(const char* mask) {
  if (mask == nullptr) mask = "";
  const std::size_t length = std::strlen(mask);
  if (length > MaxDirMaskLength) return IDS_ERR_DIR_MASK_TOO_LONG;
  if (length == 0) return ResultMaskRejected;
  if (length >= 3 && mask[1] == ':' && mask[2] == '\\') return IDS_ERR_DIR_MASK_DRIVE;
  if (HasCharOf(mask, DirMaskSet)) return IDS_ERR_DIR_MASK_CHAR;
  return ResultOk;
}
