// The parts of the file-system layer that do not depend on the platform.
#include "services/fscommon.h"

#include <cstdlib>
#include <cstring>

namespace {

// One value for the whole layer. A successful call does not reset it, so it keeps the last failure
// until another failure or ClearExtendedError replaces it.
std::uint16_t lastError = 0;

// With FailNthCall(kind, 3, error, 2) the countdown goes 3, 2, 1 over two passing calls. The third
// call brings it to 0, sets due and fails, the fourth uses up remaining and clears due, and the
// fifth passes because the countdown stays at 0.
struct Fault {
  unsigned countdown;  // calls left before the first failure; 0 = off
  unsigned remaining;  // failures left once due; 0 = unlimited
  bool due;
  std::uint16_t error;
};
// Indexed by FsCall, whose last enumerator Kinds gives the size, so new kinds must go before it.
// Static zero-initialisation leaves every fault off.
Fault faults[static_cast<int>(FsCall::Kinds)];

bool ignoreShortNames = false;

// --- 8.3 names -----------------------------------------------------------

bool IsNameChar(char c) {
  // The cast keeps bytes above 127 from being negative where char is signed, which would reject
  // them as control characters. The terminator is rejected here too, before strchr could match it
  // against the end of its list.
  if (static_cast<unsigned char>(c) <= ' ') return false;
  return std::strchr("\"*+,./:;<=>?[\\]|", c) == nullptr;
}

char Upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// The name itself, upper-cased, when it already is a valid 8.3 name.
bool NaturalShortName(const char* name, char (&dest)[13]) {
  if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
    std::strcpy(dest, name);
    return true;
  }
  std::size_t base = 0, ext = 0, out = 0;
  bool inExt = false;
  for (const char* p = name; *p != '\0'; ++p) {
    if (*p == '.') {
      // A second dot or a leading one cannot be part of an 8.3 name, so "a.b.c" and ".rc" need a
      // formed name.
      if (inExt || base == 0) return false;
      inExt = true;
      dest[out++] = '.';
      continue;
    }
    if (!IsNameChar(*p)) return false;
    // The lengths are checked before the character is stored, so dest never takes more than 8 + 1
    // + 3 characters and the terminator.
    if (inExt ? ++ext > 3 : ++base > 8) return false;
    dest[out++] = Upper(*p);
  }
  if (base == 0 || (inExt && ext == 0)) return false;
  dest[out] = '\0';
  return true;
}

// Base (up to 6 characters here, fewer as the number grows) and extension
// (up to 3) of the short name formed for a long name.
void ShortNameParts(const char* name, char (&base)[7], char (&ext)[4]) {
  while (*name == '.') ++name;
  // The last dot left after the leading ones are skipped starts the extension. "a.tar.gz" gives
  // base ATAR and extension GZ, while ".profile" has no dot left and gives base PROFIL with no
  // extension.
  const char* dot = std::strrchr(name, '.');
  std::size_t b = 0;
  for (const char* p = name; *p != '\0' && p != dot && b < 6; ++p) {
    if (*p == '.' || *p == ' ') continue;
    base[b++] = IsNameChar(*p) ? Upper(*p) : '_';
  }
  // A name of nothing but dots and spaces would leave the base empty.
  if (b == 0) base[b++] = '_';
  base[b] = '\0';
  std::size_t e = 0;
  if (dot != nullptr) {
    for (const char* p = dot + 1; *p != '\0' && e < 3; ++p) {
      if (*p == ' ') continue;
      ext[e++] = IsNameChar(*p) ? Upper(*p) : '_';
    }
  }
  ext[e] = '\0';
}

