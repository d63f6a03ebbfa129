/*
 * Carries out the program's drive, directory, search and file operations through Win32 and reports
 * failures by number. Operations with a fault kind ask FaultDue before they touch the file system;
 * real failures go through Fail, which translates some numbers to DOS ones, or FailWith, which
 * keeps the number given. Both leave the same number in the extended error and in the Win32 last
 * error. A search runs from FindFirstEntry through FindNextEntry to EndFind, its handle and formed
 * short names living in the caller's FindState. Directories of drives that are not current are
 * kept in environment variables, shared by SetCurrentDrive, GetDriveDirectory and ChangeDirectory.
 */
#include "services/filesystem.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "services/fscommon.h"

namespace {

// Asking for the time zone costs more under Wine than the rest of reading
// an entry, so each search asks once, when it starts, and packs the times
// of all its entries with that answer. It is the zone the system itself
// would use, so the packed times are the same.
TIME_ZONE_INFORMATION searchZone;
// While this is false FillEntry passes a null zone, which makes the system look up its current one
// for each entry. Both variables are shared by all searches, so a newly started search also sets
// the zone for one still running.
bool haveSearchZone = false;

void TakeSearchZone() {
  // A zone without daylight saving answers TIME_ZONE_ID_UNKNOWN, which is a success, so the test
  // is for the invalid answer alone.
  haveSearchZone = GetTimeZoneInformation(&searchZone) != TIME_ZONE_ID_INVALID;
}

// Declared ahead because FillEntry uses it; the body stands with the other date conversions
// further down.
PackedDateTime PackInZone(const FILETIME& utc,
                          const TIME_ZONE_INFORMATION* zone);

// True when the fault switch makes this call fail; the error is recorded.
bool FaultDue(FsCall kind) {
  if (!FaultFires(kind)) return false;
  SetLastError(GetExtendedError());
  return true;
}

// Gives 1 for A to 26 for Z in either case, so c:\x gives 3. A relative path, a network path or a
// null one gives 0. Testing for the empty string first keeps the look at path[1] inside the
// string.
int DriveOfPath(const char* path) {
  if (path == nullptr || path[0] == '\0' || path[1] != ':') return 0;
  char letter = path[0];
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'Z') return 0;
  return letter - 'A' + 1;
}

// Asks for the drive's type and not whether it is ready, so a removable drive without a disk still
// exists. The range test must come first, since the number becomes a letter: 3 makes C:\.
bool DriveExists(int drive) {
  if (drive < 1 || drive > 26) return false;
  char root[] = "A:\\";
  root[0] = static_cast<char>('A' + drive - 1);
  UINT type = GetDriveTypeA(root);
  return type != DRIVE_NO_ROOT_DIR && type != DRIVE_UNKNOWN;
}

// Win32 answers the few cases where DOS gave another number with its own
// codes; the drive-error report speaks DOS.
std::uint16_t DosError(DWORD error, const char* path) {
  switch (error) {
    // Making a directory that exists (183) and removing one that is not empty (145) both become 5.
    case ERROR_ALREADY_EXISTS:
    case ERROR_DIR_NOT_EMPTY:
      return ERROR_ACCESS_DENIED;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: {
      // Wine and Windows say "not found" for a missing drive; DOS said
      // "invalid drive", which is what tells the user the drive is gone.
      int drive = path != nullptr ? DriveOfPath(path) : 0;
      // A path without a drive letter is judged by the current drive. One that starts with a
      // backslash, which may be a network name, keeps its own error. For Q:\A with no drive Q,
      // error 3 becomes 15.
      if (drive == 0 && path != nullptr && path[0] != '\\') drive = GetCurrentDrive();
      if (drive != 0 && !DriveExists(drive)) return ERROR_INVALID_DRIVE;
      return static_cast<std::uint16_t>(error);
    }
    default:
      return static_cast<std::uint16_t>(error);
  }
}

// Call it straight after the failed Win32 call and before any clean-up. The last error is read
// first because DosError makes system calls of its own, and for the same reason it is set again at
// the end. It answers false so that callers can return its result directly.
bool Fail(const char* path) {
  DWORD error = GetLastError();
  // A failure must not be recorded as 0, which would read as success.
  if (error == ERROR_SUCCESS) error = ERROR_GEN_FAILURE;
  StoreExtendedError(DosError(error, path));
  SetLastError(GetExtendedError());
  return false;
}

// For numbers that are already the wanted answer: no translation and no look at the drive.
bool FailWith(DWORD error) {
  StoreExtendedError(static_cast<std::uint16_t>(error));
  SetLastError(error);
  return false;
}

