// Script files: the task set as a section-and-key text file. Version two
// (one section per task) is what the program writes; version one (a single
// task in the section "Dyadex") is still read into the first task.
#pragma once
#include "core/platform.h"

#include <cstddef>
#include <cstdint>

#include "core/results.h"
#include "core/tasks.h"
#include "tasksection/tasksection.h"

struct TaskRecord;

// Its key that turns logging on ("1").
inline constexpr char kLogOnKey[] = "LogFileOn";
inline constexpr char kScriptVersionText[] = "2.00.16";
// Version two's own major and minor number: 2.00.
inline constexpr int kScriptVersionNumber = 2 * 256 + 0;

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

// Writes one task as section `section` of the file by profile-string
// writes. ResultOk, ResultDriveError (a write failed; message 369 shown,
// the rest of the task not written) or ResultFatal.
Result SaveTaskToFile(HWND owner, const char* section, const char* path,
                      TaskRecord* task);
