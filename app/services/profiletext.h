// How the platform's section-and-key reader and writer treat the bytes of a
// text in the active code page: what a writer of its own must know to leave
// a file line for line as they would.
#pragma once
#include <cstddef>

// Whether the code page is one in which the platform's writer keeps a file
// line for line: a single-byte one, or UTF-8.
bool ProfileKeepsLines();

// Whether the text survives the platform's conversion to wide characters
// and back unchanged.
bool ProfileRoundTrips(const char* text, std::size_t length);

// Whether the whole character at either end of the text (however many
// bytes spell it) is one the platform's reader might take for a blank or a
// control and drop. `length` is at least 1.
bool ProfileMayDropEnds(const char* text, std::size_t length);
