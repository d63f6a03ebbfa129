#include "log/logfile.h"

#include <string>

#include <cstdio>
#include <cstring>
#include <ctime>

#include "core/tasks.h"
#include "log/logwriter.h"
#include "resources/resource.h"
#include "scan/filerecords.h"
#include "scan/recordcodes.h"
#include "scan/runstate.h"
#include "scan/status.h"
#include "scan/subdirs.h"
#include "services/datetime.h"
#include "services/filesystem.h"
#include "services/messages.h"
#include "services/paths.h"
#include "services/profile.h"
#include "services/textcopy.h"

// The messages that a base directory is missing, one per tree; the string
// table has no names for them yet.
constexpr int MessageNoBaseDir1 = 385;
constexpr int MessageNoBaseDir2 = 386;

LogWriterState LogWriter{};

const LogFormRow LogFormTable[] = {
    {IDS_ERR_TOO_MANY_FILES, IDS_LOG_TOO_MANY_FILES},
    {IDS_ERR_NO_DRIVE, IDS_LOG_NO_DRIVE},
    {IDS_ERR_WRITE_PROTECTED, IDS_LOG_WRITE_PROTECTED},
    {IDS_ERR_NOT_READY, IDS_LOG_NOT_READY},
    {IDS_ERR_DRIVE_ACCESS, IDS_LOG_DRIVE_ACCESS},
    {IDS_ERR_SHARING, IDS_LOG_SHARING},
    {IDS_ERR_CREATE_DIR, IDS_LOG_CREATE_DIR},
    {IDS_ERR_ACCESS_DENIED, IDS_LOG_ACCESS_DENIED},
    {IDS_ERR_BAD_SCRIPT, IDS_LOG_BAD_SCRIPT},
    {IDS_ERR_NO_SCRIPT, IDS_LOG_NO_SCRIPT_FILE},
    {IDS_ASK_VERSION_ONE_SCRIPT, IDS_LOG_OLDER_SCRIPT},
    {IDS_ASK_OLDER_SCRIPT, IDS_LOG_OLDER_SCRIPT},
    {IDS_ASK_NEWER_SCRIPT, IDS_LOG_NEWER_SCRIPT},
    {IDS_ERR_SCRIPT_FILE_MASK, IDS_LOG_SCRIPT_FILE_MASK},
    {IDS_ERR_SCRIPT_DATE, IDS_LOG_SCRIPT_DATE},
    {IDS_ERR_TOO_MANY_ARGUMENTS, IDS_LOG_TOO_MANY_ARGUMENTS},
    {IDS_MSG_NOTHING_TO_DO, IDS_LOG_NOTHING_TO_DO},
    {MessageNoBaseDir1, IDS_LOG_NO_BASE_DIR},
    {MessageNoBaseDir2, IDS_LOG_NO_BASE_DIR},
    // Not a message box: the preview logs it as its own form.
    {IDS_LOG_NO_LAST_RUN, IDS_LOG_NO_LAST_RUN},
};
const std::size_t LogFormCount = sizeof LogFormTable / sizeof LogFormTable[0];

