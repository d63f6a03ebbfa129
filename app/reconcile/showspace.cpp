#include "reconcile/showspace.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "resources/resource.h"
#include "scan/runstate.h"
#include "scan/space.h"
#include "services/dialogs.h"
#include "services/help.h"
#include "services/messages.h"

// Pixel positions within the list's client area: column 0 is the drive, 1 to 4 the figures, 5 the
// mark. Set by MeasureSpaceColumns and read by both the headers and the rows, which keeps them in
// line.
SpaceColumn SpaceColumns[SpaceColumnCount] = {};
// Kept between dialogs and made again when the window colour has changed; FreeSpaceMarks gives it
// up.
SpaceMarkImages SpaceMarks = {};
int SpaceItemHeight = 0;

namespace {

constexpr char kTemplate[] = "ShowSpace";

// Two images side by side in one row.
constexpr int kMarkColumns = 2;

// Samples that size the columns: the widest drive and the widest figure.
constexpr char kDriveSample[] = "C:";
constexpr char kNumberSample[] = "1234.5M";
constexpr int kDrivePadding = 8;
// A record named by its base directory widens the drive column up to this
// many times the figure sample; a longer path is shortened in the middle.
constexpr int kMostDriveWidthInFigures = 2;
constexpr int kFigurePadding = 6;
constexpr int kFirstColumnLeft = 8;
constexpr int kMarkGap = 10;

// Header boxes are this many dialog units high and end at the list's top.
constexpr int kHeaderHeightUnits = 30;
constexpr int kHeaderFontHeight = 11;

// Set through FailMarkLoads to make LoadSpaceMarks fail before it touches anything, so marks made
// earlier stay usable.
bool failMarkLoads = false;

// What the dialog works on; kept in the window's DWLP_USER.
struct ShowSpaceData {
  int Parameter;
  const char* HelpFile;
  HFONT HeaderFont;
};

ShowSpaceData* DataOf(HWND dialog) {
  return reinterpret_cast<ShowSpaceData*>(
      GetWindowLongPtrA(dialog, DWLP_USER));
}

// Index of the palette entry that the bottom-left pixel of a packed DIB
// uses, or -1 when the DIB has no palette this code reads.
int BottomLeftIndex(const BITMAPINFOHEADER* header, const unsigned char* bits) {
  const int bitCount = header->biBitCount;
  const LONG height = header->biHeight;
  // DIB lines are padded to whole 32-bit words: 26 pixels at 4 bits are 104 bits, which round up
  // to 4 words or 16 bytes.
  const std::size_t stride =
      ((static_cast<std::size_t>(header->biWidth) * bitCount + 31) / 32) * 4;
  // Bottom-up DIBs (positive height) begin with their lowest line.
  const std::size_t line =
      height > 0 ? 0 : static_cast<std::size_t>(-height) - 1;
  const unsigned char first = bits[line * stride];
  switch (bitCount) {
    case 1: return first >> 7;
    case 4: return first >> 4;
    case 8: return first;
  }
  return -1;
}

// Bytes of a DIB's pixel lines.
std::size_t BitsSize(const BITMAPINFOHEADER* header) {
  const std::size_t stride =
      ((static_cast<std::size_t>(header->biWidth) * header->biBitCount + 31) /
       32) * 4;
  const LONG height = header->biHeight;
  return stride * static_cast<std::size_t>(height > 0 ? height : -height);
}

// A bitmap of the marks with the background entry of the palette replaced
// by `background`, or nullptr.
HBITMAP MakeMarksBitmap(COLORREF background, int* width, int* height) {
  HMODULE module = GetModuleHandleA(nullptr);
  HRSRC found =
      FindResourceA(module, MAKEINTRESOURCEA(IDB_SPACE_MARKS), RT_BITMAP);
  if (found == nullptr) return nullptr;
  HGLOBAL loaded = LoadResource(module, found);
  const DWORD size = SizeofResource(module, found);
  const auto* resource = static_cast<const unsigned char*>(
      loaded != nullptr ? LockResource(loaded) : nullptr);
  // A bitmap resource starts at its BITMAPINFOHEADER, without the file header a .bmp file has in
  // front, so the size is checked against that before the header is read.
  if (resource == nullptr || size < sizeof(BITMAPINFOHEADER)) return nullptr;

  BITMAPINFOHEADER header;
  std::memcpy(&header, resource, sizeof header);
  if (header.biSize < sizeof header || header.biWidth <= 0 ||
      header.biHeight == 0 || header.biCompression != BI_RGB ||
      header.biBitCount > 8 || header.biPlanes != 1) {
    return nullptr;
  }
  // A biClrUsed of 0 means the full table: 16 entries at 4 bits, so with a 40-byte header the
  // pixels begin at 40 + 16 * 4 = 104.
  const std::size_t colours = header.biClrUsed != 0
                                  ? header.biClrUsed
                                  : std::size_t{1} << header.biBitCount;
  const std::size_t tableOffset = header.biSize;
  const std::size_t bitsOffset = tableOffset + colours * sizeof(RGBQUAD);
  // Both the palette and the pixels must lie inside the resource, because the copy below is
  // exactly size bytes long.
  if (colours > (std::size_t{1} << header.biBitCount) ||
      bitsOffset + BitsSize(&header) > size) {
    return nullptr;
  }

  // The resource is read-only: change a copy.
  auto* copy = static_cast<unsigned char*>(std::malloc(size));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, resource, size);
  HBITMAP bitmap = nullptr;
  const int key = BottomLeftIndex(&header, copy + bitsOffset);
  if (key >= 0 && static_cast<std::size_t>(key) < colours) {
    RGBQUAD* table = reinterpret_cast<RGBQUAD*>(copy + tableOffset);
    // Changing one entry recolours every pixel that uses it, so the marks appear to stand on the
    // window colour without a mask.
    table[key].rgbRed = GetRValue(background);
    table[key].rgbGreen = GetGValue(background);
    table[key].rgbBlue = GetBValue(background);
    table[key].rgbReserved = 0;
    HDC screen = GetDC(nullptr);
    if (screen != nullptr) {
      bitmap = CreateDIBitmap(screen, &header, CBM_INIT, copy + bitsOffset,
                              reinterpret_cast<BITMAPINFO*>(copy),
                              DIB_RGB_COLORS);
      ReleaseDC(nullptr, screen);
    }
  }
  std::free(copy);
  *width = header.biWidth;
  *height = header.biHeight > 0 ? header.biHeight : -header.biHeight;
  return bitmap;
}

