/*
 * Loads string-table texts into a ring of static buffers, and fits a path to a fixed width using
 * the owner's device context.
 */
#include "services/messagetext.h"

#include <windows.h>

#include "services/messages.h"
#include "services/paths.h"

namespace {

constexpr int TextBufferCount = 6;
char TextBuffers[TextBufferCount][MaxTextLength + 1];
int NextTextBuffer = 0;

// Width, in the owner's device units, that a shortened text must fit.
constexpr int ShortenedWidth = 200;

}  // namespace

const char* LoadText(int number) {
  char* buffer = TextBuffers[NextTextBuffer];
  // The sixth later call reuses this buffer, so a caller must copy a text it keeps longer.
  NextTextBuffer = (NextTextBuffer + 1) % TextBufferCount;
  if (LoadStringA(GetModuleHandleA(nullptr), static_cast<UINT>(number),
                  buffer, static_cast<int>(sizeof TextBuffers[0])) <= 0) {
    buffer[0] = '\0';
  }
  return buffer;
}

void ShortenForOwner(HWND owner, char* text) {
  HDC dc = GetDC(owner);
  if (dc == nullptr) return;
  ShortenPath(dc, ShortenedWidth, text);
  ReleaseDC(owner, dc);
}
