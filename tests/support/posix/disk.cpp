/*
 * Carries out the tests' disk calls over POSIX. A program path is first turned into a Linux path
 * by UnixPath, where an empty result means the drive letter has no link, and the system call is
 * then made on that. Attributes are put together from the permission bits, the file type and an
 * extended attribute, and times pass through one pair of conversions between timespec and ticks
 * counted from 1601. Failures leave their reason in errno, which DiskError turns into text, so it
 * has to survive until the caller asks.
 */
#include "support/disk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// What Wine keeps of the attributes that have no permission bit.
constexpr char kDosAttrib[] = "user.DOSATTRIB";
// Only these bits pass to and from the extended attribute; read-only lives in the permission bits,
// and archive follows from the file type.
constexpr std::uint8_t kXattrBits = AttrHidden | AttrSystem;
// Seconds from 1601 to 1970, and ticks of 100 ns in a second.
constexpr std::int64_t kEpochSeconds = 11644473600;
constexpr std::int64_t kTicksPerSecond = 10000000;

// An empty WINEPREFIX counts as unset, and the prefix is then .wine in the home directory.
std::string PrefixDevices() {
  const char* prefix = std::getenv("WINEPREFIX");
  if (prefix && *prefix) return std::string(prefix) + "/dosdevices";
  const char* home = std::getenv("HOME");
  return std::string(home ? home : "") + "/.wine/dosdevices";
}

std::string DeviceLink(char letter) {
  // Setting bit 0x20 makes an ASCII letter lower case, 'Z' (0x5A) becoming 'z' (0x7A), which is
  // how the prefix names its links.
  char name[3] = {static_cast<char>(letter | 0x20), ':', '\0'};
  return PrefixDevices() + "/" + name;
}

// Bytes outside a to z pass unchanged whatever the locale, so accented letters match only when
// spelt alike.
char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// The entry of `dir` whose name equals `name` but for case, as Wine finds
// one that is not spelt as typed.
std::string FindNoCase(const std::string& dir, const std::string& name) {
  DIR* listing = opendir(dir.empty() ? "/" : dir.c_str());
  // With no listing or no match the name comes back as typed: a new file can then be created under
  // it, and a missing one is reported by the caller's own system call.
  if (!listing) return name;
  std::string found = name;
  while (dirent* entry = readdir(listing)) {
    if (UpperName(entry->d_name) == UpperName(name)) {
      found = entry->d_name;
      break;
    }
  }
  closedir(listing);
  return found;
}

// The Linux path of a program path: Z: is the root, other letters are the
// prefix's links; each name not found as spelt is looked up without regard
// to case. "" for a letter the prefix does not have.
std::string UnixPath(const std::string& path) {
  // A path without a drive letter is taken to be a Linux path already.
  if (path.size() < 2 || path[1] != ':') return path;
  char letter = AsciiUpper(path[0]);
  std::string root = "/";
  char target[4096];
  // readlink writes no terminator, so the text is taken by its length. Z: without a link still
  // means the root, while other letters fail with ENODEV.
  ssize_t length = readlink(DeviceLink(letter).c_str(), target, sizeof target - 1);
  if (length > 0) {
    root.assign(target, static_cast<std::size_t>(length));
  } else if (letter != 'Z') {
    errno = ENODEV;
    return {};
  }
  std::string unix = root;
  std::size_t at = 2;
  while (at < path.size()) {
    std::size_t next = path.find('\\', at);
    if (next == std::string::npos) next = path.size();
    std::string name = path.substr(at, next - at);
    at = next + 1;
    // Doubled and trailing backslashes give empty names, which are skipped.
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      // Steps up on the text alone: /tmp/a becomes /tmp, /tmp becomes /, and the root stays the
      // root.
      std::size_t slash = unix.find_last_of('/');
      unix = slash == 0 ? "/" : unix.substr(0, slash);
      continue;
    }
    if (unix.back() != '/') unix += '/';
    struct stat st;
    // The exact spelling is tried first, so that two names differing only in case stay apart.
    // lstat also finds a link whose target is gone.
    if (lstat((unix + name).c_str(), &st) != 0) name = FindNoCase(unix, name);
    unix += name;
  }
  return unix;
}

