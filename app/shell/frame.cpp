#include "shell/frame.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/tasks.h"
#include "core/userinterface.h"
#include "reconcile/copy.h"
#include "reconcile/showspace.h"
#include "resources/resource.h"
#include "scan/space.h"
#include "script/scriptfile.h"
#include "services/choosers.h"
#include "services/datetime.h"
#include "services/help.h"
#include "services/messages.h"
#include "services/paths.h"
#include "settings/settings.h"
#include "shell/commands.h"
#include "shell/dirbar.h"
#include "shell/menuhelp.h"
#include "shell/scriptcmds.h"
#include "shell/statusbar.h"
#include "shell/superlist.h"
#include "shell/taskwnd.h"

HINSTANCE ProgramInstance = nullptr;
HWND FrameWindow = nullptr;
HWND MdiClient = nullptr;
HWND StatusBar = nullptr;
UINT CommDlgHelpMessage = 0;

namespace {

// The window menu of the MDI client is the menu bar's fifth entry.
constexpr int WindowMenuPosition = MENU_POS_WINDOW;
// The status bar keeps this width however narrow the frame gets.
constexpr int StatusBarMinWidth = 530;
// Kept free beside the caption's title text.

int runDepth = 0;
bool closeAfterRun = false;
char iniOverride[MAX_PATH] = "";

bool RegisterFrameClass(HINSTANCE instance) {
  WNDCLASSA wc = {};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = FRAMEWNDPROC;
  wc.hInstance = instance;
  wc.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_FRAME));
  wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
  wc.lpszMenuName = "Dyadex";
  wc.lpszClassName = kFrameClass;
  if (RegisterClassA(&wc)) return true;
  WNDCLASSA existing;
  return GetClassInfoA(instance, kFrameClass, &existing) != 0;
}

bool ClassExists(HINSTANCE instance, const char* name) {
  WNDCLASSA existing;
  return GetClassInfoA(instance, name, &existing) != 0;
}

// The unsaved-changes question before the program ends: false when the
// user kept it open. A save that was cancelled or failed keeps it open too,
// so that Yes never loses the changes; after a fatal fault the program ends
// whatever became of the script.
bool MayClose(HWND frame) { return QuerySaveChanges(frame) != ResultCancel; }

// "VertSepPos" keeps the separator of the first task's window. A fatal
// fault in reaching it is given back; without a window the default stays.
Result TakeSeparatorFromFirstTask(HWND frame) {
  if (RootTask == 0) return ResultOk;
  TaskRecord* task = nullptr;
  if (LockGlobalMemory(frame, "TakeSeparatorFromFirstTask (1)", RootTask,
                       &task) != ResultOk)
    return ResultFatal;
  HWND window = task->TaskWnd;
  if (UnlockGlobalMemory(frame, "TakeSeparatorFromFirstTask (2)",
                         RootTask) != ResultOk)
    return ResultFatal;
  if (window == nullptr || !IsWindow(window)) return ResultOk;
  std::int16_t position = SeparatorDefault;
  const Result result = GetTaskWindowSeparator(window, &position);
  if (result != ResultOk) return result;
  SeparatorDefault = position;
  return ResultOk;
}

void OnSize(HWND frame);

