#include "shell/scriptcmds.h"

#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/memory.h"
#include "core/tasks.h"
#include "core/taskwindows.h"
#include "log/logfile.h"
#include "resources/resource.h"
#include "scan/consent.h"
#include "scan/runstate.h"
#include "script/commandline.h"
#include "script/scriptfile.h"
#include "services/choosers.h"
#include "services/messages.h"
#include "services/paths.h"
#include "services/textcopy.h"
#include "settings/settings.h"
#include "shell/logcommands.h"
#include "shell/menuitems.h"

namespace {

// File menu items before the recent entries: Reset, Open, Save, Save as,
// a separator and Exit.
constexpr int kRecentMenuPosition = 6;
// The separator and up to six entries after Exit.
constexpr int kRecentMenuItems = RecentScriptCount + 1;
// Width the recent entries' paths are shortened to, in the system font.
constexpr int kRecentEntryWidth = 150;

// Paths name the same file whatever the case of their letters; an entry
// typed into the settings file by hand need not be lower case.
bool SamePath(const char* a, const char* b) { return lstrcmpiA(a, b) == 0; }

// The script `path` is current and named, and the frame shows it: how every
// open ends once its tasks are read. ResultOk or ResultFatal.
Result FinishScriptOpen(HWND frame, const char* path, bool addRecent) {
  ScriptHasName = 1;
  CopyWhole(CurrentScript, path);
  char dir[MAX_PATH];
  if (ParentDirectory(path, dir, sizeof dir)) CopyWhole(ScriptDir, dir);
  if (addRecent) {
    AddRecentScript(path);
    BuildRecentMenu(frame);
  }
  // A front end without windows has nothing to show it in.
  if (frame == nullptr) return ResultOk;
  RefreshLoggingDisplay(frame);
  UpdateDeleteTaskItem(frame);
  SetFrameTitle(frame);
  const Result result = MessageAllTaskWindows(frame, CMD_TASK_REFRESH);
  return result == ResultFatal ? result : ResultOk;
}

// Reads a script that passed the version check. A reader the user
// cancelled has left only part of the task set: it does not become the
// script, so that no Save can write that part over the file. Any other
// answer but ResultFatal leaves a usable task set, which becomes the script.
Result ReadScript(HWND frame, const char* chosen, int major, bool addRecent) {
  char path[MAX_PATH];
  if (!CopyWhole(path, chosen)) return ResultNoScript;
  CharLowerA(path);
  const std::uint16_t modified = ScriptModified;
  const Result read = ScriptLoaders(major)(frame, path);
  if (read == ResultFatal) return ResultFatal;
  if (read == ResultCancel) {
    ScriptModified = modified;
    return ResultCancel;
  }
  return FinishScriptOpen(frame, path, addRecent);
}

// Save script and Save script as. `ask`: the chooser is shown even when the
// script has a name, and the file always goes to the top of the recent list.
Result SaveScript(HWND frame, bool ask, std::uint16_t helpContext) {
  const bool hadName = ScriptHasName == 1;
  char path[MAX_PATH] = "";
  if (ask || !hadName) {
    const Result chosen =
        ChooseSaveFile(frame, IDS_FILTER_SCRIPT, IDS_TITLE_SAVE_SCRIPT,
                       ScriptDir, path, sizeof path, helpContext);
    if (chosen != ResultOk || path[0] == '\0') return ResultCancel;
  } else {
    CopyWhole(path, CurrentScript);
  }
  // Not saved: the name, the recent list and ScriptModified stay.
  const Result saved = SaveScriptFile(frame, path);
  if (saved != ResultOk) return saved;

  CharLowerA(path);
  CopyWhole(CurrentScript, path);
  char dir[MAX_PATH];
  if (ParentDirectory(path, dir, sizeof dir)) CopyWhole(ScriptDir, dir);
  ScriptModified = 0;
  SetFrameTitle(frame);
  if (ask || !hadName) {
    AddRecentScript(path);
    BuildRecentMenu(frame);
    ScriptHasName = 1;
  }
  return ResultOk;
}

}  // namespace

