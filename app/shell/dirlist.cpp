/*
 * Fills a task's directory list and draws its items as a tree. Filling stores one sub-directory
 * handle per item, in pre-order; drawing locks the record behind that handle, copies what it needs
 * and unlocks it before painting. The text and picture depend on whether the task is disabled and
 * on the outcome of the last run. The connecting lines come from climbing the item's ancestors, so
 * each item can be drawn on its own.
 */
#include "shell/dirlist.h"

#include <cstring>
#include <vector>

#include "core/tasks.h"
#include "resources/resource.h"
#include "scan/runstate.h"
#include "services/dialogs.h"
#include "services/messages.h"
#include "shell/superlist.h"

// Rows are the state on side 0, columns the state on side 1: to be created on side 0 and nothing
// to do on side 1 is [1][0], image 7. Image 1, for state 2 on both sides, is also kGreyFolder, so
// such a directory gets grey text as well.
const int DirImageTable[4][4] = {
    {0, 6, 2, 8},
    {7, 15, 4, 10},
    {3, 5, 1, 12},
    {9, 11, 13, 14},
};

namespace {

// The picture of a directory whose state is not shown (no run, error,
// disabled task): all grey, drawn with grey text.
constexpr int kGreyFolder = 1;

// The gap between a level's image and the next level's.
constexpr int kLevelStep = DirImageWidth + 6;

// Right and bottom are exclusive, so a line one pixel wide runs from x to x + 1.
void FillLine(HDC dc, int left, int top, int right, int bottom,
              COLORREF colour) {
  const RECT line = {left, top, right, bottom};
  FillItemRect(dc, line, colour);
}

}  // namespace

int DirSideState(const SubDirRecord* record, int side) {
  if (record->SubDirToCreate[side] != 0) return 1;
  if (record->SubDirStatus[side] != 0) return 2;
  if (record->SubDirError[side] != 0) return 3;
  return 0;
}

int DirImageIndex(const SubDirRecord* record) {
  return DirImageTable[DirSideState(record, 0)][DirSideState(record, 1)];
}

// All handles are gathered before the list box is touched, so a lock fault halfway through the
// tree adds no items. *base is set as soon as the task has been read, even if a later step fails.
Result FillDirListBox(HWND owner, MemHandle task, HWND dirList,
                      MemHandle* base) {
  TaskRecord* record = nullptr;
  Result result =
      LockGlobalMemory(owner, "FillDirListBox (1)", task, &record);
  if (result != ResultOk) return result;
  *base = record->BaseSubDir;
  result = UnlockGlobalMemory(owner, "FillDirListBox (2)", task);
  if (result != ResultOk) return result;
  // A task without a tree (never reset) shows no lines rather than a
  // handle that names no record.
  std::vector<std::uint32_t> lines;
  bool gathered = true;
  MemHandle handle = *base;
  while (gathered && handle != 0) {
    // The handle is stored before NextSubDir replaces it with the following one, or with 0 at the
    // end.
    gathered = AddListLine(&lines, handle);
    result = NextSubDir(owner, &handle);
    if (result != ResultOk) return result;
  }
  if (gathered && AppendListValues(dirList, lines.data(), lines.size()))
    return ResultOk;
  ShowAllocationError(owner, "FillDirListBox (3)");
  return ResultNoMemory;
}

