#include "taskedit/tasknames.h"

#include <cstring>
#include <vector>

#include "core/tasks.h"
#include "resources/resource.h"

Result SetTaskListBox(HWND owner, HWND list, MemHandle selected) {
  const bool several = (GetWindowLongA(list, GWL_STYLE) &
                        (LBS_EXTENDEDSEL | LBS_MULTIPLESEL)) != 0;
  const auto addTask = [&](TaskRecord& task, MemHandle handle) {
    const LRESULT entry = SendMessageA(
        list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(task.TaskName));
    if (entry >= 0) {
      SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(entry),
                   static_cast<LPARAM>(handle));
      if (handle == selected) {
        if (several) {
          SendMessageA(list, LB_SETSEL, TRUE, entry);
          SendMessageA(list, LB_SETCARETINDEX, static_cast<WPARAM>(entry), 0);
        } else {
          SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(entry), 0);
        }
      }
    }
    return ResultOk;
  };
  return WalkRecordList(owner, "SetTaskListBox (1)", "SetTaskListBox (2)",
                        RootTask, &TaskRecord::NextTask, addTask);
}

Result CheckNewTaskName(const char* name, HWND list) {
  if (name == nullptr || name[0] == '\0') return IDS_ERR_NO_TASK_NAME;
  const LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    const LRESULT length =
        SendMessageA(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
    if (length < 0) continue;
    std::vector<char> text(static_cast<std::size_t>(length) + 1);
    SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i),
                 reinterpret_cast<LPARAM>(text.data()));
    // The list box's own search ignores case; two names that differ only
    // in case are two names.
    if (std::strcmp(text.data(), name) == 0) return IDS_ERR_DUPLICATE_TASK_NAME;
  }
  return ResultOk;
}
