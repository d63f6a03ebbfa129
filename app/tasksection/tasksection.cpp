/*
 * Turns a section of a key file into a TaskRecord and back, and parses the numbers, dates and
 * masks such sections hold. ReadTaskSection drives the reading: it fetches one key at a time as
 * text and parses it before the next. Bad content does not fail the read: it gives way to a
 * default, is dropped with a message, or disables the task through RefuseTask. WriteTaskSection
 * hands the formatted keys to a TaskSectionWriter until one is refused. The two must stay matched:
 * a key the writer leaves out has to equal the reader's default.
 */
#include "tasksection/tasksection.h"

#include <cstdio>
#include <cstring>

#include "core/masks.h"
#include "core/tasks.h"
#include "core/taskwindows.h"
#include "resources/resource.h"
#include "services/datetime.h"
#include "services/messages.h"
#include "services/namecase.h"
#include "services/names.h"
#include "services/paths.h"
#include "services/profile.h"
#include "services/textcopy.h"

// ReadTaskSection indexes the pattern up to OptionCount, so a new option needs a new character
// there. The 1 taken off is the terminating null.
static_assert(sizeof kOptionPattern - 1 == OptionCount);

namespace {

// The largest date-time the packed form holds, once the finish default.
constexpr char kOldLatestFinish[] = "31-Dec-2107 23:59:58";
// Goes through ParseVersionTwoMask like a value from the file, hence the same "directory|file"
// form.
constexpr char kFullMask[] = "*|*";

constexpr char kWndStateKey[] = "TaskWndState";
constexpr char kWndSizeKey[] = "TaskWndSize";
constexpr char kDir1Key[] = "RecDir1";
constexpr char kDir2Key[] = "RecDir2";
constexpr char kOptionsKey[] = "OptionsFlags";
constexpr char kDisabledKey[] = "TaskDisabled";
constexpr char kRememberKey[] = "RememberLastRun";

// Room for the values read. Masks and window sizes are read with at most
// 511 characters, flags with 80; a base directory gets far more room than
// its field so that a longer value is noticed rather than cut.
constexpr std::size_t kLongValueSize = 512;
constexpr std::size_t kFlagValueSize = 81;
// Well above the 11 flags and their null: a value that is too long must still have a wrong length
// after being cut, or its first flags would pass for a valid set.
constexpr std::size_t kOptionsValueSize = 32;
constexpr std::size_t kMaskListValueSize = 256;
constexpr std::size_t kKeySize = 32;
constexpr std::size_t kLineSize = 1024;

const char* MaskKind(int set) {
  return LoadText(set == IncludeSet ? IDS_MASK_KIND_INCLUDE
                                    : IDS_MASK_KIND_EXCLUDE);
}

void ShowInformation(HWND owner, int number, const char* text1,
                     const char* text2, unsigned flags) {
  ShowMessageBox(owner, number, text1, text2, flags,
                 MB_ICONINFORMATION | MB_OK);
}

// The next item of a separated list, as strtok finds it: separators before
// it are skipped, the item ends at the next separator or the end. The item
// is terminated in place; *cursor moves past it. nullptr when none is left.
char* NextItem(char** cursor, char separator) {
  // Works on the caller's buffer and writes nulls into it, so callers pass a copy. Empty items
  // vanish: "A||B" gives "A", then "B".
  char* p = *cursor;
  while (*p == separator) ++p;
  if (*p == '\0') {
    *cursor = p;
    return nullptr;
  }
  char* item = p;
  while (*p != '\0' && *p != separator) ++p;
  // Steps over the separator only when there is one. At the end of the text the cursor stays on
  // the null, so the next call returns nullptr instead of running on.
  if (*p == separator) *p++ = '\0';
  *cursor = p;
  return item;
}

// A base directory from the file, checked as the Edit task dialog checks
// it. 0 when it passes, else the message shown: 383, or 382 for a key that
// a script lacks, which leaves the directory empty (a task must never walk
// a directory nobody chose; the settings file's default is `defaultDir`). A
// value that does not fit the field is not kept at all, since a cut path
// names another directory.
int ReadBaseDirectory(HWND owner, const char* section, const char* key,
                      int number, const char* path, const char* defaultDir,
                      char* dest, std::size_t destSize) {
  const bool script = defaultDir == nullptr;
  char numberText[8];
  std::snprintf(numberText, sizeof numberText, "%d", number);
  char value[MAX_PATH + 2];
  std::size_t length = ReadProfileText(section, key,
                                       script ? kAbsent : defaultDir, value,
                                       sizeof value, path);
  // The same test applies to a key whose text is literally "-1": it counts as missing. For the
  // settings file the default is a real directory, so this branch is skipped.
  if (script && std::strcmp(value, kAbsent) == 0) {
    ShowInformation(owner, IDS_ERR_DIR_EMPTY, numberText, nullptr, 0);
    dest[0] = '\0';
    return IDS_ERR_DIR_EMPTY;
  }
  // As the Edit task dialog stores it: c:\data\ is c:\data, c:\ stays.
  if (length > 3 && value[length - 1] == '\\') value[--length] = '\0';
  // Measured after the backslash is trimmed, so a path one character too long only because of it
  // still fits. The strict comparison leaves room for the null that the copy of length + 1 bytes
  // brings along.
  bool fits = length < destSize;
  if (fits && ValidateDirectoryName(value) == ResultOk) {
    std::memcpy(dest, value, length + 1);
    return 0;
  }
  ShowInformation(owner, IDS_ERR_DIR_FORMAT, numberText, nullptr, 0);
  // A malformed directory that fits is still stored as text; the returned message is what marks it
  // as refused.
  if (fits) {
    std::memcpy(dest, value, length + 1);
  } else {
    dest[0] = '\0';
  }
  return IDS_ERR_DIR_FORMAT;
}

// Masks are added at the head of a set, so a set read in file order is
// held backwards; turning it round keeps the order the user gave.
Result ReverseMaskSet(HWND owner, TaskRecord* task, int set) {
  // Swaps the two links of each node while walking the old order. Masks A, B, C are held as C, B,
  // A; the walk ends on A, which becomes the head. An empty set stays 0.
  MemHandle node = task->MaskList[set];
  MemHandle last = 0;
  while (node != 0) {
    MaskStruct* mask = nullptr;
    Result result = LockGlobalMemory(owner, "ReverseMaskSet (1)", node, &mask);
    if (result != ResultOk) return result;
    // Saved before the links are swapped and the node is unlocked, since the walk still follows
    // the old direction.
    MemHandle next = mask->NextMask;
    mask->NextMask = mask->PrevMask;
    mask->PrevMask = next;
    result = UnlockGlobalMemory(owner, "ReverseMaskSet (2)", node);
    if (result != ResultOk) return result;
    last = node;
    node = next;
  }
  task->MaskList[set] = last;
  return ResultOk;
}

// The finish default is the last even second of 2099.
PackedDateTime DefaultLimit(int which) {
  if (which == StartLimit) return EarliestDateTime;
  // The initialisers run day, month, year and then seconds, minutes, hours: 23:59:58.
  return PackDateTime(DateRecord{31, 12, LastValidYear},
                      TimeRecord{58, 59, 23});
}

}  // namespace

