/*
 * Runs the five-page task editor on a private copy of the task's settings. OnInit fills the copy
 * and the fields; page checks and the mask functions then change only the copy, and OnOk checks
 * name, directories and dates again before writing it back to the locked task. Closing goes
 * through EndEditing, which frees the copy's masks. User mistakes show a message and count as
 * ResultOk, so the dialog stays open; ResultFatal means an internal error and ends it. The mask
 * list box mirrors one of the copy's two sets, with each entry's item data holding its node
 * handle.
 */
#include "taskedit/edittask.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/masks.h"
#include "core/tasks.h"
#include "core/taskwindows.h"
#include "resources/resource.h"
#include "script/scriptfile.h"
#include "services/choosers.h"
#include "services/datetime.h"
#include "services/dialogs.h"
#include "services/help.h"
#include "services/imagestrip.h"
#include "services/messages.h"
#include "services/names.h"
#include "services/paths.h"
#include "settings/settings.h"
#include "taskedit/tasknames.h"

namespace {

constexpr char kTemplate[] = "EditTask";
constexpr int kPages = 5;
// The page number is also an offset: into kPageControls and TabRects, from the first page key,
// from the first tab text and from the first help topic, and it picks the tab's icon. A new or
// moved page has to be matched in all of these.
constexpr int kNamePage = 0;
constexpr int kIncludePage = 1;
constexpr int kExcludePage = 2;
constexpr int kDatePage = 3;
constexpr int kOptionsPage = 4;

// Tab layout in pixels: the icon's gap from the tab's top, the label's
// bottom from the tab's bottom, the room the label takes below the icon.
constexpr int kIconTop = 5;
constexpr int kLabelGap = 7;
constexpr int kTabTextRoom = 29;

constexpr char kMaskSeparator[] = " :: ";
// One more than the mask limits below, for the terminating zero: 255 characters fill the 256 bytes
// exactly.
constexpr int kMaskFieldSize = 256;
constexpr int kDateFieldLimit = 30;
constexpr int kTimeFieldLimit = 20;
constexpr int kDirMaskLimit = 255;
constexpr int kFileMaskLimit = 255;

// The first and last control of each page; pages 1 and 2 share theirs.
// Extra is one more control of the page outside that range, or 0.
struct PageControls {
  int First;
  int Last;
  int Focus;
  int Extra;
};
// Each range is walked id by id, so the resource numbers from First to Last may contain only
// controls of that page.
constexpr PageControls kPageControls[kPages] = {
    {IDC_EDIT_NAME_LABEL, IDC_EDIT_BROWSE2, IDC_EDIT_NAME, 0},
    {IDC_EDIT_DIR_MASK_LABEL, IDC_EDIT_DELETE_ALL, IDC_EDIT_DIR_MASK, 0},
    {IDC_EDIT_DIR_MASK_LABEL, IDC_EDIT_DELETE_ALL, IDC_EDIT_DIR_MASK, 0},
    {IDC_EDIT_START_DATE_LABEL, IDC_EDIT_FINISH_TIME, IDC_EDIT_START_DATE, 0},
    {IDC_EDIT_OPTIONS_LINE1, IDC_EDIT_LAST_OPTION, IDC_EDIT_FIRST_OPTION,
     IDC_EDIT_REMEMBER_LAST_RUN},
};

// Controls whose text is a string-table text, set as their page shows.
struct LabelText {
  int Id;
  int Text;
};
constexpr LabelText kLabels[] = {
    {IDC_EDIT_NAME_LABEL, IDS_LABEL_TASK_NAME},
    {IDC_EDIT_ENABLED_LABEL, IDS_LABEL_TASK_ENABLED},
    {IDC_EDIT_DIR1_LABEL, IDS_LABEL_BASE_DIR1},
    {IDC_EDIT_DIR2_LABEL, IDS_LABEL_BASE_DIR2},
    {IDC_EDIT_BROWSE1, IDS_LABEL_BROWSE1},
    {IDC_EDIT_BROWSE2, IDS_LABEL_BROWSE2},
    {IDC_EDIT_DIR_MASK_LABEL, IDS_LABEL_DIR_MASK},
    {IDC_EDIT_FILE_MASK_LABEL, IDS_LABEL_FILE_MASK},
    {IDC_EDIT_MASKS_LABEL, IDS_LABEL_MASKS_LIST},
    {IDC_EDIT_ADD_MASK, IDS_LABEL_ADD_MASK},
    {IDC_EDIT_DELETE_MASK, IDS_LABEL_DELETE_MASK},
    {IDC_EDIT_DELETE_ALL, IDS_LABEL_DELETE_ALL},
    {IDC_EDIT_START_DATE_LABEL, IDS_LABEL_START_DATE},
    {IDC_EDIT_FINISH_DATE_LABEL, IDS_LABEL_FINISH_DATE},
    {IDC_EDIT_START_TIME_LABEL, IDS_LABEL_START_TIME},
    {IDC_EDIT_FINISH_TIME_LABEL, IDS_LABEL_FINISH_TIME},
};

// What the dialog works on; kept in the window's DWLP_USER.
struct EditTaskData {
  MemHandle Task;
  // Nonzero when the defaults are edited: the base directories are then not compared with each
  // other, and OK leaves ScriptModified alone.
  int DefaultsMode;
  // Owns its own mask nodes, which have to be freed before the dialog goes.
  TaskRecord Copy;
  // The task's name when the dialog opened, which the user may return to at any time.
  char OpeningName[MaxTaskName + 1];
  int Page;
  int MaskEditIndex;  // 0 adds; k > 0 updates list entry k - 1
  int MasksChanged;
  ImageStrip Tabs;
  RECT TabRects[kPages];
};

EditTaskData* DataOf(HWND dialog) {
  return reinterpret_cast<EditTaskData*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

HWND Item(HWND dialog, int id) { return GetDlgItem(dialog, id); }

int SetOfPage(int page) {
  return page == kExcludePage ? ExcludeSet : IncludeSet;
}

std::string FieldText(HWND dialog, int id) {
  const int length = GetWindowTextLengthA(Item(dialog, id));
  std::vector<char> text(static_cast<std::size_t>(length) + 1);
  GetDlgItemTextA(dialog, id, text.data(), length + 1);
  return text.data();
}

std::string ListText(HWND list, LRESULT index) {
  const LRESULT length =
      SendMessageA(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length < 0) return {};
  std::vector<char> text(static_cast<std::size_t>(length) + 1);
  SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(index),
               reinterpret_cast<LPARAM>(text.data()));
  return text.data();
}

// Builds the line shown for a mask, such as "DOCS :: *.TXT". The duplicate test compares these
// lines, so list entries have to be built here and nowhere else.
std::string MaskEntryText(const char* dirMask, const char* fileMask) {
  return std::string(dirMask) + kMaskSeparator + fileMask;
}

// The checks' result codes are message numbers too, so they can be passed here as they are.
void Fail(HWND dialog, int message, const char* text) {
  ShowMessageBox(dialog, message, text, nullptr, 0, MB_OK | MB_ICONINFORMATION);
}

// --- Tabs ------------------------------------------------------------------

void ComputeTabs(HWND dialog, EditTaskData* data) {
  // Works from the frame's place in the dialog and the icon height, so the image strip must be
  // loaded and the frame in place before this runs.
  RECT frame;
  GetWindowRect(Item(dialog, IDC_EDIT_FRAME), &frame);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&frame), 2);
  // Whole-number division: a frame 403 pixels wide gives five tabs of 80 and leaves 3 pixels free
  // at the right.
  const int width = (frame.right - frame.left) / kPages;
  // With icons 32 pixels high the tabs start 32 + 29 = 61 pixels above the frame and, ending one
  // pixel short of it, are 60 high.
  const int top = frame.top - data->Tabs.CellHeight - kTabTextRoom;
  for (int i = 0; i < kPages; ++i) {
    const int left = frame.left + i * width;
    // Right and bottom are exclusive: the tab's last pixels are left +
    // width - 1 and frame top - 2.
    data->TabRects[i] = {left, top, left + width, frame.top - 1};
  }
}

