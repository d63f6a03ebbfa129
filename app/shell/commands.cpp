#include "shell/commands.h"

#include "core/memory.h"
#include "core/tasks.h"
#include "log/logcommands.h"
#include "reconcile/dorec.h"
#include "reconcile/showspace.h"
#include "resources/resource.h"
#include "scan/runstate.h"
#include "script/scriptcmds.h"
#include "script/scriptfile.h"
#include "services/dialogs.h"
#include "services/menuitems.h"
#include "services/help.h"
#include "services/messages.h"
#include "services/pump.h"
#include "settings/settings.h"
#include "shell/filecounts.h"
#include "shell/frame.h"
#include "shell/startup.h"
#include "shell/statusbar.h"
#include "shell/superlist.h"
#include "shell/taskwnd.h"
#include "taskedit/addtask.h"
#include "taskedit/deletetask.h"
#include "taskedit/edittask.h"

namespace {

// The command being passed on to the active task window, 0 when none: it
// must not come back to the frame and go out again.
int ForwardedCommand = 0;

// The frame ends through its own close path after a fatal fault.
Result CloseOnFatal(HWND frame, Result result) {
  if (result == ResultFatal) RequestFrameClose(frame);
  return result;
}

void SetMenuItemText(HMENU menu, int id, const char* text) {
  if (menu == nullptr) return;
  MENUITEMINFOA item{};
  item.cbSize = sizeof item;
  item.fMask = MIIM_STRING;
  item.dwTypeData = const_cast<char*>(text);
  SetMenuItemInfoA(menu, static_cast<UINT>(id), FALSE, &item);
}

void SendStatus(HWND frame, UINT message, WPARAM wParam) {
  HWND bar = FrameStatusBar(frame);
  if (bar != nullptr) SendMessageA(bar, message, wParam, 0);
}

// 118: the active task is disabled or enabled in turn. Without an active
// task window there is nothing to toggle, so neither the menu text nor the
// script changes.
Result ToggleActiveTask(HWND frame) {
  const Result state = IsActiveTaskDisabled(frame);
  if (state == ResultNoActiveTask) return ResultOk;
  if (state == ResultFatal) return state;
  SetMenuItemText(GetMenu(frame), IDM_DISABLE_TASK,
                  LoadText(state == ResultTaskEnabled ? IDS_MENU_ENABLE_TASK
                                                      : IDS_MENU_DISABLE_TASK));
  HWND active = ActiveTaskWindow(frame);
  if (active != nullptr)
    SendMessageA(active, WM_COMMAND, CMD_TASK_REPAINT_LISTS, 0);
  const Result result = InvertActiveTaskDisabledStatus(frame);
  if (result == ResultFatal) return result;
  ScriptModified = 1;
  return ResultOk;
}

// 120: a new display font changes every list's measurements.
Result ChangeFont(HWND frame) {
  if (!ChooseDisplayFont(frame)) return ResultOk;
  MeasureListItems();
  MeasureFileColumns();
  return MessageAllTaskWindows(frame, CMD_TASK_REBUILD_LISTS);
}

Result ArrangeTaskWindows(HWND frame, UINT message, WPARAM wParam) {
  HWND client = FrameMdiClient(frame);
  if (client != nullptr) SendMessageA(client, message, wParam, 0);
  return ResultOk;
}

Result SwitchListFocus(HWND frame) {
  HWND active = ActiveTaskWindow(frame);
  if (active != nullptr)
    SendMessageA(active, WM_COMMAND, CMD_TASK_SWITCH_FOCUS, 0);
  return ResultOk;
}

// 101: an empty task set, once the user has had the chance to save.
Result ResetCommand(HWND frame) {
  const Result asked = QuerySaveChanges(frame);
  if (asked != ResultOk) return asked;
  return ScriptNew(frame);
}

// 102: the old task set goes only once a script has been chosen.
Result OpenCommand(HWND frame) {
  const Result result = QuerySaveChanges(frame);
  if (result != ResultOk) return result;
  return OpenScriptCommand(frame);
}

// 115: a new task, named and filled as the user asks.
Result AddTaskCommand(HWND frame) {
  AddTaskRequest request{};
  const INT_PTR answer = RunAddTaskDialog(frame, &request);
  if (answer == ResultFatal) return ResultFatal;
  if (answer != 1) return ResultOk;
  MemHandle task = 0;
  // Too many tasks, or too little memory, has been told and left the
  // list as it was.
  if (AddTask(frame, &request, &task) == ResultFatal) return ResultFatal;
  UpdateDeleteTaskItem(frame);
  ScriptModified = 1;
  return ResultOk;
}

// 116: the dialog marks the script when it deletes; Cancel changes nothing.
Result DeleteTaskCommand(HWND frame) {
  MemHandle task = 0;
  if (GetCurrentTaskHandle(&task) != ResultOk) return ResultFatal;
  if (RunDeleteTaskDialog(frame, task) == ResultFatal) return ResultFatal;
  UpdateDeleteTaskItem(frame);
  return ResultOk;
}

// 117 on the active task, 119 on the default task.
Result EditTaskCommand(HWND frame, bool defaults) {
  MemHandle task = DefaultTask;
  if (!defaults && GetCurrentTaskHandle(&task) != ResultOk) return ResultFatal;
  return RunEditTaskDialog(frame, task, defaults ? 1 : 0) == ResultFatal
             ? ResultFatal
             : ResultOk;
}

Result Help(HWND frame, HelpCommand command) {
  // The help engine has told the user of a missing file or topic.
  const Result result = ShowHelp(frame, HelpFile, command, 0);
  return result == ResultFatal ? result : ResultOk;
}

}  // namespace