// The dialog's font, as the list draws with it.
HFONT DialogFont(HWND dialog) {
  return reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0));
}

void ComputeColumns(HWND dialog) {
  HDC dc = GetDC(dialog);
  if (dc == nullptr) return;
  HFONT font = DialogFont(dialog);
  HGDIOBJ old = font != nullptr ? SelectObject(dc, font) : nullptr;
  MeasureSpaceColumns(GetDlgItem(dialog, IDC_SPACE_LIST), dc);
  if (old != nullptr) SelectObject(dc, old);
  ReleaseDC(dialog, dc);
}

// Widens the list, and the dialog with it, when the columns need more room
// than the template gives; the controls below stay centred.
void FitDialogToColumns(HWND dialog) {
  HWND list = GetDlgItem(dialog, IDC_SPACE_LIST);
  RECT client;
  if (list == nullptr || !GetClientRect(list, &client)) return;
  const int needed = SpaceColumns[5].Left + SpaceColumns[5].Width +
                     kFirstColumnLeft;
  const int grow = needed - client.right;
  if (grow <= 0) return;
  for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    RECT place;
    GetWindowRect(child, &place);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
    if (child == list) {
      SetWindowPos(child, nullptr, 0, 0, place.right - place.left + grow,
                   place.bottom - place.top, SWP_NOMOVE | SWP_NOZORDER);
    } else {
      SetWindowPos(child, nullptr, place.left + grow / 2, place.top, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER);
    }
  }
  RECT window;
  GetWindowRect(dialog, &window);
  SetWindowPos(dialog, nullptr, 0, 0, window.right - window.left + grow,
               window.bottom - window.top, SWP_NOMOVE | SWP_NOZORDER);
}

void EnableButtons(HWND dialog, int parameter) {
  // A reconcile run short of space offers Continue and Stop and disables OK; a plain view does the
  // reverse.
  const BOOL shortInRun = parameter == ShowSpaceReconcileShort;
  EnableWindow(GetDlgItem(dialog, IDOK), !shortInRun);
  EnableWindow(GetDlgItem(dialog, IDC_SPACE_CONTINUE), shortInRun);
  EnableWindow(GetDlgItem(dialog, IDC_SPACE_STOP), shortInRun);
}

