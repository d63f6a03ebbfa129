// A task set made only through the task dialogs, saved, reset, reopened from
// the recent list and reconciled.
#include <windows.h>

#include <dlgs.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/masks.h"
#include "resources/resource.h"
#include "scan/runstate.h"
#include "services/messages.h"
#include "shell/programframe.h"

namespace {

// What the user set in one task, masks in sorted order (every copy of a
// set reverses its chain).
struct TaskSettings {
  std::string name, dir1, dir2;
  std::vector<std::string> include, exclude;
  PackedDateTime start, end;
  std::string options;
  int disabled;
  bool operator==(const TaskSettings&) const = default;
};

std::vector<std::string> Masks(const TaskRecord& task, int set) {
  std::vector<std::string> masks;
  for (MemHandle h = task.MaskList[set]; h != 0;) {
    MaskStruct* node = nullptr;
    char* text = nullptr;
    if (LockMaskStruct(nullptr, "test", h, &node, &text) != ResultOk) break;
    masks.push_back(std::string(text) + "|" + (text + node->FileMaskOffset));
    const MemHandle next = node->NextMask;
    UnlockMaskStruct(nullptr, "test", h, node->MaskText);
    h = next;
  }
  std::sort(masks.begin(), masks.end());
  return masks;
}

std::vector<TaskSettings> TaskSet() {
  std::vector<TaskSettings> set;
  for (MemHandle h = RootTask; h != 0;) {
    TaskRecord* t = nullptr;
    if (LockGlobalMemory(nullptr, "test", h, &t) != ResultOk) break;
    TaskSettings s{t->TaskName,
                   t->RecDir1,
                   t->RecDir2,
                   Masks(*t, IncludeSet),
                   Masks(*t, ExcludeSet),
                   t->StartTimeLimit,
                   t->EndTimeLimit,
                   "",
                   t->TaskDisabled};
    for (int i = 0; i < OptionCount; ++i)
      s.options += t->Options[i] ? '1' : '0';
    const MemHandle next = t->NextTask;
    UnlockGlobalMemory(nullptr, "test", h);
    set.push_back(s);
    h = next;
  }
  return set;
}

class TaskSetTest : public ProgramFrameTest {
 protected:
  std::string Dir(const char* name) { return Lower(scratch_.Path(name)); }

  // Makes the window of the last task the active one.
  void ActivateLastTask() {
    MemHandle last = RootTask;
    for (MemHandle h = RootTask; h != 0;) {
      last = h;
      TaskRecord* t = nullptr;
      ASSERT_EQ(LockGlobalMemory(nullptr, "test", h, &t), ResultOk);
      h = t->NextTask;
      UnlockGlobalMemory(nullptr, "test", last);
    }
    SendMessageA(FindWindowExA(frame_, nullptr, "MDICLIENT", nullptr),
                 WM_MDIACTIVATE, reinterpret_cast<WPARAM>(TaskWindow(last)), 0);
  }

  // Edit task on the active task, with the user's steps and OK.
  void Edit(const std::function<void(WindowSteps&)>& steps) {
    Autopilot pilot;
    WindowSteps& w = pilot.Expect();
    steps(w);
    w.Press(IDOK);
    Command(IDM_EDIT_TASK);
    EXPECT_TRUE(pilot.Done());
  }

