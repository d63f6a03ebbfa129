/*
 * Drives the Edit task dialog with scripted input and checks what reaches the task record, the
 * window title, the messages and ScriptModified. Most tests hand their steps to Edit(), which
 * queues them, runs the dialog until a final OK or Cancel closes it, and keeps the readings in
 * seen_ for Read(). The record is then examined through WithTask. Pages are reached by
 * IDC_EDIT_FIRST_PAGE_KEY plus 0 to 4: name and directories, include masks, exclude masks, dates,
 * options. Messages gather in the responder across dialogs until Clear().
 */
#include "taskedit/edittask.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/tasks.h"
#include "resources/resource.h"
#include "script/scriptfile.h"
#include "script/taskfixture.h"
#include "services/datetime.h"
#include "services/help.h"
#include "settings/settings.h"
#include "support/autopilot.h"

namespace {

// The page the dialog shows: the one whose key is checked, when its first
// field is visible too.
int ShownPage(HWND dialog) {
  // Pages 1 and 2 share the same mask fields, so for them only the checked key tells which one is
  // shown.
  const int fields[] = {IDC_EDIT_NAME, IDC_EDIT_DIR_MASK, IDC_EDIT_DIR_MASK,
                        IDC_EDIT_START_DATE, IDC_EDIT_FIRST_OPTION};
  for (int page = 0; page < 5; ++page) {
    if (IsDlgButtonChecked(dialog, IDC_EDIT_FIRST_PAGE_KEY + page) ==
            BST_CHECKED &&
        IsWindowVisible(GetDlgItem(dialog, fields[page])))
      return page;
  }
  // No checked key has its field visible. The tests start their page variable at -2, so -1 stays
  // distinct from a step that did not run.
  return -1;
}

// RootTask starts each test as Docs, with one include mask of * for both directory and file and no
// exclude masks; DefaultTask gets the same two directories.
class EditTaskTest : public TaskListFixture {
 protected:
  void SetUp() override {
    SKIP_WITHOUT_WINDOWS();
    TaskListFixture::SetUp();
    ScriptModified = 0;
    std::string base = dir;
    CharLowerA(base.data());
    // The directories one and two are neighbours, so neither holds the other and OK passes the
    // overlap check in tests that leave them alone.
    for (MemHandle task : {DefaultTask, RootTask})
      WithTask(task, [&](TaskRecord& t) {
        std::snprintf(t.RecDir1, sizeof t.RecDir1, "%s\\one", base.c_str());
        std::snprintf(t.RecDir2, sizeof t.RecDir2, "%s\\two", base.c_str());
      });
    WithTask(RootTask, [](TaskRecord& t) {
      std::strcpy(t.TaskName, "Docs");
      SetMasks(t, IncludeSet, {{"*", "*"}});
      SetMasks(t, ExcludeSet, {});
    });
  }
  void TearDown() override {
    ScriptModified = 0;
    TaskListFixture::TearDown();
  }

  // Opens the dialog on `task`, lets `steps` work in it and checks that
  // every step ran; gives the dialog's answer.
  INT_PTR Edit(const std::function<void(WindowSteps&)>& steps,
               MemHandle task = 0, int defaults = 0) {
    // Calling steps only queues the work; it is carried out inside RunEditTaskDialog. Lambdas
    // given to Do may therefore refer to the test's locals, which live until Edit returns.
    Autopilot pilot;
    steps(pilot.Expect());
    const INT_PTR answer =
        RunEditTaskDialog(nullptr, task != 0 ? task : RootTask, defaults);
    EXPECT_TRUE(pilot.Done());
    seen_ = pilot.Seen();
    return answer;
  }
  // Looks at the first window of the latest Edit; when no window was seen it gives an empty string
  // instead of indexing an empty vector.
  std::string Read(int id) const {
    return seen_.empty() ? "" : seen_[0].Read(id);
  }
  MemHandle AddNamed(const char* name) {
    AddTaskRequest request{};
    std::strcpy(request.TaskName, name);
    request.FromDefaults = 1;
    MemHandle task = 0;
    EXPECT_EQ(AddTask(nullptr, &request, &task), ResultOk);
    return task;
  }
  std::string NameOf(MemHandle task) {
    std::string name;
    WithTask(task, [&](TaskRecord& t) { name = t.TaskName; });
    return name;
  }

