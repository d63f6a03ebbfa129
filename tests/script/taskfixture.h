// What the script and settings tests share: a task list with window-less
// task windows in a scratch directory, readers of its records, and a check
// that a shown message is a given string-table text.
#pragma once
#include "core/platform.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/masks.h"
#include "core/tasks.h"
#include "core/taskwindows.h"
#include "log/logfile.h"
#include "services/messages.h"
#include "services/namecase.h"
#include "settings/settings.h"
#include "support/message_responder.h"
#include "support/trees.h"

// Task windows that are numbers, not windows: titles are recorded and one
// of them can be made the active one.
class FakeTaskWindows : public TaskWindows {
 public:
  HWND CreateTaskWindow(HWND, MemHandle task, const char* title) override {
    // Far from any handle the platform gives, so IsWindow says no.
    HWND window = reinterpret_cast<HWND>(
        static_cast<std::uintptr_t>(0x7AB00000u + 16u * ++made_));
    titles[window] = title;
    tasks[window] = task;
    return window;
  }
  void DestroyTaskWindow(HWND window) override {
    titles.erase(window);
    tasks.erase(window);
  }
  HWND ActiveTaskWindow() override { return active; }
  void SetTaskWindowTitle(HWND window, const char* title) override {
    if (window != nullptr) titles[window] = title;
  }
  MemHandle TaskWindowInfo(HWND) override { return 0; }

  std::map<HWND, std::string> titles;
  std::map<HWND, MemHandle> tasks;
  HWND active = nullptr;

 private:
  unsigned made_ = 0;
};

inline void WithTask(MemHandle handle,
                     const std::function<void(TaskRecord&)>& work) {
  TaskRecord* task = nullptr;
  ASSERT_EQ(LockGlobalMemory(nullptr, "test", handle, &task), ResultOk);
  work(*task);
  UnlockGlobalMemory(nullptr, "test", handle);
}

// The masks of a set in list order, as "DIR|FILE".
inline std::vector<std::string> MaskTexts(const TaskRecord& task, int set) {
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

// Appends masks to a set in the order given (AddMaskStruct puts each first).
inline void SetMasks(TaskRecord& task, int set,
                     const std::vector<std::pair<std::string, std::string>>& masks) {
  ASSERT_EQ(DeleteAllMasksStructs(nullptr, &task, set), ResultOk);
  for (auto it = masks.rbegin(); it != masks.rend(); ++it)
    ASSERT_EQ(AddMaskStruct(nullptr, &task, set, it->first.c_str(),
                            it->second.c_str()),
              ResultOk);
  task.MaskCount[set] = static_cast<std::uint16_t>(masks.size());
}

inline std::vector<MemHandle> TaskHandles() {
  std::vector<MemHandle> handles;
  for (MemHandle h = RootTask; h != 0;) {
    handles.push_back(h);
    MemHandle next = 0;
    WithTask(h, [&](TaskRecord& t) { next = t.NextTask; });
    h = next;
  }
  return handles;
}

// Whether a shown text is string-table text `id` with its placeholders
// filled in: every fixed piece of the text, in order, and nothing else
// before the first or after the last.
inline testing::AssertionResult MessageIs(const ShownMessage& message,
                                          int id) {
  std::string format = LoadText(id);
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (std::size_t at; (at = format.find("%s", start)) != std::string::npos;
       start = at + 2)
    pieces.push_back(format.substr(start, at - start));
  pieces.push_back(format.substr(start));
  const std::string& text = message.text;
  bool ok = text.compare(0, pieces.front().size(), pieces.front()) == 0 &&
            text.size() >= pieces.back().size() &&
            text.compare(text.size() - pieces.back().size(),
                         pieces.back().size(), pieces.back()) == 0;
  std::size_t at = pieces.front().size();
  for (std::size_t i = 1; ok && i + 1 < pieces.size(); ++i) {
    at = text.find(pieces[i], at);
    ok = at != std::string::npos;
    if (ok) at += pieces[i].size();
  }
  if (ok) return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << "\"" << text << "\" is not message " << id << " \"" << format
         << "\"";
}

// The messages shown, each checked against the ids expected in order.
inline testing::AssertionResult MessagesAre(
    const std::vector<ShownMessage>& shown, const std::vector<int>& ids) {
  if (shown.size() != ids.size()) {
    auto failure = testing::AssertionFailure()
                   << shown.size() << " messages shown, " << ids.size()
                   << " expected:";
    for (const ShownMessage& m : shown) failure << " \"" << m.text << "\"";
    return failure;
  }
  for (std::size_t i = 0; i < ids.size(); ++i) {
    testing::AssertionResult one = MessageIs(shown[i], ids[i]);
    if (!one) return one;
  }
  return testing::AssertionSuccess();
}

// A first task made from the defaults of an absent settings file, with its
// fake window, in a scratch directory that is also ScriptDir; torn down
// with a check that no block was left behind.
class TaskListFixture : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch.Ok()) << scratch.Error();
    SetTaskWindows(&windows);
    baseline = memory_testing::LiveBlockCount();
    dir = scratch.Path();
    std::snprintf(ScriptDir, sizeof ScriptDir, "%s", dir.c_str());
    LowerCaseText(ScriptDir);
    std::snprintf(IniFile, sizeof IniFile, "%s\\NONE.INI", dir.c_str());
    LogSettings = LogSettingsRecord{};
    ASSERT_EQ(IniReadTaskDefaults(nullptr), ResultOk);
    ASSERT_EQ(CreateRootTask(nullptr), ResultOk);
    responder.Clear();
  }

  void TearDown() override {
    if (RootTask != 0) {
      EXPECT_EQ(DeleteTasksBelowRoot(nullptr), ResultOk);
      EXPECT_EQ(DeleteRootTask(nullptr), ResultOk);
    }
    if (DefaultTask != 0) {
      EXPECT_EQ(DeleteDefaultTask(nullptr), ResultOk);
    }
    EXPECT_EQ(memory_testing::LiveBlockCount(), baseline) << "blocks leaked";
    SetTaskWindows(nullptr);
    LogSettings = LogSettingsRecord{};
  }

  std::string PathOf(const std::string& name) const { return dir + "\\" + name; }

  MessageResponder responder;
  FakeTaskWindows windows;
  ScratchDir scratch;
  std::string dir;
  std::size_t baseline = 0;
};
