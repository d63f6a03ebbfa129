#include "services/paths.h"

#include <cstring>

#include "core/eventlog.h"
#include "resources/resource.h"
#include "services/filesystem.h"
#include "services/messages.h"
#include "services/namecase.h"
#include "services/textcopy.h"

namespace {

// True when the text ends in a backslash. Texts are UTF-8, where no byte
// of a longer character is a backslash, so bytes can be looked at alone.
bool EndsInBackslash(const char* text, std::size_t length) {
  return length != 0 && text[length - 1] == '\\';
}

}  // namespace

bool JoinPath(char* dest, std::size_t destSize, const char* dir,
              const char* subDir, const char* name) {
  if (dest == nullptr || destSize == 0) return false;
  if (dir == nullptr) dir = "";
  if (subDir == nullptr) subDir = "";
  if (name == nullptr) name = "";

  // Measure the whole result before writing, so nothing is cut and dest may
  // be dir itself.
  const std::size_t dirLength = std::strlen(dir);
  const std::size_t subLength = std::strlen(subDir);
  const std::size_t nameLength = std::strlen(name);
  std::size_t length = dirLength;
  bool lastIsBackslash = EndsInBackslash(dir, dirLength);
  bool subSeparator = false;
  bool nameSeparator = false;
  if (subLength > 0) {
    subSeparator = length > 0 && !lastIsBackslash && subDir[0] != '\\';
    length += (subSeparator ? 1 : 0) + subLength;
    lastIsBackslash = EndsInBackslash(subDir, subLength);
  }
  if (nameLength > 0) {
    nameSeparator = length > 0 && !lastIsBackslash && name[0] != '\\';
    length += (nameSeparator ? 1 : 0) + nameLength;
  }
  if (length >= destSize) {
    dest[0] = '\0';
    return false;
  }

  if (dest != dir) std::memmove(dest, dir, dirLength);
  std::size_t at = dirLength;
  if (subLength > 0) {
    if (subSeparator) dest[at++] = '\\';
    std::memmove(dest + at, subDir, subLength);
    at += subLength;
  }
  if (nameLength > 0) {
    if (nameSeparator) dest[at++] = '\\';
    std::memmove(dest + at, name, nameLength);
    at += nameLength;
  }
  dest[at] = '\0';
  return true;
}

