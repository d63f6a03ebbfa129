/*
 * Measures the destination drive, makes directories, expands the files and can undo the run.
 * MeasureSpace has to come before EnoughSpace and the copying, because it sets FreeSpace and turns
 * Setup.TotalSize into the total that CopyProgress divides by. MakeInstallDirectory and the two
 * file installers note in Installed what they newly create, and RemoveInstalled works from that
 * record alone. Where a step can be retried, it is repeated for as long as SetupDriveError answers
 * SetupRetry.
 */
#include "install.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "resource.h"
#include "services/filesystem.h"
#include "setupmsg.h"
#include "shortnames.h"

InstallRecord Installed;
std::uint64_t FreeSpace = 0;

namespace {

constexpr std::uint32_t kCopyBufferSize = 1024;

bool Join(char* dest, std::size_t destSize, const char* dir, const char* name) {
  const std::size_t length = std::strlen(dir);
  const char* separator = length > 0 && dir[length - 1] == '\\' ? "" : "\\";
  const int written = std::snprintf(dest, destSize, "%s%s%s", dir, separator, name);
  return written > 0 && static_cast<std::size_t>(written) < destSize;
}

int DriveNumber(const char* path) {
  return std::toupper(static_cast<unsigned char>(path[0])) - 'A' + 1;
}

void Remember(char* slot, const char* path) {
  std::snprintf(slot, MAX_PATH, "%s", path);
}

// Digits with a comma every three, whatever the user's locale.
void GroupDigits(char* dest, std::size_t destSize, std::uint64_t value) {
  char digits[32];
  const int length = std::snprintf(digits, sizeof digits, "%llu",
                                   static_cast<unsigned long long>(value));
  std::size_t out = 0;
  // For 1536 the length is 4, so the comma goes in at i = 1, where three digits remain. The bound
  // keeps room for a comma, a digit and the terminator.
  for (int i = 0; i < length && out + 2 < destSize; ++i) {
    if (i > 0 && (length - i) % 3 == 0) dest[out++] = ',';
    dest[out++] = digits[i];
  }
  dest[out] = '\0';
}

// Opens a file, offering every failure for Retry on `reportPath`.
FileHandle OpenWithRetry(HWND owner, const char* path, FileAccess access,
                         const char* reportPath) {
  FileHandle file = OpenExistingFile(path, access);
  while (file == NoFile) {
    if (SetupDriveError(owner, reportPath) != SetupRetry) return NoFile;
    file = OpenExistingFile(path, access);
  }
  return file;
}

// The compressed source's date goes onto the expanded file; a date that
// cannot be copied does not fail the copy.
void CopyDate(HWND owner, const char* source, FileHandle dest,
              const char* destPath) {
  FileHandle from = OpenWithRetry(owner, source, FileAccess::Read, source);
  if (from == NoFile) return;
  PackedDateTime time = 0;
  bool got = GetFileDateTime(from, &time);
  while (!got && SetupDriveError(owner, source) == SetupRetry) {
    got = GetFileDateTime(from, &time);
  }
  CloseFileHandle(from);
  if (!got) return;
  while (!SetFileDateTime(dest, time) &&
         SetupDriveError(owner, destPath) == SetupRetry) {
  }
}

// A failed write may still have stored some bytes, so a retry sends only the rest: after 300 of
// 1024 bytes the next call starts at byte 300 with 724 to go. A size of 0 succeeds without a
// write.
bool WriteAll(HWND owner, FileHandle file, const char* data, std::uint32_t size) {
  std::uint32_t written = 0;
  while (written < size) {
    std::uint32_t done = 0;
    if (WriteToFile(file, data + written, size - written, &done)) {
      written = size;
      break;
    }
    written += done;
    if (SetupDriveError(owner, Setup.Info.DestDir) != SetupRetry) return false;
  }
  return true;
}

}  // namespace