  std::vector<SeenWindow> seen_;
};

TEST_F(EditTaskTest, LeavingTheNamePageChecksTheName) {
  AddNamed("Other");
  const struct {
    const char* name;
    std::vector<int> messages;
    int pageAfter;
  } cases[] = {
      {"", {IDS_ERR_NO_TASK_NAME}, 0},
      {"Other", {IDS_ERR_DUPLICATE_TASK_NAME}, 0},
      {"other", {}, 1},  // differs in case: another name
      {"Docs", {}, 1},   // its own name
      {"Renamed", {}, 1},
  };
  // Cancel ends each case, so the task is Docs again for the next one and the fourth case really
  // types the task's own name.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    responder.Clear();
    int page = -2;
    Edit([&](WindowSteps& w) {
      w.Type(IDC_EDIT_NAME, c.name)
          .Press(IDC_EDIT_FIRST_PAGE_KEY + 1)
          .Do([&](HWND d) { page = ShownPage(d); })
          .Press(IDCANCEL);
    });
    EXPECT_TRUE(MessagesAre(responder.Messages(), c.messages));
    EXPECT_EQ(page, c.pageAfter);
    EXPECT_EQ(NameOf(RootTask), "Docs") << "Cancel keeps the task as it was";
  }
}

TEST_F(EditTaskTest, BaseDirectoriesLoseOneTrailingBackslashAndKeepTheirCase) {
  Edit([](WindowSteps& w) {
    w.Type(IDC_EDIT_DIR1, "C:\\Data\\").Type(IDC_EDIT_DIR2, "D:\\").Press(IDOK);
  });
  EXPECT_TRUE(MessagesAre(responder.Messages(), {}));
  WithTask(RootTask, [](TaskRecord& t) {
    EXPECT_STREQ(t.RecDir1, "C:\\Data");
    EXPECT_STREQ(t.RecDir2, "D:\\");
  });
  EXPECT_EQ(ScriptModified, 1);
}

// Long names, blanks and UTF-8 are taken as typed; a path whose UTF-8 form leaves no room for the tree's own
// names below it is refused, never cut, though the field holds its
// characters.
TEST_F(EditTaskTest, LongBaseDirectoriesAreTakenUpToTheirRoom) {
  const std::string dir1 =
      "z:\\tmp\\Archive of the year 2026 (copy)\\My Documents\\"
      "\xD0\xB4\xD0\xBE\xD0\xBA\xD1\x83\xD0\xBC\xD0\xB5\xD0\xBD\xD1\x82\xD1\x8B \xE6\x96\x87\xE6\x9B\xB8";
  ASSERT_GT(dir1.size(), 66u);
  Edit([&](WindowSteps& w) {
    w.Type(IDC_EDIT_DIR1, dir1.c_str())
        .Type(IDC_EDIT_DIR2, "z:\\tmp\\Backup copy")
        .Press(IDOK);
  });
  EXPECT_TRUE(MessagesAre(responder.Messages(), {}));
  WithTask(RootTask, [&](TaskRecord& t) {
    EXPECT_EQ(std::string(t.RecDir1), dir1);
    EXPECT_STREQ(t.RecDir2, "z:\\tmp\\Backup copy");
  });
  std::string stored;
  WithTask(RootTask, [&](TaskRecord& t) { stored = t.RecDir1; });

  // Fewer characters than the field holds, more bytes than the room.
  std::string tooLong = "z:\\";
  // Each turn adds one character of two bytes, so the size runs 3, 5, 7 and so on and stops one or
  // two bytes above MaxBaseDir, with about half as many characters.
  while (tooLong.size() <= static_cast<std::size_t>(MaxBaseDir))
    tooLong += "\xD0\x96";
  responder.Clear();
  Edit([&](WindowSteps& w) {
    // The refused OK keeps the dialog open for Cancel; had it been accepted, Cancel would be left
    // over and the Done() check in Edit would fail.
    w.Type(IDC_EDIT_DIR1, tooLong.c_str()).Press(IDOK).Press(IDCANCEL);
  });
  EXPECT_TRUE(MessagesAre(responder.Messages(), {IDS_ERR_DIR_FORMAT}));
  WithTask(RootTask, [&](TaskRecord& t) { EXPECT_EQ(std::string(t.RecDir1), stored); });
}