namespace {

// This section and its count key are also the mark by which IsLogFile recognises a log; changing
// either would make existing logs count as foreign files.
const char MarkerSection[] = "DyadexLogFile";
const char SessionCountKey[] = "NumSessions";
const char StartedKey[] = "ReconciliationStartedAt";
const char ModeKey[] = "Mode";
const char ScriptKey[] = "ScriptName";
const char SubDirKey[] = "SubDirCreated";
const char FileKey[] = "File";
const char MessageKey[] = "ErrorMsg";
const char CancelledKey[] = "UserCancelledRecAt";
const char ErrorKey[] = "ErrorOccurredAt";
const char EndedKey[] = "ReconciliationEndedAt";

// The value a missing key reads as.
const char AbsentValue[] = "-1";

// A string-table text is at most 255 characters; a logged message too.
constexpr std::size_t TextSize = 256;
// A key and its number.
constexpr std::size_t KeySize = 32;
// A file entry: the name, the status text, the destination directory.
constexpr std::size_t FileEntrySize = MAX_PATH + TextSize + MAX_PATH;

Result AnswerCancel(HWND, const char*) { return ResultCancel; }
Result AnswerNoLogging(HWND, const char*) { return ResultNoLogging; }

// The answers until dialogs are installed: a log that cannot be created gives ResultCancel, while
// a file that is not a log gives ResultNoLogging and stays as it is.
LogFileQuestion AskLogError = AnswerCancel;
LogFileQuestion AskQueryLogFile = AnswerNoLogging;

void WriteSessionValue(const char* key, const char* value,
                       bool keepOpen = false) {
  WriteLogValue(LogWriter.SessionSection, key, value, LogSettings.LogFileName,
                keepOpen);
}

// The entries of a pass's files and directories come one after another, so
// they keep the file open for the next.
void WriteNumberedValue(const char* key, std::int32_t* count,
                        const char* value, bool keepOpen = false) {
  // Raised before the key is built, so the first file after StartNewSession zeroes the counter is
  // File1.
  ++*count;
  char numbered[KeySize];
  std::snprintf(numbered, sizeof numbered, "%s%ld", key,
                static_cast<long>(*count));
  WriteSessionValue(numbered, value, keepOpen);
}

void WriteTimeStamp(const char* key) {
  char stamp[DateTimeTextSize];
  LogTimeStamp(stamp, sizeof stamp);
  WriteSessionValue(key, stamp);
}

// The count's leading digits; anything else counts as no sessions.
std::int32_t SessionCount(const char* text) {
  std::int64_t value = 0;
  for (const char* p = text; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    // Tested after each digit, so the 64-bit value cannot overflow however long the text is. A
    // stored 2147483647 gives 2147483646, and the caller's + 1 still fits.
    if (value >= INT32_MAX) return INT32_MAX - 1;  // keeps the next in range
  }
  return static_cast<std::int32_t>(value);
}

void StartNewSession() {
  char text[TextSize];
  ReadProfileText(MarkerSection, SessionCountKey, "0", text, sizeof text,
                  LogSettings.LogFileName);
  LogWriter.SessionNumber = SessionCount(text) + 1;
  LogWriter.LoggedMessageCount = 0;
  LogWriter.LoggedSubDirCount = 0;
  LogWriter.LoggedFileCount = 0;
  char number[KeySize];
  std::snprintf(number, sizeof number, "%ld",
                static_cast<long>(LogWriter.SessionNumber));
  WriteLogValue(MarkerSection, SessionCountKey, number,
                LogSettings.LogFileName);
  std::snprintf(LogWriter.SessionSection, sizeof LogWriter.SessionSection,
                "%s%ld", LoadText(IDS_LOG_SESSION),
                static_cast<long>(LogWriter.SessionNumber));
  LogWriter.SessionOpen = 1;
}

Result StartSession(HWND owner) {
  // Whatever happens now belongs to this run, not the one before.
  LogWriter.SessionOpen = 0;
  // Erasing must precede StartNewSession, which then reads the fresh count of 0 and numbers this
  // run 1. After ResultNoLogging the run goes ahead with SessionOpen still 0, so LogEvent drops
  // its later events.
  if (LogSettings.EraseOldLogs == 1) {
    const Result created = CreateLogFile(owner, LogSettings.LogFileName);
    if (created == ResultCancel) return ResultCancel;
    if (created == ResultNoLogging) return ResultOk;
  }
  LogWriter.SessionStarted = 1;
  StartNewSession();
  WriteTimeStamp(StartedKey);
  WriteSessionValue(ModeKey, LoadText(ReconcileMode == ReconcileRunMode
                                          ? IDS_LOG_MODE_RECONCILE
                                          : IDS_LOG_MODE_PREVIEW));
  WriteSessionValue(ScriptKey, CurrentScript[0] != '\0'
                                   ? CurrentScript
                                   : LoadText(IDS_LOG_NO_SCRIPT));
  return ResultOk;
}

void LogSubDirCreated(const char* path) {
  char value[MAX_PATH];
  CopyCut(value, sizeof value, path);
  WriteNumberedValue(SubDirKey, &LogWriter.LoggedSubDirCount, value, true);
}

void LogFileUpdated(const TaskRecord* task, const SubDirRecord* subDir,
                    const FileRecord* file) {
  if (task == nullptr || subDir == nullptr || file == nullptr) return;
  // The name and the directory as the disk spells them, the status text as
  // it stands.
  const int dest = WrittenSide(file);
  char value[FileEntrySize];
  CopyCut(value, sizeof value, FileFullName(file, dest));
  std::size_t used = std::strlen(value);
  const char* status = FileStatusText(file, 1);
  // A status that names no tree is kept apart from the directory.
  const std::size_t length = std::strlen(status);
  std::snprintf(value + used, sizeof value - used, " %s%s", status,
                length != 0 && status[length - 1] != ' ' ? " " : "");
  // The directory the file was copied into, in the tree written.
  char directory[MAX_PATH];
  if (JoinSidePath(nullptr, task, subDir, dest, "", directory,
                   sizeof directory) == ResultOk) {
    used = std::strlen(value);
    CopyCut(value + used, sizeof value - used, directory);
  }
  WriteNumberedValue(FileKey, &LogWriter.LoggedFileCount, value, true);
}

void LogShownMessage(int number, const char* text1, const char* text2) {
  // An open session is not enough here: EventNewSession opens one without setting SessionStarted,
  // and while that is 0 messages are left out although files and directories are logged.
  if (LogWriter.SessionStarted == 0) return;
  int form = 0;
  // Looked up before the counter is raised, so an unlisted message leaves no gap in the ErrorMsg
  // numbers.
  if (FindLogForm(number, &form) != ResultOk) return;
  char value[TextSize];
  FillMessageText(value, sizeof value, LoadText(form), text1, text2);
  WriteNumberedValue(MessageKey, &LogWriter.LoggedMessageCount, value);
}

}  // namespace

