/*
 * Checks the task windows of an MDI program by sending real window messages to real windows and
 * then reading the list boxes, pixels, menus and locked memory blocks that result. The fixture
 * builds a frame and an MDI client, writes small directory trees to a scratch directory and opens
 * one window per added task; the tests then drive those windows through the TaskWindows interface
 * or by message. Window procedures are plain functions, so what they catch travels through
 * file-level variables that a test resets before it reads them. RunOutcome, TaskCount and RootTask
 * are program globals too, and have to be put back for the next test. A fill needs data read or
 * inserted beforehand, as well as a run outcome that says so.
 */
#include "shell/taskwnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/memory.h"
#include "core/tasks.h"
#include "reconcile/runtasks.h"
#include "resources/resource.h"
#include "scan/filerecords.h"
#include "scan/preview.h"
#include "scan/runstate.h"
#include "scan/subdirs.h"
#include "services/messages.h"
#include "shell/dirbar.h"
#include "shell/dirlist.h"
#include "shell/filelist.h"
#include "shell/statusbar.h"
#include "shell/superlist.h"
#include "support/autopilot.h"
#include "support/message_responder.h"
#include "support/trees.h"

namespace {

// The commands the test frame received, in order. It carries out 115 only;
// any other command goes to the active task window, as the program's frame
// passes on what its table lacks.
std::vector<int> frameCommands;
// The MDI client of the running test. It is at file level because TestFrameProc has no other way
// to reach it, and it is null until SetUp has created the client and again after TearDown.
HWND testClient = nullptr;
constexpr int kFrameKnows = IDM_ADD_TASK;

LRESULT CALLBACK TestFrameProc(HWND frame, UINT message, WPARAM wParam,
                               LPARAM lParam) {
  // Command 0 is left to the default procedure and not recorded.
  if (message == WM_COMMAND && LOWORD(wParam) != 0) {
    frameCommands.push_back(LOWORD(wParam));
    // Far more than any honest passing on: a bounce would recurse forever.
    if (frameCommands.size() > 50) return 0;
    if (LOWORD(wParam) == kFrameKnows) return 0;
    auto active = reinterpret_cast<HWND>(
        SendMessageA(testClient, WM_MDIGETACTIVE, 0, 0));
    // The command is sent and not posted, so a window that handed it straight back would re-enter
    // this procedure before the call returns, and the count above would show it.
    if (active != nullptr) SendMessageA(active, WM_COMMAND, wParam, 0);
    return 0;
  }
  return DefFrameProcA(frame, testClient, message, wParam, lParam);
}

// Handles the waiting messages in three rounds about 10 ms apart, so that messages posted by a
// handler, or arriving during a sleep, are handled too. PeekMessageA does not wait, so an empty
// queue costs only the sleeps.
void Pump() {
  MSG msg;
  for (int round = 0; round < 3; ++round) {
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    Sleep(10);
  }
}

// Returns a snapshot taken under the lock. Window handles in it stay usable, but values such as
// SeparatorPos or DirListFocus need a new call after each action. If the lock fails, the test
// records a failure and the caller gets a zeroed structure.
TaskWndInfo InfoOf(HWND window) {
  TaskWndInfo copy{};
  TaskWndInfo* info = nullptr;
  EXPECT_EQ(LockTaskWndInfo(window, "test", &info), ResultOk);
  if (info != nullptr) copy = *info;
  UnlockTaskWndInfo(window, "test");
  return copy;
}

// A window's rectangle in the client coordinates of its parent.
RECT PlaceOf(HWND child) {
  RECT rect;
  GetWindowRect(child, &rect);
  // A null source window means screen coordinates. The rectangle is passed as two points, its top
  // left and bottom right corners, hence the count of 2.
  MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&rect),
                  2);
  return rect;
}

LRESULT Count(HWND list) { return SendMessageA(list, LB_GETCOUNT, 0, 0); }
LRESULT Selected(HWND list) { return SendMessageA(list, LB_GETCURSEL, 0, 0); }

// The texts an item drawing writes, caught in a metafile.
std::vector<std::string> DrawnTexts(HWND window, HWND list, int index) {
  // With no file name the metafile is kept in memory, and with no reference device it takes the
  // measures of the display.
  HDC dc = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
  DRAWITEMSTRUCT item{};
  item.CtlType = ODT_LISTBOX;
  item.CtlID = static_cast<UINT>(GetDlgCtrlID(list));
  item.itemID = static_cast<UINT>(index);
  item.itemAction = ODA_DRAWENTIRE;
  item.hwndItem = list;
  item.hDC = dc;
  item.rcItem = {0, 0, 300, DirItemHeight};
  // No value, as the list box sends it: the window finds it by position.
  item.itemData = 0;
  // SendMessageA returns after the drawing is done, so the item on the stack and its metafile
  // context are valid for as long as the window uses them.
  SendMessageA(window, WM_DRAWITEM, item.CtlID,
               reinterpret_cast<LPARAM>(&item));
  HENHMETAFILE picture = CloseEnhMetaFile(dc);
  std::vector<std::string> texts;
  // The callback must convert to a plain function pointer, so it captures nothing and gets the
  // vector through the data argument.
  EnumEnhMetaFile(
      nullptr, picture,
      [](HDC, HANDLETABLE*, const ENHMETARECORD* record, int,
         LPARAM data) -> int {
        auto* found = reinterpret_cast<std::vector<std::string>*>(data);
        // Text can be recorded in a wide or a narrow record, whichever call drew it, so both kinds
        // are read. The string offset counts from the start of the record, and the length comes
        // from nChars, not from a terminator.
        if (record->iType == EMR_EXTTEXTOUTW) {
          const auto* text = reinterpret_cast<const EMREXTTEXTOUTW*>(record);
          const auto* chars = reinterpret_cast<const wchar_t*>(
              reinterpret_cast<const BYTE*>(record) + text->emrtext.offString);
          std::string narrow;
          // Cutting each wide character to one byte keeps plain ASCII intact, which is enough for
          // the names and texts compared here.
          for (DWORD i = 0; i < text->emrtext.nChars; ++i)
            narrow += static_cast<char>(chars[i]);
          found->push_back(narrow);
        } else if (record->iType == EMR_EXTTEXTOUTA) {
          const auto* text = reinterpret_cast<const EMREXTTEXTOUTA*>(record);
          found->emplace_back(reinterpret_cast<const char*>(record) +
                                  text->emrtext.offString,
                              text->emrtext.nChars);
        }
        // Zero would end the enumeration at this record.
        return 1;
      },
      &texts, nullptr);
  DeleteEnhMetaFile(picture);
  return texts;
}

