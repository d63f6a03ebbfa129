// The file-system layer over Linux, presenting a tree as Wine presents it
// to the Windows build: program paths mapped through the drive letters,
// names typed in another case found, read-only meaning no one may write,
// hidden and system kept in the user.DOSATTRIB attribute as Wine keeps
// them, dot names ordinary, links to directories marked as links, and the
// error numbers the Win32 layer gives.
#include "services/filesystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "services/fscommon.h"
#include "services/posix/hostpaths.h"
#include "services/posix/nativefile.h"

namespace {

constexpr char DosAttribName[] = "user.DOSATTRIB";
constexpr std::uint8_t KeptInAttrib = AttrHidden | AttrSystem;

// An open file: its descriptor and the path it was opened by, which a
// rename through the handle needs.
struct OpenFile {
  int Descriptor;
  std::string Host;
  // An existing file's mode and last-write time as it was opened, which a
  // copy takes from its source without asking again.
  bool HasFacts = false;
  mode_t Mode = 0;
  struct timespec WriteTime {};
  // A copy's source's last-write time to the nanosecond, from
  // KeepPermissions: the stamp set in ticks then keeps its last digits.
  bool HasSourceTime = false;
  struct timespec SourceTime {};
};

OpenFile* Open(FileHandle file) { return static_cast<OpenFile*>(file); }

// Ticks of 100 ns since 1601 and the Unix epoch's seconds.
constexpr std::int64_t EpochTicks = 116444736000000000LL;

FileTicks TicksOf(const struct timespec& time) {
  return static_cast<FileTicks>(EpochTicks + time.tv_sec * 10000000LL +
                                time.tv_nsec / 100);
}

struct timespec TimeOfTicks(FileTicks ticks) {
  const std::int64_t since = static_cast<std::int64_t>(ticks) - EpochTicks;
  std::int64_t seconds = since / 10000000LL;
  std::int64_t rest = since % 10000000LL;
  if (rest < 0) {
    rest += 10000000LL;
    --seconds;
  }
  struct timespec time;
  time.tv_sec = static_cast<time_t>(seconds);
  time.tv_nsec = static_cast<long>(rest * 100);
  return time;
}

bool FailWith(DWORD error) {
  StoreExtendedError(static_cast<std::uint16_t>(error));
  return false;
}

// The DOS number of a failed call's errno, as Wine's Win32 layer reports
// it through the drive-error report's eyes; `creating` for calls that make
// a name, where a missing directory is "path not found".
std::uint16_t ErrorOf(int error, bool missingIsPath) {
  switch (error) {
    case ENOENT:
      return missingIsPath ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
    case ELOOP:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EEXIST:
    case ENOTEMPTY:
      return ERROR_ACCESS_DENIED;
    case EROFS:
      return ERROR_WRITE_PROTECT;
    case ENOSPC:
    case EDQUOT:
      return static_cast<std::uint16_t>(ERROR_DISK_FULL);
    case EMFILE:
    case ENFILE:
      return ERROR_TOO_MANY_OPEN_FILES;
    case EBUSY:
    case ETXTBSY:
      return ERROR_SHARING_VIOLATION;
    case ENAMETOOLONG:
      return static_cast<std::uint16_t>(ERROR_FILENAME_EXCED_RANGE);
    case EXDEV:
      return ERROR_NOT_SAME_DEVICE;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case EINVAL:
      return static_cast<std::uint16_t>(ERROR_INVALID_PARAMETER);
    default:
      return ERROR_GEN_FAILURE;
  }
}

// A missing name is "file not found" where its directory exists, as Win32
// tells the two apart.
bool FailMissing(int error, const std::string& host) {
  // No Linux path: the mapping has recorded why (an unknown drive).
  if (host.empty()) return false;
  if (error == ENOENT) {
    const std::size_t slash = host.rfind('/');
    const std::string parent = slash == 0 ? "/" : host.substr(0, slash);
    struct stat info;
    const bool dirThere = stat(parent.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    return FailWith(dirThere ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
  }
  return FailWith(ErrorOf(error, false));
}

bool FaultDue(FsCall kind) { return FaultFires(kind); }

// The Linux path of a program path; false with the error recorded.
bool MapPath(const char* path, std::string* host) {
  std::string full;
  if (path == nullptr || !FullProgramPath(path, &full))
    return FailWith(ERROR_PATH_NOT_FOUND);
  return HostPathOf(full, host);
}

// Runs `call` on the path as typed, and once more on its spelling on disk
// when the first try found no such name.
template <typename Call>
bool WithHostPath(const char* path, Call call, std::string* used = nullptr) {
  std::string host;
  if (!MapPath(path, &host)) return false;
  int result = call(host);
  if (result != 0 && (errno == ENOENT || errno == ENOTDIR) &&
      HostPathCaseBlind(&host))
    result = call(host);
  if (used != nullptr) *used = host;
  return result == 0;
}

bool Writable(const struct stat& info) {
  return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

// Hidden and system from the extended attribute, in the text form Samba
// and Wine write ("0x2"); anything else counts as none.
std::uint8_t KeptAttributes(const std::string& host) {
  char value[32];
  const ssize_t length = getxattr(host.c_str(), DosAttribName, value, sizeof value - 1);
  if (length <= 2 || value[0] != '0' || value[1] != 'x') return 0;
  value[length] = '\0';
  char* end = nullptr;
  const long bits = std::strtol(value, &end, 16);
  if (*end != '\0') return 0;
  return static_cast<std::uint8_t>(bits & KeptInAttrib);
}

std::uint8_t AttributesOf(const std::string& host, const struct stat& info) {
  std::uint8_t attr = S_ISDIR(info.st_mode) ? AttrDirectory : AttrArchive;
  if (!Writable(info)) attr |= AttrReadOnly;
  return static_cast<std::uint8_t>(attr | KeptAttributes(host));
}

bool ReadOnlyFile(const std::string& host) {
  struct stat info;
  return stat(host.c_str(), &info) == 0 && !S_ISDIR(info.st_mode) &&
         !Writable(info);
}

FileHandle NewHandle(int descriptor, const std::string& host) {
  return new OpenFile{descriptor, host};
}

// The time to set for ticks: the source's own where it is that time.
struct timespec StampOf(const OpenFile* file, FileTicks ticks) {
  if (file->HasSourceTime && TicksOf(file->SourceTime) == ticks)
    return file->SourceTime;
  return TimeOfTicks(ticks);
}

// --- searches ------------------------------------------------------------

struct Search {
  DIR* Directory = nullptr;
  // The directory's names and kinds, in the order of their bytes: Wine gives
  // a directory's entries sorted so, whatever order the disk keeps, and
  // names that differ only in case reach the lists in its order.
  std::vector<std::pair<std::string, unsigned char>> Names;
  std::size_t Next = 0;
  std::string Host;      // the directory, ending in "/"
  std::string Pattern;   // empty: every entry
  int Dots = 0;          // "." and ".." given so far
  bool Single = false;   // one name, already given
  bool Matched = false;  // an entry has matched the pattern
  int HolderKnown = -1;  // the directory's device read: -1 not yet, 0 failed
  dev_t HolderDevice = 0;
};

bool HasWildcard(const std::string& text) {
  return text.find_first_of("*?") != std::string::npos;
}

// DOS matching of a name against a pattern, without regard to case: "*.*"
// and "*" take everything, "?" any one character, "*" any run.
bool Matches(const char* name, const char* pattern) {
  if (*pattern == '\0') return *name == '\0';
  if (*pattern == '*') {
    while (*pattern == '*') ++pattern;
    if (std::strcmp(pattern, ".*") == 0 || *pattern == '\0') return true;
    for (const char* p = name;; ++p) {
      if (Matches(p, pattern)) return true;
      if (*p == '\0') return false;
    }
  }
  if (*name == '\0') return std::strcmp(pattern, ".") == 0 || std::strcmp(pattern, ".*") == 0;
  if (*pattern == '?') return Matches(name + 1, pattern + 1);
  auto fold = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; };
  return fold(*name) == fold(*pattern) && Matches(name + 1, pattern + 1);
}

bool FillEntry(FindState* state, const std::string& host, const char* name,
               const struct stat& info, bool link, DirEntry* entry) {
  const std::size_t length = std::strlen(name);
  if (length >= sizeof entry->FullName) return FailWith(ERROR_FILENAME_EXCED_RANGE);
  std::memcpy(entry->FullName, name, length + 1);
  if (!EntryShortName(name, nullptr, entry->ShortName)) {
    if (state->Formed == nullptr) {
      ShortNameForming forming;
      if (DIR* dir = opendir(static_cast<Search*>(state->Search)->Host.c_str())) {
        while (dirent* each = readdir(dir)) {
          if (!forming.Add(each->d_name, nullptr)) break;
        }
        closedir(dir);
      }
      if (!forming.Finish(state)) return false;
    }
    LookUpFormedName(state, name, entry->ShortName);
  }
  entry->Attr = AttributesOf(host, info);
  entry->Link = link && S_ISDIR(info.st_mode) ? 1 : 0;
  // Another file system mounted right here, as Wine marks one: a directory
  // on another device than the one that holds it.
  entry->MountPoint = 0;
  if (!link && S_ISDIR(info.st_mode) && std::strcmp(name, ".") != 0 &&
      std::strcmp(name, "..") != 0) {
    Search* search = static_cast<Search*>(state->Search);
    if (search->HolderKnown < 0) {
      struct stat holder{};
      search->HolderKnown = stat(search->Host.c_str(), &holder) == 0;
      search->HolderDevice = holder.st_dev;
    }
    entry->MountPoint = search->HolderKnown == 1 && search->HolderDevice != info.st_dev;
  }
  entry->WriteTime = TicksOf(info.st_mtim);
  FILETIME written;
  written.dwLowDateTime = static_cast<DWORD>(entry->WriteTime);
  written.dwHighDateTime = static_cast<DWORD>(entry->WriteTime >> 32);
  entry->Time = PackFileTime(written);
  entry->Size = S_ISDIR(info.st_mode) ? 0 : static_cast<std::uint64_t>(info.st_size);
  return true;
}

bool Wanted(std::uint8_t attr, std::uint8_t mask) {
  const std::uint8_t special =
      static_cast<std::uint8_t>(attr & (AttrHidden | AttrSystem | AttrDirectory));
  return (special & ~mask) == 0;
}

// The next entry the mask lets through, or the end (18).
bool NextWanted(FindState* state, DirEntry* entry) {
  Search* search = static_cast<Search*>(state->Search);
  for (;;) {
    const char* name;
    bool link = false;
    struct stat info;
    std::string host;
    if (search->Dots < 2) {
      // The directory itself stands for "." and "..", as only its own
      // facts are ever read from them.
      name = search->Dots++ == 0 ? "." : "..";
      search->Matched = true;
      host = search->Host;
      if (stat(host.c_str(), &info) != 0) continue;
    } else {
      // A pattern that matched nothing is "file not found", as for Win32.
      if (search->Next == search->Names.size())
        return FailWith(search->Matched ? ERROR_NO_MORE_FILES : ERROR_FILE_NOT_FOUND);
      const auto& [foundName, foundType] = search->Names[search->Next++];
      name = foundName.c_str();
      if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
      if (!search->Pattern.empty() && !Matches(name, search->Pattern.c_str()))
        continue;
      host = search->Host + name;
      search->Matched = true;
      if (fstatat(dirfd(search->Directory), name, &info, 0) != 0) {
        // A link that leads nowhere is no entry, as under Wine.
        continue;
      }
      link = foundType == DT_LNK ||
             (foundType == DT_UNKNOWN && S_ISDIR(info.st_mode) && [&] {
               struct stat own;
               return lstat(host.c_str(), &own) == 0 && S_ISLNK(own.st_mode);
             }());
      // Sockets, pipes and devices are no files here.
      if (!S_ISDIR(info.st_mode) && !S_ISREG(info.st_mode)) continue;
    }
    DirEntry candidate;
    if (!FillEntry(state, host, name, info, link, &candidate)) return false;
    if (!Wanted(candidate.Attr, state->Mask)) continue;
    *entry = candidate;
    return true;
  }
}

// The directory that will hold `directory`: itself, or the nearest one
// above it that exists. Empty, with the error recorded, when there is none.
std::string ExistingDirectoryOf(const char* directory) {
  std::string host;
  if (!MapPath(directory, &host)) return std::string();
  struct stat info;
  while (stat(host.c_str(), &info) != 0) {
    if (!HostPathCaseBlind(&host)) {
      const std::size_t slash = host.rfind('/');
      if (slash == std::string::npos || host == "/") {
        FailWith(ERROR_PATH_NOT_FOUND);
        return std::string();
      }
      host = slash == 0 ? "/" : host.substr(0, slash);
    }
  }
  return host;
}

bool SpaceOf(const std::string& host, DriveSpace* space) {
  struct statvfs info;
  if (host.empty()) return false;
  if (statvfs(host.c_str(), &info) != 0) return FailWith(ErrorOf(errno, true));
  // Clusters of the file system's block size, in sectors of 512 bytes, as
  // Wine reports them.
  const std::uint64_t block = info.f_frsize != 0 ? info.f_frsize : info.f_bsize;
  const std::uint64_t clusters = static_cast<std::uint64_t>(info.f_bavail);
  space->AvailableClusters = static_cast<std::uint32_t>(
      clusters > 0xFFFFFFFFu ? 0xFFFFFFFFu : clusters);
  space->BytesPerSector = 512;
  space->SectorsPerCluster = static_cast<std::uint32_t>(block / 512 ? block / 512 : 1);
  return true;
}

int Rename(const std::string& from, const std::string& to, bool replace) {
  if (replace) return rename(from.c_str(), to.c_str());
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
    return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
  // A file system that cannot rename without replacing still links so.
  if (link(from.c_str(), to.c_str()) != 0) return -1;
  unlink(from.c_str());
  return 0;
}

// The program's answers to a failed rename: the platform's own numbers.
bool FailRename(int error) {
  if (error == EEXIST || error == ENOTEMPTY) return FailWith(ERROR_ALREADY_EXISTS);
  return FailWith(ErrorOf(error, true));
}

}  // namespace

int FileDescriptor(FileHandle file) { return Open(file)->Descriptor; }

std::uint16_t ErrorOfErrno(int error, bool missingIsPath) {
  return ErrorOf(error, missingIsPath);
}

bool FailWithError(std::uint32_t error) { return FailWith(error); }

bool FailMissingName(int error, const std::string& host) {
  return FailMissing(error, host);
}

FileTicks TicksOfTime(const struct timespec& time) { return TicksOf(time); }

bool MapProgramPath(const char* path, std::string* host) {
  if (!MapPath(path, host)) return false;
  if (access(host->c_str(), F_OK) != 0) HostPathCaseBlind(host);
  return true;
}

bool StatProgramPath(const char* path, struct stat* info, std::string* host) {
  if (WithHostPath(path, [&](const std::string& h) { return stat(h.c_str(), info); },
                   host))
    return true;
  return FailMissing(errno, *host);
}

std::uint8_t AttributesOfEntry(const std::string& host, const struct stat& info) {
  return AttributesOf(host, info);
}

// --- drives and directories ----------------------------------------------

int GetCurrentDrive() { return CurrentDriveNumber(); }

bool SetCurrentDrive(int drive) {
  if (FaultDue(FsCall::SetDrive)) return false;
  std::string root, host;
  if (!DriveHostRoot(drive, &root)) return FailWith(ERROR_INVALID_DRIVE);
  SetCurrentDriveNumber(drive);
  if (HostPathOf(DriveCurrentDirectory(drive), &host) && chdir(host.c_str()) != 0) {
    // Its directory has gone since: the drive is entered at its root.
    std::string top = "A:\\";
    top[0] = static_cast<char>('A' + drive - 1);
    SetDriveCurrentDirectory(drive, top);
    (void)chdir(root.c_str());
  }
  return true;
}

bool GetDriveDirectory(int drive, char* dest, std::size_t destSize) {
  if (destSize == 0) return FailWith(ERROR_INSUFFICIENT_BUFFER);
  dest[0] = '\0';
  if (drive == 0) drive = GetCurrentDrive();
  std::string root;
  if (!DriveHostRoot(drive, &root)) return FailWith(ERROR_INVALID_DRIVE);
  const std::string& path = DriveCurrentDirectory(drive);
  if (path.size() >= destSize) return FailWith(ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(dest, path.c_str(), path.size() + 1);
  return true;
}

bool ChangeDirectory(const char* path) {
  if (FaultDue(FsCall::ChangeDir)) return false;
  std::string full, host;
  if (!FullProgramPath(path, &full)) return FailWith(ERROR_PATH_NOT_FOUND);
  const int drive = full[0] - 'A' + 1;
  if (!HostPathOf(full, &host)) return false;
  struct stat info;
  if (stat(host.c_str(), &info) != 0 &&
      !(HostPathCaseBlind(&host) && stat(host.c_str(), &info) == 0))
    return FailWith(ERROR_PATH_NOT_FOUND);
  if (!S_ISDIR(info.st_mode)) return FailWith(ERROR_PATH_NOT_FOUND);
  if (full.size() > 3 && full.back() == '\\') full.pop_back();
  if (drive == GetCurrentDrive() && chdir(host.c_str()) != 0)
    return FailWith(ErrorOf(errno, true));
  SetDriveCurrentDirectory(drive, full);
  return true;
}

bool MakeDirectory(const char* path) {
  if (FaultDue(FsCall::MakeDir)) return false;
  std::string host;
  if (WithHostPath(path, [](const std::string& h) { return mkdir(h.c_str(), 0777); },
                   &host))
    return true;
  if (host.empty()) return false;  // the mapping has said why
  return FailWith(ErrorOf(errno, true));
}

bool RemoveEmptyDirectory(const char* path) {
  if (FaultDue(FsCall::RemoveDir)) return false;
  std::string host;
  if (WithHostPath(path, [](const std::string& h) { return rmdir(h.c_str()); }, &host))
    return true;
  return FailMissing(errno, host);
}

bool FindFirstEntry(const char* searchText, std::uint8_t mask,
                    FindState* state, DirEntry* entry) {
  state->Search = INVALID_HANDLE_VALUE;
  state->Mask = mask;
  state->Directory[0] = '\0';
  state->Formed = nullptr;
  state->FormedCount = 0;
  if (FaultDue(FsCall::FindFirst)) return false;
  const char* end = KeepSearchDirectory(searchText, state);
  if (end == nullptr) return FailWith(ERROR_PATH_NOT_FOUND);
  const std::string name(end);

  std::string host;
  if (!MapPath(state->Directory[0] != '\0' ? state->Directory : ".", &host)) return false;
  // A directory that is not there is a path not found, as for Win32.
  struct stat info;
  if (stat(host.c_str(), &info) != 0 &&
      !(HostPathCaseBlind(&host) && stat(host.c_str(), &info) == 0))
    return FailWith(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND
                                                        : ErrorOf(errno, true));
  if (!S_ISDIR(info.st_mode)) return FailWith(ERROR_PATH_NOT_FOUND);
  if (host.back() != '/') host += '/';

  auto* search = new Search;
  search->Host = host;
  state->Search = search;
  if (name == "." || name == "..") {
    // The directory's own entry: its facts alone.
    search->Dots = 1;
    search->Single = true;
    DirEntry own;
    if (!FillEntry(state, host, name.c_str(), info, false, &own)) return false;
    if (!Wanted(own.Attr, mask)) return FailWith(ERROR_FILE_NOT_FOUND);
    *entry = own;
    search->Dots = 2;
    return true;
  }
  if (!HasWildcard(name) && !name.empty()) {
    // One name: found as typed or in another case, as the only entry.
    std::string path = host + name;
    struct stat one, own;
    if (stat(path.c_str(), &one) != 0 &&
        !(HostPathCaseBlind(&path) && stat(path.c_str(), &one) == 0))
      return FailWith(ERROR_FILE_NOT_FOUND);
    const std::string found = path.substr(path.rfind('/') + 1);
    search->Single = true;
    search->Dots = 2;
    const bool link = lstat(path.c_str(), &own) == 0 && S_ISLNK(own.st_mode);
    DirEntry single;
    if (!FillEntry(state, path, found.c_str(), one, link, &single)) return false;
    if (!Wanted(single.Attr, mask)) return FailWith(ERROR_FILE_NOT_FOUND);
    *entry = single;
    return true;
  }
  search->Directory = opendir(host.c_str());
  if (search->Directory == nullptr) return FailMissing(errno, host);
  while (dirent* each = readdir(search->Directory))
    search->Names.emplace_back(each->d_name, each->d_type);
  std::sort(search->Names.begin(), search->Names.end());
  if (name != "*.*" && name != "*") {
    search->Pattern = name;
    search->Dots = 2;
  }
  return NextWanted(state, entry);
}

bool FindNextEntry(FindState* state, DirEntry* entry) {
  if (FaultDue(FsCall::FindNext)) return false;
  if (state->Search == INVALID_HANDLE_VALUE) return FailWith(ERROR_NO_MORE_FILES);
  if (static_cast<Search*>(state->Search)->Single) return FailWith(ERROR_NO_MORE_FILES);
  return NextWanted(state, entry);
}

void EndFind(FindState* state) {
  if (state->Search != INVALID_HANDLE_VALUE && state->Search != nullptr) {
    Search* search = static_cast<Search*>(state->Search);
    if (search->Directory != nullptr) closedir(search->Directory);
    delete search;
  }
  state->Search = INVALID_HANDLE_VALUE;
  FreeFormedNames(state);
}

// --- attributes, deletion, free space ---------------------------------------

bool GetFileAttributeByte(const char* path, std::uint8_t* attr) {
  if (FaultDue(FsCall::GetAttributes)) return false;
  struct stat info;
  std::string host;
  if (!WithHostPath(path, [&](const std::string& h) { return stat(h.c_str(), &info); },
                    &host))
    return FailMissing(errno, host);
  *attr = static_cast<std::uint8_t>(AttributesOf(host, info) & 0x37);
  return true;
}

bool SetFileAttributeByte(const char* path, std::uint8_t attr) {
  if (FaultDue(FsCall::SetAttributes)) return false;
  struct stat info;
  std::string host;
  if (!WithHostPath(path, [&](const std::string& h) { return stat(h.c_str(), &info); },
                    &host))
    return FailMissing(errno, host);
  // Read-only is the write permission, as Wine sets it: taken from
  // everyone, or given back to the owner and to whoever may read.
  if (!S_ISDIR(info.st_mode)) {
    mode_t mode = info.st_mode & 07777;
    if (attr & AttrReadOnly) {
      mode &= static_cast<mode_t>(~0222);
    } else if (!Writable(info)) {
      const mode_t mask = umask(0);
      umask(mask);
      mode |= (0600 | ((mode & 044) >> 1)) & ~mask;
    }
    if (mode != (info.st_mode & 07777) && chmod(host.c_str(), mode) != 0)
      return FailWith(ErrorOf(errno, false));
  }
  const std::uint8_t kept = attr & KeptInAttrib;
  if (kept != 0) {
    char value[8];
    const int length = std::snprintf(value, sizeof value, "0x%x", kept);
    if (setxattr(host.c_str(), DosAttribName, value, static_cast<std::size_t>(length), 0) != 0)
      return FailWith(ErrorOf(errno, false));
  } else if (removexattr(host.c_str(), DosAttribName) != 0 && errno != ENODATA &&
             errno != ENOTSUP) {
    return FailWith(ErrorOf(errno, false));
  }
  return true;
}

bool RemoveFile(const char* path) {
  if (FaultDue(FsCall::Delete)) return false;
  std::string host;
  struct stat info;
  if (!WithHostPath(path, [&](const std::string& h) { return stat(h.c_str(), &info); },
                    &host))
    return FailMissing(errno, host);
  // A read-only file and a directory cannot be deleted as files.
  if (S_ISDIR(info.st_mode) || !Writable(info)) return FailWith(ERROR_ACCESS_DENIED);
  if (unlink(host.c_str()) != 0) return FailMissing(errno, host);
  return true;
}

bool GetDriveSpace(int drive, DriveSpace* space) {
  if (FaultDue(FsCall::FreeSpace)) return false;
  if (drive == 0) drive = GetCurrentDrive();
  std::string root;
  if (!DriveHostRoot(drive, &root)) return FailWith(ERROR_INVALID_DRIVE);
  return SpaceOf(root, space);
}

bool GetFileSystemId(const char* baseDir, FileSystemId* id) {
  std::string host = ExistingDirectoryOf(baseDir);
  struct stat info;
  if (host.empty()) return false;
  if (stat(host.c_str(), &info) != 0) return FailWith(ERROR_PATH_NOT_FOUND);
  // Up to where the file system is mounted: the last directory above that
  // is still on its device.
  while (host != "/") {
    const std::size_t slash = host.rfind('/');
    const std::string parent = slash == 0 ? "/" : host.substr(0, slash);
    struct stat above;
    if (stat(parent.c_str(), &above) != 0 || above.st_dev != info.st_dev) break;
    host = parent;
  }
  std::string root;
  if (!ProgramPathOfHost(host, &root)) root = "Z:\\";
  if (root.size() == 2) root += '\\';
  std::snprintf(id->Root, sizeof id->Root, "%s", root.c_str());
  id->Serial = static_cast<std::uint32_t>(info.st_dev ^ (info.st_dev >> 32));
  return true;
}

bool GetDirectorySpace(const char* baseDir, DriveSpace* space) {
  if (FaultDue(FsCall::FreeSpace)) return false;
  return SpaceOf(ExistingDirectoryOf(baseDir), space);
}

// --- open files --------------------------------------------------------------

namespace {

// Opens an existing file for `access`; -1, with the error recorded, when
// it cannot be opened.
int OpenForAccess(const char* path, FileAccess access, std::string* host) {
  const int flags = access == FileAccess::Read    ? O_RDONLY
                    : access == FileAccess::Write ? O_WRONLY
                                                  : O_RDWR;
  int descriptor = -1;
  if (!WithHostPath(path, [&](const std::string& h) {
        descriptor = open(h.c_str(), flags | O_CLOEXEC);
        return descriptor < 0 ? -1 : 0;
      }, host)) {
    FailMissing(errno, *host);
    return -1;
  }
  return descriptor;
}

}  // namespace

FileHandle OpenExistingFile(const char* path, FileAccess access) {
  if (FaultDue(FsCall::Open)) return NoFile;
  std::string host;
  const int descriptor = OpenForAccess(path, access, &host);
  if (descriptor < 0) return NoFile;
  // A directory is no file to open, and a read-only file is not written,
  // also where Linux would let its owner or root write it.
  struct stat info;
  if (fstat(descriptor, &info) != 0 || S_ISDIR(info.st_mode) ||
      (access != FileAccess::Read && !Writable(info))) {
    close(descriptor);
    FailWith(ERROR_ACCESS_DENIED);
    return NoFile;
  }
  OpenFile* opened = new OpenFile{descriptor, host};
  opened->HasFacts = true;
  opened->Mode = info.st_mode & 07777;
  opened->WriteTime = info.st_mtim;
  return opened;
}

bool ProbeExistingFile(const char* path, FileAccess access) {
  if (FaultDue(FsCall::Open)) return false;
  std::string host;
  const int descriptor = OpenForAccess(path, access, &host);
  if (descriptor < 0) return false;
  // The open alone answers; a failed close loses nothing.
  CloseFileHandle(NewHandle(descriptor, host));
  return true;
}

FileHandle CreateTruncatedFile(const char* path) {
  if (FaultDue(FsCall::Create)) return NoFile;
  std::string host;
  if (!MapPath(path, &host)) return NoFile;
  std::string spelled = host;
  if (access(host.c_str(), F_OK) != 0 && HostPathCaseBlind(&spelled)) host = spelled;
  if (ReadOnlyFile(host)) {
    FailWith(ERROR_ACCESS_DENIED);
    return NoFile;
  }
  const int descriptor = open(host.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (descriptor < 0) {
    FailWith(ErrorOf(errno, true));
    return NoFile;
  }
  return NewHandle(descriptor, host);
}

FileHandle CreateNewFile(const char* path) {
  if (FaultDue(FsCall::Create)) return NoFile;
  // The name is made as given: the preview has paired names without regard
  // to case, so a new file's name has no other spelling there.
  std::string host;
  if (!MapPath(path, &host)) return NoFile;
  int descriptor = open(host.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (descriptor < 0 && errno == ENOENT && HostPathCaseBlind(&host))
    descriptor = open(host.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (descriptor < 0) {
    FailWith(errno == EEXIST ? ERROR_FILE_EXISTS : ErrorOf(errno, true));
    return NoFile;
  }
  return NewHandle(descriptor, host);
}

bool ReadFromFile(FileHandle file, void* buffer, std::uint32_t size,
                  std::uint32_t* done) {
  *done = 0;
  if (FaultDue(FsCall::Read)) return false;
  auto* bytes = static_cast<char*>(buffer);
  std::uint32_t got = 0;
  while (got < size) {
    const ssize_t n = read(Open(file)->Descriptor, bytes + got, size - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return FailWith(errno == EISDIR ? ERROR_ACCESS_DENIED : ERROR_READ_FAULT);
    }
    if (n == 0) break;
    got += static_cast<std::uint32_t>(n);
  }
  *done = got;
  return true;
}

bool WriteToFile(FileHandle file, const void* buffer, std::uint32_t size,
                 std::uint32_t* done) {
  *done = 0;
  if (FaultDue(FsCall::Write)) return false;
  const auto* bytes = static_cast<const char*>(buffer);
  std::uint32_t put = 0;
  while (put < size) {
    const ssize_t n = write(Open(file)->Descriptor, bytes + put, size - put);
    if (n < 0) {
      if (errno == EINTR) continue;
      *done = put;
      return FailWith(ErrorOf(errno, false));
    }
    put += static_cast<std::uint32_t>(n);
  }
  *done = put;
  return true;
}

bool CloseFileHandle(FileHandle file) {
  OpenFile* open = Open(file);
  const bool due = FaultDue(FsCall::Close);
  const int result = close(open->Descriptor);  // the handle is gone either way
  delete open;
  if (due) return false;
  return result == 0 ? true : FailWith(ErrorOf(errno, false));
}

bool RenameOpenFile(FileHandle file, const char* path, bool replace) {
  if (FaultDue(FsCall::Rename)) return false;
  std::string host;
  if (!MapPath(path, &host)) return false;
  if (Rename(Open(file)->Host, host, replace) != 0) return FailRename(errno);
  Open(file)->Host = host;
  return true;
}

bool MoveClosedFile(const char* from, const char* to, bool replace) {
  if (FaultDue(FsCall::Rename)) return false;
  std::string source, target;
  if (!MapPath(from, &source) || !MapPath(to, &target)) return false;
  std::string spelled = source;
  if (access(source.c_str(), F_OK) != 0 && HostPathCaseBlind(&spelled)) source = spelled;
  return Rename(source, target, replace) == 0 ? true : FailRename(errno);
}

bool GetFileDateTime(FileHandle file, PackedDateTime* time) {
  if (FaultDue(FsCall::GetTime)) return false;
  struct stat info;
  if (fstat(Open(file)->Descriptor, &info) != 0) return FailWith(ErrorOf(errno, false));
  const FileTicks ticks = TicksOf(info.st_mtim);
  FILETIME written;
  written.dwLowDateTime = static_cast<DWORD>(ticks);
  written.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  *time = PackFileTime(written);
  return true;
}

bool SetFileDateTime(FileHandle file, PackedDateTime time) {
  if (FaultDue(FsCall::SetTime)) return false;
  FILETIME written;
  if (!UnpackFileTime(time, &written)) return FailWith(ERROR_INVALID_PARAMETER);
  const struct timespec times[2] = {
      {0, UTIME_OMIT}, StampOf(Open(file), TicksOfFileTime(written))};
  return futimens(Open(file)->Descriptor, times) == 0 ? true
                                                     : FailWith(ErrorOf(errno, false));
}

bool SetFileWriteTime(FileHandle file, FileTicks time) {
  if (FaultDue(FsCall::SetTime)) return false;
  const struct timespec times[2] = {{0, UTIME_OMIT}, StampOf(Open(file), time)};
  return futimens(Open(file)->Descriptor, times) == 0 ? true
                                                     : FailWith(ErrorOf(errno, false));
}

bool KeepPermissions(FileHandle source, FileHandle copy) {
  OpenFile* from = Open(source);
  if (!from->HasFacts) {
    struct stat info;
    if (fstat(from->Descriptor, &info) != 0) return FailWith(ErrorOf(errno, false));
    from->HasFacts = true;
    from->Mode = info.st_mode & 07777;
    from->WriteTime = info.st_mtim;
  }
  // A new file has the mode the user's mask gives; most sources have it too.
  static const mode_t created = [] {
    const mode_t mask = umask(0);
    umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
  }();
  if (from->Mode != created && fchmod(Open(copy)->Descriptor, from->Mode) != 0)
    return FailWith(ErrorOf(errno, false));
  Open(copy)->HasSourceTime = true;
  Open(copy)->SourceTime = from->WriteTime;
  return true;
}

bool ReadDiskSpelling(const char* path, char* dest, std::size_t destSize) {
  std::string full, host, spelled;
  if (!FullProgramPath(path, &full)) return FailWith(ERROR_PATH_NOT_FOUND);
  if (!HostPathOf(full, &host)) return false;
  struct stat info;
  if (stat(host.c_str(), &info) != 0) {
    if (!HostPathCaseBlind(&host) || stat(host.c_str(), &info) != 0)
      return FailMissing(ENOENT, host);
    // The drive's part stays as typed; the rest as the disk spells it.
    std::string root;
    DriveHostRoot(full[0] - 'A' + 1, &root);
    const std::size_t skip = root == "/" ? 1 : root.size() + 1;
    full.resize(3);
    for (std::size_t i = skip; i < host.size(); ++i)
      full += host[i] == '/' ? '\\' : host[i];
  }
  // The drive letter as typed, as Win32 leaves it.
  if (path[0] != '\0' && path[1] == ':') full[0] = path[0];
  if (full.size() >= destSize) return FailWith(ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(dest, full.c_str(), full.size() + 1);
  return true;
}

bool TestFileExistence(const char* path, bool sharingTest) {
  if (FaultDue(FsCall::Exists)) return false;
  std::string host;
  struct stat info;
  if (!WithHostPath(path, [&](const std::string& h) { return stat(h.c_str(), &info); },
                    &host))
    return FailMissing(errno, host);
  if (S_ISDIR(info.st_mode)) return FailWith(ERROR_ACCESS_DENIED);
  if (!sharingTest) return true;
  // Linux keeps no sharing modes: a file that can be read passes.
  const int descriptor = open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return FailWith(ErrorOf(errno, false));
  close(descriptor);
  return true;
}

bool ReadEntryIdentity(const char* path, EntryIdentity* identity) {
  struct stat info;
  if (!WithHostPath(path, [&](const std::string& h) { return stat(h.c_str(), &info); }))
    return false;
  identity->Volume = static_cast<std::uint32_t>(info.st_dev ^ (info.st_dev >> 32));
  identity->Index = static_cast<std::uint64_t>(info.st_ino);
  return true;
}

bool ReadEntryIndex(const char* path, std::uint64_t* index) {
  EntryIdentity identity;
  if (!ReadEntryIdentity(path, &identity)) return false;
  *index = identity.Index;
  return true;
}

// --- packed date-times --------------------------------------------------------

PackedDateTime PackFileTime(const FILETIME& utc) {
  const struct timespec time = TimeOfTicks(TicksOfFileTime(utc));
  std::tm local{};
  if (localtime_r(&time.tv_sec, &local) == nullptr) return 0x00210000u;
  return JoinPackedDateTime({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                             local.tm_hour, local.tm_min, local.tm_sec});
}

bool UnpackFileTime(PackedDateTime packed, FILETIME* utc) {
  PackedFields fields;
  if (!SplitPackedDateTime(packed, &fields)) return false;
  std::tm local{};
  local.tm_year = fields.Year - 1900;
  local.tm_mon = fields.Month - 1;
  local.tm_mday = fields.Day;
  local.tm_hour = fields.Hours;
  local.tm_min = fields.Minutes;
  local.tm_sec = fields.Seconds;
  local.tm_isdst = -1;
  const time_t seconds = mktime(&local);
  if (seconds == static_cast<time_t>(-1)) return false;
  const FileTicks ticks = TicksOf({seconds, 0});
  utc->dwLowDateTime = static_cast<DWORD>(ticks);
  utc->dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  return true;
}
