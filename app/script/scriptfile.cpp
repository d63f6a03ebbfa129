#include "script/scriptfile.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "core/masks.h"
#include "core/tasks.h"
#include "core/taskwindows.h"
#include "log/logfile.h"
#include "resources/resource.h"
#include "services/datetime.h"
#include "services/filesystem.h"
#include "services/messages.h"
#include "services/names.h"
#include "services/paths.h"
#include "services/profile.h"
#include "settings/settings.h"

char CurrentScript[MAX_PATH] = "";
std::uint16_t ScriptHasName = 0;
std::uint16_t ScriptModified = 0;

namespace {

constexpr MaskTags kSaveTags = {"SaveTaskToFile", "SaveTaskToFile"};

LogSetupOpener logSetupOpener = nullptr;

constexpr char kOptionPattern[] = "11011000000";
static_assert(sizeof kOptionPattern - 1 == OptionCount);
// The largest date-time the packed form holds, once the finish default.
constexpr char kOldLatestFinish[] = "31-Dec-2107 23:59:58";
constexpr char kAbsent[] = "-1";
constexpr char kFullMask[] = "*|*";

constexpr char kVersionKey[] = "Version";
constexpr char kLogNameKey[] = "LogFileName";
constexpr char kEraseKey[] = "EraseOldLogs";
constexpr char kMaximisedKey[] = "IsMaximised";
constexpr char kFocusKey[] = "HasFocus";
constexpr char kWndStateKey[] = "TaskWndState";
constexpr char kWndSizeKey[] = "TaskWndSize";
constexpr char kNameKey[] = "TaskName";
constexpr char kDir1Key[] = "RecDir1";
constexpr char kDir2Key[] = "RecDir2";
constexpr char kStartKey[] = "StartTimeLimit";
constexpr char kEndKey[] = "EndTimeLimit";
constexpr char kOptionsKey[] = "OptionsFlags";
constexpr char kDisabledKey[] = "TaskDisabled";
constexpr char kRememberKey[] = "RememberLastRun";
constexpr char kIncludeListKey[] = "IncludeMasks";
constexpr char kExcludeListKey[] = "ExcludeMasks";

// Version one's option keys (strings 176 to 183) in the order of Options.
constexpr int kVersionOneOptionKeys[] = {
    IDS_KEY_CONFIRM_COPIES, IDS_KEY_CONFIRM_OVERWRITES, IDS_KEY_OVERWRITE_ROS,
    IDS_KEY_UPDATE_DIR1,    IDS_KEY_UPDATE_DIR2,        IDS_KEY_BACKUP_SUBS,
    IDS_KEY_CREATE_NEW_SUBS, IDS_KEY_CONFIRM_CREATE_SUBS};

// Room for the values read. Masks and window sizes are read with at most
// 511 characters, flags with 80; a base directory gets far more room than
// its field so that a longer value is noticed rather than cut.
constexpr std::size_t kLongValueSize = 512;
constexpr std::size_t kFlagValueSize = 81;
constexpr std::size_t kOptionsValueSize = 32;
constexpr std::size_t kVersionValueSize = 6;  // "2.00.16" reads as "2.00."
// A log path that does not fit a path buffer is refused, never cut.
constexpr std::size_t kLogNameValueSize = MAX_PATH + 2;
constexpr std::size_t kMaskListValueSize = 256;
constexpr std::size_t kKeySize = 32;
constexpr std::size_t kLineSize = 1024;

bool FlagOn(const char* value) { return value[0] == '1'; }

void FormatNumberedKey(char* dest, std::size_t size, int format, int number) {
  std::snprintf(dest, size, LoadText(format), number);
}

void CopyCut(char* dest, std::size_t size, const char* text) {
  std::snprintf(dest, size, "%s", text);
}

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
  char* p = *cursor;
  while (*p == separator) ++p;
  if (*p == '\0') {
    *cursor = p;
    return nullptr;
  }
  char* item = p;
  while (*p != '\0' && *p != separator) ++p;
  if (*p == separator) *p++ = '\0';
  *cursor = p;
  return item;
}