void PaintTab(HDC dc, const EditTaskData* data, int page) {
  const RECT& tab = data->TabRects[page];
  const bool current = page == data->Page;
  FillRect(dc, &tab,
           GetSysColorBrush(current ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
  const int iconX =
      tab.left + (tab.right - tab.left - data->Tabs.CellWidth) / 2;
  DrawStripImage(&data->Tabs, dc, iconX, tab.top + kIconTop, page,
                 current ? 0 : 1);
  // The page digit is underlined, as a mnemonic is.
  const std::string label =
      std::string("&") + LoadText(IDS_TAB_NAME_DIRS + page);
  RECT text = tab;
  text.bottom -= kLabelGap;
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const COLORREF oldColour = SetTextColor(
      dc, GetSysColor(current ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  DrawTextA(dc, label.c_str(), -1, &text,
            DT_CENTER | DT_BOTTOM | DT_SINGLELINE);
  SetTextColor(dc, oldColour);
  SetBkMode(dc, oldMode);
  RECT edge = tab;
  DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT);
}

void PaintTabs(HWND dialog, HDC dc) {
  const EditTaskData* data = DataOf(dialog);
  if (data == nullptr) return;
  // A fresh device context holds the system font; the tabs use the dialog's font, and the old one
  // goes back before the context is released.
  HGDIOBJ oldFont = SelectObject(
      dc, reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0)));
  for (int page = 0; page < kPages; ++page) PaintTab(dc, data, page);
  SelectObject(dc, oldFont);
}

// --- Pages -----------------------------------------------------------------

void ShowPageControls(HWND dialog, int page, bool show) {
  for (int id = kPageControls[page].First; id <= kPageControls[page].Last;
       ++id) {
    HWND control = Item(dialog, id);
    if (control == nullptr) continue;
    if (show) {
      // Texts are set on each showing, which also turns an update button back into the add button.
      for (const LabelText& label : kLabels)
        if (label.Id == id) SetWindowTextA(control, LoadText(label.Text));
    }
    ShowWindow(control, show ? SW_SHOW : SW_HIDE);
  }
  if (kPageControls[page].Extra != 0)
    ShowWindow(Item(dialog, kPageControls[page].Extra),
               show ? SW_SHOW : SW_HIDE);
}

// Makes the add button add again instead of replacing an entry. Needed whenever list positions or
// the shown set change, since MaskEditIndex is a position and would point at another entry.
void LeaveUpdateMode(HWND dialog, EditTaskData* data) {
  data->MaskEditIndex = 0;
  SetDlgItemTextA(dialog, IDC_EDIT_ADD_MASK, LoadText(IDS_LABEL_ADD_MASK));
}

void EnableMaskDeletes(HWND dialog, bool enabled) {
  EnableWindow(Item(dialog, IDC_EDIT_DELETE_MASK), enabled);
  EnableWindow(Item(dialog, IDC_EDIT_DELETE_ALL), enabled);
}

// LB_SETCURSEL sends no LBN_SELCHANGE, so selecting from code leaves the mask fields as they are.
void SelectMask(HWND dialog, LRESULT index) {
  SendDlgItemMessageA(dialog, IDC_EDIT_MASKS, LB_SETCURSEL,
                      static_cast<WPARAM>(index), 0);
}

// Shows page `page` in place of the current one, without checking the page
// being left. ResultOk or ResultFatal.
Result ShowPage(HWND dialog, EditTaskData* data, int page) {
  CheckRadioButton(dialog, IDC_EDIT_FIRST_PAGE_KEY, IDC_EDIT_LAST_PAGE_KEY,
                   IDC_EDIT_FIRST_PAGE_KEY + page);
  const int old = data->Page;
  if (page == kIncludePage || page == kExcludePage) {
    // The two mask pages share one list box, so it is refilled on each arrival.
    if (PutMaskSetIntoList(dialog, page) != ResultOk) return ResultFatal;
    LeaveUpdateMode(dialog, data);
  }
  data->Page = page;
  InvalidateRect(dialog, &data->TabRects[old], FALSE);
  InvalidateRect(dialog, &data->TabRects[page], FALSE);
  // Going between the mask pages hides and shows nothing, as both use the same controls. On
  // opening, old and page are both 0 and the controls still have to be shown, hence the second
  // test.
  const bool shared = kPageControls[old].First == kPageControls[page].First;
  if (!shared || old == page) {
    if (old != page) ShowPageControls(dialog, old, false);
    ShowPageControls(dialog, page, true);
  }
  if (page == kIncludePage || page == kExcludePage)
    EnableMaskDeletes(dialog, data->Copy.MaskCount[SetOfPage(page)] > 0);
  SetFocus(Item(dialog, kPageControls[page].Focus));
  return ResultOk;
}

// --- Checks ----------------------------------------------------------------

bool CheckName(HWND dialog, EditTaskData* data) {
  char name[MaxTaskName + 1];
  GetDlgItemTextA(dialog, IDC_EDIT_NAME, name, sizeof name);
  // The name list can hold this task's own name, which the check would refuse as taken. Skipping
  // the check for the opening name and for the last accepted one lets a user go from "A" to "B"
  // and back to "A".
  if (std::strcmp(name, data->Copy.TaskName) != 0 &&
      std::strcmp(name, data->OpeningName) != 0) {
    const Result check =
        CheckNewTaskName(name, Item(dialog, IDC_EDIT_TASK_NAMES));
    if (check != ResultOk) {
      Fail(dialog, check, nullptr);
      SetFocus(Item(dialog, IDC_EDIT_NAME));
      return false;
    }
  }
  std::memcpy(data->Copy.TaskName, name, sizeof name);
  SetDlgItemTextA(dialog, IDC_EDIT_NAME, name);
  return true;
}

// Base directory 1 or 2.
bool CheckBaseDir(HWND dialog, EditTaskData* data, int number) {
  const int id = number == 1 ? IDC_EDIT_DIR1 : IDC_EDIT_DIR2;
  // The check reads the field and not the copy, so it works also while another page is showing.
  std::string text = FieldText(dialog, id);
  const char digit[2] = {static_cast<char>('0' + number), '\0'};
  // A value longer than the field holds is refused, never cut.
  Result check = text.size() > static_cast<std::size_t>(MaxBaseDir)
                     ? IDS_ERR_DIR_FORMAT
                     : ValidateDirectoryName(text.c_str());
  if (check != ResultOk) {
    Fail(dialog, check, digit);
    SetFocus(Item(dialog, id));
    return false;
  }
  // A trailing backslash goes, except from a root: "C:\DATA\" becomes "C:\DATA", while "C:\" with
  // its 3 characters stays.
  if (text.size() > 3 && text.back() == '\\') text.pop_back();
  char* stored = number == 1 ? data->Copy.RecDir1 : data->Copy.RecDir2;
  // Kept as typed: every file operation resolves the spelling on disk.
  std::memcpy(stored, text.c_str(), text.size() + 1);
  SetDlgItemTextA(dialog, id, stored);
  return true;
}

// Both base directories, and that neither holds the other: a run would copy
// a tree into itself. The defaults may name one directory twice, since a new
// task takes them only as a start.
bool CheckBaseDirs(HWND dialog, EditTaskData* data) {
  if (!CheckBaseDir(dialog, data, 1) || !CheckBaseDir(dialog, data, 2))
    return false;
  if (data->DefaultsMode) return true;
  const Result apart = TestBaseDirsApart(data->Copy.RecDir1, data->Copy.RecDir2);
  if (apart != ResultOk) {
    Fail(dialog, apart, nullptr);
    SetFocus(Item(dialog, IDC_EDIT_DIR2));
    return false;
  }
  return true;
}

// Both dates are parsed before either time, and the first field that cannot be read gets the
// message and the focus. The copy changes only after all four fields are read and the order is
// right.
bool CheckDates(HWND dialog, EditTaskData* data) {
  DateRecord dates[2] = {};
  TimeRecord times[2] = {};
  const int dateIds[2] = {IDC_EDIT_START_DATE, IDC_EDIT_FINISH_DATE};
  const int timeIds[2] = {IDC_EDIT_START_TIME, IDC_EDIT_FINISH_TIME};
  const int names[2] = {IDS_LIMIT_START_TITLE, IDS_LIMIT_FINISH_TITLE};
  for (int i = 0; i < 2; ++i) {
    if (!ParseDate(FieldText(dialog, dateIds[i]).c_str(), &dates[i])) {
      Fail(dialog, IDS_ERR_DATE, LoadText(names[i]));
      SetFocus(Item(dialog, dateIds[i]));
      return false;
    }
  }
  for (int i = 0; i < 2; ++i) {
    if (!ParseTime(FieldText(dialog, timeIds[i]).c_str(), &times[i])) {
      Fail(dialog, IDS_ERR_TIME, LoadText(names[i]));
      SetFocus(Item(dialog, timeIds[i]));
      return false;
    }
  }
  const PackedDateTime start = PackDateTime(dates[0], times[0]);
  const PackedDateTime finish = PackDateTime(dates[1], times[1]);
  // Packed values have to sort by time for this comparison; equal limits are accepted.
  if (start > finish) {
    Fail(dialog, IDS_ERR_LIMITS_ORDER, nullptr);
    return false;
  }
  data->Copy.StartTimeLimit = start;
  data->Copy.EndTimeLimit = finish;
  const PackedDateTime values[2] = {start, finish};
  for (int i = 0; i < 2; ++i) {
    char text[DateTimeTextSize];
    FormatDate(text, sizeof text, values[i]);
    SetDlgItemTextA(dialog, dateIds[i], text);
    FormatTime(text, sizeof text, values[i]);
    SetDlgItemTextA(dialog, timeIds[i], text);
  }
  return true;
}

// The mask and option pages need no check here: their buttons and boxes change the copy at once.
// Mask text typed but not added is not taken over.
bool CheckLeavingPage(HWND dialog, EditTaskData* data) {
  switch (data->Page) {
    case kNamePage:
      return CheckName(dialog, data) && CheckBaseDirs(dialog, data);
    case kDatePage:
      return CheckDates(dialog, data);
  }
  return true;
}

// A page key or a tab click. ResultOk or ResultFatal.
Result ChangePage(HWND dialog, EditTaskData* data, int page) {
  CheckRadioButton(dialog, IDC_EDIT_FIRST_PAGE_KEY, IDC_EDIT_LAST_PAGE_KEY,
                   IDC_EDIT_FIRST_PAGE_KEY + page);
  if (page == data->Page) return ResultOk;
  if (!CheckLeavingPage(dialog, data)) {
    // A refused page change is not an error: the page key goes back to the page still shown and
    // the result is ResultOk.
    CheckRadioButton(dialog, IDC_EDIT_FIRST_PAGE_KEY, IDC_EDIT_LAST_PAGE_KEY,
                     IDC_EDIT_FIRST_PAGE_KEY + data->Page);
    return ResultOk;
  }
  return ShowPage(dialog, data, page);
}

// --- Masks -----------------------------------------------------------------

Result AddOrUpdateMask(HWND dialog, EditTaskData* data) {
  // Stores the typed pair as a new mask, or over the entry in update mode. All tests come before
  // the first change, so a refused mask leaves set and list as they were.
  const int set = SetOfPage(data->Page);
  char dirMask[kMaskFieldSize];
  char fileMask[kMaskFieldSize];
  GetDlgItemTextA(dialog, IDC_EDIT_DIR_MASK, dirMask, sizeof dirMask);
  GetDlgItemTextA(dialog, IDC_EDIT_FILE_MASK, fileMask, sizeof fileMask);
  // Upper case before comparing and storing, so that "*.txt" and "*.TXT" count as the same mask.
  CharUpperA(dirMask);
  CharUpperA(fileMask);
  // The exclude page refuses an empty pair, while the include page turns it into "*" / "*". One
  // empty field is filled on both: nothing and "*.TMP" give "* :: *.TMP".
  if (set == ExcludeSet && dirMask[0] == '\0' && fileMask[0] == '\0') {
    Fail(dialog, IDS_ERR_MASKS_EMPTY, nullptr);
    return ResultOk;
  }
  if (dirMask[0] == '\0') std::strcpy(dirMask, "*");
  if (fileMask[0] == '\0') std::strcpy(fileMask, "*");
  SetDlgItemTextA(dialog, IDC_EDIT_DIR_MASK, dirMask);
  SetDlgItemTextA(dialog, IDC_EDIT_FILE_MASK, fileMask);
  Result check = ValidateDirMask(dirMask);
  if (check != ResultOk) {
    Fail(dialog, check, dirMask);
    return ResultOk;
  }
  check = ValidateFileName(fileMask, true);
  if (check != ResultOk) {
    Fail(dialog, check, fileMask);
    return ResultOk;
  }

  HWND list = Item(dialog, IDC_EDIT_MASKS);
  const std::string entry = MaskEntryText(dirMask, fileMask);
  LRESULT position = 0;
  if (data->MaskEditIndex > 0) {
    position = data->MaskEditIndex - 1;
    if (ListText(list, position) == entry) {
      Fail(dialog, IDS_ERR_MASK_UNCHANGED, nullptr);
      return ResultOk;
    }
    // The node stays the same and only its text is replaced, so the handle moves over to the new
    // list line.
    const auto node = static_cast<MemHandle>(
        SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(position), 0));
    if (ReplaceMaskStructData(dialog, node, dirMask, fileMask) != ResultOk)
      return ResultFatal;
    // A list box cannot change a line in place: the old one is deleted and the new one inserted at
    // the same position, and its item data, lost with the old line, is set again.
    SendMessageA(list, LB_DELETESTRING, static_cast<WPARAM>(position), 0);
    SendMessageA(list, LB_INSERTSTRING, static_cast<WPARAM>(position),
                 reinterpret_cast<LPARAM>(entry.c_str()));
    SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(position),
                 static_cast<LPARAM>(node));
    LeaveUpdateMode(dialog, data);
  } else {
    const LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      if (ListText(list, i) == entry) {
        Fail(dialog, IDS_ERR_MASK_IN_LIST, nullptr);
        return ResultOk;
      }
    }
    if (AddMaskStruct(dialog, &data->Copy, set, dirMask, fileMask) != ResultOk)
      return ResultFatal;
    // The count is kept here, apart from the node list; ShowPage and the delete functions go by
    // it.
    ++data->Copy.MaskCount[set];
    position = SendMessageA(list, LB_ADDSTRING, 0,
                            reinterpret_cast<LPARAM>(entry.c_str()));
    // After AddMaskStruct the new node is taken from MaskList[set], the head of the set's list.
    SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(position),
                 static_cast<LPARAM>(data->Copy.MaskList[set]));
  }
  EnableMaskDeletes(dialog, true);
  SelectMask(dialog, position);
  data->MasksChanged = 1;
  return ResultOk;
}

