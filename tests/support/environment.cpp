/*
 * Reads and writes the process's environment through Win32, where a length of zero or one beyond
 * the buffer counts as not found.
 */
#include "support/environment.h"

#include <windows.h>

std::string TestEnvironment(const char* name, bool* set) {
  char value[32768];
  DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
  bool found = length > 0 && length < sizeof value;
  if (set) *set = found;
  return found ? std::string(value, length) : std::string();
}

bool SetTestEnvironment(const char* name, const char* value) {
  return SetEnvironmentVariableA(name, value);
}
