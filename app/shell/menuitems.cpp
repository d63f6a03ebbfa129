#include "shell/menuitems.h"

#include "core/tasks.h"
#include "resources/resource.h"

void EnableFrameMenuItem(HWND frame, int id, bool enabled) {
  HMENU menu = GetMenu(frame);
  if (menu == nullptr) return;
  EnableMenuItem(menu, static_cast<UINT>(id),
                 MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

void UpdateDeleteTaskItem(HWND frame) {
  EnableFrameMenuItem(frame, IDM_DELETE_TASK, TaskCount > 1);
}

void EnableRunStatistics(HWND frame, bool enabled) {
  EnableFrameMenuItem(frame, IDM_DRIVE_STATISTICS, enabled);
  EnableFrameMenuItem(frame, IDM_FILE_COUNTS, enabled);
}
