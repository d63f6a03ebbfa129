/*
 * Drives the command layer through real windows: commands go to a frame window as WM_COMMAND, and
 * the tests read the effect from menu states, the status bar, the program's global state and the
 * directory trees. TestFrameProc passes commands to RouteFrameCommand; those meant for a task
 * window arrive in TestTaskProc, which logs them in g_received and sends some back to the frame.
 * The fixture resets the shared globals before each test. A test that needs windows calls
 * MakeFrame first, because the first task and its window are made there. Message boxes are
 * answered by RecordingUser, so no test waits for a person.
 */
#include "shell/commands.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/memory.h"
#include "core/tasks.h"
#include "core/taskwindows.h"
#include "log/logfile.h"
#include "resources/resource.h"
#include "scan/filerecords.h"
#include "scan/runstate.h"
#include "scan/space.h"
#include "script/scriptfile.h"
#include "services/filesystem.h"
#include "services/help.h"
#include "services/messages.h"
#include "settings/settings.h"
#include "shell/menuhelp.h"
#include "shell/menuitems.h"
#include "shell/scriptcmds.h"
#include "shell/statusbar.h"
#include "support/autopilot.h"
#include "support/message_responder.h"
#include "support/trees.h"

namespace {

// Commands each test task window received, in order.
std::vector<std::pair<HWND, int>> g_received;

// A task window as far as the frame sees one: it takes its own commands
// and, as the real ones do with their popup commands, passes every other
// command on to the frame.
LRESULT CALLBACK TestTaskProc(HWND window, UINT message, WPARAM wParam,
                              LPARAM lParam) {
  // The command is logged before it is passed on, so g_received keeps the order of arrival even
  // when the frame hands the same command back while SendMessageA is still running.
  if (message == WM_COMMAND) {
    const int id = LOWORD(wParam);
    g_received.emplace_back(window, id);
    // The ids from CMD_TASK_CLEAR_LISTS to CMD_TASK_SWITCH_FOCUS are kept here. The others climb
    // two parents, since an MDI child's parent is the MDI client and only the client's parent is
    // the frame.
    if (id < CMD_TASK_CLEAR_LISTS || id > CMD_TASK_SWITCH_FOCUS)
      SendMessageA(GetParent(GetParent(window)), WM_COMMAND, wParam, lParam);
    return 0;
  }
  return DefMDIChildProcA(window, message, wParam, lParam);
}

// Closes are counted, not carried out, so a test sees them.
int g_closeRequests = 0;

LRESULT CALLBACK TestFrameProc(HWND frame, UINT message, WPARAM wParam,
                               LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      // False means the command is settled. True lets it go on to DefFrameProcA, which handles the
      // ids of the window list and so activates MDI children.
      if (!RouteFrameCommand(frame, wParam, lParam)) return 0;
      break;
    case WM_MENUSELECT:
      FrameMenuSelect(frame, wParam, lParam);
      return 0;
    case WM_CLOSE:
      ++g_closeRequests;
      return 0;
    default:
      break;
  }
  // An MDI frame must end in DefFrameProcA with its client window, not in DefWindowProcA, or the
  // window list and the menu of a maximised child stop working.
  return DefFrameProcA(frame, FrameMdiClient(frame), message, wParam, lParam);
}

constexpr char kTestFrameClass[] = "CommandsTestFrame";
constexpr char kTestTaskClass[] = "CommandsTestTask";

// Task windows as MDI children of the test frame, each with an information
// block naming its task.
class TestTaskWindows : public TaskWindows {
 public:
  // Null until MakeFrame has made the MDI client. Tasks created before that get no window, which
  // the tests without a frame rely on.
  HWND client = nullptr;
  // False makes CreateTaskWindow refuse, so a test can have a frame and a task but no active task
  // window.
  bool make = true;

  // The child is created by message, so the MDI client enters it in its window list. The handle of
  // the information block is then kept in the window's user data, where TaskWindowInfo finds it.
  // If the block cannot be had, the window is returned all the same with user data of zero, which
  // reads as no information.
  HWND CreateTaskWindow(HWND, MemHandle task, const char* title) override {
    if (!make || client == nullptr) return nullptr;
    MDICREATESTRUCTA create{};
    create.szClass = kTestTaskClass;
    create.szTitle = title;
    create.hOwner = GetModuleHandleA(nullptr);
    create.x = create.y = create.cx = create.cy = CW_USEDEFAULT;
    HWND window = reinterpret_cast<HWND>(SendMessageA(
        client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&create)));
    if (window == nullptr) return nullptr;
    MemHandle info = 0;
    TaskWndInfoHead* head = nullptr;
    // The order of the two conditions matters: the lock is tried only after the allocation has
    // filled in the handle.
    if (AllocGlobalMemory(nullptr, "test", sizeof(TaskWndInfoHead), &info) !=
            ResultOk ||
        LockGlobalMemory(nullptr, "test", info, &head) != ResultOk)
      return window;
    head->Task = task;
    UnlockGlobalMemory(nullptr, "test", info);
    SetWindowLongPtrA(window, GWLP_USERDATA, static_cast<LONG_PTR>(info));
    return window;
  }
  // The handle of the information block is read first, because the user data goes with the window.
  // A null window is accepted and ignored.
  void DestroyTaskWindow(HWND window) override {
    if (window == nullptr) return;
    const MemHandle info = TaskWindowInfo(window);
    if (info != 0) FreeGlobalMemory(nullptr, info);
    SendMessageA(client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(window), 0);
  }
  HWND ActiveTaskWindow() override {
    return reinterpret_cast<HWND>(SendMessageA(client, WM_MDIGETACTIVE, 0, 0));
  }
  void SetTaskWindowTitle(HWND window, const char* title) override {
    SetWindowTextA(window, title);
  }
  MemHandle TaskWindowInfo(HWND window) override {
    return static_cast<MemHandle>(GetWindowLongPtrA(window, GWLP_USERDATA));
  }
};

// Window classes last for the whole process and a second registration under the same name fails,
// so success is remembered in a static and later tests return early.
bool RegisterTestClasses() {
  static bool done = false;
  if (done) return true;
  WNDCLASSA frameClass{};
  frameClass.lpfnWndProc = TestFrameProc;
  frameClass.hInstance = GetModuleHandleA(nullptr);
  frameClass.lpszClassName = kTestFrameClass;
  // The menu is named in the class, so each frame created with a null menu handle gets a fresh one
  // from the resources. Grayed items and changed texts therefore do not carry over from one test
  // to the next.
  frameClass.lpszMenuName = "Dyadex";
  // A system colour used as a class brush is passed as its index plus one, so that index zero is
  // not taken for no brush.
  frameClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
  WNDCLASSA taskClass{};
  taskClass.lpfnWndProc = TestTaskProc;
  taskClass.hInstance = GetModuleHandleA(nullptr);
  taskClass.lpszClassName = kTestTaskClass;
  taskClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  done = RegisterClassA(&frameClass) != 0 && RegisterClassA(&taskClass) != 0 &&
         RegisterStatusBarClass(GetModuleHandleA(nullptr));
  return done;
}

