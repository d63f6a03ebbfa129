// What the two parts of the settings file's code share: the room of a
// value of section "Dyadex", and reading and writing its keys.
#pragma once
#include <cstddef>
#include <cstdio>

#include "services/profile.h"
#include "services/textcopy.h"
#include "settings/settings.h"
#include "tasksection/tasksection.h"

// Values of section "Dyadex" are read with room for 143 characters; paths
// get a whole path's room.
inline constexpr std::size_t kValueSize = 144;

inline void ReadDefault(const char* key, const char* defaultValue, char* dest,
                        std::size_t size) {
  ReadProfileText(kScriptSection, key, defaultValue, dest, size, IniFile);
}

inline void WriteNumber(const char* key, long value) {
  char text[16];
  std::snprintf(text, sizeof text, "%ld", value);
  WriteProfileText(kScriptSection, key, text, IniFile);
}
