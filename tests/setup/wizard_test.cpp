// The whole wizard as a user goes through it, driven by the autopilot.
#include <windows.h>
#include <tlhelp32.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <functional>
#include <cstring>
#include <string>

#include "install.h"
#include "resource.h"
#include "services/filesystem.h"
#include "setup/distfixture.h"
#include "setupinf.h"
#include "support/autopilot.h"
#include "wizard.h"

namespace {

std::string WindowsPath(std::string path) {
  for (char& c : path) if (c == '/') c = '\\';
  return "Z:" + path;
}

// The distribution the build makes of the finished program.
std::string BuiltDistribution() { return WindowsPath(DYADEX_BINARY_DIR "/dist"); }

int RunWizard(const std::string& distribution) {
  const std::string module = distribution + "\\dyasetup.exe";
  SetupModulePath = module.c_str();
  const int code = RunSetupProgram(GetModuleHandleA(nullptr), SW_SHOWNORMAL);
  SetupModulePath = nullptr;
  return code;
}

std::string ReadCommand(const std::string& extension) {
  char value[MAX_PATH] = "";
  LONG size = sizeof value;
  const std::string key = "." + extension + "\\shell\\open\\command";
  if (RegQueryValueA(HKEY_CLASSES_ROOT, key.c_str(), value, &size) != ERROR_SUCCESS) return "";
  return value;
}

std::string ProgramsFolder() {
  char path[MAX_PATH] = "";
  SHGetFolderPathA(nullptr, CSIDL_PROGRAMS, nullptr, 0, path);
  return path;
}

// Wine's menu builder writes its entries a little after the item is made.
bool AppearsWithin(const std::string& path, int seconds) {
  for (int i = 0; i < seconds * 10; ++i) {
    if (PathExists(path)) return true;
    Sleep(100);
  }
  return false;
}

// Runs a command line and waits for `done` to hold, then closes the
// program's windows and waits for it to end.
bool RunUntil(std::string command, const std::function<bool()>& done) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &process)) {
    return false;
  }
  bool reached = false;
  for (int i = 0; i < 300 && !reached; ++i) {
    reached = done();
    if (!reached) Sleep(100);
  }
  struct Closing { DWORD id; };
  Closing closing{process.dwProcessId};
  EnumWindows([](HWND window, LPARAM data) -> BOOL {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == reinterpret_cast<Closing*>(data)->id) PostMessageA(window, WM_CLOSE, 0, 0);
    return TRUE;
  }, reinterpret_cast<LPARAM>(&closing));
  if (WaitForSingleObject(process.hProcess, 20000) != WAIT_OBJECT_0) {
    TerminateProcess(process.hProcess, 1);
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return reached;
}

// Program Manager shows a new group in a folder window of its own, which
// Wine opens in processes that outlive the test and may hold its output
// open: they are ended with the test. Every explorer but the desktop's is
// one of them in the test's own prefix.
void EndGroupWindowProcesses() {
  DWORD desktop = 0;
  GetWindowThreadProcessId(GetDesktopWindow(), &desktop);
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return;
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot, &entry); more;
       more = Process32Next(snapshot, &entry)) {
    if (_stricmp(entry.szExeFile, "explorer.exe") != 0 ||
        entry.th32ProcessID == desktop)
      continue;
    HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, entry.th32ProcessID);
    if (process == nullptr) continue;
    TerminateProcess(process, 0);
    CloseHandle(process);
  }
  CloseHandle(snapshot);
}

// The pages up to the copying: Welcome, Dirs with the destination typed,
// Space, MakeDir.
void ThroughToCopying(Autopilot& pilot, const std::string& dest) {
  pilot.Expect().Press(IDOK);
  pilot.Expect().SetText(IDC_DEST_DIR, dest).Press(IDOK);
  pilot.Expect().ReadText(IDC_SPACE_VERDICT).ReadEnabled(IDOK).Press(IDOK);
  pilot.Expect().ReadText(IDC_MAKEDIR_TEXT).Press(IDOK);
}