TEST_F(EditTaskTest, BaseDirectoriesThatHoldOneAnotherAreRefused) {
  const struct {
    const char* dir1;
    const char* dir2;
    bool refused;
  } cases[] = {
      {"c:\\data", "C:\\DATA\\", true},      // the same, in other letters
      {"c:\\data", "c:\\data\\sub", true},   // tree 2 inside tree 1
      {"c:\\", "c:\\data", true},             // inside a root
      {"c:\\data\\sub", "c:\\data", true},   // tree 1 inside tree 2
      {"c:\\data", "c:\\datasub", false},     // a neighbour, not inside
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.dir1) + " | " + c.dir2);
    responder.Clear();
    int page = -2;
    Edit([&](WindowSteps& w) {
      w.Type(IDC_EDIT_DIR1, c.dir1)
          .Type(IDC_EDIT_DIR2, c.dir2)
          .Press(IDC_EDIT_FIRST_PAGE_KEY + 1)
          .Do([&](HWND d) { page = ShownPage(d); })
          .Press(IDCANCEL);
    });
    if (c.refused) {
      EXPECT_TRUE(
          MessagesAre(responder.Messages(), {IDS_ERR_BASE_DIRS_OVERLAP}));
      EXPECT_EQ(page, 0);
    } else {
      EXPECT_TRUE(MessagesAre(responder.Messages(), {}));
      EXPECT_EQ(page, 1);
    }
  }
  // The defaults may name one directory for both trees.
  responder.Clear();
  Edit(
      [](WindowSteps& w) {
        w.Type(IDC_EDIT_DIR1, "c:\\data").Type(IDC_EDIT_DIR2, "c:\\data")
            .Press(IDOK);
      },
      DefaultTask, 1);
  EXPECT_TRUE(MessagesAre(responder.Messages(), {}));
}

TEST_F(EditTaskTest, AltThreeWithABadSecondDirectoryNamesItAndStays) {
  int page = -2;
  Edit([&](WindowSteps& w) {
    // Directory 2 has an empty name between its two backslashes. It also lies below c:\, but only
    // the format message is expected, so the form is judged before the overlap.
    w.Press(IDC_EDIT_FIRST_PAGE_KEY)
        .Type(IDC_EDIT_DIR1, "c:\\")
        .Type(IDC_EDIT_DIR2, "c:\\a\\\\b")
        // The keyboard's Alt+3, which the dialog manager gives the page key.
        .Do([](HWND d) {
          SetFocus(GetDlgItem(d, IDC_EDIT_NAME));
          // Posted, not sent, so that it passes through the dialog's message loop, where the
          // dialog manager turns the mnemonic into a click. Bit 29 says that Alt is down.
          PostMessageA(GetFocus(), WM_SYSCHAR, '3', 1 << 29);
        })
        // A turn of the dialog's loop for the key (page 1's key is a no-op).
        .Press(IDC_EDIT_FIRST_PAGE_KEY)
        .Do([&](HWND d) { page = ShownPage(d); })
        .Press(IDCANCEL);
  });
  ASSERT_TRUE(MessagesAre(responder.Messages(), {IDS_ERR_DIR_FORMAT}));
  EXPECT_NE(responder.Messages()[0].text.find(" 2 "), std::string::npos)
      << responder.Messages()[0].text;
  EXPECT_EQ(page, 0);
}

