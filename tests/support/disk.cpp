/*
 * Wraps the ANSI Win32 file calls for tests that make, write, date, list and compare things on
 * disk. Most functions return false on failure and leave the reason in the thread's last error,
 * which DiskError turns into text; those that write, read or date a file through a handle save
 * that error across CloseHandle. Times travel as FileTicks in FILETIME's 100 ns units, and
 * attributes as one byte with only the bits in kAttrBits. Drive letters are mapped through Wine's
 * mount manager or DefineDosDevice, and mapping and unmapping choose between them by the same
 * check.
 */
#include "support/disk.h"

#include <windows.h>
#include <winioctl.h>

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

// Together these are 0x27, so a masked value fits in one byte. The directory bit, 0x10, is left
// out on purpose of the mask and reported separately.
constexpr DWORD kAttrBits = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                            FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;

// Adds a backslash only where one is missing: "Z:\" and "a" give "Z:\a", and so does "Z:" with
// "a". An empty directory gives a path from the root of the current drive.
std::string Join(const std::string& dir, const std::string& name) {
  if (!dir.empty() && dir.back() == '\\') return dir + name;
  return dir + "\\" + name;
}

// FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFile open a directory, so times can be set on
// directories as well as files.
HANDLE OpenForTime(const std::string& path, DWORD access) {
  return CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// Wine's mount manager request that sets or clears a drive letter; the
// mount point is a Unix path after the record (none clears the letter).
constexpr DWORD kDefineUnixDrive =
    CTL_CODE('m', 32, METHOD_BUFFERED, FILE_READ_ACCESS | FILE_WRITE_ACCESS);
// The field order and sizes are Wine's and must stay as they are. mountPoint is a byte offset from
// the start of the record, 0 when no path follows; device and label stay 0 here.
struct UnixDriveRequest {
  ULONG size;
  ULONG type;
  ULONG fsType;
  DWORD serial;
  ULONGLONG unixDevice;
  WCHAR letter;
  USHORT mountPoint;
  USHORT device;
  USHORT label;
};

// Wine's ntdll exports this function and the one in Windows does not.
bool RunningUnderWine() {
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

// Looks the converter up at run time because only Wine's kernel32 has it. A missing export, a path
// too long for the buffer and a failed conversion all give an empty string.
std::string UnixPath(const std::string& path) {
  using ToUnix = char* (*)(LPCWSTR);
  HMODULE kernel = GetModuleHandleA("kernel32.dll");
  auto toUnix = kernel ? reinterpret_cast<ToUnix>(reinterpret_cast<void*>(
                             GetProcAddress(kernel, "wine_get_unix_file_name")))
                       : nullptr;
  wchar_t wide[MAX_PATH];
  if (!toUnix || !MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH))
    return {};
  char* unix = toUnix(wide);
  if (!unix) return {};
  std::string result = unix;
  // Wine allocates the name on the process heap and leaves it to the caller to free, so it is
  // copied first.
  HeapFree(GetProcessHeap(), 0, unix);
  return result;
}

// An empty path clears the letter: the zeroed buffer then keeps mountPoint at 0 and only the bare
// record is sent.
bool DefineUnixDrive(char letter, const std::string& unixPath) {
  char buffer[sizeof(UnixDriveRequest) + MAX_PATH * 4] = {};
  auto* request = reinterpret_cast<UnixDriveRequest*>(buffer);
  // The terminator counts too, so the longest path that fits is 4 * MAX_PATH - 1 bytes.
  if (unixPath.size() + 1 > sizeof buffer - sizeof(UnixDriveRequest)) return false;
  request->size = sizeof(UnixDriveRequest);
  request->type = DRIVE_FIXED;
  request->letter = static_cast<WCHAR>(std::tolower(static_cast<unsigned char>(letter)));
  if (!unixPath.empty()) {
    request->mountPoint = sizeof(UnixDriveRequest);
    std::memcpy(buffer + sizeof(UnixDriveRequest), unixPath.c_str(), unixPath.size() + 1);
    // size covers the record and the path with its terminator, and is also the input length handed
    // to the driver.
    request->size += static_cast<ULONG>(unixPath.size() + 1);
  }
  HANDLE manager = CreateFileA("\\\\.\\MountPointManager", GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                               0, nullptr);
  if (manager == INVALID_HANDLE_VALUE) return false;
  DWORD returned = 0;
  BOOL done = DeviceIoControl(manager, kDefineUnixDrive, buffer, request->size, nullptr, 0,
                              &returned, nullptr);
  CloseHandle(manager);
  return done;
}

}  // namespace

// Call it straight after the failure, before another system call replaces the last error.
std::string DiskError() {
  char text[32];
  std::snprintf(text, sizeof text, "error %lu", GetLastError());
  return text;
}

bool DiskMakeDir(const std::string& path) {
  return CreateDirectoryA(path.c_str(), nullptr);
}

bool DiskRemoveDir(const std::string& path) {
  return RemoveDirectoryA(path.c_str());
}