// Drive 3 gives =C: and its terminator, which fills the four bytes exactly. The drive must be from
// 1 to 26.
void DriveVariable(int drive, char (&name)[4]) {
  name[0] = '=';
  name[1] = static_cast<char>('A' + drive - 1);
  name[2] = ':';
  name[3] = '\0';
}

// A missing path answers false, like a plain file. The invalid value has all bits set, so without
// the first test a missing path would pass as a directory.
bool IsDirectory(const char* path) {
  DWORD attr = GetFileAttributesA(path);
  return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY);
}

// The remembered directory of a drive that is not current, or its root.
void RememberedDirectory(int drive, char* dest, std::size_t destSize) {
  char name[4];
  DriveVariable(drive, name);
  char value[MAX_PATH];
  DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
  // The environment can hold anything, so the value counts only when it is a rooted path on this
  // very drive. DriveOfPath has by then proved two characters, so value[2] is at worst the
  // terminator. A length of the buffer size or more means the value did not fit and the buffer is
  // not to be used.
  if (length > 0 && length < sizeof value && DriveOfPath(value) == drive &&
      value[2] == '\\' && length < destSize) {
    std::memcpy(dest, value, length + 1);
    return;
  }
  char root[] = "A:\\";
  root[0] = static_cast<char>('A' + drive - 1);
  if (destSize >= sizeof root) std::memcpy(dest, root, sizeof root);
}

// Forms a short name for every entry of the directory that has none.
bool BuildFormedNames(FindState* state) {
  char pattern[MAX_PATH];
  std::size_t dirLength = std::strlen(state->Directory);
  // The 4 covers the three characters of the pattern and its terminator. An empty directory gives
  // the bare pattern, which searches the current directory.
  if (dirLength + 4 > sizeof pattern) return FailWith(ERROR_PATH_NOT_FOUND);
  std::memcpy(pattern, state->Directory, dirLength);
  std::memcpy(pattern + dirLength, "*.*", 4);
  ShortNameForming forming;
  WIN32_FIND_DATAA data;
  // A second search over the whole directory, whatever pattern the caller gave, on a handle of its
  // own, so the position of state->Search is not disturbed.
  HANDLE search = FindFirstFileA(pattern, &data);
  if (search != INVALID_HANDLE_VALUE) {
    // The entry from FindFirstFileA is added before the next is fetched. A false answer from Add
    // ends the walk early, and Finish then decides the result.
    while (forming.Add(data.cFileName, data.cAlternateFileName) &&
           FindNextFileA(search, &data)) {
    }
    FindClose(search);
  }
  if (forming.Finish(state)) return true;
  SetLastError(GetExtendedError());
  return false;
}

// The platform's own spelling of where a path leads, links followed.
bool FinalPath(const char* path, char* dest, std::size_t destSize) {
  // Asking for no access rights is enough to query the path, and backup semantics are needed to
  // open a directory. Without FILE_FLAG_OPEN_REPARSE_POINT the open follows links to their target.
  HANDLE handle = CreateFileA(
      path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const DWORD length = GetFinalPathNameByHandleA(
      handle, dest, static_cast<DWORD>(destSize), FILE_NAME_NORMALIZED);
  CloseHandle(handle);
  // When the buffer is too small the call returns the size it needs, so a length of destSize or
  // more is a failure too.
  return length > 0 && length < destSize;
}

// Whether a directory entry with the reparse-point attribute is another
// file system mounted right there rather than a link: a symbolic link's tag
// says so where the platform gives one; Wine tags neither (measured), but a
// link leads elsewhere, while a mount point leads to its own place below
// its directory. Junctions lead elsewhere too, and stay links.
bool IsMountPoint(const char* directory, const WIN32_FIND_DATAA& data) {
  if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
  // This field holds the reparse tag when the entry has the reparse-point attribute, which
  // FillEntry tests before calling.
  const DWORD tag = data.dwReserved0;
  // A symbolic link's tag settles the matter here. No tag, or the mount-point tag that junctions
  // carry as well, needs the comparison of paths below.
  if (tag != 0 && tag != IO_REPARSE_TAG_MOUNT_POINT) return false;
  if (std::strcmp(data.cFileName, ".") == 0 ||
      std::strcmp(data.cFileName, "..") == 0)
    return false;
  char path[MAX_PATH];
  const int length =
      std::snprintf(path, sizeof path, "%s%s", directory, data.cFileName);
  if (length < 0 || static_cast<std::size_t>(length) >= sizeof path)
    return false;
  char leads[MAX_PATH];
  char parent[MAX_PATH];
  // Both sides are resolved, so they are compared in the same spelling even when the directory
  // itself was reached through a link.
  if (!FinalPath(path, leads, sizeof leads) ||
      !FinalPath(directory[0] != '\0' ? directory : ".", parent, sizeof parent))
    return false;
  const std::size_t parentLength = std::strlen(parent);
  if (parentLength == 0 || std::strncmp(leads, parent, parentLength) != 0)
    return false;
  const char* rest = leads + parentLength;
  if (parent[parentLength - 1] != '\\') {
    if (*rest != '\\') return false;
    ++rest;
  }
  // The rest must be the entry's own name and nothing more, so a link to a deeper directory of the
  // same tree stays a link.
  return lstrcmpiA(rest, data.cFileName) == 0;
}

bool FillEntry(FindState* state, const WIN32_FIND_DATAA& data,
               DirEntry* entry) {
  // False means the entry has no usable short name of its own. The names for the whole directory
  // are then formed once, at the first such entry, and kept in the state until EndFind.
  if (!EntryShortName(data.cFileName, data.cAlternateFileName,
                      entry->ShortName)) {
    if (state->Formed == nullptr && !BuildFormedNames(state)) return false;
    LookUpFormedName(state, data.cFileName, entry->ShortName);
  }
  std::memcpy(entry->FullName, data.cFileName, sizeof entry->FullName);
  // 0x37 keeps read-only, hidden, system, directory and archive (1 + 2 + 4 + 0x10 + 0x20). The
  // volume bit and the Win32 bits above the byte drop out, so a plain file marked
  // FILE_ATTRIBUTE_NORMAL, 0x80, gives 0.
  entry->Attr = static_cast<std::uint8_t>(data.dwFileAttributes & 0x37);
  // Set before Link, which is worked out from it: an entry with the reparse-point attribute is one
  // or the other, never both.
  entry->MountPoint = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
                      IsMountPoint(state->Directory, data);
  entry->Link = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
                !entry->MountPoint;
  entry->Time = PackInZone(data.ftLastWriteTime,
                           haveSearchZone ? &searchZone : nullptr);
  entry->WriteTime = TicksOfFileTime(data.ftLastWriteTime);
  entry->Size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) |
                data.nFileSizeLow;
  return true;
}

