// Upper- and lower-casing and case-blind comparison of texts (UTF-8), as the
// platform does them for names: the logic sorts and pairs names by these,
// so both builds must answer alike.
#pragma once
#include <cstddef>

// In place, the whole text or its first `length` bytes; a character whose
// other case needs more bytes than it has stays as it is.
void UpperText(char* text);
void UpperTextPart(char* text, std::size_t length);
void LowerText(char* text);
void LowerTextPart(char* text, std::size_t length);

// The platform's comparison of two names without regard to case (the
// order of lists and of a directory's file records): less than, equal to
// or greater than zero.
int CompareNamesNoCase(const char* a, const char* b);

// Whether the first `length` bytes of both texts are the same but for case,
// compared character by character with no regard to any language.
bool SameTextNoCase(const char* a, const char* b, std::size_t length);
