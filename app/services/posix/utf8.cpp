/*
 * Decodes and encodes UTF-8 by hand and maps case through a C library locale object of its own, so
 * the process's locale is neither used nor changed. SameNameIgnoringCase ties the two together: it
 * steps through both names with DecodeUtf8 and compares what UpperChar makes of the characters.
 */
#include "services/posix/utf8.h"

#include <clocale>
#include <cwctype>
#include <locale.h>

namespace {

// Made once, at the first call, and kept. The second spelling is tried when the C library does not
// know the first; the result is null when neither exists, so callers must check it.
locale_t CaseLocale() {
  static const locale_t locale = [] {
    locale_t made = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    if (made == nullptr) made = newlocale(LC_CTYPE_MASK, "C.utf8", nullptr);
    return made;
  }();
  return locale;
}

}  // namespace

// *p must be before end, since the first byte is read unchecked.
std::int32_t DecodeUtf8(const char** p, const char* end) {
  const auto* s = reinterpret_cast<const unsigned char*>(*p);
  const unsigned char lead = s[0];
  int extra;
  std::int32_t c;
  if (lead < 0x80) {
    *p += 1;
    return lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1;
    c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2;
    c = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3;
    c = lead & 0x07;
  } else {
    *p += 1;
    return -1;
  }
  // extra + 1 bytes must remain: with a lead of 0xE2 and two bytes left, 2 <= 2 refuses before
  // s[2] is read.
  if (end - *p <= extra) {
    *p += 1;
    return -1;
  }
  for (int i = 1; i <= extra; ++i) {
    if ((s[i] & 0xC0) != 0x80) {
      *p += 1;
      return -1;
    }
    // Each byte adds six bits: E2 82 AC goes from 2 to 0x82 to 0x20AC.
    c = (c << 6) | (s[i] & 0x3F);
  }
  // Over-long forms, surrogates and values past Unicode are no characters.
  static const std::int32_t least[] = {0, 0x80, 0x800, 0x10000};
  // E0 80 80 comes to 0, below the 0x800 that three bytes must reach.
  if (c < least[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    *p += 1;
    return -1;
  }
  *p += extra + 1;
  return c;
}

// No terminator is written and c is not checked, so it must be a character, not DecodeUtf8's -1.
// 0xE9 gives C3 A9.
std::size_t EncodeUtf8(std::int32_t c, char* dest) {
  auto* d = reinterpret_cast<unsigned char*>(dest);
  if (c < 0x80) {
    d[0] = static_cast<unsigned char>(c);
    return 1;
  }
  if (c < 0x800) {
    d[0] = static_cast<unsigned char>(0xC0 | (c >> 6));
    d[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    d[0] = static_cast<unsigned char>(0xE0 | (c >> 12));
    d[1] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
    d[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
    return 3;
  }
  d[0] = static_cast<unsigned char>(0xF0 | (c >> 18));
  d[1] = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
  d[2] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
  d[3] = static_cast<unsigned char>(0x80 | (c & 0x3F));
  return 4;
}

std::int32_t UpperChar(std::int32_t c) {
  // ASCII needs no locale, and -1 comes back unchanged.
  if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
  const locale_t locale = CaseLocale();
  if (c < 0 || locale == nullptr) return c;
  return static_cast<std::int32_t>(towupper_l(static_cast<wint_t>(c), locale));
}

bool IsLetterChar(std::int32_t c) {
  const locale_t locale = CaseLocale();
  return c >= 0 && locale != nullptr &&
         iswalpha_l(static_cast<wint_t>(c), locale) != 0;
}

std::int32_t LowerChar(std::int32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c;
  const locale_t locale = CaseLocale();
  if (c < 0 || locale == nullptr) return c;
  return static_cast<std::int32_t>(towlower_l(static_cast<wint_t>(c), locale));
}

bool SameNameIgnoringCase(const char* a, std::size_t aLength, const char* b,
                          std::size_t bLength) {
  const char* aEnd = a + aLength;
  const char* bEnd = b + bLength;
  // Differing byte lengths settle nothing beforehand: U+023A takes two bytes, its small form
  // U+2C65 three.
  while (a < aEnd && b < bEnd) {
    const char* aStart = a;
    const char* bStart = b;
    const std::int32_t ca = DecodeUtf8(&a, aEnd);
    const std::int32_t cb = DecodeUtf8(&b, bEnd);
    // A failed decode moves one byte, and that byte is 0x80 or more, so the step and the first
    // byte tell it from any character.
    if (ca < 0 || cb < 0) {
      // Bytes that are no characters match only themselves.
      if (a - aStart != b - bStart || *aStart != *bStart) return false;
      continue;
    }
    if (ca != cb && UpperChar(ca) != UpperChar(cb)) return false;
  }
  return a == aEnd && b == bEnd;
}