// A base directory from the file, checked as the Edit task dialog checks
// it. 0 when it passes, else the message shown: 383, or 382 for a key that
// a script lacks, which leaves the directory empty (a task must never walk
// a directory nobody chose; the settings file's default is ScriptDir). A value that does not fit the field is not kept
// at all, since a cut path names another directory.
int ReadBaseDirectory(HWND owner, const char* section, const char* key,
                      int number, const char* path, bool script, char* dest,
                      std::size_t destSize) {
  char numberText[8];
  std::snprintf(numberText, sizeof numberText, "%d", number);
  char value[MAX_PATH + 2];
  std::size_t length = ReadProfileText(section, key,
                                       script ? kAbsent : ScriptDir, value,
                                       sizeof value, path);
  if (script && std::strcmp(value, kAbsent) == 0) {
    ShowInformation(owner, IDS_ERR_DIR_EMPTY, numberText, nullptr, 0);
    dest[0] = '\0';
    return IDS_ERR_DIR_EMPTY;
  }
  // As the Edit task dialog stores it: c:\data\ is c:\data, c:\ stays.
  if (length > 3 && value[length - 1] == '\\') value[--length] = '\0';
  bool fits = length < destSize;
  if (fits && ValidateDirectoryName(value) == ResultOk) {
    std::memcpy(dest, value, length + 1);
    return 0;
  }
  ShowInformation(owner, IDS_ERR_DIR_FORMAT, numberText, nullptr, 0);
  if (fits) {
    std::memcpy(dest, value, length + 1);
  } else {
    dest[0] = '\0';
  }
  return IDS_ERR_DIR_FORMAT;
}

// Both base directories read: a script's task whose directories overlap
// would copy a tree into itself, so it is refused as a wrong value is. 0 or
// the message shown.
int ReadBaseDirectories(HWND owner, const char* section, const char* path,
                        bool script, TaskRecord* task) {
  const int dir1 = ReadBaseDirectory(owner, section, kDir1Key, 1, path, script,
                                     task->RecDir1, sizeof task->RecDir1);
  const int dir2 = ReadBaseDirectory(owner, section, kDir2Key, 2, path, script,
                                     task->RecDir2, sizeof task->RecDir2);
  task->ScriptRefusalDir = dir1 != 0 ? 1 : dir2 != 0 ? 2 : 0;
  if (dir1 != 0) return dir1;
  if (dir2 != 0) return dir2;
  if (!script) return 0;
  const Result apart = TestBaseDirsApart(task->RecDir1, task->RecDir2);
  if (apart == ResultOk) return 0;
  ShowInformation(owner, apart, nullptr, nullptr, 0);
  return apart;
}

// A task refused by its script is loaded disabled, with the reason kept.
void RefuseTask(TaskRecord* task, int message) {
  if (message == 0) return;
  task->TaskDisabled = 1;
  if (task->ScriptRefusal == 0)
    task->ScriptRefusal = static_cast<std::uint16_t>(message);
}

// Masks are added at the head of a set, so a set read in file order is
// held backwards; turning it round keeps the order the user gave.
Result ReverseMaskSet(HWND owner, TaskRecord* task, int set) {
  MemHandle node = task->MaskList[set];
  MemHandle last = 0;
  while (node != 0) {
    MaskStruct* mask = nullptr;
    Result result = LockGlobalMemory(owner, "ReverseMaskSet (1)", node, &mask);
    if (result != ResultOk) return result;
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
  return PackDateTime(DateRecord{31, 12, LastValidYear},
                      TimeRecord{58, 59, 23});
}

// Writes through the platform's profile writer, key by key.
class ProfileSectionWriter : public TaskSectionWriter {
 public:
  ProfileSectionWriter(const char* section, const char* file)
      : section_(section), file_(file) {}
  bool WriteKey(const char* key, const char* value) override {
    return WriteProfileText(section_, key, value, file_);
  }

 private:
  const char* section_;
  const char* file_;
};

// Writes the lines of a script file of our own making, one checked write
// per line, in the layout the profile writer gives a new file.
class LineWriter : public TaskSectionWriter {
 public:
  explicit LineWriter(FileHandle file) : file_(file) {}
  bool WriteSection(const char* name) {
    char line[kLineSize];
    int length = std::snprintf(line, sizeof line, "[%s]", name);
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof line)
      return false;
    return WriteLine(line);
  }
  bool WriteKey(const char* key, const char* value) override {
    char line[kLineSize];
    if (!FormatProfileLine(line, sizeof line, key, value)) return false;
    return WriteLine(line);
  }

 private:
  bool WriteLine(char* line) {
    std::size_t length = std::strlen(line);
    if (length + 2 >= kLineSize) return false;
    line[length] = '\r';
    line[length + 1] = '\n';
    std::uint32_t done = 0;
    return WriteToFile(file_, line, static_cast<std::uint32_t>(length + 2),
                       &done);
  }

  FileHandle file_;
};

