/*
 * Runs a modal dialog that checks a viewer path and a log path and starts the one on the other.
 * ViewLog reads both fields, refuses at the first fault, and leaves the start to StartViewer,
 * which records the process in the global ViewerInstance. That record decides what happens next:
 * while FindInstanceWindow still finds a window for it, no second viewer is started, and Cancel
 * uses it to ask the viewer to close. ReleaseViewer is where the process handle is closed and the
 * record emptied.
 */
#include "log/logviewer.h"

#include <cstring>

#include "log/logfile.h"
#include "resources/resource.h"
#include "services/choosers.h"
#include "services/dialogs.h"
#include "services/filesystem.h"
#include "services/help.h"
#include "services/messages.h"
#include "services/paths.h"
#include "services/programpaths.h"

// Owns the process handle: a Process other than null is an open handle that must be closed exactly
// once, through ReleaseViewer.
ViewerProcess ViewerInstance = {nullptr, 0};

namespace {

constexpr char kTemplate[] = "LogViewer";
// Both fields take at most 80 characters as typed.
constexpr WPARAM kFieldLimit = 80;
// Room for the stored viewer path: 79 characters.
constexpr int kStoredViewerSize = 80;
// How long a started viewer has to show its window, as a program start
// waited on the platform this was designed for.
constexpr DWORD kViewerStartWait = 10000;
// A viewer whose path holds this is Notepad, with its file limit.
constexpr char kNotepad[] = "notepad";

// What the dialog works on; kept in the window's DWLP_USER.
struct LogViewerData {
  char Viewer[MAX_PATH];  // as read from the field, lower case
  char LogFile[MAX_PATH];
};

void Inform(HWND dialog, int message, const char* text, unsigned flags) {
  ShowMessageBox(dialog, message, text, nullptr, flags,
                 MB_OK | MB_ICONINFORMATION);
}

// Lower case matters beyond looks: the search for kNotepad in the viewer's path is case-sensitive.
void ReadField(HWND dialog, int id, char* dest, int destSize) {
  GetDlgItemTextA(dialog, id, dest, destSize);
  CharLowerA(dest);
}

// A message of 0 means that the check has already told the user why, so only the focus moves.
void Refuse(HWND dialog, int message, const char* text, unsigned flags,
            int field) {
  if (message != 0) Inform(dialog, message, text, flags);
  SetFocus(GetDlgItem(dialog, field));
}

void OnInit(HWND dialog, LogViewerData* data) {
  SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(data));
  CentreDialog(dialog);
  SendDlgItemMessageA(dialog, IDC_LOGVIEWER_VIEWER, EM_LIMITTEXT, kFieldLimit,
                      0);
  SendDlgItemMessageA(dialog, IDC_LOGVIEWER_FILE, EM_LIMITTEXT, kFieldLimit, 0);
  SetDlgItemTextA(dialog, IDC_LOGVIEWER_VIEWER, LogViewerPath);
  SetDlgItemTextA(dialog, IDC_LOGVIEWER_FILE, LogSettings.LogFileName);
}

// Starts in the Windows directory. The choice only fills the field; it reaches LogViewerPath when
// the Store button is pressed.
void BrowseViewer(HWND dialog) {
  char windowsDir[MAX_PATH] = "";
  GetWindowsDirectoryA(windowsDir, sizeof windowsDir);
  char chosen[MAX_PATH] = "";
  if (ChooseOpenFile(dialog, IDS_FILTER_EXECUTABLE, IDS_TITLE_LOG_VIEWER,
                     windowsDir, chosen, sizeof chosen, true,
                     HELPID_SET_LOG_VIEWER) != ResultOk) {
    return;
  }
  CharLowerA(chosen);
  SetDlgItemTextA(dialog, IDC_LOGVIEWER_VIEWER, chosen);
}

void BrowseLogFile(HWND dialog) {
  char chosen[MAX_PATH] = "";
  if (ChooseOpenFile(dialog, IDS_FILTER_LOG, IDS_TITLE_LOG_FILE, LogBrowseDir,
                     chosen, sizeof chosen, false,
                     HELPID_SET_LOG_FILE) != ResultOk) {
    return;
  }
  CharLowerA(chosen);
  SetDlgItemTextA(dialog, IDC_LOGVIEWER_FILE, chosen);
}

// Keeps the path as typed, without the lower case ReadField applies and without checking that the
// file exists; an empty field clears the stored path.
void StoreViewer(HWND dialog) {
  char typed[kStoredViewerSize];
  // The copy below has no length check of its own; this guarantees that the text and its
  // terminator fit.
  static_assert(sizeof typed <= sizeof LogViewerPath);
  GetDlgItemTextA(dialog, IDC_LOGVIEWER_VIEWER, typed, sizeof typed);
  if (std::strcmp(typed, LogViewerPath) != 0)
    std::memcpy(LogViewerPath, typed, std::strlen(typed) + 1);
}

