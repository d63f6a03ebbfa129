/*
 * Builds a list class on top of the standard list box and holds the images, measurements and
 * colours that the directory and file lists share. RegisterSuperListbox copies the class values of
 * a sample list box and adds room for one pointer to the window bytes; SUPERLISTBOXWNDPROC answers
 * some messages itself and forwards the others. The line values of a list sit in a vector behind
 * that pointer, and AppendListValues keeps it in step with the line count the list box is told.
 * Registration has to come before the first list is made, because it sets valuesOffset and
 * standardListProc.
 */
#include "shell/superlist.h"

#include <windowsx.h>

#include <algorithm>
#include <new>
#include <vector>

#include "resources/resource.h"
#include "services/dialogs.h"

ImageStrip DirImageStrip = {};
ImageStrip FileImageStrip = {};

int FontHeight = 0;
int DirItemHeight = 10;
int FileItemHeight = 10;
int NameColumnX = 2;
int Date1ColumnX = 0;
int DateWidth = 0;
int ImageColumnX = 0;
int Date2ColumnX = 0;

namespace {

// The standard list box procedure every message we do not change goes to.
WNDPROC standardListProc = nullptr;

// The lines' values of a list, in the window bytes after the standard list
// box's own.
using ListValues = std::vector<std::uint32_t>;
int valuesOffset = 0;

// Null until the first AppendListValues on this list, as window bytes start out zeroed.
ListValues* ValuesOf(HWND list) {
  return reinterpret_cast<ListValues*>(
      GetWindowLongPtrA(list, valuesOffset));
}

constexpr char kNameSample[] = "wwwwwwww.www";
constexpr char kDateSample[] = "99/99/99 99:99";
constexpr char kGap[] = "  ";

int TextWidth(HDC dc, const char* text, int length) {
  SIZE size = {0, 0};
  GetTextExtentPoint32A(dc, text, length, &size);
  return size.cx;
}

// A screen context with DisplayFont selected, restored when it goes.
class DisplayFontContext {
 public:
  DisplayFontContext() : dc_(GetDC(nullptr)) {
    if (dc_ != nullptr && DisplayFont != nullptr) {
      old_ = SelectObject(dc_, DisplayFont);
    }
  }
  ~DisplayFontContext() {
    if (dc_ == nullptr) return;
    // The old font goes back in before the context is released; old_ is null when no font was
    // selected.
    if (old_ != nullptr) SelectObject(dc_, old_);
    ReleaseDC(nullptr, dc_);
  }
  DisplayFontContext(const DisplayFontContext&) = delete;
  DisplayFontContext& operator=(const DisplayFontContext&) = delete;
  HDC dc() const { return dc_; }

 private:
  HDC dc_;
  HGDIOBJ old_ = nullptr;
};

}  // namespace

Result RegisterSuperListbox(HWND frame) {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSA existing;
  // The first registration also set valuesOffset and standardListProc, and both still hold.
  if (GetClassInfoA(instance, kSuperListboxClass, &existing) &&
      existing.lpfnWndProc == SUPERLISTBOXWNDPROC) {
    return ResultOk;  // a second frame of the same program
  }
  HWND sample = CreateWindowA("LISTBOX", "", kTaskListStyle & ~WS_VISIBLE, 0,
                              0, 10, 10, frame, nullptr, instance, nullptr);
  if (sample == nullptr) return ResultFatal;
  WNDCLASSA wc = {};
  wc.style = static_cast<UINT>(GetClassLongPtrA(sample, GCL_STYLE));
  wc.cbClsExtra = static_cast<int>(GetClassLongPtrA(sample, GCL_CBCLSEXTRA));
  valuesOffset = static_cast<int>(GetClassLongPtrA(sample, GCL_CBWNDEXTRA));
  // The pointer follows the standard list box's own bytes: with 8 of those and a pointer of 8
  // bytes, the offset is 8 and the total 16.
  wc.cbWndExtra = valuesOffset + static_cast<int>(sizeof(ListValues*));
  wc.hIcon = reinterpret_cast<HICON>(GetClassLongPtrA(sample, GCLP_HICON));
  wc.hCursor =
      reinterpret_cast<HCURSOR>(GetClassLongPtrA(sample, GCLP_HCURSOR));
  wc.hbrBackground =
      reinterpret_cast<HBRUSH>(GetClassLongPtrA(sample, GCLP_HBRBACKGROUND));
  standardListProc =
      reinterpret_cast<WNDPROC>(GetClassLongPtrA(sample, GCLP_WNDPROC));
  DestroyWindow(sample);
  if (standardListProc == nullptr) return ResultFatal;
  wc.lpfnWndProc = SUPERLISTBOXWNDPROC;
  wc.hInstance = instance;
  wc.lpszMenuName = nullptr;
  wc.lpszClassName = kSuperListboxClass;
  return RegisterClassA(&wc) != 0 ? ResultOk : ResultFatal;
}

