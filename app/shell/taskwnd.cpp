/*
 * Runs the MDI child windows that show one task each: a directory bar above a directory list and a
 * file list, with a separator between the lists that can be dragged. TASKWNDPROC hands messages to
 * the functions before it, which reach the window's TaskWndInfo through a memory handle kept in
 * the window bytes and lock the block while they use it. Selecting a directory refills the file
 * list, and a command with no handler here can go on to the frame. ResultFatal from a command
 * posts WM_CLOSE to the frame. Other code can work with the windows through the TaskWindows
 * interface once InstallTaskWindows has been given the MDI client.
 */
#include "shell/taskwnd.h"

#include <windowsx.h>

#include <algorithm>

#include "core/tasks.h"
#include "resources/resource.h"
#include "scan/runstate.h"
#include "settings/settings.h"
#include "shell/commands.h"
#include "shell/dirbar.h"
#include "shell/dirlist.h"
#include "shell/fileinfo.h"
#include "shell/filelist.h"
#include "shell/statusbar.h"
#include "shell/subdirinfo.h"
#include "shell/superlist.h"

namespace {

constexpr int kDirBarHeight = 31;
constexpr int kDirBarMinWidth = 300;
constexpr int kListsTop = 30;
constexpr int kDragLineTop = 31;
// The run-state texts have to stand in the string table in the order of the outcomes: an outcome
// of 2 shows text IDS_RUN_NONE + 2.
constexpr int kRunStateTexts = IDS_RUN_NONE;  // + RunOutcome
// When WM_CREATE answers -1, Windows destroys the window and the creating call returns null.
constexpr LRESULT kRefuseCreation = -1;

// One drag for all task windows: the capture keeps it to one window.
struct SeparatorDrag {
  bool Dragging;
  // Client x where the inverted line stands now; the next InvertDragLine at this x takes it away.
  int LineX;
};
SeparatorDrag drag;

// The command a task window is passing on to the frame, 0 when none. A
// frame that does not know it hands it back to the active task window,
// which must then drop it rather than pass it on again.
int commandOnItsWay = 0;

// An MDI child's parent is the MDI client, and the client's parent is the frame.
HWND MdiClientOf(HWND window) { return GetParent(window); }

// The frame owns every message of a task window.
HWND FrameOf(HWND window) { return GetParent(MdiClientOf(window)); }

void PostFrameClose(HWND window) {
  // Posted, so the current message can finish, and unlock what it holds, before the frame starts
  // to close.
  PostMessageA(FrameOf(window), WM_CLOSE, 0, 0);
}

// Null while the frame has no status bar; callers test for it.
HWND StatusBarOf(HWND window) {
  return FindWindowExA(FrameOf(window), nullptr, kStatusBarClass, nullptr);
}

void ShowRunState(HWND window) {
  HWND bar = StatusBarOf(window);
  if (bar != nullptr)
    SendMessageA(bar, StatusShowTextMessage, kRunStateTexts + RunOutcome, 0);
}

LPARAM ItemData(HWND list, LRESULT index) {
  return SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(index), 0);
}

// DSTINVERT flips the pixels under the line, so a second call at the same x restores them. Calls
// therefore come in pairs, one to show the line and one to remove it.
void InvertDragLine(HWND window, int x) {
  RECT client;
  GetClientRect(window, &client);
  // Across the lists too: the line shows where they will part.
  HDC dc = GetDCEx(window, nullptr, DCX_CACHE | DCX_CLIPSIBLINGS);
  PatBlt(dc, x, kDragLineTop, 1, client.bottom - kDragLineTop, DSTINVERT);
  ReleaseDC(window, dc);
}

// With a separator at 200 in a client area of 600 by 400, the directory list spans -1 to 198 and
// the file list 202 to 600. The 4 pixels between them belong to the window itself, which is where
// a drag can start. The height of 371 from y 30 ends at 401, so the bottom borders fall outside
// the client area.
void PlaceLists(const TaskWndInfo* info, int width, int height) {
  int separator = info->SeparatorPos;
  MoveWindow(info->DirListBox, -1, kListsTop, separator - 1, height - 29,
             TRUE);
  MoveWindow(info->FileListBox, separator + 2, kListsTop,
             width - separator - 2, height - 29, TRUE);
}

void PlaceChildren(HWND window, const TaskWndInfo* info) {
  RECT client;
  GetClientRect(window, &client);
  // In a window narrower than 300 the bar keeps its width and is clipped at the right.
  MoveWindow(info->DirBar, 0, 0, std::max<int>(client.right, kDirBarMinWidth),
             kDirBarHeight, TRUE);
  PlaceLists(info, client.right, client.bottom);
}

