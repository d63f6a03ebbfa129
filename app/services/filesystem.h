// The file-system layer: the MS-DOS file services the program was built on,
// over the Win32 file API. Every call returns true on success; after a
// failure GetExtendedError gives the DOS extended error number, which is
// what ReportDriveError turns into a message. Win32's numbers are the DOS
// ones, except where DOS answered otherwise: a path on a missing drive fails
// with 15 (not 2 or 3), making an existing directory or removing a full one
// with 5, writing to a read-only file with 5.
//
// The native Linux build (posix/filesystem.cpp) presents a tree as Wine
// presents it to the Windows build: Z: is the Linux root and every other
// letter the directory its link in the Wine prefix's dosdevices names; a
// path component missing as typed is found in another case; read-only
// means that no one may write the file; hidden and system are the
// user.DOSATTRIB attribute in Wine's form ("0x2"); names beginning with a
// dot are ordinary; a link to a directory is marked as a link, one that
// leads nowhere is no entry. A name that does not fit 8.3 gets a short name
// formed here (BASE~N.EXT), where Wine forms one of its own: a mask can
// select such a name through its 8.3 form differently in the two builds.
#pragma once
#include "core/platform.h"

#include <cstddef>
#include <cstdint>

#include "core/packeddate.h"
#include "services/direntry.h"

// Drives are numbered as DOS numbers them: 1 = A, 2 = B, 3 = C, ...

// The current drive, or 0 when the current directory is not on a drive
// letter (a network path).
int GetCurrentDrive();

// Makes a drive current, at the directory last made current on it (or its
// root). Fails, leaving the current drive as it was, when the drive does not
// exist; reading the drive back tells the caller the same.
bool SetCurrentDrive(int drive);

// The current directory of a drive as a full path ("C:\", "C:\DATA\OLD"),
// drive 0 meaning the current drive. Fails for a drive that does not exist
// and for a destination too small for the path (nothing is cut).
bool GetDriveDirectory(int drive, char* dest, std::size_t destSize);

// Makes a directory the current directory of its drive (the current drive
// when the path names none) without changing the current drive. Fails for a
// missing directory; the old directory, read with GetDriveDirectory, can be
// restored by changing back to it.
bool ChangeDirectory(const char* path);

// Makes or removes one directory (one level; fails when the parent is
// missing, or for removal when the directory is not empty).
bool MakeDirectory(const char* path);
bool RemoveEmptyDirectory(const char* path);

// The search attribute mask that asks for every entry but volume labels.
inline constexpr std::uint8_t SearchAllEntries = 0x37;

struct FormedName;

// State of one directory search, kept by the caller between the calls.
struct FindState {
  HANDLE Search;                 // INVALID_HANDLE_VALUE when none is open
  std::uint8_t Mask;             // attribute mask of the search
  char Directory[MAX_PATH];      // directory part of the search text
  FormedName* Formed;            // 8.3 names this layer had to make, or null
  std::uint32_t FormedCount;
};

// Starts a search for a search text ("C:\DATA\*.*", or one name) and an
// attribute mask with the DOS meaning: normal files always, hidden, system
// and directory entries only when their bit is in the mask. "." and ".." are
// returned. Fills the first entry. The end of a search (or no match) is a
// failure with extended error 18, 2 or 3. Close every started search with
// EndFind, whether or not it found anything.
bool FindFirstEntry(const char* searchText, std::uint8_t mask,
                    FindState* state, DirEntry* entry);
bool FindNextEntry(FindState* state, DirEntry* entry);
void EndFind(FindState* state);

// Attribute byte of a file or directory (read-only 1, hidden 2, system 4,
// directory 16, archive 32), and setting it (the directory bit is ignored).
bool GetFileAttributeByte(const char* path, std::uint8_t* attr);
bool SetFileAttributeByte(const char* path, std::uint8_t attr);

bool RemoveFile(const char* path);

struct DriveSpace {
  std::uint32_t AvailableClusters;
  std::uint32_t SectorsPerCluster;
  std::uint32_t BytesPerSector;
};

// Free space of a drive (0 = the current drive).
bool GetDriveSpace(int drive, DriveSpace* space);

// Which file system holds a directory (or, for one that does not exist yet,
// will hold it once made): under Wine one letter can hold many
// (Z: is the whole Linux tree, with every disk mounted in it). Root is the
// path at which it is mounted, Serial its volume serial number (0 where the
// platform gives none, as Wine does for some Linux file systems).
struct FileSystemId {
  std::uint32_t Serial;
  char Root[MAX_PATH];
};
bool GetFileSystemId(const char* directory, FileSystemId* id);

// Free space of the file system that holds (or will hold) a directory, as
// the directory itself is given it (a quota can make that less than its
// root's).
bool GetDirectorySpace(const char* directory, DriveSpace* space);

// The DOS extended error of the last failed call of this layer; 0 when no
// call has failed since the last ClearExtendedError.
std::uint16_t GetExtendedError();
void ClearExtendedError();
// Records a Win32 error (GetLastError) as the last failure, for other
// platform wrappers (the section-and-key layer, LZ expansion).
void RecordExtendedError(DWORD win32Error);

// Open files. Every open allows other programs to read and write the file.
using FileHandle = HANDLE;
inline const FileHandle NoFile = INVALID_HANDLE_VALUE;

