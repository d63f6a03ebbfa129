// The dialog "ShowSpace": the drive-space records of the last run, one row
// per drive with its figures and a mark that says whether everything
// planned for the drive fits. Opened by the progress dialog when a drive is
// short of space, and by the Drive statistics command for viewing.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "core/memory.h"
#include "core/results.h"
#include "reconcile/spacetexts.h"

// Parameter of the dialog: a reconcile run that lacks space (Continue and
// Stop enabled, OK disabled), or anything else (OK enabled only).
inline constexpr int ShowSpaceReconcileShort = 0;
inline constexpr int ShowSpaceView = 1;

// Shows the dialog owned by `owner`; Help opens `helpFile` at the dialog's
// help context. Gives the id of the button used: IDOK, IDC_SPACE_CONTINUE,
// IDC_SPACE_STOP, IDCANCEL for Escape and the system menu (and when the
// dialog cannot be shown), or ResultFatal when the list could not be filled
// or the marks could not be made (the message was shown).
INT_PTR RunShowSpaceDialog(HWND owner, int parameter, const char* helpFile);

// The window front end's answer to UserInterface::AskDriveSpace: the dialog
// with Continue and Stop in a reconcile run, with OK in a preview run.
// ResultStop when the user pressed Stop, ResultFatal when the dialog ended
// so, otherwise ResultOk (the run goes on without what did not fit).
Result AskDriveSpaceByDialog(HWND owner, const char* helpFile);

INT_PTR CALLBACK SHOWSPACEDLGPROC(HWND dialog, UINT message, WPARAM wParam,
                                  LPARAM lParam);

// Appends one row per space record to the dialog's list, in list order
// (ascending drive letter), the record's handle as the item.
// ResultOk or ResultFatal.
Result FillSpaceListBox(HWND dialog);

// Draws one row of the list: the whole item only, nothing for a change of
// selection or focus, so no row is ever shown selected. ResultOk, or
// ResultFatal after a lock fault (the row is left undrawn).
Result SpaceBoxDisplayItem(HWND owner, const DRAWITEMSTRUCT* item);

// Columns of a row, in pixels from the list's left edge: drive, the four
// figures, the mark. Computed in the dialog's device context when it opens.
inline constexpr int SpaceColumnCount = 6;
struct SpaceColumn {
  int Left;
  int Width;
};
extern SpaceColumn SpaceColumns[SpaceColumnCount];

// Computes SpaceColumns with the font selected into `dc`: each figure
// column as wide as the widest figure of the records that the list box
// `list` holds (nullptr: none), never narrower than "1234.5M".
void MeasureSpaceColumns(HWND list, HDC dc);

// The two marks, cut from bitmap IDB_SPACE_MARKS: image 0 for a drive that
// lacks space, image 1 for one where everything fits, on a background of
// the colour they were made with.
struct SpaceMarkImages {
  HDC Dc;             // memory context holding the bitmap
  HBITMAP Bitmap;
  HGDIOBJ OldBitmap;  // the context's own, put back when freed
  COLORREF Background;
  int CellWidth;
  int CellHeight;
};
extern SpaceMarkImages SpaceMarks;

// Height of a list row: the larger of the screen's default text height and
// a mark's height; set by LoadSpaceMarks.
extern int SpaceItemHeight;

// Makes the marks anew with `background` behind them (the program start
// uses the window colour, and so does a system colour change). False when
// the bitmap cannot be found or made; the previous marks are then kept.
bool LoadSpaceMarks(COLORREF background);

// Frees the marks; called when the program ends.
void FreeSpaceMarks();

// Which image shows a drive's EnoughSpace.
inline int SpaceMarkImage(std::uint16_t enoughSpace) {
  return enoughSpace == 1 ? 1 : 0;
}

namespace showspace_testing {
// Makes every LoadSpaceMarks from now fail (true) or work again (false).
void FailMarkLoads(bool fail);
}  // namespace showspace_testing