LRESULT OnCreate(HWND window, const CREATESTRUCTA* create) {
  // For a window made by WM_MDICREATE, lpCreateParams points to the MDICREATESTRUCT; its lParam is
  // the task handle that CreateTaskWindow put there.
  const auto* mdi =
      static_cast<const MDICREATESTRUCTA*>(create->lpCreateParams);
  auto task = static_cast<MemHandle>(mdi->lParam);
  TaskWndInfo* info = nullptr;
  // Without its block the window could show nothing; it is not made.
  if (CreateTaskWndInfo(window, &info) != ResultOk) return kRefuseCreation;
  info->Head.Task = task;
  HINSTANCE instance = create->hInstance;
  // The bar gets the task handle as its child id, whereas the lists get fixed ids, by which their
  // notifications are told apart.
  info->DirBar = CreateWindowA(
      kDirBarClass, "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, window,
      reinterpret_cast<HMENU>(static_cast<UINT_PTR>(task)), instance, nullptr);
  info->SeparatorPos = SeparatorDefault;
  info->DirListBox = CreateWindowA(
      kSuperListboxClass, "", kTaskListStyle, 0, 0, 0, 0, window,
      reinterpret_cast<HMENU>(static_cast<UINT_PTR>(DirListBoxId)), instance,
      nullptr);
  info->FileListBox = CreateWindowA(
      kSuperListboxClass, "", kTaskListStyle, 0, 0, 0, 0, window,
      reinterpret_cast<HMENU>(static_cast<UINT_PTR>(FileListBoxId)), instance,
      nullptr);
  SetListItemHeights(info->DirListBox, info->FileListBox);
  if (UnlockTaskWndInfo(window, "TaskWndProc (1)") != ResultOk)
    return kRefuseCreation;
  // Posted, so the lists are filled after creation is complete. A run may fill them sooner;
  // FillTaskWindowLists empties them first for that case.
  PostMessageA(window, WM_COMMAND, CMD_TASK_FILL_LISTS, 0);
  ShowRunState(window);
  return 0;
}

void OnDestroy(HWND window) {
  auto handle = static_cast<MemHandle>(GetWindowLongA(window, 0));
  // Zero when creation was refused before a block was stored.
  if (handle == 0) return;
  // Cleared before the block is freed, so that messages still to come find no handle to freed
  // memory in the window.
  SetWindowLongA(window, 0, 0);
  // The block is gone for the window either way; FreeGlobalMemory has
  // shown the freeing message when it could not be freed.
  FreeGlobalMemory(FrameOf(window), handle);
}

LRESULT OnSize(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  TaskWndInfo* info = nullptr;
  if (LockTaskWndInfo(window, "TaskWndProc (2)", &info) == ResultOk) {
    PlaceChildren(window, info);
    UnlockTaskWndInfo(window, "TaskWndProc (3)");
  }
  // The default procedure needs WM_SIZE too, as MDI tracks a maximised child through it. After a
  // failed lock the children just stay where they are.
  return DefMDIChildProcA(window, message, wParam, lParam);
}

void OnMenuSelect(HWND window, WPARAM wParam, LPARAM lParam) {
  HWND bar = StatusBarOf(window);
  if (HIWORD(wParam) & MF_SYSMENU &&
      reinterpret_cast<HMENU>(lParam) == GetSystemMenu(window, FALSE)) {
    // WM_CLOSE does nothing in a task window, so Close is greyed whenever a selection in its
    // system menu is reported.
    EnableMenuItem(GetSystemMenu(window, FALSE), SC_CLOSE,
                   MF_BYCOMMAND | MF_GRAYED);
    if (bar != nullptr)
      SendMessageA(bar, StatusTaskMenuHelpMessage, wParam, lParam);
    return;
  }
  if (bar != nullptr) SendMessageA(bar, StatusMenuHelpMessage, wParam, lParam);
}

void OnButtonDown(HWND window, int x) {
  // The capture keeps the mouse messages coming here while the pointer is over the lists or
  // outside the window.
  SetCapture(window);
  drag.Dragging = true;
  drag.LineX = x;
  InvertDragLine(window, x);
}

void OnMouseMove(HWND window, int x) {
  if (!drag.Dragging) return;
  RECT client;
  GetClientRect(window, &client);
  int limited = std::clamp(x, static_cast<int>(client.left) + SeparatorMargin,
                           static_cast<int>(client.right) - SeparatorMargin);
  if (limited == drag.LineX) return;
  // The first call removes the old line, the second draws the new one. LineX has to name the line
  // on the screen at all times, or the next removal would flip the wrong column and leave a stray
  // line behind.
  InvertDragLine(window, drag.LineX);
  InvertDragLine(window, limited);
  drag.LineX = limited;
}