namespace {

// The position of the last backslash of text, or nullptr when it has none.
char* LastBackslash(char* text) { return std::strrchr(text, '\\'); }

// Cuts the last component of a path, backslash included: c:\a\b -> c:\a,
// c:\a -> c:. A drive alone ("c:") stays as it is.
void RemoveLastComponent(char* path) {
  char* last = LastBackslash(path);
  if (last != nullptr) *last = '\0';
}

bool AppendText(char* dest, std::size_t destSize, const char* text) {
  const std::size_t used = std::strlen(dest);
  const std::size_t length = std::strlen(text);
  if (used + length >= destSize) {
    dest[0] = '\0';
    return false;
  }
  std::memmove(dest + used, text, length + 1);
  return true;
}

// The current directory of the drive named by `letter`, with the letter as
// the caller wrote it: d: -> d:\WORK. A drive whose directory cannot be read
// is taken at its root; a later test of the path reports the drive.
bool StartAtDriveDirectory(char* dest, std::size_t destSize, char letter,
                           bool* atRoot) {
  const char drive[] = {letter, ':', '\\', '\0'};
  char current[MAX_PATH];
  const bool isLetter = (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
  if (!isLetter ||
      !GetDriveDirectory(DriveNumber(drive, 1), current, sizeof current) ||
      std::strlen(current) < 3) {
    CopyWhole(current, drive);
  }
  *atRoot = IsRootDirectory(current);
  return CopyWhole(dest, destSize, drive) &&
         AppendText(dest, destSize, current + sizeof drive - 1);
}

}  // namespace

bool MakeFullPath(char* dest, std::size_t destSize, const char* path,
                  const char* currentDir) {
  if (dest == nullptr || destSize == 0) return false;
  if (path == nullptr) path = "";
  if (currentDir == nullptr) currentDir = "";
  const std::size_t pathLength = std::strlen(path);

  bool fits = true;
  if (path[0] == '\\') {
    const char drive[] = {currentDir[0], currentDir[0] != '\0' ? currentDir[1] : '\0', '\0'};
    fits = CopyWhole(dest, destSize, drive) && AppendText(dest, destSize, path);
  } else if (pathLength >= 2 && path[1] == ':') {
    if (path[2] == '\\') {
      fits = CopyWhole(dest, destSize, path);
    } else {
      bool atRoot = false;
      fits = StartAtDriveDirectory(dest, destSize, path[0], &atRoot);
      if (fits && pathLength > 2) {
        fits = (atRoot || AppendText(dest, destSize, "\\")) &&
               AppendText(dest, destSize, path + 2);
      }
    }
  } else if (path[0] == '.') {
    fits = CopyWhole(dest, destSize, currentDir);
    if (fits && IsRootDirectory(dest)) dest[2] = '\0';
    if (fits && path[1] == '.') {
      const char* rest = path;
      while (std::strncmp(rest, "..\\", 3) == 0) {
        RemoveLastComponent(dest);
        rest += 3;
      }
      if (std::strcmp(rest, "..") == 0) {
        RemoveLastComponent(dest);
      } else if (rest[0] != '\0') {
        fits = JoinPath(dest, destSize, dest, "", rest);
      }
    } else if (fits && pathLength > 2 && path[1] == '\\') {
      fits = AppendText(dest, destSize, path + 1);
    }
  } else {
    fits = JoinPath(dest, destSize, currentDir, "", path);
  }
  if (!fits) return false;

  // A drive alone gets its root; any other path loses a trailing backslash.
  const std::size_t length = std::strlen(dest);
  if (length == 2) return AppendText(dest, destSize, "\\");
  if (length > 3 && EndsInBackslash(dest, length)) dest[length - 1] = '\0';
  return true;
}

bool ParentDirectory(const char* path, char* dest, std::size_t destSize) {
  if (dest == nullptr || destSize == 0) return false;
  if (path == nullptr || !CopyWhole(dest, destSize, path)) return false;
  RemoveLastComponent(dest);
  if (std::strlen(dest) < 3) return AppendText(dest, destSize, "\\");
  return true;
}

bool IsRootDirectory(const char* path) {
  return path != nullptr && std::strlen(path) == 3 && path[1] == ':' &&
         path[2] == '\\';
}

int DriveNumber(const char* path, int base) {
  char letter[] = {path != nullptr ? path[0] : '\0', '\0'};
  UpperCaseChars(letter, 1);
  return letter[0] - 'A' + base;
}

Result TestDrive(HWND owner, int drive, int currentDrive) {
  // Reading the drive back is what tells whether it exists.
  const bool found = SetCurrentDrive(drive) && GetCurrentDrive() == drive;
  SetCurrentDrive(currentDrive);
  if (found) return ResultOk;
  const char letter[] = {static_cast<char>('A' + drive - 1), '\0'};
  ShowMessageBox(owner, IDS_ERR_NO_DRIVE, letter, nullptr, MessageShortenText1,
                 MB_OK | MB_ICONINFORMATION);
  return ResultNoDrive;
}

Result TestDirectory(HWND owner, const char* path) {
  if (path == nullptr) path = "";
  const int drive = DriveNumber(path, 1);
  const Result driveFound = TestDrive(owner, drive, GetCurrentDrive());
  if (driveFound != ResultOk) return driveFound;

  // The drive's own current directory, to put back whatever the outcome.
  char saved[MAX_PATH];
  while (!GetDriveDirectory(drive, saved, sizeof saved)) {
    if (ReportDriveError(owner, path).result != ResultRetry) return ResultDriveError;
  }
  while (!ChangeDirectory(path)) {
    if (ReportDriveError(owner, path).result != ResultRetry) return ResultNoDir;
  }
  ChangeDirectory(saved);
  return ResultDirExists;
}

namespace {

Result ReportNotCreated(HWND owner, const char* path) {
  ShowMessageBox(owner, IDS_ERR_CREATE_DIR, path, nullptr, MessageShortenText1,
                 MB_OK | MB_ICONEXCLAMATION);
  return ResultDriveError;
}

// Makes one level of `path` when it is missing, and says so in *made;
// failures name the whole path.
Result CreateLevel(HWND owner, const char* level, const char* path,
                   bool* made) {
  const Result found = TestDirectory(owner, level);
  if (found == ResultDriveError || found == ResultNoDrive) return ResultDriveError;
  if (found != ResultNoDir) return ResultOk;
  while (!MakeDirectory(level)) {
    if (ReportDriveError(owner, path).result != ResultRetry) {
      return ReportNotCreated(owner, path);
    }
  }
  *made = true;
  return ResultOk;
}

}  // namespace

Result CreateDirectoryPath(HWND owner, const char* path) {
  if (path == nullptr) path = "";
  char level[MAX_PATH];
  if (!CopyWhole(level, path)) return ReportNotCreated(owner, path);

  // Each level from the top: c:\a\b\c gives c:\a, c:\a\b, then the whole
  // path. The backslash after the colon is the first and starts no level.
  int backslashes = 0;
  bool created = false;
  for (char* p = level; *p != '\0'; ++p) {
    if (*p != '\\' || ++backslashes < 2) continue;
    *p = '\0';
    const Result result = CreateLevel(owner, level, path, &created);
    *p = '\\';
    if (result != ResultOk) return result;
  }
  const Result result = CreateLevel(owner, level, path, &created);
  if (result != ResultOk) return result;

  // The log records a directory the program made, not one that was there.
  if (created) OfferLogEvent(owner, EventSubDirCreated, LogArg(path));
  return ResultOk;
}

Result FileExists(const char* name) {
  return name != nullptr && TestFileExistence(name, false) ? ResultOk : ResultFileMissing;
}

bool ChangeToDirectory(const char* path) {
  if (path == nullptr) return false;
  const bool directorySet = ChangeDirectory(path);
  const bool driveSet = SetCurrentDrive(DriveNumber(path, 1));
  return directorySet && driveSet;
}

void ResolvePathSpelling(const char* typed, char* dest, std::size_t destSize) {
  const std::size_t length = std::strlen(typed);
  char head[MAX_PATH];
  if (length >= sizeof head || length >= destSize) {
    dest[0] = '\0';
    return;
  }
  // From the whole path back to the root, component by component; a root
  // keeps its backslash.
  std::size_t cut = length;
  for (;;) {
    std::memcpy(head, typed, cut);
    head[cut] = '\0';
    const bool got = ReadDiskSpelling(head, dest, destSize);
    const char* rest = typed + cut;
    if (*rest == '\\') ++rest;
    if (got && JoinPath(dest, destSize, dest, "", rest)) break;
    std::size_t previous = cut;
    while (previous > 0 && (previous >= cut || typed[previous] != '\\')) --previous;
    if (previous == 0) {
      std::memcpy(dest, typed, length + 1);
      break;
    }
    const std::size_t next = previous == 2 ? 3 : previous;
    if (next >= cut) {
      std::memcpy(dest, typed, length + 1);
      break;
    }
    cut = next;
  }
  UpperCaseChars(dest, 1);  // the drive letter
}


Result TestBaseDirsApart(const char* dir1, const char* dir2) {
  char full[2][MAX_PATH];
  const char* typed[2] = {dir1, dir2};
  std::size_t length[2];
  for (int side = 0; side < 2; ++side) {
    ResolvePathSpelling(typed[side], full[side], sizeof full[side]);
    // One that cannot be resolved is compared as typed.
    if (full[side][0] == '\0' && std::strlen(typed[side]) < sizeof full[side])
      std::strcpy(full[side], typed[side]);
    length[side] = std::strlen(full[side]);
    // c:\data\ is c:\data; a root keeps its backslash.
    if (length[side] > 3 && EndsInBackslash(full[side], length[side]))
      full[side][--length[side]] = '\0';
  }
  const int shorter = length[0] <= length[1] ? 0 : 1;
  const std::size_t n = length[shorter];
  const char* longer = full[1 - shorter];
  if (n == 0 || !SamePrefixIgnoringCase(full[shorter], longer, n))
    return ResultOk;
  // Inside only where the longer one goes on at a backslash (or the shorter
  // is a root, which ends in one).
  const char next = longer[n];
  if (next == '\0' || next == '\\' || full[shorter][n - 1] == '\\')
    return IDS_ERR_BASE_DIRS_OVERLAP;
  return ResultOk;
}
