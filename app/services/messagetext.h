// The platform's parts of the message service: the string table behind
// LoadText, and fitting a path in a message to its box.
#pragma once
#include <cstddef>

#include "core/platform.h"

// A string-table text is at most 255 characters.
inline constexpr std::size_t MaxTextLength = 255;

// Shortens a path in place to the width a message box gives it in the
// owner's display; nothing happens where there is no display.
void ShortenForOwner(HWND owner, char* text);
