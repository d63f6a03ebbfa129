/*
 * Tests the drive space dialog from its number formatting up to its answers in a run. A test makes
 * space records with Add, sets the global run state (RunOutcome, ReconcileMode,
 * InsufficientSpace), and then either calls the text and mark functions directly or opens the
 * dialog. The dialog call does not return until the dialog ends, so an Autopilot is given its
 * steps beforehand; the steps read or draw while the window exists and leave their findings in
 * variables that are checked afterwards. Space records, run state and the loaded marks are shared
 * by the whole process, so the fixtures put them back after each test.
 */
#include "reconcile/showspace.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "reconcile/space.h"
#include "resources/resource.h"
#include "scan/runstate.h"
#include "services/help.h"
#include "services/messages.h"
#include "support/autopilot.h"
#include "support/message_responder.h"

namespace {

// The dialog's window title, by which the Autopilot steps in these tests are tied to the dialog. A
// changed title breaks the dialog tests together, not one by one.
constexpr char kCaption[] = "Drive space statistics";

std::string HelpFilePath() {
  return DYADEX_SOURCE_DIR "/app/resources/DYADEX16.HLP";
}

// Looks the title up in the help file itself, so the help test compares the window's caption with
// the file's own text and needs no copy of it here. A missing file reads as empty text; the search
// then finds nothing and gives "(no topic)", which shows up as a plain mismatch.
std::string HelpTitle(std::uint32_t context) {
  std::ifstream in(HelpFilePath(), std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)),
                         std::istreambuf_iterator<char>());
  HelpTopic topic{};
  if (FindHelpTopic(text.data(), text.size(), context, &topic) != ResultOk) {
    return "(no topic)";
  }
  return topic.Title;
}

// A null window gives an empty string, so a help window that never opened fails the caption
// comparison and not the call.
std::string WindowText(HWND window) {
  char text[256] = "";
  if (window != nullptr) GetWindowTextA(window, text, sizeof text);
  return text;
}

// The figures of one drive, in clusters.
struct Drive {
  char letter;
  std::uint32_t clusterSize;
  // Signed, since a run can need less than nothing: copies smaller than the files they replace
  // make needed and used negative. clusterSize is in bytes and turns these counts into the sizes
  // shown.
  std::int32_t freeAtStart, needed, used, left;
  std::uint16_t enoughSpace;
};

// Space records made the way a run makes them, and the run state the dialog
// reads, put back afterwards.
class ShowSpaceTest : public testing::Test {
 protected:
  void SetUp() override { ResetRunState(); }
  // The records go while the test's figures are no longer needed by a dialog, and the forced
  // failure of mark loading is switched off so that it cannot reach the next test.
  void TearDown() override {
    ResetRunState();
    EXPECT_EQ(DeleteAllSpace(nullptr), ResultOk);
    showspace_testing::FailMarkLoads(false);
  }
  static void ResetRunState() {
    RunOutcome = RunNone;
    ReconcileMode = PreviewMode;
    InsufficientSpace = 0;
  }

  // Lets AddSpace create and link the record from a text such as "C:", then writes the figures
  // over it under a lock. The lock is given back before returning, so tests can expect a lock
  // count of 0. The checks are EXPECT, not ASSERT, because ASSERT may only be used in a function
  // returning void; hence the separate null test.
  MemHandle Add(const Drive& d) {
    const char text[] = {d.letter, ':', '\0'};
    MemHandle handle = 0;
    EXPECT_EQ(AddSpace(nullptr, text, &handle), ResultOk);
    SpaceRecord* record = nullptr;
    EXPECT_EQ(LockGlobalMemory(nullptr, "test", handle, &record), ResultOk);
    if (record != nullptr) {
      record->ClusterSize = d.clusterSize;
      record->FreeAtStart = d.freeAtStart;
      record->SpaceNeeded = d.needed;
      record->SpaceUsed = d.used;
      record->SpaceLeft = d.left;
      record->EnoughSpace = d.enoughSpace;
    }
    EXPECT_EQ(UnlockGlobalMemory(nullptr, "test", handle), ResultOk);
    return handle;
  }
};

// ---------------------------------------------------------------------------
// Figures as the rows show them.

TEST(FormatSpaceNumberTest, KilobytesUpToOneMegabyteMegabytesAbove) {
  struct Case {
    std::int32_t clusters;
    std::uint32_t clusterSize;
    const char* shown;
  };
  // The size is clusters times clusterSize, and the switch to megabytes comes strictly above
  // 1048576 bytes. 2048 x 512 is exactly that and stays "1024.0K"; 2049 x 512 is 1049088 bytes,
  // shown as "1.0M". The last row is 140737488289792 bytes, or 134217727.94M, so the product needs
  // 64-bit or floating-point arithmetic.
  const Case cases[] = {
      {1024, 1024, "1024.0K"},  // exactly 1048576 bytes
      {2048, 512, "1024.0K"},
      {2049, 512, "1.0M"},      // one 512-byte cluster more
      {-4, 1024, "-4.0K"},      // copies smaller than what they replace
      {0, 4096, "0.0K"},
      {1, 512, "0.5K"},
      {-3000, 1024, "-3000.0K"},  // below zero never turns into megabytes
      {1536, 1024, "1.5M"},
      {2000000, 4096, "7812.5M"},  // over 4 GiB: no 32-bit overflow
      {2147483647, 65536, "134217727.9M"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.clusters) + " x " +
                 std::to_string(c.clusterSize));
    char text[SpaceNumberSize];
    FormatSpaceNumber(text, sizeof text, c.clusters, c.clusterSize);
    EXPECT_STREQ(text, c.shown);
  }
}