// A text of the string table with its "\r" breaks as DrawText takes them.
void LoadBrokenText(int number, char* dest, std::size_t destSize) {
  const char* text = LoadText(number);
  // Cuts the text to fit: a 64-byte buffer takes at most 63 characters. destSize must be at least
  // 1, or destSize - 1 wraps round.
  const std::size_t length = strnlen(text, destSize - 1);
  std::memcpy(dest, text, length);
  dest[length] = '\0';
  std::replace(dest, dest + length, '\r', '\n');
}

void PaintHeaders(HWND dialog, HDC dc, HFONT font) {
  HWND list = GetDlgItem(dialog, IDC_SPACE_LIST);
  if (list == nullptr) return;
  // Columns count from the list's client area; the boxes end at its frame.
  RECT frame;
  GetWindowRect(list, &frame);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&frame), 2);
  POINT origin = {0, 0};
  MapWindowPoints(list, dialog, &origin, 1);
  RECT units = {0, 0, 0, kHeaderHeightUnits};
  // Turns dialog units into pixels for the dialog's font, so the header boxes grow with the text;
  // the height comes back in units.bottom.
  MapDialogRect(dialog, &units);

  HGDIOBJ oldFont = font != nullptr ? SelectObject(dc, font) : nullptr;
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  const COLORREF oldBack = SetBkColor(dc, face);
  const COLORREF oldText = SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  for (int column = 1; column <= 4; ++column) {
    RECT box = {origin.x + SpaceColumns[column].Left, frame.top - units.bottom,
                origin.x + SpaceColumns[column].Left +
                    SpaceColumns[column].Width,
                frame.top};
    FillRect(dc, &box, GetSysColorBrush(COLOR_BTNFACE));
    RECT edge = box;
    edge.right -= 1;
    edge.bottom -= 1;
    DrawEdge(dc, &edge, BDR_RAISEDINNER, BF_RECT);

    char text[64];
    LoadBrokenText(SpaceHeaderText(column), text, sizeof text);
    RECT measured = edge;
    // DT_VCENTER works for a single line only, and these texts may have breaks. The height is
    // measured first and half the spare room added to the top: 26 pixels of text in a 40-pixel box
    // start 7 down.
    DrawTextA(dc, text, -1, &measured, DT_CENTER | DT_NOPREFIX | DT_CALCRECT);
    RECT place = edge;
    place.top +=
        ((edge.bottom - edge.top) - (measured.bottom - measured.top)) / 2;
    DrawTextA(dc, text, -1, &place, DT_CENTER | DT_NOPREFIX);
  }
  SetBkMode(dc, oldMode);
  SetTextColor(dc, oldText);
  SetBkColor(dc, oldBack);
  if (oldFont != nullptr) SelectObject(dc, oldFont);
}

// Marks in the current window colour, made now if they are missing or were
// made for other colours. False when none can be had.
bool MarksReady() {
  const COLORREF window = GetSysColor(COLOR_WINDOW);
  if (SpaceMarks.Dc != nullptr && SpaceMarks.Background == window) return true;
  // A failed reload still counts as ready while older marks exist: their background is then the
  // old colour, but the dialog can open.
  return LoadSpaceMarks(window) || SpaceMarks.Dc != nullptr;
}

// False when the dialog has been ended: no focus is then set, since that
// would activate a dialog that is never to be seen.
bool OnInit(HWND dialog, ShowSpaceData* data) {
  SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(data));
  EnableButtons(dialog, data->Parameter);
  if (FillSpaceListBox(dialog) == ResultFatal) {
    EndDialog(dialog, ResultFatal);
    return false;
  }
  ComputeColumns(dialog);
  FitDialogToColumns(dialog);
  CentreDialog(dialog);
  data->HeaderFont = CreateFontA(
      kHeaderFontHeight, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET,
      OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
      VARIABLE_PITCH | FF_SWISS, "Arial");
  SetDlgItemTextA(dialog, IDC_SPACE_SUMMARY, LoadText(SpaceSummaryText()));
  return true;
}