void OnButtonUp(HWND window) {
  // A button released here without a press in a task window, such as the end of a click begun
  // elsewhere, changes nothing.
  if (!drag.Dragging) return;
  drag.Dragging = false;
  ReleaseCapture();
  TaskWndInfo* info = nullptr;
  if (LockTaskWndInfo(window, "TaskWndProc (4)", &info) != ResultOk) return;
  info->SeparatorPos = static_cast<std::int16_t>(drag.LineX);
  // The line is removed before the lists move, while the pixels it inverted are still in place.
  InvertDragLine(window, drag.LineX);
  RECT client;
  GetClientRect(window, &client);
  PlaceLists(info, client.right, client.bottom);
  UnlockTaskWndInfo(window, "TaskWndProc (5)");
}

// The popup of list `listId` at screen point (x, y).
void OnPopupRequest(HWND window, int listId, int x, int y) {
  bool dirList = listId == DirListBoxId;
  HMENU menu = LoadMenuA(reinterpret_cast<HINSTANCE>(
                             GetWindowLongPtrA(window, GWLP_HINSTANCE)),
                         dirList ? "DirBoxPopupMenu" : "FileBoxPopupMenu");
  if (menu == nullptr) return;
  // At outcome 0 the statistics and data entries keep the state the menu resource gives them.
  if (RunOutcome != 0) {
    EnableMenuItem(menu, IDM_DRIVE_STATISTICS, MF_BYCOMMAND | MF_ENABLED);
    if (dirList) {
      EnableMenuItem(menu, IDM_DIRECTORY_DATA, MF_BYCOMMAND | MF_ENABLED);
    } else {
      EnableMenuItem(menu, IDM_FILE_COUNTS, MF_BYCOMMAND | MF_ENABLED);
      HWND files = GetDlgItem(window, FileListBoxId);
      LRESULT selected = SendMessageA(files, LB_GETCURSEL, 0, 0);
      // The line that stands for an empty directory carries NoFilesItem and names no file, so it
      // does not enable the file data entry.
      if (selected != LB_ERR &&
          static_cast<std::uint32_t>(ItemData(files, selected)) != NoFilesItem)
        EnableMenuItem(menu, IDM_FILE_DATA, MF_BYCOMMAND | MF_ENABLED);
    }
  }
  if (UpdateDisableMenuText(FrameOf(window), menu) == ResultFatal) {
    // A loaded menu that belongs to no window is not freed by Windows, so this way out destroys it
    // as well.
    DestroyMenu(menu);
    PostFrameClose(window);
    return;
  }
  if (TaskCount > 1)
    EnableMenuItem(menu, IDM_DELETE_TASK, MF_BYCOMMAND | MF_ENABLED);
  // TrackPopupMenu needs a popup, so the first submenu of the loaded menu is used. It returns
  // after the menu has closed, and the chosen entry reaches OnCommand as a WM_COMMAND of this
  // window.
  TrackPopupMenu(GetSubMenu(menu, 0), TPM_LEFTALIGN | TPM_RIGHTBUTTON, x, y,
                 0, window, nullptr);
  DestroyMenu(menu);
}

// Fills both lists again but, unlike FillTaskWindowLists, keeps the selected line by its position
// and leaves the focus alone.
Result RebuildLists(HWND window) {
  TaskWndInfo* info = nullptr;
  Result result = LockTaskWndInfo(window, "TaskWndProc (17)", &info);
  if (result != ResultOk) return result;
  LRESULT position = SendMessageA(info->DirListBox, LB_GETCURSEL, 0, 0);
  if (position == LB_ERR) position = 0;
  // A hold copies the list's handle, so its destructor, which runs after the unlock below, does
  // not touch the block.
  const ListRedrawHold holdDirs(info->DirListBox);
  const ListRedrawHold holdFiles(info->FileListBox);
  EmptyLists(info->DirListBox, info->FileListBox);
  SetListItemHeights(info->DirListBox, info->FileListBox);
  HWND frame = FrameOf(window);
  MemHandle base = 0;
  result = FillDirListBox(frame, info->Head.Task, info->DirListBox, &base);
  if (result == ResultOk) {
    SendMessageA(info->DirListBox, LB_SETCURSEL,
                 static_cast<WPARAM>(position), 0);
    LRESULT shown = SendMessageA(info->DirListBox, LB_GETCURSEL, 0, 0);
    MemHandle subDir = shown == LB_ERR
                           ? base
                           : static_cast<MemHandle>(
                                 ItemData(info->DirListBox, shown));
    result = FillFileListBox(frame, info->FileListBox, subDir);
    info->ShownSubDir = subDir;
  }
  Result unlocked = UnlockTaskWndInfo(window, "TaskWndProc (18)");
  // The block is unlocked whether or not the filling worked, and the earlier failure is the one
  // reported.
  return result != ResultOk ? result : unlocked;
}

