// The task windows' lists: filled from a merged tree made by the scan
// routines, drawn item by item into a memory context as WM_DRAWITEM asks,
// and read back by pixel.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/memory.h"
#include "core/tasks.h"
#include "core/taskwindows.h"
#include "resources/resource.h"
#include "scan/filerecords.h"
#include "scan/runstate.h"
#include "scan/subdirs.h"
#include "services/datetime.h"
#include "services/dialogs.h"
#include "services/imagestrip.h"
#include "shell/dirlist.h"
#include "shell/filelist.h"
#include "shell/superlist.h"
#include "support/message_responder.h"

namespace {

// In the folder images green means present, yellow to be created, grey excluded or without data,
// and red an error. The file arrows use the same colours, with red also for a copy the user
// declined.
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr COLORREF kGrey = RGB(192, 192, 192);
constexpr COLORREF kRed = RGB(255, 0, 0);
// Paint of a canvas before drawing, so that what an item leaves is seen.
constexpr COLORREF kUntouched = RGB(1, 2, 3);

// The system colours are asked for at each call, so the tests follow the colour scheme of the
// machine they run on.
COLORREF WindowColour() { return GetSysColor(COLOR_WINDOW); }
COLORREF HighlightColour() { return GetSysColor(COLOR_HIGHLIGHT); }
COLORREF TextColour() { return GetSysColor(COLOR_WINDOWTEXT); }

// Messages the lists post to their parent.
struct Posted {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
// Filled by HostProc, which is a plain callback without access to the fixture. SetUp clears it, so
// a test sees no messages left from the one before.
std::vector<Posted> posted;

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam,
                          LPARAM lParam) {
  // Both kinds of message are swallowed after being recorded, with their parameters kept for the
  // test to compare. Other messages get the default handling, which the host needs to work as a
  // window.
  if (message == WM_COMMAND || message == ListPopupRequest) {
    posted.push_back({message, wParam, lParam});
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// The host stands in for a task window: its information block names the
// fixture's task.
class HostTaskWindows : public TaskWindows {
 public:
  HWND host = nullptr;
  MemHandle info = 0;
  // Creating, destroying and naming task windows do nothing here, since the one window is the host
  // that the fixture made itself.
  HWND CreateTaskWindow(HWND, MemHandle, const char*) override {
    return nullptr;
  }
  void DestroyTaskWindow(HWND) override {}
  HWND ActiveTaskWindow() override { return host; }
  void SetTaskWindowTitle(HWND, const char*) override {}
  // A window other than the host has no information block, and 0 says so.
  MemHandle TaskWindowInfo(HWND window) override {
    return window == host ? info : 0;
  }
};

// Delivers what is waiting in this thread's queue and returns when it is empty. The lists post to
// their parent, so a test must call this before it looks at `posted`.
void Pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

// A memory context of the screen's depth, so colours read back exactly.
class Canvas {
 public:
  Canvas(int width, int height) : width_(width), height_(height) {
    HDC screen = GetDC(nullptr);
    dc_ = CreateCompatibleDC(screen);
    // The bitmap is made from the screen's context. A new memory context holds a monochrome
    // bitmap, and one made to match it would lose the colours.
    bitmap_ = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(nullptr, screen);
    // The context's first bitmap is kept, because the destructor has to select it back before the
    // canvas's own bitmap can be deleted.
    old_ = SelectObject(dc_, bitmap_);
    Fill(kUntouched);
  }
  ~Canvas() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  // A copy would own the same context and bitmap and free them a second time.
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  void Fill(COLORREF colour) {
    const RECT all = {0, 0, width_, height_};
    FillItemRect(dc_, all, colour);
  }
  HDC dc() const { return dc_; }
  COLORREF At(int x, int y) const { return GetPixel(dc_, x, y); }
  int width() const { return width_; }
  int height() const { return height_; }

  // True when every pixel of the rectangle has `colour`.
  bool AllOf(int left, int top, int right, int bottom, COLORREF colour) const {
    // An empty rectangle counts as matching, so callers must pass one with some area.
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x < right; ++x) {
        if (At(x, y) != colour) return false;
      }
    }
    return true;
  }

  // True when the text's cell at (x, y) looks as `text` drawn there in
  // DisplayFont with these colours.
  bool ShowsText(int x, int y, const std::string& text, COLORREF fore,
                 COLORREF back) const {
    // The expected text is drawn at the same place on a second canvas of the same size, and the
    // two are compared pixel by pixel. This checks font, place and both colours without storing
    // any picture.
    Canvas expected(width_, height_);
    HGDIOBJ oldFont = SelectObject(expected.dc(), DisplayFont);
    // With an opaque background the whole cell gets `back`, so a wrong background behind the
    // letters is noticed as well.
    SetBkMode(expected.dc(), OPAQUE);
    SetBkColor(expected.dc(), back);
    SetTextColor(expected.dc(), fore);
    TextOutA(expected.dc(), x, y, text.c_str(),
             static_cast<int>(text.size()));
    SIZE extent = {0, 0};
    // Measured while DisplayFont is still selected, since the extent depends on the font in the
    // context.
    GetTextExtentPoint32A(expected.dc(), text.c_str(),
                          static_cast<int>(text.size()), &extent);
    SelectObject(expected.dc(), oldFont);
    // The comparison covers the text's cell and is cut off at the canvas's edges, where GetPixel
    // would give no real colour.
    for (int py = y; py < y + extent.cy && py < height_; ++py) {
      for (int px = x; px < x + extent.cx && px < width_; ++px) {
        if (At(px, py) != expected.At(px, py)) return false;
      }
    }
    // An empty text, or one that could not be measured, compares no pixels and must not pass as
    // shown.
    return extent.cx > 0;
  }

 private:
  int width_, height_;
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
};

// What one tree's side of a sub-directory record is set to. Members left out of a braced list stay
// false: {true} means to be created, and {false, true, true} means excluded and with an error.
struct SideMarks {
  bool toCreate = false;
  bool status = false;
  bool error = false;
};

// Each test gets fresh lists and a fresh task whose merged tree is base with alpha and omega,
// alpha with beta and gamma, and gamma with delta. The host window, font and image strips are
// shared by the whole suite. The drawing routines are called directly with a hand-made request, so
// no test depends on when Windows paints.
class ListsTest : public testing::Test {
 public:
  static void SetUpTestSuite() {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = HostProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "DxListHost";
    RegisterClassA(&wc);
    host_ = CreateWindowA("DxListHost", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                          0, 0, 500, 300, nullptr, nullptr, wc.hInstance,
                          nullptr);
    ASSERT_NE(host_, nullptr);
    // The list class has to be registered before MakeList can create a window of it.
    ASSERT_EQ(RegisterSuperListbox(host_), ResultOk);
    DisplayFontDesc = {};
    // A negative height asks for the height of the characters themselves, without the font's
    // internal leading.
    DisplayFontDesc.lfHeight = -11;
    lstrcpynA(DisplayFontDesc.lfFaceName, "MS Sans Serif",
              sizeof DisplayFontDesc.lfFaceName);
    ASSERT_TRUE(RebuildDisplayFont());
    ASSERT_TRUE(LoadListImageStrips());
    // Item heights come from the font and the image cells, so measuring waits until both are
    // loaded.
    MeasureListItems();
    MeasureFileColumns();
  }
  static void TearDownTestSuite() {
    FreeImageStrips();
    DestroyWindow(host_);
  }

