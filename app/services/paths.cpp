#include "services/paths.h"

#include <cstring>

namespace {

// True when the text ends in a backslash; the last character is found with
// CharPrev so that a double-byte trail byte is not taken for one.
bool EndsInBackslash(const char* text, std::size_t length) {
  if (length == 0) return false;
  const char* last = CharPrevA(text, text + length);
  return *last == '\\' && last + 1 == text + length;
}

}  // namespace

bool JoinPath(char* dest, std::size_t destSize, const char* dir,
              const char* subDir, const char* name) {
  if (dest == nullptr || destSize == 0) return false;
  if (dir == nullptr) dir = "";
  if (subDir == nullptr) subDir = "";
  if (name == nullptr) name = "";

  // Measure the whole result before writing, so nothing is cut and dest may
  // be dir itself.
  const std::size_t dirLength = std::strlen(dir);
  const std::size_t subLength = std::strlen(subDir);
  const std::size_t nameLength = std::strlen(name);
  std::size_t length = dirLength;
  bool lastIsBackslash = EndsInBackslash(dir, dirLength);
  bool subSeparator = false;
  bool nameSeparator = false;
  if (subLength > 0) {
    subSeparator = length > 0 && !lastIsBackslash && subDir[0] != '\\';
    length += (subSeparator ? 1 : 0) + subLength;
    lastIsBackslash = EndsInBackslash(subDir, subLength);
  }
  if (nameLength > 0) {
    nameSeparator = length > 0 && !lastIsBackslash && name[0] != '\\';
    length += (nameSeparator ? 1 : 0) + nameLength;
  }
  if (length >= destSize) {
    dest[0] = '\0';
    return false;
  }

  if (dest != dir) std::memmove(dest, dir, dirLength);
  std::size_t at = dirLength;
  if (subLength > 0) {
    if (subSeparator) dest[at++] = '\\';
    std::memmove(dest + at, subDir, subLength);
    at += subLength;
  }
  if (nameLength > 0) {
    if (nameSeparator) dest[at++] = '\\';
    std::memmove(dest + at, name, nameLength);
    at += nameLength;
  }
  dest[at] = '\0';
  return true;
}