// Works on its own copy of the text. Expected paths go through it because the tested code keeps
// paths in lower case: a script written as RUN.DYX is expected back as run.dyx.
std::string Lower(std::string text) {
  CharLowerBuffA(text.data(), static_cast<DWORD>(text.size()));
  return text;
}

// The user: message boxes are answered from the queue (or with their first
// button) and recorded with the menu states of the run items at the time.
class RecordingUser : public MessageResponder {
 public:
  HWND frame = nullptr;
  std::vector<bool> statisticsGrayedAtMessage;

  // The menu is read before the base class answers, so the recorded value is the state while the
  // question stands open and not the one after the command has gone on.
  int ShowMessage(HWND owner, const char* text, const char* caption,
                  UINT style) override {
    if (frame != nullptr)
      statisticsGrayedAtMessage.push_back(
          (GetMenuState(GetMenu(frame), IDM_DRIVE_STATISTICS, MF_BYCOMMAND) &
           MF_GRAYED) != 0);
    return MessageResponder::ShowMessage(owner, text, caption, style);
  }
};

// Every test starts from the same globals, an empty scratch directory and no frame. Tests that
// only need tasks call CreateRootTask with a null frame instead of MakeFrame.
class CommandsTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch_.Ok()) << scratch_.Error();
    dir_ = scratch_.Path();
    g_received.clear();
    g_closeRequests = 0;
    // Must come before the first task is created, since task windows are made through the
    // registered object.
    SetTaskWindows(&windows_);
    // The settings file named here is never written by the fixture, so the task defaults read at
    // the end of SetUp do not depend on settings of the machine.
    std::snprintf(IniFile, sizeof IniFile, "%s\\NONE.INI", dir_.c_str());
    // Kept in lower case because script names without a directory are completed from it and
    // compared with lower-case paths.
    std::snprintf(StartupDir, sizeof StartupDir, "%s", Lower(dir_).c_str());
    std::snprintf(ScriptDir, sizeof ScriptDir, "%s", StartupDir);
    CurrentScript[0] = '\0';
    ScriptHasName = ScriptModified = 0;
    for (auto& entry : RecentScripts) entry[0] = '\0';
    LogSettings = LogSettingsRecord{};
    RunOutcome = RunNone;
    ASSERT_EQ(IniReadTaskDefaults(nullptr), ResultOk);
  }

  void TearDown() override {
    // Tasks are deleted while windows_ is still registered and the frame still stands, because
    // DestroyTaskWindow sends to the frame's MDI client. The handles are tested first, since a
    // test may end before any task exists.
    if (RootTask != 0) {
      EXPECT_EQ(DeleteTasksBelowRoot(nullptr), ResultOk);
      EXPECT_EQ(DeleteRootTask(nullptr), ResultOk);
    }
    if (DefaultTask != 0) {
      EXPECT_EQ(DeleteDefaultTask(nullptr), ResultOk);
    }
    DeleteAllSpace(nullptr);
    DeleteFileStruct(nullptr);
    if (frame_ != nullptr) DestroyWindow(frame_);
    // The registered object is a member of the fixture and dies with it, so the pointer must not
    // outlive this test.
    SetTaskWindows(nullptr);
    // A run ends in StartupDir, which is the scratch directory here.
    SetCurrentDirectoryA("Z:\\tmp");
    LogSettings = LogSettingsRecord{};
  }

  // The frame with its menu, MDI client and status bar, and the first task
  // (with a window when `taskWindows`).
  // The first task pairs ONE, holding a.txt, with an empty TWO.
  void PairTheFirstTask(bool confirmCopies) {
    // Needs RootTask, so it is called after MakeFrame. Files are made first, then the task record
    // is changed under its lock, since the handle alone gives no pointer to it.
    ASSERT_TRUE(MakeTree(scratch_.Path("ONE"), {File("a.txt", "alpha")}));
    ASSERT_TRUE(MakeTree(scratch_.Path("TWO"), {}));
    TaskRecord* task = nullptr;
    ASSERT_EQ(LockGlobalMemory(nullptr, "test", RootTask, &task), ResultOk);
    lstrcpynA(task->RecDir1, Lower(scratch_.Path("ONE")).c_str(),
              sizeof task->RecDir1);
    lstrcpynA(task->RecDir2, Lower(scratch_.Path("TWO")).c_str(),
              sizeof task->RecDir2);
    // With the question on, copying a.txt stops for an answer, which a test can use to cancel the
    // run. With it off, a run goes through unasked.
    task->Options[ConfirmCopies] = confirmCopies ? 1 : 0;
    UnlockGlobalMemory(nullptr, "test", RootTask);
  }

  // The order is fixed: the frame supplies the menu and is parent to the client, the client must
  // exist before a task window can be made in it, and CreateRootTask comes last because it asks
  // windows_ for that window.
  void MakeFrame(bool taskWindows = true) {
    ASSERT_TRUE(RegisterTestClasses());
    frame_ = CreateWindowExA(0, kTestFrameClass, "Dyadex",
                             WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 800,
                             600, nullptr, nullptr, GetModuleHandleA(nullptr),
                             nullptr);
    ASSERT_NE(frame_, nullptr);
    CLIENTCREATESTRUCT client{};
    // The client appends the titles of its children to this submenu and numbers them from
    // idFirstChild. The second task window therefore has the id IDM_FIRST_TASK_WINDOW + 1, which
    // the menu help test uses.
    client.hWindowMenu = GetSubMenu(GetMenu(frame_), MENU_POS_WINDOW);
    client.idFirstChild = IDM_FIRST_TASK_WINDOW;
    windows_.client = CreateWindowExA(
        0, "MDICLIENT", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
        800, 500, frame_, nullptr, GetModuleHandleA(nullptr), &client);
    ASSERT_NE(windows_.client, nullptr);
    // Its handle is not kept, as the bar is found again through the frame. It starts at y 500,
    // just below the 500-pixel client.
    ASSERT_NE(CreateWindowExA(0, kStatusBarClass, "", WS_CHILD | WS_VISIBLE, 0,
                              500, 800, StatusBarHeight, frame_, nullptr,
                              GetModuleHandleA(nullptr), nullptr),
              nullptr);
    ShowWindow(frame_, SW_SHOW);
    user_.frame = frame_;
    // Set before the root task is created, because the flag is read at that moment.
    windows_.make = taskWindows;
    ASSERT_EQ(CreateRootTask(frame_), ResultOk);
  }

  // Looking up by command also searches the submenus. An id the menu does not have gives all bits
  // set and so reads as grayed.
  bool Grayed(int id) const {
    return (GetMenuState(GetMenu(frame_), id, MF_BYCOMMAND) & MF_GRAYED) != 0;
  }
  std::string ItemText(int id) const {
    char text[64] = "";
    GetMenuStringA(GetMenu(frame_), id, text, sizeof text, MF_BYCOMMAND);
    return text;
  }
  std::string StatusMessage() const {
    char text[StatusTextSize] = "";
    GetMessageAreaText(text, sizeof text);
    return text;
  }

  // A version-two script of one task pairing ONE and TWO, written and
  // copied without any question.
  std::string WriteScript(const std::string& path,
                          const std::string& more = "") {
    // The extra text follows the complete first task section, so it can open further sections such
    // as [Task 2]. The file is checked with EXPECT, since ASSERT cannot be used in a function that
    // returns a value.
    const std::string text =
        "[Dyadex]\r\nVersion=2.00.16\r\n[Task 1]\r\nTaskName=Docs\r\n"
        "RecDir1=" + Lower(scratch_.Path("ONE")) + "\r\nRecDir2=" +
        Lower(scratch_.Path("TWO")) + "\r\nOptionsFlags=00011110000\r\n" +
        more;
    EXPECT_TRUE(WriteFileText(path, text));
    return path;
  }

  HWND ActiveWindow() { return windows_.ActiveTaskWindow(); }

  ScratchDir scratch_;
  std::string dir_;
  RecordingUser user_;
  TestTaskWindows windows_;
  HWND frame_ = nullptr;
};