// A frame with an MDI client, the real task windows installed in it, and
// tasks over scratch trees.
class TaskWindowTest : public ::testing::Test {
 protected:
  // The order matters: window classes come before the windows made from them, the frame before its
  // client and status bar, and the client before InstallTaskWindows, which takes it. A failed
  // assertion leaves early, and TearDown runs all the same.
  void SetUp() override {
    SKIP_WITHOUT_WINDOWS();
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA frameClass{};
    frameClass.lpfnWndProc = TestFrameProc;
    frameClass.hInstance = instance;
    frameClass.lpszClassName = "DxTwFrame";
    // The class outlives a test, so from the second test on this call fails and the first
    // registration goes on serving. That is why its result is not checked.
    RegisterClassA(&frameClass);
    RegisterTaskWindowClass(instance);
    RegisterDirBarClass(instance);
    RegisterStatusBarClass(instance);
    frame_ = CreateWindowA("DxTwFrame", "frame", WS_OVERLAPPEDWINDOW, 0, 0,
                           800, 600, nullptr, nullptr, instance, nullptr);
    ASSERT_NE(frame_, nullptr);
    ASSERT_EQ(RegisterSuperListbox(frame_), ResultOk);
    MeasureListItems();
    LoadListImageStrips();
    CLIENTCREATESTRUCT ccs{};
    testClient = CreateWindowA("MDICLIENT", nullptr,
                               WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0,
                               780, 560, frame_, nullptr, instance, &ccs);
    ASSERT_NE(testClient, nullptr);
    statusBar_ = CreateWindowA(kStatusBarClass, "", WS_CHILD | WS_VISIBLE, 0,
                               570, 780, StatusBarHeight, frame_, nullptr,
                               instance, nullptr);
    ShowWindow(frame_, SW_SHOWNORMAL);
    InstallTaskWindows(testClient);
    ASSERT_TRUE(scratch_.Ok()) << scratch_.Error();
    frameCommands.clear();
    RunOutcome = RunNone;
  }

  // The task windows go first, through the interface, while it is still installed. Destroying the
  // frame then takes the client and the status bar with it as its children, so testClient is
  // cleared only afterwards.
  void TearDown() override {
    for (HWND window : windows_) GetTaskWindows().DestroyTaskWindow(window);
    InstallTaskWindows(nullptr);
    // SetUp may have ended before the frame was made.
    if (frame_ != nullptr) DestroyWindow(frame_);
    testClient = nullptr;
    RunOutcome = RunNone;
    TaskCount = 0;
  }

  // A task over two trees of three sub-directories each (A with two files,
  // B with none, C with one), with its window.
  HWND AddTask(bool disabled = false) {
    // The number of windows so far makes the tree names unique within a test: the first task gets
    // ONE0 and TWO0, the second ONE1 and TWO1.
    std::string n = std::to_string(windows_.size());
    for (const char* side : {"ONE", "TWO"}) {
      EXPECT_TRUE(MakeTree(scratch_.Path(side + n),
                           {File("A\\X.TXT", "x"), File("A\\Y.TXT", "y"),
                            Dir("B"), File("C\\Z.TXT", "z")}));
    }
    MemHandle task = tasks_.Add(
        {scratch_.Path("ONE" + n), scratch_.Path("TWO" + n), disabled});
    // Set before the title is formatted and the window created, and it already counts the new
    // task: with one window present it becomes 2.
    TaskCount = static_cast<std::uint16_t>(windows_.size() + 1);
    char title[64];
    WithTask(task, [&](TaskRecord& record) {
      FormatTaskTitle(&record, title, sizeof title);
    });
    HWND window = GetTaskWindows().CreateTaskWindow(frame_, task, title);
    EXPECT_NE(window, nullptr);
    // The link from the record back to its window can only be written once the window exists,
    // which is why the task is locked a second time.
    WithTask(task, [&](TaskRecord& record) { record.TaskWnd = window; });
    windows_.push_back(window);
    Pump();
    return window;
  }

  // Runs the work while the task record is locked; the reference must not be kept after it
  // returns. The assertion leaves only this function, so when the lock fails the work is skipped
  // and the caller goes on.
  static void WithTask(MemHandle task,
                       const std::function<void(TaskRecord&)>& work) {
    TaskRecord* record = nullptr;
    ASSERT_EQ(LockGlobalMemory(nullptr, "test", task, &record), ResultOk);
    work(*record);
    UnlockGlobalMemory(nullptr, "test", task);
  }

  // A preview of every task, as the run sequence brackets it.
  void Preview() {
    for (HWND window : windows_)
      ASSERT_EQ(ClearTaskWindowLists(window), ResultOk);
    ASSERT_EQ(PrepareRun(nullptr, PreviewMode), ResultOk);
    ASSERT_EQ(ReadAllTasks(nullptr), ResultOk);
    RunOutcome = RunPreviewed;
    for (HWND window : windows_)
      ASSERT_EQ(FillTaskWindowLists(window), ResultOk);
  }

  // Sends one mouse message to a point just inside the line's rectangle, as the list itself
  // reports it. A full click takes two calls, down and up.
  static void Click(HWND list, int index, UINT message) {
    RECT item;
    SendMessageA(list, LB_GETITEMRECT, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(&item));
    SendMessageA(list, message, 0, MAKELPARAM(item.left + 5, item.top + 2));
  }

