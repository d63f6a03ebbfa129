// The File menu's script commands on the real frame window: commands come
// as the menu sends them, the choosers and questions are answered by the
// autopilot, and the scripts are real files.
#include "shell/scriptcmds.h"

#include <dlgs.h>
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "core/memory.h"
#include "core/tasks.h"
#include "log/logfile.h"
#include "reconcile/showspace.h"
#include "resources/resource.h"
#include "scan/runstate.h"
#include "script/scriptfile.h"
#include "services/choosers.h"
#include "services/messages.h"
#include "settings/settings.h"
#include "shell/commands.h"
#include "shell/frame.h"
#include "shell/menuitems.h"
#include "shell/programframe.h"
#include "shell/windowui.h"
#include "support/autopilot.h"
#include "support/trees.h"

namespace {

// Gives the part after the last backslash, so "c:\a.dyx" becomes "a.dyx". Without a backslash
// rfind returns npos, npos + 1 wraps to 0, and the whole text comes back.
std::string FileName(const std::string& path) {
  return path.substr(path.rfind('\\') + 1);
}

// The name is copied into a string while the record is locked, because the pointer must not be
// used after the unlock. A failed lock gives an empty name, which then fails the caller's
// comparison.
std::string RootTaskName() {
  TaskRecord* task = nullptr;
  if (LockGlobalMemory(nullptr, "test", RootTask, &task) != ResultOk) return "";
  std::string name = task->TaskName;
  UnlockGlobalMemory(nullptr, "test", RootTask);
  return name;
}

// Writes straight into the locked record and leaves ScriptModified alone, so a test that needs the
// set to count as changed sets the flag itself. The ASSERT leaves only this helper, not the
// calling test.
void RenameRootTask(const char* name) {
  TaskRecord* task = nullptr;
  ASSERT_EQ(LockGlobalMemory(nullptr, "test", RootTask, &task), ResultOk);
  lstrcpynA(task->TaskName, name, sizeof task->TaskName);
  UnlockGlobalMemory(nullptr, "test", RootTask);
}

// Copies the used slots in order, newest first. Empty slots are skipped, so a gap between two
// entries would not show in the result.
std::vector<std::string> RecentList() {
  std::vector<std::string> list;
  for (const auto& entry : RecentScripts)
    if (entry[0] != '\0') list.push_back(entry);
  return list;
}

TEST(AddRecentScript, NewestFirstWithoutDoublesAndNothingCut) {
  // 3 + MAX_PATH + 4 characters, 267 with MAX_PATH at 260, so the path cannot fit a MAX_PATH
  // buffer even without its terminator.
  const std::string tooLong = "c:\\" + std::string(MAX_PATH, 'x') + ".dyx";
  struct Case {
    const char* name;
    std::vector<std::string> before;
    std::string added;
    std::vector<std::string> after;
  } cases[] = {
      {"IntoAnEmptyList", {}, "C:\\A.DYX", {"c:\\a.dyx"}},
      {"NewOnTop",
       {"c:\\a.dyx", "c:\\b.dyx"},
       "c:\\c.dyx",
       {"c:\\c.dyx", "c:\\a.dyx", "c:\\b.dyx"}},
      {"TheTopStays",
       {"c:\\a.dyx", "c:\\b.dyx"},
       "c:\\a.dyx",
       {"c:\\a.dyx", "c:\\b.dyx"}},
      {"AnEntryTypedInOtherCaseMovesUp",
       {"c:\\a.dyx", "C:\\B.DYX", "c:\\c.dyx"},
       "c:\\b.dyx",
       {"c:\\b.dyx", "c:\\a.dyx", "c:\\c.dyx"}},
      {"TheLastMovesUp",
       {"1", "2", "3", "4", "5", "6"},
       "6",
       {"6", "1", "2", "3", "4", "5"}},
      {"TheOldestGoes",
       {"1", "2", "3", "4", "5", "6"},
       "7",
       {"7", "1", "2", "3", "4", "5"}},
      {"ATooLongPathIsNotKept", {"c:\\a.dyx"}, tooLong, {"c:\\a.dyx"}},
      {"NorAnEmptyOne", {"c:\\a.dyx"}, "", {"c:\\a.dyx"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The slots are cleared and filled directly rather than through AddRecentScript, so an entry
    // such as "C:\B.DYX" keeps its capitals and the case comparison has something to match.
    for (auto& entry : RecentScripts) entry[0] = '\0';
    for (std::size_t i = 0; i < c.before.size(); ++i)
      lstrcpynA(RecentScripts[i], c.before[i].c_str(), MAX_PATH);
    AddRecentScript(c.added.c_str());
    EXPECT_EQ(RecentList(), c.after);
  }
  // This test has no fixture whose TearDown would clear the list, so it empties the global slots
  // itself before another test reads them.
  for (auto& entry : RecentScripts) entry[0] = '\0';
}

// One item of a menu as the user sees it.
struct MenuItem {
  UINT id;
  bool separator;
  std::string text;
};

// Reads the items by position, since separators have no id worth asking for. An invalid menu has a
// count of -1, which ends the loop at once and gives an empty list.
std::vector<MenuItem> ItemsOf(HMENU menu) {
  std::vector<MenuItem> items;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    char text[MAX_PATH] = "";
    // The structure is set up anew for each item because the call overwrites cch with the length
    // of the text it found; a reused value would cut the next text short.
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_ID | MIIM_FTYPE | MIIM_STRING;
    info.dwTypeData = text;
    info.cch = sizeof text;
    GetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &info);
    items.push_back({info.wID, (info.fType & MFT_SEPARATOR) != 0, text});
  }
  return items;
}

// The program's frame window with the trees ONE and TWO on disk; it is
// never shown, since nothing here depends on painting.
class ScriptCommandsTest : public ProgramFrameTest {
 protected:
  // Set in the constructor because the base SetUp reads the flag when it decides whether to show
  // the frame.
  ScriptCommandsTest() { showFrame_ = false; }

