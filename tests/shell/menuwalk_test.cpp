// Every item of the main menu, every accelerator, every item of the
// popups and the directory bar's edit button, each given as the user gives
// it, reaches its action.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "resources/resource.h"
#include "scan/runstate.h"
#include "services/help.h"
#include "services/messages.h"
#include "shell/dirbar.h"
#include "shell/programframe.h"
#include "shell/statusbar.h"
#include "shell/superlist.h"
#include "shell/taskwnd.h"

namespace {

// MDI requests the client received, in order.
std::vector<UINT> g_clientRequests;
// The MDI client's own window procedure, kept at file scope because a window procedure is a plain
// function with no object to read it from. It must be set before the client can be used again
// after the swap.
WNDPROC g_clientProc = nullptr;

// Notes the three arranging requests and hands every message on, those included, so the client
// still behaves as it does in the program.
LRESULT CALLBACK RecordingClientProc(HWND window, UINT message, WPARAM wParam,
                                     LPARAM lParam) {
  if (message == WM_MDICASCADE || message == WM_MDITILE ||
      message == WM_MDIICONARRANGE)
    g_clientRequests.push_back(message);
  return CallWindowProcA(g_clientProc, window, message, wParam, lParam);
}

// Ids of the items of a menu and its submenus, in menu order.
void CollectItems(HMENU menu, std::vector<int>* ids) {
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    HMENU sub = GetSubMenu(menu, i);
    // An item that opens a submenu contributes the items below it, not an id of its own.
    if (sub != nullptr) {
      CollectItems(sub, ids);
      continue;
    }
    const UINT id = GetMenuItemID(menu, i);
    // GetMenuItemID gives 0 for a separator and -1 for an item without a command id; neither can
    // be walked.
    if (id != 0 && id != static_cast<UINT>(-1))
      ids->push_back(static_cast<int>(id));
  }
}

class MenuWalkTest : public ProgramFrameTest {
 protected:
  // What a command does that the user can see: the window it opens (a
  // caption, or any window for ""), closed again with Escape, and whatever
  // else `check` looks at.
  struct Action {
    // A function rather than a string, because some captions hold a task's name, which is only
    // known when the walk reaches the item.
    std::function<std::string()> window;  // nullptr: opens none
    std::function<void()> arrange;
    std::function<void()> check;
  };

  static std::function<std::string()> Caption(std::string caption) {
    return [caption] { return caption; };
  }
  // Copies the name out while the record is locked, so the result outlives the unlock. A failed
  // lock gives an empty name.
  static std::string TaskName(MemHandle task) {
    std::string name;
    TaskRecord* record = nullptr;
    if (LockGlobalMemory(nullptr, "test", task, &record) == ResultOk) {
      name = record->TaskName;
      UnlockGlobalMemory(nullptr, "test", task);
    }
    return name;
  }
  static std::string EditCaption(MemHandle task) {
    char caption[128];
    FillMessageText(caption, sizeof caption,
                    LoadText(IDS_FMT_EDIT_TASK_CAPTION), TaskName(task).c_str(),
                    nullptr);
    return caption;
  }
  // Reads the root task's flag, or -1 if the record can't be locked. The toggle check then fails
  // too: 1 - (-1) is 2, which a second -1 doesn't match.
  static int Disabled() {
    TaskRecord* task = nullptr;
    if (LockGlobalMemory(nullptr, "test", RootTask, &task) != ResultOk)
      return -1;
    const int disabled = task->TaskDisabled;
    UnlockGlobalMemory(nullptr, "test", RootTask);
    return disabled;
  }
  // Returns the handles through pointers because ASSERT_EQ can only be used in a function that
  // returns void.
  void Lists(HWND* dirs, HWND* files) {
    TaskWndInfo* info = nullptr;
    ASSERT_EQ(LockTaskWndInfo(TaskWindow(), "test", &info), ResultOk);
    *dirs = info->DirListBox;
    *files = info->FileListBox;
    UnlockTaskWndInfo(TaskWindow(), "test");
  }
  // A new file in tree 1, so that every run has work to do.
  void NewFileInOne() {
    ASSERT_TRUE(WriteFileText(
        scratch_.Path("ONE\\f" + std::to_string(++files_) + ".txt"), "x"));
  }