  // Builds the lists, the task with its base directory, the host's information block and the
  // merged tree, in that order, as each step uses handles from those before it.
  void SetUp() override {
    dirList_ = MakeList(DirListBoxId);
    fileList_ = MakeList(FileListBoxId);
    SetListItemHeights(dirList_, fileList_);
    ASSERT_EQ(AllocGlobalMemory(nullptr, "test", sizeof(TaskRecord), &task_),
              ResultOk);
    TaskRecord* task = LockTask();
    ASSERT_EQ(ResetSubDirs(nullptr, task), ResultOk);
    // ResetSubDirs leaves the base sub-directory's handle in the task; the tree below is hung on
    // it.
    base_ = task->BaseSubDir;
    UnlockGlobalMemory(nullptr, "test", task_);
    ASSERT_EQ(AllocGlobalMemory(nullptr, "test", sizeof(TaskWndInfoHead),
                                &windows_.info),
              ResultOk);
    TaskWndInfoHead* head = nullptr;
    LockGlobalMemory(nullptr, "test", windows_.info, &head);
    // This is how the drawing code gets from the host window to the task, for instance to see that
    // the task is disabled.
    head->Task = task_;
    UnlockGlobalMemory(nullptr, "test", windows_.info);
    windows_.host = host_;
    SetTaskWindows(&windows_);

    // Inserted out of order: the lists must show the tree's own order.
    omega_ = AddDir(base_, "OMEGA", 0);
    alpha_ = AddDir(base_, "ALPHA", 0);
    // The same name on the other side joins the existing record, so the directory list shows alpha
    // once. Beta and omega are in tree 1 alone, gamma and delta in tree 2 alone.
    AddDir(base_, "ALPHA", 1);
    gamma_ = AddDir(alpha_, "GAMMA", 1);
    beta_ = AddDir(alpha_, "BETA", 0);
    delta_ = AddDir(gamma_, "DELTA", 1);
    // ZETA.TXT and MID.C exist in both trees, ALPHA.DOC in tree 1 alone. MID.C is recorded for
    // tree 2 first, so the order of the sides is tested too.
    AddFile(alpha_, "ZETA.TXT", 0, PackDate(1995, 4, 2, 10, 30));
    AddFile(alpha_, "ZETA.TXT", 1, PackDate(1996, 5, 1, 9, 8));
    AddFile(alpha_, "ALPHA.DOC", 0, PackDate(1994, 3, 1, 12, 0));
    AddFile(alpha_, "MID.C", 1, PackDate(1996, 1, 2, 3, 4));
    AddFile(alpha_, "MID.C", 0, PackDate(1996, 7, 8, 9, 10));
    // With RunNone the directory list would say that there is no data yet instead of showing
    // names.
    RunOutcome = RunPreviewed;
    posted.clear();
  }

  void TearDown() override {
    // RunOutcome is a global that tests change, so it is put back for whatever runs next.
    RunOutcome = RunNone;
    DestroyWindow(dirList_);
    DestroyWindow(fileList_);
    // windows_ is a member of the fixture and dies with it, so the program must not keep its
    // address.
    SetTaskWindows(nullptr);
    TaskRecord* task = LockTask();
    // The tree is reached through the task record, so it is cleared while that record still
    // exists.
    EXPECT_EQ(ClearSubDirList(nullptr, task), ResultOk);
    UnlockGlobalMemory(nullptr, "test", task_);
    FreeGlobalMemory(nullptr, task_);
    FreeGlobalMemory(nullptr, windows_.info);
    DeleteFileStruct(nullptr);
  }

  // Packs a date as FAT does: the date in the high word with years counted from 1980, the time in
  // the low word with its seconds left at 0. For 2 April 1995, 10:30, the date is 15 << 9 | 4 << 5
  // | 2 = 0x1E82 and the time is 10 << 11 | 30 << 5 = 0x53C0, giving 0x1E8253C0.
  static PackedDateTime PackDate(int year, int month, int day, int hour,
                                 int minute) {
    const unsigned date = ((year - 1980) << 9) | (month << 5) | day;
    const unsigned time = (hour << 11) | (minute << 5);
    return (static_cast<PackedDateTime>(date) << 16) | time;
  }

