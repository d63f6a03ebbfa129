/*
 * Paints the bar with a task's two base directories and handles the mouse on it. The bar keeps no
 * copy of the task: drawing the texts locks the task through the bar's control id, builds them and
 * unlocks it again. Edit clicks and popup choices are sent up to the task window, menu help goes
 * to the status bar, and a fatal result asks the frame to close. The press code and the paint code
 * share one piece of state, the bar whose button is down.
 */
#include "shell/dirbar.h"

#include <cstdio>
#include <cstring>

#include "core/memory.h"
#include "core/tasks.h"
#include "resources/resource.h"
#include "services/dialogs.h"
#include "services/messages.h"
#include "services/paths.h"
#include "shell/barlines.h"
#include "shell/commands.h"
#include "shell/statusbar.h"

namespace {

// Room the text keeps free at the right of its box besides the prefix.
constexpr int kTextSlack = 20;

// The bar whose edit button is held down; a press is one click, so there is
// never more than one.
HWND PressedBar = nullptr;

HWND FrameOf(HWND bar) { return GetAncestor(bar, GA_ROOT); }

// Measuring and drawing both go through this rectangle, so a directory is shortened for the very
// place where it is drawn.
RECT TextRect(const RECT& box) {
  return RECT{box.left + 5, box.top + 2, box.right - 5, box.bottom};
}

// The text of one box: string 9 with the side's number and the directory,
// shortened so that prefix and directory fit the text rectangle.
void BuildRootDirText(HDC dc, const TaskRecord* task, const RECT& textRect,
                      int side, char* dest, std::size_t destSize) {
  // The prefix is measured with side number 1 and an empty directory, so both sides reckon with
  // the same prefix width. With a text rectangle 200 pixels wide and a prefix of 30, the directory
  // gets 200 - 30 - 20 = 150.
  const char* format = LoadText(IDS_FMT_DIR_BAR);
  char prefix[32];
  std::snprintf(prefix, sizeof prefix, format, 1, "");
  SIZE prefixSize{};
  GetTextExtentPoint32A(dc, prefix, static_cast<int>(std::strlen(prefix)),
                        &prefixSize);
  char dir[sizeof task->RecDir1];
  // ShortenPath rewrites its buffer, so it gets a copy and the locked task record stays as it is.
  std::snprintf(dir, sizeof dir, "%s",
                TaskBaseDir(task, side));
  ShortenPath(dc, textRect.right - textRect.left - prefixSize.cx - kTextSlack,
              dir);
  std::snprintf(dest, destSize, format, side + 1, dir);
}

// The bar's control id is its task's handle. Each successful lock needs a matching UnlockBarTask.
Result LockBarTask(HWND bar, const char* tag, TaskRecord** task) {
  MemHandle handle = static_cast<MemHandle>(GetDlgCtrlID(bar));
  return LockGlobalMemory(FrameOf(bar), tag, handle, task);
}

Result UnlockBarTask(HWND bar, const char* tag) {
  MemHandle handle = static_cast<MemHandle>(GetDlgCtrlID(bar));
  return UnlockGlobalMemory(FrameOf(bar), tag, handle);
}

void DrawButton(HDC dc, const DirBarAreas& areas, bool pressed) {
  DrawBitmap(dc, areas.Button.left, areas.Button.top,
             pressed ? IDB_EDIT_BUTTON_DOWN : IDB_EDIT_BUTTON_UP);
}

// Posted, not sent, so that the paint or mouse handling under way can finish first.
void CloseFrame(HWND bar) { PostMessageA(FrameOf(bar), WM_CLOSE, 0, 0); }

void PaintBar(HWND bar, HDC dc) {
  RECT client;
  GetClientRect(bar, &client);
  DirBarAreas areas = ComputeDirBarAreas(client);
  // Raised outline: lit top and left, shaded bottom and right.
  DrawBarLine(dc, kBarWhite, client.left, client.top, client.right, client.top);
  DrawBarLine(dc, kBarWhite, client.left, client.top, client.left,
              client.bottom);
  // The client rectangle's right and bottom lie just outside the bar, so the last visible row and
  // column are one less.
  DrawBarLine(dc, kBarDarkGrey, client.left, client.bottom - 1, client.right,
              client.bottom - 1);
  DrawBarLine(dc, kBarDarkGrey, client.right - 1, client.top, client.right - 1,
              client.bottom);
  DrawSunkenBox(dc, areas.Box[0]);
  DrawSunkenBox(dc, areas.Box[1]);
  // Taking the state from PressedBar keeps the button down when the bar is repainted while the
  // edit dialog is open.
  DrawButton(dc, areas, PressedBar == bar);
  // The opaque text output fills the boxes with this colour, so it must be set before the texts
  // are drawn.
  SetBkColor(dc, kBarLightGrey);
  if (UpdateRootDirDisplay(bar, dc, areas) == ResultFatal) CloseFrame(bar);
}

void RedrawTexts(HWND bar) {
  RECT client;
  GetClientRect(bar, &client);
  HDC dc = GetDC(bar);
  SetBkColor(dc, kBarLightGrey);
  Result result = UpdateRootDirDisplay(bar, dc, ComputeDirBarAreas(client));
  ReleaseDC(bar, dc);
  if (result == ResultFatal) CloseFrame(bar);
}

void PressButton(HWND bar, POINT at) {
  RECT client;
  GetClientRect(bar, &client);
  DirBarAreas areas = ComputeDirBarAreas(client);
  if (!PtInRect(&areas.Button, at)) return;
  PressedBar = bar;
  HDC dc = GetDC(bar);
  DrawButton(dc, areas, true);
  ReleaseDC(bar, dc);
  // The task window passes Edit task on to the frame; the button stays
  // down until the dialog has closed.
  SendMessageA(GetParent(bar), WM_COMMAND, DirBarEditCommand, 0);
  // Must be cleared before the repaint, which would otherwise draw the button down again.
  PressedBar = nullptr;
  InvalidateRect(bar, &areas.Button, FALSE);
}

void ShowPopup(HWND bar, POINT at) {
  HMENU menu = LoadMenuA(GetModuleHandleA(nullptr), "DirBarPopupMenu");
  if (menu == nullptr) return;
  HMENU popup = GetSubMenu(menu, 0);
  // With a single task the entry keeps the state it has in the menu resource.
  if (TaskCount > 1)
    EnableMenuItem(popup, IDM_DELETE_TASK, MF_BYCOMMAND | MF_ENABLED);
  // Only a fatal result stops here; without an active task window the text stays as loaded and the
  // popup still opens.
  if (UpdateDisableMenuText(FrameOf(bar), popup) == ResultFatal) {
    DestroyMenu(menu);
    CloseFrame(bar);
    return;
  }
  // The mouse message gives client coordinates, but TrackPopupMenu takes screen coordinates.
  ClientToScreen(bar, &at);
  // The choice comes back to the bar as WM_COMMAND, and DIRBARWNDPROC sends it on to the task
  // window.
  TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, bar,
                 nullptr);
  DestroyMenu(menu);
}

}  // namespace