// Commands 154, 155 and 156: lock, act on the window's children, unlock.
template <class Action>
Result WithInfo(HWND window, const char* lockTag, const char* unlockTag,
                Action action) {
  TaskWndInfo* info = nullptr;
  Result result = LockTaskWndInfo(window, lockTag, &info);
  if (result != ResultOk) return result;
  // The pointer holds until the unlock, so an action must not keep it.
  action(info);
  return UnlockTaskWndInfo(window, unlockTag);
}

Result SwitchFocus(HWND window) {
  return WithInfo(window, "TaskWndProc (25)", "TaskWndProc (26)",
                  [](TaskWndInfo* info) {
                    // The flag decides who is next: at 1 the file list gets the focus and the flag
                    // becomes 0, at 0 the directory list gets it and the flag becomes 1.
                    bool toFiles = info->DirListFocus == 1;
                    SetFocus(toFiles ? info->FileListBox : info->DirListBox);
                    info->DirListFocus = toFiles ? 0 : 1;
                  });
}

// The directory list's selection changed: the file list follows it.
void OnDirSelection(HWND window) {
  HWND dirs = GetDlgItem(window, DirListBoxId);
  LRESULT selected = SendMessageA(dirs, LB_GETCURSEL, 0, 0);
  if (selected == LB_ERR) return;
  auto subDir = static_cast<MemHandle>(ItemData(dirs, selected));
  TaskWndInfo* info = nullptr;
  if (LockTaskWndInfo(window, "TaskWndProc (11)", &info) != ResultOk) return;
  // When the same directory is reported again, skipping the refill keeps the file list's selection
  // and scroll position.
  if (info->ShownSubDir == subDir) {
    UnlockTaskWndInfo(window, "TaskWndProc (12)");
    return;
  }
  const ListRedrawHold hold(info->FileListBox);
  SendMessageA(info->FileListBox, LB_RESETCONTENT, 0, 0);
  Result result = FillFileListBox(FrameOf(window), info->FileListBox, subDir);
  info->ShownSubDir = subDir;
  // Copied out while the block is locked, as info may not be used after the unlock.
  HWND files = info->FileListBox;
  // The unlock stands first in the condition, so it runs even when the filling failed.
  if (UnlockTaskWndInfo(window, "TaskWndProc (12)") != ResultOk ||
      result == ResultFatal) {
    PostFrameClose(window);
    return;
  }
  SendMessageA(files, LB_SETCURSEL, 0, 0);
}

// The list that last had the focus, kept in the window.
constexpr char kLastListProp[] = "DyadexLastList";

// Commands of the window's own lists (505, 506) by notification code.
void OnListNotification(HWND window, int listId, int code) {
  bool dirList = listId == DirListBoxId;
  switch (code) {
    case LBN_SELCHANGE:
      if (dirList) OnDirSelection(window);
      break;
    case LBN_DBLCLK:
      // Sent, not posted: the dialog has been closed again by the time the focus is put back on
      // the list.
      SendMessageA(window, WM_COMMAND,
                   dirList ? IDM_DIRECTORY_DATA : IDM_FILE_DATA, 0);
      SetFocus(GetDlgItem(window, listId));
      break;
    case LBN_SETFOCUS:
      // OnSetFocus reads this property to find the list again. WM_DESTROY removes it, as a window
      // has to remove its properties before it goes.
      SetPropA(window, kLastListProp, GetDlgItem(window, listId));
      ShowRunState(window);
      break;
  }
}

// The window itself is given the focus when it or the frame is activated
// again (a dialog closed, another program left): its list takes it, the one
// that had it last.
void OnSetFocus(HWND window) {
  auto list = static_cast<HWND>(GetPropA(window, kLastListProp));
  // Before either list has had the focus there is no property, and the directory list is taken.
  if (list == nullptr || !IsChild(window, list))
    list = GetDlgItem(window, DirListBoxId);
  if (list != nullptr) SetFocus(list);
}