  // For a child window the menu argument carries the control's number, which the list later
  // reports to its parent.
  HWND MakeList(int id) {
    return CreateWindowA(kSuperListboxClass, "", kTaskListStyle, 0, 0, 240,
                         200, host_,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                         GetModuleHandleA(nullptr), nullptr);
  }

  // The caller must unlock task_ when it is done with the pointer.
  TaskRecord* LockTask() {
    TaskRecord* task = nullptr;
    EXPECT_EQ(LockGlobalMemory(nullptr, "test", task_, &task), ResultOk);
    return task;
  }

  // Lists show full names; here each is the 8.3 name in lower case.
  static void Name(DirEntry* entry, const char* name) {
    // lstrcpynA cuts a name that is too long and always ends it with a zero, so the fixed buffers
    // cannot overrun.
    lstrcpynA(entry->ShortName, name, sizeof entry->ShortName);
    lstrcpynA(entry->FullName, name, sizeof entry->FullName);
    CharLowerA(entry->FullName);
  }

  // Records the directory on `side` under `parent`; its handle.
  MemHandle AddDir(MemHandle parent, const char* name, int side) {
    DirEntry entry = {};
    Name(&entry, name);
    entry.Attr = AttrDirectory;
    SubDirRecord* record = nullptr;
    LockGlobalMemory(nullptr, "test", parent, &record);
    EXPECT_EQ(InsertIntoSubDirList(nullptr, parent, record, &entry, side,
                                   nullptr),
              ResultOk);
    // Read after the insertion, because the new directory may have become the first child.
    MemHandle child = record->FirstChild;
    UnlockGlobalMemory(nullptr, "test", parent);
    // The record's name comes from the lower-case full name, so the upper-case argument is lowered
    // before the comparison.
    std::string lower = name;
    CharLowerBuffA(lower.data(), static_cast<DWORD>(lower.size()));
    while (child != 0) {
      SubDirRecord* found = nullptr;
      LockGlobalMemory(nullptr, "test", child, &found);
      const bool match = lower == found->SubDirName;
      // The next sibling is copied before unlocking, as the record must not be read afterwards.
      const MemHandle next = found->NextSibling;
      UnlockGlobalMemory(nullptr, "test", child);
      if (match) return child;
      child = next;
    }
    ADD_FAILURE() << name << " not in the tree";
    return 0;
  }

  // Every file gets the size 10, so the two sides of a file differ by date and never by size.
  void AddFile(MemHandle subDir, const char* name, int side,
               PackedDateTime time) {
    DirEntry entry = {};
    Name(&entry, name);
    entry.Time = time;
    entry.Size = 10;
    SubDirRecord* record = nullptr;
    LockGlobalMemory(nullptr, "test", subDir, &record);
    EXPECT_EQ(InsertIntoFileList(nullptr, record, &entry, side, nullptr),
              ResultOk);
    UnlockGlobalMemory(nullptr, "test", subDir);
  }

  // Runs `change` on the record while it is locked; the pointer it is given must not be kept
  // beyond the call.
  template <class Change>
  void ChangeDir(MemHandle handle, Change change) {
    SubDirRecord* record = nullptr;
    ASSERT_EQ(LockGlobalMemory(nullptr, "test", handle, &record), ResultOk);
    change(record);
    UnlockGlobalMemory(nullptr, "test", handle);
  }

  // The file of that 8.3 name in the sub-directory's list, 0 if none.
  FileIndex FindFile(MemHandle subDir, const char* name) {
    SubDirRecord* record = nullptr;
    LockGlobalMemory(nullptr, "test", subDir, &record);
    // The list is followed from file to file by index, and what is needed from a record is copied
    // before it is unlocked.
    FileIndex index = record->FileList;
    UnlockGlobalMemory(nullptr, "test", subDir);
    while (index != NoFileIndex) {
      FileRecord* file = nullptr;
      LockFileStruct(nullptr, "test", index, &file);
      const bool match = lstrcmpA(file->FileName, name) == 0;
      const FileIndex next = file->NextFile;
      UnlockFileStruct(nullptr, "test");
      if (match) return index;
      index = next;
    }
    ADD_FAILURE() << name << " not in the list";
    return 0;
  }

  std::string DirName(MemHandle handle) {
    SubDirRecord* record = nullptr;
    LockGlobalMemory(nullptr, "test", handle, &record);
    // A handle that yields no record gives "?", so a bad list entry appears as a wrong name and
    // not as a crash.
    std::string name = record != nullptr ? record->SubDirName : "?";
    UnlockGlobalMemory(nullptr, "test", handle);
    return name;
  }

  int Level(MemHandle handle) {
    SubDirRecord* record = nullptr;
    LockGlobalMemory(nullptr, "test", handle, &record);
    // The level is 0 for the base in the places worked out by DirPlaces; -1 stands for a record
    // that could not be had.
    const int level = record != nullptr ? record->SubDirLevel : -1;
    UnlockGlobalMemory(nullptr, "test", handle);
    return level;
  }

  // Reads the values back through the list's own messages, the way other code sees them.
  static std::vector<ULONG_PTR> Items(HWND list) {
    std::vector<ULONG_PTR> items;
    const LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      items.push_back(
          static_cast<ULONG_PTR>(SendMessageA(list, LB_GETITEMDATA, i, 0)));
    }
    return items;
  }

  // Fills the structure that Windows passes with WM_DRAWITEM. The item's rectangle starts at the
  // canvas's corner and is 400 wide, the same width as the canvases the tests draw on.
  static DRAWITEMSTRUCT Request(HWND list, int height, UINT position,
                                ULONG_PTR value, HDC dc,
                                UINT action = ODA_DRAWENTIRE,
                                UINT state = 0) {
    DRAWITEMSTRUCT item = {};
    item.CtlType = ODT_LISTBOX;
    item.CtlID = static_cast<UINT>(GetDlgCtrlID(list));
    item.itemID = position;
    item.itemAction = action;
    item.itemState = state;
    item.hwndItem = list;
    item.hDC = dc;
    item.rcItem = {0, 0, 400, height};
    item.itemData = value;
    return item;
  }