// Expects a rectangle that starts at 0, since the middle is taken from its right edge alone. For a
// bar 400 wide, half is 200: box 0 runs from 6 to 187, the button from 190 to 210 and box 1 from
// 213 to 394.
DirBarAreas ComputeDirBarAreas(const RECT& client) {
  const int half = client.right / 2;
  DirBarAreas areas;
  areas.Box[0] = RECT{client.left + 6, client.top + 5, half - 13,
                      client.top + 25};
  areas.Button = RECT{half - 10, client.top + 5, half + 10, client.top + 25};
  areas.Box[1] = RECT{half + 13, client.top + 5, client.right - 6,
                      client.top + 25};
  return areas;
}

// After a failed lock dest is untouched; after a failed unlock it already holds the text.
Result GetRootDirText(HWND bar, HDC dc, const DirBarAreas& areas, int side,
                      char* dest, std::size_t destSize) {
  TaskRecord* task = nullptr;
  if (LockBarTask(bar, "GetRootDirText (1)", &task) == ResultFatal)
    return ResultFatal;
  BuildRootDirText(dc, task, TextRect(areas.Box[side]), side, dest, destSize);
  return UnlockBarTask(bar, "GetRootDirText (2)") == ResultFatal ? ResultFatal
                                                                 : ResultOk;
}

Result UpdateRootDirDisplay(HWND bar, HDC dc, const DirBarAreas& areas) {
  TaskRecord* task = nullptr;
  if (LockBarTask(bar, "UpdateRootDirDisplay (1)", &task) == ResultFatal)
    return ResultFatal;
  for (int side = 0; side < 2; ++side) {
    RECT rect = TextRect(areas.Box[side]);
    char text[MAX_PATH + 32];
    BuildRootDirText(dc, task, rect, side, text, sizeof text);
    ExtTextOutA(dc, rect.left, rect.top, ETO_OPAQUE | ETO_CLIPPED, &rect, text,
                static_cast<UINT>(std::strlen(text)), nullptr);
  }
  return UnlockBarTask(bar, "UpdateRootDirDisplay (2)") == ResultFatal
             ? ResultFatal
             : ResultOk;
}

LRESULT CALLBACK DIRBARWNDPROC(HWND bar, UINT message, WPARAM wParam,
                               LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(bar, &paint);
      PaintBar(bar, dc);
      EndPaint(bar, &paint);
      return 0;
    }
    case WM_PRINTCLIENT:
      PaintBar(bar, reinterpret_cast<HDC>(wParam));
      return 0;
    case WM_LBUTTONDOWN:
      PressButton(bar, POINT{static_cast<short>(LOWORD(lParam)),
                             static_cast<short>(HIWORD(lParam))});
      return 0;
    case WM_RBUTTONDOWN:
      ShowPopup(bar, POINT{static_cast<short>(LOWORD(lParam)),
                           static_cast<short>(HIWORD(lParam))});
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == DirBarRedrawCommand) {
        RedrawTexts(bar);
      } else if (LOWORD(wParam) >= IDM_ADD_TASK &&
                 LOWORD(wParam) <= IDM_DISABLE_TASK) {
        SendMessageA(GetParent(bar), WM_COMMAND, LOWORD(wParam), 0);
      }
      return 0;
    case WM_DESTROY:
      // A handle left here would outlive its window, and a later bar given the same value would
      // paint its button down.
      if (PressedBar == bar) PressedBar = nullptr;
      return 0;
    // The bar owns its popup, so the menu's help messages arrive here and have to be handed to the
    // status bar, a direct child of the frame.
    case WM_MENUSELECT: {
      HWND statusBar =
          FindWindowExA(FrameOf(bar), nullptr, kStatusBarClass, nullptr);
      if (statusBar != nullptr)
        SendMessageA(statusBar, StatusMenuHelpMessage, wParam, lParam);
      return 0;
    }
    default:
      return DefWindowProcA(bar, message, wParam, lParam);
  }
}

bool RegisterDirBarClass(HINSTANCE instance) {
  return RegisterBarWindowClass(instance, kDirBarClass, DIRBARWNDPROC);
}
