/*
 * Translates between drive-letter paths and Linux paths through one table of drives shared by the
 * whole process. The table is filled on first use from the Wine prefix's links and the working
 * directory, and the drive accessors load it before touching it. A program path goes through
 * FullProgramPath, which makes it absolute from the current drive and directories, then through
 * HostPathOf, which puts the drive's Linux root in front. HostPathCaseBlind can then correct the
 * spelling against the disk, and ProgramPathOfHost goes the other way. The table has no lock.
 */
#include "services/posix/hostpaths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/platform.h"
#include "services/fscommon.h"
#include "services/posix/utf8.h"

namespace {

constexpr int DriveCount = 26;

// The arrays are indexed by drive number, 1 for A to 26 for Z; slot 0 stays unused, and 0 can mean
// "no drive".
struct Drives {
  bool Loaded = false;
  std::string Prefix;
  std::string Root[DriveCount + 1];  // empty: not mapped
  std::string Link[DriveCount + 1];  // what the letter's link said then
  int Current = 0;
  std::string Directory[DriveCount + 1];
};
Drives drives;

std::string PrefixDirectory() {
  if (const char* prefix = std::getenv("WINEPREFIX"); prefix && *prefix)
    return prefix;
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::string(home) + "/.wine";
  return std::string();
}

std::string RealDirectory(const std::string& path) {
  char resolved[PATH_MAX];
  // Resolving gives a path without symbolic links, ".." or a trailing slash, the form that the
  // prefix comparison in Inside relies on.
  if (realpath(path.c_str(), resolved) == nullptr) return std::string();
  struct stat info;
  if (stat(resolved, &info) != 0 || !S_ISDIR(info.st_mode)) return std::string();
  return resolved;
}

char Letter(int drive) { return static_cast<char>('A' + drive - 1); }

// Reads a letter's link again when it says otherwise than it did: Wine
// follows links made or removed while a program runs, and so do we. One
// readlink; Z: is always the root and costs nothing.
void RefreshDrive(int drive) {
  if (drive == DriveCount || drives.Prefix.empty()) return;
  std::string link = drives.Prefix + "/dosdevices/";
  link += static_cast<char>('a' + drive - 1);
  link += ':';
  char target[PATH_MAX];
  const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
  // readlink writes no terminator, so its length bounds the text. A failed read becomes an empty
  // string, which unmaps the letter.
  const std::string said = length > 0 ? std::string(target, static_cast<std::size_t>(length))
                                      : std::string();
  if (said == drives.Link[drive] && drives.Loaded) return;
  drives.Link[drive] = said;
  // The link's own path is resolved, not its text, so a relative target counts from dosdevices and
  // not from the working directory.
  drives.Root[drive] = said.empty() ? std::string() : RealDirectory(link);
}

void LoadDrives() {
  if (drives.Loaded) return;
  drives.Prefix = PrefixDirectory();
  drives.Root[DriveCount] = "/";
  for (int drive = 1; drive < DriveCount; ++drive) RefreshDrive(drive);
  // Set before ProgramPathOfHost is called below, since that calls LoadDrives again and would
  // otherwise recurse without end.
  drives.Loaded = true;
  char here[PATH_MAX];
  std::string current;
  if (getcwd(here, sizeof here) != nullptr &&
      ProgramPathOfHost(here, &current)) {
    drives.Current = current[0] - 'A' + 1;
    drives.Directory[drives.Current] = current;
  } else {
    // Without a working directory the program starts on Z:, whose directory is filled in as "Z:\"
    // when first asked for.
    drives.Current = DriveCount;
  }
}

std::string DriveRootPath(int drive) {
  std::string root = "A:\\";
  root[0] = Letter(drive);
  return root;
}

// Whether `path` lies in directory `root` (itself or below it).
bool Inside(const std::string& path, const std::string& root) {
  if (root == "/") return path[0] == '/';
  // The character after the prefix must be a slash: "/home/al" holds "/home/al/x" but not
  // "/home/alice".
  return path.compare(0, root.size(), root) == 0 &&
         (path.size() == root.size() || path[root.size()] == '/');
}

}  // namespace

bool DriveHostRoot(int drive, std::string* root) {
  LoadDrives();
  if (drive < 1 || drive > DriveCount) return false;
  RefreshDrive(drive);
  if (drives.Root[drive].empty()) return false;
  *root = drives.Root[drive];
  return true;
}

int CurrentDriveNumber() {
  LoadDrives();
  return drives.Current;
}

void SetCurrentDriveNumber(int drive) {
  LoadDrives();
  drives.Current = drive;
}

// The reference points into the shared table, so a later SetDriveCurrentDirectory for the same
// drive changes what it shows.
const std::string& DriveCurrentDirectory(int drive) {
  LoadDrives();
  std::string& directory = drives.Directory[drive];
  if (directory.empty()) directory = DriveRootPath(drive);
  return directory;
}

void SetDriveCurrentDirectory(int drive, const std::string& path) {
  LoadDrives();
  drives.Directory[drive] = path;
}