  // Builds the table that every way of giving a command shares, keyed by command id. Many entries
  // capture this, so the map must not outlive the fixture. The functions run later, in Walk,
  // against the state of that moment.
  std::map<int, Action> Actions() {
    std::map<int, Action> a;
    const auto modified = [] { ScriptModified = 1; };
    const auto unmodified = [] { ScriptModified = 0; };
    // With the script marked as modified, the command asks first. Escape answers that question,
    // and the flag must still be 1 afterwards.
    a[IDM_RESET] = {Caption("Dyadex"), modified,
                    [] { EXPECT_EQ(ScriptModified, 1) << "kept on Cancel"; }};
    a[IDM_OPEN_SCRIPT] = {
        Caption(LoadText(IDS_TITLE_OPEN_SCRIPT)), unmodified, {}};
    // Without a name, saving has to ask for one, so the same dialog is expected as for saving
    // under a new name.
    a[IDM_SAVE_SCRIPT] = {Caption(LoadText(IDS_TITLE_SAVE_SCRIPT)),
                          [] { ScriptHasName = 0; },
                          {}};
    a[IDM_SAVE_SCRIPT_AS] = {Caption(LoadText(IDS_TITLE_SAVE_SCRIPT)), {}, {}};
    // The question is cancelled, so the frame must survive; the later walks need it too.
    a[IDM_EXIT] = {Caption("Dyadex"), modified,
                   [this] { EXPECT_TRUE(IsWindow(frame_)); }};
    a[IDM_RECENT_FIRST] = {nullptr, unmodified, [this] {
                             EXPECT_EQ(CurrentScript, Lower(recent_));
                           }};
    a[IDM_SETUP_LOGGING] = {Caption("Logging Options"), {}, {}};
    a[IDM_VIEW_LOG] = {Caption("View Log File"), {}, {}};
    a[IDM_TOGGLE_LOGGING] = {Caption("Logging Options"), {}, {}};
    a[IDM_ADD_TASK] = {Caption("Add task"), {}, {}};
    a[IDM_DELETE_TASK] = {Caption("Delete task"), {}, {}};
    // The caption is worked out at each walk, since commands given earlier may have changed the
    // root task or its name.
    a[IDM_EDIT_TASK] = {[] { return EditCaption(RootTask); }, {}, {}};
    a[IDM_DISABLE_TASK] = {nullptr, [this] { disabled_ = Disabled(); },
                           [this] {
                             // Starting from 0, the walk's own command must give 1, and the second
                             // one must bring back 0. The task is thus left as it was found for
                             // the items that follow.
                             EXPECT_EQ(Disabled(), 1 - disabled_);
                             Command(IDM_DISABLE_TASK);
                             EXPECT_EQ(Disabled(), disabled_);
                           }};
    a[IDM_DEFAULTS] = {[] { return EditCaption(DefaultTask); }, {}, {}};
    a[IDM_FONT] = {Caption(""), {}, {}};
    // Open and Reset leave a task of the defaults: pair it again.
    const auto work = [this] {
      PairTheFirstTask("00011110000");
      NewFileInOne();
    };
    a[IDM_PREVIEW] = {Caption(""), work,
                      [] { EXPECT_EQ(RunOutcome, RunPreviewed); }};
    a[IDM_RECONCILE] = {Caption(""), work,
                        [] { EXPECT_EQ(RunOutcome, RunReconciled); }};
    a[IDM_DRIVE_STATISTICS] = {Caption("Drive space statistics"), {}, {}};
    a[IDM_FILE_COUNTS] = {Caption("File counts"), {}, {}};
    // Makes a check for one message. The emptiness test has to stop the check first, since back()
    // on an empty vector is undefined.
    const auto requested = [](UINT message) {
      return [message] {
        ASSERT_FALSE(g_clientRequests.empty());
        EXPECT_EQ(g_clientRequests.back(), message);
      };
    };
    // Drops requests from earlier walks, so that an old one can't satisfy the check.
    const auto clear = [] { g_clientRequests.clear(); };
    a[IDM_CASCADE] = {nullptr, clear, requested(WM_MDICASCADE)};
    a[IDM_TILE] = {nullptr, clear, requested(WM_MDITILE)};
    a[IDM_ARRANGE_ICONS] = {nullptr, clear, requested(WM_MDIICONARRANGE)};
    const auto helpShown = [] {
      EXPECT_NE(GetHelpWindow(), nullptr);
      // Closes help again, so that the next help command has to open it itself.
      ShowHelp(nullptr, HelpFile, HelpCommand::Quit, 0);
    };
    a[IDM_HELP_INDEX] = {nullptr, {}, helpShown};
    a[IDM_HELP_ON_HELP] = {nullptr, {}, helpShown};
    a[IDM_ABOUT] = {Caption(""), {}, {}};
    a[IDM_DIRECTORY_DATA] = {Caption("Sub-directory Information"),
                             [this] {
                               HWND dirs, files;
                               Lists(&dirs, &files);
                               // Selects the first entry, so the command has a directory to report
                               // on.
                               SendMessageA(dirs, LB_SETCURSEL, 0, 0);
                             },
                             {}};
    a[IDM_FILE_DATA] = {Caption("File Information"),
                        [this] {
                          HWND dirs, files;
                          Lists(&dirs, &files);
                          SendMessageA(files, LB_SETCURSEL, 0, 0);
                        },
                        {}};
    a[CMD_SWITCH_LIST] = {
        nullptr,
        [this] {
          HWND dirs, files;
          Lists(&dirs, &files);
          // Other programs on the display may hold the foreground, which
          // takes the keyboard focus from every window of this thread.
          SetForegroundWindow(frame_);
          // Remembered after the frame is brought to the front, so that the check compares focus
          // within this program before and after the command.
          focus_ = GetFocus();
        },
        [this] {
          HWND dirs, files;
          Lists(&dirs, &files);
          SetForegroundWindow(frame_);
          // Focus must have moved, and it must have landed on one of the two lists rather than on
          // some other window.
          EXPECT_NE(GetFocus(), focus_);
          EXPECT_TRUE(GetFocus() == dirs || GetFocus() == files);
        }};
    a[IDM_FIRST_TASK_WINDOW] = {
        nullptr, {}, [this] {
          EXPECT_EQ(reinterpret_cast<HWND>(
                        SendMessageA(FrameMdiClient(), WM_MDIGETACTIVE, 0, 0)),
                    TaskWindow());
        }};
    return a;
  }

