/*
 * Checks how the settings file is read into the program's globals and the default task, and how it
 * is written back from them. SetUp points IniFile into a scratch directory; a test fills that file
 * through Rewrite or the IniWrite functions, reads it again, and compares the globals, the task
 * record, the raw keys or the messages the responder collected. The globals outlive a single test,
 * so a test has to set or clear what it depends on. Tests of the "Dyadex" section and of the
 * program's paths are built for Windows alone; those of the "Defaults" section are built
 * everywhere.
 */
#include "settings/settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/memory.h"
#include "resources/resource.h"
#include "script/scriptfile.h"
#include "script/taskfixture.h"
#include "services/filesystem.h"
#include "services/paths.h"
#include "services/profile.h"
#include "support/profileref.h"

#ifdef _WIN32
#include "services/dialogs.h"
#endif

namespace {

// Returns the key names of a section in the order they are listed, so callers can compare order as
// well as presence. The list holds names one after another, each ended by a zero, and an empty
// name ends it: "A\0B\0\0" gives {"A", "B"}.
std::vector<std::string> Keys(const std::string& file, const char* section) {
  char list[4096];
  ReadProfileKeys(section, list, sizeof list, file.c_str());
  std::vector<std::string> keys;
  for (const char* k = list; *k != '\0'; k += std::strlen(k) + 1)
    keys.push_back(k);
  return keys;
}

// The program's window settings (section "Dyadex", the display font) are
// the Windows build's alone.
#ifdef _WIN32
std::string Read(const std::string& file, const char* section,
                 const std::string& key) {
  char value[512];
  // The fallback text tells a missing key from one that is present with an empty value.
  ReadProfileText(section, key.c_str(), "<none>", value, sizeof value,
                  file.c_str());
  return value;
}

// Turns the font record into one line of text, so that a single comparison covers its numbers and
// its face name.
std::string FontText(const LOGFONTA& font) {
  char text[128];
  FormatFontText(&font, text, sizeof text);
  return text;
}
#endif

// A settings file of our own in the scratch directory; the fixture's first
// task came from an absent one.
class SettingsTest : public TaskListFixture {
 protected:
  // The base set-up comes first because the path below needs its scratch directory. The recent
  // scripts are cleared since they are globals and could still hold entries of an earlier test.
  void SetUp() override {
    TaskListFixture::SetUp();
    std::snprintf(IniFile, sizeof IniFile, "%s\\DYADEX.INI", dir.c_str());
    for (auto& entry : RecentScripts) entry[0] = '\0';
  }

  // A failed ASSERT in here ends only this helper; the calling test runs on, with the failure
  // recorded.
  void Rewrite(const std::string& content) {
    ASSERT_TRUE(WriteFileText(IniFile, content));
  }

