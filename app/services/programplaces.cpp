/*
 * Asks Windows for a few fixed places and copies each path whole or not at all. Fits judges the
 * length for all three path functions and empties dest on failure.
 */
#include "services/programplaces.h"

#include <windows.h>
#include <shlobj.h>

namespace {

// A call that fails gives 0, and one that runs out of room gives destSize or more, so one range
// test catches both.
bool Fits(DWORD length, char* dest, std::size_t destSize) {
  if (length > 0 && length < destSize) return true;
  if (destSize > 0) dest[0] = '\0';
  return false;
}

}  // namespace

bool GetProgramFilePath(char* dest, std::size_t destSize) {
  return Fits(GetModuleFileNameA(nullptr, dest, static_cast<DWORD>(destSize)),
              dest, destSize);
}

bool GetWindowsDirectoryPath(char* dest, std::size_t destSize) {
  return Fits(GetWindowsDirectoryA(dest, static_cast<UINT>(destSize)), dest,
              destSize);
}

bool GetLocalAppDataPath(char* dest, std::size_t destSize) {
  char path[MAX_PATH];
  if (SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE,
                       nullptr, SHGFP_TYPE_CURRENT, path) != S_OK)
    return Fits(0, dest, destSize);
  // The folder call takes no buffer size, so the path lands in a MAX_PATH buffer first and is
  // measured before the copy.
  const std::size_t length = lstrlenA(path);
  if (!Fits(static_cast<DWORD>(length), dest, destSize)) return false;
  lstrcpyA(dest, path);
  return true;
}

unsigned CurrentProcessNumber() {
  return static_cast<unsigned>(GetCurrentProcessId());
}