// The number k of the task whose window is active, or 0.
Result FindFocusTask(HWND owner, int* focus) {
  *focus = 0;
  HWND active = GetTaskWindows().ActiveTaskWindow();
  if (active == nullptr) return ResultOk;
  int k = 1;
  for (MemHandle handle = RootTask; handle != 0; ++k) {
    TaskRecord* task = nullptr;
    Result result =
        LockGlobalMemory(owner, "SaveScriptFile (1)", handle, &task);
    if (result != ResultOk) return result;
    MemHandle next = task->NextTask;
    bool isActive = task->TaskWnd == active;
    result = UnlockGlobalMemory(owner, "SaveScriptFile (2)", handle);
    if (result != ResultOk) return result;
    if (isActive) {
      *focus = k;
      return ResultOk;
    }
    handle = next;
  }
  return ResultOk;
}

// The whole script into an open file; false when a write failed.
Result WriteScriptText(HWND owner, FileHandle file, bool* written) {
  *written = false;
  int focus = 0;
  Result result = FindFocusTask(owner, &focus);
  if (result != ResultOk) return result;

  LineWriter out(file);
  char number[16];
  if (!out.WriteSection(kScriptSection) ||
      !out.WriteKey(kVersionKey, kScriptVersionText) ||
      !out.WriteKey(kLogOnKey, LogSettings.LoggingOn == 1 ? "1" : "0") ||
      !out.WriteKey(kLogNameKey, LogSettings.LogFileName) ||
      !out.WriteKey(kEraseKey, LogSettings.EraseOldLogs == 1 ? "1" : "0") ||
      !out.WriteKey(kMaximisedKey, GetTaskWindows().ActiveTaskWindowMaximised() ? "1" : "0"))
    return ResultOk;
  if (focus != 0) {
    std::snprintf(number, sizeof number, "%d", focus);
    if (!out.WriteKey(kFocusKey, number)) return ResultOk;
  }

  int k = 1;
  for (MemHandle handle = RootTask; handle != 0; ++k) {
    TaskRecord* task = nullptr;
    result = LockGlobalMemory(owner, "SaveScriptFile (1)", handle, &task);
    if (result != ResultOk) return result;
    char section[kKeySize];
    FormatNumberedKey(section, sizeof section, IDS_KEY_TASK_SECTION, k);
    bool taskWritten = out.WriteSection(section);
    if (taskWritten) {
      result = WriteTaskSection(owner, task,
                                SectionWindowKeys | SectionDisabledKey,
                                kSaveTags, out, &taskWritten);
      if (result != ResultOk) return result;
    }
    MemHandle next = task->NextTask;
    result = UnlockGlobalMemory(owner, "SaveScriptFile (2)", handle);
    if (result != ResultOk) return result;
    if (!taskWritten) return ResultOk;
    handle = next;
  }
  *written = true;
  return ResultOk;
}

void ReportNotWritten(HWND owner, const char* path) {
  ShowInformation(owner, IDS_ERR_CANT_WRITE, LoadText(IDS_FILE_KIND_SCRIPT),
                  path, MessageShortenText1 | MessageShortenText2);
}

}  // namespace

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
  if (rest != nullptr) *rest = p;
  if (negative) value = static_cast<std::uint16_t>(0u - value);
  return static_cast<std::int16_t>(value);
}

void ReadScriptNumbers(const char* text, int* values, int count) {
  const char* p = text;
  for (int i = 0; i < count && *p != '\0'; ++i) {
    values[i] = ReadScriptNumber(p, &p);
    while (*p != '\0' && *p != ',') ++p;
    if (*p == ',') ++p;
  }
}