// An include set is never empty: it gets "*" / "*" back.
Result RefillEmptySet(HWND dialog, EditTaskData* data, int set) {
  if (set == ExcludeSet) {
    // The exclude set may stay empty, with nothing left to delete.
    EnableMaskDeletes(dialog, false);
    return ResultOk;
  }
  if (AddMaskStruct(dialog, &data->Copy, set, "*", "*") != ResultOk)
    return ResultFatal;
  data->Copy.MaskCount[set] = 1;
  HWND list = Item(dialog, IDC_EDIT_MASKS);
  const std::string entry = MaskEntryText("*", "*");
  const LRESULT position = SendMessageA(
      list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
  SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(position),
               static_cast<LPARAM>(data->Copy.MaskList[set]));
  return ResultOk;
}

Result DeleteMask(HWND dialog, EditTaskData* data) {
  const int set = SetOfPage(data->Page);
  if (data->Copy.MaskCount[set] == 0) return ResultOk;
  HWND list = Item(dialog, IDC_EDIT_MASKS);
  const LRESULT selected = SendMessageA(list, LB_GETCURSEL, 0, 0);
  if (selected == LB_ERR) {
    Fail(dialog, IDS_ERR_NO_MASK_SELECTED, nullptr);
    return ResultOk;
  }
  const auto node = static_cast<MemHandle>(
      SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(selected), 0));
  if (DeleteMaskStruct(dialog, &data->Copy, set, node) != ResultOk)
    return ResultFatal;
  SendMessageA(list, LB_DELETESTRING, static_cast<WPARAM>(selected), 0);
  --data->Copy.MaskCount[set];
  // The entry being updated may be the one gone, or have moved up.
  LeaveUpdateMode(dialog, data);
  // Deleting the last include mask leaves "* :: *" in its place, even if that was the one deleted.
  if (data->Copy.MaskCount[set] == 0 &&
      RefillEmptySet(dialog, data, set) != ResultOk)
    return ResultFatal;
  SelectMask(dialog, 0);
  data->MasksChanged = 1;
  return ResultOk;
}