// Done counts expanded bytes, but after MeasureSpace the total is in whole clusters: 1536 bytes
// against 8192 give 18 percent. The bytes alone can therefore stop short of 100, which
// CopyAllFiles reports itself at the end.
void CopyProgress::Add(std::uint64_t bytes) {
  Done += bytes;
  if (Report == nullptr) return;
  const std::uint64_t total = Setup.TotalSize;
  const std::uint64_t percent = total == 0 ? 100 : Done * 100 / total;
  Report(Context, static_cast<int>(percent > 100 ? 100 : percent));
}

// With 4096-byte clusters, 5000 bytes give (1 + 1) * 4096 = 8192, and exactly 4096 bytes give 8192
// too. clusterSize must not be 0; MeasureSpace treats a drive reporting zero sizes as a failed
// read for that reason.
std::uint64_t SpaceNeeded(std::uint64_t size, std::uint64_t clusterSize) {
  return (size / clusterSize + 1) * clusterSize;
}

SetupResult MeasureSpace(HWND owner) {
  const char* dest = Setup.Info.DestDir;
  DriveSpace space{};
  for (;;) {
    if (GetDriveSpace(DriveNumber(dest), &space) &&
        space.BytesPerSector != 0 && space.SectorsPerCluster != 0) {
      break;
    }
    if (SetupDriveError(owner, dest) != SetupRetry) return SetupFailed;
  }
  const std::uint64_t cluster =
      static_cast<std::uint64_t>(space.BytesPerSector) * space.SectorsPerCluster;
  FreeSpace = cluster * space.AvailableClusters;
  std::uint64_t needed = 0;
  for (int i = 0; i < Setup.FileCount; ++i) {
    needed += SpaceNeeded(static_cast<std::uint64_t>(Setup.Files[i].Size), cluster);
  }
  // The sum is built from the file sizes, not from the old total, so measuring again for another
  // destination does not add up. A SetupFailed return leaves both totals untouched.
  Setup.TotalSize = needed;
  return SetupOk;
}

bool EnoughSpace() { return FreeSpace > Setup.TotalSize; }

void FormatSize(char* dest, std::size_t destSize, std::uint64_t bytes) {
  char number[32];
  char grouped[40];
  GroupDigits(grouped, sizeof grouped, bytes);
  const double b = static_cast<double>(bytes);
  if (bytes == 0) {
    std::snprintf(dest, destSize, "%s", LoadText(IDS_SIZE_ZERO));
  } else if (bytes < 1024) {
    std::snprintf(number, sizeof number, "%u", static_cast<unsigned>(bytes));
    std::snprintf(dest, destSize, LoadText(IDS_SIZE_BYTES), number);
  } else if (bytes < 1048576) {
    std::snprintf(number, sizeof number, "%.1f", b / 1024);
    std::snprintf(dest, destSize, LoadText(IDS_SIZE_KB), number, grouped);
  } else if (bytes < 1073741824) {
    std::snprintf(number, sizeof number, "%.1f", b / 1048576);
    std::snprintf(dest, destSize, LoadText(IDS_SIZE_MB), number, grouped);
  } else if (bytes < 1099511627776ULL) {
    // From 1 GB up to 1 TB the value stays in megabytes, so 1073741824 bytes become 1024.0, and
    // the exact byte count is no longer passed.
    std::snprintf(number, sizeof number, "%.1f", b / 1048576);
    std::snprintf(dest, destSize, LoadText(IDS_SIZE_MB_ONLY), number);
  } else {
    std::snprintf(number, sizeof number, "%.1f", b / 1073741824);
    std::snprintf(dest, destSize, LoadText(IDS_SIZE_GB), number);
  }
}

void DriveText(const char* path, char* dest, std::size_t destSize) {
  std::snprintf(dest, destSize, "%c:",
                std::toupper(static_cast<unsigned char>(path[0])));
}

