/*
 * Checks the task list from creating the first task to deleting the last, and with it the copying,
 * comparing and disabling of tasks. The fixture installs FakeTaskWindows, fills DefaultTask with
 * known settings and calls CreateRootTask; its tests then work on the global RootTask and
 * TaskCount and read records under lock through WithTask. List checks the links and the count as
 * it walks. TearDown takes everything down in reverse order and demands that windows, handles and
 * memory blocks are back where they began. Failure tests make allocations fail or pass bad
 * handles, then check results and messages.
 */
#include "core/tasks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/masks.h"
#include "core/taskwindows.h"
#include "scan/filerecords.h"
#include "scan/subdirs.h"
#include "support/message_responder.h"

namespace {

// Task windows without windows: each "window" is a number with an
// information block naming its task, as the shell's windows have.
class FakeTaskWindows : public TaskWindows {
 public:
  // Entries stay in the map with alive set to false after the window is destroyed, so tests can
  // still ask about windows that are gone.
  struct Window {
    MemHandle task;
    // 0 until TaskWindowInfo is first asked about this window; freed by DestroyTaskWindow.
    MemHandle info;
    std::string title;
    bool alive;
    // The file records that existed when its lists were last emptied.
    long long recordsAtClear;
  };

  HWND CreateTaskWindow(HWND, MemHandle task, const char* title) override {
    // Entries are never erased, so the size of the map grows with each window and no number comes
    // twice: 0x1000, then 0x1001 and so on.
    HWND window = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(
        0x1000 + windows.size()));
    // The -1 means that the lists were never emptied, which a 0 could not tell from lists emptied
    // after the records were gone.
    windows[window] = {task, 0, title, true, -1};
    return window;
  }
  void DestroyTaskWindow(HWND window) override {
    Window& w = windows.at(window);
    EXPECT_TRUE(w.alive) << "window destroyed twice";
    // The block exists only if it was asked for. Left alone, it would count as a leak in TearDown.
    if (w.info != 0) FreeGlobalMemory(nullptr, w.info);
    w.info = 0;
    w.alive = false;
  }
  HWND ActiveTaskWindow() override { return active; }
  void SetTaskWindowTitle(HWND window, const char* title) override {
    windows.at(window).title = title;
  }
  // Made when first asked for, so that creating a window allocates nothing
  // and allocation faults meant for the task list reach only the task list.
  MemHandle TaskWindowInfo(HWND window) override {
    auto it = windows.find(window);
    // Unknown and destroyed windows have no block. The memory fault test relies on this 0 when it
    // passes a window that was never created.
    if (it == windows.end() || !it->second.alive) return 0;
    Window& w = it->second;
    if (w.info == 0) {
      TaskWndInfoHead* head = nullptr;
      if (AllocGlobalMemory(nullptr, "fake window", sizeof(TaskWndInfoHead),
                            &w.info) != ResultOk)
        return 0;
      LockGlobalMemory(nullptr, "fake window", w.info, &head);
      // Functions that are given only a window, such as IsTaskDisabled, reach the task through
      // this handle.
      head->Task = w.task;
      UnlockGlobalMemory(nullptr, "fake window", w.info);
    }
    return w.info;
  }

  Result ClearTaskWindowLists(HWND window) override {
    // Notes how many file records are alive at this moment. DeleteTasksBelowRoot has to empty the
    // lists before it frees the records, so in its test, with one record, this must become 1; a 0
    // would show the wrong order.
    windows.at(window).recordsAtClear = FileStructCount();
    return ResultOk;
  }

  int AliveCount() const {
    int alive = 0;
    for (const auto& [hwnd, w] : windows) alive += w.alive;
    return alive;
  }

  std::map<HWND, Window> windows;
  // Null until a test sets it, which the functions for the active task answer with
  // ResultNoActiveTask.
  HWND active = nullptr;
};

// Runs `work` on the locked record of a task.
void WithTask(MemHandle handle, const std::function<void(TaskRecord&)>& work) {
  TaskRecord* task = nullptr;
  // On a failed lock this returns without running `work`, and the test goes on. The helpers below
  // therefore give the variables they fill a start value.
  ASSERT_EQ(LockGlobalMemory(nullptr, "test", handle, &task), ResultOk);
  // The reference is good only during this call. `handle` is a copy, so `work` may overwrite the
  // caller's own variable, as in Nth, and the right block is still unlocked.
  work(*task);
  UnlockGlobalMemory(nullptr, "test", handle);
}