Result DeleteAllMasks(HWND dialog, EditTaskData* data) {
  const int set = SetOfPage(data->Page);
  const int count = data->Copy.MaskCount[set];
  // The question comes from two include masks or one exclude mask upwards; a lone include mask is
  // replaced without asking.
  if ((set == IncludeSet && count > 1) || (set == ExcludeSet && count > 0)) {
    if (ShowMessageBox(dialog, IDS_ASK_DELETE_ALL_MASKS, nullptr, nullptr, 0,
                       MB_YESNO | MB_ICONQUESTION) != IDYES)
      return ResultOk;
  }
  // Lines go before their nodes, so no entry is left naming a freed node.
  SendDlgItemMessageA(dialog, IDC_EDIT_MASKS, LB_RESETCONTENT, 0, 0);
  SetDlgItemTextA(dialog, IDC_EDIT_DIR_MASK, "");
  SetDlgItemTextA(dialog, IDC_EDIT_FILE_MASK, "");
  if (DeleteAllMasksStructs(dialog, &data->Copy, set) != ResultOk)
    return ResultFatal;
  data->Copy.MaskCount[set] = 0;
  LeaveUpdateMode(dialog, data);
  if (RefillEmptySet(dialog, data, set) != ResultOk) return ResultFatal;
  SelectMask(dialog, 0);
  data->MasksChanged = 1;
  return ResultOk;
}