// `format` is a string-table id, not a format text. The loaded string must hold a single int
// conversion, as only `number` is passed.
void FormatNumberedKey(char* dest, std::size_t size, int format, int number) {
  std::snprintf(dest, size, LoadText(format), number);
}

// The second directory is read even when the first fails, so both fields are set and both messages
// shown, but the first failure is the one returned. With RecDir1 good and RecDir2 missing,
// ScriptRefusalDir is 2 and the result 382. An overlap belongs to neither directory and leaves
// ScriptRefusalDir at 0.
int ReadBaseDirectories(HWND owner, const char* section, const char* path,
                        const char* defaultDir, TaskRecord* task) {
  const int dir1 =
      ReadBaseDirectory(owner, section, kDir1Key, 1, path, defaultDir,
                        task->RecDir1, sizeof task->RecDir1);
  const int dir2 =
      ReadBaseDirectory(owner, section, kDir2Key, 2, path, defaultDir,
                        task->RecDir2, sizeof task->RecDir2);
  task->ScriptRefusalDir = dir1 != 0 ? 1 : dir2 != 0 ? 2 : 0;
  if (dir1 != 0) return dir1;
  if (dir2 != 0) return dir2;
  // The overlap test is for scripts alone: in the settings file two missing keys both give
  // `defaultDir`, the same directory twice.
  if (defaultDir != nullptr) return 0;
  const Result apart = TestBaseDirsApart(task->RecDir1, task->RecDir2);
  if (apart == ResultOk) return 0;
  ShowInformation(owner, apart, nullptr, nullptr, 0);
  return apart;
}