// Reads text such as "0x2". A missing attribute gives a length of -1 and so no bits, as does a
// value with anything but hex digits after the prefix. One byte of the buffer is held back for the
// terminator that strtoul needs.
std::uint8_t StoredBits(const std::string& unix) {
  char data[32];
  ssize_t length = getxattr(unix.c_str(), kDosAttrib, data, sizeof data - 1);
  if (length <= 2 || data[0] != '0' || data[1] != 'x') return 0;
  data[length] = '\0';
  char* end = nullptr;
  unsigned long bits = std::strtoul(data + 2, &end, 16);
  return *end ? 0 : static_cast<std::uint8_t>(bits & kXattrBits);
}

// Files are always shown with archive and directories never. Read-only means that nobody has write
// permission: 0444 is read-only, 0644 is not.
std::uint8_t AttrOf(const std::string& unix, const struct stat& st) {
  std::uint8_t attr = S_ISDIR(st.st_mode) ? 0 : AttrArchive;
  if (!(st.st_mode & 0222)) attr |= AttrReadOnly;
  return attr | StoredBits(unix);
}

// One second and 500 ns after the start of 1970 gives (1 + 11644473600) * 10000000 + 5 =
// 116444736010000005 ticks. Anything finer than 100 ns is dropped.
FileTicks TicksOf(const struct timespec& time) {
  return static_cast<FileTicks>((time.tv_sec + kEpochSeconds) * kTicksPerSecond +
                                time.tv_nsec / 100);
}

// The inverse of TicksOf: 116444736010000005 ticks give second 1 and 5 * 100 = 500 ns.
struct timespec TimespecOf(FileTicks ticks) {
  struct timespec time;
  std::int64_t all = static_cast<std::int64_t>(ticks);
  time.tv_sec = all / kTicksPerSecond - kEpochSeconds;
  time.tv_nsec = static_cast<long>(all % kTicksPerSecond) * 100;
  return time;
}

}  // namespace

std::string DiskError() { return std::strerror(errno); }

bool DiskMakeDir(const std::string& path) {
  std::string unix = UnixPath(path);
  return !unix.empty() && mkdir(unix.c_str(), 0777) == 0;
}

bool DiskRemoveDir(const std::string& path) {
  std::string unix = UnixPath(path);
  return !unix.empty() && rmdir(unix.c_str()) == 0;
}

bool DiskDeleteFile(const std::string& path) {
  std::string unix = UnixPath(path);
  return !unix.empty() && unlink(unix.c_str()) == 0;
}

bool DiskExists(const std::string& path, bool* directory) {
  std::string unix = UnixPath(path);
  struct stat st;
  // stat follows links, so a link to a directory counts as a directory and one without a target as
  // nothing there.
  if (unix.empty() || stat(unix.c_str(), &st) != 0) return false;
  if (directory) *directory = S_ISDIR(st.st_mode);
  return true;
}

bool DiskGetAttr(const std::string& path, std::uint8_t* attr) {
  std::string unix = UnixPath(path);
  struct stat st;
  if (unix.empty() || stat(unix.c_str(), &st) != 0) return false;
  *attr = AttrOf(unix, st);
  return true;
}

// As Wine sets them: read-only clears every write permission (a directory
// keeps its own), writable gives the owner's back and the others' where
// they may read; hidden and system go to the extended attribute, which goes
// when neither is set.
bool DiskSetAttr(const std::string& path, std::uint8_t attr) {
  std::string unix = UnixPath(path);
  struct stat st;
  if (unix.empty() || stat(unix.c_str(), &st) != 0) return false;
  mode_t mode = st.st_mode & 07777;
  if (!(attr & AttrReadOnly)) {
    // The umask can be read only by setting it, so it is put back at once.
    mode_t mask = umask(0);
    umask(mask);
    // Shifting the read bits right by one turns them into write bits. Mode 0444 with umask 022:
    // 0600 | 022 is 0622, the mask leaves 0600, and the file ends as 0644.
    mode |= (0600 | ((mode & 044) >> 1)) & ~mask;
  } else if (!S_ISDIR(st.st_mode)) {
    mode &= ~0222;
  }
  if (chmod(unix.c_str(), mode) != 0) return false;
  std::uint8_t stored = attr & kXattrBits;
  if (!stored) {
    // An attribute that was not there to begin with (ENODATA) is as good as removed.
    return removexattr(unix.c_str(), kDosAttrib) == 0 || errno == ENODATA;
  }
  char text[8];
  int length = std::snprintf(text, sizeof text, "0x%x", stored);
  return setxattr(unix.c_str(), kDosAttrib, text, static_cast<std::size_t>(length), 0) == 0;
}