// --- Other controls ----------------------------------------------------------

void Browse(HWND dialog, EditTaskData* data, int number) {
  const int id = number == 1 ? IDC_EDIT_DIR1 : IDC_EDIT_DIR2;
  std::string start = FieldText(dialog, id);
  // The chooser opens in the typed directory only if the name is well formed and the directory
  // exists; the form is tested first, so that TestDirectory is not given a malformed name.
  if (ValidateDirectoryName(start.c_str()) != ResultOk ||
      TestDirectory(dialog, start.c_str()) != ResultDirExists)
    start = StartupDir;
  char chosen[MAX_PATH] = "";
  if (ChooseDirectory(GetModuleHandleA(nullptr), dialog, start.c_str(), chosen,
                      sizeof chosen, HELPID_SELECT_DIRECTORY) != ResultOk)
    return;
  char dir[MAX_PATH];
  // The chosen path lies one level below the directory wanted, so its parent is what goes into the
  // field.
  if (!ParentDirectory(chosen, dir, sizeof dir)) return;
  // A directory the field cannot hold is not taken in part.
  if (std::strlen(dir) > static_cast<std::size_t>(MaxBaseDir)) return;
  std::strcpy(number == 1 ? data->Copy.RecDir1 : data->Copy.RecDir2, dir);
  SetDlgItemTextA(dialog, id, dir);
}