Result ScriptNew(HWND frame) {
  Result result = DeleteTasksBelowRoot(frame);
  if (result == ResultFatal) return result;
  TaskRecord* task = nullptr;
  if (LockGlobalMemory(frame, "ScriptNew (1)", RootTask, &task) != ResultOk)
    return ResultFatal;
  HWND window = task->TaskWnd;
  // Unlocked before the window hears of it: it locks the task itself, and
  // an unlock drops every lock.
  if (UnlockGlobalMemory(frame, "ScriptNew (2)", RootTask) != ResultOk)
    return ResultFatal;

  ScriptModified = 0;
  ScriptHasName = 0;
  CopyWhole(ScriptDir, StartupDir);
  CurrentScript[0] = '\0';

  LogSettings.LoggingOn = 0;
  LogSettings.LogFileChosen = 0;
  LogSettings.EraseOldLogs = 0;
  LogSettings.LogFileName[0] = '\0';
  RefreshLoggingDisplay(frame);

  EnableFrameMenuItem(frame, IDM_DELETE_TASK, false);
  RunOutcome = RunNone;
  ReconcileMode = PreviewMode;
  ClearYesToAllFlags();
  EnableRunStatistics(frame, false);

  SetFrameTitle(frame);
  if (window != nullptr) {
    SendMessageA(window, WM_COMMAND, CMD_TASK_CLEAR_LISTS, 0);
    SendMessageA(window, WM_COMMAND, CMD_TASK_FILL_LISTS, 0);
    SendMessageA(window, WM_COMMAND, CMD_TASK_REFRESH, 0);
  }
  return ResultOk;
}

Result QuerySaveChanges(HWND frame) {
  if (ScriptModified == 0) return ResultOk;
  const int answer =
      ShowMessageBox(frame, IDS_ASK_SAVE_CHANGES, nullptr, nullptr, 0,
                     MB_YESNOCANCEL | MB_ICONQUESTION);
  if (answer == IDNO) return ResultOk;
  if (answer != IDYES) return ResultCancel;
  // A save that was cancelled or failed stops what was asked for, so that
  // Yes never throws the changes away.
  const Result saved = SaveScriptCommand(frame);
  if (saved == ResultOk || saved == ResultFatal) return saved;
  return ResultCancel;
}

void ScriptChooserStart(char* dir, std::size_t dirSize) {
  dir[0] = '\0';
  if (ScriptHasName == 1 && CurrentScript[0] != '\0' &&
      ParentDirectory(CurrentScript, dir, dirSize))
    return;
  if (RecentScripts[0][0] != '\0' &&
      ParentDirectory(RecentScripts[0], dir, dirSize))
    return;
  char folder[MAX_PATH];
  if (SHGetFolderPathA(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT,
                       folder) == S_OK &&
      strnlen(folder, dirSize) < dirSize) {
    std::memcpy(dir, folder, std::strlen(folder) + 1);
    return;
  }
  const DWORD length = GetEnvironmentVariableA(
      "USERPROFILE", dir, static_cast<DWORD>(dirSize));
  if (length == 0 || length >= dirSize) dir[0] = '\0';
}

Result OpenScriptCommand(HWND frame) {
  char path[MAX_PATH] = "";
  char firstDir[MAX_PATH];
  ScriptChooserStart(firstDir, sizeof firstDir);
  // The chooser moves the current directory to the folder it shows; the
  // program's stays where it was, so that no script folder is held open.
  char current[MAX_PATH];
  const DWORD kept = GetCurrentDirectoryA(sizeof current, current);
  for (;;) {
    const Result chosen =
        ChooseOpenFile(frame, IDS_FILTER_SCRIPT, IDS_TITLE_OPEN_SCRIPT,
                       firstDir, path, sizeof path, true, HELPID_OPEN_SCRIPT);
    if (kept > 0 && kept < sizeof current) SetCurrentDirectoryA(current);
    if (chosen != ResultOk) return ResultCancel;
    // A script that is missing or refused brings the chooser back.
    const ScriptVersion version = CheckScriptVersion(frame, path);
    if (version.result == ResultFatal) return ResultFatal;
    if (version.result == ResultOk) {
      // Only a chosen script replaces the task set: Cancel changes nothing.
      const Result reset = ScriptNew(frame);
      if (reset != ResultOk) return reset;
      return ReadScript(frame, path, version.major, true);
    }
  }
}

Result OpenNamedScript(HWND frame, const char* path) {
  const ScriptVersion version = CheckScriptVersion(frame, path);
  if (version.result != ResultOk) return version.result;
  return ReadScript(frame, path, version.major, true);
}

Result OpenCommandLineScript(HWND frame, const char* commandLine) {
  const Result read = ReadCommandLineScript(frame, commandLine);
  if (read != ResultOk) return read;
  char path[MAX_PATH];
  CopyWhole(path, CurrentScript);
  return FinishScriptOpen(frame, path, false);
}

Result SaveScriptCommand(HWND frame) {
  return SaveScript(frame, false, HELPID_SAVE_SCRIPT);
}

