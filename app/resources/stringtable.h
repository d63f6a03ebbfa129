// The string table as data, for the native build, which has no resources:
// generated at build time from strings.rc (tools/stringtable.cpp), sorted
// by number, so that a lookup can search it by halves.
#pragma once
#include <cstddef>

struct StringTableEntry {
  int Number;
  const char* Text;
};

extern const StringTableEntry StringTable[];
extern const std::size_t StringTableCount;