// ---------------------------------------------------------------------------
// The command line.

TEST(CommandLineWords, BlanksPartWordsAndQuotesKeepThemTogether) {
  // The room counts the terminating null: with 5, abcd fits and abcde does not. Quotes may stand
  // inside a word and are dropped, so x"y z"w is the one word xy zw. A pair of quotes with nothing
  // between them still counts as a word, unlike a line of blanks.
  struct Case {
    const char* line;
    std::size_t room;
    int words;
    const char* first;
    bool fits;
  } cases[] = {
      {"", MAX_PATH, 0, "", true},
      {" \t ", MAX_PATH, 0, "", true},
      {"run.dyx", MAX_PATH, 1, "run.dyx", true},
      {"  run.dyx\t", MAX_PATH, 1, "run.dyx", true},
      {"\"c:\\my scripts\\a b.dyx\"", MAX_PATH, 1, "c:\\my scripts\\a b.dyx",
       true},
      {"c:\\my scripts\\a.dyx", MAX_PATH, 2, "c:\\my", true},
      {"a.dyx b.dyx", MAX_PATH, 2, "a.dyx", true},
      {"\"a b\" c", MAX_PATH, 2, "a b", true},
      {"x\"y z\"w", MAX_PATH, 1, "xy zw", true},
      {"\"no closing quote", MAX_PATH, 1, "no closing quote", true},
      {"\"\"", MAX_PATH, 1, "", true},
      {"abcd", 5, 1, "abcd", true},
      {"abcde", 5, 1, "", false},
      {"abcde f", 5, 2, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Both outputs start with the wrong value, junk text and the opposite flag, so a case passes
    // only if the function sets them itself.
    char first[MAX_PATH] = "junk";
    bool fits = !c.fits;
    // Words are counted to the end of the line even when the first does not fit: abcde f with room
    // for 5 gives 2 and an empty first word.
    EXPECT_EQ(SplitCommandLine(c.line, first, c.room, &fits), c.words);
    EXPECT_STREQ(first, c.first);
    EXPECT_EQ(fits, c.fits);
  }
}

TEST_F(CommandsTest, CommandLineOpensOneScriptWordAndRefusesTheRest) {
  const std::string blanks = dir_ + "\\my scripts";
  ASSERT_TRUE(CreateDirectoryA(blanks.c_str(), nullptr));
  const std::string quoted = WriteScript(blanks + "\\Run It.dyx");
  const std::string plain = WriteScript(dir_ + "\\RUN.DYX");
  // MAX_PATH characters leave no place for the terminating null, so this one already fails as a
  // word, before any directory is put in front.
  const std::string tooLong(MAX_PATH, 'a');
  // Fits as a word, not once StartupDir is put before it.
  const std::string longRelative(MAX_PATH - 4, 'b');
  struct Case {
    std::string line;
    Result result;
    std::vector<int> messages;
    // An empty string marks a case that opens nothing. The checks after the call use it to expect
    // ScriptHasName 0 and to leave out those on the loaded task.
    std::string opened;  // CurrentScript afterwards
  } cases[] = {
      {"\"" + quoted + "\"", ResultOk, {}, Lower(quoted)},
      {"  RUN.DYX ", ResultOk, {}, Lower(plain)},
      {"", ResultNoArgument, {}, ""},
      {"RUN.DYX OTHER.DYX", ResultTooManyArguments,
       {IDS_ERR_TOO_MANY_ARGUMENTS}, ""},
      {quoted, ResultTooManyArguments, {IDS_ERR_TOO_MANY_ARGUMENTS}, ""},
      {tooLong, ResultNoScript, {IDS_ERR_FILENAME_TOO_LONG}, ""},
      {longRelative, ResultNoScript, {IDS_ERR_FILENAME_TOO_LONG}, ""},
      {"ABSENT.DYX", ResultNoScript, {IDS_ERR_NO_SCRIPT}, ""},
  };
  ASSERT_EQ(CreateRootTask(nullptr), ResultOk);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Clears what the case before has loaded, so the task and script name found afterwards come
    // from this line alone.
    ASSERT_EQ(DeleteTasksBelowRoot(nullptr), ResultOk);
    CurrentScript[0] = '\0';
    ScriptHasName = 0;
    user_.Clear();
    EXPECT_EQ(OpenCommandLineScript(nullptr, c.line.c_str()), c.result);
    // Stops the test on a wrong number of messages, so the loop below cannot index past the
    // recorded ones.
    ASSERT_EQ(user_.Messages().size(), c.messages.size());
    // Only the first eight characters are compared, which identifies the message whatever text
    // follows.
    for (std::size_t i = 0; i < c.messages.size(); ++i)
      EXPECT_EQ(user_.Messages()[i].text.substr(0, 8),
                std::string(LoadText(c.messages[i])).substr(0, 8));
    EXPECT_EQ(CurrentScript, c.opened);
    EXPECT_EQ(ScriptHasName, c.opened.empty() ? 0 : 1);
    if (c.opened.empty()) continue;
    std::string expectedDir = c.opened.substr(0, c.opened.rfind('\\'));
    // ScriptDir moves to the directory of the opened script. After the first case it is my
    // scripts, yet the second case still finds RUN.DYX in dir_, which shows that bare names are
    // completed from StartupDir and not from ScriptDir.
    EXPECT_EQ(ScriptDir, expectedDir);
    EXPECT_EQ(RecentScripts[0][0], '\0');  // the command line's is not kept
    TaskRecord* task = nullptr;
    ASSERT_EQ(LockGlobalMemory(nullptr, "test", RootTask, &task), ResultOk);
    EXPECT_STREQ(task->TaskName, "Docs");
    EXPECT_EQ(task->RecDir1, Lower(scratch_.Path("ONE")));
    UnlockGlobalMemory(nullptr, "test", RootTask);
  }
}