  void Add(const char* name, int sourceEntry) {
    Autopilot pilot;
    WindowSteps& w = pilot.Expect("Add task").Type(IDC_ADD_NAME, name);
    if (sourceEntry >= 0) w.SelectIndex(IDC_ADD_TASKS, sourceEntry);
    w.Press(IDOK);
    Command(IDM_ADD_TASK);
    EXPECT_TRUE(pilot.Done());
    ActivateLastTask();
  }
};

// Beta's trees have long names with blanks, typed as the disk spells them.
constexpr char kBeta1[] = "My Documents";
constexpr char kBeta2[] = "My Documents Backup";

TEST_F(TaskSetTest, ATaskSetBuiltInTheDialogsIsSavedReopenedAndReconciled) {
  const PackedDateTime old = PackDate(1985, 6, 1, 12, 0, 0);
  const PackedDateTime recent = PackDate(2001, 6, 1, 12, 0, 0);
  for (const char* tree : {"A1", kBeta1, "C1"})
    ASSERT_TRUE(MakeTree(
        scratch_.Path(tree),
        {File("a.txt", "a").At(recent), File("b.doc", "b").At(recent),
         File("old.txt", "o").At(old), File("temp\\t.txt", "t").At(recent)}));
  for (const char* tree : {"A2", kBeta2, "C2"})
    ASSERT_TRUE(
        MakeTree(scratch_.Path(tree), {File("back.txt", "2").At(recent)}));

  // Alpha: text files only, no temp directory, files since 1990, tree 1
  // never written.
  Edit([&](WindowSteps& w) {
    w.Type(IDC_EDIT_NAME, "Alpha")
        .Type(IDC_EDIT_DIR1, Dir("A1"))
        .Type(IDC_EDIT_DIR2, Dir("A2"))
        .Press(IDC_EDIT_FIRST_PAGE_KEY + 1)
        .DoubleClick(IDC_EDIT_MASKS, "* :: *")
        .Type(IDC_EDIT_FILE_MASK, "*.txt")
        .Press(IDC_EDIT_ADD_MASK)  // Update
        .Press(IDC_EDIT_FIRST_PAGE_KEY + 2)
        .Type(IDC_EDIT_DIR_MASK, "temp")
        .Press(IDC_EDIT_ADD_MASK)
        .Press(IDC_EDIT_FIRST_PAGE_KEY + 3)
        .Type(IDC_EDIT_START_DATE, "01 Jan 1990")
        .Type(IDC_EDIT_START_TIME, "00:00:00")
        .Press(IDC_EDIT_FIRST_PAGE_KEY + 4)
        .Check(IDC_EDIT_FIRST_OPTION + UpdateDir1, false)
        .Check(IDC_EDIT_FIRST_OPTION + UpdateDir2)
        .Check(IDC_EDIT_FIRST_OPTION + BackupSubs)
        .Check(IDC_EDIT_FIRST_OPTION + CreateNewSubs)
        .Check(IDC_EDIT_FIRST_OPTION + ConfirmCreateSubs, false)
        .Check(IDC_EDIT_FIRST_OPTION + ConfirmCopies, false)
        .Check(IDC_EDIT_FIRST_OPTION + ConfirmOverWrites, false);
  });
  // Beta from the defaults: both trees written, no sub-directories.
  Add("Beta", -1);
  Edit([&](WindowSteps& w) {
    w.Type(IDC_EDIT_DIR1, scratch_.Path(kBeta1))
        .Type(IDC_EDIT_DIR2, scratch_.Path(kBeta2))
        .Press(IDC_EDIT_FIRST_PAGE_KEY + 4)
        .Check(IDC_EDIT_FIRST_OPTION + UpdateDir1)
        .Check(IDC_EDIT_FIRST_OPTION + UpdateDir2)
        .Check(IDC_EDIT_FIRST_OPTION + BackupSubs, false)
        .Check(IDC_EDIT_FIRST_OPTION + ConfirmCopies, false)
        .Check(IDC_EDIT_FIRST_OPTION + ConfirmOverWrites, false);
  });
  // Gamma copies Alpha and verifies its copies.
  Add("Gamma", 0);
  Edit([&](WindowSteps& w) {
    w.Type(IDC_EDIT_DIR1, Dir("C1"))
        .Type(IDC_EDIT_DIR2, Dir("C2"))
        .Press(IDC_EDIT_FIRST_PAGE_KEY + 4)
        .Check(IDC_EDIT_FIRST_OPTION + VerifyUpdates);
  });
  const std::vector<TaskSettings> made = TaskSet();
  ASSERT_EQ(made.size(), 3u);
  // Base directories are kept as typed, through the save and the reopening.
  EXPECT_EQ(made[1].dir1, scratch_.Path(kBeta1));
  EXPECT_EQ(made[1].dir2, scratch_.Path(kBeta2));
  EXPECT_EQ(made[0].include, (std::vector<std::string>{"*|*.TXT"}));
  EXPECT_EQ(made[0].exclude, (std::vector<std::string>{"TEMP|*"}));
  EXPECT_EQ(made[2].include, made[0].include);
  EXPECT_EQ(made[2].options.substr(0, VerifyUpdates),
            made[0].options.substr(0, VerifyUpdates));
  EXPECT_EQ(made[2].options[VerifyUpdates], '1');
  EXPECT_EQ(ScriptModified, 1);

  const std::string script = scratch_.Path("SET.DYX");
  ASSERT_TRUE(SaveFromMenu(IDM_SAVE_SCRIPT_AS, script));
  Command(IDM_RESET);
  ASSERT_EQ(TaskCount, 1);
  EXPECT_NE(TaskSet()[0].name, "Alpha");
  Command(IDM_RECENT_FIRST);
  EXPECT_EQ(CurrentScript, Lower(script));
  EXPECT_EQ(TaskSet(), made);

  {
    Autopilot pilot;
    pilot.Expect();  // the progress dialog, left to run
    Command(IDM_RECONCILE);
    EXPECT_TRUE(pilot.Done());
  }
  EXPECT_EQ(RunOutcome, RunReconciled);
  // Alpha and Gamma: a.txt alone goes to tree 2; tree 1 is left alone.
  for (const char* pair : {"A", "C"}) {
    SCOPED_TRACE(pair);
    EXPECT_TRUE(TreeIs(scratch_.Path(std::string(pair) + "2"),
                       {File("a.txt", "a"), File("back.txt", "2")},
                       CompareContent));
    EXPECT_FALSE(PathExists(scratch_.Path(std::string(pair) + "1\\back.txt")));
  }
  // Beta: every file of the bases both ways, no sub-directory.
  EXPECT_TRUE(TreeIs(scratch_.Path(kBeta2),
                     {File("a.txt", "a"), File("b.doc", "b"),
                      File("back.txt", "2"), File("old.txt", "o")},
                     CompareContent));
  EXPECT_TRUE(PathExists(scratch_.Path(std::string(kBeta1) + "\\back.txt")));
}

}  // namespace
