// Copies of a text into a buffer of fixed size: a text that may be cut, and
// a path, which is refused whole, since a cut path can name another file.
#pragma once
#include <cstddef>

// dest = as much of `text` as fits in destSize, cut between whole UTF-8
// characters. A null text copies as empty; nothing is written when destSize
// is 0.
void CopyCut(char* dest, std::size_t destSize, const char* text);

// dest = `path` when it fits in destSize (with its terminating zero), and
// true; otherwise dest is empty and false. Reads no further than destSize
// characters of path; a null path copies as empty. dest may be path.
bool CopyWhole(char* dest, std::size_t destSize, const char* path);

template <std::size_t N>
bool CopyWhole(char (&dest)[N], const char* path) {
  return CopyWhole(dest, N, path);
}