ScriptVersion CheckScriptVersion(HWND owner, const char* path) {
  if (FileExists(path) != ResultOk) {
    ShowInformation(owner, IDS_ERR_NO_SCRIPT, path, nullptr,
                    MessageShortenText1);
    return {ResultNoScript, 0};
  }
  char text[kVersionValueSize];
  ReadProfileText(kScriptSection, kVersionKey, "-1.00", text, sizeof text,
                  path);
  int major = ReadScriptNumber(text);
  const char* stop = std::strchr(text, '.');
  int minor = stop != nullptr ? ReadScriptNumber(stop + 1) : 0;
  if (major < 0) {
    ShowInformation(owner, IDS_ERR_BAD_SCRIPT, path, nullptr,
                    MessageShortenText1);
    return {ResultBadScript, major};
  }
  int question = 0;
  UINT icon = MB_ICONQUESTION;
  if (major == 1) {
    question = IDS_ASK_VERSION_ONE_SCRIPT;
    icon = MB_ICONINFORMATION;
  } else {
    int version = major * 256 + minor;
    if (version < kScriptVersionNumber) question = IDS_ASK_OLDER_SCRIPT;
    if (version > kScriptVersionNumber) question = IDS_ASK_NEWER_SCRIPT;
  }
  if (question != 0 &&
      ShowMessageBox(owner, question, path, nullptr, 0, icon | MB_YESNO) !=
          IDYES)
    return {ResultCancel, major};
  return {ResultOk, major};
}

void SetLogSetupDialog(LogSetupOpener opener) { logSetupOpener = opener; }

ScriptLoader ScriptLoaders(int major) {
  return major == 1 ? LoadVersionOneScript : LoadVersionTwoScript;
}

Result ParseVersionTwoMask(HWND owner, TaskRecord* task, const char* value,
                           int set) {
  char text[kLongValueSize];
  CopyCut(text, sizeof text, value);
  CharUpperA(text);
  char* cursor = text;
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
  CharUpperA(list);
  char* cursor = list;
  while (const char* item = NextItem(&cursor, ',')) {
    bool all = std::strcmp(item, "*.*") == 0;
    if (all || ValidateFileName(item, true) == ResultOk) {
      Result result = AddMaskStruct(owner, task, set, "*", all ? "*" : item);
      if (result != ResultOk) return result;
      ++task->MaskCount[set];
      if (all) break;  // every file is in: the rest can add nothing
    } else {
      ShowInformation(owner, IDS_ERR_SCRIPT_FILE_MASK, MaskKind(set), item,
                      0);
    }
  }
  return ReverseMaskSet(owner, task, set);
}