bool Wanted(const WIN32_FIND_DATAA& data, std::uint8_t mask) {
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) return false;
  std::uint8_t special = static_cast<std::uint8_t>(
      data.dwFileAttributes & (AttrHidden | AttrSystem | AttrDirectory));
  // Each special bit of the entry must be allowed by the mask. With mask 0x10 a hidden directory,
  // 0x12, leaves 0x02 and is skipped, while a plain directory passes. Files without these three
  // bits pass under any mask; read-only and archive play no part.
  return (special & ~mask) == 0;
}

// Next entry the mask lets through, or the end.
bool NextWanted(FindState* state, WIN32_FIND_DATAA* data, bool haveOne,
                DirEntry* entry) {
  for (;;) {
    if (!haveOne) {
      // The normal end of a search arrives here too, as ERROR_NO_MORE_FILES, so a caller tells the
      // end from a real failure by the error number.
      if (!FindNextFileA(state->Search, data)) return Fail(state->Directory);
    }
    // The entry that FindFirstFileA delivered is used up after one pass; from then on each pass
    // fetches a new one.
    haveOne = false;
    if (Wanted(*data, state->Mask)) return FillEntry(state, *data, entry);
  }
}

// Writing to a read-only file is refused as DOS and Windows refuse it, also
// where the host would allow it (Wine run by root).
bool ReadOnlyFile(const char* path) {
  // Directories are left out because their read-only attribute does not forbid writing into them.
  // A missing path answers false, and the open that follows reports it.
  DWORD attr = GetFileAttributesA(path);
  return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_READONLY) &&
         !(attr & FILE_ATTRIBUTE_DIRECTORY);
}