TEST_F(EditTaskTest, TheFinishMayEqualTheStartButNotPrecedeIt) {
  // Equal: accepted.
  Edit([](WindowSteps& w) {
    w.Press(IDC_EDIT_FIRST_PAGE_KEY + 3)
        .Type(IDC_EDIT_START_DATE, "02 Jan 1996")
        .Type(IDC_EDIT_START_TIME, "10:05:06")
        .Type(IDC_EDIT_FINISH_DATE, "02 Jan 1996")
        .Type(IDC_EDIT_FINISH_TIME, "10:05:06")
        .Press(IDOK);
  });
  EXPECT_TRUE(MessagesAre(responder.Messages(), {}));
  PackedDateTime start = 0, end = 0;
  WithTask(RootTask, [&](TaskRecord& t) {
    start = t.StartTimeLimit;
    end = t.EndTimeLimit;
  });
  EXPECT_EQ(start, end);
  // Two limits left at 0 would be equal as well; the year shows that the typed date was stored.
  DateRecord date;
  UnpackDate(start, &date);
  EXPECT_EQ(date.Year, 1996);

  // A minute late: OK shows the date page ("4: Date/time") and the message.
  int page = -2;
  // The limits stored above are still in the task, so a later start time alone breaks the order.
  // Leaving page 3 is refused and gives 3; OK is refused too and gives 3 * 10 + 3 = 33.
  const INT_PTR answer = Edit([&](WindowSteps& w) {
    w.Press(IDC_EDIT_FIRST_PAGE_KEY + 4)
        .Press(IDC_EDIT_FIRST_PAGE_KEY + 3)
        .Type(IDC_EDIT_START_TIME, "10:06:06")
        .Press(IDC_EDIT_FIRST_PAGE_KEY + 4)
        .Do([&](HWND d) { page = ShownPage(d); })
        .Press(IDOK)
        .Do([&](HWND d) { page = page * 10 + ShownPage(d); })
        .Press(IDCANCEL);
  });
  // The answer is 0 here after Cancel and also 0 after OK in the Browse test, so it does not tell
  // whether anything was stored.
  EXPECT_EQ(answer, 0);
  EXPECT_TRUE(MessagesAre(responder.Messages(),
                          {IDS_ERR_LIMITS_ORDER, IDS_ERR_LIMITS_ORDER}));
  EXPECT_EQ(page, 33) << "stays on, and OK comes back to, page 3";
  WithTask(RootTask,
           [&](TaskRecord& t) { EXPECT_EQ(t.StartTimeLimit, start); });
}

TEST_F(EditTaskTest, MasksAreAddedUpperCaseOnceAndEmptyFieldsMeanStar) {
  WithTask(RootTask, [](TaskRecord& t) {
    SetMasks(t, IncludeSet, {{"DOCS", "*.TXT"}});
  });
  Edit([](WindowSteps& w) {
    // Empty fields give * :: *, then *.doc gives * :: *.DOC, and the repeat is refused as already
    // listed. On the exclude page two empty fields are refused instead of meaning star.
    w.Press(IDC_EDIT_FIRST_PAGE_KEY + 1)
        .Press(IDC_EDIT_ADD_MASK)  // both fields empty
        .Type(IDC_EDIT_FILE_MASK, "*.doc")
        .Press(IDC_EDIT_ADD_MASK)
        .Type(IDC_EDIT_FILE_MASK, "*.doc")
        .Press(IDC_EDIT_ADD_MASK)  // the same again
        .ReadItems(IDC_EDIT_MASKS)
        .Press(IDC_EDIT_FIRST_PAGE_KEY + 2)
        .Press(IDC_EDIT_ADD_MASK)  // both empty on the exclude page
        .ReadItems(IDC_EDIT_MASKS)
        .ReadEnabled(IDC_EDIT_DELETE_ALL)
        .Press(IDOK);
  });
  EXPECT_TRUE(MessagesAre(responder.Messages(),
                          {IDS_ERR_MASK_IN_LIST, IDS_ERR_MASKS_EMPTY}));
  ASSERT_EQ(seen_.size(), 1u);
  ASSERT_GE(seen_[0].readings.size(), 2u);
  // One list control serves both mask pages and is read twice, so its readings are told apart by
  // position, not by id.
  EXPECT_EQ(seen_[0].readings[0].value, "DOCS :: *.TXT\n* :: *\n* :: *.DOC");
  EXPECT_EQ(seen_[0].readings[1].value, "");
  EXPECT_EQ(Read(IDC_EDIT_DELETE_ALL), "disabled");
  WithTask(RootTask, [](TaskRecord& t) {
    EXPECT_EQ(t.MaskCount[IncludeSet], 3);
    // Sorted, so that the test does not depend on the order in which the record keeps its masks.
    std::vector<std::string> masks = MaskTexts(t, IncludeSet);
    std::sort(masks.begin(), masks.end());
    EXPECT_EQ(masks,
              (std::vector<std::string>{"*|*", "*|*.DOC", "DOCS|*.TXT"}));
    EXPECT_EQ(t.MaskCount[ExcludeSet], 0);
  });
}