// 132 and 133: the information dialog of the selected sub-directory, or of
// the selected file, from the records the lists name.
Result ShowSelectionInfo(HWND window, bool file) {
  // At outcome 0 the directory dialog is not opened. A file request goes on, and ends below when
  // no file is selected.
  if (!file && RunOutcome == 0) return ResultOk;
  TaskWndInfo* info = nullptr;
  Result result = LockTaskWndInfo(
      window, file ? "TaskWndProc (9)" : "TaskWndProc (7)", &info);
  if (result != ResultOk) return result;
  InfoParams params{info->Head.Task, 0, 0};
  const LRESULT dir = SendMessageA(info->DirListBox, LB_GETCURSEL, 0, 0);
  if (dir != LB_ERR)
    params.SubDir = static_cast<MemHandle>(ItemData(info->DirListBox, dir));
  if (file) {
    const LRESULT entry = SendMessageA(info->FileListBox, LB_GETCURSEL, 0, 0);
    const auto value = entry == LB_ERR ? NoFilesItem
                                       : static_cast<std::uint32_t>(
                                             ItemData(info->FileListBox, entry));
    // File stays 0 both without a selection and on the line for an empty directory, and 0 opens no
    // dialog.
    if (value != NoFilesItem) params.File = value;
  }
  // Unlocked before the dialog opens: it runs its own message loop, in which this window can get
  // further commands that lock the block. The dialog works from the handles copied into params.
  result = UnlockTaskWndInfo(
      window, file ? "TaskWndProc (10)" : "TaskWndProc (8)");
  if (result != ResultOk) return result;
  if (params.SubDir == 0 || (file && params.File == 0)) return ResultOk;
  const INT_PTR answer = file ? RunFileInfoDialog(FrameOf(window), &params)
                              : RunSubDirInfoDialog(FrameOf(window), &params);
  return answer == ResultFatal ? ResultFatal : ResultOk;
}

void PassToFrame(HWND window, int id) {
  if (commandOnItsWay == id) return;
  // Another command may be passed on while the first is still out, so the outer id is put back
  // afterwards rather than 0.
  int outer = commandOnItsWay;
  commandOnItsWay = id;
  SendMessageA(FrameOf(window), WM_COMMAND, static_cast<WPARAM>(id), 0);
  commandOnItsWay = outer;
}

// Cases that yield a Result break to the check at the end. List notifications return early,
// because their handlers post the frame's close themselves.
void OnCommand(HWND window, WPARAM wParam) {
  int id = LOWORD(wParam);
  Result result = ResultOk;
  switch (id) {
    case IDM_DIRECTORY_DATA:
    case IDM_FILE_DATA:
      result = ShowSelectionInfo(window, id == IDM_FILE_DATA);
      break;
    case CMD_TASK_CLEAR_LISTS:
      result = ClearTaskWindowLists(window);
      break;
    case CMD_TASK_FILL_LISTS:
      result = FillTaskWindowLists(window);
      break;
    case CMD_TASK_REBUILD_LISTS:
      result = RebuildLists(window);
      break;
    case CMD_TASK_REFRESH:
      result = WithInfo(window, "TaskWndProc (19)", "TaskWndProc (20)",
                        [](TaskWndInfo* info) {
                          SendMessageA(info->DirBar, WM_COMMAND,
                                       DirBarRedrawCommand, 0);
                        });
      break;
    case CMD_TASK_REPAINT_LISTS:
      result = WithInfo(window, "TaskWndProc (21)", "TaskWndProc (22)",
                        [](TaskWndInfo* info) {
                          InvalidateRect(info->DirListBox, nullptr, TRUE);
                          InvalidateRect(info->FileListBox, nullptr, TRUE);
                        });
      break;
    case CMD_TASK_REPAINT_FILES:
      result = WithInfo(window, "TaskWndProc (23)", "TaskWndProc (24)",
                        [](TaskWndInfo* info) {
                          InvalidateRect(info->FileListBox, nullptr, TRUE);
                        });
      break;
    case CMD_TASK_SWITCH_FOCUS:
      result = SwitchFocus(window);
      break;
    case DirListBoxId:
    case FileListBoxId:
      // The lists' control ids share this switch with the menu commands; for a list the high word
      // of wParam is the notification code.
      OnListNotification(window, id, HIWORD(wParam));
      return;
    default:
      // An unhandled id from IDM_FILE_DATA upwards is dropped here and does not reach the frame.
      if (id < IDM_FILE_DATA) PassToFrame(window, id);
      return;
  }
  if (result == ResultFatal) PostFrameClose(window);
}

LRESULT OnDrawItem(HWND window, const DRAWITEMSTRUCT* request) {
  // The lists keep their lines' values beside them, not in the list box.
  DRAWITEMSTRUCT item = *request;
  // The copy is changed, not the list box's structure. For an empty list itemID is -1, which is
  // past the last line and gives the value 0.
  item.itemData = ListValue(item.hwndItem, item.itemID);
  if (item.CtlID == static_cast<UINT>(DirListBoxId)) {
    HierDrawDisplayDirItem(FrameOf(window), &item);
  } else if (HierDrawDisplayFileItem(FrameOf(window), &item) == ResultFatal) {
    PostFrameClose(window);
  }
  return TRUE;
}

// The real task windows: MDI children of the frame's MDI client.
class MdiTaskWindows final : public TaskWindows {
 public:
  void SetClient(HWND mdiClient) { client_ = mdiClient; }

