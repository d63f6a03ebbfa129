#include "script/scriptfile.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "core/masks.h"
#include "core/tasks.h"
#include "core/taskwindows.h"
#include "core/eventlog.h"
#include "resources/resource.h"
#include "services/filedetails.h"
#include "services/filesystem.h"
#include "services/messages.h"
#include "services/namecase.h"
#include "services/paths.h"
#include "services/profile.h"
#include "services/textcopy.h"

namespace {

// The names given to the mask lock and unlock calls, whichever of the two save paths is running.
constexpr MaskTags kSaveTags = {"SaveTaskToFile", "SaveTaskToFile"};

// Stays null until SetLogSetupDialog is called. CheckScriptLogFile then has no dialog to offer and
// turns logging off when the log file is a new one.
LogSetupOpener logSetupOpener = nullptr;

constexpr char kVersionKey[] = "Version";
constexpr char kLogNameKey[] = "LogFileName";
constexpr char kEraseKey[] = "EraseOldLogs";
constexpr char kMaximisedKey[] = "IsMaximised";
constexpr char kFocusKey[] = "HasFocus";
constexpr char kIncludeListKey[] = "IncludeMasks";
constexpr char kExcludeListKey[] = "ExcludeMasks";

// Version one's option keys (strings 176 to 183) in the order of Options.
constexpr int kVersionOneOptionKeys[] = {
    IDS_KEY_CONFIRM_COPIES, IDS_KEY_CONFIRM_OVERWRITES, IDS_KEY_OVERWRITE_ROS,
    IDS_KEY_UPDATE_DIR1,    IDS_KEY_UPDATE_DIR2,        IDS_KEY_BACKUP_SUBS,
    IDS_KEY_CREATE_NEW_SUBS, IDS_KEY_CONFIRM_CREATE_SUBS};

// Room for the values read: flags with at most 80 characters.
constexpr std::size_t kFlagValueSize = 81;
constexpr std::size_t kVersionValueSize = 6;  // "2.00.16" reads as "2.00."
// A log path that does not fit a path buffer is refused, never cut.
constexpr std::size_t kLogNameValueSize = MAX_PATH + 2;
constexpr std::size_t kMaskListValueSize = 256;
constexpr std::size_t kKeySize = 32;
// Holds a whole line with its line end and terminator; the line writer refuses what does not fit.
constexpr std::size_t kLineSize = 1024;

void ShowInformation(HWND owner, int number, const char* text1,
                     const char* text2, unsigned flags) {
  ShowMessageBox(owner, number, text1, text2, flags,
                 MB_ICONINFORMATION | MB_OK);
}

// Writes through the platform's profile writer, key by key.
class ProfileSectionWriter : public TaskSectionWriter {
 public:
  // Keeps the two pointers without copying the text, so both strings must outlive the writer.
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
  // Borrows the handle; SaveScriptFile opens it and closes it.
  explicit LineWriter(FileHandle file) : file_(file) {}
  bool WriteSection(const char* name) {
    char line[kLineSize];
    int length = std::snprintf(line, sizeof line, "[%s]", name);
    // snprintf reports the length the whole text needs, so a section name that would be cut is
    // refused here and nothing is written.
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof line)
      return false;
    return WriteLine(line);
  }
  bool WriteKey(const char* key, const char* value) override {
    char line[kLineSize];
    // A value with a line break, or one too long for the line, fails before a byte reaches the
    // file.
    if (!FormatProfileLine(line, sizeof line, key, value)) return false;
    return WriteLine(line);
  }