// The checks run from cheap to costly, and each relies on those before it: a path is known to be
// filled in and present before the file is opened or a program started.
void ViewLog(HWND dialog, LogViewerData* data) {
  // A recorded viewer that has ended, or no longer shows a window, is forgotten without being
  // asked to close, which makes way for a new one.
  if (ViewerInstance.Process != nullptr) {
    if (FindInstanceWindow(ViewerInstance) != nullptr) {
      Inform(dialog, IDS_ERR_LOG_VIEWER_OPEN, nullptr, 0);
      return;
    }
    ReleaseViewer(false);
  }
  ReadField(dialog, IDC_LOGVIEWER_VIEWER, data->Viewer, sizeof data->Viewer);
  ReadField(dialog, IDC_LOGVIEWER_FILE, data->LogFile, sizeof data->LogFile);

  // Each refusal puts the focus on the field to correct.
  if (data->Viewer[0] == '\0') {
    Refuse(dialog, IDS_ERR_NO_LOG_VIEWER, nullptr, 0, IDC_LOGVIEWER_VIEWER);
    return;
  }
  if (FileExists(data->Viewer) != ResultOk) {
    Refuse(dialog, IDS_ERR_LOG_VIEWER_MISSING, nullptr, 0,
           IDC_LOGVIEWER_VIEWER);
    return;
  }
  if (data->LogFile[0] == '\0') {
    Refuse(dialog, IDS_ERR_NO_LOG_FILE, nullptr, 0, IDC_LOGVIEWER_FILE);
    return;
  }
  if (FileExists(data->LogFile) != ResultOk) {
    Refuse(dialog, IDS_ERR_LOG_FILE_MISSING, data->LogFile, MessageShortenText1,
           IDC_LOGVIEWER_FILE);
    return;
  }
  if (IsLogFile(dialog, data->LogFile, 1) != ResultOk) {
    Refuse(dialog, 0, nullptr, 0, IDC_LOGVIEWER_FILE);  // 418 shown
    return;
  }
  // The whole path is searched, directories included, so "c:\windows\notepad.exe" matches. Only
  // ResultViewerRefused stops here; a size that could not be found out does not keep the viewer
  // from starting.
  if (std::strstr(data->Viewer, kNotepad) != nullptr &&
      CheckViewerSize(dialog, data->LogFile) == ResultViewerRefused) {
    Refuse(dialog, 0, nullptr, 0, IDC_LOGVIEWER_VIEWER);  // 356 shown
    return;
  }
  if (StartViewer(data->Viewer, data->LogFile) != ResultOk)
    Refuse(dialog, IDS_ERR_LOG_VIEWER_MISSING, nullptr, 0,
           IDC_LOGVIEWER_VIEWER);
}

void OnCommand(HWND dialog, LogViewerData* data, int id) {
  switch (id) {
    case IDC_LOGVIEWER_BROWSE_VIEWER:
      BrowseViewer(dialog);
      break;
    case IDC_LOGVIEWER_BROWSE_FILE:
      BrowseLogFile(dialog);
      break;
    case IDC_LOGVIEWER_STORE:
      StoreViewer(dialog);
      break;
    case IDC_LOGVIEWER_VIEW:
      ViewLog(dialog, data);
      break;
    // The viewer is asked to close before the dialog ends, and the record is empty afterwards
    // whether or not it obeys.
    case IDCANCEL:
      ReleaseViewer(true);
      EndDialog(dialog, 0);
      break;
    case IDC_LOGVIEWER_HELP:
      ShowHelp(dialog, HelpFile, HelpCommand::Context, HELPID_LOG_VIEWER);
      break;
  }
}

}  // namespace

INT_PTR CALLBACK LOGVIEWERDLGPROC(HWND dialog, UINT message, WPARAM wParam,
                                  LPARAM lParam) {
  if (AnswerChooserHelp(dialog, message, wParam, HelpFile)) return TRUE;
  auto* data =
      reinterpret_cast<LogViewerData*>(GetWindowLongPtrA(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      OnInit(dialog, reinterpret_cast<LogViewerData*>(lParam));
      return TRUE;
    case WM_COMMAND:
      // Once the data is set, each command counts as handled, even an id that OnCommand passes
      // over.
      if (data == nullptr) return FALSE;
      OnCommand(dialog, data, LOWORD(wParam));
      return TRUE;
  }
  return FALSE;
}

int RunLogViewerDialog(HWND owner) {
  LogViewerData data{};
  DialogBoxParamA(GetModuleHandleA(nullptr), kTemplate, owner, LOGVIEWERDLGPROC,
                  reinterpret_cast<LPARAM>(&data));
  return 0;
}

// Matches by process id, so a viewer that hands the file to another process and shows it there is
// not found.
HWND FindInstanceWindow(const ViewerProcess& viewer) {
  if (viewer.Process == nullptr) return nullptr;
  // A process that has ended owns no window, and while its handle is held
  // its id cannot be given to another program.
  if (WaitForSingleObject(viewer.Process, 0) != WAIT_TIMEOUT) return nullptr;
  for (HWND window = GetWindow(GetDesktopWindow(), GW_CHILD); window != nullptr;
       window = GetWindow(window, GW_HWNDNEXT)) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    // Hidden helper windows of the process are not the viewer's window.
    if (process == viewer.ProcessId && IsWindowVisible(window)) return window;
  }
  return nullptr;
}