bool IsInstallPath(const char* path) {
  const std::size_t length = std::strlen(path);
  if (length < 3 || length > 65) return false;
  if (!std::isalpha(static_cast<unsigned char>(path[0])) || path[1] != ':' ||
      path[2] != '\\') {
    return false;
  }
  if (length == 3) return true;
  char component[16];
  const char* p = path + 3;
  for (;;) {
    const char* end = std::strchr(p, '\\');
    const std::size_t size = end == nullptr ? std::strlen(p) : static_cast<std::size_t>(end - p);
    if (size == 0 || size >= sizeof component) return false;
    std::memcpy(component, p, size);
    component[size] = '\0';
    if (!IsPlainShortName(component)) return false;
    if (end == nullptr) return true;
    p = end + 1;
  }
}

// Tests by doing: it selects the drive, then changes into path. The previous drive is put back
// before a missing drive is reported, and the drive's own directory is saved before the change and
// restored after it. DirMissing is returned only after the user has declined to retry.
SetupResult DirectoryExists(HWND owner, const char* path) {
  const int drive = DriveNumber(path);
  const int previous = GetCurrentDrive();
  const bool present = SetCurrentDrive(drive) && GetCurrentDrive() == drive;
  if (previous != 0) SetCurrentDrive(previous);
  if (!present) {
    char letter[2] = {static_cast<char>('A' + drive - 1), '\0'};
    SetupMessage(owner, IDS_NO_DRIVE, letter, nullptr, ShortenText1,
                 MB_OK | MB_ICONEXCLAMATION);
    return DriveMissing;
  }
  char remembered[MAX_PATH];
  while (!GetDriveDirectory(drive, remembered, sizeof remembered)) {
    if (SetupDriveError(owner, path) != SetupRetry) return SetupFailed;
  }
  while (!ChangeDirectory(path)) {
    if (SetupDriveError(owner, path) != SetupRetry) return DirMissing;
  }
  ChangeDirectory(remembered);
  return DirExists;
}

SetupResult MakeInstallDirectory(HWND owner, const char* path) {
  char prefix[MAX_PATH];
  const char* p = std::strchr(path, '\\');
  for (;;) {
    const char* next = p == nullptr ? nullptr : std::strchr(p + 1, '\\');
    const std::size_t length =
        next == nullptr ? std::strlen(path) : static_cast<std::size_t>(next - path);
    if (length >= sizeof prefix) return SetupFailed;
    std::memcpy(prefix, path, length);
    prefix[length] = '\0';
    const SetupResult found = DirectoryExists(owner, prefix);
    if (found == SetupFailed || found == DriveMissing) return SetupFailed;
    if (found == DirMissing) {
      while (!MakeDirectory(prefix)) {
        if (SetupDriveError(owner, prefix) != SetupRetry) {
          SetupMessage(owner, IDS_CANNOT_MAKE_DIR, path, nullptr, ShortenText1,
                       MB_OK);
          return SetupFailed;
        }
      }
      // Only a level made here is recorded, so directories that existed before are out of
      // RemoveInstalled's reach. Levels made before a later failure stay recorded.
      if (Installed.MadeDirCount < static_cast<int>(std::size(Installed.MadeDirs))) {
        Remember(Installed.MadeDirs[Installed.MadeDirCount++], prefix);
      }
    }
    if (next == nullptr) return SetupOk;
    p = next;
  }
}