TEST(FormatSpaceNumberTest, ATooSmallBufferIsCutNotOverrun) {
  char text[8] = "#######";
  // A guard just behind the five bytes the function is told it may use. The full text would be
  // "134217727.9M"; five bytes leave room for "1342" and the terminator, and the X must survive.
  text[5] = 'X';
  FormatSpaceNumber(text, 5, 2147483647, 65536);
  EXPECT_EQ(std::string(text), "1342");
  EXPECT_EQ(text[5], 'X');
}

TEST_F(ShowSpaceTest, ARowShowsItsDriveAndEachFigureInItsColumn) {
  MessageResponder responder;
  // Distinct figures, so a figure in the wrong column shows.
  const MemHandle c = Add({'C', 1024, 3000, -4, 7, 1500, 1});
  const MemHandle d = Add({'D', 512, 4096, 2049, 3072, 0, 0});
  struct Case {
    MemHandle record;
    const char* drive;
    const char* freeAtStart;
    const char* needed;
    const char* used;
    const char* left;
    std::uint16_t enoughSpace;
  };
  // The figures are rounded, not cut: 1500 x 1024 bytes are 1.46M and show as "1.5M", while 3000 x
  // 1024 are 2.93M and show as "2.9M". On drive D 4096 clusters of 512 bytes make exactly 2.0M.
  const Case cases[] = {
      {c, "C:", "2.9M", "-4.0K", "7.0K", "1.5M", 1},
      {d, "D:", "2.0M", "1.0M", "1.5M", "0.0K", 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.drive);
    SpaceRowTexts row{};
    ASSERT_EQ(ReadSpaceRow(nullptr, k.record, &row), ResultOk);
    EXPECT_STREQ(row.Drive, k.drive);
    EXPECT_STREQ(row.FreeAtStart, k.freeAtStart);
    EXPECT_STREQ(row.SpaceNeeded, k.needed);
    EXPECT_STREQ(row.SpaceUsed, k.used);
    EXPECT_STREQ(row.SpaceLeft, k.left);
    EXPECT_EQ(row.EnoughSpace, k.enoughSpace);
    // Reading a row must leave no lock behind, or the record would stay locked after the dialog
    // has gone.
    EXPECT_EQ(memory_testing::LockCount(k.record), 0);
  }
  EXPECT_TRUE(responder.Messages().empty());
}

TEST_F(ShowSpaceTest, ARecordThatCannotBeLockedIsReportedWithItsTag) {
  MessageResponder responder;
  MemHandle gone = 0;
  // Allocated and freed at once, which gives a handle that once was real but can no longer be
  // locked. Reading a row from it must fail as fatal and report exactly once, naming the place in
  // the message.
  ASSERT_EQ(AllocGlobalMemory(nullptr, "test", sizeof(SpaceRecord), &gone),
            ResultOk);
  ASSERT_EQ(FreeGlobalMemory(nullptr, gone), ResultOk);
  SpaceRowTexts row{};
  EXPECT_EQ(ReadSpaceRow(nullptr, gone, &row), ResultFatal);
  ASSERT_EQ(responder.Messages().size(), 1u);
  EXPECT_NE(responder.Messages()[0].text.find("Ref: SpaceBoxDisplayItem (1)"),
            std::string::npos);
}

// ---------------------------------------------------------------------------
// Headers and summary follow the run.

TEST_F(ShowSpaceTest, TheThirdHeaderNamesTheSpaceUsedOnceReconciled) {
  struct Case {
    std::int16_t outcome;
    const char* third;
  };
  // Only a completed reconciliation changes the wording. A cancelled or failed run keeps "Would be
  // used", the same as a preview or no run at all.
  const Case cases[] = {
      {RunNone, "Would\rbe used"},     {RunPreviewed, "Would\rbe used"},
      {RunCancelled, "Would\rbe used"}, {RunFailed, "Would\rbe used"},
      {RunReconciled, "Actually\rused"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.outcome);
    RunOutcome = c.outcome;
    EXPECT_STREQ(LoadText(SpaceHeaderText(1)), "Free\rat start");
    EXPECT_STREQ(LoadText(SpaceHeaderText(2)), "Space\rneeded");
    EXPECT_STREQ(LoadText(SpaceHeaderText(3)), c.third);
    EXPECT_STREQ(LoadText(SpaceHeaderText(4)), "Space\rleft");
  }
}

// ---------------------------------------------------------------------------
// The marks.

COLORREF MarkPixel(int image, int x, int y) {
  // Both images lie side by side in one device context: image 0 starts at x 0 and image 1 at
  // CellWidth. SpaceMarks must be loaded before this is called.
  return GetPixel(SpaceMarks.Dc, image * SpaceMarks.CellWidth + x, y);
}