  HWND FrameMdiClient() {
    return FindWindowExA(frame_, nullptr, "MDICLIENT", nullptr);
  }

  // Gives command `id` as `give` does (a menu, a key) and checks that its
  // action came.
  void Walk(const std::string& way, int id,
            const std::map<int, Action>& actions,
            const std::function<void()>& give) {
    SCOPED_TRACE(way + " " + std::to_string(id));
    const auto found = actions.find(id);
    // An item added to a menu or to the accelerators needs an entry in Actions, or its walk fails
    // here.
    ASSERT_NE(found, actions.end()) << "no action known for this item";
    const Action& action = found->second;
    // Runs before the caption is asked for and before the command is given, as both can depend on
    // what it sets up.
    if (action.arrange) action.arrange();
    Autopilot pilot;
    pilot.SetTimeout(20000);
    if (action.window) {
      // The expectation has to stand before the command is given: a modal dialog holds up give()
      // until something closes it.
      WindowSteps& steps = pilot.Expect(action.window());
      // A run's progress dialog ends by itself.
      if (id != IDM_PREVIEW && id != IDM_RECONCILE) steps.Cancel();
    }
    give();
    Pump();
    EXPECT_TRUE(pilot.Done());
    if (action.window == nullptr) {
      // The streamed text is evaluated only when the expectation fails, that is, when at least one
      // window was seen, so element 0 exists.
      EXPECT_TRUE(pilot.Seen().empty()) << "opened " << pilot.Seen()[0].caption;
    }
    if (action.check) action.check();
  }
  void Walk(const char* way, HWND target, int id,
            const std::map<int, Action>& actions) {
    // Sends the command as a menu does, with a zero high word in wParam and a zero lParam.
    // SendMessageA returns only once the target has handled it.
    Walk(way, id, actions, [target, id] {
      SendMessageA(target, WM_COMMAND, static_cast<WPARAM>(id), 0);
    });
  }

  std::string recent_;
  int disabled_ = 0;
  int files_ = 0;
  HWND focus_ = nullptr;
};