// The number takes its digits from the base's room: MYLONG with TEX gives MYLONG~1.TEX for 1, but
// MYLON~10.TEX for 10, where two digits and the tilde leave five characters. At seven digits
// nothing of the base remains.
void ComposeShortName(const char* base, const char* ext, std::uint32_t n,
                      char (&dest)[13]) {
  if (n > 9999999u) n = 9999999u;  // "~" and the number still fit 8
  char digits[8];
  int d = 0;
  do {
    digits[d++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  std::size_t keep = std::strlen(base);
  std::size_t room = 8 - 1 - static_cast<std::size_t>(d);
  if (keep > room) keep = room;
  std::size_t out = 0;
  for (std::size_t i = 0; i < keep; ++i) dest[out++] = base[i];
  dest[out++] = '~';
  while (d > 0) dest[out++] = digits[--d];
  if (ext[0] != '\0') {
    dest[out++] = '.';
    for (const char* p = ext; *p != '\0'; ++p) dest[out++] = *p;
  }
  dest[out] = '\0';
}

// Open-addressing table of 8.3 names, each with a number.
struct NameSlot {
  char Name[13];
  std::uint32_t Value;
};
// A slot with an empty Name is free. Stored names are never removed, so a probe may stop at the
// first free slot.
struct NameTable {
  NameSlot* Slots = nullptr;
  std::size_t Capacity = 0;
};

std::size_t HashName(const char* name) {
  std::size_t hash = 2166136261u;
  for (; *name != '\0'; ++name)
    hash = (hash ^ static_cast<unsigned char>(*name)) * 16777619u;
  return hash;
}

// The capacity is a power of two, so that masking can replace a modulo, and more than twice the
// entries: 20 entries ask for at least 41 and get 64. A free slot therefore always remains,
// without which FindSlot would not end for an absent name. calloc's zeros mark every slot free.
bool InitTable(NameTable* table, std::size_t entries) {
  std::size_t capacity = 16;
  while (capacity < entries * 2 + 1) capacity *= 2;
  table->Slots = static_cast<NameSlot*>(std::calloc(capacity, sizeof(NameSlot)));
  table->Capacity = capacity;
  return table->Slots != nullptr;
}

// The slot holding name, or the empty slot where it would go.
NameSlot* FindSlot(NameTable* table, const char* name) {
  std::size_t i = HashName(name) & (table->Capacity - 1);
  while (table->Slots[i].Name[0] != '\0' &&
         std::strcmp(table->Slots[i].Name, name) != 0)
    i = (i + 1) & (table->Capacity - 1);
  return &table->Slots[i];
}

}  // namespace

// Declared outside the unnamed namespace because FindState in the public header points to this
// very type.
struct FormedName {
  char FullName[MAX_PATH];
  char ShortName[13];
};

namespace {

// Finish sorts and LookUpFormedName searches with this same byte-wise, case-sensitive order; the
// two must not drift apart.
int CompareFormed(const void* a, const void* b) {
  return std::strcmp(static_cast<const FormedName*>(a)->FullName,
                     static_cast<const FormedName*>(b)->FullName);
}

// Makes room for one more item, doubling from `first`. When realloc fails, the old block and
// capacity stay as they were, so the owner can still free the block. Items are moved as raw bytes,
// so T must be trivially copyable.
template <typename T>
bool Grow(T** items, std::size_t count, std::size_t* capacity,
          std::size_t first) {
  if (count < *capacity) return true;
  const std::size_t wanted = *capacity != 0 ? *capacity * 2 : first;
  void* grown = std::realloc(*items, wanted * sizeof **items);
  if (grown == nullptr) return false;
  *items = static_cast<T*>(grown);
  *capacity = wanted;
  return true;
}

}  // namespace

// The high word holds the date (7 bits of year from 1980, 4 of month, 5 of day), the low word the
// time (5 bits of hours, 6 of minutes, 5 of two-second steps). 0x585D6DAF is 29 February 2024,
// 13:45:30. The fields are filled even when the result is false.
bool SplitPackedDateTime(PackedDateTime packed, PackedFields* fields) {
  const std::uint32_t date = packed >> 16, time = packed & 0xFFFFu;
  fields->Year = static_cast<int>(1980 + (date >> 9));
  fields->Month = static_cast<int>((date >> 5) & 15);
  fields->Day = static_cast<int>(date & 31);
  fields->Hours = static_cast<int>(time >> 11);
  fields->Minutes = static_cast<int>((time >> 5) & 63);
  fields->Seconds = static_cast<int>((time & 31) * 2);
  // The month must be checked before it indexes kDays. The seconds field can hold up to 31, which
  // would mean 62 seconds.
  if (fields->Month < 1 || fields->Month > 12 || fields->Day < 1 ||
      fields->Hours > 23 || fields->Minutes > 59 || fields->Seconds > 59)
    return false;
  static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const int year = fields->Year;
  // The century rule matters within the packed range: 2100 is no leap year, so its 29 February is
  // refused.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  int days = kDays[fields->Month - 1];
  if (fields->Month == 2 && !leap) days = 28;
  return fields->Day <= days;
}

PackedDateTime JoinPackedDateTime(const PackedFields& local) {
  if (local.Year < 1980) return 0x00210000u;  // 1 January 1980, midnight
  if (local.Year > 2107) return 0xFF9FBF7Du;  // 31 December 2107, 23:59:58
  // Only the year is clamped; the other fields must be in range already, or their bits would run
  // into their neighbours. An odd second is rounded down: 31 is stored as 15 and reads back as 30.
  std::uint32_t date = (static_cast<std::uint32_t>(local.Year - 1980) << 9) |
                       (static_cast<std::uint32_t>(local.Month) << 5) |
                       static_cast<std::uint32_t>(local.Day);
  std::uint32_t time = (static_cast<std::uint32_t>(local.Hours) << 11) |
                       (static_cast<std::uint32_t>(local.Minutes) << 5) |
                       (static_cast<std::uint32_t>(local.Seconds) / 2u);
  return (date << 16) | time;
}

void StoreExtendedError(std::uint16_t error) { lastError = error; }

std::uint16_t GetExtendedError() { return lastError; }

void ClearExtendedError() { lastError = 0; }

void RecordExtendedError(DWORD error) {
  lastError = static_cast<std::uint16_t>(error);
}

bool FaultFires(FsCall kind) {
  Fault& fault = faults[static_cast<int>(kind)];
  if (!fault.due) {
    if (fault.countdown == 0) return false;
    if (--fault.countdown > 0) return false;
    fault.due = true;
  }
  lastError = fault.error;
  // A remaining count of 0 at this point means unlimited, so due is then never cleared and every
  // later call of the kind fails.
  if (fault.remaining != 0 && --fault.remaining == 0) fault.due = false;
  return true;
}

bool IgnoringShortNames() { return ignoreShortNames; }

bool EntryShortName(const char* fullName, const char* alternate,
                    char (&dest)[13]) {
  if (!ignoreShortNames && alternate != nullptr && alternate[0] != '\0') {
    std::size_t i = 0;
    for (; i + 1 < sizeof dest && alternate[i] != '\0'; ++i)
      dest[i] = Upper(alternate[i]);
    dest[i] = '\0';
    return true;
  }
  // NaturalShortName may have written part of a name before refusing it, hence the clearing of
  // dest below.
  if (NaturalShortName(fullName, dest)) return true;
  dest[0] = '\0';
  return false;
}

ShortNameForming::~ShortNameForming() {
  std::free(natural_);
  std::free(formed_);
}

// Sorts each entry into names already settled and names still to be formed. The order of the calls
// decides the numbers that Finish hands out. Once memory has run out the object stays failed, so
// that no names are formed from a partial listing.
bool ShortNameForming::Add(const char* fullName, const char* alternate) {
  if (failed_) return false;
  char name[13];
  if (EntryShortName(fullName, alternate, name)) {
    if (!Grow(&natural_, naturalCount_, &naturalCapacity_, 64)) {
      failed_ = true;
      return false;
    }
    std::memcpy(natural_[naturalCount_++], name, sizeof name);
    return true;
  }
  if (!Grow(&formed_, formedCount_, &formedCapacity_, 16)) {
    failed_ = true;
    return false;
  }
  FormedName& entry = formed_[formedCount_++];
  std::strncpy(entry.FullName, fullName, sizeof entry.FullName - 1);
  entry.FullName[sizeof entry.FullName - 1] = '\0';
  return true;
}

// `taken` holds every short name in use, `next` the next number to try for each base and
// extension. On success the array of formed names passes to the search, which releases it through
// FreeFormedNames; on failure the state is not touched and the destructor frees everything.
bool ShortNameForming::Finish(FindState* state) {
  NameTable taken, next;
  bool ok = !failed_ && InitTable(&taken, naturalCount_ + formedCount_) &&
            InitTable(&next, formedCount_);
  if (ok) {
    // All settled names go in before any is formed, since one that comes later in the listing may
    // already look like MYLONG~1.TEX.
    for (std::size_t i = 0; i < naturalCount_; ++i)
      std::memcpy(FindSlot(&taken, natural_[i])->Name, natural_[i], 13);
    for (std::size_t i = 0; i < formedCount_; ++i) {
      char base[7], ext[4], key[13];
      ShortNameParts(formed_[i].FullName, base, ext);
      std::strcpy(key, base);
      std::strcat(key, ".");
      std::strcat(key, ext);
      NameSlot* counter = FindSlot(&next, key);
      if (counter->Name[0] == '\0') {
        std::memcpy(counter->Name, key, sizeof key);
        counter->Value = 1;
      }
      char candidate[13];
      for (;;) {
        // The counter carries over to the next name with the same base and extension, so numbers
        // are not tried again from 1. The check against `taken` is still needed: MYLONG and MYLONX
        // both shorten to MYLON~10.
        ComposeShortName(base, ext, counter->Value++, candidate);
        NameSlot* slot = FindSlot(&taken, candidate);
        if (slot->Name[0] == '\0') {
          std::memcpy(slot->Name, candidate, sizeof candidate);
          break;
        }
      }
      std::memcpy(formed_[i].ShortName, candidate, sizeof candidate);
    }
    // Sorting has to wait until the numbers are given out in listing order; from here on the array
    // serves the binary search.
    std::qsort(formed_, formedCount_, sizeof *formed_, CompareFormed);
  }
  // Slots starts as null, so this also holds when a table was never allocated.
  std::free(taken.Slots);
  std::free(next.Slots);
  if (!ok) {
    lastError = ERROR_NOT_ENOUGH_MEMORY;
    return false;
  }
  state->Formed = formed_;
  state->FormedCount = static_cast<std::uint32_t>(formedCount_);
  // Letting go of the array keeps the destructor from freeing what the search now owns.
  formed_ = nullptr;
  formedCount_ = formedCapacity_ = 0;
  return true;
}

void LookUpFormedName(const FindState* state, const char* fullName,
                      char (&dest)[13]) {
  FormedName key;
  // Cut to the same length as in Add, so an overlong name still matches its entry. The key's
  // ShortName can stay unset because CompareFormed reads only FullName.
  std::strncpy(key.FullName, fullName, sizeof key.FullName - 1);
  key.FullName[sizeof key.FullName - 1] = '\0';
  const void* found = std::bsearch(&key, state->Formed, state->FormedCount,
                                   sizeof key, CompareFormed);
  if (found != nullptr) {
    std::memcpy(dest, static_cast<const FormedName*>(found)->ShortName,
                sizeof dest);
    return;
  }
  char base[7], ext[4];
  ShortNameParts(fullName, base, ext);
  ComposeShortName(base, ext, 1, dest);
}

// Resetting the pointer and count makes a second call harmless.
void FreeFormedNames(FindState* state) {
  std::free(state->Formed);
  state->Formed = nullptr;
  state->FormedCount = 0;
}

// Must stay in upper case, because IsStagingDirName raises only the other name's letters. It fits
// 8.3, so its natural short name is the name itself.
const char StagingDirName[] = "~DYXSTAG.TMP";

bool IsStagingDirName(const char* name) {
  if (name == nullptr) return false;
  // The reserved name is ASCII: a byte outside it never matches.
  std::size_t i = 0;
  for (; StagingDirName[i] != '\0'; ++i) {
    // A shorter name fails here at its terminator, so nothing past its end is read.
    if (Upper(name[i]) != StagingDirName[i]) return false;
  }
  return name[i] == '\0';
}

namespace filesystem_testing {

void FailNthCall(FsCall kind, unsigned n, std::uint16_t error, unsigned count) {
  Fault& fault = faults[static_cast<int>(kind)];
  fault.countdown = n;
  fault.remaining = count;
  fault.due = false;
  fault.error = error;
}

void ClearFaults() {
  for (Fault& fault : faults) fault = Fault{};
  ignoreShortNames = false;
}

void IgnoreShortNames(bool ignore) { ignoreShortNames = ignore; }

}  // namespace filesystem_testing

// "C:\DATA\*.*" keeps "C:\DATA\" and returns "*.*"; "C:*.TXT" keeps "C:"; a bare mask keeps an
// empty directory. The separator stays, so an entry's name can be appended directly. The result
// points into searchText and lives only as long as it does.
const char* KeepSearchDirectory(const char* searchText, FindState* state) {
  const char* slash = std::strrchr(searchText, '\\');
  const char* colon = std::strchr(searchText, ':');
  const char* end = slash != nullptr   ? slash + 1
                    : colon != nullptr ? colon + 1
                                       : searchText;
  const std::size_t dirLength = static_cast<std::size_t>(end - searchText);
  if (dirLength >= sizeof state->Directory) return nullptr;
  std::memcpy(state->Directory, searchText, dirLength);
  state->Directory[dirLength] = '\0';
  return end;
}
