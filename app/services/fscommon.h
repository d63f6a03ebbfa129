// What the file-system layer's implementations share: the last error, the
// fault switch and the 8.3 names the layer forms where a file system keeps
// none.
#pragma once
#include <cstddef>
#include <cstdint>

#include "services/filesystem.h"

// A packed date-time's fields; false for a value that names no valid date
// or time.
struct PackedFields {
  int Year, Month, Day, Hours, Minutes, Seconds;
};
bool SplitPackedDateTime(PackedDateTime packed, PackedFields* fields);
// The packed value of a local date and time, clamped into the years the
// packed form holds.
PackedDateTime JoinPackedDateTime(const PackedFields& fields);

// Records error as the last failure of the layer.
void StoreExtendedError(std::uint16_t error);

// True when the fault switch makes this call fail; its error is recorded.
bool FaultFires(FsCall kind);

// Whether searches act as on a file system that keeps no short names.
bool IgnoringShortNames();

// The entry's 8.3 name: the one the file system keeps (`alternate`, which
// may be empty or null), else the name itself upper-cased when it fits 8.3.
// False, with dest empty, when a name has to be formed.
bool EntryShortName(const char* fullName, const char* alternate,
                    char (&dest)[13]);

// Collects a directory's entries, then forms a short name for every one
// that has none, in the directory's own order, so that a one-name search
// and a full listing agree and no two entries share a name.
class ShortNameForming {
 public:
  ShortNameForming() = default;
  ShortNameForming(const ShortNameForming&) = delete;
  ShortNameForming& operator=(const ShortNameForming&) = delete;
  ~ShortNameForming();

  // One entry of the listing; false when memory ran out.
  bool Add(const char* fullName, const char* alternate);
  // Hands the formed names to the search; false (extended error 8) when
  // memory ran out on the way.
  bool Finish(FindState* state);

 private:
  char (*natural_)[13] = nullptr;
  std::size_t naturalCount_ = 0, naturalCapacity_ = 0;
  FormedName* formed_ = nullptr;
  std::size_t formedCount_ = 0, formedCapacity_ = 0;
  bool failed_ = false;
};

// The formed name of an entry of a search whose names were formed; one
// made since then gets a name formed alone.
void LookUpFormedName(const FindState* state, const char* fullName,
                      char (&dest)[13]);

// Frees what a search's formed names hold.
void FreeFormedNames(FindState* state);

// Keeps in `state` the directory part of a search text (up to its last
// backslash, or its drive's colon) and gives the name part after it; null
// when the directory part does not fit.
const char* KeepSearchDirectory(const char* searchText, FindState* state);