class SpaceMarksTest : public ShowSpaceTest {
 protected:
  void SetUp() override {
    SKIP_WITHOUT_WINDOWS();
    ShowSpaceTest::SetUp();
  }
  // The test leaves the marks in a colour of its own, so they are made again in the window colour.
  // Loading failures have to be switched off first, or this reload would fail too.
  void TearDown() override {
    showspace_testing::FailMarkLoads(false);
    EXPECT_TRUE(LoadSpaceMarks(GetSysColor(COLOR_WINDOW)));
    ShowSpaceTest::TearDown();
  }
};

TEST_F(SpaceMarksTest, TheBackgroundTakesTheGivenColourAndTheTwoMarksDiffer) {
  // Two very different colours, so that a background fixed in the image, or one kept from the load
  // before, cannot pass both rounds.
  for (COLORREF background : {RGB(0, 128, 128), RGB(250, 240, 10)}) {
    SCOPED_TRACE(background);
    ASSERT_TRUE(LoadSpaceMarks(background));
    ASSERT_NE(SpaceMarks.Dc, nullptr);
    ASSERT_GT(SpaceMarks.CellWidth, 0);
    ASSERT_GT(SpaceMarks.CellHeight, 0);
    // A list row must be at least as high as a mark, or the mark would be cut off at the row's
    // lower edge.
    EXPECT_GE(SpaceItemHeight, SpaceMarks.CellHeight);
    const int w = SpaceMarks.CellWidth;
    const int h = SpaceMarks.CellHeight;
    int differing = 0;
    int drawn[2] = {0, 0};
    for (int image = 0; image < 2; ++image) {
      // The corners are background in both images.
      EXPECT_EQ(MarkPixel(image, 0, h - 1), background);
      EXPECT_EQ(MarkPixel(image, w - 1, 0), background);
    }
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        if (MarkPixel(0, x, y) != MarkPixel(1, x, y)) ++differing;
        for (int image = 0; image < 2; ++image) {
          if (MarkPixel(image, x, y) != background) ++drawn[image];
        }
      }
    }
    // Each image draws something of its own, and keeps it whatever the
    // background.
    EXPECT_GT(drawn[0], w * h / 4);
    // The limits are shares of the cell, not exact counts, so the drawing may change a little. In
    // a cell of 16 x 16 pixels, image 0 must draw more than 64 pixels, image 1 more than 32, and
    // the two must differ in more than 64.
    EXPECT_GT(drawn[1], w * h / 8);
    EXPECT_GT(differing, w * h / 4);
  }
}

// ---------------------------------------------------------------------------
// The dialog, as the user meets it.

class ShowSpaceDialogTest : public ShowSpaceTest {
 protected:
  void SetUp() override {
    SKIP_WITHOUT_WINDOWS();
    ShowSpaceTest::SetUp();
  }
  void TearDown() override {
    // A help window opened from the dialog outlives it, so help is told to quit here; otherwise
    // the next test could find the old window.
    ShowHelp(nullptr, help_.c_str(), HelpCommand::Quit, 0);
    ShowSpaceTest::TearDown();
  }
  INT_PTR Run(int parameter) {
    return RunShowSpaceDialog(nullptr, parameter, help_.c_str());
  }
  const std::string help_ = HelpFilePath();
};

// Returns the item data of each row in list order, which is the handle of the space record that
// the row stands for. Works only while the dialog exists, so tests call it from a Do step.
std::vector<MemHandle> ListItems(HWND dialog) {
  HWND list = GetDlgItem(dialog, IDC_SPACE_LIST);
  std::vector<MemHandle> items;
  const LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    items.push_back(static_cast<MemHandle>(
        SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0)));
  }
  return items;
}

