#include "setupmsg.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "resource.h"
#include "services/filesystem.h"

namespace {

constexpr int kShortenWidth = 200;

// Fills a text that holds up to two "%s" with the two texts.
void FormatTwo(char* dest, std::size_t destSize, const char* format,
               const char* one, const char* two) {
  std::snprintf(dest, destSize, format, one, two);
}

}  // namespace

const char* LoadText(int number) {
  static char buffers[6][256];
  static int next = 0;
  char* buffer = buffers[next];
  next = (next + 1) % 6;
  if (LoadStringA(GetModuleHandleA(nullptr), static_cast<UINT>(number), buffer,
                  sizeof buffers[0]) <= 0) {
    buffer[0] = '\0';
  }
  return buffer;
}

void ShortenToWidth(HDC dc, const char* text, char* dest, std::size_t destSize,
                    int width, bool ownFont) {
  if (width <= 0 || text == nullptr || *text == '\0' || destSize == 0) return;
  HFONT font = nullptr;
  HGDIOBJ previous = nullptr;
  if (ownFont) {
    LOGFONTA description{};
    description.lfHeight = -11;
    description.lfWeight = FW_NORMAL;
    description.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    std::strcpy(description.lfFaceName, "Arial");
    font = CreateFontIndirectA(&description);
    if (font != nullptr) previous = SelectObject(dc, font);
  }
  std::size_t length = std::strlen(text);
  if (length >= destSize) length = destSize - 1;
  std::memcpy(dest, text, length);
  dest[length] = '\0';
  SIZE extent{};
  GetTextExtentPoint32A(dc, dest, static_cast<int>(length), &extent);
  if (extent.cx > width) {
    const char* ellipsis = LoadText(IDS_ELLIPSIS);
    const std::size_t dots = std::strlen(ellipsis);
    SIZE dotsExtent{};
    GetTextExtentPoint32A(dc, ellipsis, static_cast<int>(dots), &dotsExtent);
    while (length > 1) {
      --length;
      GetTextExtentPoint32A(dc, dest, static_cast<int>(length), &extent);
      if (extent.cx + dotsExtent.cx <= width) break;
    }
    if (length + dots >= destSize) length = destSize - 1 - dots;
    std::memcpy(dest + length, ellipsis, dots + 1);
  }
  if (font != nullptr) {
    SelectObject(dc, previous);
    DeleteObject(font);
  }
}

void ShortenForScreen(const char* text, char* dest, std::size_t destSize,
                      int width) {
  HDC dc = GetDC(nullptr);
  ShortenToWidth(dc, text, dest, destSize, width, true);
  ReleaseDC(nullptr, dc);
}

int SetupMessage(HWND owner, int number, const char* text1, const char* text2,
                 unsigned flags, UINT style) {
  char one[256] = "";
  char two[256] = "";
  if (text1 != nullptr) {
    std::snprintf(one, sizeof one, "%s", text1);
    if (flags & ShortenText1) ShortenForScreen(text1, one, sizeof one, kShortenWidth);
  }
  if (text2 != nullptr) {
    std::snprintf(two, sizeof two, "%s", text2);
    if (flags & ShortenText2) ShortenForScreen(text2, two, sizeof two, kShortenWidth);
  }
  char message[256];
  FormatTwo(message, sizeof message, LoadText(number), one, two);
  return MessageBoxA(owner, message, LoadText(IDS_SETUP_CAPTION), style);
}

SetupResult SetupDriveError(HWND owner, const char* path,
                            std::uint16_t* error) {
  const std::uint16_t code = GetExtendedError();
  if (error != nullptr) *error = code;
  const char drive[2] = {
      static_cast<char>(std::toupper(static_cast<unsigned char>(path[0]))), '\0'};
  int message = IDS_DRIVE_ERROR;
  const char* text1 = drive;
  const char* text2 = nullptr;
  bool retry = false;
  char directory[MAX_PATH] = "";
  switch (code) {
    case 2: case 3: case 18:
      return SetupOk;
    case 4:
      message = IDS_TOO_MANY_FILES;
      text1 = nullptr;
      break;
    case 5: {
      message = IDS_ACCESS_DENIED;
      std::snprintf(directory, sizeof directory, "%s", path);
      char* last = std::strrchr(directory, '\\');
      if (last != nullptr) {
        *last = '\0';
        text1 = last + 1;
      } else {
        text1 = directory;
      }
      text2 = last != nullptr ? directory : nullptr;
      break;
    }
    case 15:
      message = IDS_NO_DRIVE;
      break;
    case 19:
      message = IDS_WRITE_PROTECTED;
      retry = true;
      break;
    case 21:
      message = IDS_NO_DISK;
      retry = true;
      break;
    case 23: case 25: case 26: case 27: case 29: case 30: case 31: case 83:
      message = IDS_DRIVE_UNREADABLE;
      retry = true;
      break;
    case 32:
      message = IDS_FILE_IN_USE;
      text1 = path;
      break;
    case 82:
      message = IDS_CANNOT_MAKE_DIR;
      text1 = path;
      break;
    default:
      break;
  }
  const int pressed = SetupMessage(owner, message, text1, text2, ShortenText1,
                                   retry ? MB_RETRYCANCEL : MB_OK);
  return retry && pressed == IDRETRY ? SetupRetry : SetupFailed;
}