// With close false the viewer keeps running and is merely no longer followed. Even with close true
// the process is not ended by force: WM_CLOSE leaves it free to ask about unsaved text.
void ReleaseViewer(bool close) {
  if (ViewerInstance.Process == nullptr) return;
  if (close) {
    // The window must be looked up before the handle is closed, since FindInstanceWindow waits on
    // that handle.
    const HWND window = FindInstanceWindow(ViewerInstance);
    // Posted: a viewer that hangs must not hang the dialog with it.
    if (window != nullptr) PostMessageA(window, WM_CLOSE, 0, 0);
  }
  CloseHandle(ViewerInstance.Process);
  // Emptied at once, so that a second call returns early instead of closing the same handle again.
  ViewerInstance = {nullptr, 0};
}

bool BuildViewerCommandLine(char* dest, std::size_t destSize,
                            const char* viewer, const char* logFile) {
  if (dest == nullptr || destSize == 0) return false;
  // Emptied before the other checks, so that each later refusal leaves an empty string.
  dest[0] = '\0';
  if (viewer == nullptr || logFile == nullptr) return false;
  // No path holds a double quote; one here would end the quoted path early.
  if (std::strchr(viewer, '"') != nullptr ||
      std::strchr(logFile, '"') != nullptr) {
    return false;
  }
  // The sizeof counts four quotes, the blank and the terminator, 6 in all. For "c:\v.exe" and
  // "c:\a.log" that is 8 + 8 + 6 = 22: a buffer of 22 is just enough, one of 21 is refused.
  const std::size_t needed =
      std::strlen(viewer) + std::strlen(logFile) + sizeof "\"\" \"\"";
  if (needed > destSize) return false;
  // The unbounded copies below rely on the size check above.
  std::strcpy(dest, "\"");
  std::strcat(dest, viewer);
  std::strcat(dest, "\" \"");
  std::strcat(dest, logFile);
  std::strcat(dest, "\"");
  return true;
}

Result CheckViewerSize(HWND owner, const char* path) {
  FileHandle file = NoFile;
  // Repeats for as long as the user answers the drive error with Retry.
  for (;;) {
    file = OpenExistingFile(path, FileAccess::Read);
    if (file != NoFile) break;
    if (ReportDriveError(owner, path).result != ResultRetry)
      return ResultFileMissing;  // the viewer is started all the same
  }
  LARGE_INTEGER size{};
  const bool measured = GetFileSizeEx(file, &size) != 0;
  // Closed before any message appears, so that the log is not held open while the box waits for an
  // answer.
  CloseFileHandle(file);
  if (!measured) return ResultFileMissing;
  // The limit itself still passes: 32767 bytes are accepted, 32768 refused.
  if (static_cast<std::uint64_t>(size.QuadPart) <= NotepadFileLimit)
    return ResultOk;
  ShowMessageBox(owner, IDS_ERR_LOG_TOO_BIG, nullptr, nullptr, 0,
                 MB_OK | MB_ICONINFORMATION);
  return ResultViewerRefused;
}

// Can hold up the dialog for as long as kViewerStartWait, 10 seconds, while the viewer gets ready;
// the outcome of that wait is not looked at.
Result StartViewer(const char* viewer, const char* logFile) {
  // Holds two paths from the dialog's fields at their longest: 259 + 259 + 6 = 524 of 526 bytes.
  char commandLine[2 * MAX_PATH + sizeof "\"\" \"\""];
  if (!BuildViewerCommandLine(commandLine, sizeof commandLine, viewer,
                              logFile)) {
    return ResultFileMissing;
  }
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION started{};
  // With no program name given apart, Windows takes the program from the first quoted part of the
  // command line.
  if (!CreateProcessA(nullptr, commandLine, nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &started)) {
    return ResultFileMissing;
  }
  CloseHandle(started.hThread);
  // So that its window is there for the next View Log or Cancel.
  WaitForInputIdle(started.hProcess, kViewerStartWait);
  // Lets go of any viewer recorded earlier, whose handle would otherwise be lost when the record
  // is overwritten. The new process handle stays open and now belongs to ViewerInstance.
  ReleaseViewer(false);
  ViewerInstance = {started.hProcess, started.dwProcessId};
  return ResultOk;
}