bool DiskDeleteFile(const std::string& path) {
  return DeleteFileA(path.c_str());
}

// directory may be null, and is left alone when the path does not exist.
bool DiskExists(const std::string& path, bool* directory) {
  DWORD attr = GetFileAttributesA(path.c_str());
  if (attr == INVALID_FILE_ATTRIBUTES) return false;
  if (directory) *directory = attr & FILE_ATTRIBUTE_DIRECTORY;
  return true;
}

bool DiskGetAttr(const std::string& path, std::uint8_t* attr) {
  DWORD bits = GetFileAttributesA(path.c_str());
  if (bits == INVALID_FILE_ATTRIBUTES) return false;
  *attr = static_cast<std::uint8_t>(bits & kAttrBits);
  return true;
}

bool DiskSetAttr(const std::string& path, std::uint8_t attr) {
  DWORD bits = attr & kAttrBits;
  // Windows expresses "no attributes" as FILE_ATTRIBUTE_NORMAL. A value of 0x10, for example, is
  // masked to 0 and set as normal.
  return SetFileAttributesA(path.c_str(), bits ? bits : FILE_ATTRIBUTE_NORMAL);
}

bool DiskSetWriteTime(const std::string& path, FileTicks utc) {
  HANDLE file = OpenForTime(path, FILE_WRITE_ATTRIBUTES);
  if (file == INVALID_HANDLE_VALUE) return false;
  // The low half goes first: 0x0000000100000002 becomes low 2 and high 1.
  FILETIME time{static_cast<DWORD>(utc), static_cast<DWORD>(utc >> 32)};
  // The null arguments leave the creation and access times unchanged.
  BOOL done = SetFileTime(file, nullptr, nullptr, &time);
  // Saved because CloseHandle may change it and the caller may ask DiskError next.
  DWORD error = GetLastError();
  CloseHandle(file);
  SetLastError(error);
  return done;
}

bool DiskGetWriteTime(const std::string& path, FileTicks* utc) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return false;
  *utc = TicksOfFileTime(data.ftLastWriteTime);
  return true;
}

// Replaces any existing content. size can only lengthen the file: 3 bytes of content with size 10
// make a file of 10 bytes, while size 0 leaves it at 3.
bool DiskWriteFile(const std::string& path, const std::string& content,
                   std::uint64_t size) {
  // Shared as another program's write would be, so that it reaches a file
  // the code under test keeps open.
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  bool ok = content.empty() ||
            (WriteFile(file, content.data(), static_cast<DWORD>(content.size()),
                       &written, nullptr) &&
             written == content.size());
  if (ok && size > content.size()) {
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(size);
    // SetEndOfFile cuts or extends at the current position, so the pointer must be moved first.
    ok = SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
  }
  DWORD error = GetLastError();
  CloseHandle(file);
  SetLastError(error);
  return ok;
}

// content is untouched when the file cannot be opened; after a failed read it holds what came
// before the failure.
bool DiskReadFile(const std::string& path, std::string* content) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  content->clear();
  char block[16384];
  DWORD got = 0;
  bool ok = true;
  // At the end of the file ReadFile succeeds with 0 bytes, so ok tells a normal end from an error.
  while ((ok = ReadFile(file, block, sizeof block, &got, nullptr)) && got > 0)
    content->append(block, got);
  DWORD error = GetLastError();
  CloseHandle(file);
  SetLastError(error);
  return ok;
}

// Overwrites from the start without truncating: "abcdef" patched with "XY" becomes "XYcdef". The
// file must exist, and grows if bytes is longer than it.
bool DiskPatchFile(const std::string& path, const std::string& bytes) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD put = 0;
  bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr) &&
            put == bytes.size();
  DWORD error = GetLastError();
  CloseHandle(file);
  SetLastError(error);
  return ok;
}