TEST_F(EditTaskTest, AnIncludeSetNeverEmptiesAndDeleteAllAsksOnlyForMany) {
  WithTask(RootTask, [](TaskRecord& t) {
    SetMasks(t, IncludeSet, {{"DOCS", "*.TXT"}});
  });
  Edit([](WindowSteps& w) {
    // Deleting the only mask brings back * :: *, and Delete all then leaves it there unasked.
    // Adding a makes two masks, so the second Delete all asks, which accounts for the single
    // message expected.
    w.Press(IDC_EDIT_FIRST_PAGE_KEY + 1)
        .Select(IDC_EDIT_MASKS, "DOCS :: *.TXT")
        .Press(IDC_EDIT_DELETE_MASK)
        .ReadItems(IDC_EDIT_MASKS)
        .Press(IDC_EDIT_DELETE_ALL)  // one mask: nothing asked
        .Type(IDC_EDIT_DIR_MASK, "a")
        .Press(IDC_EDIT_ADD_MASK)
        .Press(IDC_EDIT_DELETE_ALL)  // two: asked, and Yes
        .ReadItems(IDC_EDIT_MASKS)
        .Press(IDOK);
  });
  EXPECT_TRUE(MessagesAre(responder.Messages(), {IDS_ASK_DELETE_ALL_MASKS}));
  ASSERT_EQ(seen_[0].readings.size(), 2u);
  EXPECT_EQ(seen_[0].readings[0].value, "* :: *");
  EXPECT_EQ(seen_[0].readings[1].value, "* :: *");
  WithTask(RootTask, [](TaskRecord& t) {
    EXPECT_EQ(MaskTexts(t, IncludeSet), (std::vector<std::string>{"*|*"}));
    EXPECT_EQ(t.MaskCount[IncludeSet], 1);
  });
}