Result FindLogForm(int message, int* form) {
  for (const LogFormRow& row : LogFormTable) {
    if (row.Message == message) {
      *form = row.Form;
      return ResultOk;
    }
  }
  return ResultNotListed;
}

// What the arguments mean depends on the event: a path for EventSubDirCreated, the task,
// sub-directory and file records for EventFileUpdated, a message number and two texts for
// EventMessage. The casts hide a wrong type or order from the compiler.
Result LogEvent(HWND owner, int event, LogArgument arg1, LogArgument arg2,
                LogArgument arg3) {
  if (LogSettings.LoggingOn == 0) {
    // Logging turned off during a pass must not leave its file held open.
    ReleaseLogFile();
    return ResultOk;
  }
  // Start events are handled first because they must work with no session open. Unknown events are
  // refused here too, ahead of the session test.
  switch (event) {
    case EventSessionStart:
      return StartSession(owner);
    case EventNewSession:
      StartNewSession();
      return ResultOk;
    case EventSessionEnd:
    case EventUserCancelled:
    case EventErrorOccurred:
    case EventSubDirCreated:
    case EventFileUpdated:
    case EventMessage:
      break;
    default:
      return ResultUnknownEvent;
  }
  // A run that has no session of its own is not logged.
  if (LogWriter.SessionOpen == 0) return ResultOk;
  switch (event) {
    case EventSessionEnd:
      WriteTimeStamp(EndedKey);
      break;
    case EventUserCancelled:
      WriteTimeStamp(CancelledKey);
      break;
    case EventErrorOccurred:
      WriteTimeStamp(ErrorKey);
      break;
    case EventSubDirCreated:
      LogSubDirCreated(reinterpret_cast<const char*>(arg1));
      break;
    case EventFileUpdated:
      LogFileUpdated(reinterpret_cast<const TaskRecord*>(arg1),
                     reinterpret_cast<const SubDirRecord*>(arg2),
                     reinterpret_cast<const FileRecord*>(arg3));
      break;
    case EventMessage:
      LogShownMessage(static_cast<int>(arg1),
                      reinterpret_cast<const char*>(arg2),
                      reinterpret_cast<const char*>(arg3));
      break;
  }
  // After any other event than a pass's files and directories, none may
  // come for long: the file is not held open meanwhile.
  if (event != EventFileUpdated && event != EventSubDirCreated)
    ReleaseLogFile();
  return ResultOk;
}