  // LB_SETCURSEL does not notify the parent, so the LBN_SELCHANGE that a user's choice would cause
  // is sent by hand. Without it the file list would not follow.
  static void Choose(HWND list, int index) {
    SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendMessageA(GetParent(list), WM_COMMAND,
                 MAKEWPARAM(GetDlgCtrlID(list), LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(list));
  }

  // Members are destroyed from the last to the first, so the tasks go before the scratch directory
  // that their paths lie in, and the responder goes last.
  MessageResponder responder_;
  ScratchDir scratch_;
  RunTasks tasks_;
  HWND frame_ = nullptr;
  HWND statusBar_ = nullptr;
  std::vector<HWND> windows_;
};

TEST_F(TaskWindowTest, InterfaceCreatesActivatesTitlesAndDestroys) {
  HWND first = AddTask();
  HWND second = AddTask(true);
  // Taken with both windows open, so that the count at the end can fall by exactly the two
  // information blocks.
  std::size_t blocksWithWindows = memory_testing::LiveBlockCount();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // An MDI child belongs to the client, although the frame is what was passed when the window was
  // created.
  EXPECT_EQ(GetParent(first), testClient);

  TaskWindows& windows = GetTaskWindows();
  // Coming back to the first window shows that the answers follow the activation and are not just
  // those of the window made last.
  for (HWND window : {first, second, first}) {
    SendMessageA(testClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window),
                 0);
    EXPECT_EQ(windows.ActiveTaskWindow(), window);
    MemHandle current = 0;
    ASSERT_EQ(GetCurrentTaskHandle(&current), ResultOk);
    EXPECT_EQ(current, InfoOf(window).Head.Task);
    TaskWndInfoHead* head = nullptr;
    // The interface gives the handle of the window's block, which is locked here as its head
    // alone; the task found there must agree with the current task.
    ASSERT_EQ(LockGlobalMemory(nullptr, "test", windows.TaskWindowInfo(window),
                               &head), ResultOk);
    EXPECT_EQ(head->Task, current);
    UnlockGlobalMemory(nullptr, "test", windows.TaskWindowInfo(window));
  }

  char title[64];
  GetWindowTextA(second, title, sizeof title);
  EXPECT_EQ(std::string(title), std::string("Task 2") + kDisabledTitleSuffix);
  WithTask(InfoOf(second).Head.Task, [](TaskRecord& task) {
    // The title does not follow the flag by itself; TitleTaskWindow rewrites it from the record,
    // which is still locked here.
    task.TaskDisabled = 0;
    TitleTaskWindow(&task);
  });
  GetWindowTextA(second, title, sizeof title);
  EXPECT_STREQ(title, "Task 2");

  // The user cannot close a task window.
  SendMessageA(first, WM_CLOSE, 0, 0);
  SendMessageA(first, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_TRUE(IsWindow(first));

  for (HWND window : {first, second}) {
    windows.DestroyTaskWindow(window);
    EXPECT_FALSE(IsWindow(window));
    windows.DestroyTaskWindow(window);  // already gone: nothing happens
  }
  // Both windows are destroyed already, so TearDown must have nothing left to destroy.
  windows_.clear();
  // Each window's information block went with it.
  EXPECT_EQ(memory_testing::LiveBlockCount(), blocksWithWindows - 2);
}

TEST_F(TaskWindowTest, InterfaceEmptiesListsAndPlacesInTheStoredForm) {
  HWND window = AddTask();
  ASSERT_NE(window, nullptr);
  TaskWindows& windows = GetTaskWindows();
  Preview();
  const TaskWndInfo info = InfoOf(window);
  ASSERT_GT(SendMessageA(info.DirListBox, LB_GETCOUNT, 0, 0), 0);
  ASSERT_EQ(windows.ClearTaskWindowLists(window), ResultOk);
  EXPECT_EQ(SendMessageA(info.DirListBox, LB_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(SendMessageA(info.FileListBox, LB_GETCOUNT, 0, 0), 0);

  // A script may hold any number; only 2 and 3 mean more than normal.
  struct Case {
    int stored;
    int shown;
  } cases[] = {{3, 3}, {1, 1}, {2, 2}, {0, 1}, {7, 1}, {-1, 1}};
  // The window is carried from one case to the next, so normal is reached from maximised (3 then
  // 1) and from minimised (2 then 0). The stored 7 and -1 must read back as 1.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    windows.ActivateTaskWindow(window);
    EXPECT_EQ(windows.ActiveTaskWindow(), window);
    windows.PlaceTaskWindow(window, RECT{10, 20, 330, 240}, c.stored);
    RECT restored{};
    int state = 0;
    // The rectangle that comes back is the restored one, so it must still be 10, 20, 330, 240
    // while the window is maximised or minimised and covers quite another area.
    ASSERT_TRUE(windows.GetTaskWindowPlacement(window, &restored, &state));
    EXPECT_EQ(state, c.shown);
    EXPECT_EQ(IsZoomed(window) != FALSE, c.shown == 3);
    EXPECT_EQ(IsIconic(window) != FALSE, c.shown == 2);
    EXPECT_EQ(restored.left, 10);
    EXPECT_EQ(restored.top, 20);
    EXPECT_EQ(restored.right, 330);
    EXPECT_EQ(restored.bottom, 240);
    // A minimised window is left out, since the question whether the active window is maximised is
    // put here for the two open states only.
    if (c.shown != 2) {
      EXPECT_EQ(windows.ActiveTaskWindowMaximised(), c.shown == 3);
    }
  }
  RECT none{};
  int state = 0;
  EXPECT_FALSE(windows.GetTaskWindowPlacement(nullptr, &none, &state));
}

// The fixture has opened no task window here, so there is nothing active and the handle has to
// come from RootTask. That global outlives the test and is therefore set back to 0.
TEST_F(TaskWindowTest, NoActiveWindowMeansTheFirstTask) {
  RootTask = 0x1234;
  MemHandle current = 0;
  ASSERT_EQ(GetCurrentTaskHandle(&current), ResultOk);
  EXPECT_EQ(current, RootTask);
  RootTask = 0;
}

TEST_F(TaskWindowTest, SeparatorDragStopsFiftyPixelsFromEitherEdge) {
  HWND window = AddTask();
  RECT client;
  GetClientRect(window, &client);
  const int width = client.right;
  struct Case {
    int dragTo;
    int expected;
  } cases[] = {
      {-400, SeparatorMargin},
      {10, SeparatorMargin},
      {width / 2, width / 2},
      {width - 10, width - SeparatorMargin},
      {width + 400, width - SeparatorMargin},
  };
  // Each drag starts where the previous one left the separator. A target of 10 ends at
  // SeparatorMargin and width - 10 at width - SeparatorMargin, while width / 2 is taken as it is.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dragTo);
    int from = InfoOf(window).SeparatorPos;
    SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from, 100));
    // Mouse positions are signed 16-bit values packed into lParam. The two casts turn -400 into
    // 0xFE70, which the window reads back as -400; a plain wide negative number would not fit its
    // half.
    SendMessageA(window, WM_MOUSEMOVE, MK_LBUTTON,
                 MAKELPARAM(static_cast<WORD>(static_cast<short>(c.dragTo)),
                            100));
    SendMessageA(window, WM_LBUTTONUP, 0,
                 MAKELPARAM(static_cast<WORD>(static_cast<short>(c.dragTo)),
                            100));
    TaskWndInfo info = InfoOf(window);
    EXPECT_EQ(info.SeparatorPos, c.expected);
    // The gap of four pixel columns around the separator shows the window.
    EXPECT_EQ(PlaceOf(info.DirListBox).right, c.expected - 2);
    EXPECT_EQ(PlaceOf(info.FileListBox).left, c.expected + 2);
    EXPECT_EQ(PlaceOf(info.FileListBox).right, width);
    std::int16_t kept = 0;
    ASSERT_EQ(GetTaskWindowSeparator(window, &kept), ResultOk);
    EXPECT_EQ(kept, c.expected);
  }
  // The drag line inverts what is under it, lists included, and moving it
  // puts the picture back where it was.
  SendMessageA(testClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window),
               0);
  // The lists must be painted before a pixel is read, or the colour compared later would not be
  // that of the finished picture.
  UpdateWindow(frame_);
  Pump();
  auto pixel = [&](int x) {
    // Without DCX_CLIPCHILDREN the context also covers the child windows, so the pixel comes from
    // the directory list that lies over this point.
    HDC dc = GetDCEx(window, nullptr, DCX_CACHE | DCX_CLIPSIBLINGS);
    COLORREF colour = GetPixel(dc, x, 100);
    ReleaseDC(window, dc);
    return colour;
  };
  const int over = width / 4;  // inside the directory list
  const COLORREF before = pixel(over);
  SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(over, 100));
  // Inverting flips all 24 colour bits: white 0xFFFFFF turns to 0. Inverting a second time gives
  // the old colour back, which is what the move below relies on.
  EXPECT_EQ(pixel(over), before ^ 0xFFFFFFu);
  SendMessageA(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(over + 20, 100));
  EXPECT_EQ(pixel(over), before);
  SendMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(over + 20, 100));

  // A move without the button down drags nothing.
  int kept = InfoOf(window).SeparatorPos;
  SendMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(width / 3, 100));
  SendMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(width / 3, 100));
  EXPECT_EQ(InfoOf(window).SeparatorPos, kept);
}

