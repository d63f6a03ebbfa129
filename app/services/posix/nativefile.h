// What the native file-system layer's files share: open files, error
// numbers, times and attributes of Linux entries.
#pragma once
#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "services/filesystem.h"

// The descriptor of an open file and the Linux path it was opened by.
int FileDescriptor(FileHandle file);

// The Win32 number for a failed call's errno; `missingIsPath` for calls
// that make a name, where a missing directory is "path not found".
std::uint16_t ErrorOfErrno(int error, bool missingIsPath);
// Records the error; false, for returning.
bool FailWithError(std::uint32_t error);
// A missing name is "file not found" where its directory exists.
bool FailMissingName(int error, const std::string& host);

FileTicks TicksOfTime(const struct timespec& time);

// The Linux path of a program path, as typed, or spelled as on disk when
// it is not there as typed; false with the error recorded.
bool MapProgramPath(const char* path, std::string* host);
// stat of a program path, in its spelling on disk; *host gets the path.
bool StatProgramPath(const char* path, struct stat* info, std::string* host);

// The MS-DOS attribute byte of an entry, as Wine gives it.
std::uint8_t AttributesOfEntry(const std::string& host, const struct stat& info);