// Update rewrites the mask it was started on, or none: a delete ends it.
TEST_F(EditTaskTest, DeletingEndsAnUpdateSoNoOtherMaskIsRewritten) {
  WithTask(RootTask, [](TaskRecord& t) {
    SetMasks(t, IncludeSet, {{"A", "*.A"}, {"B", "*.B"}});
  });
  std::vector<std::string> buttons;
  // The caption of the Add button tells the state: it changes while a double-clicked mask is being
  // rewritten.
  auto button = [&](HWND d) {
    char text[32] = "";
    GetDlgItemTextA(d, IDC_EDIT_ADD_MASK, text, sizeof text);
    buttons.push_back(text);
  };
  // Each delete comes while an update is under way, once by Delete and once by Delete all. What is
  // typed next must become a new mask: had the second update lived on, D would have rewritten a
  // mask instead of joining * :: *.
  Edit([&](WindowSteps& w) {
    w.Press(IDC_EDIT_FIRST_PAGE_KEY + 1)
        .DoubleClick(IDC_EDIT_MASKS, "B :: *.B")
        .Do(button)
        .Press(IDC_EDIT_DELETE_MASK)
        .Do(button)
        .Type(IDC_EDIT_DIR_MASK, "C")
        .Type(IDC_EDIT_FILE_MASK, "*.C")
        .Press(IDC_EDIT_ADD_MASK)
        .DoubleClick(IDC_EDIT_MASKS, "C :: *.C")
        .Press(IDC_EDIT_DELETE_ALL)
        .Do(button)
        .Type(IDC_EDIT_DIR_MASK, "D")
        .Press(IDC_EDIT_ADD_MASK)
        .ReadItems(IDC_EDIT_MASKS)
        .Press(IDOK);
  });
  EXPECT_EQ(buttons, (std::vector<std::string>{LoadText(IDS_LABEL_UPDATE_MASK),
                                               LoadText(IDS_LABEL_ADD_MASK),
                                               LoadText(IDS_LABEL_ADD_MASK)}));
  // The star after D also shows that the file field no longer held *.C, since only the directory
  // was typed after the delete.
  EXPECT_EQ(Read(IDC_EDIT_MASKS), "* :: *\nD :: *");
}

TEST_F(EditTaskTest, CreatingAndConfirmingSubDirectoriesGoTogether) {
  WithTask(RootTask, [](TaskRecord& t) {
    t.Options[CreateNewSubs] = 1;
    t.Options[ConfirmCreateSubs] = 1;
  });
  Edit([](WindowSteps& w) {
    // The id of a box is IDC_EDIT_FIRST_OPTION plus the index of its option, so the ids have to
    // follow the order of the options.
    w.Press(IDC_EDIT_FIRST_PAGE_KEY + 4)
        .Check(IDC_EDIT_FIRST_OPTION + CreateNewSubs, false)
        .ReadCheck(IDC_EDIT_FIRST_OPTION + ConfirmCreateSubs)
        .Press(IDOK);
  });
  EXPECT_EQ(Read(IDC_EDIT_FIRST_OPTION + ConfirmCreateSubs), "unchecked");
  WithTask(RootTask, [](TaskRecord& t) {
    EXPECT_EQ(t.Options[CreateNewSubs], 0);
    EXPECT_EQ(t.Options[ConfirmCreateSubs], 0);
  });
  // Starts from the two zeros just stored. Ticking the confirmation turns creating on, since
  // without it there is nothing to confirm.
  Edit([](WindowSteps& w) {
    w.Press(IDC_EDIT_FIRST_PAGE_KEY + 4)
        .Check(IDC_EDIT_FIRST_OPTION + ConfirmCreateSubs)
        .ReadCheck(IDC_EDIT_FIRST_OPTION + CreateNewSubs)
        .Press(IDOK);
  });
  EXPECT_EQ(Read(IDC_EDIT_FIRST_OPTION + CreateNewSubs), "checked");
  WithTask(RootTask, [](TaskRecord& t) {
    EXPECT_EQ(t.Options[CreateNewSubs], 1);
    EXPECT_EQ(t.Options[ConfirmCreateSubs], 1);
  });
}