TEST_F(TaskWindowTest, LayoutKeepsTheDirectoryBarAtLeast300Wide) {
  HWND window = AddTask();
  for (int width : {200, 640}) {
    SCOPED_TRACE(width);
    SetWindowPos(window, nullptr, 0, 0, width, 300,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    RECT client;
    GetClientRect(window, &client);
    TaskWndInfo info = InfoOf(window);
    RECT bar = PlaceOf(info.DirBar);
    // At a window width of 200 the client area is narrower than 300, so the bar runs past its
    // right edge; at 640 the bar is as wide as the client area. The explicit int is needed because
    // client.right is a LONG.
    EXPECT_EQ(bar.right - bar.left, std::max<int>(client.right, 300));
    EXPECT_EQ(bar.bottom, 31);
    RECT dirs = PlaceOf(info.DirListBox);
    // The list reaches one pixel beyond the client area at the left and the bottom. Its top at 30
    // shares one pixel row with the bar, whose exclusive bottom is 31.
    EXPECT_EQ(dirs.left, -1);
    EXPECT_EQ(dirs.top, 30);
    EXPECT_EQ(dirs.bottom, client.bottom + 1);
  }
}

// A disabled task says so whatever the last run gave, hence the case with both disabled and
// previewed. No fill is called: the single line is there as soon as the window is.
TEST_F(TaskWindowTest, DirectoryLineSaysWhatTheTaskHas) {
  struct Case {
    bool disabled;
    std::int16_t outcome;
    int text;
  } cases[] = {
      {true, RunNone, IDS_LIST_TASK_DISABLED},
      {true, RunPreviewed, IDS_LIST_TASK_DISABLED},
      {false, RunNone, IDS_LIST_NO_DATA},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    HWND window = AddTask(c.disabled);
    // Set after the window and its line exist, so the text must suit the outcome at the time of
    // drawing.
    RunOutcome = c.outcome;
    HWND dirs = InfoOf(window).DirListBox;
    ASSERT_EQ(Count(dirs), 1);
    std::vector<std::string> texts = DrawnTexts(window, dirs, 0);
    EXPECT_NE(std::find(texts.begin(), texts.end(), LoadText(c.text)),
              texts.end());
  }
}

TEST_F(TaskWindowTest, FileListFollowsItsOwnWindowsDirectory) {
  HWND first = AddTask();
  HWND second = AddTask();
  Preview();
  // Base, A, B, C in pre-order: two files, none, one.
  const std::map<int, LRESULT> files = {{1, 2}, {2, 1}, {3, 1}};
  for (HWND window : {first, second}) {
    TaskWndInfo info = InfoOf(window);
    ASSERT_EQ(Count(info.DirListBox), 4);
    for (const auto& [dir, count] : files) {
      SCOPED_TRACE(dir);
      Choose(info.DirListBox, dir);
      EXPECT_EQ(Count(info.FileListBox), count);
      EXPECT_EQ(Selected(info.FileListBox), 0);
    }
  }
  // The same position in the other window refills that window's list too.
  Choose(InfoOf(first).DirListBox, 2);
  Choose(InfoOf(second).DirListBox, 1);
  Choose(InfoOf(second).DirListBox, 3);
  // Position 3 was also the last choice in the other window. If the windows shared one remembered
  // position, this choice would look unchanged and the first window's list would keep the contents
  // of B.
  Choose(InfoOf(first).DirListBox, 3);
  EXPECT_EQ(Count(InfoOf(first).FileListBox), 1);
  // The count is 1 for B as well as for C, so only the item value tells C's real file from B's
  // line for an empty directory.
  EXPECT_NE(static_cast<std::uint32_t>(SendMessageA(
                InfoOf(first).FileListBox, LB_GETITEMDATA, 0, 0)),
            NoFilesItem);
  // A second fill shows the tree once.
  ASSERT_EQ(FillTaskWindowLists(first), ResultOk);
  // Four lines and not eight: a fill replaces what was there.
  EXPECT_EQ(Count(InfoOf(first).DirListBox), 4);
  ASSERT_EQ(ClearTaskWindowLists(first), ResultOk);
  EXPECT_EQ(Count(InfoOf(first).DirListBox), 0);
  EXPECT_EQ(Count(InfoOf(first).FileListBox), 0);
}

TEST_F(TaskWindowTest, FontChangeKeepsTheSelectedDirectory) {
  HWND window = AddTask();
  Preview();
  TaskWndInfo info = InfoOf(window);
  // The selection is moved twice so that the rebuild finds A chosen with C visited before.
  // Choosing C afterwards must then count as a change.
  Choose(info.DirListBox, 3);  // C, one file
  Choose(info.DirListBox, 1);  // A, two files
  SendMessageA(window, WM_COMMAND, CMD_TASK_REBUILD_LISTS, 0);
  EXPECT_EQ(Count(info.DirListBox), 4);
  EXPECT_EQ(Selected(info.DirListBox), 1);
  EXPECT_EQ(Count(info.FileListBox), 2);
  // Choosing C again after the rebuild still refills the file list.
  Choose(info.DirListBox, 3);
  EXPECT_EQ(Count(info.FileListBox), 1);
}

TEST_F(TaskWindowTest, StatusBarShowsTheRunStateWhenAListGetsTheFocus) {
  HWND window = AddTask();
  char shown[StatusTextSize];
  GetMessageAreaText(shown, sizeof shown);
  EXPECT_STREQ(shown, LoadText(IDS_RUN_NONE));
  struct Case {
    std::int16_t outcome;
    int text;
  } cases[] = {
      {RunPreviewed, IDS_RUN_PREVIEWED},
      {RunFailed, IDS_RUN_ERROR},
      {RunReconciled, IDS_RUN_RECONCILED},
      {RunCancelled, IDS_RUN_CANCELLED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.outcome);
    RunOutcome = c.outcome;
    for (int list : {FileListBoxId, DirListBoxId}) {
      // The focus is taken away first and the notification sent by hand, so the result does not
      // depend on which window the display has made active.
      SetFocus(nullptr);
      // The outcome alone does not change the text in this test; the bar is read after a list has
      // reported that it got the focus.
      SendMessageA(window, WM_COMMAND, MAKEWPARAM(list, LBN_SETFOCUS), 0);
      GetMessageAreaText(shown, sizeof shown);
      EXPECT_STREQ(shown, LoadText(c.text));
    }
  }
}

TEST_F(TaskWindowTest, SystemMenuCloseIsGrayedOnceTheMenuIsSelected) {
  HWND window = AddTask();
  HMENU system = GetSystemMenu(window, FALSE);
  ASSERT_NE(system, nullptr);
  // The message tells the window that its system menu, a popup, was selected. FALSE in
  // GetSystemMenu above gave the window's own copy of that menu, so the state read below is the
  // one the window changed.
  SendMessageA(window, WM_MENUSELECT, MAKEWPARAM(0, MF_POPUP | MF_SYSMENU),
               reinterpret_cast<LPARAM>(system));
  EXPECT_NE(GetMenuState(system, SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED, 0u);
}

TEST_F(TaskWindowTest, WindowWithoutItsBlockIsNotMade) {
  std::size_t before = memory_testing::LiveBlockCount();
  // The task is made before the failure is armed, so its own allocations succeed. It is added
  // directly, without AddTask, because no window is to come of it and windows_ must stay empty.
  MemHandle task = tasks_.Add({scratch_.Path("ONE"), scratch_.Path("TWO")});
  std::size_t withTask = memory_testing::LiveBlockCount();
  // 1 makes the next allocation fail and 0 switches that off again. It is switched off before any
  // check, so that nothing else meets the failure.
  memory_testing::FailNthAllocation(1);
  HWND window = GetTaskWindows().CreateTaskWindow(frame_, task, "Task 1");
  memory_testing::FailNthAllocation(0);
  EXPECT_EQ(window, nullptr);
  // The count is back at what the task alone uses, so the failed attempt left no block behind.
  EXPECT_EQ(memory_testing::LiveBlockCount(), withTask);
  EXPECT_GT(withTask, before);
  ASSERT_FALSE(responder_.Messages().empty());  // the allocation message
}

// The focus in the window's own program: tests share one display, so another
// test's window may be active; the frame gets its focus back when active.
HWND FocusOf(HWND window) {
  SetForegroundWindow(GetAncestor(window, GA_ROOT));
  // GetFocus sees only windows of the calling thread and gives null when the focus is elsewhere,
  // which is why the frame is brought to the front first.
  return GetFocus();
}

TEST_F(TaskWindowTest, FocusMovesBetweenTheListsOnCommand157) {
  HWND window = AddTask();
  SendMessageA(testClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window),
               0);
  TaskWndInfo info = InfoOf(window);
  ASSERT_EQ(FillTaskWindowLists(window), ResultOk);
  EXPECT_EQ(FocusOf(window), info.DirListBox);
  // The focus starts in the directory list, so three commands must lead to the files, the
  // directories and the files again. DirListFocus has to change along with it, being what the
  // window remembers.
  for (HWND expected : {info.FileListBox, info.DirListBox, info.FileListBox}) {
    SendMessageA(window, WM_COMMAND, CMD_TASK_SWITCH_FOCUS, 0);
    EXPECT_EQ(FocusOf(window), expected);
    EXPECT_EQ(InfoOf(window).DirListFocus, expected == info.DirListBox);
  }
}

TEST_F(TaskWindowTest, TheFocusGivenToTheWindowGoesToTheListThatHadItLast) {
  HWND window = AddTask();
  SendMessageA(testClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window),
               0);
  const TaskWndInfo info = InfoOf(window);
  ASSERT_EQ(FillTaskWindowLists(window), ResultOk);
  // As a closed dialog's owner hands the focus back: to the window itself.
  for (HWND last : {info.FileListBox, info.DirListBox}) {
    SetFocus(last);
    SetFocus(window);
    EXPECT_EQ(GetFocus(), last);
  }
}