// A row as the dialog draws it on request, in a bitmap of the list's width.
class DrawnRow {
 public:
  // Needs the list's real width but takes SpaceItemHeight as the height, so the bitmap covers one
  // row placed at the origin. The bitmap is made to match the screen, not the new memory context,
  // because a fresh memory context is monochrome and would lose the colours.
  DrawnRow(HWND dialog, int index) : dialog_(dialog) {
    list_ = GetDlgItem(dialog, IDC_SPACE_LIST);
    GetClientRect(list_, &rect_);
    rect_.bottom = SpaceItemHeight;
    HDC screen = GetDC(nullptr);
    dc_ = CreateCompatibleDC(screen);
    bitmap_ = CreateCompatibleBitmap(screen, rect_.right, rect_.bottom);
    ReleaseDC(nullptr, screen);
    old_ = SelectObject(dc_, bitmap_);
    // A colour no part of a row uses.
    HBRUSH brush = CreateSolidBrush(kUnpainted);
    FillRect(dc_, &rect_, brush);
    DeleteObject(brush);
    index_ = index;
  }
  ~DrawnRow() {
    // The bitmap must be selected out before it is deleted, since GDI does not delete a bitmap
    // that is still selected into a context.
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  // Sends the dialog, as the list's owner, the message a list box sends for an owner-drawn row,
  // but with this object's context in place of the screen. SendMessage returns only after the
  // dialog has handled it, so the pixels can be read at once. Several calls draw over each other
  // in the same bitmap.
  void Draw(UINT action, UINT state) {
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_LISTBOX;
    item.CtlID = IDC_SPACE_LIST;
    item.itemID = static_cast<UINT>(index_);
    item.itemAction = action;
    item.itemState = state;
    item.hwndItem = list_;
    item.hDC = dc_;
    item.rcItem = rect_;
    item.itemData = static_cast<ULONG_PTR>(SendMessageA(
        list_, LB_GETITEMDATA, static_cast<WPARAM>(index_), 0));
    SendMessageA(dialog_, WM_DRAWITEM, IDC_SPACE_LIST,
                 reinterpret_cast<LPARAM>(&item));
  }
  // Which mark the mark column shows: 0, 1, or -1 for neither.
  int Mark() const {
    // Compares the row with the loaded images pixel by pixel from the top of column 5, and gives
    // up on an image at its first difference. The mark must therefore sit at the column's left
    // edge and the row's top to be recognised.
    const int left = SpaceColumns[5].Left;
    for (int image = 0; image < 2; ++image) {
      bool same = true;
      for (int y = 0; same && y < SpaceMarks.CellHeight; ++y) {
        for (int x = 0; same && x < SpaceMarks.CellWidth; ++x) {
          same = GetPixel(dc_, left + x, y) == MarkPixel(image, x, y);
        }
      }
      if (same) return image;
    }
    return -1;
  }
  // Equal to Area() when nothing was drawn at all, which is how the tests show that an action was
  // ignored.
  int Unpainted() const {
    int count = 0;
    for (int y = 0; y < rect_.bottom; ++y) {
      for (int x = 0; x < rect_.right; ++x) {
        if (GetPixel(dc_, x, y) == kUnpainted) ++count;
      }
    }
    return count;
  }
  int Area() const { return rect_.right * rect_.bottom; }
  int Width() const { return rect_.right; }

 private:
  static constexpr COLORREF kUnpainted = RGB(1, 2, 3);
  HWND dialog_;
  HWND list_;
  RECT rect_{};
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
  int index_;
};

TEST_F(ShowSpaceDialogTest, OneRowPerDriveLowestLetterFirstWithItsMark) {
  MessageResponder responder;
  // Met in the order C, A, D: the list is in letter order whatever the order.
  const MemHandle c = Add({'C', 4096, 100, 120, 100, 0, 0});
  const MemHandle a = Add({'A', 512, 1440, 20, 20, 1420, 1});
  const MemHandle d = Add({'D', 2048, 50000, -3, -3, 50003, 1});
  struct Row {
    MemHandle record;
    const char* drive;
    int mark;
  };
  // The mark follows enoughSpace: drive C lacks space (120 clusters needed, 100 free) and shows
  // image 0, while A and D show image 1.
  const std::vector<Row> expected = {{a, "A:", 1}, {c, "C:", 0}, {d, "D:", 1}};

  std::vector<MemHandle> items;
  std::vector<int> marks, selectedUnpainted;
  int rowArea = 0, rowWidth = 0;
  Autopilot pilot;
  pilot.Expect(kCaption)
      .Do([&](HWND dialog) {
        items = ListItems(dialog);
        for (std::size_t i = 0; i < items.size(); ++i) {
          DrawnRow row(dialog, static_cast<int>(i));
          row.Draw(ODA_DRAWENTIRE, 0);
          marks.push_back(row.Mark());
          // A second, fresh bitmap that gets only the selection and focus actions. Drawn into the
          // first one, their effect could not be told from the full drawing.
          DrawnRow selected(dialog, static_cast<int>(i));
          selected.Draw(ODA_SELECT, ODS_SELECTED | ODS_FOCUS);
          selected.Draw(ODA_FOCUS, ODS_FOCUS);
          selectedUnpainted.push_back(selected.Unpainted());
          rowArea = selected.Area();
          rowWidth = row.Width();
        }
      })
      .Press(IDOK);
  EXPECT_EQ(Run(ShowSpaceView), IDOK);
  ASSERT_TRUE(pilot.Done());
  EXPECT_TRUE(responder.Messages().empty());

  // Stops here on a wrong count, as the loop below indexes items, marks and selectedUnpainted by
  // the expected rows. Each of the three gained one entry per list item.
  ASSERT_EQ(items.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].drive);
    EXPECT_EQ(items[i], expected[i].record);
    SpaceRowTexts row{};
    ASSERT_EQ(ReadSpaceRow(nullptr, items[i], &row), ResultOk);
    EXPECT_STREQ(row.Drive, expected[i].drive);
    EXPECT_EQ(marks[i], expected[i].mark);
    // Selection and focus changes draw nothing.
    EXPECT_EQ(selectedUnpainted[i], rowArea);
  }
  // The mark column lies inside the list.
  EXPECT_LE(SpaceColumns[5].Left + SpaceMarks.CellWidth, rowWidth);
}

