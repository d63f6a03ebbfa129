// Keys that sort names as the platform's case-blind comparison of names
// (CompareNamesNoCase) does, for indexes ordered by plain byte comparison.
#pragma once
#include <string>

// A key whose byte order (std::string's operator<) is CompareNamesNoCase's
// order of the names it was made from. False when memory ran out or the
// platform could not make one.
bool MakeNameSortKey(const char* name, std::string* key);
