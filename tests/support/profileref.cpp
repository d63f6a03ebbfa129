/*
 * Hands the tests' profile calls to the Win32 private-profile functions; a value beyond 4095
 * characters comes back cut, because the buffer also holds the terminator.
 */
#include "support/profileref.h"

#include <windows.h>

bool PlatformWriteProfile(const char* section, const char* key, const char* value,
                          const char* file) {
  return WritePrivateProfileStringA(section, key, value, file) != FALSE;
}

std::string PlatformReadProfile(const char* section, const char* key,
                                const char* defaultValue, const char* file) {
  char value[4096];
  DWORD length = GetPrivateProfileStringA(section, key, defaultValue, value,
                                          sizeof value, file);
  return std::string(value, length);
}