Result HierDrawDisplayDirItem(HWND owner, const DRAWITEMSTRUCT* item) {
  // Windows sends item -1 for an empty list box that gets the focus; there is no record to draw.
  if (item->itemID == static_cast<UINT>(-1)) return ResultOk;
  const Result enabled = IsTaskDisabled(owner, GetParent(item->hwndItem));
  if (enabled != ResultTaskDisabled && enabled != ResultTaskEnabled) {
    return enabled;
  }
  const bool disabled = enabled == ResultTaskDisabled;

  HDC dc = item->hDC;
  const HGDIOBJ oldFont =
      DisplayFont != nullptr ? SelectObject(dc, DisplayFont) : nullptr;
  // Every return after the font is selected must go through this, and through finish once the
  // colours have been changed, so that the list box gets its DC back as it was.
  auto restore = [&](Result result) {
    if (oldFont != nullptr) SelectObject(dc, oldFont);
    return result;
  };

  const MemHandle handle = static_cast<MemHandle>(item->itemData);
  SubDirRecord* record = nullptr;
  Result result =
      LockGlobalMemory(owner, "HierDrawDisplayDirItem (1)", handle, &record);
  if (result != ResultOk) return restore(result);
  char text[MAX_PATH];
  // The order matters: a disabled task hides the run's outcome, and a missing or failed run hides
  // the directory names. An empty SubDirName marks the base.
  if (disabled) {
    lstrcpynA(text, LoadText(IDS_LIST_TASK_DISABLED), sizeof text);
  } else if (RunOutcome == 0) {
    lstrcpynA(text, LoadText(IDS_LIST_NO_DATA), sizeof text);
  } else if (RunOutcome == -1) {
    lstrcpynA(text, LoadText(IDS_LIST_DATA_ERROR), sizeof text);
  } else if (record->SubDirName[0] == '\0') {
    lstrcpynA(text, LoadText(IDS_LIST_BASE), sizeof text);
  } else {
    lstrcpynA(text, record->FullName[0], sizeof text);
  }
  // Other outcomes leave the folder grey, since the record's states are then not shown.
  const bool runEnded =
      RunOutcome == 1 || RunOutcome == 2 || RunOutcome == -2;
  const int image =
      runEnded && !disabled ? DirImageIndex(record) : kGreyFolder;
  const int level = record->SubDirLevel;
  const bool last = record->NextSibling == 0;
  result = UnlockGlobalMemory(owner, "HierDrawDisplayDirItem (2)", handle);
  if (result != ResultOk) return restore(result);
  // A disabled task shows its base line only.
  if (disabled && level >= 1) return restore(ResultOk);

  const RECT& r = item->rcItem;
  const int half = (r.bottom - r.top) / 2;
  const int imageX = r.left + kLevelStep * level + 3;
  const int imageY = r.top + half - DirImageHeight / 2;
  // This is the middle of the parent's image. With an image 16 wide a step is 22: at level 2 the
  // image starts at 47 and cx is 33, while the level 1 image covers 25 to 41. At level 0 cx falls
  // left of the item.
  int cx = imageX - DirImageWidth / 2 - 6;
  const int textX = imageX + DirImageWidth + 2;
  const int textY = r.top + half - FontHeight / 2;
  const int textLength = lstrlenA(text);
  SIZE extent = {0, 0};
  GetTextExtentPoint32A(dc, text, textLength, &extent);
  // The inner rectangle takes the focus colour and the outer, one pixel larger all round, the
  // selection colour, so selection shows as a frame around the item.
  const RECT inner = {imageX - 2, r.top + 1,
                      imageX - 2 + DirImageWidth + extent.cx + 6,
                      r.bottom - 1};
  const RECT outer = {inner.left - 1, inner.top - 1, inner.right + 1,
                      inner.bottom + 1};

  const bool greyed = image == kGreyFolder;
  const ListItemColours selection =
      ItemColours((item->itemState & ODS_SELECTED) != 0, greyed);
  const bool focus = (item->itemState & ODS_FOCUS) != 0;
  const ListItemColours focused = ItemColours(focus, greyed);
  const COLORREF oldBack = GetBkColor(dc);
  const COLORREF oldText = GetTextColor(dc);
  const int oldMode = SetBkMode(dc, OPAQUE);
  auto finish = [&](Result answer) {
    SetBkMode(dc, oldMode);
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBack);
    return restore(answer);
  };

  if (item->itemAction & ODA_DRAWENTIRE) {
    const COLORREF lines = GetSysColor(COLOR_WINDOWTEXT);
    // The last child's connector stops at its middle: an L.
    FillLine(dc, cx, r.top, cx + 1, last ? r.top + half + 1 : r.bottom,
             lines);
    FillLine(dc, cx, r.top + half, cx + kLevelStep / 2, r.top + half + 1,
             lines);
    // Climbs one ancestor per turn, moving cx one step left each time, and stops at the base. A
    // level 3 item moves twice, for its ancestors at levels 2 and 1.
    MemHandle from = handle;
    for (;;) {
      MemHandle ancestor = 0;
      bool ancestorLast = true;
      std::uint16_t ancestorLevel = 0;
      result = GetNextHigherLevelSubDir(owner, from, &ancestor, &ancestorLast,
                                        &ancestorLevel);
      if (result != ResultOk) return finish(result);
      if (ancestorLevel == 0) break;
      cx -= kLevelStep;
      // An ancestor with later siblings runs its line past its subtree.
      if (!ancestorLast) FillLine(dc, cx, r.top, cx + 1, r.bottom, lines);
      from = ancestor;
    }
    FillItemRect(dc, outer, selection.Back);
  } else if (item->itemAction & ODA_SELECT) {
    // The connecting lines lie outside this rectangle, so a change of selection need not draw them
    // again. A change of focus alone repaints just the inner part.
    FillItemRect(dc, outer, selection.Back);
  } else if ((item->itemAction & ODA_FOCUS) == 0) {
    return finish(ResultOk);
  }

  FillItemRect(dc, inner, focused.Back);
  DrawStripImage(&DirImageStrip, dc, imageX, imageY, image, focus ? 0 : 1);
  SetBkColor(dc, focused.Back);
  SetTextColor(dc, focused.Text);
  TextOutA(dc, textX, textY, text, textLength);
  return finish(ResultOk);
}
