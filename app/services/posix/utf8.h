// UTF-8 characters and their case, for the native services: the platform's
// case tables (Unicode's simple mappings) through the C library's UTF-8
// locale, whatever locale the process runs in.
#pragma once
#include <cstddef>
#include <cstdint>

// The character at *p, which moves past it; a byte that starts no valid
// character gives -1 and moves one byte.
std::int32_t DecodeUtf8(const char** p, const char* end);

// Writes c as UTF-8 into dest (room for 4) and gives its length.
std::size_t EncodeUtf8(std::int32_t c, char* dest);

std::int32_t UpperChar(std::int32_t c);
// Whether the character is a letter of any script.
bool IsLetterChar(std::int32_t c);
std::int32_t LowerChar(std::int32_t c);

// Whether two texts are the same but for case, character by character, as
// the platform matches a name typed in another case than the disk's.
bool SameNameIgnoringCase(const char* a, std::size_t aLength, const char* b,
                          std::size_t bLength);
