// Upper- and lower-casing and comparing names and other texts as the
// platform does for its active code page (UTF-8): under Wine CharUpperA,
// CharLowerA and lstrcmpiA. Both builds fold and order names with these,
// so that they pair, sort and show them alike.
#pragma once
#include <cstddef>
#include <string>

// In place; a character whose other case would need a different number of
// bytes keeps its case.
void UpperCaseText(char* text);
void UpperCaseChars(char* text, std::size_t length);
void LowerCaseText(char* text);
void LowerCaseChars(char* text, std::size_t length);

// Below, at or above zero as `a` sorts before, with or after `b`, without
// regard to case, in the order the platform's lists use (lstrcmpiA).
int CompareNames(const char* a, const char* b);

// Whether the first `length` bytes of `a` and of `b` are the same text
// without regard to case, by the rules of no language (switch words).
bool SamePrefixIgnoringCase(const char* a, const char* b, std::size_t length);

// A key whose byte order (std::string's operator<) is CompareNames' order
// of the names it was made from. False when memory ran out.
bool MakeNameSortKey(const char* name, std::string* key);
