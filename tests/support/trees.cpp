/*
 * Builds directory trees on disk from lists of TreeEntry, lists them back into the same form and
 * compares the two, reporting through gtest assertion results. MakeTree and ReadTree convert dates
 * in opposite directions between local packed or SYSTEMTIME values and the disk's UTC FILETIME, so
 * a tree made here reads back with equal dates. Comparisons reduce both sides to a Tree and pass
 * through SameTree, which pairs entries by upper-cased path. Scratch directories and the archive
 * bit probe share one process root, claimed on first use and held in a function static whose
 * destructor removes it.
 */
#include "support/trees.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include <winioctl.h>

namespace {

// These bits pass between Win32 attributes and TreeEntry::attr without translation, so the Attr
// constants must have the same values as their FILE_ATTRIBUTE counterparts. Other bits, such as
// the directory bit, are masked off.
constexpr DWORD kAttrBits = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                            FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
// Contents beyond this are not compared byte by byte.
constexpr std::uint64_t kMaxCompared = 1u << 24;

// Reads the thread's last error, so it must run before another API call replaces it. Functions
// that close a handle first save this text beforehand.
std::string LastError() {
  char text[32];
  std::snprintf(text, sizeof text, "error %lu", GetLastError());
  return text;
}

// Either side may be empty: Join("", "A") is "A", which keeps listed paths relative to the base. A
// base that already ends in a backslash gets no second one.
std::string Join(const std::string& base, const std::string& below) {
  if (below.empty()) return base;
  if (base.empty()) return below;
  if (base.back() == '\\') return base + below;
  return base + "\\" + below;
}

// Parent("A\\B") is "A" and Parent("A") is "", the value that ends the climbs in MakeDirs and
// WithParents. Parent("Z:\\tmp") is "Z:", without a backslash.
std::string Parent(const std::string& path) {
  std::size_t slash = path.find_last_of('\\');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Makes the key under which paths are matched without regard to case. The conversion is in place
// and keeps the length, so the string needs no resizing.
std::string Upper(std::string text) {
  if (!text.empty()) CharUpperBuffA(text.data(), static_cast<DWORD>(text.size()));
  return text;
}

std::string AttrText(std::uint8_t attr) {
  std::string text;
  if (attr & AttrReadOnly) text += 'R';
  if (attr & AttrHidden) text += 'H';
  if (attr & AttrSystem) text += 'S';
  if (attr & AttrArchive) text += 'A';
  return text.empty() ? "none" : text;
}

// Climbs to the nearest existing ancestor, then creates downwards as the recursion returns. It
// stops at an empty parent or a bare drive such as "Z:", which cannot be created. An existing file
// at the path gives false.
bool MakeDirs(const std::string& path) {
  DWORD attr = GetFileAttributesA(path.c_str());
  if (attr != INVALID_FILE_ATTRIBUTES) return attr & FILE_ATTRIBUTE_DIRECTORY;
  std::string parent = Parent(path);
  if (!parent.empty() && parent.back() != ':' && !MakeDirs(parent)) return false;
  // Another process may create the directory between the attribute check and this call, so finding
  // it there counts as success.
  return CreateDirectoryA(path.c_str(), nullptr) ||
         GetLastError() == ERROR_ALREADY_EXISTS;
}

// The exact time wins over the packed one because it keeps odd seconds and years outside 1980 to
// 2107. In the packed form the date is the high word and the time the low word: 0x1C616000 splits
// into 0x1C61 (1994-03-01) and 0x6000 (12:00:00).
bool ToFileTime(const TreeEntry& entry, FILETIME* utc) {
  FILETIME local;
  if (entry.hasExactTime) {
    if (!SystemTimeToFileTime(&entry.exactTime, &local)) return false;
  } else if (!DosDateTimeToFileTime(HIWORD(entry.time), LOWORD(entry.time),
                                    &local)) {
    return false;
  }
  // Must stay the inverse of the conversion in FromFileTime, or dates would shift by the zone
  // offset between making a tree and reading it.
  return LocalFileTimeToFileTime(&local, utc);
}

testing::AssertionResult SetTime(const std::string& path, const TreeEntry& entry) {
  FILETIME utc;
  if (!ToFileTime(entry, &utc))
    return testing::AssertionFailure() << "bad date for " << path;
  // Windows opens a directory handle only with FILE_FLAG_BACKUP_SEMANTICS, and MakeTree dates
  // directories through here too. Write access to attributes is enough for SetFileTime.
  HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return testing::AssertionFailure() << "cannot open " << path << ": " << LastError();
  // The null arguments leave the creation and access times as they are.
  BOOL done = SetFileTime(file, nullptr, nullptr, &utc);
  std::string error = LastError();
  CloseHandle(file);
  if (!done)
    return testing::AssertionFailure() << "cannot date " << path << ": " << error;
  return testing::AssertionSuccess();
}

// Writes the content and then, when size is larger, moves the end of the file out to it. A size at
// or below the content's length changes nothing.
testing::AssertionResult WriteFileWithSize(const std::string& path,
                                           const std::string& content,
                                           std::uint64_t size) {
  // A file left read-only by an earlier make is replaced, not refused.
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return testing::AssertionFailure() << "cannot make " << path << ": " << LastError();
  DWORD written = 0;
  // Empty content needs no write, since CREATE_ALWAYS has already emptied the file. A write that
  // stores fewer bytes than asked counts as a failure.
  bool ok = content.empty() ||
            (WriteFile(file, content.data(), static_cast<DWORD>(content.size()),
                       &written, nullptr) &&
             written == content.size());
  if (ok && size > content.size()) {
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(size);
    // Content "x" with a size of 5 GiB writes one byte and then sets the end, so no block of zeros
    // is built in memory. ByteAt models the same zeros when comparing.
    ok = SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
  }
  std::string error = LastError();
  CloseHandle(file);
  if (!ok)
    return testing::AssertionFailure() << "cannot write " << path << ": " << error;
  return testing::AssertionSuccess();
}

// Yields both forms of one date: the full local time through exact, and the packed time, clamped
// and in two-second steps, as the result.
PackedDateTime FromFileTime(const FILETIME& utc, SYSTEMTIME* exact) {
  FILETIME local;
  FileTimeToLocalFileTime(&utc, &local);
  FileTimeToSystemTime(&local, exact);
  return PackDate(*exact);
}

// Replaces whatever content held. Sharing for writing lets it read a file that another handle
// still has open for writing, if that handle shares reading.
testing::AssertionResult ReadContent(const std::string& path, std::string* content) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return testing::AssertionFailure() << "cannot open " << path << ": " << LastError();
  content->clear();
  char block[16384];
  DWORD got = 0;
  bool ok = true;
  // A successful read of zero bytes marks the end of the file; a failed read leaves ok false,
  // which tells the two exits apart.
  while ((ok = ReadFile(file, block, sizeof block, &got, nullptr)) && got > 0)
    content->append(block, got);
  std::string error = LastError();
  CloseHandle(file);
  if (!ok)
    return testing::AssertionFailure() << "cannot read " << path << ": " << error;
  return testing::AssertionSuccess();
}

// Appends the entries of one directory and recurses into its subdirectories. Only below goes into
// the entries' paths, while base is used to reach the disk, so trees made under different bases
// can be compared.
testing::AssertionResult ReadDir(const std::string& base, const std::string& below,
                                 const ReadOptions& options, Tree* tree) {
  std::string dir = Join(base, below);
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(Join(dir, "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    // An empty drive root has no "." or ".." entry, so the search finds nothing there; that is an
    // empty listing and not an error.
    if (GetLastError() == ERROR_FILE_NOT_FOUND) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "cannot list " << dir << ": " << LastError();
  }
  // The whole directory is gathered before any recursion, so the search handle is closed first and
  // deep trees do not hold one open per level.
  std::vector<WIN32_FIND_DATAA> entries;
  do {
    if (std::strcmp(found.cFileName, ".") && std::strcmp(found.cFileName, ".."))
      entries.push_back(found);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  // The order in which a search returns names depends on the file system; sorting makes listings
  // repeatable.
  std::sort(entries.begin(), entries.end(),
            [](const WIN32_FIND_DATAA& a, const WIN32_FIND_DATAA& b) {
              return lstrcmpiA(a.cFileName, b.cFileName) < 0;
            });
  for (const WIN32_FIND_DATAA& data : entries) {
    TreeEntry entry;
    entry.path = Join(below, data.cFileName);
    entry.directory = data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
    entry.attr = static_cast<std::uint8_t>(data.dwFileAttributes & kAttrBits);
    entry.time = FromFileTime(data.ftLastWriteTime, &entry.exactTime);
    entry.hasExactTime = true;
    entry.shortName = data.cAlternateFileName;
    if (entry.directory) {
      // The directory goes in before its contents, which puts parents ahead of children in the
      // list.
      tree->push_back(entry);
      testing::AssertionResult inner = ReadDir(base, entry.path, options, tree);
      if (!inner) return inner;
      continue;
    }
    // The size arrives in two halves: high 1 and low 5 make 4294967301. Without the cast the shift
    // would be done in 32 bits and lose the high half.
    entry.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) |
                 data.nFileSizeLow;
    // A file over the limit keeps its true size but is marked unknown, so CompareEntries does not
    // take its empty content for zeros.
    entry.contentKnown = entry.size <= options.maxContent;
    if (entry.contentKnown) {
      testing::AssertionResult read =
          ReadContent(Join(base, entry.path), &entry.content);
      if (!read) return read;
    }
    tree->push_back(std::move(entry));
  }
  return testing::AssertionSuccess();
}

// Byte `at` of an entry's content: what was given, then zeros to its size.
char ByteAt(const TreeEntry& entry, std::uint64_t at) {
  return at < entry.content.size() ? entry.content[at] : '\0';
}

// Adds the directories that hold listed entries but are not listed.
Tree WithParents(const Tree& tree) {
  // Keys are upper-cased, so a parent listed in another case is not added twice. An entry
  // "A\\B\\c.txt" on its own adds "A\\B" and then "A".
  std::set<std::string> listed;
  for (const TreeEntry& entry : tree) listed.insert(Upper(entry.path));
  Tree full = tree;
  for (const TreeEntry& entry : tree) {
    for (std::string parent = Parent(entry.path); !parent.empty();
         parent = Parent(parent)) {
      // The insert reports true only for a path not seen before, so siblings add a shared parent
      // once. The added entry has time 0 and therefore is not compared by date.
      if (listed.insert(Upper(parent)).second) full.push_back(Dir(parent));
    }
  }
  return full;
}

// Appends one message for each difference between two entries already matched by path. A mismatch
// of kind ends the comparison, since attributes, dates and sizes would then say nothing more.
void CompareEntries(const TreeEntry& want, const TreeEntry& got, unsigned what,
                    std::vector<std::string>* faults) {
  auto fault = [&](const std::string& text) {
    faults->push_back("\"" + got.path + "\": " + text);
  };
  // The caller matched the upper-cased paths, so a difference left here is one of case.
  if (want.path != got.path)
    fault("name case differs, expected \"" + want.path + "\"");
  if (want.directory != got.directory) {
    fault(got.directory ? "is a directory, expected a file"
                        : "is a file, expected a directory");
    return;
  }
  if (what & CompareAttr) {
    // The mask is applied to both sides, so a disk that cannot keep the archive bit clear does not
    // make every file differ.
    std::uint8_t shown = ArchiveBitKept() ? kAttrBits : kAttrBits & ~AttrArchive;
    std::uint8_t wantAttr = want.attr & shown;
    std::uint8_t gotAttr = got.attr & shown;
    if (wantAttr != gotAttr)
      fault("attributes " + AttrText(gotAttr) + ", expected " + AttrText(wantAttr));
  }
  unsigned timeBit = want.directory ? CompareDirTime : CompareTime;
  // Zero on either side means no date was given. Packed values are compared, so times within the
  // same two-second step count as equal.
  if ((what & timeBit) && want.time != 0 && got.time != 0 && want.time != got.time)
    fault("date " + DateText(got.time) + ", expected " + DateText(want.time));
  if (want.directory) return;
  if ((what & CompareSize) && want.Size() != got.Size()) {
    fault("size " + std::to_string(got.Size()) + ", expected " +
          std::to_string(want.Size()));
    return;
  }
  // Sizes are tested again because the caller may not have asked for CompareSize, and the loop
  // needs one common length. Content left unread, or longer than 16 MiB, is passed over without a
  // fault.
  if ((what & CompareContent) && want.contentKnown && got.contentKnown &&
      want.Size() == got.Size() && want.Size() <= kMaxCompared) {
    for (std::uint64_t at = 0; at < want.Size(); ++at) {
      if (ByteAt(want, at) != ByteAt(got, at)) {
        // The offset counts from zero, and only the first differing byte is reported.
        fault("content differs from byte " + std::to_string(at));
        break;
      }
    }
  }
}

// The process's scratch root, removed at exit.
struct RootHolder {
  std::string path;
  ~RootHolder() {
    // The path is empty when ClaimRoot failed, and then there is nothing to remove.
    if (!path.empty()) RemoveTree(path);
  }
};

// Roots left by test processes that crashed; a day is far longer than any
// test runs.
void RemoveStaleRoots(const std::string& parent) {
  // Looks for old directories whose names have the form ClaimRoot makes. A root's write date moves
  // when a scratch directory is added to it, so age is counted from the last such change.
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(Join(parent, "DX??????").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  FILETIME nowFile;
  GetSystemTimeAsFileTime(&nowFile);
  ULARGE_INTEGER now{{nowFile.dwLowDateTime, nowFile.dwHighDateTime}};
  const ULONGLONG day = 24ull * 60 * 60 * 10000000;  // in 100 ns steps
  std::vector<std::string> stale;
  do {
    std::string name = found.cFileName;
    // Wildcards match loosely, so the name is checked in full: eight characters, the last six
    // being digits or upper-case A to F. DX00AB12 passes, DX00ab12 does not.
    bool ours = name.size() == 8 &&
                std::all_of(name.begin() + 2, name.end(), [](char c) {
                  return std::isxdigit(static_cast<unsigned char>(c)) && !std::islower(
                      static_cast<unsigned char>(c));
                });
    ULARGE_INTEGER written{{found.ftLastWriteTime.dwLowDateTime,
                            found.ftLastWriteTime.dwHighDateTime}};
    // Adding a day to the write date, instead of subtracting the date from now, keeps the unsigned
    // arithmetic right for a directory dated in the future.
    if (ours && (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
        now.QuadPart > written.QuadPart + day)
      stale.push_back(Join(parent, name));
  } while (FindNextFileA(search, &found));
  FindClose(search);
  // Deletion waits until the search is closed, so the listing is not changed while it is being
  // walked. Results are ignored: a root that cannot be removed must not stop this run.
  for (const std::string& path : stale) RemoveTree(path);
}

// Returns the path of a directory this process has just created, or an empty string when no parent
// is usable or no name could be claimed.
std::string ClaimRoot() {
  std::string parent = "Z:\\tmp";
  DWORD attr = GetFileAttributesA(parent.c_str());
  if (attr == INVALID_FILE_ATTRIBUTES || !(attr & FILE_ATTRIBUTE_DIRECTORY)) {
    // Natively there is no Z:; the short form of the temporary directory
    // keeps the paths 8.3.
    char temp[MAX_PATH];
    char shortTemp[MAX_PATH];
    DWORD length = GetTempPathA(sizeof temp, temp);
    // When the buffer is too small these calls return the length they need, so a length at or
    // above the buffer size is a failure too.
    if (length == 0 || length >= sizeof temp) return {};
    length = GetShortPathNameA(temp, shortTemp, sizeof shortTemp);
    if (length == 0 || length >= sizeof shortTemp) return {};
    parent = shortTemp;
    if (parent.back() == '\\') parent.pop_back();
  }
  RemoveStaleRoots(parent);
  // Process ids repeat between Wine prefixes that share /tmp, so the name
  // is claimed by making it, with other numbers tried after the first.
  DWORD seed = GetCurrentProcessId();
  for (DWORD attempt = 0; attempt < 4096; ++attempt) {
    // The step is odd, so within 24 bits all 4096 attempts give different numbers. Process id
    // 0x1234 tries DX001234 first and then DX9E49AD.
    DWORD number = (seed + attempt * 0x9E3779u) & 0xFFFFFFu;
    char name[16];
    std::snprintf(name, sizeof name, "DX%06lX", static_cast<unsigned long>(number));
    std::string path = Join(parent, name);
    if (CreateDirectoryA(path.c_str(), nullptr)) return path;
    // Only a taken name is worth another try; any other error would most likely repeat for every
    // number.
    if (GetLastError() != ERROR_ALREADY_EXISTS) return {};
  }
  return {};
}

// Wine's mount manager request that sets or clears a drive letter; the
// mount point is a Unix path after the record (none clears the letter).
constexpr DWORD kDefineUnixDrive =
    CTL_CODE('m', 32, METHOD_BUFFERED, FILE_READ_ACCESS | FILE_WRITE_ACCESS);
// The record is sent to the mount manager as raw bytes, so the order and widths of the fields must
// not change. mountPoint is a byte offset from the start of the record, with 0 meaning no path.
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

// Wine's ntdll exports this function and the Windows one does not, so its presence is the test.
bool RunningUnderWine() {
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

// The function is looked up at run time because native kernel32 lacks it and linking to it would
// stop the program from loading there. Any failure gives an empty string, which MappedDrive treats
// as a failed mapping.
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
  // Wine allocates the returned name on the process heap and leaves freeing it to the caller.
  HeapFree(GetProcessHeap(), 0, unix);
  return result;
}

bool DefineUnixDrive(char letter, const std::string& unixPath) {
  // The zeroed buffer matters: fields not set below are sent as 0, and an empty path leaves
  // mountPoint at 0, which clears the letter.
  char buffer[sizeof(UnixDriveRequest) + MAX_PATH * 4] = {};
  auto* request = reinterpret_cast<UnixDriveRequest*>(buffer);
  // The extra byte is the terminating null, which is copied and counted in the request's size as
  // well.
  if (unixPath.size() + 1 > sizeof buffer - sizeof(UnixDriveRequest)) return false;
  request->size = sizeof(UnixDriveRequest);
  request->type = DRIVE_FIXED;
  request->letter = static_cast<WCHAR>(std::tolower(static_cast<unsigned char>(letter)));
  if (!unixPath.empty()) {
    request->mountPoint = sizeof(UnixDriveRequest);
    std::memcpy(buffer + sizeof(UnixDriveRequest), unixPath.c_str(), unixPath.size() + 1);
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

// Packs from the high bits down: 7 for years since 1980, 4 month, 5 day, 5 hour, 6 minute, 5 for
// half seconds. 1994-03-01 12:00:00 becomes 0x1C616000. Years outside the range clamp the whole
// date, not just the year; the other parts are not checked and must be in range.
PackedDateTime PackDate(int year, int month, int day, int hour, int minute,
                        int second) {
  if (year < 1980) return (1u << 21) | (1u << 16);  // 1980-01-01 00:00:00
  if (year > 2107) {
    return (127u << 25) | (12u << 21) | (31u << 16) | (23u << 11) |
           (59u << 5) | 29u;  // 2107-12-31 23:59:58
  }
  return (static_cast<PackedDateTime>(year - 1980) << 25) |
         (static_cast<PackedDateTime>(month) << 21) |
         (static_cast<PackedDateTime>(day) << 16) |
         (static_cast<PackedDateTime>(hour) << 11) |
         (static_cast<PackedDateTime>(minute) << 5) |
         static_cast<PackedDateTime>(second / 2);
}

PackedDateTime PackDate(const SYSTEMTIME& time) {
  return PackDate(time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute,
                  time.wSecond);
}

// Undoes PackDate except for the lost odd second. Weekday and milliseconds stay zero, and a packed
// value of 0 gives month 0 and day 0, which is not a real date.
SYSTEMTIME UnpackDate(PackedDateTime time) {
  SYSTEMTIME result{};
  result.wYear = static_cast<WORD>(1980 + (time >> 25));
  result.wMonth = static_cast<WORD>((time >> 21) & 0x0F);
  result.wDay = static_cast<WORD>((time >> 16) & 0x1F);
  result.wHour = static_cast<WORD>((time >> 11) & 0x1F);
  result.wMinute = static_cast<WORD>((time >> 5) & 0x3F);
  result.wSecond = static_cast<WORD>((time & 0x1F) * 2);
  return result;
}

std::string DateText(PackedDateTime time) {
  SYSTEMTIME t = UnpackDate(time);
  char text[32];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", t.wYear,
                t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
  return text;
}

// Keeps both forms in step: the exact one is used to date the file, the packed one to compare it.
TreeEntry& TreeEntry::At(const SYSTEMTIME& local) {
  hasExactTime = true;
  exactTime = local;
  time = PackDate(local);
  return *this;
}

// The larger of the two, so content is not cut by a smaller size: "hello" with size 3 still counts
// as 5 bytes.
std::uint64_t TreeEntry::Size() const {
  return std::max<std::uint64_t>(size, content.size());
}

TreeEntry File(std::string path, std::string content) {
  TreeEntry entry;
  entry.path = std::move(path);
  entry.content = std::move(content);
  return entry;
}

TreeEntry Dir(std::string path) {
  TreeEntry entry;
  entry.path = std::move(path);
  entry.directory = true;
  return entry;
}

// Stops at the first failure and leaves what was made so far on disk.
testing::AssertionResult MakeTree(const std::string& base, const Tree& entries) {
  if (!MakeDirs(base))
    return testing::AssertionFailure() << "cannot make " << base << ": " << LastError();
  for (const TreeEntry& entry : entries) {
    std::string path = Join(base, entry.path);
    // A file needs only its parent directory made; a directory entry is made itself, with any
    // missing levels above it.
    std::string dir = entry.directory ? path : Parent(path);
    if (!MakeDirs(dir))
      return testing::AssertionFailure() << "cannot make " << dir << ": " << LastError();
    if (entry.directory) continue;
    testing::AssertionResult written =
        WriteFileWithSize(path, entry.content, entry.Size());
    if (!written) return written;
  }
  // Dates and attributes once every entry is in place: a new child moves
  // its directory's date, and a read-only entry could not be dated after.
  for (int pass = 0; pass < 2; ++pass) {
    for (const TreeEntry& entry : entries) {
      // The first pass handles files and the second directories.
      if (entry.directory != (pass == 1)) continue;
      std::string path = Join(base, entry.path);
      if (entry.time != 0 || entry.hasExactTime) {
        testing::AssertionResult dated = SetTime(path, entry);
        if (!dated) return dated;
      }
      // Setting NORMAL clears the other attributes, including the archive bit that a newly written
      // file gets.
      DWORD attr = entry.attr & kAttrBits;
      if (!SetFileAttributesA(path.c_str(), attr ? attr : FILE_ATTRIBUTE_NORMAL))
        return testing::AssertionFailure()
               << "cannot set attributes of " << path << ": " << LastError();
    }
  }
  return testing::AssertionSuccess();
}

testing::AssertionResult ReadTree(const std::string& base, Tree* tree,
                                  ReadOptions options) {
  tree->clear();
  DWORD attr = GetFileAttributesA(base.c_str());
  if (attr == INVALID_FILE_ATTRIBUTES || !(attr & FILE_ATTRIBUTE_DIRECTORY))
    return testing::AssertionFailure() << "no directory " << base;
  // Starting from an empty relative path makes top-level entries bare names such as "ONE".
  return ReadDir(base, "", options, tree);
}

// Takes matched entries out of the map as it goes, so what remains at the end is missing from the
// actual tree. All differences are gathered before failing, so one run shows them together.
testing::AssertionResult SameTree(const Tree& expected, const Tree& actual,
                                  unsigned what) {
  std::map<std::string, const TreeEntry*> wanted;
  Tree full = WithParents(expected);
  // The map points into full, so full must not change while the map is in use. If two expected
  // paths differ only in case, the later one replaces the earlier.
  for (const TreeEntry& entry : full) wanted[Upper(entry.path)] = &entry;
  std::vector<std::string> faults;
  for (const TreeEntry& entry : actual) {
    auto match = wanted.find(Upper(entry.path));
    if (match == wanted.end()) {
      faults.push_back("\"" + entry.path + "\": not expected");
      continue;
    }
    CompareEntries(*match->second, entry, what, &faults);
    // Once erased, a path can match no second time; another actual entry with the same key would
    // be reported as not expected.
    wanted.erase(match);
  }
  for (const auto& [key, entry] : wanted)
    faults.push_back("\"" + entry->path + "\": missing");
  if (faults.empty()) return testing::AssertionSuccess();
  testing::AssertionResult failure = testing::AssertionFailure();
  failure << "trees differ:";
  for (const std::string& fault : faults) failure << "\n  " << fault;
  return failure;
}

testing::AssertionResult TreeIs(const std::string& base, const Tree& expected,
                                unsigned what) {
  Tree actual;
  // The default options apply, so content is compared only for files of up to 1 MiB; larger ones
  // are checked by size, date and attributes.
  testing::AssertionResult read = ReadTree(base, &actual);
  if (!read) return read;
  return SameTree(expected, actual, what);
}

testing::AssertionResult SameTrees(const std::string& base1,
                                   const std::string& base2, unsigned what) {
  Tree one;
  Tree two;
  testing::AssertionResult read = ReadTree(base1, &one);
  if (!read) return read;
  read = ReadTree(base2, &two);
  if (!read) return read;
  // The first tree takes the part of the expected one, so a "missing" message means the second
  // tree lacks that path.
  return SameTree(one, two, what);
}

// Works from the bottom up, because Windows removes only empty directories. It stops at the first
// entry that resists, leaving the rest in place.
testing::AssertionResult RemoveTree(const std::string& path) {
  DWORD attr = GetFileAttributesA(path.c_str());
  if (attr == INVALID_FILE_ATTRIBUTES) {
    DWORD error = GetLastError();
    // A path that is already gone is the wanted end state. Other errors mean the entry may still
    // exist, so they are failures.
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
      return testing::AssertionSuccess();
    return testing::AssertionFailure() << "cannot reach " << path << ": " << LastError();
  }
  // Read-only, hidden and system entries go too.
  if (attr & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM))
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  if (!(attr & FILE_ATTRIBUTE_DIRECTORY)) {
    if (!DeleteFileA(path.c_str()))
      return testing::AssertionFailure() << "cannot delete " << path << ": " << LastError();
    return testing::AssertionSuccess();
  }
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(Join(path, "*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    // Names are collected and the search closed before anything is deleted, as an open search
    // handle can keep the directory from being removed.
    std::vector<std::string> names;
    do {
      if (std::strcmp(found.cFileName, ".") && std::strcmp(found.cFileName, ".."))
        names.push_back(found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    for (const std::string& name : names) {
      testing::AssertionResult removed = RemoveTree(Join(path, name));
      if (!removed) return removed;
    }
  }
  if (!RemoveDirectoryA(path.c_str()))
    return testing::AssertionFailure() << "cannot remove " << path << ": " << LastError();
  return testing::AssertionSuccess();
}

testing::AssertionResult WriteFileText(const std::string& path,
                                       const std::string& content) {
  if (!MakeDirs(Parent(path)))
    return testing::AssertionFailure() << "cannot make " << Parent(path) << ": "
                                       << LastError();
  return WriteFileWithSize(path, content, content.size());
}

std::string ReadFileText(const std::string& path, bool* ok) {
  std::string content;
  bool read = ReadContent(path, &content);
  if (ok) *ok = read;
  // A read that fails part way may have gathered some bytes; they are dropped so that a failure
  // gives an empty string.
  return read ? content : std::string();
}

// True for directories as well as files. A path whose attributes cannot be read for some other
// reason also counts as absent.
bool PathExists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool ArchiveBitKept() {
  // The probe runs once per process and its answer is kept, since comparisons ask for it with
  // every pair of entries whose attributes they check.
  static const bool kept = [] {
    const std::string& root = ScratchRoot();
    // With no place to probe, the bit is taken as kept and comparisons stay strict.
    if (root.empty()) return true;
    std::string probe = Join(root, "ARCHIVE.TST");
    bool clear = WriteFileWithSize(probe, "", 0) &&
                 SetFileAttributesA(probe.c_str(), FILE_ATTRIBUTE_NORMAL) &&
                 !(GetFileAttributesA(probe.c_str()) & FILE_ATTRIBUTE_ARCHIVE);
    DeleteFileA(probe.c_str());
    return clear;
  }();
  return kept;
}

const std::string& ScratchRoot() {
  // The root is claimed during the first call only. A failure is remembered too: later calls
  // return the same empty path without trying again.
  static RootHolder root{ClaimRoot()};
  return root.path;
}

ScratchDir::ScratchDir() {
  // Shared by all objects in the process and atomic, so each gets a number of its own even across
  // threads. The first directory is S1.
  static std::atomic<unsigned> counter{0};
  const std::string& root = ScratchRoot();
  if (root.empty()) {
    error_ = "no scratch root under Z:\\tmp";
    return;
  }
  path_ = Join(root, "S" + std::to_string(++counter));
  testing::AssertionResult cleared = RemoveTree(path_);
  // The directory must be created by this call, so one that still exists after the clearing counts
  // as a failure.
  ok_ = cleared && CreateDirectoryA(path_.c_str(), nullptr);
  if (!ok_) error_ = "cannot make " + path_ + ": " + LastError();
}

// Removes only a directory this object made. A destructor has no result to return, so trouble is
// recorded as a test failure instead.
ScratchDir::~ScratchDir() {
  if (!ok_) return;
  testing::AssertionResult removed = RemoveTree(path_);
  // An entry that cannot be removed is usually a file the code under test
  // left open.
  if (!removed) ADD_FAILURE() << removed.message();
}

std::string ScratchDir::Path(const std::string& below) const {
  return Join(path_, below);
}

// Checks that the letter is free before touching anything, then makes the directory and maps it by
// the method that fits the platform. ok_ turns true only when the mapping succeeded, and the
// destructor relies on that.
MappedDrive::MappedDrive(char letter, const std::string& directory)
    : letter_(static_cast<char>(std::toupper(static_cast<unsigned char>(letter)))),
      directory_(directory) {
  std::string root = Root() + "\\";
  // GetDriveType expects a root path with its trailing backslash, such as "Q:\\". This result is
  // the one for a letter with nothing mounted on it.
  if (GetDriveTypeA(root.c_str()) != DRIVE_NO_ROOT_DIR) {
    error_ = "drive " + Root() + " is already in use";
    return;
  }
  if (!MakeDirs(directory)) {
    error_ = "cannot make " + directory + ": " + LastError();
    return;
  }
  // Remembered so that the destructor undoes the mapping by the same route.
  wine_ = RunningUnderWine();
  if (wine_) {
    std::string unixPath = UnixPath(directory);
    ok_ = !unixPath.empty() && DefineUnixDrive(letter_, unixPath);
  } else {
    // DefineDosDevice takes the bare "Q:", without the backslash used for the check above.
    ok_ = DefineDosDeviceA(0, Root().c_str(), directory.c_str());
  }
  if (!ok_) error_ = "cannot map " + Root() + " to " + directory + ": " + LastError();
}

MappedDrive::~MappedDrive() {
  // Without this check, an object refused because its letter was in use would remove a mapping
  // that belongs to someone else.
  if (!ok_) return;
  // An empty Unix path clears the letter under Wine. Natively the exact match flag limits the
  // removal to the definition that names this directory.
  bool removed = wine_ ? DefineUnixDrive(letter_, {})
                       : DefineDosDeviceA(DDD_REMOVE_DEFINITION | DDD_EXACT_MATCH_ON_REMOVE,
                                          Root().c_str(), directory_.c_str());
  if (!removed) ADD_FAILURE() << "cannot unmap " << Root() << ": " << LastError();
}