Result FrameCommand(HWND frame, int id, LPARAM lParam) {
  Result result = ResultOk;
  if (id >= IDM_RECENT_FIRST && id <= IDM_RECENT_LAST)
    return CloseOnFatal(frame,
                        OpenRecentScript(frame, id - IDM_RECENT_FIRST + 1));
  switch (id) {
    case IDM_RESET: result = ResetCommand(frame); break;
    case IDM_OPEN_SCRIPT: result = OpenCommand(frame); break;
    // The save has told the user of anything that went wrong.
    case IDM_SAVE_SCRIPT: result = SaveScriptCommand(frame); break;
    case IDM_SAVE_SCRIPT_AS: result = SaveScriptAsCommand(frame); break;
    case IDM_EXIT: RequestFrameClose(frame); break;
    // Their dialogs have told the user of anything that went wrong.
    case IDM_SETUP_LOGGING: SetupLoggingCommand(frame); break;
    case IDM_VIEW_LOG: ViewLogCommand(frame); break;
    case IDM_TOGGLE_LOGGING: ToggleLoggingCommand(frame); break;
    case IDM_ADD_TASK: result = AddTaskCommand(frame); break;
    case IDM_DELETE_TASK: result = DeleteTaskCommand(frame); break;
    case IDM_EDIT_TASK: result = EditTaskCommand(frame, false); break;
    case IDM_DISABLE_TASK: result = ToggleActiveTask(frame); break;
    case IDM_DEFAULTS: result = EditTaskCommand(frame, true); break;
    case IDM_FONT: result = ChangeFont(frame); break;
    case IDM_PREVIEW: result = RunSequence(frame, PreviewMode); break;
    case IDM_RECONCILE: result = RunSequence(frame, ReconcileRunMode); break;
    case IDM_DRIVE_STATISTICS:
      if (RunShowSpaceDialog(frame, ShowSpaceView, HelpFile) == ResultFatal)
        result = ResultFatal;
      break;
    case IDM_FILE_COUNTS:
      if (RunFileCountsDialog(frame) == ResultFatal) result = ResultFatal;
      break;
    case IDM_CASCADE: result = ArrangeTaskWindows(frame, WM_MDICASCADE, 0); break;
    case IDM_TILE:
      result = ArrangeTaskWindows(frame, WM_MDITILE, MDITILE_VERTICAL);
      break;
    case IDM_ARRANGE_ICONS:
      result = ArrangeTaskWindows(frame, WM_MDIICONARRANGE, 0);
      break;
    case IDM_HELP_INDEX: result = Help(frame, HelpCommand::Index); break;
    case IDM_HELP_ON_HELP: result = Help(frame, HelpCommand::HelpOnHelp); break;
    case IDM_ABOUT: RunAboutDialog(frame); break;
    case CMD_SHOW_FRAME: ShowWindow(frame, static_cast<int>(lParam)); break;
    case CMD_CREATE_FIRST_TASK: result = CreateRootTask(frame); break;
    case CMD_SWITCH_LIST: result = SwitchListFocus(frame); break;
    case CMD_COMMAND_LINE_RUN:
      // Its failures have been told; the frame has nothing to add.
      CommandLineRun(frame, reinterpret_cast<const char*>(lParam));
      return ResultOk;
    default: return ResultNotListed;
  }
  return CloseOnFatal(frame, result);
}

