/*
 * Tests text against the process's ANSI code page: whether that page is UTF-8 or single-byte,
 * whether bytes survive the way to UTF-16 and back, and whether the first or last character is
 * blank or a control. Empty text and bytes invalid in the code page get the cautious answer: no
 * round trip, and ends that may be dropped.
 */
#include "services/profiletext.h"

#include <windows.h>

#include <string>

namespace {

bool BlankOrControl(WCHAR wide) {
  WORD type = 0;
  // A character that cannot be classified counts as blank.
  return !GetStringTypeW(CT_CTYPE1, &wide, 1, &type) ||
         (type & (C1_SPACE | C1_CNTRL)) != 0;
}

}  // namespace

bool ProfileKeepsLines() {
  static const bool known = [] {
    if (GetACP() == CP_UTF8) return true;
    CPINFO info{};
    return GetCPInfo(CP_ACP, &info) && info.MaxCharSize == 1;
  }();
  return known;
}

bool ProfileRoundTrips(const char* text, std::size_t length) {
  const std::wstring wide = [&] {
    std::wstring w(length, L'\0');
    const int n = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text,
                                      static_cast<int>(length), w.data(),
                                      static_cast<int>(w.size()));
    w.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return w;
  }();
  if (wide.empty()) return false;
  std::string back(length * 2, '\0');
  BOOL lossy = FALSE;
  const int n = WideCharToMultiByte(
      CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), back.data(),
      static_cast<int>(back.size()), nullptr, &lossy);
  // Some code pages have two byte forms for one character and give back only one, so the bytes are
  // compared as well as lossy.
  return !lossy && n == static_cast<int>(length) &&
         back.compare(0, length, text, length) == 0;
}

bool ProfileMayDropEnds(const char* text, std::size_t length) {
  std::wstring wide(length, L'\0');
  const int n = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text,
                                    static_cast<int>(length), wide.data(),
                                    static_cast<int>(wide.size()));
  if (n <= 0) return true;
  return BlankOrControl(wide[0]) ||
         BlankOrControl(wide[static_cast<std::size_t>(n) - 1]);
}
