#include "services/names.h"

#include <cstddef>
#include <cstring>

#include "resources/resource.h"

namespace {

// Characters that no name on a long-name file system may hold, besides the
// control characters; the wildcards are added where they are no mask.
constexpr char NameSet[] = "<>:\"/\\|";
constexpr char DirectorySet[] = "*?<>\"/|";
constexpr char DirMaskSet[] = "\"<>|/:";

constexpr std::size_t MaxNameLength = 255;
constexpr std::size_t MaxDirMaskLength = 255;

bool HasCharOf(const char* text, const char* set) {
  return std::strpbrk(text, set) != nullptr;
}

bool HasControl(const char* text) {
  for (; *text != '\0'; ++text) {
    if (static_cast<unsigned char>(*text) < 0x20) return true;
  }
  return false;
}

bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// One component of a base directory, [begin, end). "." and "..", and a name
// ending in a blank or a full stop, are refused: the system would open
// another directory than the one spelled, and the test of two bases that
// are the same or one inside the other compares spellings.
bool ComponentIsValid(const char* begin, const char* end) {
  const std::size_t length = static_cast<std::size_t>(end - begin);
  if (length == 0) return true;  // after a final backslash
  if (length > MaxNameLength) return false;
  const char last = end[-1];
  return last != ' ' && last != '.';
}

}  // namespace

Result ValidateFileName(const char* name, bool wildcards) {
  if (name == nullptr) name = "";
  const std::size_t length = std::strlen(name);
  if (length > MaxNameLength) return IDS_ERR_FILENAME_TOO_LONG;
  if (length == 0) return IDS_ERR_FILENAME_EMPTY;
  if (std::strspn(name, ".") == length) return IDS_ERR_FILENAME_STOPS;
  if (HasCharOf(name, NameSet) || HasControl(name)) return IDS_ERR_FILENAME_CHAR;
  if (!wildcards && HasCharOf(name, "*?")) return IDS_ERR_FILENAME_CHAR;
  return ResultOk;
}

Result ValidateDirectoryName(const char* path) {
  if (path == nullptr) path = "";
  if (std::strlen(path) < 3) return IDS_ERR_DIR_EMPTY;
  if (!IsLetter(path[0]) || path[1] != ':' || path[2] != '\\') {
    return IDS_ERR_DIR_FORMAT;
  }
  if (HasCharOf(path, DirectorySet) || HasControl(path) ||
      std::strchr(path + 2, ':') != nullptr) {
    return IDS_ERR_DIR_CHAR;
  }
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
  if (HasCharOf(mask, DirMaskSet) || HasControl(mask)) return IDS_ERR_DIR_MASK_CHAR;
  return ResultOk;
}