HFONT HeaderFont(HWND dialog) {
  const ShowSpaceData* data = DataOf(dialog);
  return data != nullptr && data->HeaderFont != nullptr ? data->HeaderFont
                                                        : DialogFont(dialog);
}

// A button ends the dialog only while it is enabled: OK stays the default
// button even when a run disables it, and Enter must not press it then.
void EndWithButton(HWND dialog, int id) {
  HWND button = GetDlgItem(dialog, id);
  if (button != nullptr && IsWindowEnabled(button)) EndDialog(dialog, id);
}

}  // namespace

void MeasureSpaceColumns(HWND list, HDC dc) {
  SIZE drive = {0, 0};
  SIZE number = {0, 0};
  GetTextExtentPoint32A(dc, kDriveSample, sizeof kDriveSample - 1, &drive);
  GetTextExtentPoint32A(dc, kNumberSample, sizeof kNumberSample - 1, &number);
  // Each figure column is as wide as its widest figure, with a little room
  // beside it, and never narrower than the sample.
  int widths[5] = {static_cast<int>(drive.cx), number.cx, number.cx, number.cx,
                   number.cx};
  const LRESULT count =
      list != nullptr ? SendMessageA(list, LB_GETCOUNT, 0, 0) : 0;
  for (LRESULT i = 0; i < count; ++i) {
    const auto handle = static_cast<MemHandle>(
        SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0));
    SpaceRowTexts row;
    if (ReadSpaceRow(GetParent(list), handle, &row) != ResultOk) break;
    SIZE name = {0, 0};
    GetTextExtentPoint32A(dc, row.Drive,
                          static_cast<int>(std::strlen(row.Drive)), &name);
    const int most = kMostDriveWidthInFigures * static_cast<int>(number.cx);
    widths[0] =
        std::max(widths[0], std::min(static_cast<int>(name.cx), most));
    const char* figures[] = {row.FreeAtStart, row.SpaceNeeded, row.SpaceUsed,
                             row.SpaceLeft};
    for (int column = 1; column <= 4; ++column) {
      SIZE figure = {0, 0};
      GetTextExtentPoint32A(dc, figures[column - 1],
                            static_cast<int>(std::strlen(figures[column - 1])),
                            &figure);
      widths[column] =
          std::max(widths[column], static_cast<int>(figure.cx) + kFigurePadding);
    }
  }
  const int driveWidth = widths[0] + kDrivePadding;
  SpaceColumns[0] = {kFirstColumnLeft, driveWidth};
  SpaceColumns[1] = {kFirstColumnLeft + driveWidth, widths[1]};
  for (int column = 2; column <= 4; ++column) {
    SpaceColumns[column] = {
        SpaceColumns[column - 1].Left + SpaceColumns[column - 1].Width,
        widths[column]};
  }
  SpaceColumns[5] = {SpaceColumns[4].Left + SpaceColumns[4].Width + kMarkGap,
                     SpaceMarks.CellWidth};
}

Result FillSpaceListBox(HWND dialog) {
  HWND list = GetDlgItem(dialog, IDC_SPACE_LIST);
  return WalkRecordList(dialog, "FillSpaceListBox (1)", "FillSpaceListBox (2)",
                        SpaceList, &SpaceRecord::NextSpace,
                        [list](SpaceRecord&, MemHandle handle) {
                          SendMessageA(list, LB_ADDSTRING, 0,
                                       static_cast<LPARAM>(handle));
                          return ResultOk;
                        });
}