// The dialog's client area as it paints itself, in a bitmap of its own
// (a window's screen pixels cannot be read back reliably under Wine).
class PaintedDialog {
 public:
  explicit PaintedDialog(HWND dialog) {
    RECT client;
    GetClientRect(dialog, &client);
    HDC screen = GetDC(nullptr);
    dc_ = CreateCompatibleDC(screen);
    bitmap_ = CreateCompatibleBitmap(screen, client.right, client.bottom);
    ReleaseDC(nullptr, screen);
    old_ = SelectObject(dc_, bitmap_);
    // Asks the dialog to paint its client area and background into this context. Child windows are
    // not asked for (no PRF_CHILDREN), so the result is what the dialog itself paints, such as the
    // headers.
    SendMessageA(dialog, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc_),
                 PRF_CLIENT | PRF_ERASEBKGND);
  }
  ~PaintedDialog() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  // Row by row, with the right and bottom edges left out as usual for a RECT. Two areas of equal
  // size give lists that can be compared directly.
  std::vector<COLORREF> Pixels(const RECT& area) const {
    std::vector<COLORREF> pixels;
    for (int y = area.top; y < area.bottom; ++y) {
      for (int x = area.left; x < area.right; ++x) {
        pixels.push_back(GetPixel(dc_, x, y));
      }
    }
    return pixels;
  }

 private:
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
};

TEST_F(ShowSpaceDialogTest, EveryFigureOfLargeDrivesFitsItsColumnInsideTheList) {
  // About 114 GB and 1 TB free: figures far wider than "1234.5M".
  Add({'C', 4096, 30000000, 20, 10, 29999990, 1});
  Add({'D', 4096, 250000000, 1000000, 10, 249000000, 1});
  int figures = 0;
  Autopilot pilot;
  pilot.Expect(kCaption)
      .Do([&](HWND dialog) {
        HWND list = GetDlgItem(dialog, IDC_SPACE_LIST);
        RECT client;
        GetClientRect(list, &client);
        EXPECT_LE(SpaceColumns[5].Left + SpaceColumns[5].Width, client.right)
            << "the mark column is inside the list";
        HDC dc = GetDC(dialog);
        // Text is measured in the dialog's own font, since a context fresh from GetDC has the
        // system font and would give other widths. The old font goes back in before the context is
        // released.
        HGDIOBJ old = SelectObject(
            dc, reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0)));
        for (MemHandle item : ListItems(dialog)) {
          SpaceRowTexts row{};
          ASSERT_EQ(ReadSpaceRow(nullptr, item, &row), ResultOk);
          const char* texts[] = {row.FreeAtStart, row.SpaceNeeded,
                                 row.SpaceUsed, row.SpaceLeft};
          // Column 0 is the drive letter and column 5 the mark, so the four figures are columns 1
          // to 4 and texts is read one place lower.
          for (int column = 1; column <= 4; ++column) {
            SCOPED_TRACE(texts[column - 1]);
            SIZE size{};
            GetTextExtentPoint32A(dc, texts[column - 1],
                                  lstrlenA(texts[column - 1]), &size);
            EXPECT_LE(size.cx, SpaceColumns[column].Width);
            ++figures;
          }
        }
        SelectObject(dc, old);
        ReleaseDC(dialog, dc);
      })
      .Press(IDOK);
  EXPECT_EQ(Run(ShowSpaceView), IDOK);
  EXPECT_TRUE(pilot.Done());
  // Two rows of four figures. Without this count an empty list would pass, as the loop would
  // measure nothing.
  EXPECT_EQ(figures, 8) << "both rows were measured";
}

// Where the headers go: above each column, ending at the list's frame.
struct HeaderBand {
  int top, bottom, originX;
};
// Gives the band in the dialog's client coordinates. The columns are counted from the inside of
// the list, so originX is the list's client origin and not the edge of its frame. The height is 30
// dialog units, which MapDialogRect turns into pixels by the dialog's font: with a base height of
// 16 pixels, 30 x 16 / 8 = 60.
HeaderBand HeaderBandOf(HWND dialog) {
  HWND list = GetDlgItem(dialog, IDC_SPACE_LIST);
  RECT frame;
  GetWindowRect(list, &frame);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&frame), 2);
  POINT origin = {0, 0};
  MapWindowPoints(list, dialog, &origin, 1);
  RECT units = {0, 0, 0, 30};
  MapDialogRect(dialog, &units);
  return {frame.top - units.bottom, frame.top, origin.x};
}