bool Checked(HWND dialog, int id) {
  return IsDlgButtonChecked(dialog, id) == BST_CHECKED;
}

// Sets record and box together. CheckDlgButton sends no click message, so OnOptionBox is not
// entered again.
void SetOption(HWND dialog, EditTaskData* data, int option, bool on) {
  data->Copy.Options[option] = on ? 1 : 0;
  CheckDlgButton(dialog, IDC_EDIT_FIRST_OPTION + option,
                 on ? BST_CHECKED : BST_UNCHECKED);
}

void OnOptionBox(HWND dialog, EditTaskData* data, int id) {
  // Option boxes have consecutive ids in the order of Options: the third box is Options[2].
  const int option = id - IDC_EDIT_FIRST_OPTION;
  const bool on = Checked(dialog, id);
  data->Copy.Options[option] = on ? 1 : 0;
  // Confirming the creation of sub-directories means creating them.
  if (option == CreateNewSubs) SetOption(dialog, data, ConfirmCreateSubs, on);
  // The link is one-sided here: switching the confirmation off leaves creation on, while a click
  // on CreateNewSubs carries the confirmation with it both ways.
  if (option == ConfirmCreateSubs && on)
    SetOption(dialog, data, CreateNewSubs, true);
}

void FillFields(HWND dialog, const EditTaskData* data) {
  const TaskRecord& copy = data->Copy;
  SetDlgItemTextA(dialog, IDC_EDIT_NAME, copy.TaskName);
  // The record stores the opposite of the box: TaskDisabled 0 is a checked box.
  CheckDlgButton(dialog, IDC_EDIT_ENABLED,
                 copy.TaskDisabled == 0 ? BST_CHECKED : BST_UNCHECKED);
  SetDlgItemTextA(dialog, IDC_EDIT_DIR1, copy.RecDir1);
  SetDlgItemTextA(dialog, IDC_EDIT_DIR2, copy.RecDir2);
  char text[DateTimeTextSize];
  FormatDate(text, sizeof text, copy.StartTimeLimit);
  SetDlgItemTextA(dialog, IDC_EDIT_START_DATE, text);
  FormatTime(text, sizeof text, copy.StartTimeLimit);
  SetDlgItemTextA(dialog, IDC_EDIT_START_TIME, text);
  FormatDate(text, sizeof text, copy.EndTimeLimit);
  SetDlgItemTextA(dialog, IDC_EDIT_FINISH_DATE, text);
  FormatTime(text, sizeof text, copy.EndTimeLimit);
  SetDlgItemTextA(dialog, IDC_EDIT_FINISH_TIME, text);
  for (int i = 0; i < OptionCount; ++i)
    CheckDlgButton(dialog, IDC_EDIT_FIRST_OPTION + i,
                   copy.Options[i] ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, IDC_EDIT_REMEMBER_LAST_RUN,
                 copy.RememberLastRun ? BST_CHECKED : BST_UNCHECKED);
}

// EM_LIMITTEXT holds back typing only and not text set by the program, so a field can still come
// to hold more; CheckBaseDir tests the length itself.
void LimitFields(HWND dialog) {
  const struct {
    int Id;
    int Limit;
  } limits[] = {
      {IDC_EDIT_NAME, MaxTaskName},
      {IDC_EDIT_DIR1, MaxBaseDir},
      {IDC_EDIT_DIR2, MaxBaseDir},
      {IDC_EDIT_DIR_MASK, kDirMaskLimit},
      {IDC_EDIT_FILE_MASK, kFileMaskLimit},
      {IDC_EDIT_START_DATE, kDateFieldLimit},
      {IDC_EDIT_FINISH_DATE, kDateFieldLimit},
      {IDC_EDIT_START_TIME, kTimeFieldLimit},
      {IDC_EDIT_FINISH_TIME, kTimeFieldLimit},
  };
  for (const auto& field : limits)
    SendDlgItemMessageA(dialog, field.Id, EM_LIMITTEXT,
                        static_cast<WPARAM>(field.Limit), 0);
}

// The edit copy's masks go with the dialog, whatever it ends with.
void EndEditing(HWND dialog, EditTaskData* data, INT_PTR answer) {
  // A failure to free overrides the answer, also that of a normal end.
  if (DeleteAllMasksStructs(dialog, &data->Copy, IncludeSet) != ResultOk ||
      DeleteAllMasksStructs(dialog, &data->Copy, ExcludeSet) != ResultOk)
    answer = ResultFatal;
  EndDialog(dialog, answer);
}

Result OnInit(HWND dialog, EditTaskData* data) {
  // First, because PutMaskSetIntoList fetches the data from the window and not from a parameter.
  SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(data));
  CentreDialog(dialog);
  data->Page = kNamePage;
  // Two variants of kPages icons, as PaintTab asks for them; ComputeTabs needs the cell height set
  // here.
  LoadImageStrip(&data->Tabs, GetSysColor(COLOR_BTNFACE), IDB_TAB_ICONS, 2,
                 kPages);
  ComputeTabs(dialog, data);

  TaskRecord* task = nullptr;
  if (LockGlobalMemory(dialog, "EditTaskDlgProc (1)", data->Task, &task) !=
      ResultOk)
    return ResultFatal;
  Result result = CopyTaskSettings(dialog, task, &data->Copy);
  std::memcpy(data->OpeningName, task->TaskName, sizeof data->OpeningName);
  if (UnlockGlobalMemory(dialog, "EditTaskDlgProc (2)", data->Task) !=
          ResultOk ||
      result != ResultOk)
    return ResultFatal;
  data->MasksChanged = 0;
  data->MaskEditIndex = 0;
  // Named before anything takes the focus, which shows the dialog.
  char caption[128];
  FillMessageText(caption, sizeof caption, LoadText(IDS_FMT_EDIT_TASK_CAPTION),
                  data->Copy.TaskName, nullptr);
  SetWindowTextA(dialog, caption);

  FillFields(dialog, data);
  // The mask list starts with the include set, as page 2 shows it.
  if (PutMaskSetIntoList(dialog, kIncludePage) != ResultOk) return ResultFatal;
  if (SetTaskListBox(dialog, Item(dialog, IDC_EDIT_TASK_NAMES), 0) != ResultOk)
    return ResultFatal;
  LimitFields(dialog);
  return ShowPage(dialog, data, kNamePage);
}