bool RouteFrameCommand(HWND frame, WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  // Back from the task window it was passed to: neither knows it.
  if (ForwardedCommand != 0 && id == ForwardedCommand) return false;
  if (FrameCommand(frame, id, lParam) != ResultNotListed) return false;
  HWND active = ActiveTaskWindow(frame);
  if (active != nullptr) {
    const int outer = ForwardedCommand;
    ForwardedCommand = id;
    SendMessageA(active, WM_COMMAND, wParam, lParam);
    ForwardedCommand = outer;
  }
  return true;
}


Result UpdateDisableMenuText(HWND owner, HMENU menu) {
  const Result state = IsActiveTaskDisabled(owner);
  if (state == ResultNoActiveTask || state == ResultFatal) return state;
  SetMenuItemText(menu, IDM_DISABLE_TASK,
                  LoadText(state == ResultTaskDisabled ? IDS_MENU_ENABLE_TASK
                                                       : IDS_MENU_DISABLE_TASK));
  return ResultOk;
}

Result RunSequence(HWND frame, std::uint16_t mode) {
  // A close asked for before the run began (while the command line's script
  // was opened) is carried out instead of the run.
  if (FrameClosePending()) return ResultOk;
  SendStatus(frame, StatusClearTextMessage, 0);
  EnableRunStatistics(frame, false);
  // The lists name file records, which PrepareRun frees: empty them first.
  Result result = MessageAllTaskWindows(frame, CMD_TASK_CLEAR_LISTS);
  if (result != ResultOk) return CloseOnFatal(frame, result);
  result = PrepareRun(frame, mode);
  if (result == ResultFatal) return CloseOnFatal(frame, result);
  if (result != ResultOk) {
    // No run took place; show the tasks as they are.
    return CloseOnFatal(frame,
                        MessageAllTaskWindows(frame, CMD_TASK_FILL_LISTS));
  }
  BeginFrameRun();
  RunDoRecDialog(frame);
  EndFrameRun();
  // A run ended by a memory shortage has forgotten its script.
  SetFrameTitle(frame);
  result = MessageAllTaskWindows(frame, CMD_TASK_FILL_LISTS);
  if (result != ResultOk) return CloseOnFatal(frame, result);
  SendStatus(frame, StatusShowTextMessage,
             static_cast<WPARAM>(IDS_RUN_NONE + RunOutcome));
  EnableRunStatistics(frame, true);
  return ResultOk;
}

Result CommandLineRun(HWND frame, const char* commandLine) {
  const Result result = OpenCommandLineScript(frame, commandLine);
  if (result != ResultOk) return CloseOnFatal(frame, result);
  // Let the windows show the loaded tasks before the run hides them.
  DispatchWaitingMessages();
  return RunSequence(frame, ReconcileRunMode);
}




HWND FrameMdiClient(HWND frame) {
  return frame != nullptr ? FindWindowExA(frame, nullptr, "MDICLIENT", nullptr)
                          : nullptr;
}

HWND FrameStatusBar(HWND frame) {
  return frame != nullptr
             ? FindWindowExA(frame, nullptr, kStatusBarClass, nullptr)
             : nullptr;
}

HWND ActiveTaskWindow(HWND frame, bool* maximised) {
  if (maximised != nullptr) *maximised = false;
  HWND client = FrameMdiClient(frame);
  if (client == nullptr) return nullptr;
  BOOL isMaximised = FALSE;
  HWND active = reinterpret_cast<HWND>(SendMessageA(
      client, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&isMaximised)));
  if (active != nullptr && maximised != nullptr)
    *maximised = isMaximised != FALSE;
  return active;
}