// The second window is filled last although the first is active. If a fill took the focus for its
// own list, the focus would end up in the wrong window.
TEST_F(TaskWindowTest, RefillAfterARunLeavesTheFocusInTheActiveWindow) {
  HWND first = AddTask();
  HWND second = AddTask();
  SendMessageA(testClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(first), 0);
  Preview();  // refills first, then second
  EXPECT_EQ(GetTaskWindows().ActiveTaskWindow(), first);
  EXPECT_EQ(FocusOf(first), InfoOf(first).DirListBox);
  // The inactive window only notes that its directory list is to have the focus.
  EXPECT_EQ(InfoOf(second).DirListFocus, 1);
}

TEST_F(TaskWindowTest, CommandsGoToTheFrameOnceAndNeverBack) {
  HWND window = AddTask();
  // The window must be the active one, because the test frame passes unknown commands to the
  // active window. Otherwise a command sent back and forth would go unnoticed.
  SendMessageA(testClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window),
               0);
  struct Case {
    int command;
    std::vector<int> frameSees;
  } cases[] = {
      {kFrameKnows, {kFrameKnows}},
      // Unknown to the frame too: it hands it back, the window drops it.
      {IDM_ABOUT + 1, {IDM_ABOUT + 1}},
      {IDM_FILE_DATA + 100, {}},
      {CMD_TASK_REPAINT_LISTS, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    frameCommands.clear();
    SendMessageA(window, WM_COMMAND, static_cast<WPARAM>(c.command), 0);
    // Comparing whole vectors checks the number as well as the commands: a command handed to the
    // frame twice would fail. An empty vector means that the window kept the command to itself.
    EXPECT_EQ(frameCommands, c.frameSees);
  }
}