// The first reason is kept and later ones only disable again. A script without RecDir1 whose
// include masks are also refused keeps 382, not 220.
void RefuseTask(TaskRecord* task, int message) {
  if (message == 0) return;
  task->TaskDisabled = 1;
  if (task->ScriptRefusal == 0)
    task->ScriptRefusal = static_cast<std::uint16_t>(message);
}

// Builds the value in unsigned 16-bit steps, so that overflow wraps in a defined way: "70000"
// gives 4464 and "40000" gives -25536.
std::int16_t ReadScriptNumber(const char* text, const char** rest) {
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  if (*p == '-' || *p == '+') {
    negative = *p == '-';
    ++p;
  }
  std::uint16_t value = 0;
  while (*p >= '0' && *p <= '9') {
    value = static_cast<std::uint16_t>(value * 10u + (*p - '0'));
    ++p;
  }
  // With no digits this points just behind the blanks and sign, so a caller can't take an advance
  // as proof that a number was there.
  if (rest != nullptr) *rest = p;
  // Negation modulo 65536: 5 becomes 65531, which the cast turns into -5.
  if (negative) value = static_cast<std::uint16_t>(0u - value);
  return static_cast<std::int16_t>(value);
}

// Text left after a number is skipped up to the comma. An empty piece between commas counts as 0,
// while pieces beyond the end are not touched: "10,,30" with a count of 4 sets 10, 0, 30 and
// leaves the fourth value alone.
void ReadScriptNumbers(const char* text, int* values, int count) {
  const char* p = text;
  for (int i = 0; i < count && *p != '\0'; ++i) {
    values[i] = ReadScriptNumber(p, &p);
    while (*p != '\0' && *p != ',') ++p;
    if (*p == ',') ++p;
  }
}

// The new mask goes to the head of the set, so after the last one the caller has to run
// ReverseMaskSet. ResultMaskRejected lets it skip a bad mask and go on, where other failures end
// the read.
Result ParseVersionTwoMask(HWND owner, TaskRecord* task, const char* value,
                           int set) {
  char text[kLongValueSize];
  CopyCut(text, sizeof text, value);
  UpperCaseText(text);
  char* cursor = text;
  // As empty items are skipped, "|*.TXT" yields "*.TXT" as the directory mask and no file mask,
  // and is refused. Text after a second separator is ignored.
  const char* dirMask = NextItem(&cursor, '|');
  const char* fileMask = NextItem(&cursor, '|');
  if (dirMask == nullptr || ValidateDirMask(dirMask) != ResultOk ||
      fileMask == nullptr || ValidateFileName(fileMask, true) != ResultOk) {
    ShowInformation(owner, IDS_ERR_SCRIPT_MASK, MaskKind(set), nullptr, 0);
    return ResultMaskRejected;
  }
  Result result = AddMaskStruct(owner, task, set, dirMask, fileMask);
  if (result != ResultOk) return result;
  ++task->MaskCount[set];
  return ResultOk;
}

// Expects the set to be empty with a count of 0, since it adds to both and then turns the whole
// list round itself. An empty text means everything for the include set and nothing for the
// exclude set.
Result ParseVersionOneMasks(HWND owner, const char* text, int set,
                            TaskRecord* task) {
  if (text[0] == '\0') {
    if (set != IncludeSet) return ResultOk;
    Result result = AddMaskStruct(owner, task, set, "*", "*");
    if (result != ResultOk) return result;
    task->MaskCount[set] = 1;
    return ResultOk;
  }
  char list[kMaskListValueSize];
  CopyCut(list, sizeof list, text);
  UpperCaseText(list);
  char* cursor = list;
  while (const char* item = NextItem(&cursor, ',')) {
    // Tested before validation and stored as "*". From "*.TXT,*.*,*.DOC" the set gets "*.TXT" and
    // "*", and "*.DOC" is never looked at.
    bool all = std::strcmp(item, "*.*") == 0;
    if (all || ValidateFileName(item, true) == ResultOk) {
      Result result = AddMaskStruct(owner, task, set, "*", all ? "*" : item);
      if (result != ResultOk) return result;
      ++task->MaskCount[set];
      if (all) break;  // every file is in: the rest can add nothing
    } else {
      // A dropped mask is reported but does not change the result; the loop goes on with the next
      // one.
      ShowInformation(owner, IDS_ERR_SCRIPT_FILE_MASK, MaskKind(set), item,
                      0);
    }
  }
  return ReverseMaskSet(owner, task, set);
}

