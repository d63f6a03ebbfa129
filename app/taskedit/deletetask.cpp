/*
 * Deletes the tasks the user selects in a list of all tasks, and makes a fresh first task when
 * that leaves none. RunDeleteTaskDialog passes the owner window and the active task to the dialog
 * procedure, which keeps them in DWLP_USER and has DeleteSelectedTasks do the work on OK. An
 * internal error during the deletion ends the dialog and also asks the owner window to close.
 */
#include "taskedit/deletetask.h"

#include <vector>

#include "core/tasks.h"
#include "resources/resource.h"
#include "script/scriptfile.h"
#include "services/dialogs.h"
#include "services/help.h"
#include "settings/settings.h"
#include "taskedit/tasknames.h"

namespace {

constexpr char kTemplate[] = "DeleteTask";
constexpr INT_PTR kDeleted = 1;
constexpr INT_PTR kCancelled = 2;
constexpr INT_PTR kFailed = 0;

// What the dialog works on; kept in the window's DWLP_USER.
struct DeleteTaskData {
  HWND Owner;
  MemHandle Active;
};

DeleteTaskData* DataOf(HWND dialog) {
  return reinterpret_cast<DeleteTaskData*>(
      GetWindowLongPtrA(dialog, DWLP_USER));
}

Result DeleteSelectedTasks(HWND dialog, const DeleteTaskData* data) {
  HWND list = GetDlgItem(dialog, IDC_DELETE_TASKS);
  // The handles first: deleting a task destroys its window, which may
  // repaint the list before the loop is through.
  std::vector<MemHandle> chosen;
  // The bound is read once; the list is expected to hold one entry per task, at indexes 0 to
  // TaskCount - 1.
  const int count = TaskCount;
  for (int i = 0; i < count; ++i) {
    // LB_GETSEL gives a positive value for a selected entry, 0 for an unselected one and LB_ERR,
    // which is negative, for a bad index.
    if (SendMessageA(list, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0)
      chosen.push_back(static_cast<MemHandle>(
          SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0)));
  }
  for (MemHandle task : chosen) {
    // Stops at the first failure: tasks already deleted stay deleted and ScriptModified is not
    // reached.
    if (DeleteTask(data->Owner, task) == ResultFatal) return ResultFatal;
  }
  if (TaskCount == 0 && CreateRootTask(data->Owner) == ResultFatal)
    return ResultFatal;
  ScriptModified = 1;
  return ResultOk;
}

}  // namespace

INT_PTR CALLBACK DELETETASKDLGPROC(HWND dialog, UINT message, WPARAM wParam,
                                   LPARAM lParam) {
  const DeleteTaskData* data = DataOf(dialog);
  switch (message) {
    case WM_INITDIALOG: {
      data = reinterpret_cast<const DeleteTaskData*>(lParam);
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      CentreDialog(dialog);
      if (SetTaskListBox(dialog, GetDlgItem(dialog, IDC_DELETE_TASKS),
                         data->Active) != ResultOk)
        EndDialog(dialog, ResultFatal);
      return TRUE;
    }
    case WM_COMMAND:
      if (data == nullptr) return FALSE;
      switch (LOWORD(wParam)) {
        case IDOK:
          if (DeleteSelectedTasks(dialog, data) == ResultFatal) {
            // Posted, not sent, so the owner acts on it only after this handler has returned.
            PostMessageA(data->Owner, WM_CLOSE, 0, 0);
            EndDialog(dialog, kFailed);
          } else {
            EndDialog(dialog, kDeleted);
          }
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, kCancelled);
          return TRUE;
        case IDC_DELETE_HELP:
          ShowHelp(dialog, HelpFile, HelpCommand::Context, HELPID_DELETE_TASK);
          return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

INT_PTR RunDeleteTaskDialog(HWND owner, MemHandle active) {
  DeleteTaskData data{owner, active};
  const INT_PTR answer =
      DialogBoxParamA(GetModuleHandleA(nullptr), kTemplate, owner,
                      DELETETASKDLGPROC, reinterpret_cast<LPARAM>(&data));
  if (answer == ResultFatal) return ResultFatal;
  // A dialog that could not be shown deleted nothing.
  return answer < 0 ? kCancelled : answer;
}
