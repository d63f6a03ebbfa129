#include "services/casing.h"

#include <windows.h>

#include <cstring>

void UpperText(char* text) { CharUpperA(text); }

void UpperTextPart(char* text, std::size_t length) {
  CharUpperBuffA(text, static_cast<DWORD>(length));
}

void LowerText(char* text) { CharLowerA(text); }

void LowerTextPart(char* text, std::size_t length) {
  CharLowerBuffA(text, static_cast<DWORD>(length));
}

int CompareNamesNoCase(const char* a, const char* b) {
  return lstrcmpiA(a, b);
}

bool SameTextNoCase(const char* a, const char* b, std::size_t length) {
  return CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, a,
                        static_cast<int>(length), b,
                        static_cast<int>(length)) == CSTR_EQUAL;
}
