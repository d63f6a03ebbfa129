// The program's own frame window for tests, made as the program makes it,
// with its real task windows, dialogs and message boxes; the settings go to
// a file of the test's scratch directory, and the first task pairs the
// scratch trees ONE and TWO.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>
#include <dlgs.h>

#include <string>

#include "core/memory.h"
#include "core/tasks.h"
#include "log/logfile.h"
#include "reconcile/showspace.h"
#include "resources/resource.h"
#include "script/scriptfile.h"
#include "services/messages.h"
#include "settings/settings.h"
#include "shell/frame.h"
#include "shell/scriptcmds.h"
#include "shell/windowui.h"
#include "support/autopilot.h"
#include "support/trees.h"

class ProgramFrameTest : public testing::Test {
 protected:
  void SetUp() override {
    SKIP_WITHOUT_WINDOWS();
    ASSERT_TRUE(scratch_.Ok()) << scratch_.Error();
    frame_testing::SetIniFileOverride(scratch_.Path("DYADEX.INI").c_str());
    InstallWindowUserInterface();
    HINSTANCE instance = GetModuleHandleA(nullptr);
    ASSERT_EQ(InitProgram(instance), 1);
    ASSERT_TRUE(RegisterWindowClasses(instance));
    frame_ = CreateFrameWindow(instance);
    ASSERT_NE(frame_, nullptr);
    if (showFrame_) ShowWindow(frame_, SW_SHOW);
    // The first task and its window come with a posted command.
    for (int i = 0; i < 200 && (RootTask == 0 || TaskWindow() == nullptr); ++i)
      Pump();
    ASSERT_NE(TaskWindow(), nullptr);
  }

  void TearDown() override {
    if (frame_ != nullptr && IsWindow(frame_)) DestroyWindow(frame_);
    Pump();  // takes the quit message the frame posted
    FreeSpaceMarks();
    RemoveWindowUserInterface();
    frame_testing::SetIniFileOverride(nullptr);
    CurrentScript[0] = '\0';
    ScriptHasName = ScriptModified = 0;
    for (auto& entry : RecentScripts) entry[0] = '\0';
    LogSettings = LogSettingsRecord{};
    SetCurrentDirectoryA("Z:\\tmp");
  }

  static void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) continue;
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    Sleep(5);
  }

  // The window of task `task` (the first task by default).
  static HWND TaskWindow(MemHandle task = 0) {
    if (task == 0) task = RootTask;
    if (task == 0) return nullptr;
    TaskRecord* record = nullptr;
    if (LockGlobalMemory(nullptr, "test", task, &record) != ResultOk)
      return nullptr;
    HWND window = record->TaskWnd;
    UnlockGlobalMemory(nullptr, "test", task);
    return window;
  }

  void Command(int id, LPARAM lParam = 0) {
    SendMessageA(frame_, WM_COMMAND, id, lParam);
  }

  // A save command from the menu whose chooser is given `path`; true when
  // the chooser came and took it.
  bool SaveFromMenu(int command, const std::string& path) {
    Autopilot pilot;
    pilot.Expect(LoadText(IDS_TITLE_SAVE_SCRIPT))
        .SetText(cmb13, path)
        .Press(IDOK);
    Command(command);
    return pilot.Done();
  }

  static std::string Lower(std::string text) {
    CharLowerBuffA(text.data(), static_cast<DWORD>(text.size()));
    return text;
  }

  // The first task pairs `dir1` (ONE when empty) with TWO, options as a
  // script writes them.
  void PairTheFirstTask(const char* options, std::string dir1 = {}) {
    if (dir1.empty()) dir1 = Lower(scratch_.Path("ONE"));
    TaskRecord* task = nullptr;
    ASSERT_EQ(LockGlobalMemory(nullptr, "test", RootTask, &task), ResultOk);
    lstrcpynA(task->RecDir1, dir1.c_str(), sizeof task->RecDir1);
    lstrcpynA(task->RecDir2, Lower(scratch_.Path("TWO")).c_str(),
              sizeof task->RecDir2);
    for (int i = 0; i < OptionCount && options[i] != '\0'; ++i)
      task->Options[i] = options[i] == '1';
    UnlockGlobalMemory(nullptr, "test", RootTask);
  }

  bool Grayed(int id) const {
    return (GetMenuState(GetMenu(frame_), id, MF_BYCOMMAND) & MF_GRAYED) != 0;
  }

  ScratchDir scratch_;
  HWND frame_ = nullptr;
  bool showFrame_ = true;  // a fixture that needs no painting may keep it hidden
};