TEST_F(ShowSpaceDialogTest, HeadersArePaintedAboveTheFigureColumnsOnly) {
  Add({'C', 4096, 10, 20, 10, 0, 0});
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  // Per opening: the pixels of the four boxes, and how many pixels of the
  // band above the drive and mark columns are not plain dialog.
  struct Painted {
    std::vector<COLORREF> boxes[4];
    int besideBoxes = 0;
  };
  // Opens the dialog once for the given outcome and returns copies of its pixels. RunOutcome is
  // set before the opening, because the header texts are chosen by it.
  auto paint = [&](std::int16_t outcome) {
    RunOutcome = outcome;
    Painted painted;
    Autopilot pilot;
    pilot.Expect(kCaption)
        .Do([&](HWND dialog) {
          const PaintedDialog shown(dialog);
          const HeaderBand band = HeaderBandOf(dialog);
          for (int column = 1; column <= 4; ++column) {
            const int left = band.originX + SpaceColumns[column].Left;
            painted.boxes[column - 1] = shown.Pixels(
                {left, band.top, left + SpaceColumns[column].Width,
                         band.bottom});
          }
          const int driveLeft = band.originX + SpaceColumns[0].Left;
          // Starts one pixel beyond the right edge of column 4, so the pixel column directly
          // beside the last box is not counted.
          const int markLeft = band.originX + SpaceColumns[4].Left +
                               SpaceColumns[4].Width + 1;
          for (const RECT& beside :
               {RECT{driveLeft, band.top, band.originX + SpaceColumns[1].Left,
                     band.bottom},
                RECT{markLeft, band.top,
                     markLeft + SpaceColumns[5].Width + 10, band.bottom}}) {
            for (COLORREF pixel : shown.Pixels(beside)) {
              if (pixel != face) ++painted.besideBoxes;
            }
          }
        })
        .Press(IDOK);
    EXPECT_EQ(Run(ShowSpaceView), IDOK);
    EXPECT_TRUE(pilot.Done());
    return painted;
  };
  const Painted previewed = paint(RunPreviewed);
  const Painted reconciled = paint(RunReconciled);

  for (int box = 0; box < 4; ++box) {
    SCOPED_TRACE(box + 1);
    ASSERT_FALSE(previewed.boxes[box].empty());
    int marked = 0;
    for (COLORREF pixel : previewed.boxes[box]) {
      if (pixel != face) ++marked;
    }
    // A border and a text, not the whole box.
    EXPECT_GT(marked, static_cast<int>(previewed.boxes[box].size()) / 20);
    EXPECT_LT(marked, static_cast<int>(previewed.boxes[box].size()) / 2);
  }
  EXPECT_EQ(previewed.besideBoxes, 0);
  EXPECT_EQ(reconciled.besideBoxes, 0);
  // Only the third header changes its text after a reconciliation.
  EXPECT_EQ(previewed.boxes[0], reconciled.boxes[0]);
  EXPECT_EQ(previewed.boxes[1], reconciled.boxes[1]);
  EXPECT_NE(previewed.boxes[2], reconciled.boxes[2]);
  EXPECT_EQ(previewed.boxes[3], reconciled.boxes[3]);
}

