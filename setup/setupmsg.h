// The setup program's shared services: its texts, its message box, its
// report of a failed disk operation, and the shortening of a text to a
// width.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "results.h"

// A string-table text, in one of six rotating buffers of 256 bytes: a
// caller may hold up to six at once.
const char* LoadText(int number);

// Flags of SetupMessage: shorten text 1 or text 2 to 200 units.
inline constexpr unsigned ShortenText1 = 1;
inline constexpr unsigned ShortenText2 = 2;

// Shows text `number` filled with up to two texts (null counts as empty),
// caption "Setup". Gives the button pressed.
int SetupMessage(HWND owner, int number, const char* text1, const char* text2,
                 unsigned flags, UINT style);

// Turns the last failed file operation on path into its message. SetupOk
// when there was nothing to report (a path not found), SetupRetry when the
// user chose Retry, SetupFailed otherwise. `error` gets the extended error.
SetupResult SetupDriveError(HWND owner, const char* path,
                            std::uint16_t* error = nullptr);

// Copies text into dest, cut at its end and ended with "..." so that it fits
// width logical units of dc, with the program's own font when ownFont is
// set. A width of 0 or less, or an empty text, leaves dest untouched.
void ShortenToWidth(HDC dc, const char* text, char* dest, std::size_t destSize,
                    int width, bool ownFont);

// The same with a screen context of its own.
void ShortenForScreen(const char* text, char* dest, std::size_t destSize,
                      int width);
