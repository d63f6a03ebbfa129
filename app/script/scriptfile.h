// Script files: the task set as a section-and-key text file. Version two
// (one section per task) is what the program writes; version one (a single
// task in the section "Dyadex") is still read into the first task.
#pragma once
#include "core/platform.h"

#include <cstddef>
#include <cstdint>

#include "core/packeddate.h"
#include "core/results.h"

struct TaskRecord;

// Script state shared with the File-menu commands.
extern char CurrentScript[MAX_PATH];   // full path, lower case; "" when none
extern std::uint16_t ScriptHasName;    // Save writes without asking
extern std::uint16_t ScriptModified;   // changed since opened or saved

inline constexpr char kScriptSection[] = "Dyadex";
// Its key that turns logging on ("1").
inline constexpr char kLogOnKey[] = "LogFileOn";
inline constexpr char kScriptVersionText[] = "2.00.16";
// Version two's own major and minor number: 2.00.
inline constexpr int kScriptVersionNumber = 2 * 256 + 0;

// A number as the script and settings files hold it: blanks skipped, an
// optional sign, then decimal digits; no digits give 0. Stops at the first
// character that is not a digit and never reads past the text's end; *rest
// (when given) points there. Values beyond 16 bits are cut to 16 bits.
std::int16_t ReadScriptNumber(const char* text, const char** rest = nullptr);

// Up to `count` comma-separated numbers (window rectangles); pieces the
// text lacks keep what `values` held.
void ReadScriptNumbers(const char* text, int* values, int count);

struct ScriptVersion {
  Result result;  // ResultOk, ResultNoScript, ResultBadScript, ResultCancel
  int major;      // the major version read; meaningful with ResultOk
};

// Checks that the file exists and asks about versions other than 2.00
// (messages 208 to 212).
ScriptVersion CheckScriptVersion(HWND owner, const char* path);

// Readers; both expect the task list to hold only the first task with its
// standard settings. ResultOk, ResultFatal, ResultCancel, the logging
// outcome of CheckScriptLogFile (ResultNoLogging, ResultNewLogFile), or
// ResultNoMemory (shown; the tasks read so far stay). Any result but
// ResultFatal leaves a usable task set.
Result LoadVersionTwoScript(HWND owner, const char* path);
Result LoadVersionOneScript(HWND owner, const char* path);

using ScriptLoader = Result (*)(HWND owner, const char* path);
// The reader of a major version: version one's for 1, version two's for
// every other (0 and newer versions get a best-effort version-two read).
ScriptLoader ScriptLoaders(int major);

// Reads one version-two task section (also the settings file's "Defaults")
// into the task: window placement (when the task has a real window), base
// directories, both mask sets, date window, options, the disabled flag and
// RememberLastRun (off when a script lacks it, on when the settings file
// does). A base directory that fails the base-directory check shows message 383
// and leaves the task disabled. Of a script (`script` true) a missing base
// directory key (message 382), base directories that overlap (476) and an
// include set left empty (220) disable it too, with the message kept in
// ScriptRefusal; the settings file's missing keys give ScriptDir.
// ResultOk, ResultNoMemory or ResultFatal.
Result ReadTaskSection(HWND owner, const char* section, const char* path,
                       TaskRecord* task, bool script = true);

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

// The LogSetup dialog, which a script whose log file the user wants to
// replace opens: 1 when it ended with OK. The logging dialogs install it;
// until then a replacement counts as cancelled and logging goes off.
using LogSetupOpener = int (*)(HWND owner);
void SetLogSetupDialog(LogSetupOpener opener);

// Takes the script's LogFileName as the log file (a relative name counts
// from the script's directory). ResultOk, ResultNoLogging, ResultNewLogFile
// or ResultCancel; logging is off afterwards unless ResultOk.
Result CheckScriptLogFile(HWND owner, const char* path);

// Writes the whole task set as a version-two script. The text goes to a
// temporary file beside the script, every write checked, which then
// replaces the script; on any failure the old script is left as it was,
// message 369 names the script and the answer is ResultDriveError.
// ResultOk, ResultDriveError (not saved) or ResultFatal.
Result SaveScriptFile(HWND owner, const char* path);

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

// Writes one task as section `section` of the file by profile-string
// writes. ResultOk, ResultDriveError (a write failed; message 369 shown,
// the rest of the task not written) or ResultFatal.
Result SaveTaskToFile(HWND owner, const char* section, const char* path,
                      TaskRecord* task);