// Reads from first to last. Masks added by AddMaskStruct come out newest first and a copied set
// comes out turned round, so a task and its copy are expected in opposite orders.
std::vector<std::string> MaskTexts(const TaskRecord& task, int set) {
  std::vector<std::string> masks;
  for (MemHandle h = task.MaskList[set]; h != 0;) {
    MaskStruct* node = nullptr;
    char* text = nullptr;
    if (LockMaskStruct(nullptr, "test", h, &node, &text) != ResultOk) break;
    masks.push_back(std::string(text) + "|" + (text + node->FileMaskOffset));
    MemHandle next = node->NextMask;
    UnlockMaskStruct(nullptr, "test", h, node->MaskText);
    h = next;
  }
  return masks;
}

using Names = std::vector<std::string>;
// Ones and zeros are mixed, so a copied array can be told from a cleared one. The cases for
// TaskSettingsDiffer set single options to the opposite of these values; changing a default here
// can turn such a case into no change at all.
const std::uint16_t kDefaultOptions[OptionCount] = {1, 1, 0, 1, 1, 0,
                                                    0, 0, 0, 0, 0};

class TaskListTest : public testing::Test {
 protected:
  void SetUp() override {
    // Has to come before CreateRootTask, which makes a window through this object.
    SetTaskWindows(&windows);
    // Taken before DefaultTask is allocated, because TearDown frees that record too before it
    // compares.
    baseline = memory_testing::LiveBlockCount();
    ASSERT_EQ(AllocGlobalMemory(nullptr, "test", sizeof(TaskRecord),
                                &DefaultTask),
              ResultOk);
    WithTask(DefaultTask, [](TaskRecord& d) {
      std::strcpy(d.TaskName, "Default task");
      std::strcpy(d.RecDir1, "c:\\dyadex");
      std::strcpy(d.RecDir2, "d:\\backup");
      // Added in this order, the list of DefaultTask starts with DOCS. A task made from it has the
      // order reversed, hence "*|*" first in the tests below.
      AddMaskStruct(nullptr, &d, IncludeSet, "*", "*");
      AddMaskStruct(nullptr, &d, IncludeSet, "DOCS\\*", "*.DOC");
      AddMaskStruct(nullptr, &d, ExcludeSet, "TMP", "*");
      // AddMaskStruct does not count, so these have to agree with the calls above.
      d.MaskCount[IncludeSet] = 2;
      d.MaskCount[ExcludeSet] = 1;
      std::memcpy(d.Options, kDefaultOptions, sizeof d.Options);
      // Date in the upper 16 bits, time in the lower. 0xF39F holds 121 years after 1980, month 12
      // and day 31; 0xBF7D holds hour 23, minute 59 and 29 units of two seconds.
      d.StartTimeLimit = 0x00210000;   // 1 January 1980
      d.EndTimeLimit = 0xF39FBF7D;     // 31 December 2101 23:59:58
    });
    ASSERT_EQ(CreateRootTask(nullptr), ResultOk);
  }

  void TearDown() override {
    memory_testing::FailNthAllocation(0);
    // Skipped for a list that is already empty. The tasks below the root go first, so the root is
    // the only one left when DeleteRootTask runs.
    if (RootTask != 0) {
      EXPECT_EQ(DeleteTasksBelowRoot(nullptr), ResultOk);
      EXPECT_EQ(DeleteRootTask(nullptr), ResultOk);
    }
    EXPECT_EQ(RootTask, 0u);
    EXPECT_EQ(TaskCount, 0);
    EXPECT_EQ(DeleteDefaultTask(nullptr), ResultOk);
    EXPECT_EQ(DefaultTask, 0u);
    EXPECT_EQ(windows.AliveCount(), 0);
    EXPECT_EQ(memory_testing::LiveBlockCount(), baseline) << "blocks leaked";
    // Comes last, since deleting the tasks above still destroys windows through the fake.
    SetTaskWindows(nullptr);
  }

  // A source of 0 asks for a task made from DefaultTask, anything else for a copy of that task.
  // The name has to fit TaskName, as strcpy does not check. A failure is reported but does not end
  // the test.
  MemHandle Add(const char* name, MemHandle source = 0) {
    AddTaskRequest request{};
    std::strcpy(request.TaskName, name);
    request.FromDefaults = source == 0;
    request.SourceTask = source;
    MemHandle handle = 0;
    EXPECT_EQ(AddTask(nullptr, &request, &handle), ResultOk) << name;
    return handle;
  }

  // The names along NextTask from RootTask, checking every PrevTask link and
  // that TaskCount agrees.
  Names List() {
    Names names;
    MemHandle prev = 0;
    // The size test ends a list that runs in a circle: with a TaskCount of 2 the walk stops after
    // three names, and the comparison below then fails.
    for (MemHandle h = RootTask; h != 0 && names.size() <= TaskCount;) {
      MemHandle next = 0;
      WithTask(h, [&](TaskRecord& t) {
        EXPECT_EQ(t.PrevTask, prev) << "PrevTask of " << t.TaskName;
        names.push_back(t.TaskName);
        next = t.NextTask;
      });
      prev = h;
      h = next;
    }
    EXPECT_EQ(names.size(), TaskCount) << "TaskCount";
    return names;
  }