TEST(WizardTest, InstallsTheBuiltDistribution) {
  SKIP_WITHOUT_WINDOWS();
  ScratchDir scratch;
  const std::string dest = scratch.Path("DYADEX");
  const std::string group = "DyaTest" + std::to_string(GetCurrentProcessId() % 10000);

  Autopilot pilot;
  pilot.SetTimeout(60000);
  ThroughToCopying(pilot, dest);
  pilot.Expect();  // CopyFiles
  pilot.Expect().Check(IDC_PM_NEW).Press(IDOK);
  pilot.Expect().ReadText(IDC_GROUP_FILE).SetText(IDC_GROUP_NAME, group).Press(IDOK);
  pilot.Expect();  // UpdatePM
  pilot.Expect().Press(IDOK);  // Assoc: Yes
  // Success: What's New shows the installed help file's topic; then End
  // Setup.
  pilot.Expect().Press(IDC_WHATS_NEW);
  pilot.Expect("What's New in Dyadex")
      .ReadText(IDC_WHATSNEW_TEXT)
      .Do([](HWND d) {
        HWND success = GetWindow(d, GW_OWNER);
        PostMessageA(d, WM_COMMAND, IDOK, 0);
        PostMessageA(success, WM_COMMAND, IDCANCEL, 0);
      });
  EXPECT_EQ(RunWizard(BuiltDistribution()), 0);
  ASSERT_TRUE(pilot.Done());
  const std::string whatsNew = pilot.Seen().back().Read(IDC_WHATSNEW_TEXT);
  EXPECT_NE(whatsNew.find("Long file names are kept"), std::string::npos) << whatsNew;
  EXPECT_EQ(whatsNew.find("[["), std::string::npos) << "links show as words";
  EXPECT_NE(pilot.Seen()[2].Read(IDC_SPACE_VERDICT).find("There is enough space"), std::string::npos);
  EXPECT_NE(pilot.Seen()[3].Read(IDC_MAKEDIR_TEXT).find("does not exist. Create it?"), std::string::npos);

  // The files, expanded, as the build made them, with their dates.
  const std::string bin = WindowsPath(DYADEX_BINARY_DIR "/bin");
  Tree installed;
  ASSERT_TRUE(ReadTree(dest, &installed, ReadOptions{64 << 20}));
  ASSERT_EQ(installed.size(), 2u);
  Tree built;
  ASSERT_TRUE(ReadTree(bin, &built, ReadOptions{64 << 20}));
  for (const TreeEntry& file : installed) {
    auto original = std::find_if(built.begin(), built.end(), [&](const TreeEntry& e) {
      return _stricmp(e.path.c_str(), file.path.c_str()) == 0;
    });
    ASSERT_NE(original, built.end()) << file.path;
    EXPECT_TRUE(file.content == original->content) << file.path;
    EXPECT_EQ(file.time, original->time) << file.path;
  }

  // The group and its item, as Wine makes them: a shortcut under the Start
  // Menu, and from it a desktop menu entry in the test's own XDG folder.
  const std::string link = ProgramsFolder() + "\\" + group + "\\Dyadex.lnk";
  EXPECT_TRUE(AppearsWithin(link, 20)) << link;
  char xdg[MAX_PATH] = "";
  if (GetEnvironmentVariableA("XDG_DATA_HOME", xdg, sizeof xdg) > 0) {
    const std::string entry = WindowsPath(xdg) + "\\applications\\wine\\Programs\\" + group +
                              "\\Dyadex.desktop";
    EXPECT_TRUE(AppearsWithin(entry, 30)) << entry;
    DeleteFileA(entry.c_str());
    RemoveDirectoryA((WindowsPath(xdg) + "\\applications\\wine\\Programs\\" + group).c_str());
  }
  DeleteFileA(link.c_str());
  RemoveDirectoryA((ProgramsFolder() + "\\" + group).c_str());

  // The association names the installed program, and opening a script
  // through it reconciles the script's trees.
  const std::string command = ReadCommand("DYX");
  EXPECT_EQ(command, "\"" + dest + "\\DYADEX.EXE\" \"%1\"");
  ASSERT_TRUE(MakeTree(scratch.Path("ONE"), {File("NOTE.TXT", "to be copied")}));
  ASSERT_TRUE(MakeTree(scratch.Path("TWO"), {}));
  const std::string script = scratch.Path("My Scripts\\Pair.dyx");
  ASSERT_TRUE(MakeTree(scratch.Path("My Scripts"), {}));
  ASSERT_TRUE(WriteFileText(script,
      "[Dyadex]\r\nVersion=2.00.16\r\nLogFileOn=0\r\nEraseOldLogs=0\r\n[Task 1]\r\n"
      "TaskName=Pair\r\nRecDir1=" + scratch.Path("ONE") + "\r\nRecDir2=" + scratch.Path("TWO") +
      "\r\nOptionsFlags=00011110000\r\n"));
  std::string open = command;
  open.replace(open.find("%1"), 2, script);
  const std::string copied = scratch.Path("TWO\\NOTE.TXT");
  EXPECT_TRUE(RunUntil(open, [&] { return ReadFileText(copied) == "to be copied"; }));
  RegDeleteTreeA(HKEY_CLASSES_ROOT, ".DYX");
  EndGroupWindowProcesses();
}

