/*
 * Fills the file list of a task window and draws its items. FillFileListBox walks one
 * sub-directory's chain of file records and puts only their indices into the list.
 * HierDrawDisplayFileItem takes the index back from the item data and reads the record afresh at
 * each drawing. NoFilesItem travels in the same data, so it must be tested before the value is
 * used as an index.
 */
#include "shell/filelist.h"

#include <vector>

#include "core/tasks.h"
#include "resources/resource.h"
#include "scan/status.h"
#include "scan/subdirs.h"
#include "services/datetime.h"
#include "services/dialogs.h"
#include "services/messages.h"
#include "shell/superlist.h"

namespace {

// FileDisplayClass of an excluded file: drawn with grey text.
constexpr int kExcludedImage = 3;
// Lies outside the classes that have a picture; a line with it gets no arrow and is not greyed.
constexpr int kNoImage = -1;

// What one line shows.
struct FileLine {
  char Name[MAX_PATH];
  char Date1[32];
  char Date2[32];
  int Image;
};

// The cell only clips: without ETO_OPAQUE it is not filled, so the caller must have painted the
// background.
void DrawColumn(HDC dc, int left, int top, int width, int bottom,
                const char* text) {
  const RECT cell = {left, top, left + width, bottom};
  ExtTextOutA(dc, left, top, ETO_CLIPPED, &cell, text,
              static_cast<UINT>(lstrlenA(text)), nullptr);
}

}  // namespace

Result FillFileListBox(HWND owner, HWND fileList, MemHandle subDir) {
  SubDirRecord* record = nullptr;
  Result result =
      LockGlobalMemory(owner, "FillFileListBox (1)", subDir, &record);
  if (result != ResultOk) return result;
  FileIndex index = record->FileList;
  result = UnlockGlobalMemory(owner, "FillFileListBox (2)", subDir);
  if (result != ResultOk) return result;
  std::vector<std::uint32_t> lines;
  bool gathered = true;
  if (index == NoFileIndex) gathered = AddListLine(&lines, NoFilesItem);
  // Each index is collected before its record is locked, and NextFile must be read before the
  // unlock, as the pointer is not to be used after it.
  while (gathered && index != NoFileIndex) {
    gathered = AddListLine(&lines, index);
    FileRecord* file = nullptr;
    result = LockFileStruct(owner, "FillFileListBox (3)", index, &file);
    if (result != ResultOk) return result;
    index = file->NextFile;
    result = UnlockFileStruct(owner, "FillFileListBox (4)");
    if (result != ResultOk) return result;
  }
  // The list box is touched only once the whole chain is gathered, so a lock fault on the way adds
  // no items.
  if (gathered && AppendListValues(fileList, lines.data(), lines.size()))
    return ResultOk;
  ShowAllocationError(owner, "FillFileListBox (5)");
  return ResultNoMemory;
}

Result HierDrawDisplayFileItem(HWND owner, const DRAWITEMSTRUCT* item) {
  // Windows sends item -1 for an empty list box that has the focus; there is no line to draw then.
  if (item->itemID == static_cast<UINT>(-1)) return ResultOk;
  const Result enabled = IsTaskDisabled(owner, GetParent(item->hwndItem));
  if (enabled != ResultTaskDisabled && enabled != ResultTaskEnabled) {
    return enabled;
  }

  FileLine line = {};
  line.Image = kNoImage;
  // Item data is pointer-sized; its low 32 bits are what compares equal to NoFilesItem on 64-bit
  // builds too.
  const auto value = static_cast<std::uint32_t>(item->itemData);
  if (enabled == ResultTaskDisabled) {
    // A disabled task shows one empty line.
    if (item->itemID != 0) return ResultOk;
  } else if (value == NoFilesItem) {
    lstrcpynA(line.Name, LoadText(IDS_LIST_NO_FILES), sizeof line.Name);
  } else {
    FileRecord* file = nullptr;
    Result result =
        LockFileStruct(owner, "HierDrawDisplayFileItem (3)", value, &file);
    if (result != ResultOk) return result;
    // Everything the drawing needs is copied into `line` here, so the record is unlocked before
    // any painting starts.
    line.Image = FileDisplayClass(file);
    lstrcpynA(line.Name, FileFullName(file, 0), sizeof line.Name);
    FormatShortDateTime(line.Date1, sizeof line.Date1, file->FileTime[0]);
    FormatShortDateTime(line.Date2, sizeof line.Date2, file->FileTime[1]);
    result = UnlockFileStruct(owner, "HierDrawDisplayFileItem (4)");
    if (result != ResultOk) return result;
  }

  HDC dc = item->hDC;
  const HGDIOBJ oldFont =
      DisplayFont != nullptr ? SelectObject(dc, DisplayFont) : nullptr;
  const COLORREF oldBack = GetBkColor(dc);
  const COLORREF oldText = GetTextColor(dc);
  const int oldMode = SetBkMode(dc, OPAQUE);

  const RECT& r = item->rcItem;
  const int half = (r.bottom - r.top) / 2;
  // Centres the text in the item: with top 40, bottom 56 and a font height of 12, half is 8 and
  // the text starts at 40 + 8 - 6 = 42.
  const int textTop = r.top + half - FontHeight / 2;
  const int imageTop = r.top + half - FileImageHeight / 2;
  const bool greyed = line.Image == kExcludedImage;
  const bool focus = (item->itemState & ODS_FOCUS) != 0;
  const UINT action = item->itemAction;

  // The selection colours the whole item, but the focus fill below covers all except a one-pixel
  // edge. A selected item without the focus therefore shows as a frame.
  if (action & (ODA_DRAWENTIRE | ODA_SELECT)) {
    FillItemRect(dc, r,
                 ItemColours((item->itemState & ODS_SELECTED) != 0, greyed)
                     .Back);
  }
  if (action & (ODA_DRAWENTIRE | ODA_SELECT | ODA_FOCUS)) {
    const ListItemColours colours = ItemColours(focus, greyed);
    const RECT inner = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    FillItemRect(dc, inner, colours.Back);
    SetBkColor(dc, colours.Back);
    SetTextColor(dc, colours.Text);
    // The width ends the cell where the first date column begins, so a long name is cut there
    // instead of running into the date.
    DrawColumn(dc, r.left + NameColumnX, textTop, Date1ColumnX - NameColumnX,
               r.bottom - 1, line.Name);
    DrawColumn(dc, r.left + Date1ColumnX, textTop, DateWidth, r.bottom - 1,
               line.Date1);
    DrawColumn(dc, r.left + Date2ColumnX, textTop, DateWidth, r.bottom - 1,
               line.Date2);
    if (line.Image != kNoImage) {
      DrawStripImage(&FileImageStrip, dc, r.left + ImageColumnX, imageTop,
                     line.Image, focus ? 0 : 1);
    }
  }

  // The list box expects its DC back as it was lent, so mode, colours and font are restored.
  SetBkMode(dc, oldMode);
  SetTextColor(dc, oldText);
  SetBkColor(dc, oldBack);
  if (oldFont != nullptr) SelectObject(dc, oldFont);
  return ResultOk;
}