// Directories and name are checked first, then the dates. Each check reads its fields even when
// hidden; if one fails while another page is showing, its page is brought to the front for the
// user to correct.
Result OnOk(HWND dialog, EditTaskData* data) {
  if (!CheckBaseDirs(dialog, data) || !CheckName(dialog, data))
    return data->Page == kNamePage ? ResultOk
                                   : ShowPage(dialog, data, kNamePage);
  if (!CheckDates(dialog, data))
    return data->Page == kDatePage ? ResultOk
                                   : ShowPage(dialog, data, kDatePage);

  TaskRecord* task = nullptr;
  if (LockGlobalMemory(dialog, "EditTaskDlgProc (3)", data->Task, &task) !=
      ResultOk)
    return ResultFatal;
  bool changed = false;
  bool enabling = false;
  HWND window = nullptr;
  // With nothing changed the task is not written, the script is not marked and the window is not
  // told.
  if (TaskSettingsDiffer(&data->Copy, task, data->MasksChanged)) {
    changed = true;
    // True for a change in either direction, and read before the copy overwrites the task's value.
    enabling = data->Copy.TaskDisabled != task->TaskDisabled;
    if (CopyTaskSettings(dialog, &data->Copy, task) != ResultOk)
      return ResultFatal;
    if (!data->DefaultsMode) ScriptModified = 1;
    window = task->TaskWnd;
    TitleTaskWindow(task);
  }
  if (UnlockGlobalMemory(dialog, "EditTaskDlgProc (4)", data->Task) != ResultOk)
    return ResultFatal;
  // The window locks the task itself to show it: it hears of the change
  // once the task is unlocked.
  if (changed && window != nullptr) {
    // Refresh is sent and done before the dialog ends; repainting the lists is posted and follows
    // later, and is asked for only when the task was enabled or disabled.
    GetTaskWindows().SendTaskWindowCommand(window, CMD_TASK_REFRESH);
    if (enabling)
      GetTaskWindows().PostTaskWindowCommand(window, CMD_TASK_REPAINT_LISTS);
  }
  EndEditing(dialog, data, 0);
  return ResultOk;
}

Result OnCommand(HWND dialog, EditTaskData* data, int id, int code) {
  if (id >= IDC_EDIT_FIRST_PAGE_KEY && id <= IDC_EDIT_LAST_PAGE_KEY)
    return ChangePage(dialog, data, id - IDC_EDIT_FIRST_PAGE_KEY);
  if (id >= IDC_EDIT_FIRST_OPTION && id <= IDC_EDIT_LAST_OPTION) {
    OnOptionBox(dialog, data, id);
    return ResultOk;
  }
  switch (id) {
    case IDOK:
      return OnOk(dialog, data);
    case IDCANCEL:
      // Cancel gives the same answer as OK; what was edited goes with the copy.
      EndEditing(dialog, data, 0);
      return ResultOk;
    case IDC_EDIT_HELP:
      ShowHelp(
          dialog, HelpFile, HelpCommand::Context,
          static_cast<std::uint16_t>(HELPID_EDIT_TASK_NAME_DIRS + data->Page));
      return ResultOk;
    case IDC_EDIT_ENABLED:
      data->Copy.TaskDisabled = Checked(dialog, id) ? 0 : 1;
      return ResultOk;
    case IDC_EDIT_REMEMBER_LAST_RUN:
      data->Copy.RememberLastRun = Checked(dialog, id) ? 1 : 0;
      return ResultOk;
    case IDC_EDIT_BROWSE1:
      Browse(dialog, data, 1);
      return ResultOk;
    case IDC_EDIT_BROWSE2:
      Browse(dialog, data, 2);
      return ResultOk;
    case IDC_EDIT_ADD_MASK:
      return AddOrUpdateMask(dialog, data);
    case IDC_EDIT_DELETE_MASK:
      return DeleteMask(dialog, data);
    case IDC_EDIT_DELETE_ALL:
      return DeleteAllMasks(dialog, data);
    case IDC_EDIT_MASKS:
      if (code == LBN_SELCHANGE) {
        // A single click only shows the mask, for reading or for reuse in a new one; a double
        // click, below, starts updating it.
        LeaveUpdateMode(dialog, data);
        return SetupEditMode(dialog, 0);
      }
      if (code == LBN_DBLCLK) return SetupEditMode(dialog, 1);
      return ResultOk;
  }
  return ResultOk;
}

// A click outside the tabs does nothing; PtInRect leaves out the right and bottom edge, so
// neighbouring tabs never both match.
void OnClick(HWND dialog, EditTaskData* data, POINT point) {
  for (int page = 0; page < kPages; ++page) {
    if (PtInRect(&data->TabRects[page], point)) {
      if (ChangePage(dialog, data, page) == ResultFatal)
        EndEditing(dialog, data, ResultFatal);
      return;
    }
  }
}

}  // namespace

