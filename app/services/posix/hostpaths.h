// The program's paths (drive letters, backslashes) and the Linux paths they
// name, as Wine maps them: Z: is the Linux root, every other letter the
// directory its link in the user's Wine prefix leads to ($WINEPREFIX, else
// ~/.wine, dosdevices/x:). Names are taken as the disk spells them; a
// component typed in another case is found by HostPathCaseBlind.
#pragma once
#include <cstddef>
#include <string>

// The Linux directory of drive 1 (A) to 26 (Z); false for a letter the
// prefix does not map.
bool DriveHostRoot(int drive, std::string* root);

// The full path of a program path: drive-relative and relative paths are
// taken from the current drive and directories, "." and ".." applied, "/"
// taken for "\". False when it has no drive or does not fit MAX_PATH.
bool FullProgramPath(const char* path, std::string* full);

// The Linux path of a full program path; false (extended error 15) for an
// unmapped drive.
bool HostPathOf(const std::string& full, std::string* host);

// The Linux path with each component that is missing as typed replaced by
// the first in its directory that is the same but for case, as far as one
// is found (the rest stays as typed). False when nothing was replaced.
bool HostPathCaseBlind(std::string* host);

// The program path of an absolute Linux path: on the drive whose directory
// holds it most closely, the first letter of those mapped there.
bool ProgramPathOfHost(const std::string& host, std::string* path);

// The current drive (1 = A) and each drive's current directory (full
// program paths), as the file-system layer keeps them.
int CurrentDriveNumber();
void SetCurrentDriveNumber(int drive);
const std::string& DriveCurrentDirectory(int drive);
void SetDriveCurrentDirectory(int drive, const std::string& path);