// Popups: what the window's popup showed, caught as it opened and closed.
struct PopupSeen {
  bool opened = false;
  std::map<int, bool> enabled;
};
PopupSeen popupSeen;
// The window's own procedure while WatchPopups stands in front of it. WatchPopups calls it without
// a check, so it must be set by the same step that installs the watcher.
WNDPROC taskProc = nullptr;
// The commands the watched window received, in order.
std::vector<int> commandsSeen;

// Put in front of a task window's procedure, it notes commands and popup contents and passes each
// message on unchanged. The items are read before the window's procedure sees the message, so they
// show the state in which the menu was opened.
LRESULT CALLBACK WatchPopups(HWND window, UINT message, WPARAM wParam,
                             LPARAM lParam) {
  if (message == WM_COMMAND) commandsSeen.push_back(LOWORD(wParam));
  if (message == WM_INITMENUPOPUP) {
    auto menu = reinterpret_cast<HMENU>(wParam);
    popupSeen.opened = true;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
      UINT id = GetMenuItemID(menu, i);
      // A separator has the id 0 and an item with a submenu -1; neither is a command.
      if (id == static_cast<UINT>(-1) || id == 0) continue;
      popupSeen.enabled[static_cast<int>(id)] =
          (GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED) == 0;
    }
    // An open popup runs its own message loop and would wait for a user. The message is posted, so
    // that loop picks it up once the menu is open and closes it, and the click that opened it can
    // return.
    PostMessageA(window, WM_CANCELMODE, 0, 0);
  }
  return CallWindowProcA(taskProc, window, message, wParam, lParam);
}

// Deleting needs more than one task: the cases with TaskCount 1 expect it greyed, the case with 2
// expects it enabled. With no run done, the data and statistics commands tested are greyed as
// well.
TEST_F(TaskWindowTest, RightClickOpensThePopupWithoutMovingTheSelection) {
  HWND window = AddTask();
  struct Case {
    int list;
    int tasks;
    std::int16_t outcome;
    int fileSelected;  // file list position chosen first
    std::map<int, bool> enabled;
  } cases[] = {
      {DirListBoxId, 1, RunNone, 0,
       {{IDM_DIRECTORY_DATA, false}, {IDM_DRIVE_STATISTICS, false},
        {IDM_DELETE_TASK, false}, {IDM_ADD_TASK, true}}},
      {DirListBoxId, 2, RunPreviewed, 0,
       {{IDM_DIRECTORY_DATA, true}, {IDM_DRIVE_STATISTICS, true},
        {IDM_DELETE_TASK, true}}},
      {FileListBoxId, 1, RunPreviewed, 0,
       {{IDM_FILE_DATA, true}, {IDM_FILE_COUNTS, true},
        {IDM_DRIVE_STATISTICS, true}, {IDM_DELETE_TASK, false}}},
      {FileListBoxId, 1, RunNone, 0,
       {{IDM_FILE_DATA, false}, {IDM_FILE_COUNTS, false}}},
  };
  Preview();
  TaskWndInfo info = InfoOf(window);
  Choose(info.DirListBox, 1);  // A, two files
  SendMessageA(info.FileListBox, LB_SETCURSEL, 1, 0);
  taskProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
      window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(WatchPopups)));
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.list << " " << c.tasks << " "
                                    << c.outcome);
    // Only the number is changed, since no second window is opened; the popup must go by the
    // global.
    TaskCount = static_cast<std::uint16_t>(c.tasks);
    RunOutcome = c.outcome;
    popupSeen = PopupSeen{};
    HWND list = GetDlgItem(window, c.list);
    Click(list, 0, WM_RBUTTONDOWN);
    Pump();
    EXPECT_TRUE(popupSeen.opened);
    for (const auto& [id, enabled] : c.enabled)
      EXPECT_EQ(popupSeen.enabled[id], enabled) << id;
    EXPECT_EQ(Selected(info.DirListBox), 1);
    EXPECT_EQ(Selected(info.FileListBox), 1);
  }
  // The window gets its own procedure back before TearDown destroys it.
  SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(taskProc));
}

// A tree as a preview of large trees leaves it, made in memory: under the
// base 100 directories of 199 sub-directories each (20,001 directory lines),
// the first directory holding 20,000 files, the others none. Names go in
// scrambled, so the lists' order is the records' own.
constexpr int kTopDirs = 100;
constexpr int kSubDirs = 199;
constexpr int kManyFiles = 20000;

// Gives a letter and five digits, so 7 becomes D00007. The leading zeros make the order of the
// names that of the numbers, which the checks on line order depend on.
std::string Numbered(char letter, int number) {
  char name[16];
  std::snprintf(name, sizeof name, "%c%05d", letter, number);
  return name;
}

