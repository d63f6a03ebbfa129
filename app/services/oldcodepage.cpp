#include "services/oldcodepage.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>

namespace {

// Larger files are not settings or scripts; they are left to the platform.
constexpr DWORD kMaxFileBytes = 16u << 20;

bool ReadWholeFile(const char* path, std::string* bytes) {
  HANDLE file = CreateFileA(path, GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size{};
  bool ok = GetFileSizeEx(file, &size) && size.QuadPart <= kMaxFileBytes;
  if (ok) {
    try {
      bytes->resize(static_cast<std::size_t>(size.QuadPart));
    } catch (const std::bad_alloc&) {
      ok = false;
    }
  }
  DWORD read = 0;
  if (ok && !bytes->empty()) {
    ok = ReadFile(file, bytes->data(), static_cast<DWORD>(bytes->size()),
                  &read, nullptr) &&
         read == bytes->size();
  }
  CloseHandle(file);
  return ok;
}

std::string_view Trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// Names are ASCII and matched as the platform matches them, without regard
// to case.
bool SameName(std::string_view a, const char* b) {
  const std::size_t length = std::strlen(b);
  if (a.size() != length) return false;
  for (std::size_t i = 0; i < length; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

// The raw value of the first such key in the first such section, with the
// blanks around it and one pair of quotes dropped, as the platform reads it.
bool FindRawValue(std::string_view bytes, const char* section,
                  const char* key, std::string_view* value) {
  bool inSection = false;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    std::string_view line = Trimmed(bytes.substr(0, end));
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    if (!line.empty() && line.front() == '[') {
      const std::size_t close = line.find(']');
      if (inSection) return false;
      inSection = close != std::string_view::npos &&
                  SameName(Trimmed(line.substr(1, close - 1)), section);
      continue;
    }
    const std::size_t equals = line.find('=');
    if (!inSection || equals == std::string_view::npos ||
        !SameName(Trimmed(line.substr(0, equals)), key)) {
      continue;
    }
    std::string_view found = Trimmed(line.substr(equals + 1));
    if (found.size() >= 2 && found.front() == '"' && found.back() == '"') {
      found = found.substr(1, found.size() - 2);
    }
    *value = found;
    return true;
  }
  return false;
}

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

bool ValidUtf8(std::string_view text) {
  return text.empty() ||
         MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                             static_cast<int>(text.size()), nullptr, 0) > 0;
}

// Bytes of the old code page as UTF-8, appended.
bool AppendAsUtf8(std::string_view raw, std::string* out) {
  const int length = static_cast<int>(raw.size());
  std::wstring wide(raw.size(), L'\0');
  const int n = MultiByteToWideChar(OldCodePage(), 0, raw.data(), length,
                                    wide.data(), length);
  if (n <= 0) return false;
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), n, nullptr, 0,
                                       nullptr, nullptr);
  if (size <= 0) return false;
  const std::size_t at = out->size();
  out->resize(at + static_cast<std::size_t>(size));
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), n, out->data() + at, size,
                      nullptr, nullptr);
  return true;
}

}  // namespace

bool ConvertOldCodePageFile(const char* file) {
  std::string bytes;
  if (!ReadWholeFile(file, &bytes) || ValidUtf8(bytes)) return true;
  if (bytes.size() >= 2 && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') ||
                            (bytes[0] == '\xFE' && bytes[1] == '\xFF')))
    return true;
  std::string converted;
  try {
    converted.reserve(bytes.size() + bytes.size() / 2);
    std::string_view rest = bytes;
    while (!rest.empty()) {
      const std::size_t end = rest.find('\n');
      const std::string_view line =
          rest.substr(0, end == std::string_view::npos ? rest.size() : end + 1);
      rest.remove_prefix(line.size());
      // A line the program wrote since is UTF-8 already.
      if (ValidUtf8(line)) {
        converted += line;
      } else if (!AppendAsUtf8(line, &converted)) {
        return false;
      }
    }
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  // Into a file beside it first, so that a failed write leaves the old one.
  char folder[MAX_PATH];
  const char* slash = std::strrchr(file, '\\');
  const std::size_t folderLength =
      slash != nullptr ? static_cast<std::size_t>(slash + 1 - file) : 0;
  if (folderLength + 1 >= sizeof folder) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  std::memcpy(folder, file, folderLength);
  folder[folderLength] = '\0';
  char temporary[MAX_PATH];
  if (GetTempFileNameA(folderLength > 0 ? folder : ".", "DYC", 0,
                       temporary) == 0)
    return false;
  HANDLE out = CreateFileA(temporary, GENERIC_WRITE, 0, nullptr,
                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD written = 0;
  bool saved = out != INVALID_HANDLE_VALUE &&
               WriteFile(out, converted.data(),
                         static_cast<DWORD>(converted.size()), &written,
                         nullptr) &&
               written == converted.size();
  if (out != INVALID_HANDLE_VALUE && !CloseHandle(out)) saved = false;
  // The platform's reader keeps a file it has read; it must read this anew.
  if (saved && MoveFileExA(temporary, file, MOVEFILE_REPLACE_EXISTING)) {
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, file);
    return true;
  }
  DeleteFileA(temporary);
  return false;
}

bool HasNonAscii(const char* text) {
  for (; text != nullptr && *text != '\0'; ++text) {
    if (static_cast<unsigned char>(*text) >= 0x80) return true;
  }
  return false;
}

std::size_t WholeCharacters(const char* text, std::size_t length) {
  // Back over the continuation bytes to the last lead byte; the character
  // it starts is whole when all the bytes it announces are there.
  std::size_t start = length;
  while (start > 0 && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80) {
    --start;
  }
  if (start == 0) return length;
  const unsigned char lead = static_cast<unsigned char>(text[start - 1]);
  if (lead < 0x80) return length;
  const std::size_t needed = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  return length - (start - 1) >= needed ? length : start - 1;
}

bool ReadOldCodePageValue(const char* section, const char* key,
                          const char* file, std::string* value) {
  std::string bytes;
  std::string_view raw;
  if (!ReadWholeFile(file, &bytes) || !FindRawValue(bytes, section, key, &raw) ||
      raw.empty()) {
    return false;
  }
  if (ValidUtf8(raw)) return false;
  try {
    value->clear();
    return AppendAsUtf8(raw, value);
  } catch (const std::bad_alloc&) {
    return false;
  }
}
