// The log file: a section-and-key file with the marker section
// "DyadexLogFile" and one section per run ("Session1", "Session2", ...), and
// LogEvent, which records what a run did: every module offers its events
// through the event seam (core/eventlog.h), which passes them here.
#pragma once
#include "core/platform.h"

#include <cstddef>
#include <cstdint>

#include "core/eventlog.h"
#include "core/results.h"

// What the writer keeps between events; not saved.
inline constexpr std::size_t SessionSectionSize = 20;
struct LogWriterState {
  std::uint16_t SessionStarted;  // set by the first session start, kept
  // Whether the current run has a section to write into. A run whose log
  // file could not be opened has none, and is not logged.
  std::uint16_t SessionOpen;
  std::int32_t SessionNumber;
  char SessionSection[SessionSectionSize];  // "Session" and the number
  std::int32_t LoggedMessageCount;
  std::int32_t LoggedSubDirCount;
  std::int32_t LoggedFileCount;
};
extern LogWriterState LogWriter;

// Records an event when logging is on:
//   1001 session start (at the start of every run): ResultCancel when the
//        user chose to stop in the LogError dialog;
//   1002 reconcile run ended; 1007 user cancelled; 1009 run ended in error;
//   1003 a new session number (1001 does it itself);
//   1005 a directory created: arg1 the path (const char*);
//   1006 a file copied or tried: arg1 TaskRecord*, arg2 SubDirRecord*,
//        arg3 FileRecord* (locked by the caller);
//   1008 a message shown: arg1 its string number, arg2 and arg3 the two
//        texts as shown (const char*, may be null).
// ResultUnknownEvent for any other code; ResultOk otherwise (logging off, a
// message that is not logged, a failed write: none is reported).
Result LogEvent(HWND owner, int event, LogArgument arg1 = 0,
                LogArgument arg2 = 0, LogArgument arg3 = 0);

// Whether the log file on disk holds the current run's session whole: its
// start, the last of its file, sub-directory and message entries, and with
// `ended` its end. False when the run has no session (logging off, or the
// file could not be opened). Lets go of the file.
bool LogSessionComplete(bool ended);

// The shown messages that are logged, and the string logged in their place.
struct LogFormRow {
  int Message;
  int Form;
};
extern const LogFormRow LogFormTable[];
extern const std::size_t LogFormCount;
// The log form of a message: ResultOk and *form, or ResultNotListed.
Result FindLogForm(int message, int* form);

// ResultOk when section "DyadexLogFile" of the file has a "NumSessions"
// key, else ResultNotLogFile; with `report` set a file that is not a log
// is named in message 418.
Result IsLogFile(HWND owner, const char* path, int report);

// Creates or empties the file and marks it a log with no sessions:
// ResultOk, or when it cannot be made (after the drive error and its Retry)
// the LogError dialog's answer: ResultNoLogging, ResultNewLogFile or
// ResultCancel.
Result CreateLogFile(HWND owner, const char* path);

// Whether the path can be the log file, `erase` being the erase setting it
// will have: ResultOk, ResultNoLogging, ResultNewLogFile or ResultCancel. A
// missing file is made, a file that is no log is offered to the
// QueryLogFile dialog, a log is kept (erase 0) or emptied (erase 1).
Result CheckLogFile(HWND owner, const char* path, int erase);

// The current local time as the log writes it, "4 May 2026  14:05".
void LogTimeStamp(char* dest, std::size_t destSize);

// Makes every event the logic offers (shown messages, created directories,
// cancellations, the run's sessions and files) reach LogEvent, and a
// script's log file reach CheckLogFile; called once at start-up.
void InstallEventLogging();

// The questions the logging dialogs ask, installed by the program (tests
// install their own): LogError answers ResultNoLogging, ResultNewLogFile or
// ResultCancel; QueryLogFile ResultNoLogging, ResultOverwriteLog or
// ResultNewLogFile. Until installed, LogError answers ResultCancel and
// QueryLogFile ResultNoLogging, so nothing is written or emptied unasked.
using LogFileQuestion = Result (*)(HWND owner, const char* path);
void SetLogFileQuestions(LogFileQuestion logError,
                         LogFileQuestion queryLogFile);
