// One entry of a directory search, as the file-system layer gives it.
#pragma once
#include "core/platform.h"

#include <cstdint>

#include "core/packeddate.h"

// A file time in full: 100-nanosecond ticks since 1601, UTC, as Win32 keeps
// it. The packed form loses the odd second and every year outside 1980-2107.
using FileTicks = std::uint64_t;

inline FileTicks TicksOfFileTime(const FILETIME& time) {
  return (static_cast<FileTicks>(time.dwHighDateTime) << 32) |
         time.dwLowDateTime;
}

// MS-DOS attribute bits.
inline constexpr std::uint8_t AttrReadOnly = 0x01;
inline constexpr std::uint8_t AttrHidden = 0x02;
inline constexpr std::uint8_t AttrSystem = 0x04;
inline constexpr std::uint8_t AttrVolume = 0x08;
inline constexpr std::uint8_t AttrDirectory = 0x10;
inline constexpr std::uint8_t AttrArchive = 0x20;

struct DirEntry {
  char ShortName[13];        // 8.3 name, upper case
  char FullName[MAX_PATH];   // the name as it is on disk, with its case
  std::uint8_t Attr;         // MS-DOS attribute byte
  PackedDateTime Time;       // local date and time, two-second resolution
  // The last-write time as the file system keeps it (FileTicks).
  std::uint64_t WriteTime;
  std::uint64_t Size;
  // 1 for a link (the reparse-point attribute): a directory link leads
  // somewhere else, maybe outside its tree or back up it.
  std::uint8_t Link;
  // 1 for a directory at which another file system is mounted (the
  // reparse-point attribute too, but it leads to itself): an ordinary
  // sub-directory, Link 0.
  std::uint8_t MountPoint;
};
