// Shortening a path to a width in a device context: window-only.
#include <windows.h>

#include <cstring>

#include "services/paths.h"

namespace {

constexpr char ShortMarker[] = "\\...\\";
constexpr std::size_t ShortPrefix = 2;  // the drive and its colon

int TextWidth(HDC dc, const char* text, std::size_t length) {
  SIZE size{};
  if (!GetTextExtentPoint32A(dc, text, static_cast<int>(length), &size)) return 0;
  return size.cx;
}

}  // namespace

void ShortenPath(HDC dc, int width, char* path) {
  if (width <= 0 || path == nullptr || path[0] == '\0') return;
  const std::size_t length = std::strlen(path);
  if (TextWidth(dc, path, length) <= width) return;

  // The drive and the marker are part of what must fit. Only cuts that drop
  // at least as many characters as the marker adds are taken, so the text
  // never grows in its buffer.
  const std::size_t markerLength = sizeof ShortMarker - 1;
  char head[ShortPrefix + sizeof ShortMarker];
  std::memcpy(head, path, ShortPrefix);
  std::memcpy(head + ShortPrefix, ShortMarker, sizeof ShortMarker);
  const int headWidth = TextWidth(dc, head, ShortPrefix + markerLength);

  char* cut = nullptr;
  for (char* p = path; *p != '\0'; p = CharNextA(p)) {
    if (*p != '\\') continue;
    char* rest = p + 1;
    if (static_cast<std::size_t>(rest - path) < ShortPrefix + markerLength) continue;
    cut = rest;  // the last one seen stands when none fits
    if (headWidth + TextWidth(dc, rest, std::strlen(rest)) <= width) break;
  }
  if (cut == nullptr) return;
  const std::size_t restLength = std::strlen(cut);
  std::memmove(path + ShortPrefix + markerLength, cut, restLength + 1);
  std::memcpy(path + ShortPrefix, ShortMarker, markerLength);
}