LRESULT CALLBACK SUPERLISTBOXWNDPROC(HWND list, UINT message, WPARAM wParam,
                                     LPARAM lParam) {
  switch (message) {
    case WM_CHAR:
      // Posted, so the key message is finished before the parent acts on the double click.
      if (wParam == VK_RETURN) {
        PostMessageA(GetParent(list), WM_COMMAND,
                     MAKEWPARAM(GetDlgCtrlID(list), LBN_DBLCLK),
                     reinterpret_cast<LPARAM>(list));
      }
      return 0;  // no search by typed letters
    case WM_RBUTTONDOWN: {
      // Left of the primary monitor the screen x is negative; it travels as 16 bits, and the task
      // window reads it back with its sign.
      POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ClientToScreen(list, &point);
      PostMessageA(GetParent(list), ListPopupRequest,
                   static_cast<WPARAM>(GetDlgCtrlID(list)),
                   MAKELPARAM(point.x, point.y));
      return 0;  // the selection stays where it is
    }
    case LB_GETITEMDATA: {
      const ListValues* values = ValuesOf(list);
      // An index of -1 becomes a huge WPARAM and is caught here like one past the end.
      if (values == nullptr || wParam >= values->size()) return LB_ERR;
      return static_cast<LRESULT>((*values)[wParam]);
    }
    // lParam carries the value itself, not a string, cut to 32 bits. The answer is the new line's
    // index: after the third add the count is 3 and the index 2.
    case LB_ADDSTRING: {
      const auto value = static_cast<std::uint32_t>(lParam);
      if (!AppendListValues(list, &value, 1)) return LB_ERRSPACE;
      return SendMessageA(list, LB_GETCOUNT, 0, 0) - 1;
    }
    case LB_RESETCONTENT:
      // The values go first, then the standard procedure resets its line count; the empty vector
      // stays for the next fill.
      if (ListValues* values = ValuesOf(list)) values->clear();
      break;
    // A window's last message, so nothing can ask for the values afterwards. The cleared pointer
    // keeps the standard procedure's call below from leaving a freed vector in reach.
    case WM_NCDESTROY:
      delete ValuesOf(list);
      SetWindowLongPtrA(list, valuesOffset, 0);
      break;
    default:
      break;
  }
  if (standardListProc == nullptr) {
    return DefWindowProcA(list, message, wParam, lParam);
  }
  return CallWindowProcA(standardListProc, list, message, wParam, lParam);
}