enum class FileAccess { Read, Write, ReadWrite };

FileHandle OpenExistingFile(const char* path, FileAccess access);
// Opens an existing file with that access and closes it again: whether it
// can be opened so now (a file another program holds without sharing fails
// with 32). Unlike OpenExistingFile it does not look for a read-only file
// first, which is a call by path more: a read-only file opens for writing
// wherever the platform lets it.
bool ProbeExistingFile(const char* path, FileAccess access);
// Creates a file for reading and writing; an existing one is truncated.
FileHandle CreateTruncatedFile(const char* path);
// Creates a file that does not exist yet, for reading, writing and renaming
// through the handle; fails with ERROR_FILE_EXISTS (80) when it does exist,
// which is left as it was. One look at the name, where a truncating create
// needs two: under Wine each look for an absent name reads the whole
// directory.
FileHandle CreateNewFile(const char* path);
// Reads up to size bytes; *done < size only at the end of the file.
bool ReadFromFile(FileHandle file, void* buffer, std::uint32_t size,
                  std::uint32_t* done);
// Writes size bytes; a short write (the disk full) is a failure, with *done
// telling how much was written.
bool WriteToFile(FileHandle file, const void* buffer, std::uint32_t size,
                 std::uint32_t* done);
bool CloseFileHandle(FileHandle file);
// Gives a file opened by CreateNewFile the name `path` through its handle,
// taking an existing file's place only with `replace`; and the same by path
// for a closed file. After a failure GetLastError and GetExtendedError give
// the platform's own number (ERROR_ALREADY_EXISTS, ERROR_NOT_SAME_DEVICE),
// which the caller tells apart.
bool RenameOpenFile(FileHandle file, const char* path, bool replace);
bool MoveClosedFile(const char* from, const char* to, bool replace);

bool GetFileDateTime(FileHandle file, PackedDateTime* time);
// The file gets exactly that date and time (local time).
bool SetFileDateTime(FileHandle file, PackedDateTime time);
// The file gets exactly that last-write time, to the tick.
bool SetFileWriteTime(FileHandle file, FileTicks time);

// A copy gets its source's permission bits where the platform keeps them
// apart from the attributes (natively on Linux: the executable bits above
// all); elsewhere there is nothing to do. Natively the copy's last-write
// time, when set to its source's, is then its source's to the nanosecond.
bool KeepPermissions(FileHandle source, FileHandle copy);

// A path as the disk spells it, every component in its case on disk. Fails
// (extended error 2 or 3) when it does not exist.
bool ReadDiskSpelling(const char* path, char* dest, std::size_t destSize);

// Whether a file exists (directories do not count). With the sharing test
// it also fails for a file that another program holds open and denies
// others to read (extended error 32).
bool TestFileExistence(const char* path, bool sharingTest);

// What tells one file or directory from another, whatever path reaches it:
// the volume's serial number and the file index. Under Wine two small Linux
// file systems can have both alike at their roots (serial 0, index 1), which
// their creation times (FileTicks, 0 where the platform keeps none) tell
// apart.
struct EntryIdentity {
  std::uint32_t Volume;
  std::uint64_t Index;
  std::uint64_t Created;
  bool operator==(const EntryIdentity&) const = default;
};
// False when the file or directory cannot be opened or read.
bool ReadEntryIdentity(const char* path, EntryIdentity* identity);
// The file index alone, for entries known to be on one volume: under Wine
// the volume's serial number costs a query of the device at every call.
bool ReadEntryIndex(const char* path, std::uint64_t* index);

// The staging directory's name, in a task's base directory on each side.
// Reserved: a directory search skips a directory of this name so that it
// and what it holds are never shown, counted or copied. Everything in it is
// this program's: the run removes it, and any leftover of a killed run in it.
extern const char StagingDirName[];

// True for the reserved name, in any case.
bool IsStagingDirName(const char* name);

// Packed local date-time of a Win32 file time (UTC), clamped into the years
// the packed form holds (1980..2107).
PackedDateTime PackFileTime(const FILETIME& utc);
// And back: the UTC file time of a packed local date-time. False for a
// packed value that names no valid date or time.
bool UnpackFileTime(PackedDateTime time, FILETIME* utc);

// Fault switch for tests: makes calls of a kind fail with a chosen extended
// error, as a disk that is missing, write-protected, full or unreadable
// would. A failed read or write transfers nothing.
enum class FsCall {
  SetDrive,
  ChangeDir,
  MakeDir,
  RemoveDir,
  FindFirst,
  FindNext,
  GetAttributes,
  SetAttributes,
  Delete,
  FreeSpace,
  Open,
  Create,
  Read,
  Write,
  Close,
  GetTime,
  SetTime,
  Exists,
  Rename,
  Kinds
};

namespace filesystem_testing {
// From the nth call of the kind (1 = the next), `count` calls fail with
// `error` (count 0: every call from then on). n = 0 turns the kind off.
void FailNthCall(FsCall kind, unsigned n, std::uint16_t error,
                 unsigned count = 1);
// Makes searches act as on a file system that keeps no short names, so
// that the names this layer forms can be tested.
void IgnoreShortNames(bool ignore);
// Turns every fault off, and IgnoreShortNames too.
void ClearFaults();
}  // namespace filesystem_testing