Result SpaceBoxDisplayItem(HWND owner, const DRAWITEMSTRUCT* item) {
  if (item->itemID == static_cast<UINT>(-1)) return ResultOk;
  if ((item->itemAction & ODA_DRAWENTIRE) == 0) return ResultOk;
  SpaceRowTexts row;
  const Result result =
      ReadSpaceRow(owner, static_cast<MemHandle>(item->itemData), &row);
  if (result != ResultOk) return result;

  HDC dc = item->hDC;
  const RECT& whole = item->rcItem;
  FillRect(dc, &whole, GetSysColorBrush(COLOR_WINDOW));
  const COLORREF oldBack = SetBkColor(dc, GetSysColor(COLOR_WINDOW));
  const COLORREF oldText = SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  const int oldMode = SetBkMode(dc, OPAQUE);

  RECT cells[SpaceColumnCount];
  for (int column = 0; column < SpaceColumnCount; ++column) {
    cells[column] = {whole.left + SpaceColumns[column].Left, whole.top,
                     whole.left + SpaceColumns[column].Left +
                         SpaceColumns[column].Width,
                     whole.bottom - 1};
  }
  constexpr UINT kCell = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
  DrawTextA(dc, row.Drive, -1, &cells[0], kCell | DT_LEFT | DT_PATH_ELLIPSIS);
  const char* figures[] = {row.FreeAtStart, row.SpaceNeeded, row.SpaceUsed,
                           row.SpaceLeft};
  for (int column = 1; column <= 4; ++column) {
    DrawTextA(dc, figures[column - 1], -1, &cells[column], kCell | DT_CENTER);
  }
  if (SpaceMarks.Dc != nullptr) {
    BitBlt(dc, cells[5].left, cells[5].top, SpaceMarks.CellWidth,
           SpaceMarks.CellHeight, SpaceMarks.Dc,
           SpaceMarkImage(row.EnoughSpace) * SpaceMarks.CellWidth, 0, SRCCOPY);
  }

  SetBkMode(dc, oldMode);
  SetTextColor(dc, oldText);
  SetBkColor(dc, oldBack);
  return ResultOk;
}

// Makes the new bitmap before it touches SpaceMarks, so when that fails the marks already loaded
// stay in use. The memory context is created once and kept; later calls only swap its bitmap.
bool LoadSpaceMarks(COLORREF background) {
  if (failMarkLoads) return false;
  int width = 0;
  int height = 0;
  HBITMAP bitmap = MakeMarksBitmap(background, &width, &height);
  if (bitmap == nullptr) return false;
  if (SpaceMarks.Dc == nullptr) {
    HDC screen = GetDC(nullptr);
    SpaceMarks.Dc = screen != nullptr ? CreateCompatibleDC(screen) : nullptr;
    if (screen != nullptr) ReleaseDC(nullptr, screen);
    if (SpaceMarks.Dc == nullptr) {
      DeleteObject(bitmap);
      return false;
    }
    SpaceMarks.OldBitmap = nullptr;
  }
  HGDIOBJ previous = SelectObject(SpaceMarks.Dc, bitmap);
  if (previous == nullptr || previous == HGDI_ERROR) {
    DeleteObject(bitmap);
    return false;
  }
  // The first bitmap taken out is the context's own and must be kept for FreeSpaceMarks to put
  // back; a later one is a former set of marks, no longer selected and so free to delete.
  if (SpaceMarks.OldBitmap == nullptr) {
    SpaceMarks.OldBitmap = previous;  // the context's own
  } else {
    DeleteObject(previous);  // the marks made before
  }
  SpaceMarks.Bitmap = bitmap;
  SpaceMarks.Background = background;
  SpaceMarks.CellWidth = width / kMarkColumns;
  SpaceMarks.CellHeight = height;

  int textHeight = 0;
  HDC screen = GetDC(nullptr);
  if (screen != nullptr) {
    TEXTMETRICA metrics;
    if (GetTextMetricsA(screen, &metrics)) textHeight = metrics.tmHeight;
    ReleaseDC(nullptr, screen);
  }
  // A row must hold the taller of text and mark: 16 and 13 give 16. Without a screen context the
  // text height stays 0 and the mark decides.
  SpaceItemHeight = std::max(textHeight, SpaceMarks.CellHeight);
  return true;
}

// A bitmap cannot be deleted while it is selected into a context, so the context gets its own back
// and is deleted first. Clearing the struct makes MarksReady load afresh and lets a second call do
// nothing.
void FreeSpaceMarks() {
  if (SpaceMarks.Dc != nullptr) {
    if (SpaceMarks.OldBitmap != nullptr) {
      SelectObject(SpaceMarks.Dc, SpaceMarks.OldBitmap);
    }
    DeleteDC(SpaceMarks.Dc);
  }
  if (SpaceMarks.Bitmap != nullptr) DeleteObject(SpaceMarks.Bitmap);
  SpaceMarks = {};
}

