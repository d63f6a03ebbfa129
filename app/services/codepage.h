// The system's old ANSI code page, which texts written before the programs
// spoke UTF-8 are in.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// Whether the bytes are valid UTF-8.
bool IsUtf8(const char* text, std::size_t length);

// The text, read in the old code page, as UTF-8. False when memory ran out
// or the platform cannot convert it.
bool OldCodePageToUtf8(std::string_view text, std::string* utf8);