  HWND CreateTaskWindow(HWND, MemHandle task, const char* title) override {
    // The leading :: picks the free function; without it the name would find this class's own
    // method. The window parameter is not used, as client_ is the parent.
    return ::CreateTaskWindow(client_, task, title);
  }
  // At program end the frame has destroyed the windows already.
  void DestroyTaskWindow(HWND window) override {
    // WM_CLOSE is ignored by a task window, so it is destroyed through the client, which then also
    // drops it from its own list of children.
    if (IsTaskWindow(window))
      SendMessageA(client_, WM_MDIDESTROY, reinterpret_cast<WPARAM>(window),
                   0);
  }
  HWND ActiveTaskWindow() override {
    auto active =
        reinterpret_cast<HWND>(SendMessageA(client_, WM_MDIGETACTIVE, 0, 0));
    return IsTaskWindow(active) ? active : nullptr;
  }
  void SetTaskWindowTitle(HWND window, const char* title) override {
    if (!IsTaskWindow(window)) return;
    SetWindowTextA(window, title);
    // The Window menu keeps the names it was given until told again.
    SendMessageA(client_, WM_MDIREFRESHMENU, 0, 0);
    // Refreshing the Window menu does not redraw the frame's menu bar; this does.
    DrawMenuBar(GetParent(client_));
  }
  MemHandle TaskWindowInfo(HWND window) override {
    return IsTaskWindow(window)
               ? static_cast<MemHandle>(GetWindowLongA(window, 0))
               : 0;
  }
  Result ClearTaskWindowLists(HWND window) override {
    // A window that is gone already counts as cleared.
    return IsTaskWindow(window) ? ::ClearTaskWindowLists(window) : ResultOk;
  }
  void PlaceTaskWindow(HWND window, const RECT& restored,
                       int storedState) override {
    if (!IsTaskWindow(window)) return;
    // Moved while maximised or minimised, a window would take the restored
    // size while the client still took it for maximised.
    if (IsZoomed(window) || IsIconic(window))
      SendMessageA(client_, WM_MDIRESTORE, reinterpret_cast<WPARAM>(window),
                   0);
    SetWindowPos(window, HWND_BOTTOM, restored.left, restored.top,
                 restored.right - restored.left,
                 restored.bottom - restored.top, SWP_NOACTIVATE);
    // The state comes after the position, so that the rectangle set above is the one a maximised
    // or minimised window returns to.
    ShowWindow(window, TaskWindowShowState(storedState));
  }
  bool GetTaskWindowPlacement(HWND window, RECT* restored,
                              int* storedState) override {
    WINDOWPLACEMENT placement{};
    // GetWindowPlacement needs the length filled in first. The rectangle it gives is the restored
    // one even while the window is maximised; on false the outputs are left unchanged.
    placement.length = sizeof placement;
    if (!IsTaskWindow(window) || !GetWindowPlacement(window, &placement))
      return false;
    *restored = placement.rcNormalPosition;
    *storedState = TaskWindowShowState(static_cast<int>(placement.showCmd));
    return true;
  }
  void ActivateTaskWindow(HWND window) override {
    if (!IsTaskWindow(window)) return;
    SendMessageA(client_, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window),
                 0);
    BringWindowToTop(window);
  }
  bool ActiveTaskWindowMaximised() override {
    BOOL maximised = FALSE;
    // The client writes the maximised state through lParam, so one message gives both the window
    // and its state.
    HWND active = reinterpret_cast<HWND>(SendMessageA(
        client_, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&maximised)));
    return IsTaskWindow(active) && maximised != FALSE;
  }

 private:
  // Guards the methods above against null, a destroyed window and a window of another class. The
  // comparison ignores case, as Windows does with class names.
  static bool IsTaskWindow(HWND window) {
    char name[sizeof kTaskWindowClass + 1] = "";
    return window != nullptr && IsWindow(window) &&
           GetClassNameA(window, name, sizeof name) > 0 &&
           lstrcmpiA(name, kTaskWindowClass) == 0;
  }

  HWND client_ = nullptr;
};

MdiTaskWindows mdiTaskWindows;

}  // namespace