Result IsLogFile(HWND owner, const char* path, int report) {
  // Only a difference from "-1" matters, so a count of 12345 cut to 1234 still shows that the key
  // exists.
  char value[5];  // at most 4 characters of the count
  ReadProfileText(MarkerSection, SessionCountKey, AbsentValue, value,
                  sizeof value, path);
  if (std::strcmp(value, AbsentValue) != 0) return ResultOk;
  if (report != 0) {
    ShowMessageBox(owner, IDS_ERR_BAD_LOG_FILE, path, nullptr,
                   MessageShortenText1, MB_OK | MB_ICONINFORMATION);
  }
  return ResultNotLogFile;
}

// Discards what the file held. It tries again while ReportDriveError gives ResultRetry; after any
// other result the caller receives the answer of the log-error question instead of ResultOk.
Result CreateLogFile(HWND owner, const char* path) {
  for (;;) {
    const FileHandle file = CreateTruncatedFile(path);
    if (file != NoFile) {
      CloseFileHandle(file);
      ForgetLogLines();
      // Without this count the emptied file would not pass IsLogFile.
      WriteLogValue(MarkerSection, SessionCountKey, "0", path);
      return ResultOk;
    }
    if (ReportDriveError(owner, path).result != ResultRetry) break;
  }
  return AskLogError(owner, path);
}

// An existing file without the marker is emptied only on ResultOverwriteLog; any other answer goes
// back to the caller. A missing file is created whatever erase says, which matters only for a
// recognised log.
Result CheckLogFile(HWND owner, const char* path, int erase) {
  if (FileExists(path) != ResultOk) return CreateLogFile(owner, path);
  if (IsLogFile(owner, path, 0) != ResultOk) {
    const Result answer = AskQueryLogFile(owner, path);
    return answer == ResultOverwriteLog ? CreateLogFile(owner, path) : answer;
  }
  return erase == 0 ? ResultOk : CreateLogFile(owner, path);
}

void LogTimeStamp(char* dest, std::size_t destSize) {
  FormatTimeStamp(GetNow(), dest, destSize);
}

bool LogSessionComplete(bool ended) {
  if (LogSettings.LoggingOn == 0 || LogWriter.SessionOpen == 0) return false;
  ReleaseLogFile();
  // Read from the disk itself, past anything the platform's profile
  // routines may hold of the file.
  FileHandle file = OpenExistingFile(LogSettings.LogFileName, FileAccess::Read);
  if (file == NoFile) return false;
  std::string text;
  char buffer[16384];
  std::uint32_t done = 0;
  while (ReadFromFile(file, buffer, sizeof buffer, &done) && done > 0)
    text.append(buffer, done);
  CloseFileHandle(file);
  const std::string header = std::string("[") + LogWriter.SessionSection + "]";
  const std::size_t start = text.find(header);
  if (start == std::string::npos) return false;
  const std::string session =
      text.substr(start, text.find("\n[", start + header.size()) - start);
  auto has = [&session](const std::string& key) {
    return session.find("\n" + key + "=") != std::string::npos;
  };
  auto last = [](const char* key, std::int32_t count) {
    return std::string(key) + std::to_string(count);
  };
  return has(StartedKey) && (!ended || has(EndedKey)) &&
         (LogWriter.LoggedFileCount == 0 ||
          has(last(FileKey, LogWriter.LoggedFileCount))) &&
         (LogWriter.LoggedSubDirCount == 0 ||
          has(last(SubDirKey, LogWriter.LoggedSubDirCount))) &&
         (LogWriter.LoggedMessageCount == 0 ||
          has(last(MessageKey, LogWriter.LoggedMessageCount)));
}

void InstallEventLogging() {
  SetEventLogger(LogEvent);
  SetLogFileCheck(CheckLogFile);
}

// Null for either brings back its default answer, because CreateLogFile and CheckLogFile call
// these pointers unchecked.
void SetLogFileQuestions(LogFileQuestion logError,
                         LogFileQuestion queryLogFile) {
  AskLogError = logError != nullptr ? logError : AnswerCancel;
  AskQueryLogFile = queryLogFile != nullptr ? queryLogFile : AnswerNoLogging;
}
