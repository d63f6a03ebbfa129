/*
 * Runs the Add task and Delete task dialogs with scripted input, then checks the request, the task
 * list, the messages and ScriptModified. A test first queues its steps on an Autopilot and only
 * then calls the Run function, which gives 1 for OK and 2 for Cancel. The last step queued has to
 * close the dialog. What the steps read is looked up in Seen() afterwards, once Done() has shown
 * that they ran.
 */
#include "taskedit/addtask.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/tasks.h"
#include "resources/resource.h"
#include "script/scriptfile.h"
#include "script/taskfixture.h"
#include "support/autopilot.h"
#include "taskedit/deletetask.h"

namespace {

class TaskDialogsTest : public TaskListFixture {
 protected:
  void SetUp() override {
    SKIP_WITHOUT_WINDOWS();
    TaskListFixture::SetUp();
    // The mark is a global that outlives a test, so it is cleared after the base set-up and again
    // in TearDown.
    ScriptModified = 0;
    Rename(RootTask, "Docs");
  }
  void TearDown() override {
    ScriptModified = 0;
    TaskListFixture::TearDown();
  }

  void Rename(MemHandle task, const char* name) {
    WithTask(task, [&](TaskRecord& t) { std::strcpy(t.TaskName, name); });
  }
  MemHandle AddNamed(const char* name) {
    AddTaskRequest request{};
    std::strcpy(request.TaskName, name);
    request.FromDefaults = 1;
    MemHandle task = 0;
    EXPECT_EQ(AddTask(nullptr, &request, &task), ResultOk);
    return task;
  }
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (MemHandle h : TaskHandles())
      WithTask(h, [&](TaskRecord& t) { names.push_back(t.TaskName); });
    return names;
  }
};

TEST_F(TaskDialogsTest, AddTaskTakesItsSettingsFromWhereTheUserSays) {
  // RootTask is at list index 0 and this one at index 1; a lookup by name that ignores case would
  // stop at 0.
  const MemHandle lower = AddNamed("docs");  // differs from "Docs" in case
  const struct {
    const char* name;
    std::function<void(WindowSteps&)> source;
    bool fromDefaults;
    MemHandle sourceTask;
  } cases[] = {
      {"Defaults", [](WindowSteps&) {}, true, 0},
      // The entry clicked, not the first name that matches it.
      {"Clicked", [](WindowSteps& w) { w.SelectIndex(IDC_ADD_TASKS, 1); },
       false, lower},
      // With no entry selected, the first task.
      {"Unselected", [](WindowSteps& w) { w.Press(IDC_ADD_FROM_TASK); }, false,
       RootTask},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AddTaskRequest request{};
    Autopilot pilot;
    WindowSteps& w = pilot.Expect("Add task");
    w.ReadCheck(IDC_ADD_FROM_DEFAULTS).Type(IDC_ADD_NAME, c.name);
    c.source(w);
    // The selection is cleared after the button press, so one made by that press is gone too and
    // OK finds no entry.
    if (std::strcmp(c.name, "Unselected") == 0)
      w.Do([](HWND d) {
        SendDlgItemMessageA(d, IDC_ADD_TASKS, LB_SETCURSEL,
                            static_cast<WPARAM>(-1), 0);
      });
    w.ReadCheck(IDC_ADD_FROM_TASK).Press(IDOK);
    EXPECT_EQ(RunAddTaskDialog(nullptr, &request), 1);
    ASSERT_TRUE(pilot.Done());
    EXPECT_EQ(pilot.Seen()[0].readings[0].value, "checked")
        << "every opening starts from the defaults";
    // No step of Clicked presses this button, so "checked" here means that picking an entry
    // switched the source by itself.
    EXPECT_EQ(pilot.Seen()[0].readings[1].value,
              c.fromDefaults ? "unchecked" : "checked");
    EXPECT_STREQ(request.TaskName, c.name);
    EXPECT_EQ(request.FromDefaults, c.fromDefaults ? 1 : 0);
    EXPECT_EQ(request.SourceTask, c.sourceTask);
    EXPECT_EQ(ScriptModified, 1);
    ScriptModified = 0;
  }
}

