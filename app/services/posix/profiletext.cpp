// Natively the section-and-key layer keeps the bytes it is given: every
// text survives, every file is kept line for line.
#include "services/profiletext.h"

#include "services/codepage.h"
#include "services/posix/utf8.h"

bool ProfileKeepsLines() { return true; }

bool ProfileRoundTrips(const char* text, std::size_t length) {
  // The Windows build's reader turns bytes that are no UTF-8 into others;
  // the native one would keep them, but the two must read files alike.
  return IsUtf8(text, length);
}

bool ProfileMayDropEnds(const char* text, std::size_t length) {
  auto blank = [](std::int32_t c) {
    return c < 0 || c <= 0x20 || c == 0x7F || c == 0x85 || c == 0xA0 ||
           c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
           c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 ||
           (c >= 0x80 && c < 0xA0);
  };
  const char* p = text;
  const char* end = text + length;
  if (blank(DecodeUtf8(&p, end))) return true;
  // The last character: back over continuation bytes to its start.
  const char* last = end - 1;
  while (last > text && (static_cast<unsigned char>(*last) & 0xC0) == 0x80) --last;
  return blank(DecodeUtf8(&last, end));
}