LRESULT CALLBACK TASKWNDPROC(HWND window, UINT message, WPARAM wParam,
                             LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      return OnCreate(window, reinterpret_cast<CREATESTRUCTA*>(lParam));
    case WM_SIZE:
      return OnSize(window, message, wParam, lParam);
    case WM_DESTROY:
      RemovePropA(window, kLastListProp);
      OnDestroy(window);
      return 0;
    case WM_SETFOCUS:
      OnSetFocus(window);
      return 0;
    case WM_CLOSE:
      return 0;  // a task window goes only with its task
    case WM_MEASUREITEM: {
      // The message comes while a list is being created inside OnCreate, before its handle is
      // stored, so the list is told by its control id.
      auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      measure->itemHeight = static_cast<UINT>(
          measure->CtlID == static_cast<UINT>(DirListBoxId) ? DirItemHeight
                                                            : FileItemHeight);
      return TRUE;
    }
    case WM_DRAWITEM:
      return OnDrawItem(window, reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
    case WM_MENUSELECT:
      OnMenuSelect(window, wParam, lParam);
      return 0;
    case WM_LBUTTONDOWN:
      OnButtonDown(window, GET_X_LPARAM(lParam));
      return 0;
    case WM_MOUSEMOVE:
      // During a drag the pointer can be left of the window: -5 arrives as 65535 - 4 = 65531 in
      // the low word, and GET_X_LPARAM turns it back into -5.
      OnMouseMove(window, GET_X_LPARAM(lParam));
      return 0;
    case WM_LBUTTONUP:
      OnButtonUp(window);
      return 0;
    case ListPopupRequest:
      OnPopupRequest(window, static_cast<int>(wParam), GET_X_LPARAM(lParam),
                     GET_Y_LPARAM(lParam));
      return 0;
    case WM_COMMAND:
      OnCommand(window, wParam);
      return 0;
  }
  // An MDI child has to end in DefMDIChildProc instead of DefWindowProc, or maximising, activation
  // and the menu keys would not work as MDI expects.
  return DefMDIChildProcA(window, message, wParam, lParam);
}

bool RegisterTaskWindowClass(HINSTANCE instance) {
  WNDCLASSA taskClass{};
  taskClass.style = CS_HREDRAW | CS_VREDRAW;
  taskClass.lpfnWndProc = TASKWNDPROC;
  // Room for the handle of the window's TaskWndInfo, kept at offset 0.
  taskClass.cbWndExtra = sizeof(MemHandle);
  taskClass.hInstance = instance;
  taskClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_TASK));
  taskClass.hCursor = LoadCursorA(instance, MAKEINTRESOURCEA(IDCUR_TASK));
  taskClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  taskClass.lpszClassName = kTaskWindowClass;
  return RegisterClassA(&taskClass) != 0;
}