void OnCreate(HWND frame) {
  FrameWindow = frame;
  if (RegisterSuperListbox(frame) == ResultFatal) RequestFrameClose(frame);
  StatusBar = CreateWindowA(
      kStatusBarClass, "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, frame,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_FRAME_STATUS_BAR)),
      ProgramInstance, nullptr);
  if (IniReadTaskDefaults(frame) == ResultFatal) RequestFrameClose(frame);
  IniReadDefaults();
  BuildRecentMenu(frame);

  RECT stored = {MainWindowRect.left, MainWindowRect.top,
                 MainWindowRect.right, MainWindowRect.bottom};
  RECT placed = PlaceOnMonitor(stored);
  SetWindowPos(frame, HWND_BOTTOM, placed.left, placed.top,
               placed.right - placed.left, placed.bottom - placed.top,
               SWP_NOACTIVATE);
  SetFrameTitle(frame);

  LoadListImageStrips();
  MeasureListItems();
  MeasureFileColumns();
  ReadIntlSettings();

  // AllocateCopyBuffer has shown "Not enough memory to run." itself.
  if (AllocateCopyBuffer(frame) != ResultOk) RequestFrameClose(frame);

  PostMessageA(frame, WM_COMMAND, CMD_SHOW_FRAME, MainWindowShow);

  CLIENTCREATESTRUCT client = {};
  client.hWindowMenu = GetSubMenu(GetMenu(frame), WindowMenuPosition);
  client.idFirstChild = IDM_FIRST_TASK_WINDOW;
  MdiClient = CreateWindowA(
      "MDICLIENT", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0,
      0, frame, reinterpret_cast<HMENU>(static_cast<INT_PTR>(MdiClientId)),
      ProgramInstance, &client);
  ShowWindow(MdiClient, SW_SHOW);
  InstallTaskWindows(MdiClient);
  OnSize(frame);  // the sizes sent so far came before the MDI client
  PostMessageA(frame, WM_COMMAND, CMD_CREATE_FIRST_TASK, 0);
}

void OnSize(HWND frame) {
  RECT client;
  GetClientRect(frame, &client);
  MoveWindow(StatusBar, client.left, client.bottom - StatusBarHeight,
             std::max<LONG>(client.right, StatusBarMinWidth) - client.left,
             StatusBarHeight, TRUE);
  MoveWindow(MdiClient, client.left, 0, client.right - client.left,
             client.bottom - StatusBarHeight, TRUE);
  SetFrameTitle(frame);
}

void OnDestroy(HWND frame, bool writeSettings) {
  ShowHelp(frame, HelpFile, HelpCommand::Quit, 0);
  if (writeSettings) {
    // The section is not written after a fatal fault in reaching the
    // separator; the defaults are written all the same.
    if (TakeSeparatorFromFirstTask(frame) != ResultFatal)
      IniWriteDefaults(frame);
    IniWriteTaskDefaults(frame);
  }
  FreeImageStrips();
  if (MdiClient) {
    // The tasks' own window steps find their windows gone afterwards.
    while (HWND child = reinterpret_cast<HWND>(
               SendMessageA(MdiClient, WM_MDIGETACTIVE, 0, 0))) {
      SendMessageA(MdiClient, WM_MDIDESTROY,
                   reinterpret_cast<WPARAM>(child), 0);
      if (IsWindow(child)) break;  // refused to go; do not spin
    }
  }
  // The windows are gone: the tasks' deletion must not reach for them.
  InstallTaskWindows(nullptr);
  DeleteTasksBelowRoot(frame);
  DeleteRootTask(frame);
  DeleteDefaultTask(frame);
  DeleteAllSpace(frame);
  FreeCopyBuffer();
  MdiClient = nullptr;
  StatusBar = nullptr;
  FrameWindow = nullptr;
  runDepth = 0;
  closeAfterRun = false;
  PostQuitMessage(0);
}

bool IsRunCommand(int id) {
  return id == IDM_PREVIEW || id == IDM_RECONCILE ||
         id == CMD_COMMAND_LINE_RUN;
}

// Set by the start-up when the program ends from a warning: the settings
// are then left as they were.
bool skipSettingsWrite = false;

}  // namespace

void DestroyFrameWithoutSettings(HWND frame) {
  skipSettingsWrite = true;
  DestroyWindow(frame);
  skipSettingsWrite = false;
}

int InitProgram(HINSTANCE instance) {
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  ProgramInstance = instance;
  CommDlgHelpMessage = RegisterChooserHelpMessage();
  SetProgramPaths();
  if (iniOverride[0]) {
    std::strncpy(IniFile, iniOverride, sizeof IniFile - 1);
    IniFile[sizeof IniFile - 1] = '\0';
  }
  DirItemHeight = 10;
  FileItemHeight = 10;
  if (!LoadSpaceMarks(GetSysColor(COLOR_WINDOW))) return 0;
  return 1;
}

bool RegisterWindowClasses(HINSTANCE instance) {
  bool frame = RegisterFrameClass(instance);
  bool task = RegisterTaskWindowClass(instance) ||
              ClassExists(instance, kTaskWindowClass);
  bool status = RegisterStatusBarClass(instance);
  bool dirBar = RegisterDirBarClass(instance);
  return frame && task && status && dirBar;
}

