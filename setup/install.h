// The installing steps between the wizard's questions: the space on the
// destination drive, the directories, expanding and installing the files
// with their progress, and removing what a cancelled run installed.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "results.h"
#include "setupinf.h"

// What this run put on the disk, so that Cancel removes exactly that.
struct InstallRecord {
  // The files this run created (an existing file it replaced is not one).
  char Created[MaxSetupFiles][MAX_PATH];
  // The directory levels this run made, outermost first.
  char MadeDirs[16][MAX_PATH];
  int MadeDirCount;
};

extern InstallRecord Installed;

// The destination drive's free space, as MeasureSpace found it.
extern std::uint64_t FreeSpace;

// Space a file takes on a drive of that cluster size: whole clusters, and
// one more when the size is a multiple of it (an empty file takes one).
std::uint64_t SpaceNeeded(std::uint64_t size, std::uint64_t clusterSize);

// Reads the destination drive's free space into FreeSpace and replaces
// Setup.TotalSize by the cluster-rounded space the files need. SetupFailed
// when the space cannot be read (reported).
SetupResult MeasureSpace(HWND owner);

// Whether the files fit: only strictly more free space than needed does.
bool EnoughSpace();

// "0 bytes", "1023 bytes", "1.5KB (1,536 bytes)", "2.0MB (2,097,152 bytes)".
void FormatSize(char* dest, std::size_t destSize, std::uint64_t bytes);

// "C:" for any path on drive C.
void DriveText(const char* path, char* dest, std::size_t destSize);

// A directory the Dirs page accepts: drive letter, colon, backslash and 8.3
// components, at most 65 characters.
bool IsInstallPath(const char* path);

SetupResult DirectoryExists(HWND owner, const char* path);
SetupResult MakeInstallDirectory(HWND owner, const char* path);

// Told after every step of the copying; Percent of the space needed.
struct CopyProgress {
  std::uint64_t Done = 0;
  void (*Report)(void* context, int percent) = nullptr;
  void* Context = nullptr;
  void Add(std::uint64_t bytes);
};

SetupResult CopyDistributionFile(HWND owner, int i, CopyProgress* progress);
SetupResult InstallSystemFile(HWND owner, int i, CopyProgress* progress);

// Every file in turn; stops with SetupCancel before the next file once
// *cancelled is set, with SetupFailure at the first failed file. Reports
// 100 after the last.
SetupResult CopyAllFiles(HWND owner, CopyProgress* progress,
                         const bool* cancelled);

// Deletes the files this run created and the directories it made (each
// only when empty); nothing else.
void RemoveInstalled();

// Forgets what an earlier run installed.
void ClearInstallRecord();