  Result DrawDir(Canvas& canvas, MemHandle handle, UINT action = ODA_DRAWENTIRE,
                 UINT state = 0) {
    const DRAWITEMSTRUCT item =
        Request(dirList_, DirItemHeight, 0, handle, canvas.dc(), action, state);
    return HierDrawDisplayDirItem(host_, &item);
  }

  // `position` is the line's place in the list. It matters for a disabled task, where the first
  // line is drawn differently from the rest.
  Result DrawFile(Canvas& canvas, ULONG_PTR value, UINT position = 0,
                  UINT action = ODA_DRAWENTIRE, UINT state = 0) {
    const DRAWITEMSTRUCT item = Request(fileList_, FileItemHeight, position,
                                        value, canvas.dc(), action, state);
    return HierDrawDisplayFileItem(host_, &item);
  }

  // Where a directory item of that level puts its image and text.
  struct DirGeometry {
    int imageX, imageY, textX, textY, connectorX, middle;
  };
  // Works out the expected layout apart from the drawing code. With images 16 wide, level 1 has
  // its image at 22 + 3 = 25, its text at 43 and its connector at 25 - 8 - 6 = 11. That is the
  // middle of the level 0 image, which starts at 3, so a connector runs below the parent's folder.
  static DirGeometry DirPlaces(int level) {
    const int half = DirItemHeight / 2;
    const int imageX = (DirImageWidth + 6) * level + 3;
    return {imageX, half - DirImageHeight / 2, imageX + DirImageWidth + 2,
            half - FontHeight / 2, imageX - DirImageWidth / 2 - 6, half};
  }

  void SetDisabled(bool disabled) {
    TaskRecord* task = LockTask();
    task->TaskDisabled = disabled ? 1 : 0;
    UnlockGlobalMemory(nullptr, "test", task_);
  }

  // Static because the suite's set-up makes the window once, before any fixture object exists.
  static HWND host_;
  HostTaskWindows windows_;
  HWND dirList_ = nullptr;
  HWND fileList_ = nullptr;
  MemHandle task_ = 0;
  MemHandle base_ = 0, alpha_ = 0, beta_ = 0, gamma_ = 0, delta_ = 0,
            omega_ = 0;
};

HWND ListsTest::host_ = nullptr;

// ---------------------------------------------------------------------------
// Image strips
// ---------------------------------------------------------------------------

TEST_F(ListsTest, StripsTakeTheirKeyColoursAndCells) {
  struct Case {
    const ImageStrip* strip;
    int cellWidth, cellHeight, columns;
  };
  for (const Case& c : {Case{&DirImageStrip, 16, 13, 16},
                        Case{&FileImageStrip, 18, 14, 6}}) {
    SCOPED_TRACE(c.strip->BitmapNumber);
    EXPECT_EQ(c.strip->CellWidth, c.cellWidth);
    EXPECT_EQ(c.strip->CellHeight, c.cellHeight);
    EXPECT_EQ(c.strip->Columns, c.columns);
    EXPECT_EQ(c.strip->Rows, 2);
    // Every cell's corner: row 0 on the highlight, row 1 on the window.
    for (int column = 0; column < c.columns; ++column) {
      const int x = column * c.cellWidth;
      // The two rows hold the same images for a highlighted and a plain line. A cell's corner lies
      // outside its picture, so it shows the background colour.
      EXPECT_EQ(GetPixel(c.strip->Dc, x, 0), HighlightColour()) << column;
      EXPECT_EQ(GetPixel(c.strip->Dc, x, c.cellHeight), WindowColour())
          << column;
      // The last pixel of the cell in row 1; for the first directory image that is (15, 25).
      EXPECT_EQ(GetPixel(c.strip->Dc, x + c.cellWidth - 1, 2 * c.cellHeight - 1),
                WindowColour())
          << column;
    }
  }
}

TEST_F(ListsTest, ReloadingAStripFreesTheBitmapItReplaces) {
  ImageStrip strip = {};
  ASSERT_EQ(LoadImageStrip(&strip, RGB(10, 20, 30), IDB_DIR_IMAGES, 2, 16), 1);
  const HBITMAP first = strip.Bitmap;
  ASSERT_EQ(LoadImageStrip(&strip, RGB(200, 100, 50), IDB_DIR_IMAGES, 2, 16),
            1);
  // GetObjectType gives 0 for a handle that no longer names an object.
  EXPECT_EQ(GetObjectType(first), 0u) << "the old colours' bitmap leaked";
  EXPECT_EQ(GetObjectType(strip.Bitmap), static_cast<DWORD>(OBJ_BITMAP));
  EXPECT_EQ(strip.CellWidth, 16);
  EXPECT_EQ(strip.CellHeight, 13);
  EXPECT_EQ(GetPixel(strip.Dc, 0, 25), RGB(200, 100, 50));

  // A bitmap that is not there fails and leaves the strip as it was.
  const HBITMAP kept = strip.Bitmap;
  EXPECT_EQ(LoadImageStrip(&strip, RGB(1, 1, 1), 299, 2, 16), 0);
  EXPECT_EQ(strip.Bitmap, kept);
  EXPECT_EQ(GetPixel(strip.Dc, 0, 25), RGB(200, 100, 50));

  // Freeing the strip clears its Dc member, so the handle is copied first to check that the
  // context itself is gone.
  HDC dc = strip.Dc;
  FreeImageStrip(&strip);
  EXPECT_EQ(GetObjectType(kept), 0u);
  EXPECT_EQ(GetObjectType(dc), 0u);
  EXPECT_EQ(strip.Dc, nullptr);
}

