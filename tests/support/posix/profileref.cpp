/*
 * Hands the tests' profile calls to the program's own services; the length that comes back from a
 * read, not a terminator, decides how much of the buffer is the value.
 */
#include "support/profileref.h"

#include "services/profile.h"

bool PlatformWriteProfile(const char* section, const char* key, const char* value,
                          const char* file) {
  return WriteProfileTextAsGiven(section, key, value, file);
}

std::string PlatformReadProfile(const char* section, const char* key,
                                const char* defaultValue, const char* file) {
  char value[4096];
  std::size_t length = ReadProfileText(section, key, defaultValue, value,
                                       sizeof value, file);
  return std::string(value, length);
}
