// A task's section of a section-and-key file, and the numbers such files
// hold: what scripts and the settings file both read and write.
#pragma once
#include "core/platform.h"

#include <cstddef>
#include <cstdint>

#include "core/packeddate.h"
#include "core/results.h"

struct TaskRecord;

// The program's own section, in scripts and in the settings file.
inline constexpr char kScriptSection[] = "Dyadex";

// Keys and values that the version-one reader shares with task sections.
inline constexpr char kNameKey[] = "TaskName";
inline constexpr char kStartKey[] = "StartTimeLimit";
inline constexpr char kEndKey[] = "EndTimeLimit";
// The default of a key read, telling a missing key from any value.
inline constexpr char kAbsent[] = "-1";
// The options of a task whose section has none.
inline constexpr char kOptionPattern[] = "11011000000";

inline bool FlagOn(const char* value) { return value[0] == '1'; }

// A number as the script and settings files hold it: blanks skipped, an
// optional sign, then decimal digits; no digits give 0. Stops at the first
// character that is not a digit and never reads past the text's end; *rest
// (when given) points there. Values beyond 16 bits are cut to 16 bits.
std::int16_t ReadScriptNumber(const char* text, const char** rest = nullptr);

// Up to `count` comma-separated numbers (window rectangles); pieces the
// text lacks keep what `values` held.
void ReadScriptNumbers(const char* text, int* values, int count);

// The string-table key `format` with its number ("Task%d", "IncludeMask%d").
void FormatNumberedKey(char* dest, std::size_t size, int format, int number);

// Reads one version-two task section (a script's task, or the settings
// file's "Defaults") into the task: window placement (when the task has a
// real window), base directories, both mask sets, date window, options,
// the disabled flag and RememberLastRun (off when a script lacks it, on
// when the settings file does). A base directory that fails the
// base-directory check shows message 383 and leaves the task disabled. Of
// a script (`defaultDir` nullptr) a missing base directory key (message
// 382), base directories that overlap (476) and an include set left empty
// (220) disable it too, with the message kept in ScriptRefusal; the
// settings file's missing keys give `defaultDir`.
// ResultOk, ResultNoMemory or ResultFatal.
Result ReadTaskSection(HWND owner, const char* section, const char* path,
                       TaskRecord* task, const char* defaultDir = nullptr);

// Both base directories of the section, as ReadTaskSection reads them: 0,
// or the message shown.
int ReadBaseDirectories(HWND owner, const char* section, const char* path,
                        const char* defaultDir, TaskRecord* task);

// A task refused by its script is loaded disabled, with the reason kept
// (message 0: not refused).
void RefuseTask(TaskRecord* task, int message);

// Appends one "DIRMASK|FILEMASK" value to the set and counts it, or shows
// message 220 and gives ResultMaskRejected. ResultFatal on memory errors.
Result ParseVersionTwoMask(HWND owner, TaskRecord* task, const char* value,
                           int set);

// Version one's comma-separated file masks into the set (message 213 for
// each one dropped). ResultOk or ResultFatal.
Result ParseVersionOneMasks(HWND owner, const char* text, int set,
                            TaskRecord* task);

inline constexpr int StartLimit = 0;
inline constexpr int FinishLimit = 1;
// Reads "05-Jan-1996 09:07:04" into *dest: 1 when read, 0 when the text was
// not a valid date and time (message 217 shown, the default stored).
int ParseScriptDate(HWND owner, const char* text, PackedDateTime* dest,
                    int which);

// Receives the keys of a task section, in the order of the file; false
// when the key could not be written, which ends the section.
class TaskSectionWriter {
 public:
  virtual ~TaskSectionWriter() = default;
  virtual bool WriteKey(const char* key, const char* value) = 0;
};

// What a task section holds besides name, directories, masks, dates and
// options: the window keys (scripts only) and TaskDisabled=1 for a
// disabled task (scripts only; enabled tasks write no such key).
// RememberLastRun is written where it differs from a missing key: =1 in a
// script, =0 in the settings file.
inline constexpr unsigned SectionWindowKeys = 1;
inline constexpr unsigned SectionDisabledKey = 2;

// Gives the task's keys to `out`: TaskWndState and TaskWndSize, TaskName,
// RecDir1, RecDir2, IncludeMask0.., ExcludeMask0.., StartTimeLimit,
// EndTimeLimit, OptionsFlags, TaskDisabled. *written is false when a key
// was refused. ResultOk or ResultFatal.
// Mask nodes are locked and unlocked with the caller's Ref tags.
struct MaskTags {
  const char* Lock;
  const char* Unlock;
};
Result WriteTaskSection(HWND owner, TaskRecord* task, unsigned parts,
                        const MaskTags& tags, TaskSectionWriter& out,
                        bool* written);

// One "key=value" line as the profile writer stores it: a value that the
// reader would trim (blanks at either end, or wrapped in quotes) is put
// inside one more pair of quotes. False when it does not fit or holds a
// line break.
bool FormatProfileLine(char* dest, std::size_t destSize, const char* key,
                       const char* value);