bool AppendListValues(HWND list, const std::uint32_t* values,
                      std::size_t count) {
  ListValues* kept = ValuesOf(list);
  if (kept == nullptr) {
    kept = new (std::nothrow) ListValues;
    if (kept == nullptr) return false;
    SetWindowLongPtrA(list, valuesOffset, reinterpret_cast<LONG_PTR>(kept));
  }
  const std::size_t before = kept->size();
  try {
    kept->insert(kept->end(), values, values + count);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // LB_SETCOUNT takes the new total, not the number added: 5 lines and 3 more are sent as 8. If
  // the list box refuses, the vector is cut back to 5 so that values and lines still match.
  if (SendMessageA(list, LB_SETCOUNT, kept->size(), 0) == LB_OKAY) return true;
  kept->resize(before);
  return false;
}

bool AddListLine(std::vector<std::uint32_t>* lines, std::uint32_t value) {
  try {
    lines->push_back(value);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

std::uint32_t ListValue(HWND list, UINT position) {
  const ListValues* values = ValuesOf(list);
  if (values == nullptr || position >= values->size()) return 0;
  return (*values)[position];
}

ListRedrawHold::ListRedrawHold(HWND list) : list_(list) {
  if (list_ != nullptr) SendMessageA(list_, WM_SETREDRAW, FALSE, 0);
}

ListRedrawHold::~ListRedrawHold() {
  if (list_ == nullptr) return;
  // Turning drawing on again does not repaint what changed meanwhile, so the whole list is
  // invalidated after it.
  SendMessageA(list_, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list_, nullptr, TRUE);
}

bool LoadListImageStrips() {
  const COLORREF window = GetSysColor(COLOR_WINDOW);
  const int dirs = LoadImageStrip(&DirImageStrip, window, IDB_DIR_IMAGES, 2,
                                  DirImageCount);
  const int files = LoadImageStrip(&FileImageStrip, window, IDB_FILE_IMAGES,
                                   2, FileImageCount);
  return dirs == 1 && files == 1;
}

void FreeImageStrips() {
  FreeImageStrip(&DirImageStrip);
  FreeImageStrip(&FileImageStrip);
}

void MeasureListItems() {
  DisplayFontContext context;
  if (context.dc() == nullptr) return;
  TEXTMETRICA metrics;
  if (!GetTextMetricsA(context.dc(), &metrics)) return;
  FontHeight = metrics.tmHeight;
  // A font 16 high gives 18 for both lists; one 10 high gives 13 + 2 = 15 for directories and 14 +
  // 2 = 16 for files.
  DirItemHeight = std::max(FontHeight, DirImageHeight) + 2;
  FileItemHeight = std::max(FontHeight, FileImageHeight) + 2;
}

void MeasureFileColumns() {
  DisplayFontContext context;
  if (context.dc() == nullptr) return;
  const int gap = TextWidth(context.dc(), kGap, sizeof kGap - 1);
  NameColumnX = 2;
  // With a name sample 90 wide, a gap of 8 and a date 80 wide, the columns start at 2 + 90 + 8 =
  // 100, 100 + 80 + 8 = 188 and 188 + 18 + 8 = 214. The lengths leave out the terminating null
  // that sizeof counts.
  Date1ColumnX = NameColumnX +
                 TextWidth(context.dc(), kNameSample, sizeof kNameSample - 1) +
                 gap;
  DateWidth = TextWidth(context.dc(), kDateSample, sizeof kDateSample - 1);
  ImageColumnX = Date1ColumnX + DateWidth + gap;
  Date2ColumnX = ImageColumnX + FileImageWidth + gap;
}

void SetListItemHeights(HWND dirList, HWND fileList) {
  if (dirList != nullptr) {
    // In a list with fixed item height, the height given for item 0 applies to all lines.
    SendMessageA(dirList, LB_SETITEMHEIGHT, 0, MAKELPARAM(DirItemHeight, 0));
  }
  if (fileList != nullptr) {
    SendMessageA(fileList, LB_SETITEMHEIGHT, 0, MAKELPARAM(FileItemHeight, 0));
  }
}

void EmptyLists(HWND dirList, HWND fileList) {
  if (dirList != nullptr) SendMessageA(dirList, LB_RESETCONTENT, 0, 0);
  if (fileList != nullptr) SendMessageA(fileList, LB_RESETCONTENT, 0, 0);
}

ListItemColours ItemColours(bool state, bool greyed) {
  if (state) {
    return {GetSysColor(COLOR_HIGHLIGHT),
            greyed ? RGB(255, 255, 255) : GetSysColor(COLOR_HIGHLIGHTTEXT)};
  }
  return {GetSysColor(COLOR_WINDOW),
          greyed ? kGreyedText : GetSysColor(COLOR_WINDOWTEXT)};
}

void FillItemRect(HDC dc, const RECT& rect, COLORREF colour) {
  SetBkColor(dc, colour);
  // With ETO_OPAQUE and no text, this paints the rectangle in the background colour without a
  // brush to create and delete.
  ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
}