// ---------------------------------------------------------------------------
// The list class
// ---------------------------------------------------------------------------

TEST_F(ListsTest, EnterActsAsDoubleClickAndRightClickLeavesTheSelection) {
  MemHandle base = 0;
  ASSERT_EQ(FillDirListBox(host_, task_, dirList_, &base), ResultOk);
  SendMessageA(dirList_, LB_SETCURSEL, 0, 0);

  // The character is sent and handled at once, but the list posts to its parent, so Pump is needed
  // before `posted` can be judged.
  SendMessageA(dirList_, WM_CHAR, 'a', 0);
  Pump();
  EXPECT_TRUE(posted.empty()) << "a typed letter reached the parent";

  SendMessageA(dirList_, WM_CHAR, VK_RETURN, 0);
  Pump();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].message, static_cast<UINT>(WM_COMMAND));
  EXPECT_EQ(LOWORD(posted[0].wParam), DirListBoxId);
  EXPECT_EQ(HIWORD(posted[0].wParam), LBN_DBLCLK);
  EXPECT_EQ(posted[0].lParam, reinterpret_cast<LPARAM>(dirList_));

  posted.clear();
  const int y = DirItemHeight * 2 + DirItemHeight / 2;  // on the third line
  SendMessageA(dirList_, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(7, y));
  Pump();
  EXPECT_EQ(SendMessageA(dirList_, LB_GETCURSEL, 0, 0), 0);
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].message, ListPopupRequest);
  EXPECT_EQ(posted[0].wParam, static_cast<WPARAM>(DirListBoxId));
  // The popup request carries screen coordinates. They are read back as signed words, since a
  // window can lie left of or above the main screen's origin.
  POINT screen = {7, y};
  ClientToScreen(dirList_, &screen);
  EXPECT_EQ(static_cast<short>(LOWORD(posted[0].lParam)), screen.x);
  EXPECT_EQ(static_cast<short>(HIWORD(posted[0].lParam)), screen.y);

  // The left button still selects, so the right one was really kept off.
  SendMessageA(dirList_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(7, y));
  // A list box captures the mouse on the button's press, so the release is sent as well to end the
  // click.
  SendMessageA(dirList_, WM_LBUTTONUP, 0, MAKELPARAM(7, y));
  EXPECT_EQ(SendMessageA(dirList_, LB_GETCURSEL, 0, 0), 2);
}

TEST_F(ListsTest, ListKeepsTheValuesOfItsLinesBesideIt) {
  // 0xFFFFFFFF is also the value of the No files line, so it has to be stored and returned like
  // any other.
  const std::uint32_t first[] = {7, 0xFFFFFFFFu, 3};
  ASSERT_TRUE(AppendListValues(fileList_, first, 3));
  const std::uint32_t more[] = {42};
  ASSERT_TRUE(AppendListValues(fileList_, more, 1));
  // The last parameter is the line's value, not a text. Four lines are there already, so the new
  // one gets index 4.
  EXPECT_EQ(SendMessageA(fileList_, LB_ADDSTRING, 0, 9), 4);
  const std::vector<ULONG_PTR> expected = {7, 0xFFFFFFFFu, 3, 42, 9};
  EXPECT_EQ(Items(fileList_), expected);
  EXPECT_EQ(ListValue(fileList_, 3), 42u);
  // Index 5 is one past the end. The message reports LB_ERR, while ListValue gives 0, which
  // callers cannot tell from a stored 0.
  EXPECT_EQ(SendMessageA(fileList_, LB_GETITEMDATA, 5, 0), LB_ERR);
  EXPECT_EQ(ListValue(fileList_, 5), 0u);

  // The selection and the view work on the lines as on any list.
  EXPECT_EQ(SendMessageA(fileList_, LB_SETCURSEL, 4, 0), 4);
  EXPECT_EQ(SendMessageA(fileList_, LB_GETCURSEL, 0, 0), 4);

  // A reset has to drop the stored values together with the lines, otherwise 42 would not be found
  // at index 0 afterwards.
  SendMessageA(fileList_, LB_RESETCONTENT, 0, 0);
  EXPECT_TRUE(Items(fileList_).empty());
  EXPECT_EQ(ListValue(fileList_, 0), 0u);
  ASSERT_TRUE(AppendListValues(fileList_, more, 1));
  EXPECT_EQ(Items(fileList_), std::vector<ULONG_PTR>{42});
}

TEST_F(ListsTest, ItemHeightsFollowTheFont) {
  EXPECT_GT(FontHeight, 0);
  // The taller of text and image decides; the 2 extra pixels leave one above and one below for the
  // selection's frame.
  EXPECT_EQ(DirItemHeight, std::max(FontHeight, 13) + 2);
  EXPECT_EQ(FileItemHeight, std::max(FontHeight, 14) + 2);
  EXPECT_EQ(SendMessageA(dirList_, LB_GETITEMHEIGHT, 0, 0), DirItemHeight);
  EXPECT_EQ(SendMessageA(fileList_, LB_GETITEMHEIGHT, 0, 0), FileItemHeight);
  // The columns leave each text its sample's width and two blanks.
  EXPECT_LT(NameColumnX, Date1ColumnX);
  EXPECT_GT(DateWidth, 0);
  EXPECT_GT(ImageColumnX, Date1ColumnX + DateWidth);
  EXPECT_GT(Date2ColumnX, ImageColumnX + FileImageWidth);
}

// ---------------------------------------------------------------------------
// Directory list
// ---------------------------------------------------------------------------

