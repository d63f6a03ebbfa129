// The 8.3 names of the distribution: the only names "Setup.inf" may give
// the files it installs, and the compressed names they lie under.
#pragma once
#include <cstddef>

// A plain 8.3 file name: one to eight characters, optionally a dot and one
// to three more, none of them a path, drive, blank or wildcard character.
bool IsPlainShortName(const char* name);

// The name a distribution file lies under: its last character replaced by
// "_" (REPORT.EXE lies as REPORT.EX_). False when dest is too small.
bool CompressedName(const char* name, char* dest, std::size_t destSize);