int ParseScriptDate(HWND owner, const char* text, PackedDateTime* dest,
                    int which) {
  char value[DateTimeTextSize * 2];
  if (which == FinishLimit && std::strcmp(text, kOldLatestFinish) == 0)
    text = LoadText(IDS_DEFAULT_END_LIMIT);
  CopyCut(value, sizeof value, text);

  DateRecord date{0, 0, 0};
  TimeRecord time{0, 0, 0};
  int month = 0;
  char* dash = std::strchr(value, '-');
  if (dash != nullptr) {
    *dash = '\0';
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

Result ReadTaskSection(HWND owner, const char* section, const char* path,
                       TaskRecord* task, bool script) {
  char value[kLongValueSize];

  int rect[4] = {0, 0, 0, 0};
  ReadScriptNumbers(LoadText(IDS_DEFAULT_TASK_WND_SIZE), rect, 4);
  ReadProfileText(section, kWndSizeKey, LoadText(IDS_DEFAULT_TASK_WND_SIZE),
                  value, sizeof value, path);
  ReadScriptNumbers(value, rect, 4);
  ReadProfileText(section, kWndStateKey, "1", value, sizeof value, path);
  GetTaskWindows().PlaceTaskWindow(task->TaskWnd,
                                   RECT{rect[0], rect[1], rect[2], rect[3]},
                                   ReadScriptNumber(value));

  ReadProfileText(section, kDisabledKey, "0", value, kFlagValueSize, path);
  task->TaskDisabled = FlagOn(value) ? 1 : 0;
  // Scripts written before the option run as they did; new tasks made from
  // the defaults have it.
  ReadProfileText(section, kRememberKey, script ? "0" : "1", value,
                  kFlagValueSize, path);
  task->RememberLastRun = FlagOn(value) ? 1 : 0;
  task->ScriptRefusal = 0;
  task->ScriptRefusalDir = 0;
  // A task that would walk a directory nobody chose must not run.
  RefuseTask(task, ReadBaseDirectories(owner, section, path, script, task));

  for (int set = IncludeSet; set <= ExcludeSet; ++set) {
    Result result = DeleteAllMasksStructs(owner, task, set);
    if (result != ResultOk) return result;
    task->MaskCount[set] = 0;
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
        CopyCut(value, sizeof value, kFullMask);
      }
      result = ParseVersionTwoMask(owner, task, value, set);
      if (result != ResultOk && result != ResultMaskRejected) return result;
    }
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
  const char* flags =
      std::strlen(value) == static_cast<std::size_t>(OptionCount)
          ? value
          : kOptionPattern;
  for (int j = 0; j < OptionCount; ++j) task->Options[j] = flags[j] == '1';
  return ResultOk;
}

Result LoadVersionTwoScript(HWND owner, const char* path) {
  char value[kFlagValueSize];
  ReadProfileText(kScriptSection, kLogOnKey, "0", value, sizeof value, path);
  LogSettings.LoggingOn = FlagOn(value) ? 1 : 0;
  ReadProfileText(kScriptSection, kEraseKey, "0", value, sizeof value, path);
  LogSettings.EraseOldLogs = FlagOn(value) ? 1 : 0;

  Result final = ResultOk;
  if (LogSettings.LoggingOn == 1) {
    Result result = CheckScriptLogFile(owner, path);
    if (result == ResultCancel || result == ResultFatal) return result;
    final = result;
  }

  ReadProfileText(kScriptSection, kFocusKey, "0", value, sizeof value, path);
  int focus = ReadScriptNumber(value);
  HWND focusWindow = nullptr;

  for (int k = 1;; ++k) {
    char section[kKeySize];
    FormatNumberedKey(section, sizeof section, IDS_KEY_TASK_SECTION, k);
    // "-1" marks the end of the list, but a task may be named so: a second
    // read with another default tells the name from a missing key.
    char name[MaxTaskName + 1];
    ReadProfileText(section, kNameKey, kAbsent, name, sizeof name, path);
    bool present = true;
    if (std::strcmp(name, kAbsent) == 0) {
      ReadProfileText(section, kNameKey, "", name, sizeof name, path);
      present = std::strcmp(name, kAbsent) == 0;
    }

    MemHandle handle = RootTask;
    TaskRecord* task = nullptr;
    Result result = ResultOk;
    if (k == 1) {
      result = LockGlobalMemory(owner, "LoadVersionTwoScript (1)", handle,
                                &task);
      if (result != ResultOk) return result;
      CopyCut(task->TaskName, sizeof task->TaskName,
              present && name[0] != '\0' ? name
                                         : LoadText(IDS_DEFAULT_TASK_NAME));
    } else {
      if (!present) break;
      AddTaskRequest request{};
      CopyCut(request.TaskName, sizeof request.TaskName, name);
      request.FromDefaults = 1;
      result = AddTask(owner, &request, &handle);
      // Too many tasks or no memory: the message is shown and the tasks
      // read so far stay.
      if (result == ResultStop) {
        ShowMessageBox(owner, IDS_ERR_TOO_MANY_TASKS, nullptr, nullptr, 0,
                       MB_ICONINFORMATION | MB_OK);
        break;
      }
      if (result != ResultOk) return result;
      result = LockGlobalMemory(owner, "LoadVersionTwoScript (2)", handle,
                                &task);
      if (result != ResultOk) return result;
    }
    result = ReadTaskSection(owner, section, path, task);
    if (result != ResultOk) {
      if (result != ResultFatal)
        UnlockGlobalMemory(owner, "LoadVersionTwoScript (3)", handle);
      return result;
    }
    TitleTaskWindow(task);
    if (k == focus) focusWindow = task->TaskWnd;
    result = UnlockGlobalMemory(owner, "LoadVersionTwoScript (3)", handle);
    if (result != ResultOk) return result;
  }

  if (focusWindow != nullptr) GetTaskWindows().ActivateTaskWindow(focusWindow);
  return final;
}

Result LoadVersionOneScript(HWND owner, const char* path) {
  TaskRecord* task = nullptr;
  Result result =
      LockGlobalMemory(owner, "LoadVersionOneScript (1)", RootTask, &task);
  if (result != ResultOk) return result;

  task->TaskDisabled = 0;
  task->RememberLastRun = 0;
  task->ScriptRefusal = 0;
  task->ScriptRefusalDir = 0;
  RefuseTask(task,
             ReadBaseDirectories(owner, kScriptSection, path, true, task));

  char value[kMaskListValueSize];
  for (int set = IncludeSet; set <= ExcludeSet; ++set) {
    result = DeleteAllMasksStructs(owner, task, set);
    if (result != ResultOk) return result;
    task->MaskCount[set] = 0;
    ReadProfileText(kScriptSection,
                    set == IncludeSet ? kIncludeListKey : kExcludeListKey, "",
                    value, sizeof value, path);
    result = ParseVersionOneMasks(owner, value, set, task);
    if (result != ResultOk) {
      if (result != ResultFatal)
        UnlockGlobalMemory(owner, "LoadVersionOneScript (2)", RootTask);
      return result;
    }
  }
  if (task->MaskCount[IncludeSet] == 0)
    RefuseTask(task, IDS_ERR_SCRIPT_FILE_MASK);

  ReadProfileText(kScriptSection, kStartKey, LoadText(IDS_DEFAULT_START_LIMIT),
                  value, sizeof value, path);
  ParseScriptDate(owner, value, &task->StartTimeLimit, StartLimit);
  ReadProfileText(kScriptSection, kEndKey, LoadText(IDS_DEFAULT_END_LIMIT),
                  value, sizeof value, path);
  ParseScriptDate(owner, value, &task->EndTimeLimit, FinishLimit);

  for (int j = 0; j < OptionCount; ++j) task->Options[j] = kOptionPattern[j] == '1';
  for (int j = 0; j < static_cast<int>(std::size(kVersionOneOptionKeys)); ++j) {
    ReadProfileText(kScriptSection, LoadText(kVersionOneOptionKeys[j]),
                    kAbsent, value, sizeof value, path);
    if (std::strcmp(value, kAbsent) != 0)
      task->Options[j] = ReadScriptNumber(value) == 1;
  }
  TitleTaskWindow(task);

  ReadProfileText(kScriptSection, kLogOnKey, "0", value, kFlagValueSize, path);
  LogSettings.LoggingOn = FlagOn(value) ? 1 : 0;
  ReadProfileText(kScriptSection, kEraseKey, "0", value, kFlagValueSize, path);
  LogSettings.EraseOldLogs = FlagOn(value) ? 1 : 0;
  Result final = ResultOk;
  if (LogSettings.LoggingOn == 1) final = CheckScriptLogFile(owner, path);
  if (final == ResultFatal) return final;

  result = UnlockGlobalMemory(owner, "LoadVersionOneScript (2)", RootTask);
  if (result != ResultOk) return result;
  return final;
}

Result CheckScriptLogFile(HWND owner, const char* path) {
  char name[kLogNameValueSize];
  ReadProfileText(kScriptSection, kLogNameKey, "", name, sizeof name, path);
  char full[MAX_PATH];
  char scriptDir[MAX_PATH];
  // A relative name counts from the script's own directory.
  bool made = name[0] != '\0' && std::strlen(name) < MAX_PATH &&
              ParentDirectory(path, scriptDir, sizeof scriptDir) &&
              MakeFullPath(full, sizeof full, name, scriptDir);
  if (!made) {
    LogSettings.LoggingOn = 0;
    LogSettings.LogFileChosen = 0;
    LogSettings.LogFileName[0] = '\0';
    if (name[0] != '\0') ScriptModified = 1;
    return ResultNoLogging;
  }
  CharLowerA(full);
  Result answer = CheckLogFile(owner, full, LogSettings.EraseOldLogs);
  if (answer == ResultOk) {
    LogSettings.LogFileChosen = 1;
    CopyCut(LogSettings.LogFileName, sizeof LogSettings.LogFileName, full);
    return ResultOk;
  }
  if (answer == ResultNewLogFile && logSetupOpener != nullptr &&
      logSetupOpener(owner) == 1) {
    ScriptModified = 1;
    return ResultOk;
  }
  if (answer == ResultFatal) return answer;
  LogSettings.LoggingOn = 0;
  LogSettings.LogFileChosen = 0;
  LogSettings.LogFileName[0] = '\0';
  ScriptModified = 1;
  return answer;
}

bool FormatProfileLine(char* dest, std::size_t destSize, const char* key,
                       const char* value) {
  if (std::strpbrk(key, "\r\n") != nullptr ||
      std::strpbrk(value, "\r\n") != nullptr)
    return false;
  std::size_t length = std::strlen(value);
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  bool quote = length > 0 && (blank(value[0]) || blank(value[length - 1]) ||
                              (length >= 2 && value[0] == '"' &&
                               value[length - 1] == '"'));
  const char* mark = quote ? "\"" : "";
  int written = std::snprintf(dest, destSize, "%s=%s%s%s", key, mark, value,
                              mark);
  return written >= 0 && static_cast<std::size_t>(written) < destSize;
}

Result WriteTaskSection(HWND owner, TaskRecord* task, unsigned parts,
                        const MaskTags& tags, TaskSectionWriter& out,
                        bool* written) {
  *written = false;
  char value[kLineSize];
  if (parts & SectionWindowKeys) {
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
    int i = 0;
    for (MemHandle node = task->MaskList[set]; node != 0; ++i) {
      MaskStruct* mask = nullptr;
      char* text = nullptr;
      Result result =
          LockMaskStruct(owner, tags.Lock, node, &mask, &text);
      if (result != ResultOk) return result;
      std::snprintf(value, sizeof value, "%s|%s", text,
                    text + mask->FileMaskOffset);
      MemHandle next = mask->NextMask;
      result = UnlockMaskStruct(owner, tags.Unlock, node, mask->MaskText);
      if (result != ResultOk) return result;
      char key[kKeySize];
      FormatNumberedKey(key, sizeof key,
                        set == IncludeSet ? IDS_KEY_INCLUDE_MASK
                                          : IDS_KEY_EXCLUDE_MASK,
                        i);
      if (!out.WriteKey(key, value)) return ResultOk;
      node = next;
    }
  }

  FormatDateTime(value, sizeof value, task->StartTimeLimit);
  if (!out.WriteKey(kStartKey, value)) return ResultOk;
  FormatDateTime(value, sizeof value, task->EndTimeLimit);
  if (!out.WriteKey(kEndKey, value)) return ResultOk;
  for (int j = 0; j < OptionCount; ++j) value[j] = task->Options[j] ? '1' : '0';
  value[OptionCount] = '\0';
  if (!out.WriteKey(kOptionsKey, value)) return ResultOk;
  if ((parts & SectionDisabledKey) && task->TaskDisabled &&
      !out.WriteKey(kDisabledKey, "1"))
    return ResultOk;
  // Written only where it differs from what a missing key reads as.
  const bool script = (parts & SectionDisabledKey) != 0;
  if (script == (task->RememberLastRun != 0) &&
      !out.WriteKey(kRememberKey, script ? "1" : "0"))
    return ResultOk;
  *written = true;
  return ResultOk;
}

Result SaveTaskToFile(HWND owner, const char* section, const char* path,
                      TaskRecord* task) {
  ProfileSectionWriter out(section, path);
  bool written = false;
  Result result =
      WriteTaskSection(owner, task, SectionWindowKeys | SectionDisabledKey,
                       kSaveTags, out, &written);
  if (result != ResultOk) return result;
  if (!written) {
    ReportNotWritten(owner, path);
    return ResultDriveError;
  }
  return ResultOk;
}

Result SaveScriptFile(HWND owner, const char* path) {
  char directory[MAX_PATH];
  char temporary[MAX_PATH];
  // Replacing a file renames over it, which some file systems allow even
  // for a read-only file; a read-only script is not to be overwritten.
  std::uint8_t attributes = 0;
  bool readOnly = GetFileAttributeByte(path, &attributes) &&
                  (attributes & AttrReadOnly) != 0;
  bool made = !readOnly &&
              ParentDirectory(path, directory, sizeof directory) &&
              GetTempFileNameA(directory, "DYX", 0, temporary) != 0;
  if (!made) {
    ReportNotWritten(owner, path);
    return ResultDriveError;
  }
  FileHandle file = CreateTruncatedFile(temporary);
  bool written = false;
  Result result = ResultOk;
  if (file != NoFile) {
    result = WriteScriptText(owner, file, &written);
    if (!CloseFileHandle(file)) written = false;
  }
  if (written &&
      MoveFileExA(temporary, path,
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return result;
  // The old script stays as it was; the half-written copy goes.
  if (!RemoveFile(temporary)) DeleteFileA(temporary);
  if (result != ResultOk) return result;
  ReportNotWritten(owner, path);
  return ResultDriveError;
}