TEST_F(CommandsTest, CommandLineRunReconcilesTheScriptAtOnce) {
  SKIP_WITHOUT_WINDOWS();
  MakeFrame();
  ASSERT_TRUE(MakeTree(scratch_.Path("ONE"), {File("a.txt", "alpha"),
                                              File("sub\\b.txt", "beta")}));
  ASSERT_TRUE(MakeTree(scratch_.Path("TWO"), {}));
  // A second task, disabled, which the run passes by; the script's path
  // has blanks, as a file manager passes it, quoted.
  ASSERT_TRUE(CreateDirectoryA((dir_ + "\\My Scripts").c_str(), nullptr));
  const std::string script =
      WriteScript(dir_ + "\\My Scripts\\Run Both.dyx",
                  "[Task 2]\r\nTaskName=Off\r\nTaskDisabled=1\r\n");
  const std::string line = "\"" + script + "\"";
  // Establishes that the item is grayed with one task, so finding it available after the run shows
  // that loading the second task updated the menu.
  ASSERT_TRUE(Grayed(IDM_DELETE_TASK));

  EXPECT_EQ(CommandLineRun(frame_, line.c_str()), ResultOk);
  EXPECT_TRUE(SameTrees(scratch_.Path("ONE"), scratch_.Path("TWO")));
  EXPECT_EQ(RunOutcome, RunReconciled);
  EXPECT_EQ(ReconcileMode, ReconcileRunMode);
  EXPECT_FALSE(Grayed(IDM_DRIVE_STATISTICS));
  EXPECT_FALSE(Grayed(IDM_FILE_COUNTS));
  EXPECT_EQ(StatusMessage(), LoadText(IDS_RUN_RECONCILED));
  EXPECT_EQ(CurrentScript, Lower(script));
  EXPECT_EQ(TaskCount, 2);
  EXPECT_FALSE(Grayed(IDM_DELETE_TASK));
  // Every task's lists were emptied before the run and filled after it.
  std::map<HWND, std::vector<int>> sent;
  // Sorted by window, since only the order within each window matters. Both windows are expected
  // to get the same three commands, so the disabled task's lists are refreshed like the others.
  for (const auto& [window, id] : g_received) sent[window].push_back(id);
  ASSERT_EQ(sent.size(), 2u);
  for (const auto& [window, ids] : sent)
    EXPECT_EQ(ids, (std::vector<int>{CMD_TASK_REFRESH, CMD_TASK_CLEAR_LISTS,
                                     CMD_TASK_FILL_LISTS}));
  // A run started from the command line leaves the program open.
  EXPECT_EQ(g_closeRequests, 0);
}

TEST_F(CommandsTest, TwoCommandLineWordsRunNothing) {
  SKIP_WITHOUT_WINDOWS();
  MakeFrame();
  ASSERT_TRUE(MakeTree(scratch_.Path("ONE"), {File("a.txt", "alpha")}));
  ASSERT_TRUE(MakeTree(scratch_.Path("TWO"), {}));
  const std::string script = WriteScript(dir_ + "\\RUN.DYX");
  // Both words name a script that exists and could be opened, so the refusal rests on their number
  // alone.
  const std::string line = script + " " + script;

  EXPECT_EQ(CommandLineRun(frame_, line.c_str()), ResultTooManyArguments);
  ASSERT_EQ(user_.Messages().size(), 1u);
  EXPECT_EQ(user_.Messages()[0].text, LoadText(IDS_ERR_TOO_MANY_ARGUMENTS));
  EXPECT_TRUE(TreeIs(scratch_.Path("TWO"), {}));
  EXPECT_EQ(RunOutcome, RunNone);
  EXPECT_TRUE(Grayed(IDM_DRIVE_STATISTICS));
  EXPECT_TRUE(g_received.empty());
}

// ---------------------------------------------------------------------------
// Menu states.