int ParseScriptDate(HWND owner, const char* text, PackedDateTime* dest,
                    int which) {
  char value[DateTimeTextSize * 2];
  // Scripts that hold the former default get today's instead, because its year lies beyond
  // LastValidYear. Only this exact text is replaced.
  if (which == FinishLimit && std::strcmp(text, kOldLatestFinish) == 0)
    text = LoadText(IDS_DEFAULT_END_LIMIT);
  CopyCut(value, sizeof value, text);

  DateRecord date{0, 0, 0};
  TimeRecord time{0, 0, 0};
  // Stays 0 when either dash is missing, so the one test below catches broken layouts as well as
  // unknown month names.
  int month = 0;
  char* dash = std::strchr(value, '-');
  if (dash != nullptr) {
    *dash = '\0';
    // The dashes were overwritten with nulls, so each piece is a string of its own: "05-Jan-1996
    // 09:07:04" gives 5, "Jan" and 1996, then 9, 7 and 4 from the part behind the blank.
    date.Day = ReadScriptNumber(value);
    char* name = dash + 1;
    char* next = std::strchr(name, '-');
    if (next != nullptr) {
      *next = '\0';
      month = MonthNumber(name);
      const char* p = next + 1;
      date.Year = ReadScriptNumber(p, &p);
      while (*p != '\0' && *p != ' ') ++p;
      // Pieces of the time that are missing are 0.
      if (*p == ' ') {
        time.Hours = ReadScriptNumber(p + 1, &p);
        const char* colon = std::strchr(p, ':');
        if (colon != nullptr) {
          time.Minutes = ReadScriptNumber(colon + 1, &p);
          colon = std::strchr(p, ':');
          if (colon != nullptr) time.Seconds = ReadScriptNumber(colon + 1);
        }
      }
    }
  }
  date.Month = static_cast<std::int16_t>(month);
  // *dest is set on both paths, which is why ReadTaskSection can ignore the return value.
  if (month == 0 || !ValidDate(date) || !ValidTime(time)) {
    ShowInformation(owner, IDS_ERR_SCRIPT_DATE,
                    LoadText(which == StartLimit ? IDS_LIMIT_START
                                                 : IDS_LIMIT_FINISH),
                    nullptr, 0);
    *dest = DefaultLimit(which);
    return 0;
  }
  *dest = PackDateTime(date, time);
  return 1;
}