TEST(WizardTest, ExitOnTheWelcomePageQuitsAtOnce) {
  SKIP_WITHOUT_WINDOWS();
  Autopilot pilot;
  pilot.Expect().ReadEnabled(IDC_GO_BACK).Press(IDCANCEL);
  EXPECT_EQ(RunWizard(BuiltDistribution()), 0);
  ASSERT_TRUE(pilot.Done());
  EXPECT_EQ(pilot.Seen().size(), 1u);
}

// Exit on the Dirs, Space and CopyFiles pages shows the Cancel page, which
// removes exactly what the run installed.
TEST(WizardTest, ExitLaterRemovesWhatTheRunInstalled) {
  SKIP_WITHOUT_WINDOWS();
  for (const char* where : {"Dirs", "Space", "CopyFiles"}) {
    SCOPED_TRACE(where);
    DistFixture fixture;
    ASSERT_TRUE(fixture.Build());
    const std::string dest = fixture.scratch.Path("MINE");
    ASSERT_TRUE(MakeTree(dest, {File("KEEP.TXT", "mine")}));
    Autopilot pilot;
    pilot.Expect().Press(IDOK);
    if (std::string(where) == "Dirs") {
      pilot.Expect().SetText(IDC_DEST_DIR, dest).Press(IDCANCEL);
    } else if (std::string(where) == "Space") {
      pilot.Expect().SetText(IDC_DEST_DIR, dest).Press(IDOK);
      pilot.Expect().Press(IDCANCEL);
    } else {
      // The second write fails: the first file is in, the second is not;
      // Exit is pressed while its message is up.
      pilot.Expect().SetText(IDC_DEST_DIR, dest).Press(IDOK);
      pilot.Expect().Press(IDOK);
      pilot.Expect().ReadText(IDC_MAKEDIR_TEXT).Press(IDOK);
      pilot.Expect();  // CopyFiles
      pilot.Expect("Setup").Do([](HWND box) {
        PostMessageA(GetWindow(box, GW_OWNER), WM_COMMAND, IDCANCEL, 0);
      }).Press(IDOK);
      filesystem_testing::FailNthCall(FsCall::Write, 2, 39);
    }
    pilot.Expect().Press(IDCANCEL);  // the Cancel page
    EXPECT_EQ(RunWizard(fixture.dist), 0);
    filesystem_testing::ClearFaults();
    EXPECT_TRUE(pilot.Done());
    EXPECT_TRUE(TreeIs(dest, {File("KEEP.TXT", "mine")}, CompareContent));
  }
}

TEST(WizardTest, ExitOnCopyFilesRemovesTheDirectoryItMade) {
  SKIP_WITHOUT_WINDOWS();
  DistFixture fixture;
  ASSERT_TRUE(fixture.Build());
  const std::string dest = fixture.scratch.Path("NEW\\APP");
  Autopilot pilot;
  ThroughToCopying(pilot, dest);
  pilot.Expect();  // CopyFiles
  pilot.Expect("Setup").Do([](HWND box) {
    PostMessageA(GetWindow(box, GW_OWNER), WM_COMMAND, IDCANCEL, 0);
  }).Press(IDOK);
  pilot.Expect().Press(IDCANCEL);  // the Cancel page
  filesystem_testing::FailNthCall(FsCall::Write, 2, 39);
  EXPECT_EQ(RunWizard(fixture.dist), 0);
  filesystem_testing::ClearFaults();
  EXPECT_TRUE(pilot.Done());
  EXPECT_FALSE(PathExists(fixture.scratch.Path("NEW")));
}

