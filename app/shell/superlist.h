// The owner-drawn lists of the task windows: the list class "SuperListbox",
// the two image strips, the item measurements and the item colours shared by
// the directory list (dirlist.h) and the file list (filelist.h).
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/results.h"
#include "services/imagestrip.h"

// Posted by a list to its parent when the right button goes down in it:
// wParam the list's control id, lParam the point in screen coordinates
// (x low half, y high half).
inline constexpr UINT ListPopupRequest = 3072;

// Control ids of the two lists of a task window.
inline constexpr int DirListBoxId = 505;
inline constexpr int FileListBoxId = 506;

inline constexpr char kSuperListboxClass[] = "SuperListbox";

// Registers "SuperListbox" with the class values of a standard list box made
// as a child of `frame`. ResultOk or ResultFatal.
Result RegisterSuperListbox(HWND frame);

// Enter posts the parent a double-click notification, other typed characters
// are dropped, a right press posts ListPopupRequest without selecting;
// LB_GETITEMDATA, LB_ADDSTRING and LB_RESETCONTENT work on the lines' values
// kept beside the list (below); everything else is the standard list box's.
LRESULT CALLBACK SUPERLISTBOXWNDPROC(HWND list, UINT message, WPARAM wParam,
                                     LPARAM lParam);

// Styles of the two lists of a task window. The list box holds no data of
// its own: it is told how many lines there are, and each line's value (a
// record handle or index) is kept beside it, so that a list of any length
// is filled with one message and painted once.
inline constexpr DWORD kTaskListStyle =
    WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP |
    LBS_DISABLENOSCROLL | LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT |
    LBS_NOTIFY | LBS_NODATA;

// Appends lines with these values to a "SuperListbox". False when memory
// ran out; the list is then as it was.
bool AppendListValues(HWND list, const std::uint32_t* values,
                      std::size_t count);
// Adds a value to the lines gathered for one AppendListValues. False when
// memory ran out.
bool AddListLine(std::vector<std::uint32_t>* lines, std::uint32_t value);
// The value of line `position` (LB_GETITEMDATA gives the same); 0 when
// there is no such line.
std::uint32_t ListValue(HWND list, UINT position);

// Holds a list's drawing and scroll bar while it is emptied and filled
// again: each update of the scroll bar redraws it at once, which costs more
// than filling the list, so it is drawn once, when the hold ends.
class ListRedrawHold {
 public:
  explicit ListRedrawHold(HWND list);
  ~ListRedrawHold();
  ListRedrawHold(const ListRedrawHold&) = delete;
  ListRedrawHold& operator=(const ListRedrawHold&) = delete;

 private:
  HWND list_;
};

// Directory images: 16 two-coloured folders; file images: six arrows and
// marks. Each in two rows (focus, others).
inline constexpr int DirImageCount = 16;
inline constexpr int DirImageWidth = 16;
inline constexpr int DirImageHeight = 13;
inline constexpr int FileImageCount = 6;
inline constexpr int FileImageWidth = 18;
inline constexpr int FileImageHeight = 14;
extern ImageStrip DirImageStrip;
extern ImageStrip FileImageStrip;

// Both strips with the window colour behind them; at frame creation and on
// every system colour change. True when both were made.
bool LoadListImageStrips();
// At program end.
void FreeImageStrips();

// Measurements in screen pixels with DisplayFont.
extern int FontHeight;
extern int DirItemHeight;   // max(FontHeight, 13) + 2; 10 before measuring
extern int FileItemHeight;  // max(FontHeight, 14) + 2; 10 before measuring
extern int NameColumnX;
extern int Date1ColumnX;
extern int DateWidth;
extern int ImageColumnX;
extern int Date2ColumnX;

// At frame creation and after each font change.
void MeasureListItems();
void MeasureFileColumns();

// Gives the lists their item heights; an absent list is skipped.
void SetListItemHeights(HWND dirList, HWND fileList);
// Removes every item of both lists.
void EmptyLists(HWND dirList, HWND fileList);

// Colours of an item part: `state` is the selection state for the outer
// part and the focus state for the inner part.
struct ListItemColours {
  COLORREF Back;
  COLORREF Text;
};
// Greyed text when not in the state.
inline constexpr COLORREF kGreyedText = RGB(192, 192, 192);
ListItemColours ItemColours(bool state, bool greyed);

// Fills `rect` of `dc` with a solid colour (leaves the context's background
// colour set to it).
void FillItemRect(HDC dc, const RECT& rect, COLORREF colour);