// Lists the copy's masks of the page's set in the order of its node chain, and clears the mask
// fields. Each node is locked just long enough to copy its text and handles.
Result PutMaskSetIntoList(HWND dialog, int page) {
  EditTaskData* data = DataOf(dialog);
  HWND list = Item(dialog, IDC_EDIT_MASKS);
  SetDlgItemTextA(dialog, IDC_EDIT_DIR_MASK, "");
  SetDlgItemTextA(dialog, IDC_EDIT_FILE_MASK, "");
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  for (MemHandle node = data->Copy.MaskList[SetOfPage(page)]; node != 0;) {
    MaskStruct* mask = nullptr;
    char* text = nullptr;
    if (LockMaskStruct(dialog, "PutMaskSetIntoList (1)", node, &mask, &text) !=
        ResultOk)
      return ResultFatal;
    // Both masks share one text block: the directory mask at its start, the file mask
    // FileMaskOffset bytes in.
    const std::string entry = MaskEntryText(text, text + mask->FileMaskOffset);
    // Taken out now, because `mask` may not be read after the unlock.
    const MemHandle textHandle = mask->MaskText;
    const MemHandle next = mask->NextMask;
    if (UnlockMaskStruct(dialog, "PutMaskSetIntoList (2)", node, textHandle) !=
        ResultOk)
      return ResultFatal;
    const LRESULT position = SendMessageA(
        list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
    // The handle finds the node again whatever the line's position, also in a sorted list.
    SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(position),
                 static_cast<LPARAM>(node));
    node = next;
  }
  SendMessageA(list, LB_SETCURSEL, 0, 0);
  return ResultOk;
}

// Copies the selected mask into the two fields. With `update` set it also turns the add button
// into an update button and records the entry for AddOrUpdateMask.
Result SetupEditMode(HWND dialog, int update) {
  EditTaskData* data = DataOf(dialog);
  HWND list = Item(dialog, IDC_EDIT_MASKS);
  const LRESULT selected = SendMessageA(list, LB_GETCURSEL, 0, 0);
  if (selected == LB_ERR) return ResultOk;
  const auto node = static_cast<MemHandle>(
      SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(selected), 0));
  MaskStruct* mask = nullptr;
  char* text = nullptr;
  if (LockMaskStruct(dialog, "SetupEditMode (1)", node, &mask, &text) !=
      ResultOk)
    return ResultFatal;
  SetDlgItemTextA(dialog, IDC_EDIT_DIR_MASK, text);
  SetDlgItemTextA(dialog, IDC_EDIT_FILE_MASK, text + mask->FileMaskOffset);
  if (UnlockMaskStruct(dialog, "SetupEditMode (2)", node, mask->MaskText) !=
      ResultOk)
    return ResultFatal;
  if (update) {
    SetDlgItemTextA(dialog, IDC_EDIT_ADD_MASK, LoadText(IDS_LABEL_UPDATE_MASK));
    data->MaskEditIndex = static_cast<int>(selected) + 1;
  }
  return ResultOk;
}

INT_PTR CALLBACK EDITTASKDLGPROC(HWND dialog, UINT message, WPARAM wParam,
                                 LPARAM lParam) {
  if (AnswerChooserHelp(dialog, message, wParam, HelpFile)) {
    // A dialog procedure returns only whether it handled a message; the value for the sender goes
    // through DWLP_MSGRESULT.
    SetWindowLongPtrA(dialog, DWLP_MSGRESULT, 0);
    return TRUE;
  }
  EditTaskData* data = DataOf(dialog);
  switch (message) {
    case WM_INITDIALOG: {
      auto* init = reinterpret_cast<EditTaskData*>(lParam);
      if (OnInit(dialog, init) != ResultOk)
        EndEditing(dialog, init, ResultFatal);
      return FALSE;  // the name field has the focus
    }
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(dialog, &paint);
      if (dc != nullptr) {
        PaintTabs(dialog, dc);
        EndPaint(dialog, &paint);
      }
      return TRUE;
    }
    case WM_PRINTCLIENT:
      PaintTabs(dialog, reinterpret_cast<HDC>(wParam));
      return FALSE;
    case WM_LBUTTONDOWN:
      // The casts to short keep the sign of coordinates left of or above the client area.
      if (data != nullptr)
        OnClick(dialog, data,
                POINT{static_cast<short>(LOWORD(lParam)),
                      static_cast<short>(HIWORD(lParam))});
      return TRUE;
    case WM_COMMAND:
      // A fatal result of a command ends the dialog here, so the handlers need not close it for
      // the errors they return.
      if (data != nullptr && OnCommand(dialog, data, LOWORD(wParam),
                                       HIWORD(wParam)) == ResultFatal)
        EndEditing(dialog, data, ResultFatal);
      return TRUE;
    case WM_DESTROY:
      if (data != nullptr) FreeImageStrip(&data->Tabs);
      return FALSE;
  }
  return FALSE;
}

INT_PTR RunEditTaskDialog(HWND owner, MemHandle task, int defaultsMode) {
  // Large for the stack of a message handler, and zero-filled: the copy's
  // mask sets start empty.
  auto data = std::make_unique<EditTaskData>();
  data->Task = task;
  data->DefaultsMode = defaultsMode;
  const INT_PTR answer =
      DialogBoxParamA(GetModuleHandleA(nullptr), kTemplate, owner,
                      EDITTASKDLGPROC, reinterpret_cast<LPARAM>(data.get()));
  // A dialog that could not be shown changed nothing.
  return answer == ResultFatal ? ResultFatal : 0;
}
