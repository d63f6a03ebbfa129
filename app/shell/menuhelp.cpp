/*
 * Chooses the help text for the menu entry being selected. FrameMenuSelect installs the two
 * chooser functions, brings the Disable entry's text up to date and then passes the message's
 * parameters on to the status bar. The choosers turn item, flags and menu handle into a string id,
 * or 0 where no text applies.
 */
#include "shell/menuhelp.h"

#include "core/results.h"
#include "core/tasks.h"
#include "log/logfile.h"
#include "resources/resource.h"
#include "shell/commands.h"
#include "shell/frame.h"
#include "shell/statusbar.h"

namespace {

// A system command and the help text it has in one of the system menus.
struct SystemCommandText {
  UINT command;
  int text;
};

constexpr SystemCommandText kFrameSystemTexts[] = {
    {SC_RESTORE, IDS_HELP_FRAME_RESTORE},   {SC_MOVE, IDS_HELP_FRAME_MOVE},
    {SC_SIZE, IDS_HELP_FRAME_SIZE},         {SC_MINIMIZE, IDS_HELP_FRAME_MINIMISE},
    {SC_MAXIMIZE, IDS_HELP_FRAME_MAXIMISE}, {SC_CLOSE, IDS_HELP_FRAME_CLOSE},
    {SC_TASKLIST, IDS_HELP_FRAME_TASKLIST},
};

// The buttons a maximised task window puts into the menu bar.
constexpr SystemCommandText kMenuBarButtonTexts[] = {
    {SC_MINIMIZE, IDS_HELP_FRAME_MINIMISE},
    {SC_MAXIMIZE, IDS_HELP_FRAME_MAXIMISE},
    {SC_CLOSE, IDS_HELP_MDI_CLOSE},
    {SC_RESTORE, IDS_HELP_FRAME_RESTORE},
};

constexpr SystemCommandText kTaskSystemTexts[] = {
    {SC_RESTORE, IDS_HELP_TASK_RESTORE},   {SC_MOVE, IDS_HELP_TASK_MOVE},
    {SC_SIZE, IDS_HELP_TASK_SIZE},         {SC_MINIMIZE, IDS_HELP_TASK_MINIMISE},
    {SC_MAXIMIZE, IDS_HELP_TASK_MAXIMISE}, {SC_CLOSE, IDS_HELP_TASK_CLOSE},
    {SC_NEXTWINDOW, IDS_HELP_TASK_NEXT},
};

// Returns the first matching row's text, or `otherwise` when there is none. Item 0xF012, for
// example, is compared as 0xF010, which is SC_MOVE.
template <std::size_t N>
int FindText(const SystemCommandText (&table)[N], UINT item, int otherwise) {
  // The low four bits of a system command are the platform's own.
  for (const SystemCommandText& row : table)
    if ((item & 0xFFF0) == row.command) return row.text;
  return otherwise;
}

// Windows reports a closed menu this way. The choosers test it first, since 0xFFFF has every flag
// bit set and would otherwise pass for a system menu.
bool MenuClosing(UINT flags, HMENU menu) {
  return flags == 0xFFFF && menu == nullptr;
}

// Help texts of the menu-bar titles follow each other from File on; the
// commands' own follow their ids at this distance.
constexpr int kMenuCount = MENU_POS_HELP + 1;
// This works only while the help ids run in the same order as the command ids, without gaps of
// their own: IDM_RESET + 2 gets IDS_HELP_RESET + 2.
constexpr int kCommandHelpOffset = IDM_RESET - IDS_HELP_RESET;

}  // namespace

int FrameMenuHelpText(HWND owner, UINT item, UINT flags, HMENU menu) {
  if (MenuClosing(flags, menu)) return 0;
  if (flags & MF_SYSMENU) {
    if (flags & MF_POPUP) return IDS_HELP_FRAME_SYSMENU;
    return FindText(kFrameSystemTexts, item, 0);
  }
  // For a popup `item` is a position and not a command id, so popups must be dealt with before the
  // id comparisons below.
  if (flags & MF_POPUP) {
    // A maximised task window's system menu takes position 0.
    bool maximised = false;
    ActiveTaskWindow(owner, &maximised);
    // With a maximised task window, File is at position 1 and 1 - 1 = 0 selects the first title's
    // text; position 0 becomes -1, the system menu.
    const int position = static_cast<int>(item) - (maximised ? 1 : 0);
    if (maximised && position == -1) return IDS_HELP_TASK_SYSMENU;
    if (position < 0 || position >= kMenuCount) return 0;
    return IDS_HELP_MENU_FILE + position;
  }
  if (flags & MF_SEPARATOR) return 0;
  if (flags & MF_BITMAP) return FindText(kMenuBarButtonTexts, item, 0);
  // This entry and the next have a text that depends on the current state, so they are settled
  // before the fixed-distance rule.
  if (item == IDM_TOGGLE_LOGGING && LogSettings.LoggingOn == 1)
    return IDS_HELP_STOP_LOGGING;
  if (item == IDM_DISABLE_TASK) {
    const Result state = IsActiveTaskDisabled(owner);
    if (state == ResultFatal) {
      RequestFrameClose(owner);
      return 0;
    }
    return state == ResultTaskDisabled ? IDS_HELP_ENABLE_TASK
                                       : IDS_HELP_DISABLE_TASK;
  }
  if (item >= IDM_RECENT_FIRST && item <= IDM_RECENT_LAST)
    return IDS_HELP_RECENT_SCRIPT;
  if (item >= IDM_RESET && item < IDM_FIRST_TASK_WINDOW)
    return static_cast<int>(item) - kCommandHelpOffset;
  // System commands are numerically high and land here too, along with the window list's ids. What
  // the table does not know is taken as a switch to another task window.
  if (item >= IDM_FIRST_TASK_WINDOW)
    return FindText(kTaskSystemTexts, item, IDS_HELP_SWITCH_TASK);
  return 0;
}

// `owner` is unused; the parameter keeps the signature the same as that of FrameMenuHelpText.
int TaskSystemMenuHelpText(HWND owner, UINT item, UINT flags, HMENU menu) {
  (void)owner;
  if (MenuClosing(flags, menu) || (flags & MF_SEPARATOR)) return 0;
  if (flags & MF_POPUP) return IDS_HELP_TASK_SYSMENU;
  return FindText(kTaskSystemTexts, item, 0);
}

void InstallMenuHelp() {
  SetMenuHelpChoosers(&FrameMenuHelpText, &TaskSystemMenuHelpText);
}

void FrameMenuSelect(HWND frame, WPARAM wParam, LPARAM lParam) {
  InstallMenuHelp();
  // After a fatal fault the close request is posted and the status bar is not told of the
  // selection.
  if (UpdateDisableMenuText(frame, GetMenu(frame)) == ResultFatal) {
    RequestFrameClose(frame);
    return;
  }
  HWND bar = FrameStatusBar(frame);
  if (bar != nullptr)
    SendMessageA(bar, StatusMenuHelpMessage, wParam, lParam);
}
