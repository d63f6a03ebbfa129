/*
 * Copies text into fixed buffers, either cut to fit or refused whole; memmove lets source and
 * destination overlap.
 */
#include "services/textcopy.h"

#include <cstring>

#include "services/oldcodepage.h"

void CopyCut(char* dest, std::size_t destSize, const char* text) {
  if (destSize == 0) return;
  std::size_t length = 0;
  if (text != nullptr) {
    length = strnlen(text, destSize - 1);
    // Something other than the terminator here means the text was cut, perhaps inside a character.
    if (text[length] != '\0') length = WholeCharacters(text, length);
    std::memmove(dest, text, length);
  }
  dest[length] = '\0';
}

bool CopyWhole(char* dest, std::size_t destSize, const char* path) {
  if (destSize == 0) return false;
  const std::size_t length = path != nullptr ? strnlen(path, destSize) : 0;
  // Reaching destSize means no terminator was found within the room.
  if (length >= destSize) {
    dest[0] = '\0';
    return false;
  }
  if (length > 0) std::memmove(dest, path, length);
  dest[length] = '\0';
  return true;
}