HWND CreateTaskWindow(HWND mdiClient, MemHandle task, const char* title) {
  MDICREATESTRUCTA create{};
  create.szClass = kTaskWindowClass;
  create.szTitle = title;
  // Despite its name, hOwner takes the instance handle of the module, not a window.
  create.hOwner = reinterpret_cast<HINSTANCE>(
      GetWindowLongPtrA(mdiClient, GWLP_HINSTANCE));
  create.x = CW_USEDEFAULT;
  create.y = CW_USEDEFAULT;
  create.cx = CW_USEDEFAULT;
  create.cy = CW_USEDEFAULT;
  create.style = WS_CHILD | WS_CLIPSIBLINGS;
  create.lParam = static_cast<LPARAM>(task);
  const auto window = reinterpret_cast<HWND>(SendMessageA(
      mdiClient, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&create)));
  // The client's default width can be too narrow for the file list.
  RECT placed;
  // Null means that OnCreate or the client refused the window. A maximised one already has the
  // client's full width and is left alone.
  if (window != nullptr && !IsZoomed(window) &&
      GetWindowRect(window, &placed)) {
    const int width = TaskWindowWidthForColumns();
    // The window is widened but not narrowed: with 620 needed, a default of 500 becomes 620 and
    // one of 700 stays.
    if (placed.right - placed.left < width)
      SetWindowPos(window, nullptr, 0, 0, width, placed.bottom - placed.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  return window;
}

int TaskWindowWidthForColumns() {
  // The file list's columns end with the second date; the list adds its
  // border and scroll bar, the window its frame.
  const int listWidth = Date2ColumnX + DateWidth + NameColumnX +
                        GetSystemMetrics(SM_CXVSCROLL) +
                        2 * GetSystemMetrics(SM_CXBORDER);
  // The 2 is the distance PlaceLists leaves between the separator and the file list. The height of
  // 100 has no effect, as the width alone is returned.
  RECT frame = {0, 0, SeparatorDefault + 2 + listWidth, 100};
  AdjustWindowRectEx(&frame, WS_CHILD | WS_OVERLAPPEDWINDOW, FALSE,
                     WS_EX_MDICHILD);
  // The frame is added on both sides, so left is negative by now: a client width of 600 with
  // borders of 8 runs from -8 to 608 and gives 616.
  return frame.right - frame.left;
}

// On success the block is left locked, and the caller has to unlock it.
Result CreateTaskWndInfo(HWND window, TaskWndInfo** info) {
  HWND frame = FrameOf(window);
  MemHandle handle = 0;
  Result result = AllocGlobalMemory(frame, "CreateTaskWndInfo (1)",
                                    sizeof(TaskWndInfo), &handle);
  if (result != ResultOk) return result;
  // Stored before the lock is tried, so that OnDestroy can free the block even when locking fails.
  SetWindowLongA(window, 0, static_cast<LONG>(handle));
  return LockGlobalMemory(frame, "CreateTaskWndInfo (2)", handle, info);
}

Result LockTaskWndInfo(HWND window, const char* tag, TaskWndInfo** info) {
  return LockGlobalMemory(FrameOf(window), tag,
                          static_cast<MemHandle>(GetWindowLongA(window, 0)),
                          info);
}

// The handle is read from the window again, so the unlock has to come before OnDestroy clears it.
Result UnlockTaskWndInfo(HWND window, const char* tag) {
  return UnlockGlobalMemory(FrameOf(window), tag,
                            static_cast<MemHandle>(GetWindowLongA(window, 0)));
}

// Without an active task window the answer is RootTask, and nothing is locked.
Result GetCurrentTaskHandle(MemHandle* task) {
  HWND active = GetTaskWindows().ActiveTaskWindow();
  if (active == nullptr) {
    *task = RootTask;
    return ResultOk;
  }
  TaskWndInfo* info = nullptr;
  Result result = LockTaskWndInfo(active, "GetCurrentTaskHandle (1)", &info);
  if (result != ResultOk) return result;
  *task = info->Head.Task;
  return UnlockTaskWndInfo(active, "GetCurrentTaskHandle (2)");
}

Result ClearTaskWindowLists(HWND window) {
  return WithInfo(window, "TaskWndProc (13)", "TaskWndProc (14)",
                  [](TaskWndInfo* info) {
                    EmptyLists(info->DirListBox, info->FileListBox);
                    // Forgetting the shown directory makes the next selection fill the file list
                    // again; otherwise OnDirSelection would take the same directory for one still
                    // shown.
                    info->ShownSubDir = 0;
                  });
}

Result FillTaskWindowLists(HWND window) {
  TaskWndInfo* info = nullptr;
  Result result = LockTaskWndInfo(window, "TaskWndProc (15)", &info);
  if (result != ResultOk) return result;
  // A fill that meets full lists (the fill posted at creation arriving
  // after a run's) shows the tree once, not twice.
  const ListRedrawHold holdDirs(info->DirListBox);
  const ListRedrawHold holdFiles(info->FileListBox);
  EmptyLists(info->DirListBox, info->FileListBox);
  HWND frame = FrameOf(window);
  MemHandle base = 0;
  result = FillDirListBox(frame, info->Head.Task, info->DirListBox, &base);
  if (result == ResultOk) {
    result = FillFileListBox(frame, info->FileListBox, base);
    // Remembered so that selecting the base does not fill its files a second time.
    info->ShownSubDir = base;
  }
  // LB_SETCURSEL sends no LBN_SELCHANGE, so OnDirSelection does not run; the files were filled
  // above for that reason.
  SendMessageA(info->DirListBox, LB_SETCURSEL, 0, 0);
  SendMessageA(info->FileListBox, LB_SETCURSEL, 0, 0);
  // The run refills every window in turn; only the active one may take
  // the focus, or typing would go to a window the user is not in.
  if (SendMessageA(MdiClientOf(window), WM_MDIGETACTIVE, 0, 0) ==
      reinterpret_cast<LRESULT>(window))
    SetFocus(info->DirListBox);
  info->DirListFocus = 1;
  Result unlocked = UnlockTaskWndInfo(window, "TaskWndProc (16)");
  return result != ResultOk ? result : unlocked;
}

// When the lock fails, *pos keeps the value it had.
Result GetTaskWindowSeparator(HWND window, std::int16_t* pos) {
  TaskWndInfo* info = nullptr;
  Result result = LockTaskWndInfo(window, "IniWriteDefaults (2)", &info);
  if (result != ResultOk) return result;
  *pos = info->SeparatorPos;
  return UnlockTaskWndInfo(window, "IniWriteDefaults (3)");
}

// Used both for reading and for setting a placement. Values outside the three cases, such as
// SW_HIDE, become SW_SHOWNORMAL, so a stored state cannot bring a window back hidden.
int TaskWindowShowState(int stored) {
  switch (stored) {
    case SW_SHOWNORMAL:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMAXIMIZED:
      return stored;
  }
  return SW_SHOWNORMAL;
}

void InstallTaskWindows(HWND mdiClient) {
  // The client is set before the object is handed out, so that its methods have it from the first
  // call. A null client withdraws the object again.
  mdiTaskWindows.SetClient(mdiClient);
  SetTaskWindows(mdiClient != nullptr ? &mdiTaskWindows : nullptr);
}