TEST_F(CommandsTest, TheMenuStartsAsGiven) {
  // Loaded straight from the resources, without a frame, so no start-up code has had a chance to
  // change a text or state.
  HMENU menu = LoadMenuA(GetModuleHandleA(nullptr), "Dyadex");
  ASSERT_NE(menu, nullptr);
  struct Item {
    int id;
    const char* text;
    bool grayed;
  } items[] = {
      {IDM_RESET, "&Reset\tF2", false},
      {IDM_OPEN_SCRIPT, "&Open script...\tF3", false},
      {IDM_SAVE_SCRIPT, "&Save script...\tF4", false},
      {IDM_SAVE_SCRIPT_AS, "Save script &as...", false},
      {IDM_EXIT, "E&xit\tAlt+F4", false},
      {IDM_SETUP_LOGGING, "Setup &logging...", false},
      {IDM_VIEW_LOG, "&View log...", false},
      {IDM_TOGGLE_LOGGING, "&Start logging\tF5", false},
      {IDM_ADD_TASK, "&Add task...", false},
      {IDM_DELETE_TASK, "Delete &task...", true},
      {IDM_EDIT_TASK, "&Edit task...", false},
      {IDM_DISABLE_TASK, "Disa&ble task", false},
      {IDM_DEFAULTS, "&Defaults...", false},
      {IDM_FONT, "&Font...", false},
      {IDM_PREVIEW, "&Preview\tF7", false},
      {IDM_RECONCILE, "&Reconcile\tF8", false},
      {IDM_DRIVE_STATISTICS, "&Drive statistics...", true},
      {IDM_FILE_COUNTS, "&File counts...", true},
      {IDM_CASCADE, "&Cascade", false},
      {IDM_TILE, "&Tile", false},
      {IDM_ARRANGE_ICONS, "Arrange &icons", false},
      {IDM_HELP_INDEX, "&Index\tF1", false},
      {IDM_HELP_ON_HELP, "&On Help", false},
      {IDM_ABOUT, "&About...", false},
  };
  for (const Item& item : items) {
    SCOPED_TRACE(item.text);
    char text[64] = "";
    // Must come before the state check: a missing item would read as grayed there, and would pass
    // for an item expected to be so.
    ASSERT_GT(GetMenuStringA(menu, item.id, text, sizeof text, MF_BYCOMMAND), 0);
    EXPECT_STREQ(text, item.text);
    EXPECT_EQ((GetMenuState(menu, item.id, MF_BYCOMMAND) & MF_GRAYED) != 0,
              item.grayed);
  }
  const char* titles[] = {"&File", "&Logging", "Se&tup", "&Reconcile",
                          "&Window", "&Help"};
  // Checked with ASSERT because the loop runs to the menu's own count and uses it to index titles.
  ASSERT_EQ(GetMenuItemCount(menu), static_cast<int>(std::size(titles)));
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    char text[32] = "";
    GetMenuStringA(menu, i, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, titles[i]);
  }
  // A menu that belongs to no window is not freed by the system until the process ends, so it is
  // destroyed here.
  DestroyMenu(menu);
}

TEST_F(CommandsTest, DeleteTaskIsAvailableWhileThereIsMoreThanOneTask) {
  SKIP_WITHOUT_WINDOWS();
  MakeFrame();
  // The item is updated by hand in this test, since tasks are added and deleted by direct calls
  // and not through the menu commands.
  UpdateDeleteTaskItem(frame_);
  EXPECT_TRUE(Grayed(IDM_DELETE_TASK));
  AddTaskRequest request{};
  lstrcpynA(request.TaskName, "Second", sizeof request.TaskName);
  request.FromDefaults = 1;
  MemHandle second = 0;
  ASSERT_EQ(AddTask(frame_, &request, &second), ResultOk);
  UpdateDeleteTaskItem(frame_);
  EXPECT_FALSE(Grayed(IDM_DELETE_TASK));
  ASSERT_EQ(DeleteTask(frame_, second), ResultOk);
  UpdateDeleteTaskItem(frame_);
  EXPECT_TRUE(Grayed(IDM_DELETE_TASK));
}

// Runs three commands on the same frame, one after another. The first starts with the items
// grayed; each later one starts with them available from the run before, so finding them grayed at
// a question shows that the new run took them away.
TEST_F(CommandsTest, RunStatisticsComeAfterEveryRunWhateverItsEnd) {
  SKIP_WITHOUT_WINDOWS();
  MakeFrame();
  PairTheFirstTask(true);
  EXPECT_TRUE(Grayed(IDM_DRIVE_STATISTICS));
  EXPECT_TRUE(Grayed(IDM_FILE_COUNTS));

  struct Run {
    const char* name;
    int command;
    // Prepares the answers or the failure for one run. It is called after the user has been
    // cleared and before the command is sent.
    std::function<void()> arrange;
    std::int16_t outcome;
  } runs[] = {
      // The copy question is answered Cancel: the run ends cancelled.
      {"cancelled", IDM_RECONCILE, [] {}, RunCancelled},
      {"previewed", IDM_PREVIEW,
       [this] { user_.AnswerUpdates(ResultYes); }, RunPreviewed},
      // The first directory read fails and its Retry is refused.
      {"failed", IDM_RECONCILE,
       [this] {
         filesystem_testing::FailNthCall(FsCall::FindFirst, 1, ERROR_NOT_READY,
                                         0);
         user_.Answer(IDCANCEL);
       },
       RunFailed},
  };
  for (const Run& run : runs) {
    SCOPED_TRACE(run.name);
    user_.Clear();
    user_.statisticsGrayedAtMessage.clear();
    run.arrange();
    // SendMessageA returns only when the run has ended, so the results can be read at once.
    SendMessageA(frame_, WM_COMMAND, run.command, 0);
    // Disarms the failure, so one that was not used up cannot strike in a later run.
    filesystem_testing::FailNthCall(FsCall::FindFirst, 0, 0, 0);
    EXPECT_EQ(RunOutcome, run.outcome);
    EXPECT_FALSE(Grayed(IDM_DRIVE_STATISTICS));
    EXPECT_FALSE(Grayed(IDM_FILE_COUNTS));
    // The outcome serves as an offset from IDS_RUN_NONE, so the string ids must stand in the same
    // order as the outcome values.
    EXPECT_EQ(StatusMessage(), LoadText(IDS_RUN_NONE + run.outcome));
    // While it ran, the figures of the run before were not on offer.
    for (bool grayed : user_.statisticsGrayedAtMessage) EXPECT_TRUE(grayed);
  }
  // A cancelled, a previewed and a failed run have gone by, and none may have left a file in TWO.
  EXPECT_TRUE(TreeIs(scratch_.Path("TWO"), {}));

  // Drive statistics then shows the last run's figures for viewing only.
  Autopilot pilot;
  // The steps are laid down before the command is sent, because the dialog holds up SendMessageA
  // until its OK button is pressed.
  pilot.Expect("Drive space statistics")
      .ReadEnabled(IDOK)
      .ReadEnabled(IDC_SPACE_CONTINUE)
      .ReadEnabled(IDC_SPACE_STOP)
      .Press(IDOK);
  SendMessageA(frame_, WM_COMMAND, IDM_DRIVE_STATISTICS, 0);
  // Checked with ASSERT so that Seen()[0] is read only when the dialog has appeared.
  ASSERT_TRUE(pilot.Done());
  EXPECT_EQ(pilot.Seen()[0].Read(IDOK), "enabled");
  EXPECT_EQ(pilot.Seen()[0].Read(IDC_SPACE_CONTINUE), "disabled");
  EXPECT_EQ(pilot.Seen()[0].Read(IDC_SPACE_STOP), "disabled");
  EXPECT_EQ(g_closeRequests, 0);
}