// The child of that name under `parent`, 0 if none.
MemHandle ChildNamed(MemHandle parent, const std::string& name) {
  SubDirRecord* record = nullptr;
  EXPECT_EQ(LockGlobalMemory(nullptr, "test", parent, &record), ResultOk);
  MemHandle child = record != nullptr ? record->FirstChild : 0;
  UnlockGlobalMemory(nullptr, "test", parent);
  while (child != 0) {
    LockGlobalMemory(nullptr, "test", child, &record);
    const bool match = lstrcmpiA(record->SubDirName, name.c_str()) == 0;
    const MemHandle next = record->NextSibling;
    UnlockGlobalMemory(nullptr, "test", child);
    if (match) return child;
    child = next;
  }
  return 0;
}

// Declared ahead because the two insert functions below use it before its definition.
std::string Lower(std::string text);

// The parent stays locked for the whole loop, since each insertion works on its record. One name
// index serves all the children of this parent and must not be shared with another.
void InsertDirs(MemHandle parent, char letter, int count) {
  SubDirNameIndex index;
  SubDirRecord* record = nullptr;
  ASSERT_EQ(LockGlobalMemory(nullptr, "test", parent, &record), ResultOk);
  for (int i = 0; i < count; ++i) {
    DirEntry entry{};
    // 7919 is prime and divides none of the counts used, so each number below count comes up
    // exactly once. With 100 the order begins 0, 19, 38, 57.
    const std::string name = Numbered(letter, (i * 7919) % count);
    lstrcpynA(entry.ShortName, name.c_str(), sizeof entry.ShortName);
    // Full names as a disk that spells them in lower case has them.
    lstrcpynA(entry.FullName, Lower(name).c_str(), sizeof entry.FullName);
    entry.Attr = AttrDirectory;
    ASSERT_EQ(InsertIntoSubDirList(nullptr, parent, record, &entry, 0, &index),
              ResultOk);
  }
  UnlockGlobalMemory(nullptr, "test", parent);
}

void InsertFiles(MemHandle subDir, int count) {
  FileNameIndex index;
  SubDirRecord* record = nullptr;
  ASSERT_EQ(LockGlobalMemory(nullptr, "test", subDir, &record), ResultOk);
  for (int i = 0; i < count; ++i) {
    DirEntry entry{};
    const std::string name = Numbered('F', (i * 7919) % count) + ".DAT";
    lstrcpynA(entry.ShortName, name.c_str(), sizeof entry.ShortName);
    // Full names as a disk that spells them in lower case has them.
    lstrcpynA(entry.FullName, Lower(name).c_str(), sizeof entry.FullName);
    entry.Time = 0x20000000u;
    // The fourth argument alternates between 0 and 1, so the 20,000 files are split evenly between
    // the two values. Their scrambled numbers begin 0, 7919, 15838, 3757.
    ASSERT_EQ(InsertIntoFileList(nullptr, record, &entry, i % 2, &index),
              ResultOk);
  }
  UnlockGlobalMemory(nullptr, "test", subDir);
}