TEST_F(EditTaskTest, RememberTheLastRunIsTickedOnTheOptionsPageAndKept) {
  WithTask(RootTask, [](TaskRecord& t) { t.RememberLastRun = 0; });
  std::vector<bool> shown;
  const auto seeBox = [&](HWND dialog) {
    shown.push_back(IsWindowVisible(
        GetDlgItem(dialog, IDC_EDIT_REMEMBER_LAST_RUN)) != FALSE);
  };
  Edit([&](WindowSteps& w) {
    w.Do(seeBox)
        .Press(IDC_EDIT_FIRST_PAGE_KEY + 4)
        .Do(seeBox)
        .Check(IDC_EDIT_REMEMBER_LAST_RUN)
        .Press(IDOK);
  });
  EXPECT_EQ(shown, (std::vector<bool>{false, true}));
  EXPECT_EQ(ScriptModified, 1);
  WithTask(RootTask, [](TaskRecord& t) { EXPECT_EQ(t.RememberLastRun, 1); });
  Edit([](WindowSteps& w) {
    w.Press(IDC_EDIT_FIRST_PAGE_KEY + 4)
        .ReadCheck(IDC_EDIT_REMEMBER_LAST_RUN)
        .Press(IDCANCEL);
  });
  EXPECT_EQ(Read(IDC_EDIT_REMEMBER_LAST_RUN), "checked");

  // The defaults' box decides for the tasks made from them.
  for (const bool on : {false, true}) {
    Edit(
        [&](WindowSteps& w) {
          w.Press(IDC_EDIT_FIRST_PAGE_KEY + 4)
              .Check(IDC_EDIT_REMEMBER_LAST_RUN, on)
              .Press(IDOK);
        },
        DefaultTask, 1);
    const MemHandle added = AddNamed(on ? "With" : "Without");
    WithTask(added, [&](TaskRecord& t) { EXPECT_EQ(t.RememberLastRun, on); });
  }
}

// On every page no two of the controls shown cover one another (the frame
// around them all aside): an etched line under a check box is lost.
TEST_F(EditTaskTest, NoPageShowsControlsOverOneAnother) {
  std::vector<std::string> overlaps;
  const auto seePage = [&](HWND dialog) {
    std::vector<std::pair<int, RECT>> shown;
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
      RECT box;
      // Controls of the other pages are hidden and may lie in the same place, so they do not
      // count. GetWindowRect gives screen coordinates, which makes the boxes comparable.
      if (IsWindowVisible(child) && GetDlgCtrlID(child) != IDC_EDIT_FRAME &&
          GetWindowRect(child, &box))
        shown.emplace_back(GetDlgCtrlID(child), box);
    }
    for (std::size_t i = 0; i < shown.size(); ++i) {
      for (std::size_t j = i + 1; j < shown.size(); ++j) {
        RECT both;
        // Boxes that merely touch do not count, as right and bottom edges are exclusive: 0 to 100
        // and 100 to 120 have no area in common.
        if (IntersectRect(&both, &shown[i].second, &shown[j].second))
          overlaps.push_back(std::to_string(shown[i].first) + " and " +
                             std::to_string(shown[j].first));
      }
    }
  };
  Edit([&](WindowSteps& w) {
    // One dialog shows the five pages in turn. The value of page is used while the steps are
    // queued, so it need not live until they run.
    for (int page = 0; page < 5; ++page)
      w.Press(IDC_EDIT_FIRST_PAGE_KEY + page).Do(seePage);
    w.Press(IDCANCEL);
  });
  EXPECT_TRUE(overlaps.empty()) << ::testing::PrintToString(overlaps);
}

TEST_F(EditTaskTest, OnlyAChangeReachesTheTaskItsWindowAndTheScript) {
  HWND window = nullptr;
  WithTask(RootTask, [&](TaskRecord& t) { window = t.TaskWnd; });
  // A marker title: if OK set the title without a change, even to the same name, the marker would
  // be gone.
  windows.titles[window] = "untouched";
  Edit([](WindowSteps& w) {
    w.Press(IDC_EDIT_FIRST_PAGE_KEY + 1)
        .Press(IDC_EDIT_FIRST_PAGE_KEY + 4)
        .Press(IDOK);
  });
  EXPECT_EQ(ScriptModified, 0);
  EXPECT_EQ(windows.titles[window], "untouched");

  Edit([](WindowSteps& w) {
    // The box says enabled and the record says disabled, so clearing it stores TaskDisabled as 1
    // and puts the suffix on the title.
    w.Type(IDC_EDIT_NAME, "Letters").Check(IDC_EDIT_ENABLED, false).Press(IDOK);
  });
  EXPECT_EQ(ScriptModified, 1);
  EXPECT_EQ(windows.titles[window],
            std::string("Letters") + kDisabledTitleSuffix);
  WithTask(RootTask, [](TaskRecord& t) { EXPECT_EQ(t.TaskDisabled, 1); });
}