TEST_F(CommandsTest, ARunEndedByAMemoryShortageTakesTheScriptOutOfTheTitle) {
  SKIP_WITHOUT_WINDOWS();
  MakeFrame();
  // Without copy questions the run would go through to the end, so the failed allocation is all
  // that stops it.
  PairTheFirstTask(false);
  // The name is only put into the globals and no such file is written, as the test is about the
  // title alone.
  lstrcpynA(CurrentScript, "z:\\tmp\\work.dyx", sizeof CurrentScript);
  ScriptHasName = 1;
  SetFrameTitle(frame_);
  auto title = [this] {
    char text[MAX_PATH + 16] = "";
    GetWindowTextA(frame_, text, sizeof text);
    return std::string(text);
  };
  ASSERT_NE(title().find("work.dyx"), std::string::npos) << title();

  // The command's third allocation, a record of the preview pass, does not
  // fit (an earlier one would stop the command before the run).
  user_.Clear();
  // The number depends on how many allocations the command makes before the preview pass. Adding
  // or removing one there moves the failure to another place, and this number must move with it.
  memory_testing::FailNthAllocation(3);
  SendMessageA(frame_, WM_COMMAND, IDM_RECONCILE, 0);
  memory_testing::FailNthAllocation(0);
  EXPECT_EQ(ScriptHasName, 0);
  EXPECT_EQ(title(), "Dyadex");
  // The shortage strikes in the preview pass, before anything is copied, so TWO stays empty.
  EXPECT_TRUE(TreeIs(scratch_.Path("TWO"), {}));
}

// ---------------------------------------------------------------------------
// Menu help.