  // Reads the task defaults again from the current IniFile.
  void ReadTaskDefaultsAgain() {
    // The old default task goes first, so that what a test sees afterwards comes from the file or
    // the built-in defaults and not from values it had set in the old record.
    ASSERT_EQ(DeleteDefaultTask(nullptr), ResultOk);
    ASSERT_EQ(IniReadTaskDefaults(nullptr), ResultOk);
  }
};

#ifdef _WIN32
TEST_F(SettingsTest, WithoutSettingsFileEveryDefaultHolds) {
  // The absent file is what this test rests on; the check at its end shows that reading did not
  // create one.
  ASSERT_FALSE(PathExists(IniFile));
  ReadTaskDefaultsAgain();
  EXPECT_TRUE(MessagesAre(responder.Messages(), {}));
  WithTask(DefaultTask, [](TaskRecord& t) {
    EXPECT_STREQ(t.TaskName, LoadText(IDS_DEFAULT_TASK_NAME));
    EXPECT_STREQ(t.RecDir1, ScriptDir);
    EXPECT_STREQ(t.RecDir2, ScriptDir);
    EXPECT_EQ(MaskTexts(t, IncludeSet), std::vector<std::string>{"*|*"});
    EXPECT_EQ(t.MaskCount[IncludeSet], 1);
    EXPECT_TRUE(MaskTexts(t, ExcludeSet).empty());
    EXPECT_EQ(t.MaskCount[ExcludeSet], 0);
    EXPECT_EQ(t.StartTimeLimit, PackDate(1980, 1, 1, 0, 0, 0));
    EXPECT_EQ(t.EndTimeLimit, PackDate(2099, 12, 31, 23, 59, 58));
    // The array is sized by OptionCount, so an option added later is expected to be 0 until its
    // value is listed here.
    const std::uint16_t options[OptionCount] = {1, 1, 0, 1, 1, 0,
                                                0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(t.Options, options, sizeof options), 0);
    EXPECT_EQ(t.RememberLastRun, 1);
  });

  IniReadDefaults();
  EXPECT_EQ(MainWindowRect.left, 60);
  EXPECT_EQ(MainWindowRect.top, 60);
  // Width and height put the far corner at 60 + 550 = 610 and 60 + 360 = 420, the rectangle that
  // DyadexSectionValues expects where MainWndSize is missing.
  EXPECT_EQ(MainWindowRect.right - MainWindowRect.left, 550);
  EXPECT_EQ(MainWindowRect.bottom - MainWindowRect.top, 360);
  EXPECT_EQ(MainWindowShow, SW_SHOWNORMAL);
  EXPECT_EQ(SeparatorDefault, 120);
  EXPECT_STREQ(DisplayFontDesc.lfFaceName, "Arial");
  EXPECT_EQ(DisplayFontDesc.lfHeight, -12);
  EXPECT_EQ(DisplayFontDesc.lfWeight, 400);
  EXPECT_EQ(DisplayFontDesc.lfPitchAndFamily, 34);
  EXPECT_NE(DisplayFont, nullptr);
  for (const auto& entry : RecentScripts) EXPECT_STREQ(entry, "");
  char windows[MAX_PATH];
  ASSERT_NE(GetWindowsDirectoryA(windows, sizeof windows), 0u);
  EXPECT_EQ(std::string(LogViewerPath),
            std::string(windows) + "\\notepad.exe");
  EXPECT_EQ(NoWin95Warning, 0);
  EXPECT_EQ(NoWinNTWarning, 0);
  EXPECT_FALSE(PathExists(IniFile)) << "reading made the file";
}

#endif

TEST_F(SettingsTest, NoMemoryForTheDefaultTaskEndsTheStart) {
  // Without a default task the read has to allocate a new one, and that first allocation is made
  // to fail.
  ASSERT_EQ(DeleteDefaultTask(nullptr), ResultOk);
  memory_testing::FailNthAllocation(1);
  EXPECT_EQ(IniReadTaskDefaults(nullptr), ResultFatal);
  // The injected failure is switched off before the second read below, which must succeed.
  memory_testing::FailNthAllocation(0);
  ASSERT_EQ(responder.Messages().size(), 1u);
  EXPECT_EQ(responder.Messages()[0].text,
            "Not enough memory to run.\rDyadex cannot continue.");
  EXPECT_EQ(responder.Messages()[0].style & MB_ICONMASK,
            static_cast<UINT>(MB_ICONSTOP));
  responder.Clear();
  // A failed attempt must leave nothing that blocks a later one; this also gives the test a
  // default task again before it ends.
  ASSERT_EQ(IniReadTaskDefaults(nullptr), ResultOk);
}

#ifdef _WIN32
TEST_F(SettingsTest, DyadexSectionValues) {
  struct Case {
    std::string keys;
    // Left, top, right, bottom. Fields missing at the end keep the default edges, so "10,20" gives
    // 10, 20, 610, 420 and not a moved window of the default size. A field that is present but
    // empty or not a number reads as 0, as in " 7 ,x,,9".
    WindowRect rect;
    int show, separator;
    std::string viewer;  // "": the Notepad path
    // Only the number 1 switches a warning off: 2, 12, -1 and "yes" all give 0, while " 1" with
    // its leading blank still counts.
    int win95, winNT;
  } cases[] = {
      {"MainWndSize=10,20,300,400\r\nShowMainWindow=3\r\nVertSepPos=-5\r\n",
       {10, 20, 300, 400}, 3, -5, "", 0, 0},
      {"MainWndSize=10,20\r\nShowMainWindow=0\r\n", {10, 20, 610, 420}, 0, 120,
       "", 0, 0},
      {"MainWndSize= 7 ,x,,9\r\n", {7, 0, 0, 9}, 1, 120, "", 0, 0},
      {"LogViewer=c:\\tools\\view.exe\r\nWin95NoWarn=1\r\nWinNTNoWarn=1\r\n",
       {60, 60, 610, 420}, 1, 120, "c:\\tools\\view.exe", 1, 1},
      {"LogViewer=view.exe\r\nWin95NoWarn=0\r\nWinNTNoWarn=2\r\n",
       {60, 60, 610, 420}, 1, 120, "", 0, 0},
      {"Win95NoWarn=-1\r\nWinNTNoWarn=12\r\n", {60, 60, 610, 420}, 1, 120, "",
       0, 0},
      {"Win95NoWarn=yes\r\nWinNTNoWarn= 1\r\n", {60, 60, 610, 420}, 1, 120, "",
       0, 1},
  };
  char windows[MAX_PATH];
  ASSERT_NE(GetWindowsDirectoryA(windows, sizeof windows), 0u);
  const std::string notepad = std::string(windows) + "\\notepad.exe";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Rewrite("[Dyadex]\r\n" + c.keys);
    // All rows share the same globals, so a key missing from a row must bring its default back:
    // the row after " 7 ,x,,9" expects 60, 60, 610, 420 again.
    IniReadDefaults();
    EXPECT_EQ(MainWindowRect.left, c.rect.left);
    EXPECT_EQ(MainWindowRect.top, c.rect.top);
    EXPECT_EQ(MainWindowRect.right, c.rect.right);
    EXPECT_EQ(MainWindowRect.bottom, c.rect.bottom);
    EXPECT_EQ(MainWindowShow, c.show);
    EXPECT_EQ(SeparatorDefault, c.separator);
    // A viewer named without a directory, as in the row with "LogViewer=view.exe", falls back to
    // Notepad just as a missing one does.
    EXPECT_EQ(LogViewerPath, c.viewer.empty() ? notepad : c.viewer);
    EXPECT_EQ(NoWin95Warning, c.win95);
    EXPECT_EQ(NoWinNTWarning, c.winNT);
  }
}

