// The settings file DYADEX.INI beside the program: section "Dyadex" with the
// look and state of the application, section "Defaults" with the default
// task new tasks copy. Read once while the frame window is made, written
// once when it goes.
#pragma once
#include "core/platform.h"

#include <cstddef>
#include <cstdint>

#include "core/results.h"
#include "services/programpaths.h"

// Program settings held between reading and writing.
struct WindowRect {
  std::int16_t left, top, right, bottom;
};
extern WindowRect MainWindowRect;          // restored frame rectangle
extern std::int16_t MainWindowShow;        // show state (1, 2, 3)
extern std::int16_t SeparatorDefault;      // separator x of new task windows
inline constexpr int RecentScriptCount = 6;
extern char RecentScripts[RecentScriptCount][MAX_PATH];  // newest first
extern std::uint16_t NoWin95Warning;
extern std::uint16_t NoWinNTWarning;

// Fills the path table from the program's own file name and the current
// directory; clears CurrentScript. The program directory is taken in its
// short (8.3) form, since it is the default base directory.
void SetProgramPaths();

// Makes DefaultTask and fills it from section "Defaults" (every key missing
// takes its default: "Default task", ScriptDir for both directories, the
// include set *|*, no exclude masks, the whole date range, options
// 11011000000). ResultOk or ResultFatal (not enough memory: message shown).
Result IniReadTaskDefaults(HWND owner);

// Reads section "Dyadex" into the settings above and DisplayFontDesc, and
// makes DisplayFont.
void IniReadDefaults();

// Writes section "Dyadex": the placement of the frame window `owner` (when
// it is a window; else MainWindowShow and MainWindowRect), SeparatorDefault
// (the shell puts the first task window's separator there first), the font,
// the recent scripts up to the first empty one, the log viewer and the two
// warning flags. ResultOk.
Result IniWriteDefaults(HWND owner);

// Writes section "Defaults" from DefaultTask in one call, replacing the
// whole section, so a failed write leaves the old section as it was.
// ResultOk, ResultDriveError (not written; message 369 shown) or
// ResultFatal.
Result IniWriteTaskDefaults(HWND owner);

// "CurrFont": thirteen numbers and the face name, separated by commas.
// Fields whose piece the text lacks keep what the record held; a face name
// longer than the record holds is cut to fit.
void ParseFontText(const char* text, LOGFONTA* font);
void FormatFontText(const LOGFONTA* font, char* dest, std::size_t destSize);
