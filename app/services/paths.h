// Path texts (joining, full paths, parents, shortening for display) and the
// tests and actions on drives and directories that every module shares.
#pragma once
#include "core/platform.h"

#include <cstddef>

#include "core/results.h"

// dest = dir, then subDir, then name; each of the last two is added only when
// not empty, with a backslash before it where one is needed. True when the
// whole path fits in destSize (with its terminating zero); on false dest is
// empty, never a cut path. dest may be the same buffer as dir.
bool JoinPath(char* dest, std::size_t destSize, const char* dir,
              const char* subDir, const char* name);

// The full path that `path` (typed by the user or given on the command line)
// names, relative to `currentDir` (a full path). ".." above a root stays at
// that root. True when it fits; on false dest is empty. dest may be
// currentDir but not path.
bool MakeFullPath(char* dest, std::size_t destSize, const char* path,
                  const char* currentDir);

// The directory that holds the last component of `path`: the parent of
// c:\data\x is c:\data, of c:\data is c:\. True when it fits.
bool ParentDirectory(const char* path, char* dest, std::size_t destSize);

// Shortens `path` in place so that it fits `width` in `dc`, replacing leading
// components by "\...\" after the drive. The result is never longer than the
// text it started from.
void ShortenPath(HDC dc, int width, char* path);

// True for a drive root such as c:\ (three characters, colon, backslash).
bool IsRootDirectory(const char* path);

// The drive of the path's first letter: A is 0 with base 0, 1 with base 1.
int DriveNumber(const char* path, int base);

// ResultOk when drive `drive` exists, else shows message 129 and gives
// ResultNoDrive; `currentDrive` is current again afterwards. Drives are
// numbered as the file-system layer numbers them (A = 1).
Result TestDrive(HWND owner, int drive, int currentDrive);

// ResultDirExists, ResultNoDir, ResultDriveError or ResultNoDrive. The current
// drive and every drive's current directory are unchanged afterwards.
Result TestDirectory(HWND owner, const char* path);

// Makes every missing level of the full path `path`, from the top.
// ResultOk or ResultDriveError (reported).
Result CreateDirectoryPath(HWND owner, const char* path);

// ResultOk when the file can be opened to test its existence, else
// ResultFileMissing. Both answers are non-zero: compare with ResultOk. (The
// file-system layer's TestFileExistence is the bool test beneath.)
Result FileExists(const char* name);

// A path as the disk spells it, so that no call pays for a case that
// differs from the disk's: the part that exists is resolved, the rest kept
// as typed; the drive letter upper case. Empty when it does not fit.
void ResolvePathSpelling(const char* typed, char* dest, std::size_t destSize);

// ResultOk, or message 476 when the two base directories, resolved as the
// disk spells them and compared without regard to case, are the same
// directory or one is inside the other.
Result TestBaseDirsApart(const char* dir1, const char* dir2);

// Makes `path` the current directory and its drive the current drive; true
// when both succeed.
bool ChangeToDirectory(const char* path);
