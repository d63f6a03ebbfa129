/*
 * Changes case in place and compares names through the platform's ANSI calls. CompareNames and
 * MakeNameSortKey follow the thread's locale, while SamePrefixIgnoringCase uses the invariant one.
 */
#include "services/namecase.h"

#include <windows.h>

#include <new>

void UpperCaseText(char* text) { CharUpperA(text); }

void UpperCaseChars(char* text, std::size_t length) {
  if (length != 0) CharUpperBuffA(text, static_cast<DWORD>(length));
}

void LowerCaseText(char* text) { CharLowerA(text); }

void LowerCaseChars(char* text, std::size_t length) {
  if (length != 0) CharLowerBuffA(text, static_cast<DWORD>(length));
}

int CompareNames(const char* a, const char* b) { return lstrcmpiA(a, b); }

bool SamePrefixIgnoringCase(const char* a, const char* b, std::size_t length) {
  // A failed comparison gives 0, not CSTR_EQUAL, and so counts as different.
  return CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, a,
                        static_cast<int>(length), b,
                        static_cast<int>(length)) == CSTR_EQUAL;
}

bool MakeNameSortKey(const char* name, std::string* key) {
  // The locale, code page and case rule lstrcmpiA compares with, so that the
  // keys give its order.
  const LCID locale = GetThreadLocale();
  const DWORD flags = LCMAP_SORTKEY | NORM_IGNORECASE | LOCALE_USE_CP_ACP;
  try {
    char room[256];
    // Keys of up to 256 bytes are made here in one call; only a result of zero goes on to the
    // sizing below.
    int length = LCMapStringA(locale, flags, name, -1, room, sizeof room);
    if (length > 0) {
      key->assign(room, static_cast<std::size_t>(length));
      return true;
    }
    // With no buffer the call only returns the size needed, so a longer key is mapped straight
    // into the string.
    length = LCMapStringA(locale, flags, name, -1, nullptr, 0);
    if (length <= 0) return false;
    key->resize(static_cast<std::size_t>(length));
    length = LCMapStringA(locale, flags, name, -1, key->data(), length);
    if (length <= 0) return false;
    key->resize(static_cast<std::size_t>(length));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}