Result SaveScriptAsCommand(HWND frame) {
  return SaveScript(frame, true, HELPID_SAVE_SCRIPT_AS);
}

void AddRecentScript(const char* path) {
  char lower[MAX_PATH];
  if (!CopyWhole(lower, path) || lower[0] == '\0') return;
  CharLowerA(lower);
  // The entry that makes room: the path's own, else the oldest.
  int from = RecentScriptCount - 1;
  for (int j = 0; j < RecentScriptCount; ++j) {
    if (SamePath(RecentScripts[j], lower)) {
      from = j;
      break;
    }
  }
  for (int i = from; i > 0; --i)
    std::memcpy(RecentScripts[i], RecentScripts[i - 1],
                sizeof RecentScripts[i]);
  std::memcpy(RecentScripts[0], lower, sizeof RecentScripts[0]);
}

void BuildRecentMenu(HWND frame) {
  const HMENU bar = GetMenu(frame);
  if (bar == nullptr) return;
  // A maximised task window's system menu takes position 0 of the bar.
  const bool maximised = GetTaskWindows().ActiveTaskWindowMaximised();
  const HMENU file = GetSubMenu(bar, maximised ? 1 : 0);
  if (file == nullptr) return;
  for (int i = 0; i < kRecentMenuItems; ++i)
    DeleteMenu(file, kRecentMenuPosition, MF_BYPOSITION);
  if (RecentScripts[0][0] != '\0') {
    AppendMenuA(file, MF_SEPARATOR, 0, nullptr);
    HDC dc = GetDC(frame);
    const HGDIOBJ font = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    for (int k = 1; k <= RecentScriptCount; ++k) {
      if (RecentScripts[k - 1][0] == '\0') continue;
      char shown[MAX_PATH];
      CopyWhole(shown, RecentScripts[k - 1]);
      ShortenPath(dc, kRecentEntryWidth, shown);
      // An "&" of the path is a letter, not the item's mnemonic.
      char text[2 * sizeof shown + 8];
      int length = std::snprintf(text, sizeof text, "&%d ", k);
      for (const char* c = shown; *c != '\0'; ++c) {
        if (*c == '&') text[length++] = '&';
        text[length++] = *c;
      }
      text[length] = '\0';
      AppendMenuA(file, MF_STRING,
                  static_cast<UINT_PTR>(IDM_RECENT_FIRST + k - 1), text);
    }
    SelectObject(dc, font);
    ReleaseDC(frame, dc);
  }
  DrawMenuBar(frame);
}

Result OpenRecentScript(HWND frame, int k) {
  if (k < 1 || k > RecentScriptCount) return ResultOk;
  // The list changes as the script opens.
  char path[MAX_PATH];
  CopyWhole(path, RecentScripts[k - 1]);
  if (path[0] == '\0') return ResultOk;
  if (SamePath(path, CurrentScript)) {
    if (ScriptModified == 0) return ResultOk;
    if (ShowMessageBox(frame, IDS_ASK_REVERT, nullptr, nullptr, 0,
                       MB_YESNO | MB_ICONQUESTION) != IDYES)
      return ResultOk;
  } else {
    const Result asked = QuerySaveChanges(frame);
    if (asked != ResultOk) return asked;
  }
  const Result reset = ScriptNew(frame);
  if (reset != ResultOk) return reset;
  return OpenNamedScript(frame, path);
}

// Room the caption keeps free besides the prefix and its buttons.
constexpr int TitleMargin = 10;

void SetFrameTitle(HWND frame) {
  if (CurrentScript[0] == '\0') {
    SetWindowTextA(frame, kFrameTitle);
    return;
  }
  static const char kPrefix[] = "Dyadex - ";
  char path[MAX_PATH];
  std::strncpy(path, CurrentScript, sizeof path - 1);
  path[sizeof path - 1] = '\0';
  CharLowerA(path);

  RECT client;
  GetClientRect(frame, &client);
  HDC dc = GetDC(frame);
  SIZE prefix = {};
  GetTextExtentPoint32A(dc, kPrefix, static_cast<int>(sizeof kPrefix - 1),
                        &prefix);
  int width = (client.right - client.left) - prefix.cx -
              3 * GetSystemMetrics(SM_CXSIZE) - TitleMargin;
  ShortenPath(dc, std::max(width, 0), path);
  ReleaseDC(frame, dc);

  char title[sizeof kPrefix + MAX_PATH];
  std::strcpy(title, kPrefix);
  std::strncat(title, path, sizeof title - sizeof kPrefix);
  SetWindowTextA(frame, title);
}
