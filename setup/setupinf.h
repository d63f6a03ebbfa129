// "Setup.inf", the distribution's description, and what the setup program
// keeps of it: the values of its section "Setup", the table of files to
// install, and the directories a run works with.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "results.h"

inline constexpr int MaxSetupFiles = 10;
inline constexpr char SetupSection[] = "Setup";

struct FileEntry {
  char Name[13];          // the installed 8.3 name
  std::int32_t Size;      // expanded size in bytes
  std::uint16_t Crc;      // of the file as it lies in the distribution
  std::uint16_t System;   // 1: a shared file installed by version
};

struct SetupInfo {
  char DestDir[80];
  char AppName[30];
  char AppExecName[30];
  char AppHelpName[30];
  char AppDefaultFile[30];
  int PMOption;
  char GroupName[30];
  char GroupFile[80];
  char GroupCaption[30];
  char AssocExt[10];
};

// Everything one run of the setup program knows of its distribution.
struct Distribution {
  char SourceDir[80];
  char InfPath[MAX_PATH];
  SetupInfo Info;
  FileEntry Files[MaxSetupFiles];
  int FileCount;
  // Expanded sizes summed; the Space page turns it into clusters needed.
  std::uint64_t TotalSize;
};

extern Distribution Setup;

// Sets SourceDir and the path of "Setup.inf" from the directory of
// modulePath (the setup program's own file when null), in lower case.
// False when the directory does not fit SourceDir.
bool LocateSetupInf(const char* modulePath = nullptr);

SetupResult CheckInfVersion();

// Reads the whole file, checks every distribution file's CRC and the
// checksum; on success Setup's Info, Files, FileCount and TotalSize are set.
SetupResult ReadSetupInf(HWND owner);

// CRC of the file CompressedName(name) in directory, or FileUnreadable.
// `crc` receives it on success.
SetupResult FileCrc(HWND owner, const char* directory, const char* name,
                    std::uint16_t* crc);
