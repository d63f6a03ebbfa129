#include "services/oldcodepage.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>

#include "services/codepage.h"
#include "services/filedetails.h"
#include "services/filesystem.h"
#include "services/profile.h"

namespace {

// Larger files are not settings or scripts; they are left to the platform.
constexpr std::uint64_t kMaxFileBytes = 16u << 20;

bool ReadWholeFile(const char* path, std::string* bytes) {
  FileHandle file = OpenExistingFile(path, FileAccess::Read);
  if (file == NoFile) return false;
  FileFacts facts{};
  bool ok = ReadOpenFileFacts(file, &facts) && facts.Size <= kMaxFileBytes;
  if (ok) {
    try {
      bytes->resize(static_cast<std::size_t>(facts.Size));
    } catch (const std::bad_alloc&) {
      ok = false;
    }
  }
  std::uint32_t read = 0;
  if (ok && !bytes->empty()) {
    ok = ReadFromFile(file, bytes->data(), static_cast<std::uint32_t>(bytes->size()),
                      &read) &&
         read == bytes->size();
  }
  CloseFileHandle(file);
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

// Bytes of the old code page as UTF-8, appended.
bool AppendAsUtf8(std::string_view raw, std::string* out) {
  std::string utf8;
  if (!OldCodePageToUtf8(raw, &utf8)) return false;
  *out += utf8;
  return true;
}

}  // namespace

bool ConvertOldCodePageFile(const char* file) {
  std::string bytes;
  if (!ReadWholeFile(file, &bytes) || IsUtf8(bytes.data(), bytes.size()))
    return true;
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
      if (IsUtf8(line.data(), line.size())) {
        converted += line;
      } else if (!AppendAsUtf8(line, &converted)) {
        RecordExtendedError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
      }
    }
  } catch (const std::bad_alloc&) {
    RecordExtendedError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  // Into a file beside it first, so that a failed write leaves the old one.
  char folder[MAX_PATH];
  const char* slash = std::strrchr(file, '\\');
  const std::size_t folderLength =
      slash != nullptr ? static_cast<std::size_t>(slash + 1 - file) : 0;
  if (folderLength + 1 >= sizeof folder) {
    RecordExtendedError(ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  std::memcpy(folder, file, folderLength);
  folder[folderLength] = '\0';
  char temporary[MAX_PATH];
  if (!MakeTemporaryFile(folderLength > 0 ? folder : ".", "DYC", temporary,
                         sizeof temporary))
    return false;
  FileHandle out = CreateTruncatedFile(temporary);
  std::uint32_t written = 0;
  bool saved = out != NoFile &&
               WriteToFile(out, converted.data(),
                           static_cast<std::uint32_t>(converted.size()),
                           &written);
  if (out != NoFile && !CloseFileHandle(out)) saved = false;
  // The platform's reader keeps a file it has read; it must read this anew.
  if (saved && MoveClosedFile(temporary, file, true)) {
    ForgetProfileFile(file);
    return true;
  }
  RemoveFile(temporary);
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
  return !IsUtf8(raw.data(), raw.size()) && OldCodePageToUtf8(raw, value);
}
