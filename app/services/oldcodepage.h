// Section-and-key files written before the programs' texts were UTF-8: their
// values are in the system's old ANSI code page, which the platform's
// reader now takes for broken UTF-8.
#pragma once
#include <cstddef>
#include <string>

// The value of `key` in `section` of `file` as UTF-8 when the file spells it
// in bytes that are not valid UTF-8, read in the old code page. False when
// the file, section or key is missing or the value is valid UTF-8 already.
bool ReadOldCodePageValue(const char* section, const char* key,
                          const char* file, std::string* value);

// Makes a file whose lines are not all valid UTF-8 a UTF-8 file, each such
// line read in the old code page, before the platform's writer rewrites the
// whole file: it would make every character it cannot read U+FFFD. Files
// that are valid UTF-8, in UTF-16 or missing are left as they are. False
// only when a file that needed it could not be rewritten.
bool ConvertOldCodePageFile(const char* file);

// Whether a text has a byte outside ASCII.
bool HasNonAscii(const char* text);

// The length of the first `length` bytes of a UTF-8 text without a
// character cut off at their end.
std::size_t WholeCharacters(const char* text, std::size_t length);