TEST_F(EditTaskTest, DefaultsAreEditedWithoutMarkingTheScript) {
  Edit(
      [](WindowSteps& w) {
        w.ReadText(IDC_EDIT_NAME)
            .Press(IDC_EDIT_FIRST_PAGE_KEY + 4)
            .Check(IDC_EDIT_FIRST_OPTION + VerifyUpdates)
            .Press(IDOK);
      },
      DefaultTask, 1);
  EXPECT_EQ(ScriptModified, 0);
  WithTask(DefaultTask,
           [](TaskRecord& t) { EXPECT_EQ(t.Options[VerifyUpdates], 1); });
  // A task that already exists keeps its own options when the defaults change.
  WithTask(RootTask,
           [](TaskRecord& t) { EXPECT_EQ(t.Options[VerifyUpdates], 0); });
}

// Browse opens the directory chooser where the field points, or where the
// program started when the field names no directory.
TEST_F(EditTaskTest, BrowseChoosesABaseDirectory) {
  ASSERT_TRUE(MakeTree(scratch.Path("SUB"), {}));
  std::snprintf(StartupDir, sizeof StartupDir, "%s",
                scratch.Path("SUB").c_str());
  const std::string sub = scratch.Path("SUB");
  Autopilot pilot;
  // Two windows open here, so the test uses its own Autopilot instead of Edit, which expects one.
  // The typed directory does not exist, so the chooser opens in StartupDir and its OK gives SUB
  // back.
  pilot.Expect()
      .Type(IDC_EDIT_DIR1, "c:\\no such\\dir")
      .Press(IDC_EDIT_BROWSE1)
      // A turn of the dialog's loop once the chooser has closed.
      .Press(IDC_EDIT_FIRST_PAGE_KEY)
      .ReadText(IDC_EDIT_DIR1)
      .Press(IDOK);
  pilot.Expect("Select directory").Press(IDOK);
  EXPECT_EQ(RunEditTaskDialog(nullptr, RootTask, 0), 0);
  // The chooser leaves the process in the directory it chose.
  SetCurrentDirectoryA("Z:\\tmp");
  // The current directory is changed before this check because a failure ends the test here, and
  // Windows does not remove a process's current directory, so the scratch tree would stay behind.
  ASSERT_TRUE(pilot.Done());
  // Taken as chosen.
  EXPECT_EQ(pilot.Seen()[0].Read(IDC_EDIT_DIR1), sub);
  WithTask(RootTask, [&](TaskRecord& t) { EXPECT_EQ(t.RecDir1, sub); });
}

TEST_F(EditTaskTest, HelpOpensTheTopicOfThePageShown) {
  lstrcpynA(HelpFile, DYADEX_SOURCE_DIR "/app/resources/DYADEX16.HLP",
            sizeof HelpFile);
  std::vector<std::string> titles;
  Edit([&](WindowSteps& w) {
    for (int page = 0; page < 5; ++page) {
      w.Press(IDC_EDIT_FIRST_PAGE_KEY + page)
          .Press(IDC_EDIT_HELP)
          .Do([&](HWND) {
            char title[kHelpTitleSize] = "";
            GetWindowTextA(GetHelpWindow(), title, sizeof title);
            titles.push_back(title);
          });
    }
    w.Press(IDCANCEL);
  });
  // Closes the help window, so that it is not left open for the tests that follow.
  ShowHelp(nullptr, HelpFile, HelpCommand::Quit, 0);
  EXPECT_TRUE(MessagesAre(responder.Messages(), {}));
  EXPECT_EQ(titles, (std::vector<std::string>{
                        "Edit Task: Name and Directories",
                        "Edit Task: Include Masks", "Edit Task: Exclude Masks",
                        "Edit Task: Date and Time", "Edit Task: Options"}));
}

}  // namespace