TEST_F(ShowSpaceDialogTest, ButtonsFollowTheParameterAndEndTheDialog) {
  // Posted, not sent, so the step is over before the dialog starts to close.
  auto postSystemClose = [](HWND dialog) {
    PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
  };
  // Enter presses the default button, OK, only while it is enabled; nor
  // does an OK command that comes some other way end the dialog then.
  auto pressEnter = [](HWND dialog) {
    // The key goes to the focused control if that belongs to the dialog, else to the dialog
    // itself. It must be posted: Enter becomes the default button only when the dialog's message
    // loop takes the key from the queue.
    HWND focus = GetFocus();
    HWND target = focus != nullptr && IsChild(dialog, focus) ? focus : dialog;
    PostMessageA(target, WM_KEYDOWN, VK_RETURN, 0);
  };
  // Imitates the notification of a click on OK without touching the button, so it reaches the
  // dialog even while OK is disabled.
  auto postOk = [](HWND dialog) {
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
  };
  struct Case {
    const char* what;
    int parameter;
    std::function<void(WindowSteps&)> act;
    INT_PTR ending;
  };
  const Case cases[] = {
      {"short: Continue", ShowSpaceReconcileShort,
       [](WindowSteps& s) { s.Press(IDC_SPACE_CONTINUE); }, IDC_SPACE_CONTINUE},
      {"short: Stop", ShowSpaceReconcileShort,
       [](WindowSteps& s) { s.Press(IDC_SPACE_STOP); }, IDC_SPACE_STOP},
      {"short: Escape", ShowSpaceReconcileShort,
       [](WindowSteps& s) { s.Cancel(); }, IDCANCEL},
      {"short: system menu Close", ShowSpaceReconcileShort,
       [&](WindowSteps& s) { s.Do(postSystemClose); }, IDCANCEL},
      {"short: neither Enter nor an OK command ends it",
       ShowSpaceReconcileShort,
       [&](WindowSteps& s) {
         // The final Stop is the proof: had Enter or the OK command ended the dialog, the result
         // would be IDOK and not IDC_SPACE_STOP.
         s.Do(pressEnter).Do(postOk).Press(IDC_SPACE_STOP);
       },
       IDC_SPACE_STOP},
      {"view: OK", ShowSpaceView, [](WindowSteps& s) { s.Press(IDOK); }, IDOK},
      {"view: Enter", ShowSpaceView, [&](WindowSteps& s) { s.Do(pressEnter); },
       IDOK},
      {"view: Escape", ShowSpaceView, [](WindowSteps& s) { s.Cancel(); },
       IDCANCEL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MessageResponder responder;
    Add({'C', 4096, 10, 20, 10, 0, 0});
    Autopilot pilot;
    // The button states are read as the first steps, while the controls still exist. The case then
    // adds its own steps to the same sequence, and all of this must happen before Run, which
    // returns only when the dialog has ended.
    WindowSteps& steps = pilot.Expect(kCaption)
                             .ReadEnabled(IDOK)
                             .ReadEnabled(IDC_SPACE_CONTINUE)
                             .ReadEnabled(IDC_SPACE_STOP)
                             .ReadEnabled(IDC_SPACE_HELP);
    c.act(steps);
    EXPECT_EQ(Run(c.parameter), c.ending);
    ASSERT_TRUE(pilot.Done());
    const SeenWindow& seen = pilot.Seen()[0];
    const bool shortInRun = c.parameter == ShowSpaceReconcileShort;
    EXPECT_EQ(seen.Read(IDOK), shortInRun ? "disabled" : "enabled");
    EXPECT_EQ(seen.Read(IDC_SPACE_CONTINUE),
              shortInRun ? "enabled" : "disabled");
    EXPECT_EQ(seen.Read(IDC_SPACE_STOP), shortInRun ? "enabled" : "disabled");
    EXPECT_EQ(seen.Read(IDC_SPACE_HELP), "enabled");
    EXPECT_TRUE(responder.Messages().empty());
    // Each round adds drive C again, so its record is removed before the next one starts.
    EXPECT_EQ(DeleteAllSpace(nullptr), ResultOk);
  }
}

TEST_F(ShowSpaceDialogTest, TheSummaryFollowsTheRunOutcomeThenTheShortage) {
  struct Case {
    std::int16_t outcome;
    std::uint16_t insufficient;
    const char* summary;
  };
  // The shortage counts only before a reconciliation, after a preview or no run. Once a run was
  // completed, cancelled or failed, the outcome alone picks the text: RunReconciled with a
  // shortage of 1 still reads "updates completed".
  const Case cases[] = {
      {RunNone, 0, "There is enough space to\rcomplete the reconciliation."},
      {RunNone, 1,
       "There is insufficient space to\rcomplete the reconciliation."},
      {RunPreviewed, 1,
       "There is insufficient space to\rcomplete the reconciliation."},
      {RunPreviewed, 0,
       "There is enough space to\rcomplete the reconciliation."},
      {RunReconciled, 1, "After reconciliation: updates completed."},
      {RunCancelled, 0, "User cancelled: data may be incomplete."},
      {RunFailed, 1, "Error in update: data may be incomplete."},
  };
  Add({'C', 4096, 10, 20, 10, 0, 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.outcome) + "/" +
                 std::to_string(c.insufficient));
    RunOutcome = c.outcome;
    InsufficientSpace = c.insufficient;
    Autopilot pilot;
    pilot.Expect(kCaption).ReadText(IDC_SPACE_SUMMARY).Press(IDOK);
    EXPECT_EQ(Run(ShowSpaceView), IDOK);
    ASSERT_TRUE(pilot.Done());
    EXPECT_EQ(pilot.Seen()[0].Read(IDC_SPACE_SUMMARY), c.summary);
  }
}

TEST_F(ShowSpaceDialogTest, HelpOpensTheDialogsTopicAndLeavesItOpen) {
  MessageResponder responder;
  std::string helpCaption;
  bool open = false;
  Autopilot pilot;
  pilot.Expect(kCaption)
      .Press(IDC_SPACE_HELP)
      .Do([&](HWND dialog) {
        helpCaption = WindowText(GetHelpWindow());
        open = IsWindowVisible(dialog) != FALSE;
      })
      .Press(IDOK);
  EXPECT_EQ(Run(ShowSpaceView), IDOK);
  ASSERT_TRUE(pilot.Done());
  EXPECT_TRUE(open);
  EXPECT_EQ(helpCaption, HelpTitle(HELPID_SHOW_SPACE));
  EXPECT_TRUE(responder.Messages().empty());
}

TEST_F(ShowSpaceDialogTest, TheDriveSpaceQuestionIsAnsweredThroughTheDialog) {
  struct Case {
    const char* what;
    std::uint16_t mode;
    std::function<void(WindowSteps&)> act;
    Result answer;
  };
  // Only the Stop button gives ResultStop; Escape counts as going on. In a preview there is
  // nothing to stop, so Stop is disabled and OK gives ResultOk.
  const Case cases[] = {
      {"reconcile: Stop", ReconcileRunMode,
       [](WindowSteps& s) { s.Press(IDC_SPACE_STOP); }, ResultStop},
      {"reconcile: Continue", ReconcileRunMode,
       [](WindowSteps& s) { s.Press(IDC_SPACE_CONTINUE); }, ResultOk},
      {"reconcile: Escape continues", ReconcileRunMode,
       [](WindowSteps& s) { s.Cancel(); }, ResultOk},
      {"preview: OK", PreviewMode,
       [](WindowSteps& s) { s.ReadEnabled(IDC_SPACE_STOP).Press(IDOK); },
       ResultOk},
  };
  Add({'C', 4096, 10, 20, 10, 0, 0});
  InsufficientSpace = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ReconcileMode = c.mode;
    Autopilot pilot;
    WindowSteps& steps = pilot.Expect(kCaption);
    c.act(steps);
    EXPECT_EQ(AskDriveSpaceByDialog(nullptr, help_.c_str()), c.answer);
    ASSERT_TRUE(pilot.Done());
    if (c.mode == PreviewMode) {
      EXPECT_EQ(pilot.Seen()[0].Read(IDC_SPACE_STOP), "disabled");
    }
  }
}