bool DiskList(const std::string& dir, std::vector<DiskEntry>* entries) {
  entries->clear();
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(Join(dir, "*").c_str(), &found);
  // A root directory has no "." entry, so an empty one finds nothing and counts as an empty list.
  // A missing directory gives a different error and fails.
  if (search == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  do {
    if (!std::strcmp(found.cFileName, ".") || !std::strcmp(found.cFileName, ".."))
      continue;
    DiskEntry entry;
    entry.name = found.cFileName;
    // Empty when the file system reports no separate short name.
    entry.shortName = found.cAlternateFileName;
    entry.directory = found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
    entry.attr = static_cast<std::uint8_t>(found.dwFileAttributes & kAttrBits);
    entry.writeTime = TicksOfFileTime(found.ftLastWriteTime);
    // The size comes in two halves; high 1 and low 0 mean 4 GiB. The cast must come before the
    // shift, which would otherwise be done in 32 bits.
    entry.size = (static_cast<std::uint64_t>(found.nFileSizeHigh) << 32) |
                 found.nFileSizeLow;
    entries->push_back(std::move(entry));
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return true;
}

bool DiskFreeSpace(const std::string& root, std::uint32_t* clusterSize,
                   std::uint64_t* freeClusters, std::uint64_t* totalClusters) {
  // The cluster size is the product of the first two values: 8 sectors of 512 bytes make 4096.
  DWORD sectors = 0, bytes = 0, free = 0, total = 0;
  if (!GetDiskFreeSpaceA(root.c_str(), &sectors, &bytes, &free, &total)) return false;
  *clusterSize = sectors * bytes;
  *freeClusters = free;
  *totalClusters = total;
  return true;
}

// An impossible date, such as 30 February, returns false and leaves utc alone. The conversion uses
// the time zone offset in force now, not the one on the given date, and TicksToLocal does the
// same.
bool LocalToTicks(const SYSTEMTIME& local, FileTicks* utc) {
  FILETIME localTime, time;
  if (!SystemTimeToFileTime(&local, &localTime) ||
      !LocalFileTimeToFileTime(&localTime, &time))
    return false;
  *utc = TicksOfFileTime(time);
  return true;
}

// SYSTEMTIME ends at milliseconds, so finer ticks are lost on the way there and back.
SYSTEMTIME TicksToLocal(FileTicks utc) {
  FILETIME time{static_cast<DWORD>(utc), static_cast<DWORD>(utc >> 32)};
  FILETIME localTime;
  SYSTEMTIME local{};
  FileTimeToLocalFileTime(&time, &localTime);
  FileTimeToSystemTime(&localTime, &local);
  return local;
}

// Unlike LocalToTicks, applies no time zone offset.
bool UtcToTicks(const SYSTEMTIME& utc, FileTicks* ticks) {
  FILETIME time;
  if (!SystemTimeToFileTime(&utc, &time)) return false;
  *ticks = TicksOfFileTime(time);
  return true;
}

FileTicks DiskNow() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  return TicksOfFileTime(now);
}

// Wine usually maps Z: to the Unix root, which makes this /tmp. An empty string means no directory
// was found.
std::string DiskScratchParent() {
  std::string parent = "Z:\\tmp";
  DWORD attr = GetFileAttributesA(parent.c_str());
  if (attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY)) return parent;
  // On Windows there is no Z:; the short form of the temporary directory
  // keeps the paths 8.3.
  char temp[MAX_PATH];
  char shortTemp[MAX_PATH];
  DWORD length = GetTempPathA(sizeof temp, temp);
  // When the buffer is too small the call returns the size it needs, so a length that reaches the
  // buffer size is a failure too; the same holds for the short name below.
  if (length == 0 || length >= sizeof temp) return {};
  length = GetShortPathNameA(temp, shortTemp, sizeof shortTemp);
  if (length == 0 || length >= sizeof shortTemp) return {};
  parent = shortTemp;
  // The temporary path ends in a backslash, which is dropped to match the form of the other
  // result.
  if (parent.back() == '\\') parent.pop_back();
  return parent;
}

std::uint32_t TestProcessId() { return GetCurrentProcessId(); }

// Works in place on its own copy and by length, using the system's rules for upper case instead of
// the C locale's.
std::string UpperName(std::string text) {
  if (!text.empty()) CharUpperBuffA(text.data(), static_cast<DWORD>(text.size()));
  return text;
}

// Ignores case and orders by the user's locale, so the result need not agree with a byte
// comparison.
int CompareDiskNames(const std::string& a, const std::string& b) {
  return lstrcmpiA(a.c_str(), b.c_str());
}

bool DiskMapDrive(char letter, const std::string& directory, std::string* error) {
  std::string root = std::string(1, letter) + ":\\";
  // Only a letter with nothing behind it is taken; DefineDosDevice would otherwise cover an
  // existing definition.
  if (GetDriveTypeA(root.c_str()) != DRIVE_NO_ROOT_DIR) {
    *error = "drive " + root.substr(0, 2) + " is already in use";
    return false;
  }
  // Wine's request wants a Unix path, so a directory that cannot be converted fails here without a
  // request being sent.
  std::string unixPath = RunningUnderWine() ? UnixPath(directory) : std::string();
  bool done = RunningUnderWine()
                  ? !unixPath.empty() && DefineUnixDrive(letter, unixPath)
                  : DefineDosDeviceA(0, root.substr(0, 2).c_str(), directory.c_str());
  if (!done)
    *error = "cannot map " + root.substr(0, 2) + " to " + directory + ": " + DiskError();
  return done;
}

// directory matters only on Windows, where it must be the string given to DiskMapDrive: the exact
// match removes that definition and no other. Under Wine the empty path clears the letter.
bool DiskUnmapDrive(char letter, const std::string& directory) {
  std::string drive = std::string(1, letter) + ":";
  return RunningUnderWine()
             ? DefineUnixDrive(letter, {})
             : DefineDosDeviceA(DDD_REMOVE_DEFINITION | DDD_EXACT_MATCH_ON_REMOVE,
                                drive.c_str(), directory.c_str());
}