TEST_F(TaskDialogsTest,
       AddTaskRefusesAnEmptyOrExistingNameAndCancelAddsNothing) {
  AddTaskRequest request{};
  Autopilot pilot;
  // Both refusals must leave the dialog open, or the later steps would not run and Done() would be
  // false.
  pilot.Expect("Add task")
      .Press(IDOK)
      .Type(IDC_ADD_NAME, "Docs")
      .Press(IDOK)
      .ReadText(IDC_ADD_NAME)
      .Press(IDCANCEL);
  EXPECT_EQ(RunAddTaskDialog(nullptr, &request), 2);
  EXPECT_TRUE(pilot.Done());
  EXPECT_TRUE(MessagesAre(responder.Messages(),
                          {IDS_ERR_NO_TASK_NAME, IDS_ERR_DUPLICATE_TASK_NAME}));
  EXPECT_EQ(pilot.Seen()[0].Read(IDC_ADD_NAME), "Docs") << "kept as typed";
  EXPECT_STREQ(request.TaskName, "");
  EXPECT_EQ(ScriptModified, 0);
}

TEST_F(TaskDialogsTest, DeleteTaskDeletesTheSelectedOnes) {
  AddNamed("Two");
  const MemHandle three = AddNamed("Three");
  AddNamed("Four");
  // The cases build on each other, so their order matters: Cancel leaves four tasks, positions 1
  // and 3 then remove Two and Four, and positions 0 and 1 remove the remaining Docs and Three.
  const struct {
    const char* name;
    std::vector<int> selected;  // list positions; empty: Cancel
    std::vector<std::string> left;
  } cases[] = {
      {"Cancel", {}, {"Docs", "Two", "Three", "Four"}},
      {"Two of them", {1, 3}, {"Docs", "Three"}},
      {"Every one", {0, 1}, {""}},  // one new first task
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Autopilot pilot;
    WindowSteps& w = pilot.Expect("Delete task");
    w.ReadItems(IDC_DELETE_TASKS).Do([&](HWND d) {
      HWND list = GetDlgItem(d, IDC_DELETE_TASKS);
      // Index -1 clears the whole selection. The dialog opens with the active task Three selected,
      // and without this the second case would delete it as well.
      SendMessageA(list, LB_SETSEL, FALSE, -1);
      for (int i : c.selected) SendMessageA(list, LB_SETSEL, TRUE, i);
    });
    w.Press(c.selected.empty() ? IDCANCEL : IDOK);
    const INT_PTR answer = RunDeleteTaskDialog(nullptr, three);
    EXPECT_TRUE(pilot.Done());
    EXPECT_EQ(answer, c.selected.empty() ? 2 : 1);
    EXPECT_EQ(ScriptModified, c.selected.empty() ? 0 : 1);
    std::vector<std::string> names = Names();
    // The empty string only marks this case: the new task's name is not compared, just the count.
    if (c.left == std::vector<std::string>{""}) {
      ASSERT_EQ(names.size(), 1u);
      EXPECT_EQ(TaskCount, 1);
    } else {
      EXPECT_EQ(names, c.left);
    }
    ScriptModified = 0;
  }
}

TEST_F(TaskDialogsTest, DeleteTaskOpensWithTheActiveTaskSelected) {
  const MemHandle two = AddNamed("Two");
  Autopilot pilot;
  pilot.Expect("Delete task").ReadText(IDC_DELETE_TASKS).Press(IDCANCEL);
  EXPECT_EQ(RunDeleteTaskDialog(nullptr, two), 2);
  EXPECT_TRUE(pilot.Done());
  EXPECT_EQ(pilot.Seen()[0].Read(IDC_DELETE_TASKS), "Two");
  EXPECT_EQ(TaskCount, 2);
}

}  // namespace