TEST_F(ShowSpaceDialogTest, AListThatCannotBeFilledEndsTheDialogAsFatal) {
  MessageResponder responder;
  const MemHandle a = Add({'A', 512, 1440, 20, 20, 1420, 1});
  MemHandle gone = 0;
  ASSERT_EQ(AllocGlobalMemory(nullptr, "test", sizeof(SpaceRecord), &gone),
            ResultOk);
  ASSERT_EQ(FreeGlobalMemory(nullptr, gone), ResultOk);
  SpaceRecord* record = nullptr;
  ASSERT_EQ(LockGlobalMemory(nullptr, "test", a, &record), ResultOk);
  // Makes the chain run from a sound record into a freed one, so that filling the list succeeds
  // for the first row and fails on the second.
  record->NextSpace = gone;
  ASSERT_EQ(UnlockGlobalMemory(nullptr, "test", a), ResultOk);

  Autopilot pilot;  // nothing expected: no dialog may show
  // The result is kept and checked later, because the chain has to be mended first: TearDown
  // deletes all space records and must not run into the freed handle.
  const INT_PTR ending = Run(ShowSpaceView);

  ASSERT_EQ(LockGlobalMemory(nullptr, "test", a, &record), ResultOk);
  record->NextSpace = 0;
  ASSERT_EQ(UnlockGlobalMemory(nullptr, "test", a), ResultOk);
  EXPECT_EQ(ending, ResultFatal);
  EXPECT_TRUE(pilot.Seen().empty());
  ASSERT_EQ(responder.Messages().size(), 1u);
  EXPECT_NE(responder.Messages()[0].text.find("Ref: FillSpaceListBox (1)"),
            std::string::npos);
  // The sound record must be unlocked even though filling the list broke off after it.
  EXPECT_EQ(memory_testing::LockCount(a), 0);
}

TEST_F(ShowSpaceDialogTest, MarksThatCannotBeMadeEndTheDialogAsFatal) {
  Add({'C', 4096, 10, 20, 10, 0, 0});
  struct Case {
    const char* what;
    bool whileOpen;  // else before the dialog opens, with no marks yet
  };
  for (const Case c :
       {Case{"at opening", false}, Case{"on a colour change", true}}) {
    SCOPED_TRACE(c.what);
    MessageResponder responder;
    Autopilot pilot;
    if (c.whileOpen) {
      ASSERT_TRUE(LoadSpaceMarks(GetSysColor(COLOR_WINDOW)));
      pilot.Expect(kCaption).Do([](HWND dialog) {
        // Failure is switched on only now, so the dialog has already opened with good marks. The
        // colour change makes it load them again, and the failed load must end the dialog without
        // a button press; no further step is given.
        showspace_testing::FailMarkLoads(true);
        SendMessageA(dialog, WM_SYSCOLORCHANGE, 0, 0);
      });
    } else {
      // The marks are freed so that the opening has to make them, and with loading set to fail it
      // cannot.
      FreeSpaceMarks();
      showspace_testing::FailMarkLoads(true);
    }
    EXPECT_EQ(Run(ShowSpaceView), ResultFatal);
    // Switched off before the checks and the next round, whose own LoadSpaceMarks call has to
    // succeed.
    showspace_testing::FailMarkLoads(false);
    ASSERT_TRUE(pilot.Done());
    EXPECT_EQ(pilot.Seen().size(), c.whileOpen ? 1u : 0u);
    ASSERT_EQ(responder.Messages().size(), 1u);
    EXPECT_EQ(responder.Messages()[0].text,
              "Not enough memory to run.\rDyadex cannot continue.");
    EXPECT_EQ(responder.Messages()[0].style & MB_ICONMASK, MB_ICONSTOP);
  }
  EXPECT_TRUE(LoadSpaceMarks(GetSysColor(COLOR_WINDOW)));
}

TEST_F(ShowSpaceDialogTest, MarksMadeForOtherColoursAreRemadeWhenItOpens) {
  ASSERT_TRUE(LoadSpaceMarks(RGB(0, 128, 128)));
  Add({'C', 4096, 10, 20, 10, 0, 0});
  Autopilot pilot;
  pilot.Expect(kCaption).Press(IDOK);
  EXPECT_EQ(Run(ShowSpaceView), IDOK);
  ASSERT_TRUE(pilot.Done());
  const COLORREF window = GetSysColor(COLOR_WINDOW);
  EXPECT_EQ(SpaceMarks.Background, window);
  // Background holds the colour that was asked for, but a drawn pixel can only have a colour the
  // context is able to show, so the pixel is compared with the nearest one. The lower left corner
  // is background in both images.
  EXPECT_EQ(MarkPixel(1, 0, SpaceMarks.CellHeight - 1),
            GetNearestColor(SpaceMarks.Dc, window));
}

}  // namespace