// ResultOk does not mean the task may run: problems in the content show only in TaskDisabled and
// ScriptRefusal. The early returns leave the record partly filled.
Result ReadTaskSection(HWND owner, const char* section, const char* path,
                       TaskRecord* task, const char* defaultDir) {
  const bool script = defaultDir == nullptr;
  char value[kLongValueSize];

  int rect[4] = {0, 0, 0, 0};
  // The defaults go in first because ReadScriptNumbers leaves missing pieces alone: a stored
  // "10,20" keeps the default third and fourth numbers.
  ReadScriptNumbers(LoadText(IDS_DEFAULT_TASK_WND_SIZE), rect, 4);
  ReadProfileText(section, kWndSizeKey, LoadText(IDS_DEFAULT_TASK_WND_SIZE),
                  value, sizeof value, path);
  ReadScriptNumbers(value, rect, 4);
  ReadProfileText(section, kWndStateKey, "1", value, sizeof value, path);
  GetTaskWindows().PlaceTaskWindow(task->TaskWnd,
                                   RECT{rect[0], rect[1], rect[2], rect[3]},
                                   ReadScriptNumber(value));

  ReadProfileText(section, kDisabledKey, "0", value, kFlagValueSize, path);
  // A plain assignment, so it must come before the first RefuseTask; placed later it could enable
  // a refused task again.
  task->TaskDisabled = FlagOn(value) ? 1 : 0;
  // Scripts written before the option run as they did; new tasks made from
  // the defaults have it.
  ReadProfileText(section, kRememberKey, script ? "0" : "1", value,
                  kFlagValueSize, path);
  task->RememberLastRun = FlagOn(value) ? 1 : 0;
  // Cleared before the directories are read: RefuseTask keeps a reason that is already there, and
  // one from an earlier load would hide the new one.
  task->ScriptRefusal = 0;
  task->ScriptRefusalDir = 0;
  // A task that would walk a directory nobody chose must not run.
  RefuseTask(task,
             ReadBaseDirectories(owner, section, path, defaultDir, task));

  for (int set = IncludeSet; set <= ExcludeSet; ++set) {
    // Emptied first so that a record already in use can be loaded again without mixing old and new
    // masks.
    Result result = DeleteAllMasksStructs(owner, task, set);
    if (result != ResultOk) return result;
    task->MaskCount[set] = 0;
    // Numbers must follow on without a gap, as the first missing key ends the set: with
    // IncludeMask0, 1 and 3, the last is not read. A refused mask still uses up its number.
    for (int i = 0;; ++i) {
      char key[kKeySize];
      FormatNumberedKey(key, sizeof key,
                        set == IncludeSet ? IDS_KEY_INCLUDE_MASK
                                          : IDS_KEY_EXCLUDE_MASK,
                        i);
      ReadProfileText(section, key, kAbsent, value, sizeof value, path);
      if (std::strcmp(value, kAbsent) == 0) {
        // An include set is never empty.
        if (set != IncludeSet || i != 0) break;
        // Stands in for IncludeMask0 only, and the loop then goes on to IncludeMask1. A section
        // holding just IncludeMask1 therefore gets "*|*" as well as that mask.
        CopyCut(value, sizeof value, kFullMask);
      }
      result = ParseVersionTwoMask(owner, task, value, set);
      if (result != ResultOk && result != ResultMaskRejected) return result;
    }
    // Once for the whole set, after its last mask; turning it round inside the loop would scramble
    // the order.
    result = ReverseMaskSet(owner, task, set);
    if (result != ResultOk) return result;
  }
  // With every include mask refused nothing is included: the run would
  // list every file as excluded and report success.
  if (script && task->MaskCount[IncludeSet] == 0)
    RefuseTask(task, IDS_ERR_SCRIPT_MASK);

  ReadProfileText(section, kStartKey, LoadText(IDS_DEFAULT_START_LIMIT),
                  value, sizeof value, path);
  ParseScriptDate(owner, value, &task->StartTimeLimit, StartLimit);
  ReadProfileText(section, kEndKey, LoadText(IDS_DEFAULT_END_LIMIT), value,
                  sizeof value, path);
  ParseScriptDate(owner, value, &task->EndTimeLimit, FinishLimit);

  ReadProfileText(section, kOptionsKey, "", value, kOptionsValueSize, path);
  // Flags are taken as a full set or not at all: a value of another length is replaced by the
  // pattern, not padded. Within a set, a character other than '1' means off.
  const char* flags =
      std::strlen(value) == static_cast<std::size_t>(OptionCount)
          ? value
          : kOptionPattern;
  for (int j = 0; j < OptionCount; ++j) task->Options[j] = flags[j] == '1';
  return ResultOk;
}

bool FormatProfileLine(char* dest, std::size_t destSize, const char* key,
                       const char* value) {
  // A line break would split the entry, and its rest would be read as a line of its own.
  if (std::strpbrk(key, "\r\n") != nullptr ||
      std::strpbrk(value, "\r\n") != nullptr)
    return false;
  std::size_t length = std::strlen(value);
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  // The reader strips one pair of quotes, so the added pair is what it removes: a value already
  // wrapped as "a" is stored as ""a"" and comes back with its own quotes. A lone quote character
  // is left as it is.
  bool quote = length > 0 && (blank(value[0]) || blank(value[length - 1]) ||
                              (length >= 2 && value[0] == '"' &&
                               value[length - 1] == '"'));
  const char* mark = quote ? "\"" : "";
  int written = std::snprintf(dest, destSize, "%s=%s%s%s", key, mark, value,
                              mark);
  // snprintf returns the length the full line needs without its null, so a line of 10 characters
  // needs destSize 11. The sign is tested first because a negative result would become huge in the
  // cast.
  return written >= 0 && static_cast<std::size_t>(written) < destSize;
}