// Whether drawing line `index` of the list writes `text`.
bool LineShows(HWND window, HWND list, int index, const std::string& text) {
  const std::vector<std::string> texts = DrawnTexts(window, list, index);
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// The text is taken by value and changed in place. The length is given, so no terminator is
// needed.
std::string Lower(std::string text) {
  CharLowerBuffA(text.data(), static_cast<DWORD>(text.size()));
  return text;
}

TEST_F(TaskWindowTest, ListsOfTwentyThousandLinesShowAndBehaveAsSmallOnes) {
  HWND window = AddTask();
  SendMessageA(testClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window),
               0);
  MemHandle base = 0;
  WithTask(InfoOf(window).Head.Task,
           [&](TaskRecord& task) { base = task.BaseSubDir; });
  // Whatever the lists show now is dropped before the tree under it changes. The records are then
  // made directly, without reading a disk, so RunOutcome has to be set by hand before the fill.
  ASSERT_EQ(ClearTaskWindowLists(window), ResultOk);
  InsertDirs(base, 'D', kTopDirs);
  for (int top = 0; top < kTopDirs; ++top)
    InsertDirs(ChildNamed(base, Numbered('D', top)), 'S', kSubDirs);
  const MemHandle full = ChildNamed(base, Numbered('D', 0));
  InsertFiles(full, kManyFiles);
  RunOutcome = RunPreviewed;
  ASSERT_EQ(FillTaskWindowLists(window), ResultOk);
  const TaskWndInfo info = InfoOf(window);
  HWND dirs = info.DirListBox;
  HWND files = info.FileListBox;

  // Every line in pre-order, each sub-directory after its parent.
  const int dirLines = 1 + kTopDirs * (1 + kSubDirs);
  ASSERT_EQ(Count(dirs), dirLines);
  int line = 1;
  for (int top = 0; top < kTopDirs; ++top) {
    for (int sub = -1; sub < kSubDirs; ++sub, ++line) {
      const auto handle = static_cast<MemHandle>(
          SendMessageA(dirs, LB_GETITEMDATA, static_cast<WPARAM>(line), 0));
      SubDirRecord* record = nullptr;
      ASSERT_EQ(LockGlobalMemory(nullptr, "test", handle, &record), ResultOk);
      const std::string name = sub < 0 ? Numbered('D', top)
                                       : Numbered('S', sub);
      // The result is kept in a variable so that the record is unlocked before the assertion,
      // which may leave the test.
      const bool right = lstrcmpiA(record->SubDirName, name.c_str()) == 0 &&
                         record->SubDirLevel == (sub < 0 ? 1 : 2);
      UnlockGlobalMemory(nullptr, "test", handle);
      ASSERT_TRUE(right) << "line " << line << " is not " << name;
    }
  }
  // The records hold upper-case short names and lower-case full names, so finding the lower-case
  // text shows that the full name is what gets drawn.
  EXPECT_TRUE(LineShows(window, dirs, dirLines - 1,
                        Lower(Numbered('S', kSubDirs - 1))));
  // The positions run from 0 to dirLines - 1, so this one lies just past the end and must be
  // refused.
  EXPECT_EQ(SendMessageA(dirs, LB_GETITEMDATA, dirLines, 0), LB_ERR);

  // The first directory's files in name order, drawn from their records.
  Click(dirs, 1, WM_LBUTTONDOWN);
  Click(dirs, 1, WM_LBUTTONUP);
  EXPECT_EQ(Selected(dirs), 1);
  ASSERT_EQ(Count(files), kManyFiles);
  // Painted once filled: the selected first line's highlight frame.
  FocusOf(window);
  UpdateWindow(frame_);
  Pump();
  HDC dc = GetDC(files);
  // The highlight is a frame one pixel thick: the corner has its colour, and the pixel diagonally
  // inside it already has the window's background.
  EXPECT_EQ(GetPixel(dc, 0, 0), GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(GetPixel(dc, 1, 1), GetSysColor(COLOR_WINDOW));
  ReleaseDC(files, dc);
  for (int i = 0; i < kManyFiles; ++i) {
    FileRecord* file = nullptr;
    ASSERT_EQ(LockFileStruct(nullptr, "test",
                             static_cast<FileIndex>(SendMessageA(
                                 files, LB_GETITEMDATA, i, 0)),
                             &file),
              ResultOk);
    const bool right = Numbered('F', i) + ".DAT" == file->FileName;
    UnlockFileStruct(nullptr, "test");
    ASSERT_TRUE(right) << "file line " << i;
  }
  // Drawing is costly, so it is sampled at the first, the middle and the last line, while the
  // records behind the lines were all compared above.
  for (int i : {0, kManyFiles / 2, kManyFiles - 1})
    EXPECT_TRUE(LineShows(window, files, i, Lower(Numbered('F', i) + ".dat")))
        << i;

  // Keyboard: End, Home and Down move the selection and keep it in view.
  SetFocus(files);
  SendMessageA(files, WM_KEYDOWN, VK_END, 0);
  EXPECT_EQ(Selected(files), kManyFiles - 1);
  RECT client, last;
  GetClientRect(files, &client);
  SendMessageA(files, LB_GETITEMRECT, kManyFiles - 1,
               reinterpret_cast<LPARAM>(&last));
  // The last line must be wholly visible, with neither edge outside the client area.
  EXPECT_LE(last.bottom, client.bottom);
  EXPECT_GE(last.top, 0);
  SendMessageA(files, WM_KEYDOWN, VK_HOME, 0);
  SendMessageA(files, WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(Selected(files), 1);

  // A click far down selects that line; the popup leaves it there.
  const int deep = kManyFiles - 5;
  // This makes the wanted line the third one in view. Click takes its point from the line's
  // rectangle, so the line has to be scrolled into view first.
  SendMessageA(files, LB_SETTOPINDEX, deep - 2, 0);
  Click(files, deep, WM_LBUTTONDOWN);
  Click(files, deep, WM_LBUTTONUP);
  EXPECT_EQ(Selected(files), deep);
  taskProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
      window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(WatchPopups)));
  popupSeen = PopupSeen{};
  // The right click goes to the line above the selected one, and the selection must stay where it
  // is.
  Click(files, deep - 1, WM_RBUTTONDOWN);
  Pump();
  EXPECT_TRUE(popupSeen.opened);
  EXPECT_TRUE(popupSeen.enabled[IDM_FILE_DATA]);
  EXPECT_EQ(Selected(files), deep);

  // A double click on a line asks for its File data, which names the file
  // of that line.
  commandsSeen.clear();
  {
    // The script is complete before the first click is sent, because the dialog can open while the
    // clicks are being handled and needs someone to press OK.
    Autopilot pilot;
    pilot.Expect("File Information")
        .ReadText(IDC_FILEINFO_PATH1)
        .ReadText(IDC_FILEINFO_PATH2)
        .Press(IDOK);
    // Windows delivers a double click as down, up, double click, up. Messages sent directly are
    // not combined into one, so the whole series is spelled out.
    for (UINT message : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK,
                         WM_LBUTTONUP})
      Click(files, deep + 1, message);
    Pump();
    EXPECT_TRUE(pilot.Done());
    ASSERT_EQ(pilot.Seen().size(), 1u);
    const std::string name = Lower(Numbered('F', deep + 1) + ".DAT");
    // The two paths are joined so that the name, here f19996.dat, may stand in either of them.
    const std::string shown = pilot.Seen()[0].Read(IDC_FILEINFO_PATH1) + "|" +
                              pilot.Seen()[0].Read(IDC_FILEINFO_PATH2);
    EXPECT_NE(shown.find(name), std::string::npos) << shown;
  }
  SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(taskProc));
  EXPECT_EQ(Selected(files), deep + 1);
  EXPECT_NE(std::find(commandsSeen.begin(), commandsSeen.end(), IDM_FILE_DATA),
            commandsSeen.end());
  // The closed dialog's owner is activated again when the display says so,
  // which on a busy machine comes after the list took the focus back.
  for (int round = 0; round < 50 && FocusOf(window) != files; ++round) Pump();
  EXPECT_EQ(FocusOf(window), files);

  // The last directory has no files: one "No files" line.
  Choose(dirs, dirLines - 1);
  ASSERT_EQ(Count(files), 1);
  EXPECT_EQ(static_cast<std::uint32_t>(SendMessageA(files, LB_GETITEMDATA, 0,
                                                    0)),
            NoFilesItem);
  EXPECT_TRUE(LineShows(window, files, 0, LoadText(IDS_LIST_NO_FILES)));

  // A font change keeps the selected directory among the 20,001.
  Choose(dirs, dirLines - 2);
  SendMessageA(window, WM_COMMAND, CMD_TASK_REBUILD_LISTS, 0);
  EXPECT_EQ(Count(dirs), dirLines);
  EXPECT_EQ(Selected(dirs), dirLines - 2);
  EXPECT_EQ(Count(files), 1);
}

// The mapping is a plain function and needs no window, so this test does without the fixture. 4, 6
// and 11 are show commands in Windows as well, yet as stored states they count as normal like any
// other number outside 1 to 3.
TEST(TaskWindowShowStateTest, StoredStatesOutsideOneToThreeAreNormal) {
  struct Case {
    int stored;
    int shown;
  } cases[] = {
      {1, SW_SHOWNORMAL},     {2, SW_SHOWMINIMIZED}, {3, SW_SHOWMAXIMIZED},
      {0, SW_SHOWNORMAL},     {-1, SW_SHOWNORMAL},   {4, SW_SHOWNORMAL},
      {6, SW_SHOWNORMAL},     {11, SW_SHOWNORMAL},   {32767, SW_SHOWNORMAL},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TaskWindowShowState(c.stored), c.shown) << c.stored;
}

}  // namespace
