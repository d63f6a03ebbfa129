// Natively the old code page is Windows-1252, the one Wine's prefix gives
// a program that has no UTF-8 in its manifest in the usual locales.
#include "services/codepage.h"

#include <cstdint>
#include <new>

#include "services/posix/utf8.h"

namespace {

// Windows-1252's characters for 0x80 to 0x9F; 0 where it has none (the
// platform then keeps the byte's own value).
constexpr std::uint16_t High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

bool IsUtf8(const char* text, std::size_t length) {
  const char* end = text + length;
  while (text < end) {
    if (DecodeUtf8(&text, end) < 0) return false;
  }
  return true;
}

bool OldCodePageToUtf8(std::string_view raw, std::string* value) {
  try {
    value->clear();
    for (const char byte : raw) {
      const auto c = static_cast<unsigned char>(byte);
      std::int32_t code = c;
      if (c >= 0x80 && c < 0xA0 && High[c - 0x80] != 0) code = High[c - 0x80];
      char encoded[4];
      value->append(encoded, EncodeUtf8(code, encoded));
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}