bool DiskGetMode(const std::string& path, unsigned* mode) {
  std::string unix = UnixPath(path);
  struct stat st;
  if (unix.empty() || stat(unix.c_str(), &st) != 0) return false;
  *mode = st.st_mode & 07777;
  return true;
}

bool DiskSetMode(const std::string& path, unsigned mode) {
  std::string unix = UnixPath(path);
  return !unix.empty() && chmod(unix.c_str(), static_cast<mode_t>(mode)) == 0;
}

bool DiskSetWriteTime(const std::string& path, FileTicks utc) {
  std::string unix = UnixPath(path);
  // UTIME_OMIT leaves the access time as it is; only the second entry, the write time, is set.
  struct timespec times[2] = {{0, UTIME_OMIT}, TimespecOf(utc)};
  return !unix.empty() && utimensat(AT_FDCWD, unix.c_str(), times, 0) == 0;
}

bool DiskGetWriteTime(const std::string& path, FileTicks* utc) {
  std::string unix = UnixPath(path);
  struct stat st;
  if (unix.empty() || stat(unix.c_str(), &st) != 0) return false;
  *utc = TicksOf(st.st_mtim);
  return true;
}

bool DiskWriteFile(const std::string& path, const std::string& content,
                   std::uint64_t size) {
  std::string unix = UnixPath(path);
  if (unix.empty()) return false;
  int file = open(unix.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (file < 0) return false;
  bool ok = content.empty() ||
            write(file, content.data(), content.size()) ==
                static_cast<ssize_t>(content.size());
  // ftruncate adds the zeros without writing them, which is what keeps a large file sparse. A size
  // below the content's length changes nothing.
  if (ok && size > content.size()) ok = ftruncate(file, static_cast<off_t>(size)) == 0;
  // close may overwrite errno, and DiskError must still tell why the write failed.
  int error = errno;
  close(file);
  errno = error;
  return ok;
}

bool DiskReadFile(const std::string& path, std::string* content) {
  std::string unix = UnixPath(path);
  if (unix.empty()) return false;
  int file = open(unix.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) return false;
  // The caller's text is untouched when the file cannot be opened; after a failed read it holds
  // what came before the failure.
  content->clear();
  char block[16384];
  ssize_t got = 0;
  while ((got = read(file, block, sizeof block)) > 0)
    content->append(block, static_cast<std::size_t>(got));
  int error = errno;
  close(file);
  errno = error;
  // The loop ends with 0 at the end of the file and with -1 on an error.
  return got == 0;
}

bool DiskPatchFile(const std::string& path, const std::string& bytes) {
  std::string unix = UnixPath(path);
  if (unix.empty()) return false;
  // Without O_CREAT the file must exist already, and without O_TRUNC the bytes beyond the patch
  // stay.
  int file = open(unix.c_str(), O_WRONLY | O_CLOEXEC);
  if (file < 0) return false;
  bool ok = write(file, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  int error = errno;
  close(file);
  errno = error;
  return ok;
}

bool DiskList(const std::string& dir, std::vector<DiskEntry>* entries) {
  entries->clear();
  std::string unix = UnixPath(dir);
  DIR* listing = unix.empty() ? nullptr : opendir(unix.c_str());
  if (!listing) return false;
  if (unix.back() != '/') unix += '/';
  while (dirent* found = readdir(listing)) {
    if (!std::strcmp(found->d_name, ".") || !std::strcmp(found->d_name, "..")) continue;
    std::string full = unix + found->d_name;
    struct stat st;
    // An entry that went away since it was listed, or a link without a target, is left out and
    // does not fail the listing.
    if (stat(full.c_str(), &st) != 0) continue;
    DiskEntry entry;
    entry.name = found->d_name;
    entry.directory = S_ISDIR(st.st_mode);
    entry.attr = AttrOf(full, st);
    entry.writeTime = TicksOf(st.st_mtim);
    // Linux gives a directory a size of its own, which is shown as 0 here.
    entry.size = entry.directory ? 0 : static_cast<std::uint64_t>(st.st_size);
    entries->push_back(std::move(entry));
  }
  closedir(listing);
  return true;
}

bool DiskFreeSpace(const std::string& root, std::uint32_t* clusterSize,
                   std::uint64_t* freeClusters, std::uint64_t* totalClusters) {
  std::string unix = UnixPath(root);
  // The block counts come in units of f_frsize, so that is the cluster size, with f_bsize standing
  // in when it is zero. f_bavail leaves out the blocks reserved for the superuser.
  struct statvfs figures;
  if (unix.empty() || statvfs(unix.c_str(), &figures) != 0) return false;
  *clusterSize = static_cast<std::uint32_t>(figures.f_frsize ? figures.f_frsize
                                                             : figures.f_bsize);
  *freeClusters = figures.f_bavail;
  *totalClusters = figures.f_blocks;
  return true;
}

namespace {

// struct tm counts years from 1900 and months from 0, so March 2024 becomes 124 and 2.
struct tm PartsOf(const SYSTEMTIME& time) {
  struct tm parts{};
  parts.tm_year = time.wYear - 1900;
  parts.tm_mon = time.wMonth - 1;
  parts.tm_mday = time.wDay;
  parts.tm_hour = time.wHour;
  parts.tm_min = time.wMinute;
  parts.tm_sec = time.wSecond;
  // A negative value has mktime work out for itself whether summer time holds on that date.
  parts.tm_isdst = -1;
  return parts;
}

}  // namespace

bool LocalToTicks(const SYSTEMTIME& local, FileTicks* utc) {
  struct tm parts = PartsOf(local);
  time_t seconds = mktime(&parts);
  // mktime rolls an impossible date over, 30 February 2023 becoming 2 March, so a changed day or
  // month shows that the date was bad.
  if (seconds == static_cast<time_t>(-1) || parts.tm_mday != local.wDay ||
      parts.tm_mon != local.wMonth - 1)
    return false;
  *utc = TicksOf({seconds, static_cast<long>(local.wMilliseconds) * 1000000});
  return true;
}

SYSTEMTIME TicksToLocal(FileTicks utc) {
  struct timespec time = TimespecOf(utc);
  struct tm parts{};
  localtime_r(&time.tv_sec, &parts);
  SYSTEMTIME local{};
  local.wYear = static_cast<WORD>(parts.tm_year + 1900);
  local.wMonth = static_cast<WORD>(parts.tm_mon + 1);
  local.wDayOfWeek = static_cast<WORD>(parts.tm_wday);
  local.wDay = static_cast<WORD>(parts.tm_mday);
  local.wHour = static_cast<WORD>(parts.tm_hour);
  local.wMinute = static_cast<WORD>(parts.tm_min);
  local.wSecond = static_cast<WORD>(parts.tm_sec);
  // Ticks below a millisecond are lost here, so a time taken through local form and back may come
  // out slightly earlier.
  local.wMilliseconds = static_cast<WORD>(time.tv_nsec / 1000000);
  return local;
}

bool UtcToTicks(const SYSTEMTIME& utc, FileTicks* ticks) {
  struct tm parts = PartsOf(utc);
  // timegm reads the parts as UTC, so the machine's time zone plays no part.
  time_t seconds = timegm(&parts);
  if (seconds == static_cast<time_t>(-1)) return false;
  *ticks = TicksOf({seconds, static_cast<long>(utc.wMilliseconds) * 1000000});
  return true;
}

FileTicks DiskNow() {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return TicksOf(now);
}

std::string DiskScratchParent() { return "Z:\\tmp"; }

std::uint32_t TestProcessId() { return static_cast<std::uint32_t>(getpid()); }

std::string UpperName(std::string text) {
  for (char& c : text) c = AsciiUpper(c);
  return text;
}

// Brings the result down to -1, 0 or 1; names that differ only in case are equal.
int CompareDiskNames(const std::string& a, const std::string& b) {
  int order = UpperName(a).compare(UpperName(b));
  return order < 0 ? -1 : order > 0;
}

bool DiskMapDrive(char letter, const std::string& directory, std::string* error) {
  std::string link = DeviceLink(letter);
  std::string target = UnixPath(directory);
  // The prefix and its dosdevices may exist already, so these results are not looked at; without
  // the directories symlink itself fails.
  mkdir(PrefixDevices().substr(0, PrefixDevices().rfind('/')).c_str(), 0777);
  mkdir(PrefixDevices().c_str(), 0777);
  // symlink never replaces an existing name, and that is how a letter in use is noticed.
  if (target.empty() || symlink(target.c_str(), link.c_str()) != 0) {
    *error = errno == EEXIST ? "drive " + std::string(1, letter) + ": is already in use"
                             : "cannot map " + link + ": " + DiskError();
    return false;
  }
  return true;
}

bool DiskUnmapDrive(char letter, const std::string&) {
  // Removes only the link; the directory it points to stays.
  return unlink(DeviceLink(letter).c_str()) == 0;
}