TEST_F(CommandsTest, MenuHelpTextsFollowTheItemUnderTheCursor) {
  SKIP_WITHOUT_WINDOWS();
  MakeFrame(false);
  HMENU bar = GetMenu(frame_);
  struct Case {
    // Follows WM_MENUSELECT: a command id for an ordinary item, but a position for a popup. The
    // flags decide between meanings of the same value, so SC_CLOSE with MF_SYSMENU speaks of
    // leaving Dyadex and with MF_BITMAP of closing a Task window.
    UINT item;
    UINT flags;
    bool loggingOn;
    const char* text;
  } cases[] = {
      {IDM_RESET, MF_STRING, false,
       "Clear all tasks and task options to defaults"},
      {IDM_SAVE_SCRIPT_AS, MF_STRING, false, "Save a script file under a new name"},
      {IDM_EXIT, MF_STRING, false, "Exit Dyadex"},
      {IDM_RECENT_FIRST, MF_STRING, false, "Open this script file"},
      {IDM_RECENT_LAST, MF_STRING, false, "Open this script file"},
      {IDM_TOGGLE_LOGGING, MF_STRING, false, "Turn logging on"},
      {IDM_TOGGLE_LOGGING, MF_STRING, true, "Turn logging off"},
      {IDM_DELETE_TASK, MF_GRAYED, false, "Delete the current task"},
      {IDM_DISABLE_TASK, MF_STRING, false, "Disable the current task"},
      {IDM_RECONCILE, MF_STRING, false,
       "Reconcile your selected directories and files"},
      {IDM_FILE_COUNTS, MF_GRAYED, false, "Show statistics on file updates"},
      {IDM_ABOUT, MF_STRING, false, "Displays version and copyright information"},
      {IDM_DIRECTORY_DATA, MF_STRING, false,
       "Show detailed information about this sub-directory"},
      {IDM_FILE_DATA, MF_STRING, false,
       "Show detailed information about this file"},
      {IDM_FIRST_TASK_WINDOW + 1, MF_STRING, false, "Switch to this Task window"},
      {0, MF_SEPARATOR, false, ""},
      {MENU_POS_FILE, MF_POPUP, false, "Manage script files"},
      {MENU_POS_RECONCILE, MF_POPUP, false,
       "Preview reconciliation; reconcile files"},
      {MENU_POS_HELP, MF_POPUP, false, "Get online help"},
      {MENU_POS_HELP + 1, MF_POPUP, false, ""},
      {0, MF_POPUP | MF_SYSMENU, false, "Window commands for Dyadex"},
      {SC_CLOSE, MF_SYSMENU, false, "Exit Dyadex"},
      {SC_MOVE, MF_SYSMENU, false, "Move Dyadex on the Windows desktop"},
      {SC_TASKLIST, MF_SYSMENU, false, "Change to another application"},
      {0, MF_SYSMENU | MF_SEPARATOR, false, ""},
      {SC_CLOSE, MF_BITMAP, false,
       "To close a Task window use the 'Delete Task' menu option"},
      {SC_RESTORE, MF_BITMAP, false, "Restore the Dyadex window to its old size"},
      {SC_NEXTWINDOW, MF_STRING, false, "Change to another Task window"},
      {SC_SIZE, MF_STRING, false, "Change the size of this Task window"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    LogSettings.LoggingOn = c.loggingOn ? 1 : 0;
    const int number = FrameMenuHelpText(frame_, c.item, c.flags, bar);
    // Zero stands for no help and is compared as an empty text, without being looked up as a
    // string id. Separators and the position after the last menu give it.
    EXPECT_EQ(number == 0 ? std::string() : std::string(LoadText(number)),
              c.text);
  }
  // Flags of 0xFFFF with a null menu are how Windows reports that the menu has closed.
  EXPECT_EQ(FrameMenuHelpText(frame_, 0, 0xFFFF, nullptr), 0);
  EXPECT_EQ(g_closeRequests, 0);
}

TEST_F(CommandsTest, MaximisedTaskWindowMovesTheMenuHelpOnePlace) {
  SKIP_WITHOUT_WINDOWS();
  MakeFrame();
  HWND task = ActiveWindow();
  ASSERT_NE(task, nullptr);
  // Maximising a child puts its system menu into the frame's menu bar at position 0, which moves
  // File from 0 to 1 and Help from 5 to 6. The help must take the shift into account, and position
  // 7 is then the first without a text.
  SendMessageA(windows_.client, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(task),
               0);
  struct Case {
    UINT item;
    UINT flags;
    const char* text;
  } cases[] = {
      {0, MF_POPUP, "Commands for this Task window"},
      {1, MF_POPUP, "Manage script files"},
      {6, MF_POPUP, "Get online help"},
      {7, MF_POPUP, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    const int number = FrameMenuHelpText(frame_, c.item, c.flags,
                                         GetMenu(frame_));
    EXPECT_EQ(number == 0 ? std::string() : std::string(LoadText(number)),
              c.text);
  }
}

TEST_F(CommandsTest, TaskSystemMenuHelp) {
  struct Case {
    UINT item;
    UINT flags;
    const char* text;
  } cases[] = {
      {0, MF_POPUP | MF_SYSMENU, "Commands for this Task window"},
      {SC_MINIMIZE, MF_SYSMENU, "Reduce this Task window to an icon"},
      {SC_CLOSE, MF_SYSMENU,
       "To close a Task window use the 'Delete Task' menu option"},
      {SC_NEXTWINDOW, MF_SYSMENU, "Change to another Task window"},
      {IDM_FIRST_TASK_WINDOW, MF_SYSMENU, ""},
      {0, MF_SYSMENU | MF_SEPARATOR, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The menu is a non-null value that is no real handle, so the answer can only come from the
    // item and the flags. A window-list id gets no text here, though the frame's version has one
    // for it.
    const int number = TaskSystemMenuHelpText(nullptr, c.item, c.flags,
                                              reinterpret_cast<HMENU>(1));
    EXPECT_EQ(number == 0 ? std::string() : std::string(LoadText(number)),
              c.text);
  }
}

TEST_F(CommandsTest, MenuSelectionShowsItsHelpInTheStatusBarUntilTheMenuCloses) {
  SKIP_WITHOUT_WINDOWS();
  MakeFrame();
  // The outcome and the text on display are set to match, as they would be after a preview, so the
  // message expected when the menu closes is the same whichever of them it is restored from.
  RunOutcome = RunPreviewed;
  SendMessageA(FrameStatusBar(frame_), StatusShowTextMessage,
               IDS_RUN_PREVIEWED, 0);
  HMENU bar = GetMenu(frame_);
  // The low word carries the item and the high word its flags, as Windows packs this message.
  SendMessageA(frame_, WM_MENUSELECT, MAKEWPARAM(IDM_PREVIEW, MF_STRING),
               reinterpret_cast<LPARAM>(bar));
  EXPECT_EQ(StatusMessage(), "Preview what Dyadex would do");
  SendMessageA(frame_, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
  EXPECT_EQ(StatusMessage(), LoadText(IDS_RUN_PREVIEWED));
}

// ---------------------------------------------------------------------------
// Disable task and commands nobody knows.

TEST_F(CommandsTest, DisableTaskTogglesTheActiveTaskAndItsMenuText) {
  SKIP_WITHOUT_WINDOWS();
  MakeFrame();
  HWND task = ActiveWindow();
  ASSERT_NE(task, nullptr);
  HMENU bar = GetMenu(frame_);
  // The steps build on each other, since each command flips the state left by the last. The second
  // does not return to the text of the resource, which is Disa&ble task, but to Dis&able task with
  // another access key.
  struct Step {
    const char* itemText;  // after the command
    std::uint16_t disabled;
    const char* help;
  } steps[] = {
      {"En&able task", 1, "Enable the current task"},
      {"Dis&able task", 0, "Disable the current task"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.itemText);
    // Reset in each step, so that both disabling and enabling are seen to mark the script as
    // modified.
    ScriptModified = 0;
    g_received.clear();
    SendMessageA(frame_, WM_COMMAND, IDM_DISABLE_TASK, 0);
    EXPECT_EQ(ItemText(IDM_DISABLE_TASK), step.itemText);
    TaskRecord* record = nullptr;
    ASSERT_EQ(LockGlobalMemory(nullptr, "test", RootTask, &record), ResultOk);
    EXPECT_EQ(record->TaskDisabled, step.disabled);
    UnlockGlobalMemory(nullptr, "test", RootTask);
    EXPECT_EQ(ScriptModified, 1);
    // The whole list is compared: the active task window gets one repaint and never sees
    // IDM_DISABLE_TASK itself.
    EXPECT_EQ(g_received,
              (std::vector<std::pair<HWND, int>>{{task, CMD_TASK_REPAINT_LISTS}}));
    EXPECT_EQ(LoadText(FrameMenuHelpText(frame_, IDM_DISABLE_TASK, MF_STRING,
                                         bar)),
              std::string(step.help));
    // The text made when the menu opens agrees.
    SetMenuItemInfoA(bar, IDM_DISABLE_TASK, FALSE, nullptr);
    // Builds the text from the task's state instead of flipping it, so calling it after the
    // command must leave the same wording.
    EXPECT_EQ(UpdateDisableMenuText(frame_, bar), ResultOk);
    EXPECT_EQ(ItemText(IDM_DISABLE_TASK), step.itemText);
  }
}

TEST_F(CommandsTest, DisableTaskWithoutATaskWindowChangesNothing) {
  SKIP_WITHOUT_WINDOWS();
  // The root task exists but has no window, so there is no active task for the command to act on.
  MakeFrame(false);
  SendMessageA(frame_, WM_COMMAND, IDM_DISABLE_TASK, 0);
  EXPECT_EQ(ItemText(IDM_DISABLE_TASK), "Disa&ble task");
  EXPECT_EQ(ScriptModified, 0);
  TaskRecord* record = nullptr;
  ASSERT_EQ(LockGlobalMemory(nullptr, "test", RootTask, &record), ResultOk);
  EXPECT_EQ(record->TaskDisabled, 0);
  UnlockGlobalMemory(nullptr, "test", RootTask);
  EXPECT_EQ(UpdateDisableMenuText(frame_, GetMenu(frame_)), ResultNoActiveTask);
}

// The frame offers an unknown command to the active task window, and TestTaskProc sends it
// straight back. The frame has to recognise the returning command and drop it, or the two would
// call each other without end.
TEST_F(CommandsTest, ACommandNeitherWindowKnowsIsDroppedAfterOneHandOver) {
  SKIP_WITHOUT_WINDOWS();
  MakeFrame();
  HWND task = ActiveWindow();
  ASSERT_NE(task, nullptr);
  const int unknown[] = {IDM_DIRECTORY_DATA, IDM_FILE_DATA, 999};
  for (int id : unknown) {
    SCOPED_TRACE(id);
    g_received.clear();
    SendMessageA(frame_, WM_COMMAND, id, 0);
    EXPECT_EQ(g_received, (std::vector<std::pair<HWND, int>>{{task, id}}));
    // The task window passing it on again is still answered once.
    g_received.clear();
    SendMessageA(task, WM_COMMAND, id, 0);
    // The first entry is the command sent here. The task window passes it to the frame, which
    // hands it over once and so makes the second entry; when it comes back again the frame drops
    // it.
    EXPECT_EQ(g_received.size(), 2u);
  }
  // A command of the table never reaches the task window.
  g_received.clear();
  // The frame turns this into CMD_TASK_SWITCH_FOCUS, which lies in the range TestTaskProc keeps,
  // so nothing returns to the frame and one entry is left.
  SendMessageA(frame_, WM_COMMAND, CMD_SWITCH_LIST, 0);
  EXPECT_EQ(g_received,
            (std::vector<std::pair<HWND, int>>{{task, CMD_TASK_SWITCH_FOCUS}}));
}

TEST_F(CommandsTest, StartLoggingWithAChosenLogFileSwitchesLoggingAndItsTexts) {
  SKIP_WITHOUT_WINDOWS();
  MakeFrame(false);
  // With a log file already chosen the command switches logging directly, so no dialog has to be
  // answered in this test.
  LogSettings.LogFileChosen = 1;
  // The second step depends on the first: the same command turns logging on and then off again.
  struct Step {
    std::uint16_t loggingOn;
    const char* itemText;
    const char* help;
  } steps[] = {
      {1, "&Stop logging\tF5", "Turn logging off"},
      {0, "&Start logging\tF5", "Turn logging on"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.itemText);
    ScriptModified = 0;
    SendMessageA(frame_, WM_COMMAND, IDM_TOGGLE_LOGGING, 0);
    EXPECT_EQ(LogSettings.LoggingOn, step.loggingOn);
    EXPECT_EQ(ItemText(IDM_TOGGLE_LOGGING), step.itemText);
    EXPECT_EQ(LoadText(FrameMenuHelpText(frame_, IDM_TOGGLE_LOGGING, MF_STRING,
                                         GetMenu(frame_))),
              std::string(step.help));
    EXPECT_EQ(ScriptModified, 1);
  }
}

TEST_F(CommandsTest, HelpMenuOpensTheIndexAndTheHelpOnHelp) {
  SKIP_WITHOUT_WINDOWS();
  MakeFrame(false);
  // The source directory is joined to the rest of the path at compile time, so the help file is
  // read from the source tree.
  std::snprintf(HelpFile, sizeof HelpFile, "%s",
                "Z:" DYADEX_SOURCE_DIR "/app/resources/DYADEX16.HLP");
  const std::pair<int, const char*> items[] = {
      {IDM_HELP_INDEX, "Dyadex Help Contents"},
      {IDM_HELP_ON_HELP, "Using Dyadex Help"},
  };
  for (const auto& [id, title] : items) {
    SCOPED_TRACE(title);
    SendMessageA(frame_, WM_COMMAND, id, 0);
    ASSERT_NE(GetHelpWindow(), nullptr);
    char caption[kHelpTitleSize] = "";
    GetWindowTextA(GetHelpWindow(), caption, sizeof caption);
    // Both items are opened without closing the help in between, so the second caption also shows
    // that an open help window changes its topic.
    EXPECT_STREQ(caption, title);
  }
  EXPECT_TRUE(user_.Messages().empty());
  // Closes the help window, which would otherwise stay open for the tests that follow.
  ShowHelp(nullptr, HelpFile, HelpCommand::Quit, 0);
}

// ---------------------------------------------------------------------------
// Accelerators.

TEST(Accelerators, KeysGiveTheirCommands) {
  HACCEL table = LoadAcceleratorsA(GetModuleHandleA(nullptr), "Dyadex");
  ASSERT_NE(table, nullptr);
  ACCEL entries[32];
  const int count = CopyAcceleratorTableA(table, entries,
                                          static_cast<int>(std::size(entries)));
  // Keyed by key and Alt state together, because F4 alone saves the script while Alt+F4 leaves the
  // program.
  std::map<std::pair<WORD, bool>, WORD> commands;
  for (int i = 0; i < count; ++i) {
    // Without this flag the key field would hold a character code and could not be compared with
    // the VK_ values.
    EXPECT_TRUE(entries[i].fVirt & FVIRTKEY);
    commands[{entries[i].key, (entries[i].fVirt & FALT) != 0}] = entries[i].cmd;
  }
  const std::map<std::pair<WORD, bool>, WORD> expected = {
      {{VK_F1, false}, IDM_HELP_INDEX},   {{VK_F2, false}, IDM_RESET},
      {{VK_F3, false}, IDM_OPEN_SCRIPT},  {{VK_F4, false}, IDM_SAVE_SCRIPT},
      {{VK_F4, true}, IDM_EXIT},          {{VK_F5, false}, IDM_TOGGLE_LOGGING},
      {{VK_F6, false}, CMD_SWITCH_LIST},  {{VK_F7, false}, IDM_PREVIEW},
      {{VK_F8, false}, IDM_RECONCILE},
  };
  EXPECT_EQ(commands, expected);
  // Catches what the map hides: two entries for the same key and Alt state would merge into one
  // there but still count twice here.
  EXPECT_EQ(count, static_cast<int>(expected.size()));
}

TEST(Accelerators, F7AndF8StartTheRuns) {
  SKIP_WITHOUT_WINDOWS();
  HACCEL table = LoadAcceleratorsA(GetModuleHandleA(nullptr), "Dyadex");
  ASSERT_NE(table, nullptr);
  // Static because the window procedure is a lambda turned into a plain function pointer, which
  // may not capture. Emptied before each key for the same reason, as it outlives the loop.
  static std::vector<int> commands;
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = [](HWND window, UINT message, WPARAM wParam,
                               LPARAM lParam) -> LRESULT {
    // The low word alone is the command, as an accelerator sets the high word to 1.
    if (message == WM_COMMAND) commands.push_back(LOWORD(wParam));
    return DefWindowProcA(window, message, wParam, lParam);
  };
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "CommandsTestKeys";
  RegisterClassA(&windowClass);
  HWND window = CreateWindowExA(0, "CommandsTestKeys", "", WS_OVERLAPPED, 0, 0,
                                10, 10, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  const std::pair<WPARAM, int> keys[] = {{VK_F7, IDM_PREVIEW},
                                         {VK_F8, IDM_RECONCILE}};
  for (const auto& [key, command] : keys) {
    commands.clear();
    // A key press built by hand. TranslateAcceleratorA sends the WM_COMMAND to the window before
    // it returns, so no message loop is needed and the result can be compared right away.
    MSG message{window, WM_KEYDOWN, key, 1, 0, {}};
    EXPECT_NE(TranslateAcceleratorA(window, table, &message), 0);
    EXPECT_EQ(commands, std::vector<int>{command});
  }
  DestroyWindow(window);
}

}  // namespace
