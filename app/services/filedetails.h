// Paths and files the logic makes beyond the MS-DOS services of
// filesystem.h: a temporary file of a unique name, a path's full and 8.3
// forms, and the form the C library opens. Each call returns true on
// success; after a failure GetExtendedError gives the platform's error
// number, as for the calls of filesystem.h.
#pragma once
#include <cstddef>

// Makes an empty file of a name no other file in `directory` has, the
// name beginning with `prefix` (three characters), and gives its path.
bool MakeTemporaryFile(const char* directory, const char* prefix,
                       char* dest, std::size_t destSize);

// The full path of `path`, against the current directory; *nameOffset
// (unless null) says where its last component starts. Fails, with dest
// empty, when it does not fit.
bool MakeFullPathName(const char* path, char* dest, std::size_t destSize,
                      std::size_t* nameOffset);

// The 8.3 form of an existing path. Fails, dest empty, when the path does
// not exist or the form does not fit.
bool MakeShortPathName(const char* path, char* dest, std::size_t destSize);

// A path as the platform's C library opens it (fopen): on Windows the path
// itself; natively the Linux path of the program's Windows one.
bool MakeHostPath(const char* path, char* dest, std::size_t destSize);
