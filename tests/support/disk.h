// The disk as the tests reach it themselves, beside the program's own
// file-system layer, so that the layer is never its own judge. Paths are the
// program's (Z:\tmp\...). Under Windows and Wine these are the Win32 calls;
// natively they are POSIX calls over the Linux tree that the path names,
// with the read-only state and the hidden and system bits kept as Wine
// keeps them (owner write permission, the user.DOSATTRIB attribute).
#pragma once
#include "core/platform.h"

#include <cstdint>
#include <string>
#include <vector>

#include "services/direntry.h"

#ifndef _WIN32
// A calendar date and time, laid out as the platform's.
struct SYSTEMTIME {
  WORD wYear;
  WORD wMonth;
  WORD wDayOfWeek;
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
};
#endif

// One entry of a directory as the platform lists it.
struct DiskEntry {
  std::string name;
  // The 8.3 name the platform gives, "" where the name is its own.
  std::string shortName;
  bool directory = false;
  // Read-only, hidden, system and archive, as the platform reports them.
  std::uint8_t attr = 0;
  FileTicks writeTime = 0;  // UTC
  std::uint64_t size = 0;
};

// The platform's text for the last failure of a call below.
std::string DiskError();

bool DiskMakeDir(const std::string& path);
bool DiskRemoveDir(const std::string& path);
bool DiskDeleteFile(const std::string& path);
// Whether anything is there, and whether it is a directory.
bool DiskExists(const std::string& path, bool* directory = nullptr);
// Read-only, hidden, system and archive bits; 0 is none.
bool DiskGetAttr(const std::string& path, std::uint8_t* attr);
bool DiskSetAttr(const std::string& path, std::uint8_t attr);
// A file or directory's last-write time.
bool DiskSetWriteTime(const std::string& path, FileTicks utc);
bool DiskGetWriteTime(const std::string& path, FileTicks* utc);
// Writes a file anew (an existing one is truncated), extended with zeros
// to `size` (sparse where the disk allows).
bool DiskWriteFile(const std::string& path, const std::string& content,
                   std::uint64_t size);
bool DiskReadFile(const std::string& path, std::string* content);
// Writes `bytes` over the start of an existing file, keeping the rest, as
// another program that shares the file with every other would.
bool DiskPatchFile(const std::string& path, const std::string& bytes);
// Every entry but "." and "..", in the platform's order.
bool DiskList(const std::string& dir, std::vector<DiskEntry>* entries);

// The platform's figures for the disk that holds `root`: the size of its
// clusters and how many there are free and in all.
bool DiskFreeSpace(const std::string& root, std::uint32_t* clusterSize,
                   std::uint64_t* freeClusters, std::uint64_t* totalClusters);

// Local time and UTC ticks, converted as the platform converts them.
bool LocalToTicks(const SYSTEMTIME& local, FileTicks* utc);
SYSTEMTIME TicksToLocal(FileTicks utc);
bool UtcToTicks(const SYSTEMTIME& utc, FileTicks* ticks);
FileTicks DiskNow();

#ifndef _WIN32
// A Linux file's permission bits (07777), which Wine's attributes show
// only in part.
bool DiskGetMode(const std::string& path, unsigned* mode);
bool DiskSetMode(const std::string& path, unsigned mode);
#endif

// Where the scratch roots are made: Z:\tmp, or on Windows the 8.3 form of
// the temporary directory; "" when there is none.
std::string DiskScratchParent();
std::uint32_t TestProcessId();
// Upper case and the case-blind order the tests sort and match names by.
std::string UpperName(std::string text);
int CompareDiskNames(const std::string& a, const std::string& b);

// A second drive letter for a directory, in the test prefix: Wine's mount
// manager under Wine, a DOS device on Windows, a link in the prefix's
// dosdevices natively. Fails when the letter is in use.
bool DiskMapDrive(char letter, const std::string& directory, std::string* error);
bool DiskUnmapDrive(char letter, const std::string& directory);