// The group list is asked of Wine's Program Manager, which answers (no
// message 91); Exit there removes what was installed.
TEST(WizardTest, TheGroupListComesFromProgramManager) {
  SKIP_WITHOUT_WINDOWS();
  DistFixture fixture;
  ASSERT_TRUE(fixture.Build());
  const std::string dest = fixture.scratch.Path("APP");
  Autopilot pilot;
  ThroughToCopying(pilot, dest);
  pilot.Expect();  // CopyFiles
  pilot.Expect().Check(IDC_PM_EXISTING).Press(IDOK);
  pilot.Expect().Do([](HWND) {
    // The reply comes through the message loop.
    for (int i = 0; i < 10; ++i) {
      MSG message;
      while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
      }
      Sleep(20);
    }
  }).ReadItems(IDC_GROUP_LIST).Press(IDCANCEL);
  pilot.Expect().Press(IDCANCEL);  // the Cancel page
  EXPECT_EQ(RunWizard(fixture.dist), 0);
  ASSERT_TRUE(pilot.Done());
  EXPECT_FALSE(PathExists(dest + "\\README.TXT"));
  EXPECT_FALSE(PathExists(dest));
}

TEST(WizardTest, Windows95AsksAndNoEndsTheProgram) {
  SKIP_WITHOUT_WINDOWS();
  SetEnvironmentVariableA("DYADEX_WINDOWS", "95");
  Autopilot pilot;
  pilot.Expect().ReadText(IDC_WINVER_TEXT).ReadText(IDOK).ReadText(IDCANCEL).Press(IDCANCEL);
  EXPECT_EQ(RunWizard(BuiltDistribution()), 0);
  SetEnvironmentVariableA("DYADEX_WINDOWS", nullptr);
  ASSERT_TRUE(pilot.Done());
  const SeenWindow& page = pilot.Seen()[0];
  EXPECT_EQ(page.Read(IDOK), "&Yes");
  EXPECT_EQ(page.Read(IDCANCEL), "&No");
  EXPECT_EQ(page.Read(IDC_WINVER_TEXT).rfind("This version of Setup is designed", 0), 0u);
}

TEST(WizardTest, ASecondInstanceIsRefused) {
  SKIP_WITHOUT_WINDOWS();
  HANDLE first = CreateMutexA(nullptr, FALSE, "DyadexSetupSingleInstance");
  Autopilot pilot;
  pilot.Expect("Setup").Press(IDOK);
  EXPECT_EQ(RunWizard(BuiltDistribution()), 2);
  CloseHandle(first);
  ASSERT_TRUE(pilot.Done());
  EXPECT_EQ(pilot.Seen()[0].text, "Only one instance of Setup may be run at a time.");
}

// A "?" button opens the directory chooser on the field's directory; OK
// puts the directory the user stood in into the field, Cancel leaves it.
TEST(WizardTest, TheQuestionButtonsChooseADirectory) {
  SKIP_WITHOUT_WINDOWS();
  DistFixture fixture;
  ASSERT_TRUE(fixture.Build());
  const std::string chosen = fixture.scratch.Path("PICK");
  ASSERT_TRUE(MakeTree(chosen, {}));
  Autopilot pilot;
  pilot.Expect().Press(IDOK);
  pilot.Expect().SetText(IDC_DEST_DIR, chosen).Press(IDC_BROWSE_DEST).ReadText(IDC_DEST_DIR)
      .SetText(IDC_SOURCE_DIR, "C:\\").Press(IDC_BROWSE_SOURCE).ReadText(IDC_SOURCE_DIR)
      .Press(IDCANCEL);
  pilot.Expect("Select directory").Press(IDOK);
  pilot.Expect("Select directory").Press(IDCANCEL);
  pilot.Expect().Press(IDCANCEL);  // the Cancel page
  EXPECT_EQ(RunWizard(fixture.dist), 0);
  ASSERT_TRUE(pilot.Done());
  const SeenWindow& dirs = pilot.Seen()[1];
  ASSERT_EQ(dirs.readings.size(), 2u);
  EXPECT_EQ(_stricmp(dirs.readings[0].value.c_str(), chosen.c_str()), 0) << dirs.readings[0].value;
  EXPECT_EQ(dirs.readings[1].value, "C:\\");
}

}  // namespace