TEST_F(MenuWalkTest, EveryMenuItemKeyAndPopupItemReachesItsAction) {
  ASSERT_TRUE(MakeTree(scratch_.Path("ONE"), {File("a.txt", "alpha")}));
  ASSERT_TRUE(MakeTree(scratch_.Path("TWO"), {}));
  recent_ = scratch_.Path("WALK.DYX");
  ASSERT_TRUE(WriteFileText(
      recent_,
      "[Dyadex]\r\nVersion=2.00.16\r\n[Task 1]\r\nTaskName=Walk\r\n"
      "RecDir1=" +
          Lower(scratch_.Path("ONE")) + "\r\nRecDir2=" +
          Lower(scratch_.Path("TWO")) + "\r\nOptionsFlags=00011110000\r\n"));
  AddRecentScript(Lower(recent_).c_str());
  // Has to come before the ids are collected, so that the recent script is among the items walked.
  BuildRecentMenu(frame_);
  // The help file beside the sources, since none is beside the tests.
  lstrcpynA(HelpFile, DYADEX_SOURCE_DIR "/app/resources/DYADEX16.HLP",
            sizeof HelpFile);
  HWND client = FrameMdiClient();
  g_clientProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
      client, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RecordingClientProc)));

  const std::map<int, Action> actions = Actions();
  std::vector<int> menu;
  // All ids are gathered before the first command is given, so a command that changes the menu
  // can't upset the loop.
  CollectItems(GetMenu(frame_), &menu);
  for (int id : menu) Walk("menu", frame_, id, actions);

  HACCEL table = LoadAcceleratorsA(GetModuleHandleA(nullptr), "Dyadex");
  ACCEL keys[32];
  // Copies at most 32 entries; a longer table would need a larger array for every key to be
  // walked.
  const int count = CopyAcceleratorTableA(table, keys, 32);
  for (int i = 0; i < count; ++i) {
    const ACCEL key = keys[i];
    Walk("key " + std::to_string(key.key), key.cmd, actions, [&] {
      const bool alt = (key.fVirt & FALT) != 0;
      // The key as the message loop meets it; the accelerator reads Alt
      // from the keyboard's state.
      MSG msg{frame_,  static_cast<UINT>(alt ? WM_SYSKEYDOWN : WM_KEYDOWN),
              key.key, alt ? (1 << 29) : 0,
              0,       {}};
      BYTE state[256];
      GetKeyboardState(state);
      const BYTE before = state[VK_MENU];
      // The high bit marks a key as down. Only the Alt entry is changed, and its earlier value
      // goes back after the translation so that later keys don't seem to have Alt held.
      if (alt) state[VK_MENU] = 0x80;
      SetKeyboardState(state);
      const bool translated = TranslateAcceleratorA(frame_, table, &msg) != 0;
      state[VK_MENU] = before;
      SetKeyboardState(state);
      EXPECT_TRUE(translated);
    });
  }

  // Each popup sends its items to the window that shows it.
  TaskWndInfo* info = nullptr;
  ASSERT_EQ(LockTaskWndInfo(TaskWindow(), "test", &info), ResultOk);
  // The handle is copied out under the lock, since the record isn't to be read after the unlock.
  HWND dirBar = info->DirBar;
  UnlockTaskWndInfo(TaskWindow(), "test");
  HWND statusBar = FindWindowExA(frame_, nullptr, kStatusBarClass, nullptr);
  const struct {
    const char* name;
    HWND owner;
  } popups[] = {{"DirBoxPopupMenu", TaskWindow()},
                {"FileBoxPopupMenu", TaskWindow()},
                {"DirBarPopupMenu", dirBar},
                {"LogStatusBarPopupMenu", statusBar}};
  for (const auto& popup : popups) {
    HMENU menu = LoadMenuA(GetModuleHandleA(nullptr), popup.name);
    ASSERT_NE(menu, nullptr) << popup.name;
    std::vector<int> items;
    CollectItems(menu, &items);
    // A menu loaded this way belongs to no window, so it must be destroyed here; the ids have
    // already been copied.
    DestroyMenu(menu);
    for (int id : items) Walk(popup.name, popup.owner, id, actions);
  }

  // The directory bar's edit button.
  RECT bar;
  GetClientRect(dirBar, &bar);
  // Takes the button's place from the bar's own layout function, so the click follows any change
  // of layout. The click goes to the middle: edges at 10 and 30 would give 20.
  const RECT button = ComputeDirBarAreas(bar).Button;
  Walk("edit button", IDM_EDIT_TASK, actions, [&] {
    SendMessageA(dirBar, WM_LBUTTONDOWN, MK_LBUTTON,
                 MAKELPARAM((button.left + button.right) / 2,
                            (button.top + button.bottom) / 2));
    SendMessageA(dirBar, WM_LBUTTONUP, 0,
                 MAKELPARAM((button.left + button.right) / 2,
                            (button.top + button.bottom) / 2));
  });
  // Gives the client its own procedure back before the fixture is torn down, so that later tests
  // run without the recorder.
  SetWindowLongPtrA(client, GWLP_WNDPROC,
                    reinterpret_cast<LONG_PTR>(g_clientProc));
}

}  // namespace