  void SetUp() override {
    // A failed ASSERT returns from here at once, so no frame is created when the trees could not
    // be made.
    ASSERT_TRUE(MakeTree(scratch_.Path("ONE"), {}));
    ASSERT_TRUE(MakeTree(scratch_.Path("TWO"), {}));
    ProgramFrameTest::SetUp();
  }

  // A version-two script of one task, told apart by its name.
  std::string Script(const std::string& name, const std::string& task) {
    // Writes over a file of the same name, so a test that loops can restore the script's first
    // contents by calling this again. The check on the write is an EXPECT because ASSERT cannot be
    // used in a function that returns a value.
    const std::string path = scratch_.Path(name);
    const std::string text =
        "[Dyadex]\r\nVersion=2.00.16\r\n[Task 1]\r\nTaskName=" + task +
        "\r\nRecDir1=" + Lower(scratch_.Path("ONE")) +
        "\r\nRecDir2=" + Lower(scratch_.Path("TWO")) +
        "\r\nOptionsFlags=00011110000\r\n";
    EXPECT_TRUE(WriteFileText(path, text));
    return path;
  }

  // Open script from the menu, the chooser given `path`.
  void OpenFromMenu(const std::string& path) {
    // The steps must be queued before the command is sent: SendMessage returns only when the frame
    // has handled it, and by then the chooser has come and gone.
    Autopilot pilot;
    pilot.Expect(LoadText(IDS_TITLE_OPEN_SCRIPT))
        .SetText(cmb13, path)
        .Press(IDOK);
    Command(IDM_OPEN_SCRIPT);
    EXPECT_TRUE(pilot.Done()) << path;
  }

  // The submenu is looked up by its place in the menu bar on each call. The place is a parameter
  // because a maximised task window puts its system menu in front and moves File one to the right.
  HMENU FileMenu(int position = MENU_POS_FILE) const {
    return GetSubMenu(GetMenu(frame_), position);
  }

  std::string Title() const {
    char title[MAX_PATH + 16] = "";
    GetWindowTextA(frame_, title, sizeof title);
    return title;
  }

