/*
 * Reads and writes the environment through the C library; a variable with an empty value counts as
 * set.
 */
#include "support/environment.h"

#include <cstdlib>

std::string TestEnvironment(const char* name, bool* set) {
  const char* value = std::getenv(name);
  if (set) *set = value != nullptr;
  return value ? value : "";
}

bool SetTestEnvironment(const char* name, const char* value) {
  return (value ? setenv(name, value, 1) : unsetenv(name)) == 0;
}
