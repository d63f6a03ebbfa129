// States of the frame menu's items that the commands of several modules
// change (the script commands, the run sequence, the task commands).
#pragma once
#include <windows.h>

// Grays or enables item `id` of the frame's menu bar.
void EnableFrameMenuItem(HWND frame, int id, bool enabled);
// Delete task (116): enabled while there is more than one task.
void UpdateDeleteTaskItem(HWND frame);
// Drive statistics (123) and File counts (124), together.
void EnableRunStatistics(HWND frame, bool enabled);
