/*
 * Checks a file name against the 8.3 form and derives from it the name its compressed copy lies
 * under; both functions work on the text alone.
 */
#include "shortnames.h"

#include <cctype>
#include <cstring>

bool IsPlainShortName(const char* name) {
  static const char kAllowed[] = "!#$%&'()-@^_`{}~";
  std::size_t base = 0;
  std::size_t extension = 0;
  bool dot = false;
  for (const char* p = name; *p != '\0'; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == '.') {
      // A dot needs a base before it and may come once, so ".TXT" and "A.B.C" fail here.
      if (dot || base == 0) return false;
      dot = true;
      continue;
    }
    if (!std::isalnum(c) && std::strchr(kAllowed, c) == nullptr) return false;
    if (dot) {
      if (++extension > 3) return false;
    } else if (++base > 8) {
      return false;
    }
  }
  return base > 0 && (!dot || extension > 0);
}

bool CompressedName(const char* name, char* dest, std::size_t destSize) {
  const std::size_t length = std::strlen(name);
  // A length equal to destSize is refused too, as the terminator needs a place.
  if (length == 0 || length >= destSize) return false;
  std::memcpy(dest, name, length + 1);
  dest[length - 1] = '_';
  return true;
}
