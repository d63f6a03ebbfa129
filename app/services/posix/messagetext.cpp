#include "services/messagetext.h"

#include <algorithm>
#include <cstring>

#include "resources/stringtable.h"
#include "services/messages.h"

namespace {

constexpr int TextBufferCount = 6;
char TextBuffers[TextBufferCount][MaxTextLength + 1];
int NextTextBuffer = 0;

}  // namespace

const char* LoadText(int number) {
  char* buffer = TextBuffers[NextTextBuffer];
  NextTextBuffer = (NextTextBuffer + 1) % TextBufferCount;
  buffer[0] = '\0';
  const StringTableEntry* end = StringTable + StringTableCount;
  const StringTableEntry* found = std::lower_bound(
      StringTable, end, number,
      [](const StringTableEntry& entry, int n) { return entry.Number < n; });
  if (found != end && found->Number == number) {
    // Cut as the platform's loader cuts a text longer than its buffer.
    std::size_t length = std::strlen(found->Text);
    if (length > MaxTextLength) length = MaxTextLength;
    std::memcpy(buffer, found->Text, length);
    buffer[length] = '\0';
  }
  return buffer;
}

// A console has no display to fit a path to.
void ShortenForOwner(HWND, char*) {}
