/*
 * Answers questions about files with direct Win32 calls and turns the results into the program's
 * own types. Failures of calls that return a BOOL go through Failed, which records the system's
 * number, while calls that fill a text buffer go through Fits, which judges the returned length
 * and empties the buffer when it is no use. SeekFile and CutFileHere share the handle's file
 * position, so the order of the two matters.
 */
#include "services/filedetails.h"

#include <windows.h>

namespace {

// Must directly follow the failed call, because a further Win32 call may replace the last error.
bool Failed() {
  RecordExtendedError(GetLastError());
  return false;
}

// The length leaves out the terminator, so with destSize 10 a length of 9 fits and 10 does not.
// Zero is the failure answer of the path calls.
bool Fits(DWORD length, char* dest, std::size_t destSize) {
  if (length > 0 && length < destSize) return true;
  if (destSize > 0) dest[0] = '\0';
  return false;
}

}  // namespace

bool ReadPathFacts(const char* path, FileFacts* facts) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data))
    return Failed();
  facts->Size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) |
                data.nFileSizeLow;
  facts->WriteTime = TicksOfFileTime(data.ftLastWriteTime);
  facts->Attr = static_cast<std::uint8_t>(data.dwFileAttributes & 0xFF);
  return true;
}

bool ReadOpenFileFacts(FileHandle file, FileFacts* facts) {
  LARGE_INTEGER length{};
  FILETIME time{};
  if (!GetFileSizeEx(file, &length) ||
      !GetFileTime(file, nullptr, nullptr, &time))
    return Failed();
  facts->Size = static_cast<std::uint64_t>(length.QuadPart);
  facts->WriteTime = TicksOfFileTime(time);
  facts->Attr = 0;
  return true;
}

bool SeekFile(FileHandle file, std::uint64_t offset) {
  LARGE_INTEGER position{};
  position.QuadPart = static_cast<LONGLONG>(offset);
  return SetFilePointerEx(file, position, nullptr, FILE_BEGIN) || Failed();
}

// Cuts at the position that SeekFile or the last transfer left; a position past the end lengthens
// the file instead.
bool CutFileHere(FileHandle file) { return SetEndOfFile(file) || Failed(); }

bool FlushFile(FileHandle file) { return FlushFileBuffers(file) || Failed(); }

bool MakeTemporaryFile(const char* directory, const char* prefix, char* dest,
                       std::size_t destSize) {
  char path[MAX_PATH];
  if (GetTempFileNameA(directory, prefix, 0, path) == 0) {
    if (destSize > 0) dest[0] = '\0';
    return Failed();
  }
  if (!Fits(static_cast<DWORD>(lstrlenA(path)), dest, destSize)) {
    // With a unique number of 0 the system has already created the file, so a path that cannot be
    // handed back would leave it behind.
    DeleteFileA(path);
    RecordExtendedError(ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  lstrcpyA(dest, path);
  return true;
}

bool MakeFullPathName(const char* path, char* dest, std::size_t destSize,
                      std::size_t* nameOffset) {
  char* name = nullptr;
  const DWORD length =
      GetFullPathNameA(path, static_cast<DWORD>(destSize), dest, &name);
  if (!Fits(length, dest, destSize)) return false;
  if (nameOffset != nullptr)
    *nameOffset = name != nullptr ? static_cast<std::size_t>(name - dest)
                                  : length;
  return true;
}

bool MakeShortPathName(const char* path, char* dest, std::size_t destSize) {
  return Fits(GetShortPathNameA(path, dest, static_cast<DWORD>(destSize)),
              dest, destSize);
}

bool MakeHostPath(const char* path, char* dest, std::size_t destSize) {
  return Fits(static_cast<DWORD>(lstrlenA(path)), dest, destSize) &&
         lstrcpyA(dest, path) != nullptr;
}

bool MakeProgramPath(const char* hostPath, char* dest, std::size_t destSize) {
  return MakeHostPath(hostPath, dest, destSize);
}