  // Counts from 0 at RootTask, so Nth(2) is the third task.
  MemHandle Nth(int index) {
    MemHandle h = RootTask;
    for (int i = 0; i < index; ++i) WithTask(h, [&](TaskRecord& t) { h = t.NextTask; });
    return h;
  }

  HWND WindowOf(MemHandle handle) {
    HWND window = nullptr;
    WithTask(handle, [&](TaskRecord& t) { window = t.TaskWnd; });
    return window;
  }

  FakeTaskWindows windows;
  MessageResponder responder;
  std::size_t baseline = 0;
};

TEST_F(TaskListTest, RootTaskTakesTheDefaultsAndGetsAWindow) {
  EXPECT_EQ(List(), (Names{"Default task"}));
  WithTask(RootTask, [&](TaskRecord& t) {
    EXPECT_STREQ(t.RecDir1, "c:\\dyadex");
    EXPECT_STREQ(t.RecDir2, "d:\\backup");
    EXPECT_EQ(MaskTexts(t, IncludeSet), (Names{"*|*", "DOCS\\*|*.DOC"}));
    EXPECT_EQ(MaskTexts(t, ExcludeSet), (Names{"TMP|*"}));
    EXPECT_EQ(t.MaskCount[IncludeSet], 2);
    EXPECT_EQ(t.MaskCount[ExcludeSet], 1);
    EXPECT_EQ(0, std::memcmp(t.Options, kDefaultOptions, sizeof t.Options));
    EXPECT_EQ(t.StartTimeLimit, 0x00210000u);
    EXPECT_EQ(t.EndTimeLimit, 0xF39FBF7Du);
    // The task needs a tree of its own from the start, here a block of exactly one SubDirRecord.
    EXPECT_EQ(memory_testing::BlockSize(t.BaseSubDir), sizeof(SubDirRecord));
    ASSERT_EQ(windows.windows.count(t.TaskWnd), 1u);
    EXPECT_EQ(windows.windows[t.TaskWnd].task, RootTask);
    EXPECT_EQ(windows.windows[t.TaskWnd].title, "Default task");
  });
  EXPECT_TRUE(responder.Messages().empty());
}

TEST_F(TaskListTest, AddedTaskFromDefaultsGoesLast) {
  MemHandle second = Add("Second");
  EXPECT_EQ(List(), (Names{"Default task", "Second"}));
  // The join has to hold both ways: the old last task points to the new one, and the new one back
  // to it.
  WithTask(RootTask, [&](TaskRecord& t) { EXPECT_EQ(t.NextTask, second); });
  WithTask(second, [&](TaskRecord& t) {
    EXPECT_EQ(t.PrevTask, RootTask);
    EXPECT_EQ(t.NextTask, 0u);
    EXPECT_STREQ(t.RecDir2, "d:\\backup");
    EXPECT_EQ(MaskTexts(t, IncludeSet), (Names{"*|*", "DOCS\\*|*.DOC"}));
    EXPECT_EQ(windows.windows.at(t.TaskWnd).title, "Second");
    EXPECT_EQ(windows.windows.at(t.TaskWnd).task, second);
  });
}

TEST_F(TaskListTest, CopyOfAMiddleTaskGoesLastWithTheSourcesSettings) {
  // The source lies between two tasks, so both of its links are set and both are wrong for the
  // copy. Links taken over with the record would show at once.
  MemHandle middle = Add("Middle");
  Add("Last");
  MemHandle sourceTree = 0;
  WithTask(middle, [&](TaskRecord& t) {
    // These values differ from those of a task made from the defaults, so in the copy they can
    // only come from the source.
    t.TaskDisabled = 1;
    t.FileCounts[CountCopied] = 7;
    t.SpaceRecord[0] = t.SpaceRecord[1] = 77;
    t.Options[VerifyUpdates] = 1;
    std::strcpy(t.RecDir1, "e:\\work");
    AddMaskStruct(nullptr, &t, ExcludeSet, "OLD", "*.BAK");
    t.MaskCount[ExcludeSet] = 2;
    // Kept to check that the copy gets another tree. DeleteTask frees the base record of the task
    // it deletes, so a shared one would be freed twice.
    sourceTree = t.BaseSubDir;
  });
  MemHandle copy = Add("Copy", middle);
  EXPECT_EQ(List(), (Names{"Default task", "Middle", "Last", "Copy"}));
  // Index 2 is "Last", the end of the list before the copy was added.
  MemHandle last = Nth(2);
  WithTask(copy, [&](TaskRecord& t) {
    EXPECT_EQ(t.PrevTask, last) << "not the source's predecessor";
    EXPECT_EQ(t.NextTask, 0u);
    EXPECT_EQ(t.TaskDisabled, 1);
    EXPECT_EQ(t.FileCounts[CountCopied], 7u);
    EXPECT_EQ(t.SpaceRecord[1], 77u);
    EXPECT_EQ(t.Options[VerifyUpdates], 1);
    EXPECT_STREQ(t.RecDir1, "e:\\work");
    // The source reads OLD, TMP because OLD was added last; the copy turns this into TMP, OLD.
    EXPECT_EQ(MaskTexts(t, ExcludeSet), (Names{"TMP|*", "OLD|*.BAK"}));
    EXPECT_EQ(t.MaskCount[ExcludeSet], 2);
    EXPECT_NE(t.BaseSubDir, sourceTree);
    EXPECT_NE(t.BaseSubDir, 0u);
    EXPECT_EQ(windows.windows.at(t.TaskWnd).task, copy);
    // The disabled state taken from the source also has to show in the title of the new window.
    EXPECT_EQ(windows.windows.at(t.TaskWnd).title, "Copy (disabled)");
  });
  // The source keeps its own masks.
  WithTask(middle, [&](TaskRecord& t) {
    EXPECT_EQ(MaskTexts(t, ExcludeSet), (Names{"OLD|*.BAK", "TMP|*"}));
    EXPECT_EQ(t.NextTask, last);
  });
}

