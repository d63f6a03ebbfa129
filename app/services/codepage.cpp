#include "services/codepage.h"

#include <windows.h>

#include <cstdlib>
#include <new>

namespace {

// The system's ANSI code page, as a program without UTF-8 in its manifest
// gets it.
UINT OldCodePage() {
  char number[8] = "";
  if (GetLocaleInfoA(LOCALE_SYSTEM_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE,
                     number, sizeof number) > 0) {
    const UINT page = static_cast<UINT>(std::strtoul(number, nullptr, 10));
    if (page != 0 && page != CP_UTF8) return page;
  }
  return 1252;
}

}  // namespace

bool IsUtf8(const char* text, std::size_t length) {
  return length == 0 ||
         MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text,
                             static_cast<int>(length), nullptr, 0) > 0;
}

bool OldCodePageToUtf8(std::string_view raw, std::string* value) {
  const int length = static_cast<int>(raw.size());
  try {
    std::wstring wide(raw.size(), L'\0');
    const int n = MultiByteToWideChar(OldCodePage(), 0, raw.data(), length,
                                      wide.data(), length);
    if (n <= 0) return false;
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), n, nullptr,
                                         0, nullptr, nullptr);
    if (size <= 0) return false;
    value->resize(static_cast<std::size_t>(size));
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), n, value->data(), size,
                        nullptr, nullptr);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}