 private:
  // `line` must be a buffer of kLineSize characters. The line end overwrites its terminator, so
  // the caller can't use it as text afterwards.
  bool WriteLine(char* line) {
    std::size_t length = std::strlen(line);
    // Room for CR and LF is checked before they are stored: 1021 characters is the longest line
    // accepted.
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
  // Counts along the task list from 1, as WriteScriptText numbers its sections, so that the number
  // found names the right section.
  int k = 1;
  for (MemHandle handle = RootTask; handle != 0; ++k) {
    TaskRecord* task = nullptr;
    Result result =
        LockGlobalMemory(owner, "SaveScriptFile (1)", handle, &task);
    if (result != ResultOk) return result;
    // Both facts are copied out while the task is locked; the pointer is not used after the
    // unlock.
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
  // Found before the first write, because the focus key belongs to the script section, which comes
  // ahead of the tasks. A failed lock is given back as the result, whereas a failed write gives
  // ResultOk with *written false.
  int focus = 0;
  Result result = FindFocusTask(owner, &focus);
  if (result != ResultOk) return result;

  LineWriter out(file);
  char number[16];
  // The chain stops at the first write that fails, and *written is still false.
  if (!out.WriteSection(kScriptSection) ||
      !out.WriteKey(kVersionKey, kScriptVersionText) ||
      !out.WriteKey(kLogOnKey, LogSettings.LoggingOn == 1 ? "1" : "0") ||
      !out.WriteKey(kLogNameKey, LogSettings.LogFileName) ||
      !out.WriteKey(kEraseKey, LogSettings.EraseOldLogs == 1 ? "1" : "0") ||
      !out.WriteKey(kMaximisedKey, GetTaskWindows().ActiveTaskWindowMaximised() ? "1" : "0"))
    return ResultOk;
  // With no active task window the key is left out. A load then reads 0, which matches no task
  // since they count from 1.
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
    // Tested after the unlock, so that a failed write does not leave the task locked.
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

// Decides whether a file may be loaded, without touching the task set. The major number it gives
// back is what the caller passes to ScriptLoaders.
ScriptVersion CheckScriptVersion(HWND owner, const char* path) {
  // Tested first, so that a missing file gets its own message and result and is not taken for a
  // script without a version.
  if (FileExists(path) != ResultOk) {
    ShowInformation(owner, IDS_ERR_NO_SCRIPT, path, nullptr,
                    MessageShortenText1);
    return {ResultNoScript, 0};
  }
  char text[kVersionValueSize];
  // The default makes a file without a version key come out as major -1, which is refused below as
  // a bad script.
  ReadProfileText(kScriptSection, kVersionKey, "-1.00", text, sizeof text,
                  path);
  int major = ReadScriptNumber(text);
  const char* stop = std::strchr(text, '.');
  // "2.00." gives major 2 and minor 0, the second dot ending the number. Without a dot the minor
  // is 0.
  int minor = stop != nullptr ? ReadScriptNumber(stop + 1) : 0;
  if (major < 0) {
    ShowInformation(owner, IDS_ERR_BAD_SCRIPT, path, nullptr,
                    MessageShortenText1);
    return {ResultBadScript, major};
  }
  int question = 0;
  UINT icon = MB_ICONQUESTION;
  // Version one gets its own question whatever its minor number, and is left out of the comparison
  // below.
  if (major == 1) {
    question = IDS_ASK_VERSION_ONE_SCRIPT;
    icon = MB_ICONINFORMATION;
  } else {
    // Major and minor are ranked as numbers, not as text or decimals: 2.10 is 522 and comes after
    // 2.9, which is 521. An equal version asks nothing.
    int version = major * 256 + minor;
    if (version < kScriptVersionNumber) question = IDS_ASK_OLDER_SCRIPT;
    if (version > kScriptVersionNumber) question = IDS_ASK_NEWER_SCRIPT;
  }
  // Anything but Yes gives ResultCancel, before any of the script has been loaded.
  if (question != 0 &&
      ShowMessageBox(owner, question, path, nullptr, 0, icon | MB_YESNO) !=
          IDYES)
    return {ResultCancel, major};
  return {ResultOk, major};
}

void SetLogSetupDialog(LogSetupOpener opener) { logSetupOpener = opener; }

// Every major but 1 goes to the current reader, including 0 and the newer ones that the user
// agreed to try.
ScriptLoader ScriptLoaders(int major) {
  return major == 1 ? LoadVersionOneScript : LoadVersionTwoScript;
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
             ReadBaseDirectories(owner, kScriptSection, path, nullptr, task));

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
  LowerCaseText(full);
  Result answer = OfferLogFileCheck(owner, full, LogSettings.EraseOldLogs);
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


// Writes one task straight into a section of the file at `path`, key by key and without a
// temporary copy, so keys written before a failure stay there. SaveScriptFile is the path that
// replaces a script as a whole.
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
              MakeTemporaryFile(directory, "DYX", temporary, sizeof temporary);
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
  if (written && MoveClosedFile(temporary, path, true)) return result;
  // The old script stays as it was; the half-written copy goes.
  RemoveFile(temporary);
  if (result != ResultOk) return result;
  ReportNotWritten(owner, path);
  return ResultDriveError;
}
