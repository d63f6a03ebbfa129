// String-table texts, message boxes and the report of failed disk
// operations. Every message the program shows is a string-table text,
// filled with at most two strings, shown with the caption "Dyadex".
#pragma once
#include "core/platform.h"

#include <cstddef>
#include <cstdint>

#include "core/results.h"

// Loads string-table text `number` into the next of six rotating buffers and
// returns it (empty when there is no such text). A text stays valid until six
// further texts have been loaded.
const char* LoadText(int number);

// Copies text `number` into dest as a list: the text's last character is its
// separator, and every separator becomes a terminating zero, so the result is
// a sequence of zero-terminated items followed by an empty item. Upper-cases
// the text first when `upper` is set. A list longer than dest is cut after
// whole characters and still ends with the empty item.
void LoadTextList(int number, char* dest, std::size_t destSize, bool upper);

// Flags of ShowMessageBox.
inline constexpr unsigned MessageShortenText1 = 1;  // to 200 units (ShortenPath)
inline constexpr unsigned MessageShortenText2 = 2;
inline constexpr unsigned MessageUpperText1 = 4;
inline constexpr unsigned MessageUpperText2 = 8;

// Shows text `number` with text1 and text2 as its first and second "%s"
// (null counts as empty; a text with fewer placeholders ignores the rest),
// after shortening and upper-casing them as the flags say, in a box owned by
// `owner` with the caption "Dyadex" and `style` (icon and buttons). Gives the
// button that closed the box (IDOK, IDYES, ...).
int ShowMessageBox(HWND owner, int number, const char* text1,
                   const char* text2, unsigned flags, UINT style);

// The text that fills a message: `format` with text1 and text2 put in place of
// its first and second "%s" ("%%" gives "%"; any other "%" stays as it is),
// cut to fit dest. Exposed for the log writer, which fills its log forms the
// same way.
void FillMessageText(char* dest, std::size_t destSize, const char* format,
                     const char* text1, const char* text2);

struct DriveErrorResult {
  Result result;
  std::uint16_t error;  // the extended error; 0 when none was reported
};

// Reports the disk operation that has just failed on `path`: shows the drive
// message for the file-system layer's extended error and answers ResultOk
// (not found, no more files, or no error: nothing shown, error 0),
// ResultRetry (the user chose Retry; repeat the failed step) or
// ResultDriveError (shown; abandon the step).
DriveErrorResult ReportDriveError(HWND owner, const char* path);