  // The recent entries of a File menu: after Exit a separator, then one
  // item per entry, "&k " and the entry shortened to 150 pixels.
  void ExpectRecentItems(HMENU file, const std::vector<std::string>& paths) {
    const std::vector<MenuItem> items = ItemsOf(file);
    // With two paths the menu holds nine items: the fixed ones at 0 to 5, the separator at 6 and
    // the entries at 7 and 8. An empty list must leave no separator behind either.
    const std::size_t fixed = 6;  // Reset to Exit
    ASSERT_GE(items.size(), fixed);
    EXPECT_EQ(items[fixed - 1].id, static_cast<UINT>(IDM_EXIT));
    if (paths.empty()) {
      EXPECT_EQ(items.size(), fixed);
      return;
    }
    ASSERT_EQ(items.size(), fixed + 1 + paths.size());
    EXPECT_TRUE(items[fixed].separator);
    // A width in pixels depends on the font, so the text is measured in the system font. The
    // former font is selected back before the DC is released.
    HDC dc = GetDC(frame_);
    HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    for (std::size_t k = 1; k <= paths.size(); ++k) {
      SCOPED_TRACE(paths[k - 1]);
      // k counts from 1 as the shown digit does, while the command ids start at IDM_RECENT_FIRST
      // itself: the entry "&1 " is item 7 and has the id IDM_RECENT_FIRST + 0.
      const MenuItem& item = items[fixed + k];
      EXPECT_EQ(item.id, static_cast<UINT>(IDM_RECENT_FIRST + k - 1));
      const std::string prefix = "&" + std::to_string(k) + " ";
      ASSERT_EQ(item.text.rfind(prefix, 0), 0u) << item.text;
      const std::string shown = item.text.substr(prefix.size());
      // Shortening may drop the middle of a path, but the drive and the whole file name must stay.
      // The comparison is literal, so paths given here must have no ampersand in the name, which
      // the menu would show doubled.
      const std::string name = Lower(FileName(paths[k - 1]));
      ASSERT_GE(shown.size(), name.size());
      EXPECT_EQ(shown.substr(shown.size() - name.size()), name);
      EXPECT_EQ(shown.substr(0, 2), Lower(paths[k - 1]).substr(0, 2));
      SIZE extent{};
      GetTextExtentPoint32A(dc, shown.c_str(), static_cast<int>(shown.size()),
                            &extent);
      EXPECT_LE(extent.cx, 150) << shown;
    }
    SelectObject(dc, old);
    ReleaseDC(frame_, dc);
  }
};

TEST_F(ScriptCommandsTest, RecentListKeepsSixNewestFirstAndReopeningMovesUp) {
  ExpectRecentItems(FileMenu(), {});
  std::vector<std::string> scripts;
  for (int i = 1; i <= 7; ++i)
    scripts.push_back(
        Script("S" + std::to_string(i) + ".DYX", "Task" + std::to_string(i)));
  for (const std::string& script : scripts) OpenFromMenu(script);
  EXPECT_EQ(RootTaskName(), "Task7");
  EXPECT_EQ(CurrentScript, Lower(scripts[6]));
  EXPECT_EQ(Title().rfind("Dyadex - ", 0), 0u);

  // The seventh has pushed the first out.
  std::vector<std::string> expected;
  // scripts[0] is S1, so counting from 6 down to 1 gives S7, S6, S5, S4, S3, S2 and leaves S1 out.
  for (int i = 6; i >= 1; --i) expected.push_back(Lower(scripts[i]));
  EXPECT_EQ(RecentList(), expected);
  ExpectRecentItems(FileMenu(), expected);

  // The third entry (S5) moves to the top; the others keep their order.
  Autopilot pilot;  // an unmodified script asks nothing
  // The list is S7, S6, S5, S4, S3, S2, so index 2 is S5, which is scripts[4]. Moving it up gives
  // S5, S7, S6, S4, S3, S2.
  Command(IDM_RECENT_FIRST + 2);
  EXPECT_TRUE(pilot.Done());
  EXPECT_TRUE(pilot.Seen().empty());
  EXPECT_EQ(RootTaskName(), "Task5");
  EXPECT_EQ(CurrentScript, Lower(scripts[4]));
  expected = {Lower(scripts[4]), Lower(scripts[6]), Lower(scripts[5]),
              Lower(scripts[3]), Lower(scripts[2]), Lower(scripts[1])};
  EXPECT_EQ(RecentList(), expected);
  ExpectRecentItems(FileMenu(), expected);
}

TEST_F(ScriptCommandsTest, RecentEntriesGoToTheFileMenuBesideAMaximisedTask) {
  const std::string script = Script("MAX.DYX", "Wide");
  OpenFromMenu(script);
  SendMessageA(MdiClient, WM_MDIMAXIMIZE,
               reinterpret_cast<WPARAM>(TaskWindow()), 0);
  bool maximised = false;
  // Checks that the window really is maximised; otherwise the File menu would not have moved and
  // the position used below would be wrong.
  ActiveTaskWindow(frame_, &maximised);
  ASSERT_TRUE(maximised);
  // Its system menu now comes first in the menu bar.
  const std::string copy = scratch_.Path("MAXCOPY.DYX");
  // The save adds a second entry while the task is maximised, so the recent items have to be
  // rebuilt with the File menu at its shifted place. The entry from the opening above was added
  // before the shift.
  ASSERT_TRUE(SaveFromMenu(IDM_SAVE_SCRIPT_AS, copy));
  ExpectRecentItems(FileMenu(MENU_POS_FILE + 1), {Lower(copy), Lower(script)});
}

TEST_F(ScriptCommandsTest, AnAmpersandInARecentPathIsShownNotUnderlined) {
  // This call changes only the list; BuildRecentMenu then puts it into the menu.
  AddRecentScript("c:\\tom&jo.dyx");
  BuildRecentMenu(frame_);
  const std::vector<MenuItem> items = ItemsOf(FileMenu());
  ASSERT_FALSE(items.empty());
  // A single ampersand in menu text underlines the next character, and a doubled one is drawn as
  // one. The "&1" in front stays single so that the digit remains the entry's key.
  EXPECT_EQ(items.back().text, "&1 c:\\tom&&jo.dyx");
}

TEST_F(ScriptCommandsTest, RecentEntryOfTheCurrentScriptRevertsOnlyWhenAsked) {
  const std::string script = Script("CUR.DYX", "OnDisk");
  // The file says OnDisk and each case renames the task in memory to InMemory, so the name
  // afterwards tells whether the script was read again.
  OpenFromMenu(script);
  struct Case {
    const char* name;
    bool modified;
    int answer;  // to message 193; 0 when no question comes
    const char* taskAfter;
  } cases[] = {
      {"UnmodifiedDoesNothing", false, 0, "InMemory"},
      {"ModifiedAndNoKeepsTheChanges", true, IDNO, "InMemory"},
      {"ModifiedAndYesReloads", true, IDYES, "OnDisk"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RenameRootTask("InMemory");
    ScriptModified = c.modified ? 1 : 0;
    Autopilot pilot;
    if (c.answer != 0) pilot.Expect("Dyadex").Press(c.answer);
    Command(IDM_RECENT_FIRST);
    EXPECT_TRUE(pilot.Done());
    if (c.answer != 0) {
      ASSERT_EQ(pilot.Seen().size(), 1u);
      EXPECT_EQ(pilot.Seen()[0].text, LoadText(IDS_ASK_REVERT));
      EXPECT_EQ(pilot.Seen()[0].buttons, (std::vector<int>{IDYES, IDNO}));
    }
    EXPECT_EQ(RootTaskName(), c.taskAfter);
    // Only Yes clears the flag, by reloading. After No it is still 1, and in the unmodified case
    // it was 0 from the start.
    EXPECT_EQ(ScriptModified, c.answer == IDYES ? 0 : c.modified ? 1 : 0);
    EXPECT_EQ(CurrentScript, Lower(script));
    EXPECT_EQ(RecentList(), std::vector<std::string>{Lower(script)});
  }
}

TEST_F(ScriptCommandsTest, SaveAsksForANameOnceAndThenWritesTheSameFile) {
  const std::string path = scratch_.Path("NEW.DYX");
  RenameRootTask("First");
  ScriptModified = 1;
  // The fixture starts without a named script, which is why plain Save brings the chooser here.
  EXPECT_TRUE(SaveFromMenu(IDM_SAVE_SCRIPT, path));
  EXPECT_NE(ReadFileText(path).find("TaskName=First"), std::string::npos);
  EXPECT_EQ(CurrentScript, Lower(path));
  EXPECT_EQ(ScriptHasName, 1);
  EXPECT_EQ(ScriptModified, 0);
  EXPECT_EQ(ScriptDir, Lower(scratch_.Path()));
  EXPECT_EQ(RecentList(), std::vector<std::string>{Lower(path)});
  ExpectRecentItems(FileMenu(), {Lower(path)});
  EXPECT_EQ(Title().rfind("Dyadex - ", 0), 0u);

  // Another script on top shows whether the second save touches the list.
  const std::string other = Lower(scratch_.Path("OTHER.DYX"));
  // The list is now OTHER, NEW. A save that added its file again would turn it into NEW, OTHER, so
  // the unchanged order below shows that it did not. OTHER.DYX need not exist for this.
  AddRecentScript(other.c_str());
  BuildRecentMenu(frame_);
  RenameRootTask("Second");
  ScriptModified = 1;
  {
    // The inner block ends this autopilot before SaveFromMenu starts one of its own.
    Autopilot pilot;  // no chooser this time
    Command(IDM_SAVE_SCRIPT);
    EXPECT_TRUE(pilot.Done());
    EXPECT_TRUE(pilot.Seen().empty());
  }
  EXPECT_NE(ReadFileText(path).find("TaskName=Second"), std::string::npos);
  EXPECT_EQ(ScriptModified, 0);
  EXPECT_EQ(RecentList(), (std::vector<std::string>{other, Lower(path)}));

  // Save as always asks, and puts its file on top.
  const std::string copy = scratch_.Path("COPY.DYX");
  EXPECT_TRUE(SaveFromMenu(IDM_SAVE_SCRIPT_AS, copy));
  EXPECT_TRUE(PathExists(copy));
  EXPECT_EQ(CurrentScript, Lower(copy));
  EXPECT_EQ(RecentList(),
            (std::vector<std::string>{Lower(copy), other, Lower(path)}));
}

TEST_F(ScriptCommandsTest,
       ResetAsksFirstAndOnlyAnAnswerThatSavesOrDiscardsGoesOn) {
  struct Case {
    const char* name;
    bool named;         // the task set has a script file
    int answer;         // to message 192
    bool chooserSaves;  // unnamed and Yes: the chooser names a file
    bool dirGone;       // the script's directory is gone when it is saved
    bool reset;
  } cases[] = {
      {"Cancel", true, IDCANCEL, false, false, false},
      {"No", true, IDNO, false, false, true},
      {"YesSavesUnderItsName", true, IDYES, false, false, true},
      {"YesAndTheSaveFails", true, IDYES, false, true, false},
      {"YesAndTheChooserNamesAFile", false, IDYES, true, false, true},
      {"YesAndTheChooserIsCancelled", false, IDYES, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Made again for each case because a case with dirGone removes it. Only that script lies in
    // GONE, so removing the directory makes its save fail and leaves the other scratch files in
    // place.
    ASSERT_TRUE(MakeTree(scratch_.Path("GONE"), {}));
    const std::string script =
        Script(c.dirGone ? "GONE\\RESET.DYX" : "RESET.DYX", "Kept");
    const std::string chosen = scratch_.Path("CHOSEN.DYX");
    // The case in which the chooser names a file leaves CHOSEN.DYX with the task Added in it. Left
    // there, it would make the next case, where the chooser is cancelled, look as if it had saved.
    DeleteFileA(chosen.c_str());
    if (c.named) {
      OpenFromMenu(script);
      if (c.dirGone) {
        ASSERT_TRUE(RemoveTree(scratch_.Path("GONE")));
      }
    } else {
      Autopilot pilot;
      pilot.Expect(LoadText(IDS_TITLE_OPEN_SCRIPT))
          .SetText(cmb13, script)
          .Press(IDOK);
      Command(IDM_OPEN_SCRIPT);
      ASSERT_TRUE(pilot.Done());
      // The script was opened only to bring in the task Kept. Clearing both the flag and the name
      // makes the set unnamed, so Yes has to go through the chooser.
      ScriptHasName = 0;
      CurrentScript[0] = '\0';
    }
    // The script on disk has only Kept, so finding Added in a file afterwards proves that the set
    // was saved. AddTask is called directly here, without the menu command, so the Delete task
    // item and the modified flag are brought up to date by hand.
    AddTaskRequest request{};
    lstrcpynA(request.TaskName, "Added", sizeof request.TaskName);
    request.FromDefaults = 1;
    MemHandle added = 0;
    ASSERT_EQ(AddTask(frame_, &request, &added), ResultOk);
    UpdateDeleteTaskItem(frame_);
    ScriptModified = 1;

    Autopilot pilot;
    // The windows are queued in the order they come: the question, then the chooser for an unnamed
    // set answered Yes, then the message about a failed save.
    pilot.Expect("Dyadex").Press(c.answer);
    if (!c.named && c.answer == IDYES) {
      WindowSteps& chooser = pilot.Expect(LoadText(IDS_TITLE_SAVE_SCRIPT));
      if (c.chooserSaves)
        chooser.SetText(cmb13, chosen).Press(IDOK);
      else
        chooser.Cancel();
    }
    if (c.dirGone) pilot.Expect("Dyadex").Press(IDOK);  // not written
    Command(IDM_RESET);
    ASSERT_TRUE(pilot.Done());
    EXPECT_EQ(pilot.Seen()[0].text, LoadText(IDS_ASK_SAVE_CHANGES));
    EXPECT_EQ(pilot.Seen()[0].buttons,
              (std::vector<int>{IDYES, IDNO, IDCANCEL}));

    // Yes alone is not enough: a named set also needs its directory and an unnamed one a name from
    // the chooser. In the failed and the cancelled save the file does not exist, and reading it
    // must simply not find the task.
    const bool saved =
        c.answer == IDYES && ((c.named && !c.dirGone) || c.chooserSaves);
    const std::string& file = c.named ? script : chosen;
    EXPECT_EQ(ReadFileText(file).find("TaskName=Added") != std::string::npos,
              saved);
    if (c.reset) {
      EXPECT_EQ(TaskCount, 1);
      EXPECT_STREQ(CurrentScript, "");
      EXPECT_EQ(ScriptHasName, 0);
      EXPECT_EQ(ScriptModified, 0);
      EXPECT_EQ(RootTaskName(), LoadText(IDS_DEFAULT_TASK_NAME));
      EXPECT_EQ(Title(), "Dyadex");
      EXPECT_STREQ(ScriptDir, StartupDir);
      EXPECT_TRUE(Grayed(IDM_DELETE_TASK));
      EXPECT_TRUE(Grayed(IDM_DRIVE_STATISTICS));
      EXPECT_TRUE(Grayed(IDM_FILE_COUNTS));
    } else {
      // Both tasks, the name and the modified flag must survive, so that a failed save or a
      // cancelled answer loses nothing.
      EXPECT_EQ(TaskCount, 2);
      EXPECT_EQ(RootTaskName(), "Kept");
      EXPECT_EQ(ScriptModified, 1);
      EXPECT_EQ(CurrentScript, c.named ? Lower(script) : "");
      EXPECT_FALSE(Grayed(IDM_DELETE_TASK));
    }
    if (c.dirGone) {
      // The message names the script, shortened to its room.
      ASSERT_EQ(pilot.Seen().size(), 2u);
      EXPECT_NE(pilot.Seen()[1].text.find(Lower(FileName(script))),
                std::string::npos)
          << pilot.Seen()[1].text;
    }
    // With the flag cleared the reset asks nothing. It brings the cases that kept their two tasks
    // back to one default task before the next case begins.
    ScriptModified = 0;
    Command(IDM_RESET);
  }
}

TEST_F(ScriptCommandsTest, OpenRefusedByTheUserOrTheFileBringsTheChooserBack) {
  const std::string good = Script("GOOD.DYX", "Good");
  // A file with no script in it, then one that is not there.
  const std::string bad = scratch_.Path("BAD.DYX");
  ASSERT_TRUE(WriteFileText(bad, "not a script\r\n"));
  RenameRootTask("Old");
  {
    Autopilot pilot;
    // One command brings all three windows: the chooser, the message about the bad file, and the
    // chooser again. The refused file must not enter the recent list, which ends with GOOD.DYX
    // alone.
    pilot.Expect(LoadText(IDS_TITLE_OPEN_SCRIPT))
        .SetText(cmb13, bad)
        .Press(IDOK);
    pilot.Expect("Dyadex").Press(IDOK);  // the file is no script
    pilot.Expect(LoadText(IDS_TITLE_OPEN_SCRIPT))
        .SetText(cmb13, good)
        .Press(IDOK);
    Command(IDM_OPEN_SCRIPT);
    EXPECT_TRUE(pilot.Done());
    ASSERT_EQ(pilot.Seen().size(), 3u);
    const std::string& told = pilot.Seen()[1].text;
    EXPECT_NE(told.find("BAD.DYX"), std::string::npos) << told;
    EXPECT_NE(told.find("is not a valid script file."), std::string::npos)
        << told;
  }
  EXPECT_EQ(RootTaskName(), "Good");
  EXPECT_EQ(RecentList(), std::vector<std::string>{Lower(good)});
}

TEST_F(ScriptCommandsTest,
       OpenCancelledChangesNothingAndTheChooserStartsWhereTheScriptsAre) {
  // The folder the chooser shows, read from the chooser itself.
  const auto CancelOpenChooser = [this] {
    // Declared before the autopilot because the step below writes to it by reference while the
    // chooser is open. The folder has to be asked for then, since the message goes to the
    // chooser's own window.
    std::string folder;
    Autopilot pilot;
    pilot.Expect(LoadText(IDS_TITLE_OPEN_SCRIPT))
        .Do([&folder](HWND chooser) {
          char path[MAX_PATH] = "";
          SendMessageA(chooser, CDM_GETFOLDERPATH, sizeof path,
                       reinterpret_cast<LPARAM>(path));
          folder = Lower(path);
        })
        .Cancel();
    Command(IDM_OPEN_SCRIPT);
    EXPECT_TRUE(pilot.Done());
    return folder;
  };
  const std::string good = Script("GOOD.DYX", "Good");
  OpenFromMenu(good);
  const std::string folder = Lower(good.substr(0, good.rfind('\\')));

  // The current script's folder; Cancel keeps its task set and name.
  EXPECT_EQ(CancelOpenChooser(), folder);
  EXPECT_EQ(RootTaskName(), "Good");
  EXPECT_EQ(CurrentScript, Lower(good));
  EXPECT_EQ(ScriptHasName, 1);

  // No current script: the newest recent one's folder.
  Command(IDM_RESET);
  // The reset has cleared the current script but not the recent list, so the folder now comes from
  // the list's first entry. The set was unmodified, so the reset asked no question.
  EXPECT_EQ(CancelOpenChooser(), folder);
  EXPECT_EQ(RootTaskName(), LoadText(IDS_DEFAULT_TASK_NAME));

  // Neither: the user's documents, not the program's own folder.
  for (auto& entry : RecentScripts) entry[0] = '\0';
  char documents[MAX_PATH] = "";
  ASSERT_EQ(SHGetFolderPathA(nullptr, CSIDL_PERSONAL, nullptr,
                             SHGFP_TYPE_CURRENT, documents),
            S_OK);
  EXPECT_EQ(CancelOpenChooser(), Lower(documents));
}

TEST_F(ScriptCommandsTest, EachChooserOpensItsOwnHelpTopic) {
  struct Case {
    int command;
    int title;
    std::uint16_t helpContext;
  } cases[] = {
      {IDM_OPEN_SCRIPT, IDS_TITLE_OPEN_SCRIPT, HELPID_OPEN_SCRIPT},
      {IDM_SAVE_SCRIPT, IDS_TITLE_SAVE_SCRIPT, HELPID_SAVE_SCRIPT},
      {IDM_SAVE_SCRIPT_AS, IDS_TITLE_SAVE_SCRIPT, HELPID_SAVE_SCRIPT_AS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    std::uint16_t shown = 0;
    Autopilot pilot;
    // The help context is read while the chooser is open, and stays 0 if none comes. Each chooser
    // is cancelled, so the set stays unnamed and plain Save still has to ask in the second case.
    pilot.Expect(LoadText(c.title))
        .Do([&shown](HWND) { shown = ChooserHelpContext; })
        .Cancel();
    Command(c.command);
    EXPECT_TRUE(pilot.Done());
    EXPECT_EQ(shown, c.helpContext);
    EXPECT_STREQ(CurrentScript, "");
    EXPECT_TRUE(RecentList().empty());
  }
}

TEST_F(ScriptCommandsTest, CommandLineScriptIsReconciledAndNotKeptInTheList) {
  // Only ONE gets a file, so the two trees can be equal at the end only if the run has worked on
  // them.
  ASSERT_TRUE(MakeTree(scratch_.Path("ONE"), {File("a.txt", "alpha")}));
  const std::string script = Script("RUN.DYX", "Run");
  // The quotes keep a path with blanks together as one argument. The command carries a pointer to
  // this text, which stays valid because SendMessage returns only after the command is handled.
  const std::string line = "\"" + script + "\"";
  Autopilot pilot;
  pilot.Expect();  // the progress dialog, left to run
  Command(CMD_COMMAND_LINE_RUN, reinterpret_cast<LPARAM>(line.c_str()));
  EXPECT_TRUE(pilot.Done());
  EXPECT_EQ(RunOutcome, RunReconciled);
  EXPECT_TRUE(SameTrees(scratch_.Path("ONE"), scratch_.Path("TWO")));
  EXPECT_EQ(CurrentScript, Lower(script));
  EXPECT_TRUE(RecentList().empty());
  ExpectRecentItems(FileMenu(), {});
}

// A script whose log file the user refused while it was read has given only
// part of its tasks: it is not taken as the script, so no Save can write
// that part over it.
TEST_F(ScriptCommandsTest, AnOpenCancelledWhileTheScriptIsReadLeavesItUnnamed) {
  const std::string path = scratch_.Path("LOGGED.DYX");
  // NODIR is never made, so the log file cannot be created and the error dialog appears. The log
  // settings stand before the tasks.
  ASSERT_TRUE(WriteFileText(
      path, "[Dyadex]\r\nVersion=2.00.16\r\nLogFileOn=1\r\nLogFileName=" +
                scratch_.Path("NODIR\\RUN.LOG") +
                "\r\n[Task 1]\r\nTaskName=First\r\n[Task 2]\r\n"
                "TaskName=Second\r\n"));
  const std::string title = Title();
  Autopilot pilot;
  pilot.Expect("Log file error").Cancel();
  // Called directly rather than through the menu, so that the result of the cancelled opening can
  // be checked too.
  EXPECT_EQ(OpenNamedScript(frame_, path.c_str()), ResultCancel);
  EXPECT_STREQ(CurrentScript, "");
  EXPECT_EQ(ScriptHasName, 0);
  EXPECT_EQ(ScriptModified, 0);
  EXPECT_STREQ(RecentScripts[0], "");
  EXPECT_EQ(Title(), title);
  // Read after the cancelled opening, so the comparison at the end is about the save alone. The
  // same autopilot takes a further window here, and its final check covers both dialogs.
  const std::string before = ReadFileText(path);
  // Save now asks for a name; cancelled, the file is as it was.
  pilot.Expect(LoadText(IDS_TITLE_SAVE_SCRIPT)).Cancel();
  Command(IDM_SAVE_SCRIPT);
  EXPECT_TRUE(pilot.Done());
  EXPECT_EQ(ReadFileText(path), before);
}

}  // namespace