SetupResult CopyDistributionFile(HWND owner, int i, CopyProgress* progress) {
  const FileEntry& entry = Setup.Files[i];
  const char* destDir = Setup.Info.DestDir;
  char compressed[13];
  char source[MAX_PATH];
  char dest[MAX_PATH];
  char temp[MAX_PATH];
  if (!CompressedName(entry.Name, compressed, sizeof compressed) ||
      !Join(source, sizeof source, Setup.SourceDir, compressed) ||
      !Join(dest, sizeof dest, destDir, entry.Name)) {
    return SetupFailure;
  }

  OFSTRUCT opened{};
  INT lz = LZOpenFileA(source, &opened, OF_READ);
  while (lz < 0) {
    RecordExtendedError(opened.nErrCode != 0 ? opened.nErrCode : ERROR_FILE_NOT_FOUND);
    if (SetupDriveError(owner, Setup.SourceDir) != SetupRetry) return SetupFailure;
    lz = LZOpenFileA(source, &opened, OF_READ);
  }

  // The new copy is written beside the destination and takes its place
  // only when complete, so a failed copy never leaves a file cut short in
  // place of a sound one.
  FileHandle out = NoFile;
  for (;;) {
    // With 0 as its third argument, GetTempFileName also creates the file. If it then cannot be
    // opened, it has to be removed before another name is tried.
    if (GetTempFileNameA(destDir, "DYA", 0, temp) == 0) {
      RecordExtendedError(GetLastError());
    } else if ((out = CreateTruncatedFile(temp)) != NoFile) {
      break;
    } else {
      RemoveFile(temp);
    }
    if (SetupDriveError(owner, destDir) != SetupRetry) {
      LZClose(lz);
      return SetupFailure;
    }
  }

  SetupResult result = SetupOk;
  char buffer[kCopyBufferSize];
  for (;;) {
    const INT got = LZRead(lz, buffer, sizeof buffer);
    if (got < 0) {
      // Subtracting the negative code gives consecutive text numbers: -3 picks
      // IDS_EXPAND_ERROR_BASE + 3.
      if (got >= -8) {
        SetupMessage(owner, IDS_EXPAND_ERROR_BASE - got, dest, nullptr,
                     ShortenText1, MB_OK | MB_ICONEXCLAMATION);
      }
      result = SetupFailure;
      break;
    }
    if (!WriteAll(owner, out, buffer, static_cast<std::uint32_t>(got))) {
      result = SetupFailure;
      break;
    }
    if (progress != nullptr) progress->Add(static_cast<std::uint64_t>(got));
    // A short read marks the end. A file of 2048 bytes takes three reads, of 1024, 1024 and 0, and
    // WriteAll accepts the last with nothing to write.
    if (got < static_cast<INT>(sizeof buffer)) break;
  }
  // The source is released before CopyDate opens it again by path, while out stays open because
  // the date is set through its handle. That handle must be closed before temp is moved or
  // deleted.
  LZClose(lz);
  if (result == SetupOk) CopyDate(owner, source, out, dest);
  CloseFileHandle(out);
  if (result != SetupOk) {
    RemoveFile(temp);
    return result;
  }

  // Has to be asked before the move, since afterwards dest exists either way. A replaced file is
  // not recorded, so RemoveInstalled leaves the new copy in place.
  const bool existed = TestFileExistence(dest, false);
  while (!MoveFileExA(temp, dest, MOVEFILE_REPLACE_EXISTING)) {
    RecordExtendedError(GetLastError());
    if (SetupDriveError(owner, dest) != SetupRetry) {
      RemoveFile(temp);
      return SetupFailure;
    }
  }
  if (!existed) Remember(Installed.Created[i], dest);
  return SetupOk;
}