TEST_F(ListsTest, DirectoryListIsThePreOrderOfTheTree) {
  MemHandle base = 0;
  ASSERT_EQ(FillDirListBox(host_, task_, dirList_, &base), ResultOk);
  EXPECT_EQ(base, base_);
  std::vector<std::string> names;
  // The items are handles of sub-directory records, turned into names here so that a failure is
  // readable.
  for (ULONG_PTR item : Items(dirList_)) {
    names.push_back(DirName(static_cast<MemHandle>(item)));
  }
  // A directory is followed by its whole subtree before its next sibling, so omega comes after
  // delta. The base has an empty name.
  const std::vector<std::string> expected = {"",      "alpha", "beta",
                                             "gamma", "delta", "omega"};
  EXPECT_EQ(names, expected);
}

TEST_F(ListsTest, FolderHalvesShowEachTreesState) {
  struct Case {
    const char* what;
    SideMarks tree1, tree2;
    COLORREF upperLeft, lowerRight;
    bool greyed;
  };
  const Case cases[] = {
      {"there in both", {}, {}, kGreen, kGreen, false},
      {"to be created in tree 2", {}, {true}, kGreen, kYellow, false},
      {"excluded in both", {false, true}, {false, true}, kGrey, kGrey, true},
      {"to create wins over exclusion, exclusion over error",
       {true, true},
       {false, true, true},
       kYellow,
       kGrey,
       false},
      {"cannot be created in tree 1", {false, false, true}, {}, kRed, kGreen,
       false},
      {"cannot be created in either", {false, false, true},
       {false, false, true}, kRed, kRed, false},
      {"created in both", {true}, {true}, kYellow, kYellow, false},
  };
  const DirGeometry at = DirPlaces(Level(omega_));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All three marks are written for both sides, so a case keeps nothing from the one before it.
    ChangeDir(omega_, [&](SubDirRecord* r) {
      const SideMarks marks[2] = {c.tree1, c.tree2};
      for (int side = 0; side < 2; ++side) {
        r->SubDirToCreate[side] = marks[side].toCreate;
        r->SubDirStatus[side] = marks[side].status ? 2 : 0;
        r->SubDirError[side] = marks[side].error;
      }
    });
    Canvas canvas(400, DirItemHeight);
    ASSERT_EQ(DrawDir(canvas, omega_), ResultOk);
    // The folder is split diagonally: the first pixel lies in tree 1's upper left half, the second
    // in tree 2's lower right half.
    EXPECT_EQ(canvas.At(at.imageX + 3, at.imageY + 5), c.upperLeft);
    EXPECT_EQ(canvas.At(at.imageX + 12, at.imageY + 10), c.lowerRight);
    EXPECT_TRUE(canvas.ShowsText(at.textX, at.textY, "omega",
                                 c.greyed ? kGreyedText : TextColour(),
                                 WindowColour()));
  }
}

TEST_F(ListsTest, DirectoryTextsBeforeARunAfterAnErrorAndWhenDisabled) {
  struct Case {
    const char* what;
    std::int16_t outcome;
    bool disabled;
    // A pointer to the member lets the table name a directory whose handle the fixture holds;
    // `this->*c.item` fetches it.
    MemHandle ListsTest::*item;
    const char* text;  // nullptr: nothing drawn
    bool greyFolder;
  };
  const Case cases[] = {
      {"before any run", RunNone, false, &ListsTest::base_, "No data yet",
       true},
      {"after an error", RunFailed, false, &ListsTest::gamma_,
       "No data: error", true},
      {"after a preview", RunPreviewed, false, &ListsTest::base_, "[base]",
       false},
      {"after a cancelled run", RunCancelled, false, &ListsTest::gamma_,
       "gamma", false},
      {"disabled task", RunReconciled, true, &ListsTest::base_,
       "Task disabled", true},
      {"disabled task, lower line", RunReconciled, true, &ListsTest::gamma_,
       nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunOutcome = c.outcome;
    SetDisabled(c.disabled);
    const MemHandle handle = this->*c.item;
    Canvas canvas(400, DirItemHeight);
    ASSERT_EQ(DrawDir(canvas, handle), ResultOk);
    if (c.text == nullptr) {
      // A disabled task shows its text on the base's line alone. The other lines still return
      // ResultOk but must leave the canvas as it was.
      EXPECT_TRUE(canvas.AllOf(0, 0, canvas.width(), canvas.height(),
                               kUntouched));
      continue;
    }
    const DirGeometry at = DirPlaces(Level(handle));
    // Without usable data both halves of the folder are grey, whatever the record says.
    const COLORREF folder = c.greyFolder ? kGrey : kGreen;
    EXPECT_EQ(canvas.At(at.imageX + 3, at.imageY + 5), folder);
    EXPECT_EQ(canvas.At(at.imageX + 12, at.imageY + 10), folder);
    EXPECT_TRUE(canvas.ShowsText(at.textX, at.textY, c.text,
                                 c.greyFolder ? kGreyedText : TextColour(),
                                 WindowColour()));
  }
}

TEST_F(ListsTest, TreeLinesJoinEachDirectoryToItsParent) {
  // How far a connector goes down an item: to the middle for a last child, right through when a
  // later sibling follows below.
  enum Line { None, UpperHalf, Full };
  struct Case {
    MemHandle ListsTest::*item;
    Line level1, level2, level3;  // the connector column of each level
  };
  const Case cases[] = {
      // alpha has a later sibling (omega): its line runs through its subtree.
      {&ListsTest::alpha_, Full, None, None},
      {&ListsTest::beta_, Full, Full, None},
      {&ListsTest::gamma_, Full, UpperHalf, None},
      {&ListsTest::delta_, Full, None, UpperHalf},
      {&ListsTest::omega_, UpperHalf, None, None},
  };
  for (const Case& c : cases) {
    const MemHandle handle = this->*c.item;
    SCOPED_TRACE(DirName(handle));
    Canvas canvas(400, DirItemHeight);
    // Painted like the list's background, so that a pixel in the text colour can come from a line.
    canvas.Fill(WindowColour());
    ASSERT_EQ(DrawDir(canvas, handle), ResultOk);
    const Line lines[] = {c.level1, c.level2, c.level3};
    for (int level = 1; level <= 3; ++level) {
      const int x = DirPlaces(level).connectorX;
      // The top and bottom pixels are enough to tell the three kinds apart. For delta, level 1
      // runs through because omega follows alpha, level 2 is empty because gamma is a last child,
      // and level 3 stops halfway.
      const bool top = canvas.At(x, 0) == TextColour();
      const bool bottom = canvas.At(x, canvas.height() - 1) == TextColour();
      const Line seen = top ? (bottom ? Full : UpperHalf) : None;
      EXPECT_EQ(seen, lines[level - 1]) << "level " << level;
    }
    const DirGeometry own = DirPlaces(Level(handle));
    // A point to the right of the connector at half height, on the short line that leads to the
    // folder.
    EXPECT_EQ(canvas.At(own.connectorX + 5, own.middle), TextColour())
        << "no branch towards the folder";
  }
}

TEST_F(ListsTest, SelectionAndFocusColourTheItem) {
  struct Case {
    const char* what;
    UINT action, state;
    COLORREF frame, inner, imageBack;
  };
  const COLORREF window = WindowColour();
  const COLORREF highlight = HighlightColour();
  // Selection draws the frame and focus fills the inside. A pure focus change must repaint the
  // inside and leave the frame alone, hence kUntouched.
  const Case cases[] = {
      {"plain", ODA_DRAWENTIRE, 0, window, window, window},
      {"selected in a list without the focus", ODA_DRAWENTIRE, ODS_SELECTED,
       highlight, window, window},
      {"selected with the focus", ODA_SELECT, ODS_SELECTED | ODS_FOCUS,
       highlight, highlight, highlight},
      {"focus change only", ODA_FOCUS, ODS_FOCUS, kUntouched, highlight,
       highlight},
  };
  const DirGeometry at = DirPlaces(Level(beta_));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Canvas canvas(400, DirItemHeight);
    ASSERT_EQ(DrawDir(canvas, beta_, c.action, c.state), ResultOk);
    // The frame's left edge is 3 pixels before the image, the inside starts at 2, and the image's
    // corner shows which row of the strip was used.
    EXPECT_EQ(canvas.At(at.imageX - 3, at.middle), c.frame);
    EXPECT_EQ(canvas.At(at.imageX - 2, at.middle), c.inner);
    EXPECT_EQ(canvas.At(at.imageX, at.imageY), c.imageBack);
    const bool focus = (c.state & ODS_FOCUS) != 0;
    EXPECT_TRUE(canvas.ShowsText(
        at.textX, at.textY, "beta",
        focus ? GetSysColor(COLOR_HIGHLIGHTTEXT) : TextColour(), c.inner));
  }
}

