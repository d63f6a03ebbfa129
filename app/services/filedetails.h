// What the logic asks of files beyond the MS-DOS services of filesystem.h:
// a file's size and time by path or through its handle, moving in an open
// file, cutting and flushing it, a temporary file of a unique name, and a
// path's full and 8.3 forms. Each call returns true on success; after a
// failure GetExtendedError gives the platform's error number, as for the
// calls of filesystem.h.
#pragma once
#include <cstddef>
#include <cstdint>

#include "services/direntry.h"
#include "services/filesystem.h"

struct FileFacts {
  std::uint64_t Size;
  FileTicks WriteTime;   // the last-write time as the file system keeps it
  std::uint8_t Attr;     // MS-DOS attribute byte
};

// By path, opening nothing: a missing file fails with 2 (or 3 for a
// missing directory on the way).
bool ReadPathFacts(const char* path, FileFacts* facts);
// Through the handle: the size and the write time (Attr is 0).
bool ReadOpenFileFacts(FileHandle file, FileFacts* facts);

// The next read or write starts `offset` bytes into the file.
bool SeekFile(FileHandle file, std::uint64_t offset);
// The file ends where the next read or write would start.
bool CutFileHere(FileHandle file);
// What was written is on the disk.
bool FlushFile(FileHandle file);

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
// And back: a path in the host's own form (natively a Linux path, or one
// relative to the current directory) in the program's Windows form. A path
// that is already in that form is kept.
bool MakeProgramPath(const char* hostPath, char* dest, std::size_t destSize);