// Leaves the placing to the version library: VerFindFile recommends a directory for the shared
// file and tells where a copy is now, and VerInstallFile expands the source and compares versions.
// Unlike CopyDistributionFile, it offers no retry.
SetupResult InstallSystemFile(HWND owner, int i, CopyProgress* progress) {
  const FileEntry& entry = Setup.Files[i];
  char current[80] = "";
  char recommended[80] = "";
  UINT currentSize = sizeof current;
  UINT recommendedSize = sizeof recommended;
  char name[sizeof entry.Name];
  char appDir[sizeof Setup.Info.DestDir];
  char sourceDir[sizeof Setup.SourceDir];
  std::memcpy(name, entry.Name, sizeof name);
  std::memcpy(appDir, Setup.Info.DestDir, sizeof appDir);
  std::memcpy(sourceDir, Setup.SourceDir, sizeof sourceDir);
  const DWORD found = VerFindFileA(VFFF_ISSHAREDFILE, name, nullptr,
                                   appDir, current, &currentSize,
                                   recommended, &recommendedSize);
  if (found == VFF_FILEINUSE) {
    SetupMessage(owner, IDS_SYSTEM_FILE_IN_USE, entry.Name, nullptr, 0,
                 MB_OK | MB_ICONEXCLAMATION);
    return SetupFailure;
  }
  char compressed[13];
  if (!CompressedName(entry.Name, compressed, sizeof compressed)) return SetupFailure;
  char target[MAX_PATH];
  const bool named = Join(target, sizeof target, recommended, entry.Name);
  const bool existed = named && TestFileExistence(target, false);

  char temp[80] = "";
  UINT tempSize = sizeof temp;
  const DWORD outcome = VerInstallFileA(0, compressed, name, sourceDir,
                                        recommended, current, temp, &tempSize);
  // VerInstallFile can leave its temporary file behind in the target directory when it stops part
  // way; temp then holds the bare name, which needs the directory joined on.
  if ((outcome & VIF_TEMPFILE) && temp[0] != '\0') {
    char leftover[MAX_PATH];
    if (Join(leftover, sizeof leftover, recommended, temp)) RemoveFile(leftover);
  }
  int message = 0;
  const char* text = entry.Name;
  // Several bits can be set at once, so the order of these tests decides which message is shown.
  if (outcome & VIF_CANNOTREADSRC) {
    message = IDS_SYSTEM_SOURCE_UNREADABLE;
    text = compressed;
  } else if (outcome & VIF_FILEINUSE) {
    message = IDS_SYSTEM_FILE_IN_USE;
  } else if (outcome & (VIF_WRITEPROT | VIF_ACCESSVIOLATION | VIF_SHARINGVIOLATION |
                        VIF_CANNOTCREATE | VIF_CANNOTDELETE | VIF_CANNOTRENAME |
                        VIF_CANNOTDELETECUR | VIF_OUTOFMEMORY | VIF_CANNOTREADDST |
                        VIF_OUTOFSPACE | VIF_CANNOTLOADLZ32 |
                        VIF_CANNOTLOADCABINET)) {
    message = IDS_SYSTEM_FILE_NOT_UPDATED;
  } else if (outcome & (VIF_DIFFLANG | VIF_DIFFCODEPG | VIF_DIFFTYPE)) {
    message = IDS_SYSTEM_FILE_DIFFERENT;
  }
  // A source older than the installed file comes back as VIF_SRCOLD, which selects no message, so
  // the newer file stays and the step counts as done.
  if (message != 0) {
    SetupMessage(owner, message, text, nullptr, 0, MB_OK | MB_ICONEXCLAMATION);
    return SetupFailure;
  }
  if (named && !existed && TestFileExistence(target, false)) {
    Remember(Installed.Created[i], target);
  }
  if (progress != nullptr) progress->Add(static_cast<std::uint64_t>(entry.Size));
  return SetupOk;
}

// progress must not be null here, although both installers accept that. Files finished before a
// failure or cancel stay on disk until RemoveInstalled is called.
SetupResult CopyAllFiles(HWND owner, CopyProgress* progress,
                         const bool* cancelled) {
  for (int i = 0; i < Setup.FileCount; ++i) {
    if (*cancelled) return SetupCancel;
    const SetupResult result = Setup.Files[i].System
                                   ? InstallSystemFile(owner, i, progress)
                                   : CopyDistributionFile(owner, i, progress);
    if (result != SetupOk) return SetupFailure;
  }
  if (progress->Report != nullptr) progress->Report(progress->Context, 100);
  return SetupOk;
}

// Files go before directories, because a directory can be removed only when empty. Clearing the
// slots and the count makes a second call do nothing.
void RemoveInstalled() {
  for (char* path : Installed.Created) {
    if (path[0] != '\0') RemoveFile(path);
    path[0] = '\0';
  }
  // Innermost first; a directory that is not empty stays.
  for (int k = Installed.MadeDirCount - 1; k >= 0; --k) {
    RemoveEmptyDirectory(Installed.MadeDirs[k]);
  }
  Installed.MadeDirCount = 0;
}

void ClearInstallRecord() { std::memset(&Installed, 0, sizeof Installed); }