// ---------------------------------------------------------------------------
// File list
// ---------------------------------------------------------------------------

TEST_F(ListsTest, FileListHoldsTheFilesInNameOrderOrOneNoFilesLine) {
  ASSERT_EQ(FillFileListBox(host_, fileList_, alpha_), ResultOk);
  std::vector<std::string> names;
  for (ULONG_PTR item : Items(fileList_)) {
    FileRecord* file = nullptr;
    ASSERT_EQ(LockFileStruct(nullptr, "test", static_cast<FileIndex>(item),
                             &file),
              ResultOk);
    names.push_back(file->FileName);
    UnlockFileStruct(nullptr, "test");
  }
  const std::vector<std::string> expected = {"ALPHA.DOC", "MID.C",
                                             "ZETA.TXT"};
  EXPECT_EQ(names, expected);

  // The lists are emptied first, so the count of 1 below comes from this fill alone.
  EmptyLists(dirList_, fileList_);
  ASSERT_EQ(FillFileListBox(host_, fileList_, beta_), ResultOk);
  const std::vector<ULONG_PTR> items = Items(fileList_);
  ASSERT_EQ(items.size(), 1u);
  // A directory without files still gets one line, whose value is no file index and makes the
  // drawing code show the No files text.
  EXPECT_EQ(items[0], static_cast<ULONG_PTR>(0xFFFFFFFFu));

  Canvas canvas(400, FileItemHeight);
  ASSERT_EQ(DrawFile(canvas, items[0]), ResultOk);
  const int half = FileItemHeight / 2;
  EXPECT_TRUE(canvas.ShowsText(NameColumnX, half - FontHeight / 2, "No files",
                               TextColour(), WindowColour()));
  const int imageTop = half - FileImageHeight / 2;
  EXPECT_TRUE(canvas.AllOf(ImageColumnX, imageTop,
                           ImageColumnX + FileImageWidth,
                           imageTop + FileImageHeight, WindowColour()))
      << "the No files line has no image";
}