HWND CreateFrameWindow(HINSTANCE instance) {
  skipSettingsWrite = false;
  HWND frame = CreateWindowA(
      kFrameClass, kFrameTitle,
      WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT,
      CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
  if (!frame) return nullptr;
  ShowWindow(frame, SW_SHOWNORMAL);
  UpdateWindow(frame);
  return frame;
}


void RequestFrameClose(HWND frame) {
  if (frame) PostMessageA(frame, WM_CLOSE, 0, 0);
}

void BeginFrameRun() { ++runDepth; }

void EndFrameRun() {
  if (runDepth > 0) --runDepth;
  if (runDepth == 0 && closeAfterRun) {
    closeAfterRun = false;
    RequestFrameClose(FrameWindow);
  }
}

bool FrameRunInProgress() { return runDepth > 0; }

bool FrameClosePending() { return closeAfterRun; }

RECT PlaceOnMonitor(const RECT& window) {
  if (MonitorFromRect(&window, MONITOR_DEFAULTTONULL)) return window;
  MONITORINFO info = {};
  info.cbSize = sizeof info;
  GetMonitorInfoA(MonitorFromRect(&window, MONITOR_DEFAULTTONEAREST), &info);
  const RECT& work = info.rcWork;
  LONG width = window.right - window.left;
  LONG height = window.bottom - window.top;
  width = std::min(width, work.right - work.left);
  height = std::min(height, work.bottom - work.top);
  LONG left = std::clamp(window.left, work.left, work.right - width);
  LONG top = std::clamp(window.top, work.top, work.bottom - height);
  return RECT{left, top, left + width, top + height};
}

LRESULT CALLBACK FRAMEWNDPROC(HWND frame, UINT message, WPARAM wParam,
                              LPARAM lParam) {
  if (AnswerChooserHelp(frame, message, wParam, HelpFile)) return 0;
  switch (message) {
    case WM_CREATE:
      OnCreate(frame);
      return 0;
    case WM_SIZE:
      OnSize(frame);
      return 0;
    case WM_QUERYENDSESSION:
      // No session ends under a run: the run is cancelled and the frame
      // closes once it has ended.
      if (runDepth > 0) {
        CancelRequested = true;
        closeAfterRun = true;
        return FALSE;
      }
      if (!MayClose(frame)) return FALSE;
      DestroyWindow(frame);  // the settings are written on the way out
      return TRUE;
    case WM_CLOSE:
      // Under a run the close would free what the run is using: stop the
      // run and close when it has ended.
      if (runDepth > 0) {
        CancelRequested = true;
        closeAfterRun = true;
        return 0;
      }
      if (!MayClose(frame)) return 0;
      DestroyWindow(frame);
      return 0;
    case WM_DESTROY:
      OnDestroy(frame, !skipSettingsWrite);
      return 0;
    case WM_SYSCOLORCHANGE:
      LoadListImageStrips();
      LoadSpaceMarks(GetSysColor(COLOR_WINDOW));
      return 0;
    case WM_WININICHANGE:
      ReadIntlSettings();
      if (MessageAllTaskWindows(frame, CMD_TASK_REPAINT_FILES) ==
          ResultFatal)
        RequestFrameClose(frame);
      return 0;
    case WM_MENUSELECT:
      FrameMenuSelect(frame, wParam, lParam);
      return 0;
    case WM_COMMAND: {
      int id = LOWORD(wParam);
      bool run = IsRunCommand(id);
      if (run) BeginFrameRun();
      bool passOn = RouteFrameCommand(frame, wParam, lParam);
      if (run) EndFrameRun();
      if (!passOn) return 0;
      break;
    }
    default:
      break;
  }
  return DefFrameProcA(frame, MdiClient, message, wParam, lParam);
}

namespace frame_testing {
void SetIniFileOverride(const char* path) {
  if (!path) {
    iniOverride[0] = '\0';
    return;
  }
  std::strncpy(iniOverride, path, sizeof iniOverride - 1);
  iniOverride[sizeof iniOverride - 1] = '\0';
}
}  // namespace frame_testing