TEST_F(TaskListTest, DeletingATaskRelinksTheListAndFreesWhatItOwns) {
  struct Case {
    int index;
    Names left;
  };
  // With the list A, B, C these delete the first, the middle and the last task. Deleting the first
  // also has to move RootTask on to B.
  const Case cases[] = {{0, {"B", "C"}}, {1, {"A", "C"}}, {2, {"A", "B"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    // DeleteTasksBelowRoot at the end of a pass gives the remaining task its default name back, so
    // it is renamed each time.
    WithTask(RootTask, [](TaskRecord& t) { std::strcpy(t.TaskName, "A"); });
    Add("B");
    Add("C");
    std::size_t blocks = memory_testing::LiveBlockCount();
    MemHandle victim = Nth(c.index);
    // Read now, because the record that holds it is gone after DeleteTask.
    HWND window = WindowOf(victim);
    ASSERT_EQ(DeleteTask(nullptr, victim), ResultOk);
    EXPECT_EQ(List(), c.left);  // also checks PrevTask of a new first task
    EXPECT_FALSE(windows.windows.at(window).alive);
    // Record, base sub-directory, two include and one exclude mask (node and
    // text each).
    EXPECT_EQ(memory_testing::LiveBlockCount(), blocks - 1 - 1 - 6);
    ASSERT_EQ(DeleteTasksBelowRoot(nullptr), ResultOk);
  }
}

TEST_F(TaskListTest, DeletingEveryTaskByTurnsEmptiesTheList) {
  Add("B");
  // RootTask moves on to B here, so the next line deletes B and leaves the list empty.
  ASSERT_EQ(DeleteTask(nullptr, RootTask), ResultOk);
  ASSERT_EQ(DeleteTask(nullptr, RootTask), ResultOk);
  EXPECT_EQ(RootTask, 0u);
  EXPECT_EQ(TaskCount, 0);
  // As the Delete task dialog does when nothing is left.
  ASSERT_EQ(CreateRootTask(nullptr), ResultOk);
  EXPECT_EQ(List(), (Names{"Default task"}));
}

TEST_F(TaskListTest, FailedCreateRootTaskLeavesNothingBehind) {
  // SetUp has already made a root, and CreateRootTask is to be tried on an empty list.
  ASSERT_EQ(DeleteRootTask(nullptr), ResultOk);
  std::size_t blocks = memory_testing::LiveBlockCount();
  // The record, its base sub-directory record, then the six mask blocks.
  for (unsigned n = 1; n <= 8; ++n) {
    SCOPED_TRACE(n);
    responder.Clear();
    memory_testing::FailNthAllocation(n);
    // With n at 5, for example, the record, the base record and both blocks of the first mask
    // already exist and have to be freed again.
    EXPECT_EQ(CreateRootTask(nullptr), ResultNoMemory);
    memory_testing::FailNthAllocation(0);
    EXPECT_EQ(RootTask, 0u);
    EXPECT_EQ(TaskCount, 0);
    EXPECT_EQ(memory_testing::LiveBlockCount(), blocks);
    // The fake keeps destroyed windows in its map, so even a window that was made and then taken
    // back would raise this size.
    EXPECT_EQ(windows.windows.size(), 1u) << "only the deleted first window";
    EXPECT_EQ(responder.Messages().size(), 1u);
  }
  ASSERT_EQ(CreateRootTask(nullptr), ResultOk);
  EXPECT_EQ(List(), (Names{"Default task"}));
}

TEST_F(TaskListTest, DeleteTasksBelowRootLeavesOneDefaultTask) {
  // Changes settings of several kinds to see which return to the defaults. Of these, only
  // TaskDisabled is expected to stay.
  WithTask(RootTask, [](TaskRecord& t) {
    std::strcpy(t.TaskName, "Renamed");
    std::strcpy(t.RecDir1, "x:\\");
    DeleteAllMasksStructs(nullptr, &t, IncludeSet);
    AddMaskStruct(nullptr, &t, IncludeSet, "ONLY", "*.X");
    t.MaskCount[IncludeSet] = 1;
    t.Options[OverWriteROs] = 1;
    t.StartTimeLimit = 12345;
    t.TaskDisabled = 1;
  });
  Add("B");
  Add("C");
  SubDirRecord* base = nullptr;
  WithTask(RootTask, [&](TaskRecord& t) {
    DirEntry entry{};
    std::strcpy(entry.ShortName, "SUB");
    std::strcpy(entry.FullName, "sub");
    entry.Attr = AttrDirectory;
    // The base record stays locked during the insertion, because InsertIntoSubDirList is given its
    // pointer as well as its handle.
    ASSERT_EQ(LockGlobalMemory(nullptr, "test", t.BaseSubDir, &base), ResultOk);
    ASSERT_EQ(InsertIntoSubDirList(nullptr, t.BaseSubDir, base, &entry, 0,
                                   nullptr),
              ResultOk);
    UnlockGlobalMemory(nullptr, "test", t.BaseSubDir);
  });
  // One live record, so that each window notes 1 if its lists are emptied in time.
  FileIndex index = 0;
  ASSERT_EQ(AddFileStruct(nullptr, "test", &index), ResultOk);

  ASSERT_EQ(DeleteTasksBelowRoot(nullptr), ResultOk);
  // Three tasks become one, and that one is put back to the defaults: the call does more to the
  // root than its name says.
  EXPECT_EQ(List(), (Names{"Default task"}));
  EXPECT_EQ(FileStructCount(), 0u);
  // Every window's lists were emptied while the records they name lived.
  for (const auto& [hwnd, w] : windows.windows)
    EXPECT_EQ(w.recordsAtClear, 1) << w.title;
  WithTask(RootTask, [&](TaskRecord& t) {
    EXPECT_STREQ(t.RecDir1, "c:\\dyadex");
    EXPECT_EQ(MaskTexts(t, IncludeSet), (Names{"*|*", "DOCS\\*|*.DOC"}));
    EXPECT_EQ(t.MaskCount[IncludeSet], 2);
    EXPECT_EQ(t.Options[OverWriteROs], 0);
    EXPECT_EQ(t.StartTimeLimit, 0x00210000u);
    EXPECT_EQ(t.TaskDisabled, 1) << "left as it was";
    SubDirRecord* fresh = nullptr;
    // Locked anew through the record, since the old pointer ended with its unlock and the handle
    // need not be the same.
    ASSERT_EQ(LockGlobalMemory(nullptr, "test", t.BaseSubDir, &fresh), ResultOk);
    EXPECT_EQ(fresh->FirstChild, 0u);
    UnlockGlobalMemory(nullptr, "test", t.BaseSubDir);
    // Still disabled, so still marked in its title.
    EXPECT_EQ(windows.windows.at(t.TaskWnd).title, "Default task (disabled)");
  });
  EXPECT_EQ(windows.AliveCount(), 1);
}

TEST_F(TaskListTest, ResetAllTasksEmptiesTreesAndCounters) {
  // A second task shows that the reset walks the whole list and does not stop at the root.
  Add("B");
  for (int i = 0; i < 2; ++i) {
    WithTask(Nth(i), [](TaskRecord& t) {
      for (FileCounter& count : t.FileCounts) count = 5;
      SubDirRecord* base = nullptr;
      LockGlobalMemory(nullptr, "test", t.BaseSubDir, &base);
      DirEntry entry{};
      std::strcpy(entry.ShortName, "SUB");
      std::strcpy(entry.FullName, "Sub");
      entry.Attr = AttrDirectory;
      EXPECT_EQ(InsertIntoSubDirList(nullptr, t.BaseSubDir, base, &entry, 1,
                                     nullptr),
                ResultOk);
      UnlockGlobalMemory(nullptr, "test", t.BaseSubDir);
    });
  }
  ASSERT_EQ(ResetAllTasks(nullptr), ResultOk);
  for (int i = 0; i < 2; ++i) {
    WithTask(Nth(i), [](TaskRecord& t) {
      for (FileCounter count : t.FileCounts) EXPECT_EQ(count, 0u);
      SubDirRecord* base = nullptr;
      ASSERT_EQ(LockGlobalMemory(nullptr, "test", t.BaseSubDir, &base), ResultOk);
      // A base record must still be there, with nothing below it.
      EXPECT_EQ(base->FirstChild, 0u);
      UnlockGlobalMemory(nullptr, "test", t.BaseSubDir);
    });
  }
}

TEST_F(TaskListTest, FailedAddLeavesTheListAsItWas) {
  Add("B");
  MemHandle source = Nth(1);
  for (bool fromDefaults : {true, false}) {
    SCOPED_TRACE(fromDefaults ? "from defaults" : "as a copy");
    // Fail each allocation of AddTask in turn, until it has none left to fail.
    unsigned n = 1;
    // From 1 to 8 one allocation fails each time. At 9 there is none left to fail, so AddTask
    // succeeds and the loop ends with n at 9.
    for (;; ++n) {
      // Ends the test if AddTask never succeeds, where the loop would otherwise run for ever.
      ASSERT_LT(n, 50u);
      responder.Clear();
      std::size_t blocks = memory_testing::LiveBlockCount();
      AddTaskRequest request{};
      std::strcpy(request.TaskName, "New");
      request.FromDefaults = fromDefaults;
      request.SourceTask = fromDefaults ? 0 : source;
      // Preset to something other than 0, so the check below shows that a failed AddTask writes
      // the 0 itself.
      MemHandle added = 99;
      memory_testing::FailNthAllocation(n);
      Result result = AddTask(nullptr, &request, &added);
      // Switched off at once: in the last round the failure is still waiting and would hit some
      // later allocation.
      memory_testing::FailNthAllocation(0);
      if (result == ResultOk) break;
      SCOPED_TRACE(n);
      EXPECT_EQ(result, ResultNoMemory);
      EXPECT_EQ(added, 0u);
      EXPECT_EQ(List(), (Names{"Default task", "B"}));
      EXPECT_EQ(memory_testing::LiveBlockCount(), blocks);
      EXPECT_EQ(windows.AliveCount(), 2) << "no window for a failed task";
      ASSERT_EQ(responder.Messages().size(), 1u);
      // Searching backwards from position 0 can only find the text at the very start, so 0 means
      // that the message begins with it. The reference at its end is not compared.
      EXPECT_EQ(responder.Messages()[0].text.rfind(
                    "Internal memory allocation error.", 0),
                0u);
    }
    // Every one of its allocations was made to fail once: the record, three
    // masks of two blocks each and the base sub-directory record.
    EXPECT_EQ(n, 9u);
    EXPECT_EQ(List(), (Names{"Default task", "B", "New"}));
    // Removes "New", so the second pass starts from the same two tasks.
    ASSERT_EQ(DeleteTask(nullptr, Nth(2)), ResultOk);
  }
}

TEST_F(TaskListTest, NoTaskIsAddedBeyondTheLimit) {
  // The count is raised without making the tasks. It has to be put back before List and TearDown,
  // which check it against the real list.
  std::uint16_t saved = TaskCount;
  TaskCount = MaxTaskCount;
  AddTaskRequest request{};
  std::strcpy(request.TaskName, "One too many");
  request.FromDefaults = 1;
  MemHandle added = 0;
  std::size_t blocks = memory_testing::LiveBlockCount();
  EXPECT_EQ(AddTask(nullptr, &request, &added), ResultStop);
  EXPECT_EQ(TaskCount, MaxTaskCount);
  EXPECT_EQ(memory_testing::LiveBlockCount(), blocks);
  TaskCount = saved;
  EXPECT_EQ(List(), (Names{"Default task"}));
  // The task list shows nothing; its callers tell the user.
  EXPECT_TRUE(responder.Messages().empty());
}

TEST_F(TaskListTest, CopyTaskSettingsTakesTheWholeRecordAndItsMasks) {
  MemHandle other = Add("Other");
  TaskRecord target{};
  // Has to be freed when the set is replaced; if it were only overwritten, TearDown would report a
  // leak.
  AddMaskStruct(nullptr, &target, ExcludeSet, "WILL", "GO");
  WithTask(other, [&](TaskRecord& source) {
    source.TaskDisabled = 1;
    source.FileCounts[CountErrored] = 3;
    ASSERT_EQ(CopyTaskSettings(nullptr, &source, &target), ResultOk);
    EXPECT_STREQ(target.TaskName, "Other");
    EXPECT_EQ(target.TaskDisabled, 1);
    EXPECT_EQ(target.FileCounts[CountErrored], 3u);
    // The links and the tree handle are taken over as they stand, so target names the base record
    // of the source and must not free it. Only the masks are copies of its own.
    EXPECT_EQ(target.PrevTask, RootTask);
    EXPECT_EQ(target.BaseSubDir, source.BaseSubDir);
    EXPECT_NE(target.MaskList[IncludeSet], source.MaskList[IncludeSet]);
    // DefaultTask starts with DOCS, the task made from it with "*", and this copy of the copy with
    // DOCS again.
    EXPECT_EQ(MaskTexts(target, IncludeSet), (Names{"DOCS\\*|*.DOC", "*|*"}));
    EXPECT_EQ(MaskTexts(target, ExcludeSet), (Names{"TMP|*"}));
    EXPECT_EQ(target.MaskCount[IncludeSet], 2);
  });
  // target is a local record outside the list, so TearDown would not free its masks.
  DeleteAllMasksStructs(nullptr, &target, IncludeSet);
  DeleteAllMasksStructs(nullptr, &target, ExcludeSet);
}

TEST_F(TaskListTest, CopyDefaultTaskLeavesTheTasksOwnFieldsAlone) {
  TaskRecord task{};
  // Made-up numbers in the fields that a task keeps for itself, to be recognised after the call.
  task.TaskWnd = reinterpret_cast<HWND>(0x42);
  task.TaskDisabled = 1;
  task.BaseSubDir = 11;
  task.SpaceRecord[0] = 12;
  task.NextTask = 13;
  task.PrevTask = 14;
  // Unlike the fields above, the counters are not kept: the 9 has to become 0.
  task.FileCounts[CountTotal] = 9;
  ASSERT_EQ(CopyDefaultTask(nullptr, &task), ResultOk);
  EXPECT_STREQ(task.TaskName, "Default task");
  EXPECT_STREQ(task.RecDir1, "c:\\dyadex");
  EXPECT_EQ(task.EndTimeLimit, 0xF39FBF7Du);
  EXPECT_EQ(task.FileCounts[CountTotal], 0u);
  EXPECT_EQ(task.TaskWnd, reinterpret_cast<HWND>(0x42));
  EXPECT_EQ(task.TaskDisabled, 1);
  EXPECT_EQ(task.BaseSubDir, 11u);
  EXPECT_EQ(task.SpaceRecord[0], 12u);
  EXPECT_EQ(task.NextTask, 13u);
  EXPECT_EQ(task.PrevTask, 14u);
  // No lock on DefaultTask may outlast the call.
  EXPECT_EQ(memory_testing::LockCount(DefaultTask), 0);
  DeleteAllMasksStructs(nullptr, &task, IncludeSet);
  DeleteAllMasksStructs(nullptr, &task, ExcludeSet);
}

TEST(TaskSettingsDifferTest, SeesWhatTheUserSeesOnly) {
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas below cannot capture and work only on the record
    // they are given.
    void (*change)(TaskRecord&);
    // Handed to TaskSettingsDiffer, which does not compare masks itself: the case "only a mask"
    // changes list and count, passes 0 here and expects 0.
    int masksChanged;
    int expected;
  };
  const Case cases[] = {
      {"identical", [](TaskRecord&) {}, 0, 0},
      {"masks changed", [](TaskRecord&) {}, 1, 1},
      {"name case", [](TaskRecord& t) { t.TaskName[0] = 'w'; }, 0, 1},
      {"RecDir1", [](TaskRecord& t) { t.RecDir1[3] = 'x'; }, 0, 1},
      {"RecDir2", [](TaskRecord& t) { t.RecDir2[0] = 'e'; }, 0, 1},
      {"disabled", [](TaskRecord& t) { t.TaskDisabled = 1; }, 0, 1},
      {"start", [](TaskRecord& t) { t.StartTimeLimit += 2; }, 0, 1},
      {"end", [](TaskRecord& t) { t.EndTimeLimit -= 2; }, 0, 1},
      {"first option", [](TaskRecord& t) { t.Options[ConfirmCopies] = 0; }, 0, 1},
      {"OverWriteROs", [](TaskRecord& t) { t.Options[OverWriteROs] = 1; }, 0, 1},
      {"last option", [](TaskRecord& t) { t.Options[VerifyUpdates] = 1; }, 0, 1},
      {"only a mask", [](TaskRecord& t) { t.MaskList[IncludeSet] = 5; t.MaskCount[0] = 3; }, 0, 0},
      {"counters, window, tree, links",
       [](TaskRecord& t) {
         t.FileCounts[CountTotal] = 4;
         t.TaskWnd = reinterpret_cast<HWND>(1);
         t.BaseSubDir = 2;
         t.SpaceRecord[1] = 3;
         t.NextTask = 4;
       },
       0, 0},
  };
  TaskRecord a{};
  std::strcpy(a.TaskName, "Work");
  std::strcpy(a.RecDir1, "c:\\work");
  std::strcpy(a.RecDir2, "d:\\work");
  std::memcpy(a.Options, kDefaultOptions, sizeof a.Options);
  a.StartTimeLimit = 0x00210000;
  a.EndTimeLimit = 0xF39FBF7D;
  for (const Case& c : cases) {
    // A fresh copy for each case, so no change carries over to the next. The handles set in it are
    // plain numbers and are never locked or freed here.
    TaskRecord b = a;
    c.change(b);
    EXPECT_EQ(TaskSettingsDiffer(&a, &b, c.masksChanged), c.expected) << c.name;
    // The order of the two records must not matter.
    EXPECT_EQ(TaskSettingsDiffer(&b, &a, c.masksChanged), c.expected) << c.name;
  }
}

TEST_F(TaskListTest, TogglingTheActiveTaskRetitlesItsWindow) {
  EXPECT_EQ(IsActiveTaskDisabled(nullptr), ResultNoActiveTask);
  EXPECT_EQ(InvertActiveTaskDisabledStatus(nullptr), ResultNoActiveTask);
  MemHandle second = Add("Second");
  windows.active = WindowOf(second);
  // Sets the flag without touching the title, which still reads "Second". The first toggle below
  // therefore enables the task.
  WithTask(second, [](TaskRecord& t) { t.TaskDisabled = 1; });
  struct Step {
    // Expected from both IsActiveTaskDisabled and IsTaskDisabled after the toggle; they answer
    // with a Result value, not with a number.
    Result answer;
    const char* title;
  };
  const Step steps[] = {{ResultTaskEnabled, "Second"},
                        {ResultTaskDisabled, "Second (disabled)"},
                        {ResultTaskEnabled, "Second"}};
  for (const Step& step : steps) {
    ASSERT_EQ(InvertActiveTaskDisabledStatus(nullptr), ResultOk);
    EXPECT_EQ(windows.windows.at(windows.active).title, step.title);
    EXPECT_EQ(IsActiveTaskDisabled(nullptr), step.answer);
    EXPECT_EQ(IsTaskDisabled(nullptr, windows.active), step.answer);
  }
  // The other task is untouched.
  EXPECT_EQ(IsTaskDisabled(nullptr, WindowOf(RootTask)), ResultTaskEnabled);
  EXPECT_EQ(windows.windows.at(WindowOf(RootTask)).title, "Default task");
  EXPECT_TRUE(responder.Messages().empty());
}

TEST_F(TaskListTest, MemoryFaultsNameTheirCallSite) {
  MemHandle gone = Add("Gone");
  ASSERT_EQ(DeleteTask(nullptr, gone), ResultOk);
  // Shared start of the messages for failed locks; the name of the call site follows it.
  const std::string locking =
      "Internal memory locking error.\rDyadex cannot continue.\r\rRef: ";
  struct Case {
    const char* name;
    // These actions capture variables of the test, which a plain function pointer could not do.
    std::function<Result()> act;
    std::string text;
  };
  const Case cases[] = {
      {"delete of a freed task", [&] { return DeleteTask(nullptr, gone); },
       locking + "DeleteTask (1)"},
      {"copy of a task that does not exist",
       [&] {
         AddTaskRequest request{};
         // Not a freed one: AddTask's own record would take its handle.
         request.SourceTask = 0xFFFF;
         MemHandle added;
         // After a fatal error the program closes; what was allocated for
         // the new task is not given back.
         std::size_t before = memory_testing::LiveBlockCount();
         Result result = AddTask(nullptr, &request, &added);
         // Raises the baseline by the blocks left behind, so that TearDown does not count them as
         // leaks.
         baseline += memory_testing::LiveBlockCount() - before;
         return result;
       },
       locking + "AddTask (6)"},
      {"window without its block",
       [&] { return IsTaskDisabled(nullptr, reinterpret_cast<HWND>(0x77)); },
       "Null pointer passed to 'LockGlobalMemory'.\rDyadex cannot "
       "continue.\r\rRef: IsTaskDisabled (1)"},
      {"default task lock without a default task",
       [&] {
         // Put back before the action returns, since TearDown still has to delete the record it
         // names.
         MemHandle saved = DefaultTask;
         DefaultTask = 0;
         TaskRecord* task;
         // LockDefaultTask is given no name for its caller, so the expected message ends right
         // after "Ref: ".
         Result result = LockDefaultTask(nullptr, &task);
         DefaultTask = saved;
         return result;
       },
       locking},
      {"default task unlock without a default task",
       [&] {
         MemHandle saved = DefaultTask;
         DefaultTask = 0;
         Result result = UnlockDefaultTask(nullptr);
         DefaultTask = saved;
         return result;
       },
       "Internal memory release error.\rDyadex cannot continue.\r\rRef: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    responder.Clear();
    // Each fault has to end in one message and leave the list usable, because TearDown goes on to
    // delete it.
    EXPECT_EQ(c.act(), ResultFatal);
    ASSERT_EQ(responder.Messages().size(), 1u);
    EXPECT_EQ(responder.Messages()[0].text, c.text);
    EXPECT_EQ(responder.Messages()[0].style, UINT(MB_ICONSTOP | MB_OK));
  }
}

}  // namespace