// Callers must look at both outcomes: a refused key ends the section with ResultOk and *written
// still false, while a failed mask lock or unlock gives its own result.
Result WriteTaskSection(HWND owner, TaskRecord* task, unsigned parts,
                        const MaskTags& tags, TaskSectionWriter& out,
                        bool* written) {
  *written = false;
  char value[kLineSize];
  if (parts & SectionWindowKeys) {
    // What gets written when GetTaskWindowPlacement returns false: normal state and the default
    // rectangle.
    int state = SW_SHOWNORMAL;
    int rect[4] = {0, 0, 0, 0};
    ReadScriptNumbers(LoadText(IDS_DEFAULT_TASK_WND_SIZE), rect, 4);
    RECT restored;
    if (GetTaskWindows().GetTaskWindowPlacement(task->TaskWnd, &restored,
                                                &state)) {
      rect[0] = restored.left;
      rect[1] = restored.top;
      rect[2] = restored.right;
      rect[3] = restored.bottom;
    }
    std::snprintf(value, sizeof value, "%d", state);
    if (!out.WriteKey(kWndStateKey, value)) return ResultOk;
    std::snprintf(value, sizeof value, "%d,%d,%d,%d", rect[0], rect[1],
                  rect[2], rect[3]);
    if (!out.WriteKey(kWndSizeKey, value)) return ResultOk;
  }
  if (!out.WriteKey(kNameKey, task->TaskName) ||
      !out.WriteKey(kDir1Key, task->RecDir1) ||
      !out.WriteKey(kDir2Key, task->RecDir2))
    return ResultOk;

  for (int set = IncludeSet; set <= ExcludeSet; ++set) {
    // Counts nodes from 0 without gaps, as the reader stops at the first missing number.
    int i = 0;
    for (MemHandle node = task->MaskList[set]; node != 0; ++i) {
      MaskStruct* mask = nullptr;
      char* text = nullptr;
      Result result =
          LockMaskStruct(owner, tags.Lock, node, &mask, &text);
      if (result != ResultOk) return result;
      // Both masks lie in one text block, the file mask starting at FileMaskOffset: "DATA" and
      // "*.TXT" are written as "DATA|*.TXT".
      std::snprintf(value, sizeof value, "%s|%s", text,
                    text + mask->FileMaskOffset);
      // The link and the text handle are read while the node is locked; after the unlock, neither
      // `mask` nor `text` may be used.
      MemHandle next = mask->NextMask;
      result = UnlockMaskStruct(owner, tags.Unlock, node, mask->MaskText);
      if (result != ResultOk) return result;
      char key[kKeySize];
      FormatNumberedKey(key, sizeof key,
                        set == IncludeSet ? IDS_KEY_INCLUDE_MASK
                                          : IDS_KEY_EXCLUDE_MASK,
                        i);
      // Comes after the unlock, so that a refused key can return at once without leaving the node
      // locked.
      if (!out.WriteKey(key, value)) return ResultOk;
      node = next;
    }
  }

  FormatDateTime(value, sizeof value, task->StartTimeLimit);
  if (!out.WriteKey(kStartKey, value)) return ResultOk;
  FormatDateTime(value, sizeof value, task->EndTimeLimit);
  if (!out.WriteKey(kEndKey, value)) return ResultOk;
  for (int j = 0; j < OptionCount; ++j) value[j] = task->Options[j] ? '1' : '0';
  // The length has to be exactly OptionCount, or the reader would discard the flags for its
  // pattern.
  value[OptionCount] = '\0';
  if (!out.WriteKey(kOptionsKey, value)) return ResultOk;
  // RefuseTask sets the same field, so a task refused on loading is written as disabled too.
  if ((parts & SectionDisabledKey) && task->TaskDisabled &&
      !out.WriteKey(kDisabledKey, "1"))
    return ResultOk;
  // Written only where it differs from what a missing key reads as.
  const bool script = (parts & SectionDisabledKey) != 0;
  // SectionDisabledKey doubles as the sign of a script. Equality picks the two cases that differ
  // from the reader's default: a script with the option on writes "1", the settings file with it
  // off writes "0". A change of either default in ReadTaskSection must be made here too.
  if (script == (task->RememberLastRun != 0) &&
      !out.WriteKey(kRememberKey, script ? "1" : "0"))
    return ResultOk;
  *written = true;
  return ResultOk;
}