INT_PTR CALLBACK SHOWSPACEDLGPROC(HWND dialog, UINT message, WPARAM wParam,
                                  LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      return OnInit(dialog, reinterpret_cast<ShowSpaceData*>(lParam));
    case WM_MEASUREITEM: {
      auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      if (measure->CtlID != IDC_SPACE_LIST) return FALSE;
      // A fixed-height owner-drawn list asks this while it is being created, before WM_INITDIALOG,
      // so the value must be set before the dialog opens and DWLP_USER cannot be relied on here.
      measure->itemHeight = static_cast<UINT>(SpaceItemHeight);
      return TRUE;
    }
    case WM_DRAWITEM: {
      const auto* draw = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (draw->CtlID != IDC_SPACE_LIST) return FALSE;
      // A lock fault was reported where it happened; the row stays blank.
      SpaceBoxDisplayItem(dialog, draw);
      return TRUE;
    }
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(dialog, &paint);
      if (dc != nullptr) {
        PaintHeaders(dialog, dc, HeaderFont(dialog));
        EndPaint(dialog, &paint);
      }
      return TRUE;
    }
    // Drawing into a given context (PrintWindow and the like).
    case WM_PRINTCLIENT: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      if ((lParam & PRF_ERASEBKGND) != 0) {
        RECT client;
        GetClientRect(dialog, &client);
        FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
      }
      PaintHeaders(dialog, dc, HeaderFont(dialog));
      return TRUE;
    }
    case WM_SYSCOLORCHANGE:
      // The marks carry the old window colour in their pixels, so they are rebuilt before the
      // dialog and the list are repainted.
      if (!LoadSpaceMarks(GetSysColor(COLOR_WINDOW))) {
        // The run is told through ResultFatal, which expects the user to
        // have been told already.
        ShowNotEnoughMemory(dialog);
        EndDialog(dialog, ResultFatal);
        return TRUE;
      }
      InvalidateRect(dialog, nullptr, TRUE);
      InvalidateRect(GetDlgItem(dialog, IDC_SPACE_LIST), nullptr, TRUE);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
        case IDC_SPACE_CONTINUE:
        case IDC_SPACE_STOP:
          EndWithButton(dialog, LOWORD(wParam));
          return TRUE;
        // Escape and the system menu's Close arrive as IDCANCEL.
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        case IDC_SPACE_HELP: {
          const ShowSpaceData* data = DataOf(dialog);
          if (data != nullptr) {
            ShowHelp(dialog, data->HelpFile, HelpCommand::Context,
                     HELPID_SHOW_SPACE);
          }
          return TRUE;
        }
      }
      return FALSE;
    case WM_DESTROY: {
      ShowSpaceData* data = DataOf(dialog);
      if (data != nullptr && data->HeaderFont != nullptr) {
        DeleteObject(data->HeaderFont);
        data->HeaderFont = nullptr;
      }
      return FALSE;
    }
  }
  return FALSE;
}

INT_PTR RunShowSpaceDialog(HWND owner, int parameter, const char* helpFile) {
  if (!MarksReady()) {
    ShowNotEnoughMemory(owner);
    return ResultFatal;
  }
  ShowSpaceData data{};
  data.Parameter = parameter;
  data.HelpFile = helpFile;
  const INT_PTR answer =
      DialogBoxParamA(GetModuleHandleA(nullptr), kTemplate, owner,
                      SHOWSPACEDLGPROC, reinterpret_cast<LPARAM>(&data));
  // A dialog that could not be shown asked nothing: the run goes on as
  // after Escape, without what did not fit.
  if (answer <= 0) return IDCANCEL;
  return answer;
}

// Stop can be answered only in a reconcile run, since a view leaves that button disabled. OK,
// Continue, Escape and a dialog that did not open all give ResultOk, and the caller goes on.
Result AskDriveSpaceByDialog(HWND owner, const char* helpFile) {
  const int parameter = ReconcileMode == ReconcileRunMode
                            ? ShowSpaceReconcileShort
                            : ShowSpaceView;
  switch (RunShowSpaceDialog(owner, parameter, helpFile)) {
    case IDC_SPACE_STOP: return ResultStop;
    case ResultFatal: return ResultFatal;
  }
  return ResultOk;
}

namespace showspace_testing {
void FailMarkLoads(bool fail) { failMarkLoads = fail; }
}  // namespace showspace_testing