TEST_F(ListsTest, FileLineShowsTheDecisionDatesAndGreyText) {
  // Where the six images differ, in cell pixels: the shaft's middle, the
  // tip of a left head, the tip of a right head, the top edge.
  struct Look {
    COLORREF middle;
    bool leftHead, rightHead, top;
  };
  struct Case {
    const char* what;
    const char* file;
    // 1 stands for newer in tree 1, 2 for present in tree 1 alone, -1 for newer in tree 2 and 0
    // for equal.
    std::int8_t direction;
    std::uint8_t exclusion, error, userDecision;
    Look look;
    bool greyed;
  };
  const Case cases[] = {
      {"up to date", "MID.C", 0, 0, 0, 0, {kGreen, true, true, false}, false},
      {"newer in tree 1", "MID.C", 1, 0, 0, 0, {kYellow, false, true, false},
       false},
      {"copy to tree 2", "ALPHA.DOC", 2, 0, 0, 0,
       {kYellow, false, true, false}, false},
      {"newer in tree 2", "MID.C", -1, 0, 0, 0, {kYellow, true, false, false},
       false},
      {"excluded by date", "MID.C", 1, 1, 0, 0, {kGrey, true, true, false},
       true},
      {"declined by the user", "MID.C", 1, 0, 0, 1, {kRed, true, true, false},
       false},
      {"update error while also excluded", "MID.C", 1, 1, 3, 0,
       {kRed, true, true, true}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const FileIndex index = FindFile(alpha_, c.file);
    FileRecord* file = nullptr;
    ASSERT_EQ(LockFileStruct(nullptr, "test", index, &file), ResultOk);
    // The four fields decide the image, so each case sets them all. An error outranks an
    // exclusion, and an exclusion outranks the direction.
    file->Direction = c.direction;
    file->Exclusion = c.exclusion;
    file->FileError = c.error;
    file->UserDecision = c.userDecision;
    // Dates and name are copied while the record is locked, because drawing locks it again by its
    // index.
    const PackedDateTime times[2] = {file->FileTime[0], file->FileTime[1]};
    std::string name = file->FileName;
    UnlockFileStruct(nullptr, "test");

    Canvas canvas(400, FileItemHeight);
    ASSERT_EQ(DrawFile(canvas, index), ResultOk);
    const int half = FileItemHeight / 2;
    const int x = ImageColumnX;
    const int y = half - FileImageHeight / 2;
    const COLORREF back = WindowColour();
    EXPECT_EQ(canvas.At(x + 9, y + 6), c.look.middle);
    EXPECT_EQ(canvas.At(x + 4, y + 3) != back, c.look.leftHead);
    EXPECT_EQ(canvas.At(x + 13, y + 3) != back, c.look.rightHead);
    EXPECT_EQ(canvas.At(x + 9, y + 2) != back, c.look.top);

    const COLORREF text = c.greyed ? kGreyedText : TextColour();
    const int textTop = half - FontHeight / 2;
    // The record's FileName is the upper-case short name, but the list shows the lower-case full
    // name.
    CharLowerBuffA(name.data(), static_cast<DWORD>(name.size()));
    EXPECT_TRUE(canvas.ShowsText(NameColumnX, textTop, name, text, back));
    const int columns[2] = {Date1ColumnX, Date2ColumnX};
    for (int side = 0; side < 2; ++side) {
      char date[32] = "";
      FormatShortDateTime(date, sizeof date, times[side]);
      // A time of 0 means the file is not in that tree, as with ALPHA.DOC in tree 2. Its column
      // must then be blank, checked without the top and bottom lines that belong to the frame.
      if (times[side] == 0) {
        EXPECT_TRUE(canvas.AllOf(columns[side], 1, columns[side] + DateWidth,
                                 FileItemHeight - 1, back))
            << "a date for tree " << side + 1 << " where the file is not";
      } else {
        EXPECT_TRUE(canvas.ShowsText(columns[side], textTop, date, text, back))
            << "tree " << side + 1 << " " << date;
      }
    }
  }
}

TEST_F(ListsTest, FocusedFileLineIsHighlighted) {
  const FileIndex index = FindFile(alpha_, "ZETA.TXT");
  Canvas canvas(400, FileItemHeight);
  ASSERT_EQ(DrawFile(canvas, index, 0, ODA_FOCUS, ODS_SELECTED | ODS_FOCUS),
            ResultOk);
  const int imageTop = FileItemHeight / 2 - FileImageHeight / 2;
  EXPECT_EQ(canvas.At(0, 0), kUntouched) << "a focus change redrew the frame";
  EXPECT_EQ(canvas.At(1, 1), HighlightColour());
  EXPECT_EQ(canvas.At(ImageColumnX, imageTop), HighlightColour());
  EXPECT_TRUE(canvas.ShowsText(NameColumnX,
                               FileItemHeight / 2 - FontHeight / 2, "zeta.txt",
                               GetSysColor(COLOR_HIGHLIGHTTEXT),
                               HighlightColour()));

  // Drawn over the same canvas, so the inside has to be painted back from the highlight to the
  // window colour while the frame is now added.
  ASSERT_EQ(DrawFile(canvas, index, 0, ODA_SELECT, ODS_SELECTED), ResultOk);
  EXPECT_EQ(canvas.At(0, 0), HighlightColour());
  EXPECT_EQ(canvas.At(1, 1), WindowColour());
}

TEST_F(ListsTest, DisabledTaskShowsOneEmptyFileLine) {
  SetDisabled(true);
  const FileIndex index = FindFile(alpha_, "MID.C");
  Canvas first(400, FileItemHeight);
  // The first line is cleared to the window colour although its value names a real file; the
  // second, at position 1, is not drawn at all.
  ASSERT_EQ(DrawFile(first, index, 0), ResultOk);
  EXPECT_TRUE(first.AllOf(0, 0, first.width(), first.height(), WindowColour()));
  Canvas second(400, FileItemHeight);
  ASSERT_EQ(DrawFile(second, index, 1), ResultOk);
  EXPECT_TRUE(second.AllOf(0, 0, second.width(), second.height(), kUntouched));
}

TEST_F(ListsTest, LockFaultsAreFatalWithTheirRefTags) {
  // Must exist before the faults are provoked, as it answers their message boxes and keeps the
  // texts.
  MessageResponder responder;
  Canvas canvas(400, FileItemHeight);
  // An index beyond the existing file records, and below a handle of 0, make the locks fail.
  EXPECT_EQ(DrawFile(canvas, FileStructCount() + 1), ResultFatal);
  EXPECT_EQ(FillFileListBox(host_, fileList_, 0), ResultFatal);
  ASSERT_EQ(responder.Messages().size(), 2u);
  // The number after the routine's name tells which of its checks failed, so both are compared as
  // one text.
  EXPECT_NE(responder.Messages()[0].text.find("HierDrawDisplayFileItem (3)"),
            std::string::npos);
  EXPECT_NE(responder.Messages()[1].text.find("FillFileListBox (1)"),
            std::string::npos);
}

}  // namespace