TEST_F(SettingsTest, FontText) {
  const char* standard = LoadText(IDS_DEFAULT_CURR_FONT);
  struct Case {
    const char* text;
    // Numbers not reached keep the standard font's values, but an empty one between commas becomes
    // 0: "1,,3" gives width 0. Text ending at the thirteenth number keeps Arial, while one more
    // comma sets an empty face name. Anything after the face name's own comma is dropped, and a
    // long name is cut to the 31 characters that fit beside the zero in lfFaceName.
    const char* formatted;  // FormatFontText of what was parsed
  } cases[] = {
      {"-16,8,900,900,700,1,1,1,2,3,4,5,34,Courier New,junk",
       "-16,8,900,900,700,1,1,1,2,3,4,5,34,Courier New"},
      {"-20,5", "-20,5,0,0,400,0,0,0,0,1,2,1,34,Arial"},
      {"", "-12,0,0,0,400,0,0,0,0,1,2,1,34,Arial"},
      {"1,,3", "1,0,3,0,400,0,0,0,0,1,2,1,34,Arial"},
      {"1,2,3,4,5,6,7,8,9,10,11,12,13", "1,2,3,4,5,6,7,8,9,10,11,12,13,Arial"},
      {"1,2,3,4,5,6,7,8,9,10,11,12,13,", "1,2,3,4,5,6,7,8,9,10,11,12,13,"},
      {"1,2,3,4,5,6,7,8,9,10,11,12,13,"
       "A face name far longer than the record holds",
       "1,2,3,4,5,6,7,8,9,10,11,12,13,A face name far longer than the"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    LOGFONTA font{};
    // ParseFontText changes only the fields its text reaches, so the record is first filled with
    // the standard font: "-20,5" then replaces height and width and leaves the weight at 400.
    ParseFontText(standard, &font);
    ASSERT_EQ(FontText(font), standard);
    ParseFontText(c.text, &font);
    EXPECT_EQ(FontText(font), c.formatted);
  }

  // The settings file's value over the standard font.
  Rewrite("[Dyadex]\r\nCurrFont=-15,0,0,0,700\r\n");
  IniReadDefaults();
  EXPECT_EQ(FontText(DisplayFontDesc), "-15,0,0,0,700,0,0,0,0,1,2,1,34,Arial");
}

TEST_F(SettingsTest, WrittenSectionReadsBack) {
  std::strcpy(RecentScripts[0], "c:\\s\\one.dyx");
  std::strcpy(RecentScripts[1], "c:\\s\\two.dyx");
  std::strcpy(LogViewerPath, "c:\\tools\\view.exe");
  MainWindowRect = {5, 6, 700, 500};
  MainWindowShow = SW_SHOWMAXIMIZED;
  SeparatorDefault = 201;
  NoWin95Warning = 1;
  NoWinNTWarning = 0;
  ParseFontText("-13,0,0,0,700,1,0,0,0,1,2,1,34,Courier New",
                &DisplayFontDesc);
  ASSERT_EQ(IniWriteDefaults(nullptr), ResultOk);

  // Wiped between writing and reading, so that these values can only match below if they came out
  // of the file.
  MainWindowRect = {};
  MainWindowShow = 0;
  SeparatorDefault = 0;
  NoWin95Warning = 0;
  std::memset(&DisplayFontDesc, 0, sizeof DisplayFontDesc);
  for (auto& entry : RecentScripts) entry[0] = '\0';
  IniReadDefaults();
  EXPECT_EQ(MainWindowRect.left, 5);
  EXPECT_EQ(MainWindowRect.bottom, 500);
  EXPECT_EQ(MainWindowShow, SW_SHOWMAXIMIZED);
  EXPECT_EQ(SeparatorDefault, 201);
  EXPECT_EQ(NoWin95Warning, 1);
  EXPECT_EQ(FontText(DisplayFontDesc),
            "-13,0,0,0,700,1,0,0,0,1,2,1,34,Courier New");
  EXPECT_STREQ(RecentScripts[0], "c:\\s\\one.dyx");
  EXPECT_STREQ(RecentScripts[1], "c:\\s\\two.dyx");
  EXPECT_STREQ(RecentScripts[2], "");
  EXPECT_STREQ(LogViewerPath, "c:\\tools\\view.exe");
  // FileList2 is absent because the third recent entry was empty when the section was written.
  EXPECT_EQ(Keys(IniFile, "Dyadex"),
            (std::vector<std::string>{"ShowMainWindow", "MainWndSize",
                                      "VertSepPos", "CurrFont", "FileList0",
                                      "FileList1", "LogViewer", "Win95NoWarn",
                                      "WinNTNoWarn"}));
}

TEST_F(SettingsTest, RecentScriptsUpToTheFirstEmptyOne) {
  std::string old = "[Dyadex]\r\n";
  for (int i = 0; i < RecentScriptCount; ++i)
    old += "FileList" + std::to_string(i) + "=c:\\old\\s" + std::to_string(i) +
           ".dyx\r\n";
  // The file starts with every FileList key filled. Only entries 0 to 3 are set below and SetUp
  // emptied the others, so writing stops at entry 4 and the old keys from there on must survive.
  Rewrite(old);
  for (int i = 0; i < 4; ++i)
    std::snprintf(RecentScripts[i], sizeof RecentScripts[i],
                  "c:\\new\\n%d.dyx", i);
  ASSERT_EQ(IniWriteDefaults(nullptr), ResultOk);
  for (int i = 0; i < RecentScriptCount; ++i) {
    std::string expected = i < 4 ? "c:\\new\\n" + std::to_string(i) + ".dyx"
                                 : "c:\\old\\s" + std::to_string(i) + ".dyx";
    EXPECT_EQ(Read(IniFile, "Dyadex", "FileList" + std::to_string(i)),
              expected);
  }
}

#endif

TEST_F(SettingsTest, DefaultsSectionIsReplacedWhole) {
  WithTask(DefaultTask, [](TaskRecord& t) {
    std::strcpy(t.TaskName, "Standard");
    std::strcpy(t.RecDir1, "c:\\work");
    std::strcpy(t.RecDir2, "a:\\");
    // Each pair is a directory mask and a file mask, joined by '|' in the file: {"*", "*.DOC"}
    // becomes "*|*.DOC".
    SetMasks(t, IncludeSet, {{"*", "*.DOC"}, {"LETTERS", "*.TXT"},
                             {"*", "*.XLS"}});
    SetMasks(t, ExcludeSet, {{"*", "*.BAK"}});
    t.StartTimeLimit = PackDate(1995, 2, 3, 4, 5, 6);
    t.Options[VerifyUpdates] = 1;
  });
  ASSERT_EQ(IniWriteTaskDefaults(nullptr), ResultOk);
  EXPECT_EQ(Keys(IniFile, "Defaults"),
            (std::vector<std::string>{
                "TaskName", "RecDir1", "RecDir2", "IncludeMask0",
                "IncludeMask1", "IncludeMask2", "ExcludeMask0",
                "StartTimeLimit", "EndTimeLimit", "OptionsFlags"}));

  // The user deletes the second include mask.
  WithTask(DefaultTask, [](TaskRecord& t) {
    MaskStruct* first = nullptr;
    ASSERT_EQ(LockGlobalMemory(nullptr, "test", t.MaskList[IncludeSet], &first),
              ResultOk);
    // The handle is copied out while the first record is still locked; the pointer to that record
    // is not to be used after the unlock.
    MemHandle second = first->NextMask;
    UnlockGlobalMemory(nullptr, "test", t.MaskList[IncludeSet]);
    ASSERT_EQ(DeleteMaskStruct(nullptr, &t, IncludeSet, second), ResultOk);
    // The count is set to match the two masks left in the list, as the record carries both.
    t.MaskCount[IncludeSet] = 2;
  });
  ASSERT_EQ(IniWriteTaskDefaults(nullptr), ResultOk);
  // The remaining masks are numbered afresh: "*.XLS" moves from IncludeMask2 to IncludeMask1. Were
  // the old IncludeMask2 key left behind, the next read would bring in a third mask.
  EXPECT_EQ(Keys(IniFile, "Defaults"),
            (std::vector<std::string>{"TaskName", "RecDir1", "RecDir2",
                                      "IncludeMask0", "IncludeMask1",
                                      "ExcludeMask0", "StartTimeLimit",
                                      "EndTimeLimit", "OptionsFlags"}));

  ReadTaskDefaultsAgain();
  EXPECT_TRUE(MessagesAre(responder.Messages(), {}));
  WithTask(DefaultTask, [](TaskRecord& t) {
    EXPECT_STREQ(t.TaskName, "Standard");
    EXPECT_STREQ(t.RecDir1, "c:\\work");
    EXPECT_STREQ(t.RecDir2, "a:\\");
    EXPECT_EQ(MaskTexts(t, IncludeSet),
              (std::vector<std::string>{"*|*.DOC", "*|*.XLS"}));
    EXPECT_EQ(t.MaskCount[IncludeSet], 2);
    EXPECT_EQ(MaskTexts(t, ExcludeSet), std::vector<std::string>{"*|*.BAK"});
    EXPECT_EQ(t.StartTimeLimit, PackDate(1995, 2, 3, 4, 5, 6));
    EXPECT_EQ(t.Options[VerifyUpdates], 1);
    // Not touched above, so it shows that changing one flag leaves another at its default through
    // writing and reading.
    EXPECT_EQ(t.Options[ConfirmCopies], 1);
  });
}

// Written only when off, since a missing key reads as on; new tasks take
// it from the defaults either way.
TEST_F(SettingsTest, RememberLastRunOfTheDefaultsReachesNewTasks) {
  for (const std::uint16_t remember : {0, 1}) {
    SCOPED_TRACE(remember);
    WithTask(DefaultTask, [&](TaskRecord& t) { t.RememberLastRun = remember; });
    ASSERT_EQ(IniWriteTaskDefaults(nullptr), ResultOk);
    EXPECT_EQ(PlatformReadProfile("Defaults", "RememberLastRun", "<none>", IniFile),
              remember ? "<none>" : "0");
    // Memory now holds the opposite of what was written. For 0 the file says "0" and memory 1, and
    // the read must give 0; for 1 the key is absent and memory holds 0, and the read must give 1.
    WithTask(DefaultTask, [&](TaskRecord& t) { t.RememberLastRun = !remember; });
    ReadTaskDefaultsAgain();
    AddTaskRequest request{};
    std::strcpy(request.TaskName, "New");
    request.FromDefaults = 1;
    MemHandle added = 0;
    ASSERT_EQ(AddTask(nullptr, &request, &added), ResultOk);
    WithTask(added, [&](TaskRecord& t) { EXPECT_EQ(t.RememberLastRun, remember); });
    // Removed so that the second round starts with the same tasks as the first.
    ASSERT_EQ(DeleteTask(nullptr, added), ResultOk);
  }
}

TEST_F(SettingsTest, DefaultsThatCannotBeWrittenAreReported) {
  // The directory NODIR is never made, so the file cannot be created there.
  std::snprintf(IniFile, sizeof IniFile, "%s\\NODIR\\DYADEX.INI", dir.c_str());
  EXPECT_EQ(IniWriteTaskDefaults(nullptr), ResultDriveError);
  ASSERT_TRUE(MessagesAre(responder.Messages(), {IDS_ERR_CANT_WRITE}));
  EXPECT_NE(responder.Messages()[0].text.find("INI"), std::string::npos);
  EXPECT_EQ(responder.Messages()[0].style & MB_ICONMASK, MB_ICONEXCLAMATION);
}

TEST_F(SettingsTest, BadValuesInDefaultsAreReported) {
  // Three values are refused, reported in this order: "work" is no full directory, "*" lacks the
  // '|' between its two masks, and February has no 31st. The empty task name and the two TaskWnd
  // keys bring no message.
  Rewrite("[Defaults]\r\nTaskName=\r\nRecDir1=work\r\nRecDir2=c:\\b\r\n"
          "IncludeMask0=*|*.DOC\r\nIncludeMask1=*\r\n"
          "StartTimeLimit=31-Feb-1995 10:00:00\r\n"
          "TaskWndSize=1,2,3,4\r\nTaskWndState=3\r\n");
  ReadTaskDefaultsAgain();
  EXPECT_TRUE(MessagesAre(responder.Messages(),
                          {IDS_ERR_DIR_FORMAT, IDS_ERR_SCRIPT_MASK,
                           IDS_ERR_SCRIPT_DATE}));
  WithTask(DefaultTask, [](TaskRecord& t) {
    // A refused or empty value costs only itself: the name and the start time fall back to their
    // defaults, and the valid first mask stays though the second is dropped.
    EXPECT_STREQ(t.TaskName, LoadText(IDS_DEFAULT_TASK_NAME));
    EXPECT_EQ(MaskTexts(t, IncludeSet), std::vector<std::string>{"*|*.DOC"});
    EXPECT_EQ(t.StartTimeLimit, PackDate(1980, 1, 1, 0, 0, 0));
  });
  // A task made from them, as the program's start makes the first one,
  // must not run on the refused base either.
  ASSERT_EQ(DeleteRootTask(nullptr), ResultOk);
  ASSERT_EQ(CreateRootTask(nullptr), ResultOk);
  WithTask(RootTask, [](TaskRecord& t) {
    // The refused text stays in the new task as it was written; the disabled flag is what holds
    // the task back.
    EXPECT_STREQ(t.RecDir1, "work");
    EXPECT_EQ(t.TaskDisabled, 1);
  });
}

// The program's own places, against the platform's answers.
#ifdef _WIN32
TEST_F(SettingsTest, ProgramPaths) {
  // This replaces the scratch path in IniFile by one in the program's own directory, so nothing
  // after it in this test should write settings.
  SetProgramPaths();
  char module[MAX_PATH];
  ASSERT_NE(GetModuleFileNameA(nullptr, module, sizeof module), 0u);
  char shortModule[MAX_PATH];
  ASSERT_NE(GetShortPathNameA(module, shortModule, sizeof shortModule), 0u);
  std::string expected = shortModule;
  // Cuts the file name off the short path before lowering the case: "C:\APPS\X.EXE" gives
  // "c:\apps". The file names added below keep their capitals, as the directory alone is lowered.
  expected.erase(expected.rfind('\\'));
  CharLowerA(expected.data());
  EXPECT_EQ(ProgramDir, expected);
  EXPECT_STREQ(ScriptDir, ProgramDir);
  EXPECT_STREQ(LogBrowseDir, ProgramDir);
  EXPECT_EQ(IniFile, expected + "\\DYADEX.INI");
  EXPECT_EQ(HelpFile, expected + "\\DYADEX16.HLP");
  EXPECT_STREQ(CurrentScript, "");
  EXPECT_STREQ(LogSettings.LogFileName, "");

  char current[MAX_PATH];
  ASSERT_NE(GetCurrentDirectoryA(sizeof current, current), 0u);
  char shortCurrent[MAX_PATH];
  ASSERT_NE(GetShortPathNameA(current, shortCurrent, sizeof shortCurrent), 0u);
  CharLowerA(shortCurrent);
  EXPECT_STREQ(StartupDir, shortCurrent);
}

#endif

}  // namespace