// With "C:\work" current on C:, "c:a.txt" becomes "C:\work\a.txt", while "c:\a.txt" ignores that
// directory. *full is written only on success.
bool FullProgramPath(const char* path, std::string* full) {
  std::string text(path);
  for (char& c : text)
    if (c == '/') c = '\\';
  int drive = 0;
  std::string rest;
  if (text.size() >= 2 && text[1] == ':') {
    char letter = text[0];
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    if (letter < 'A' || letter > 'Z') return false;
    drive = letter - 'A' + 1;
    rest = text.substr(2);
    if (rest.empty())
      rest = DriveCurrentDirectory(drive).substr(2);
    else if (rest[0] != '\\')
      rest = DriveCurrentDirectory(drive).substr(2) + "\\" + rest;
  } else if (text.compare(0, 2, "\\\\") == 0) {
    return false;  // no network paths here
  } else {
    drive = CurrentDriveNumber();
    rest = text.empty() || text[0] == '\\'
               ? text
               : DriveCurrentDirectory(drive).substr(2) + "\\" + text;
  }
  // Components, with "." and ".." applied; ".." above the root stays there.
  std::vector<std::string> parts;
  std::size_t start = 0;
  // Splitting loses a final backslash, so it is remembered here and put back unless only the root
  // is left.
  const bool trailing = rest.size() > 1 && rest.back() == '\\';
  while (start <= rest.size()) {
    std::size_t end = rest.find('\\', start);
    if (end == std::string::npos) end = rest.size();
    std::string part = rest.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      // Empty components are dropped, which also absorbs the doubled backslash made by joining a
      // name to a root directory such as "C:\".
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string result = DriveRootPath(drive);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) result += '\\';
    result += parts[i];
  }
  if (trailing && !parts.empty()) result += '\\';
  // A length equal to MAX_PATH is refused too, leaving room for a terminating null.
  if (result.size() >= static_cast<std::size_t>(MAX_PATH)) return false;
  *full = result;
  return true;
}

bool HostPathOf(const std::string& full, std::string* host) {
  std::string root;
  // The letter must be a capital, as FullProgramPath makes it: 'c' would give 35, which
  // DriveHostRoot rejects.
  if (full.size() < 3 || !DriveHostRoot(full[0] - 'A' + 1, &root)) {
    StoreExtendedError(ERROR_INVALID_DRIVE);
    return false;
  }
  *host = root;
  if (host->back() != '/') *host += '/';
  for (std::size_t i = 3; i < full.size(); ++i)
    *host += full[i] == '\\' ? '/' : full[i];
  return true;
}

bool HostPathCaseBlind(std::string* host) {
  std::string done = "/";
  bool replaced = false;
  std::size_t start = 1;
  while (start < host->size()) {
    std::size_t end = host->find('/', start);
    if (end == std::string::npos) end = host->size();
    std::string part = host->substr(start, end - start);
    std::string candidate = done + part;
    struct stat info;
    // lstat does not follow links, so a dangling link still counts as present under its typed
    // name.
    if (!part.empty() && lstat(candidate.c_str(), &info) != 0) {
      // The directory searched is built from components already corrected, so a wrong case higher
      // up does not hide what lies below.
      DIR* dir = opendir(done.c_str());
      if (dir == nullptr) return false;
      bool found = false;
      while (dirent* entry = readdir(dir)) {
        if (SameNameIgnoringCase(entry->d_name, std::strlen(entry->d_name),
                                 part.data(), part.size())) {
          // Copied before closedir, which ends the life of the entry.
          part = entry->d_name;
          found = true;
          break;
        }
      }
      closedir(dir);
      if (!found) {
        // What is missing stays as typed.
        done += host->substr(start);
        break;
      }
      replaced = true;
    }
    done += part;
    if (end < host->size()) done += '/';
    start = end + 1;
  }
  if (replaced) *host = done;
  return replaced;
}

bool ProgramPathOfHost(const std::string& host, std::string* path) {
  if (host.empty() || host[0] != '/') return false;
  LoadDrives();
  int best = 0;
  for (int drive = 1; drive <= DriveCount; ++drive) {
    const std::string& root = drives.Root[drive];
    if (root.empty() || !Inside(host, root)) continue;
    // Strictly longer, so on equal roots the earlier letter stays. With C: on "/home/u/c" and Z:
    // on "/", "/home/u/c/x" becomes "C:\x".
    if (best == 0 || root.size() > drives.Root[best].size()) best = drive;
  }
  if (best == 0) return false;
  const std::string& root = drives.Root[best];
  std::string result = DriveRootPath(best);
  // Skips the root and its slash; when host is the root itself this lies past the end and the bare
  // "C:\" form remains.
  std::size_t from = root == "/" ? 1 : root.size() + 1;
  for (std::size_t i = from; i < host.size(); ++i)
    result += host[i] == '/' ? '\\' : host[i];
  while (result.size() > 3 && result.back() == '\\') result.pop_back();
  *path = result;
  return true;
}