// Sharing everything, deletion included, lets others open, rename or delete the file while it is
// open here. The open itself still fails when another handle refuses to share.
HANDLE OpenShared(const char* path, DWORD access, DWORD disposition) {
  return CreateFileA(path, access,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

DWORD AccessRights(FileAccess access) {
  return access == FileAccess::Read    ? GENERIC_READ
         : access == FileAccess::Write ? GENERIC_WRITE
                                       : GENERIC_READ | GENERIC_WRITE;
}

}  // namespace

// --- drives and directories ----------------------------------------------

int GetCurrentDrive() {
  char current[MAX_PATH];
  DWORD length = GetCurrentDirectoryA(sizeof current, current);
  // 0 stands for no drive letter, as when the current directory is on a network path, and also for
  // a failed or oversized answer.
  if (length == 0 || length >= sizeof current) return 0;
  return DriveOfPath(current);
}

bool SetCurrentDrive(int drive) {
  if (FaultDue(FsCall::SetDrive)) return false;
  if (!DriveExists(drive)) return FailWith(ERROR_INVALID_DRIVE);
  int current = GetCurrentDrive();
  // Returning early leaves the current directory as it is, where going on would replace it with an
  // older remembered one.
  if (current == drive) return true;
  char target[MAX_PATH];
  RememberedDirectory(drive, target, sizeof target);
  if (current != 0) {
    // Win32 keeps one current directory; the others live in "=X:".
    char here[MAX_PATH];
    DWORD length = GetCurrentDirectoryA(sizeof here, here);
    if (length > 0 && length < sizeof here) {
      char name[4];
      DriveVariable(current, name);
      SetEnvironmentVariableA(name, here);
    }
  }
  if (SetCurrentDirectoryA(target)) return true;
  // The remembered directory may have been removed since, so the root is tried before giving up.
  char root[] = "A:\\";
  root[0] = static_cast<char>('A' + drive - 1);
  if (SetCurrentDirectoryA(root)) return true;
  return FailWith(ERROR_INVALID_DRIVE);
}

bool GetDriveDirectory(int drive, char* dest, std::size_t destSize) {
  if (destSize == 0) return FailWith(ERROR_INSUFFICIENT_BUFFER);
  // Emptied before the first check that can fail on the drive, so that later failures leave an
  // empty string and not old text.
  dest[0] = '\0';
  int current = GetCurrentDrive();
  // Drive 0 means the current one. If that has no letter the number stays 0 and DriveExists
  // refuses it.
  if (drive == 0) drive = current;
  if (!DriveExists(drive)) return FailWith(ERROR_INVALID_DRIVE);
  char path[MAX_PATH];
  if (drive == current) {
    DWORD length = GetCurrentDirectoryA(sizeof path, path);
    if (length == 0 || length >= sizeof path) return Fail(nullptr);
  } else {
    RememberedDirectory(drive, path, sizeof path);
  }
  std::size_t length = std::strlen(path);
  if (length >= destSize) return FailWith(ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(dest, path, length + 1);
  return true;
}

bool ChangeDirectory(const char* path) {
  if (FaultDue(FsCall::ChangeDir)) return false;
  char full[MAX_PATH];
  // Resolves relative parts, so the checks below see a complete path with its drive. A result of
  // the buffer size or more means the path is too long.
  DWORD length = GetFullPathNameA(path, sizeof full, full, nullptr);
  if (length == 0) return Fail(path);
  if (length >= sizeof full) return FailWith(ERROR_PATH_NOT_FOUND);
  int drive = DriveOfPath(full);
  if (drive == 0) return FailWith(ERROR_PATH_NOT_FOUND);
  if (!DriveExists(drive)) return FailWith(ERROR_INVALID_DRIVE);
  if (!IsDirectory(full)) return FailWith(ERROR_PATH_NOT_FOUND);
  if (length > 3 && full[length - 1] == '\\') full[length - 1] = '\0';
  // As in DOS, changing the directory of another drive does not move the program there; the path
  // is just remembered for the next SetCurrentDrive.
  if (drive == GetCurrentDrive()) {
    if (!SetCurrentDirectoryA(full)) return Fail(full);
  }
  char name[4];
  DriveVariable(drive, name);
  SetEnvironmentVariableA(name, full);
  return true;
}

// A name that is already taken comes back as access denied, by way of DosError.
bool MakeDirectory(const char* path) {
  if (FaultDue(FsCall::MakeDir)) return false;
  return CreateDirectoryA(path, nullptr) ? true : Fail(path);
}

bool RemoveEmptyDirectory(const char* path) {
  if (FaultDue(FsCall::RemoveDir)) return false;
  return RemoveDirectoryA(path) ? true : Fail(path);
}

// --- searches --------------------------------------------------------------

bool FindFirstEntry(const char* searchText, std::uint8_t mask,
                    FindState* state, DirEntry* entry) {
  // The state is filled before anything can fail, so EndFind may follow a failed call as well.
  state->Search = INVALID_HANDLE_VALUE;
  state->Mask = mask;
  state->Directory[0] = '\0';
  state->Formed = nullptr;
  state->FormedCount = 0;
  if (FaultDue(FsCall::FindFirst)) return false;
  if (KeepSearchDirectory(searchText, state) == nullptr)
    return FailWith(ERROR_PATH_NOT_FOUND);

  TakeSearchZone();
  WIN32_FIND_DATAA data;
  state->Search = FindFirstFileA(searchText, &data);
  if (state->Search == INVALID_HANDLE_VALUE) return Fail(searchText);
  // data already holds the first match, hence true. When no entry passes the mask this fails with
  // the search handle still open, and EndFind must release it.
  return NextWanted(state, &data, true, entry);
}

bool FindNextEntry(FindState* state, DirEntry* entry) {
  if (FaultDue(FsCall::FindNext)) return false;
  if (state->Search == INVALID_HANDLE_VALUE) return FailWith(ERROR_NO_MORE_FILES);
  WIN32_FIND_DATAA data;
  return NextWanted(state, &data, false, entry);
}

// Needed after each FindFirstEntry, whether the search ran to its end or not. Marking the handle
// invalid keeps it from being closed twice and makes a later FindNextEntry answer that there are
// no more files.
void EndFind(FindState* state) {
  if (state->Search != INVALID_HANDLE_VALUE) FindClose(state->Search);
  state->Search = INVALID_HANDLE_VALUE;
  FreeFormedNames(state);
}

// --- attributes, deletion, free space ---------------------------------------

bool GetFileAttributeByte(const char* path, std::uint8_t* attr) {
  if (FaultDue(FsCall::GetAttributes)) return false;
  DWORD value = GetFileAttributesA(path);
  if (value == INVALID_FILE_ATTRIBUTES) return Fail(path);
  *attr = static_cast<std::uint8_t>(value & 0x37);
  return true;
}

bool SetFileAttributeByte(const char* path, std::uint8_t attr) {
  if (FaultDue(FsCall::SetAttributes)) return false;
  // The directory and volume bits cannot be set this way and are dropped: 0x31 becomes 0x21.
  DWORD value = attr & (AttrReadOnly | AttrHidden | AttrSystem | AttrArchive);
  // Win32 expresses the lack of attributes by this value, which is valid only on its own.
  if (value == 0) value = FILE_ATTRIBUTE_NORMAL;
  return SetFileAttributesA(path, value) ? true : Fail(path);
}

bool RemoveFile(const char* path) {
  if (FaultDue(FsCall::Delete)) return false;
  return DeleteFileA(path) ? true : Fail(path);
}

bool GetDriveSpace(int drive, DriveSpace* space) {
  if (FaultDue(FsCall::FreeSpace)) return false;
  if (drive == 0) drive = GetCurrentDrive();
  if (!DriveExists(drive)) return FailWith(ERROR_INVALID_DRIVE);
  char root[] = "A:\\";
  root[0] = static_cast<char>('A' + drive - 1);
  DWORD sectors = 0, bytes = 0, free = 0, total = 0;
  if (!GetDiskFreeSpaceA(root, &sectors, &bytes, &free, &total)) return Fail(root);
  space->AvailableClusters = free;
  space->SectorsPerCluster = sectors;
  space->BytesPerSector = bytes;
  return true;
}

namespace {

// The directory itself or, where it is missing (a base directory that the
// run will create), the nearest one above it that exists: the file system
// that will hold it.
void ExistingDirectoryOf(const char* directory, char* dest,
                         std::size_t destSize) {
  lstrcpynA(dest, directory, static_cast<int>(destSize));
  // Drops one component per round: for C:\A\B\C with only C:\A present it tries C:\A\B and then
  // stops at C:\A.
  while (GetFileAttributesA(dest) == INVALID_FILE_ATTRIBUTES) {
    const DWORD why = GetLastError();
    // Any other error, such as a denied access, does not show that the directory is missing, so
    // the search upwards stops there.
    if (why != ERROR_FILE_NOT_FOUND && why != ERROR_PATH_NOT_FOUND) return;
    char* slash = std::strrchr(dest, '\\');
    if (slash == nullptr) return;
    // Keeps the root's backslash, since C: without it would mean the current directory of that
    // drive.
    if (slash == dest + 2 && dest[1] == ':') {
      slash[1] = '\0';
      return;
    }
    *slash = '\0';
  }
}

}  // namespace

bool GetFileSystemId(const char* baseDir, FileSystemId* id) {
  char directory[MAX_PATH];
  ExistingDirectoryOf(baseDir, directory, sizeof directory);
  // Also finds a file system mounted at a directory, where the drive letter alone would name the
  // wrong one.
  if (!GetVolumePathNameA(directory, id->Root, sizeof id->Root))
    return Fail(directory);
  // Asked of the directory, not of the root: under Wine a root's volume
  // query reads the disk device, which a user may not, and says so on the
  // console. The serial is a help, not a need: a file system without one is
  // still told apart by where it is mounted.
  EntryIdentity identity{};
  // A serial of 0 means that none could be read, and the call still succeeds.
  id->Serial = ReadEntryIdentity(directory, &identity) ? identity.Volume : 0;
  return true;
}

bool GetDirectorySpace(const char* baseDir, DriveSpace* space) {
  if (FaultDue(FsCall::FreeSpace)) return false;
  char directory[MAX_PATH];
  ExistingDirectoryOf(baseDir, directory, sizeof directory);
  char root[MAX_PATH];
  if (!GetVolumePathNameA(directory, root, sizeof root)) return Fail(directory);
  DWORD sectors = 0, bytes = 0, free = 0, total = 0;
  if (!GetDiskFreeSpaceA(root, &sectors, &bytes, &free, &total))
    return Fail(root);
  ULARGE_INTEGER available, size, allFree;
  // The cluster sizes come from the root, but the free bytes are asked of the directory itself, in
  // 64 bits and as far as this user may use them.
  if (!GetDiskFreeSpaceExA(directory, &available, &size, &allFree))
    return Fail(directory);
  // Widened before multiplying, so the product cannot overflow 32 bits. With 8 sectors of 512
  // bytes it is 4096, and 1,000,000,000 free bytes give 244,140 whole clusters. A size of 0 gives
  // no clusters instead of a division by zero.
  const std::uint64_t clusterSize = std::uint64_t{sectors} * bytes;
  const std::uint64_t clusters =
      clusterSize != 0 ? available.QuadPart / clusterSize : 0;
  // Held at the largest 32-bit count instead of wrapping round to a small one; with 4096-byte
  // clusters that happens from 16 TiB of free space.
  space->AvailableClusters = static_cast<std::uint32_t>(
      clusters > 0xFFFFFFFFu ? 0xFFFFFFFFu : clusters);
  space->SectorsPerCluster = sectors;
  space->BytesPerSector = bytes;
  return true;
}

// --- open files --------------------------------------------------------------

FileHandle OpenExistingFile(const char* path, FileAccess access) {
  if (FaultDue(FsCall::Open)) return NoFile;
  const DWORD rights = AccessRights(access);
  if (access != FileAccess::Read && ReadOnlyFile(path)) {
    FailWith(ERROR_ACCESS_DENIED);
    return NoFile;
  }
  // Any open file can tell its date and time.
  HANDLE file = OpenShared(path, rights | FILE_READ_ATTRIBUTES, OPEN_EXISTING);
  // Only records the error; the invalid handle goes back to the caller as the answer.
  if (file == INVALID_HANDLE_VALUE) Fail(path);
  return file;
}

bool ProbeExistingFile(const char* path, FileAccess access) {
  if (FaultDue(FsCall::Open)) return false;
  HANDLE file = OpenShared(path, AccessRights(access), OPEN_EXISTING);
  if (file == INVALID_HANDLE_VALUE) return Fail(path);
  // The open alone answers; a failed close loses nothing.
  CloseFileHandle(file);
  return true;
}

FileHandle CreateTruncatedFile(const char* path) {
  if (FaultDue(FsCall::Create)) return NoFile;
  if (ReadOnlyFile(path)) {
    FailWith(ERROR_ACCESS_DENIED);
    return NoFile;
  }
  // Not CREATE_ALWAYS: that refuses an existing hidden or system file unless
  // the same attributes are asked for, and such files may be replaced.
  HANDLE file = OpenShared(path, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS);
  if (file == INVALID_HANDLE_VALUE) {
    Fail(path);
    return NoFile;
  }
  // A fresh handle stands at offset 0, so this empties an existing file while its attributes stay.
  if (!SetEndOfFile(file)) {
    // Recorded before the handle is closed, since closing may change the last error.
    Fail(path);
    CloseHandle(file);
    return NoFile;
  }
  return file;
}

FileHandle CreateNewFile(const char* path) {
  if (FaultDue(FsCall::Create)) return NoFile;
  // CREATE_NEW fails when the name is taken, so an existing file is not touched. The DELETE right
  // is what RenameOpenFile needs on the handle.
  HANDLE file =
      OpenShared(path, GENERIC_READ | GENERIC_WRITE | DELETE, CREATE_NEW);
  if (file == INVALID_HANDLE_VALUE) Fail(path);
  return file;
}

bool ReadFromFile(FileHandle file, void* buffer, std::uint32_t size,
                  std::uint32_t* done) {
  *done = 0;
  if (FaultDue(FsCall::Read)) return false;
  DWORD got = 0;
  // At the end of the file the call succeeds with 0 bytes, so the answer is true with *done at 0;
  // a short read is a success too.
  if (!ReadFile(file, buffer, size, &got, nullptr)) return Fail(nullptr);
  *done = got;
  return true;
}

bool WriteToFile(FileHandle file, const void* buffer, std::uint32_t size,
                 std::uint32_t* done) {
  *done = 0;
  if (FaultDue(FsCall::Write)) return false;
  DWORD put = 0;
  BOOL ok = WriteFile(file, buffer, size, &put, nullptr);
  *done = put;
  if (!ok) return Fail(nullptr);
  // A write that succeeds with fewer bytes than asked counts as a full disk. *done is already set,
  // so the caller can see how much went out.
  if (put < size) return FailWith(ERROR_DISK_FULL);
  return true;
}

bool CloseFileHandle(FileHandle file) {
  if (FaultDue(FsCall::Close)) {
    CloseHandle(file);  // the handle is gone either way
    return false;
  }
  return CloseHandle(file) ? true : Fail(nullptr);
}

bool RenameOpenFile(FileHandle file, const char* path, bool replace) {
  if (FaultDue(FsCall::Rename)) return false;
  WCHAR wide[MAX_PATH];
  // The length counts the terminator, so the path may have at most MAX_PATH - 1 characters. Bytes
  // that are invalid in the code page fail instead of being replaced.
  const int length = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, path,
                                         -1, wide, MAX_PATH);
  if (length <= 0) return FailWith(GetLastError());
  // FILE_RENAME_INFO ends in a name array of one element. The byte array gives room for the whole
  // name behind it, and the union keeps the structure's alignment.
  union {
    FILE_RENAME_INFO info;
    unsigned char bytes[sizeof(FILE_RENAME_INFO) + sizeof wide];
  } block{};
  block.info.ReplaceIfExists = replace;
  block.info.RootDirectory = nullptr;
  // Counted in bytes and without the terminator: C:\A converts to length 5, which gives 4 * 2 = 8.
  block.info.FileNameLength =
      static_cast<DWORD>(length - 1) * static_cast<DWORD>(sizeof(WCHAR));
  std::memcpy(block.info.FileName, wide,
              static_cast<std::size_t>(length) * sizeof(WCHAR));
  // The caller tells the answers apart by their own numbers.
  return SetFileInformationByHandle(file, FileRenameInfo, &block.info,
                                    sizeof block)
             ? true
             : FailWith(GetLastError());
}

// Without the flag that allows copying, a move to another volume fails. The system's own number is
// kept, so an existing target is not turned into access denied.
bool MoveClosedFile(const char* from, const char* to, bool replace) {
  if (FaultDue(FsCall::Rename)) return false;
  return MoveFileExA(from, to, replace ? MOVEFILE_REPLACE_EXISTING : 0)
             ? true
             : FailWith(GetLastError());
}

bool GetFileDateTime(FileHandle file, PackedDateTime* time) {
  if (FaultDue(FsCall::GetTime)) return false;
  FILETIME written;
  // The handle needs the right to read attributes, which OpenExistingFile asks for with every kind
  // of access.
  if (!GetFileTime(file, nullptr, nullptr, &written)) return Fail(nullptr);
  *time = PackFileTime(written);
  return true;
}

bool SetFileDateTime(FileHandle file, PackedDateTime time) {
  if (FaultDue(FsCall::SetTime)) return false;
  FILETIME written;
  // A packed value that is no valid date is refused before the file is touched.
  if (!UnpackFileTime(time, &written)) return FailWith(ERROR_INVALID_PARAMETER);
  return SetFileTime(file, nullptr, nullptr, &written) ? true : Fail(nullptr);
}

// Takes the ticks apart just as TicksOfFileTime joins them, so a time read as WriteTime goes back
// without the two-second rounding of SetFileDateTime. The null arguments leave the creation and
// access times alone.
bool SetFileWriteTime(FileHandle file, FileTicks time) {
  if (FaultDue(FsCall::SetTime)) return false;
  FILETIME written;
  written.dwLowDateTime = static_cast<DWORD>(time);
  written.dwHighDateTime = static_cast<DWORD>(time >> 32);
  return SetFileTime(file, nullptr, nullptr, &written) ? true : Fail(nullptr);
}

bool TestFileExistence(const char* path, bool sharingTest) {
  if (FaultDue(FsCall::Exists)) return false;
  // The plain test looks at attributes alone, so a file that another program holds locked still
  // exists. The sharing test must open it for reading and fails when that is refused.
  if (!sharingTest) {
    DWORD attr = GetFileAttributesA(path);
    if (attr == INVALID_FILE_ATTRIBUTES) return Fail(path);
    if (attr & FILE_ATTRIBUTE_DIRECTORY) return FailWith(ERROR_ACCESS_DENIED);
    return true;
  }
  HANDLE file = OpenShared(path, GENERIC_READ, OPEN_EXISTING);
  if (file == INVALID_HANDLE_VALUE) return Fail(path);
  CloseHandle(file);
  return true;
}

// --- packed date-times --------------------------------------------------------

namespace {

// A null zone is the system's current one.
PackedDateTime PackInZone(const FILETIME& utc,
                          const TIME_ZONE_INFORMATION* zone) {
  SYSTEMTIME universal, local;
  // The zone's daylight rule is applied for the date being converted, not for today, so a July
  // time keeps its summer offset when read in January.
  if (!FileTimeToSystemTime(&utc, &universal) ||
      !SystemTimeToTzSpecificLocalTime(zone, &universal, &local))
    return 0x00210000u;  // 1 January 1980, midnight
  return JoinPackedDateTime({local.wYear, local.wMonth, local.wDay,
                             local.wHour, local.wMinute, local.wSecond});
}

}  // namespace

PackedDateTime PackFileTime(const FILETIME& utc) {
  return PackInZone(utc, nullptr);
}

bool UnpackFileTime(PackedDateTime packed, FILETIME* utc) {
  PackedFields fields;
  if (!SplitPackedDateTime(packed, &fields)) return false;
  // Starts at zero because the packed form has no milliseconds to fill in.
  SYSTEMTIME local = {};
  local.wYear = static_cast<WORD>(fields.Year);
  local.wMonth = static_cast<WORD>(fields.Month);
  local.wDay = static_cast<WORD>(fields.Day);
  local.wHour = static_cast<WORD>(fields.Hours);
  local.wMinute = static_cast<WORD>(fields.Minutes);
  local.wSecond = static_cast<WORD>(fields.Seconds);
  SYSTEMTIME universal;
  // Uses the system's current zone, the counterpart of PackFileTime; an even second inside the
  // packed range survives the round trip except in the hour that daylight saving repeats.
  return TzSpecificLocalTimeToSystemTime(nullptr, &local, &universal) &&
         SystemTimeToFileTime(&universal, utc);
}

bool ReadEntryIdentity(const char* path, EntryIdentity* identity) {
  // Backup semantics open a directory as well as a file.
  HANDLE dir = CreateFileA(path, 0,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                           nullptr);
  // No extended error is stored here: GetFileSystemId takes this answer as a missing serial, not
  // as a failure.
  if (dir == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  // The result is kept until the handle is closed, so both outcomes release it.
  const bool read = GetFileInformationByHandle(dir, &info) != 0;
  CloseHandle(dir);
  if (!read) return false;
  identity->Volume = info.dwVolumeSerialNumber;
  // The index tells files apart within one volume, so it has to be compared together with Volume.
  identity->Index = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) |
                    info.nFileIndexLow;
  identity->Created = TicksOfFileTime(info.ftCreationTime);
  return true;
}

namespace {

// The system's own query of a file's index (FileInternalInformation),
// which reads nothing of the volume.
struct IoStatusBlock {
  // The system writes through a pointer to this structure, so its layout must stay that of the
  // native status block.
  union {
    LONG Status;
    PVOID Pointer;
  };
  ULONG_PTR Information;
};
using QueryInformationFile = LONG(WINAPI*)(HANDLE, IoStatusBlock*, PVOID,
                                           ULONG, int);
constexpr int kFileInternalInformation = 6;

// Looked up once and kept, a null answer included. The library is present in every Win32 process,
// so its handle is taken without loading it and needs no release.
QueryInformationFile InformationQuery() {
  static const auto query = [] {
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    FARPROC proc =
        ntdll != nullptr ? GetProcAddress(ntdll, "NtQueryInformationFile")
                         : nullptr;
    return reinterpret_cast<QueryInformationFile>(
        reinterpret_cast<void*>(proc));
  }();
  return query;
}

}  // namespace

bool ReadEntryIndex(const char* path, std::uint64_t* index) {
  const QueryInformationFile query = InformationQuery();
  // Without the native query the index comes from the full identity, which gives the same number
  // by a slower way.
  if (query == nullptr) {
    EntryIdentity identity;
    if (!ReadEntryIdentity(path, &identity)) return false;
    *index = identity.Index;
    return true;
  }
  HANDLE entry = CreateFileA(
      path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (entry == INVALID_HANDLE_VALUE) return false;
  IoStatusBlock status{};
  LARGE_INTEGER id{};
  // The native call returns a status and not a BOOL: negative values are errors, zero and above
  // success.
  const bool read = query(entry, &status, &id, sizeof id,
                          kFileInternalInformation) >= 0;
  CloseHandle(entry);
  if (!read) return false;
  *index = static_cast<std::uint64_t>(id.QuadPart);
  return true;
}

// Changes nothing and reports success, so a caller simply goes on.
bool KeepPermissions(FileHandle, FileHandle) { return true; }

bool ReadDiskSpelling(const char* path, char* dest, std::size_t destSize) {
  const DWORD got = GetLongPathNameA(path, dest, static_cast<DWORD>(destSize));
  if (got == 0) return FailWith(GetLastError());
  // Here the returned value is the size needed, terminator included. It is no system failure, so
  // the last error would say nothing and the number is given outright.
  if (got >= destSize) return FailWith(ERROR_INSUFFICIENT_BUFFER);
  return true;
}

