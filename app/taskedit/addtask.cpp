/*
 * Asks for a new task's name and for the source of its settings, and hands both back in the
 * caller's request. RunAddTaskDialog keeps its working data on the stack and passes it through
 * DialogBoxParamA; WM_INITDIALOG stores the pointer in DWLP_USER, where later messages find it.
 * ChooseSource keeps the radio buttons and FromExisting in step. The request is written only once
 * OK has passed the name check, so Cancel leaves it as it came.
 */
#include "taskedit/addtask.h"

#include <cstring>

#include "resources/resource.h"
#include "script/scriptfile.h"
#include "services/dialogs.h"
#include "services/help.h"
#include "services/messages.h"
#include "settings/settings.h"
#include "taskedit/tasknames.h"

namespace {

constexpr char kTemplate[] = "AddTask";
constexpr INT_PTR kAdded = 1;
constexpr INT_PTR kCancelled = 2;

// What the dialog works on; kept in the window's DWLP_USER.
struct AddTaskData {
  AddTaskRequest* Request;
  bool FromExisting;
  // List index last chosen by the user, 0 at first; it outlives the clearing of the selection.
  LRESULT RememberedEntry;
};

// Null until WM_INITDIALOG has stored the pointer.
AddTaskData* DataOf(HWND dialog) {
  return reinterpret_cast<AddTaskData*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

HWND TaskList(HWND dialog) { return GetDlgItem(dialog, IDC_ADD_TASKS); }

void ChooseSource(HWND dialog, AddTaskData* data, bool fromExisting) {
  data->FromExisting = fromExisting;
  CheckRadioButton(dialog, IDC_ADD_FROM_DEFAULTS, IDC_ADD_FROM_TASK,
                   fromExisting ? IDC_ADD_FROM_TASK : IDC_ADD_FROM_DEFAULTS);
}

void OnOk(HWND dialog, AddTaskData* data) {
  char name[MaxTaskName + 1];
  GetDlgItemTextA(dialog, IDC_ADD_NAME, name, sizeof name);
  const Result check = CheckNewTaskName(name, TaskList(dialog));
  if (check != ResultOk) {
    // The check's result doubles as the number of the message to show; the dialog stays open for
    // another try.
    ShowMessageBox(dialog, check, nullptr, nullptr, 0,
                   MB_OK | MB_ICONINFORMATION);
    return;
  }
  AddTaskRequest* request = data->Request;
  std::memcpy(request->TaskName, name, sizeof name);
  if (!data->FromExisting) {
    // SourceTask keeps the zero the caller put there.
    request->FromDefaults = 1;
  } else {
    // The entry's own task: two names that differ only in case are two
    // sources. With none selected, the first task is the source.
    LRESULT entry = SendMessageA(TaskList(dialog), LB_GETCURSEL, 0, 0);
    if (entry == LB_ERR) entry = 0;
    request->SourceTask = static_cast<MemHandle>(SendMessageA(
        TaskList(dialog), LB_GETITEMDATA, static_cast<WPARAM>(entry), 0));
  }
  ScriptModified = 1;
  EndDialog(dialog, kAdded);
}

}  // namespace

INT_PTR CALLBACK ADDTASKDLGPROC(HWND dialog, UINT message, WPARAM wParam,
                                LPARAM lParam) {
  AddTaskData* data = DataOf(dialog);
  switch (message) {
    case WM_INITDIALOG: {
      data = reinterpret_cast<AddTaskData*>(lParam);
      SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(data));
      CentreDialog(dialog);
      ChooseSource(dialog, data, false);
      if (SetTaskListBox(dialog, TaskList(dialog), 0) != ResultOk) {
        EndDialog(dialog, ResultFatal);
        return FALSE;
      }
      SendDlgItemMessageA(dialog, IDC_ADD_NAME, EM_LIMITTEXT, MaxTaskName, 0);
      return TRUE;
    }
    case WM_COMMAND:
      // Controls can send WM_COMMAND while the dialog is being created, before the data is stored.
      if (data == nullptr) return FALSE;
      switch (LOWORD(wParam)) {
        case IDOK:
          OnOk(dialog, data);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, kCancelled);
          return TRUE;
        case IDC_ADD_HELP:
          ShowHelp(dialog, HelpFile, HelpCommand::Context, HELPID_ADD_TASK);
          return TRUE;
        case IDC_ADD_FROM_DEFAULTS:
          ChooseSource(dialog, data, false);
          // An index of -1 clears the selection; RememberedEntry still holds it for a switch back
          // to an existing task.
          SendMessageA(TaskList(dialog), LB_SETCURSEL, static_cast<WPARAM>(-1),
                       0);
          return TRUE;
        case IDC_ADD_FROM_TASK:
          SendMessageA(TaskList(dialog), LB_SETCURSEL,
                       static_cast<WPARAM>(data->RememberedEntry), 0);
          SetFocus(TaskList(dialog));
          ChooseSource(dialog, data, true);
          return TRUE;
        case IDC_ADD_TASKS:
          // Merely entering the list, by Tab or click, already picks the existing task as source.
          if (HIWORD(wParam) == LBN_SETFOCUS) ChooseSource(dialog, data, true);
          if (HIWORD(wParam) == LBN_SELCHANGE) {
            const LRESULT entry =
                SendMessageA(TaskList(dialog), LB_GETCURSEL, 0, 0);
            if (entry != LB_ERR) data->RememberedEntry = entry;
            ChooseSource(dialog, data, true);
          }
          return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

INT_PTR RunAddTaskDialog(HWND owner, AddTaskRequest* request) {
  // The stack is enough, since DialogBoxParamA returns only after the dialog has closed.
  AddTaskData data{request, false, 0};
  const INT_PTR answer =
      DialogBoxParamA(GetModuleHandleA(nullptr), kTemplate, owner,
                      ADDTASKDLGPROC, reinterpret_cast<LPARAM>(&data));
  // A dialog that could not be shown added nothing.
  return answer <= 0 ? kCancelled : answer;
}
