/*
 * Tests that a task set saved to a script file loads back unchanged, and that older, damaged or
 * incomplete scripts give the expected result, settings and messages. Tests write a script, either
 * through the save under test or as literal text, load it, and compare snapshots of the task
 * records, the shared counters and flags, and the messages the fixture's responder collected.
 * Tasks, log settings and the modified flag are globals, so loops over cases call Reset before
 * each load, and injected faults are cleared before a test does its own file work. The last part
 * repeats the round trip on real MDI windows to check placement and focus.
 */
#include "script/scriptfile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "resources/resource.h"
#include "script/taskfixture.h"
#include "services/filesystem.h"
#include "services/namecase.h"
#include "services/profile.h"

namespace {

// What a task holds that a script keeps.
struct TaskSnapshot {
  std::string name, dir1, dir2;
  std::vector<std::string> include, exclude;
  // The counters stored in the record, kept beside the lists so that a counter that disagrees with
  // its list shows up in a comparison.
  int includeCount = 0, excludeCount = 0;
  PackedDateTime start = 0, end = 0;
  // One '0' or '1' for each option, in index order, which is also the form that OptionsFlags has
  // in a script.
  std::string options;
  int disabled = 0;
  int remember = 0;
  // Compares member by member, so a new field takes part at once, but Snapshot must fill it or it
  // compares equal by default.
  bool operator==(const TaskSnapshot&) const = default;
};

// GoogleTest finds this operator when a comparison fails and prints readable tasks in place of raw
// bytes.
std::ostream& operator<<(std::ostream& out, const TaskSnapshot& t) {
  out << "{" << t.name << ", " << t.dir1 << ", " << t.dir2 << ", inc";
  for (const auto& m : t.include) out << " " << m;
  out << " (" << t.includeCount << "), exc";
  for (const auto& m : t.exclude) out << " " << m;
  return out << " (" << t.excludeCount << "), " << DateText(t.start) << " - "
             << DateText(t.end) << ", " << t.options << ", disabled "
             << t.disabled << ", remember " << t.remember << "}";
}

// Copies the values out of the record, so a snapshot taken before Reset can still be compared
// after its task is gone.
TaskSnapshot Snapshot(MemHandle handle) {
  TaskSnapshot s;
  WithTask(handle, [&](TaskRecord& t) {
    s.name = t.TaskName;
    s.dir1 = t.RecDir1;
    s.dir2 = t.RecDir2;
    s.include = MaskTexts(t, IncludeSet);
    s.exclude = MaskTexts(t, ExcludeSet);
    s.includeCount = t.MaskCount[IncludeSet];
    s.excludeCount = t.MaskCount[ExcludeSet];
    s.start = t.StartTimeLimit;
    s.end = t.EndTimeLimit;
    for (int j = 0; j < OptionCount; ++j) s.options += t.Options[j] ? '1' : '0';
    s.disabled = t.TaskDisabled;
    s.remember = t.RememberLastRun;
  });
  return s;
}

// The snapshots follow the order of TaskHandles; the tests rely on that being the order of the
// [Task n] sections, with index 0 for Task 1.
std::vector<TaskSnapshot> AllTasks() {
  std::vector<TaskSnapshot> all;
  for (MemHandle h : TaskHandles()) all.push_back(Snapshot(h));
  return all;
}

// The string needs at least OptionCount characters, because the loop does not look for its end.
// Any character but '1' clears the option: "01010101010" sets the odd indices.
void SetOptions(TaskRecord& t, const char* flags) {
  for (int j = 0; j < OptionCount; ++j) t.Options[j] = flags[j] == '1';
}

std::string Read(const std::string& file, const std::string& section,
                 const std::string& key) {
  char value[512];
  ReadProfileText(section.c_str(), key.c_str(), "<none>", value, sizeof value,
                  file.c_str());
  return value;
}

class ScriptFileTest : public TaskListFixture {
 protected:
  // Clears the faults first, so that one still armed when a test stopped early cannot hit the
  // clean-up or the next test.
  void TearDown() override {
    filesystem_testing::ClearFaults();
    TaskListFixture::TearDown();
  }

  // Adds a task that starts from the default task's settings. The check is an EXPECT because an
  // ASSERT cannot be used in a function that returns a value; the name must fit the record's
  // TaskName.
  MemHandle AddNamedTask(const char* name) {
    AddTaskRequest request{};
    std::strcpy(request.TaskName, name);
    request.FromDefaults = 1;
    MemHandle handle = 0;
    EXPECT_EQ(AddTask(nullptr, &request, &handle), ResultOk);
    return handle;
  }

  // Three tasks of different settings, the second one's window active.
  void MakeThreeTasks() {
    // The order of creation fixes the section numbers: the root task becomes Task 1, "Second" Task
    // 2 and "Third" Task 3.
    std::vector<MemHandle> tasks = {RootTask, AddNamedTask("Second"),
                                    AddNamedTask("Third")};
    WithTask(tasks[0], [](TaskRecord& t) {
      std::strcpy(t.TaskName, "Docs");
      std::strcpy(t.RecDir1, "c:\\docs");
      std::strcpy(t.RecDir2, "d:\\backup\\docs");
      // Each pair is a directory mask and a file mask. The script and MaskTexts join them with a
      // bar, so {"*", "*.DOC"} becomes "*|*.DOC".
      SetMasks(t, IncludeSet, {{"*", "*.DOC"}, {"LETTERS", "*.TXT"},
                               {"*", "README"}});
      SetMasks(t, ExcludeSet, {{"TMP\\*", "*"}, {"*", "*.BAK"}});
      t.StartTimeLimit = PackDate(1994, 3, 1, 12, 0, 0);
      t.EndTimeLimit = PackDate(2001, 12, 31, 18, 30, 10);
      // This pattern and the second task's are exact opposites, so options that slip by one place
      // or move to the wrong task change the snapshot.
      SetOptions(t, "10101010101");
    });
    WithTask(tasks[1], [](TaskRecord& t) {
      std::strcpy(t.RecDir1, "a:\\");
      std::strcpy(t.RecDir2, "e:\\x.y\\z");
      SetMasks(t, IncludeSet, {{"SRC\\*", "*.C"}});
      // An empty set must come back empty, although an include set without keys would be filled
      // with a mask.
      SetMasks(t, ExcludeSet, {});
      SetOptions(t, "01010101010");
    });
    WithTask(tasks[2], [](TaskRecord& t) {
      std::strcpy(t.RecDir1, "c:\\a");
      std::strcpy(t.RecDir2, "c:\\b");
      SetMasks(t, IncludeSet, {{"*", "*"}});
      SetMasks(t, ExcludeSet, {{"*", "~*.*"}});
      // These limits equal the ones a new task has by default, while the first task's limits
      // differ at both ends.
      t.StartTimeLimit = PackDate(1980, 1, 1, 0, 0, 0);
      t.EndTimeLimit = PackDate(2099, 12, 31, 23, 59, 58);
      SetOptions(t, "11111111111");
    });
    WithTask(tasks[1], [&](TaskRecord& t) { windows.active = t.TaskWnd; });
  }

  // Takes the two steps of a full load: the version check, which may ask a question, and then the
  // loader for the major version it found. A refused or unreadable script returns the check's
  // result and no loader runs.
  Result Load(const std::string& path) {
    ScriptVersion version = CheckScriptVersion(nullptr, path.c_str());
    if (version.result != ResultOk) return version.result;
    return ScriptLoaders(version.major)(nullptr, path.c_str());
  }

  // Brings the set back to the root task alone and forgets earlier messages. The root task is
  // reused by the next load, so a loader has to overwrite what the previous case left in it. A
  // failed ASSERT here ends this function but not the calling test.
  void Reset() {
    ASSERT_EQ(DeleteTasksBelowRoot(nullptr), ResultOk);
    // The active window may belong to a task that was just deleted.
    windows.active = nullptr;
    responder.Clear();
  }

  // A version-two script of the given task sections after a [Dyadex]
  // section with Version=2.00.16.
  std::string WriteScript(const std::string& name, const std::string& tasks,
                          const std::string& head = "Version=2.00.16\r\n") {
    // The head is followed directly by the tasks, so it has to end with a line break. A second
    // call with the same name replaces the file, which the loops over cases rely on.
    std::string path = PathOf(name);
    EXPECT_TRUE(WriteFileText(path, "[Dyadex]\r\n" + head + tasks));
    return path;
  }

  // Puts two valid, separate directories before the body, because a missing one raises a message
  // of its own and would upset the checks on messages.
  std::string SectionOf(const std::string& body, const char* dirs =
                            "RecDir1=c:\\one\r\nRecDir2=c:\\two\r\n") {
    return std::string(dirs) + body;
  }
};

TEST_F(ScriptFileTest, SavedTaskSetReadsBackTheSame) {
  MakeThreeTasks();
  std::vector<TaskSnapshot> saved = AllTasks();
  std::string path = PathOf("SET.DYX");
  ASSERT_EQ(SaveScriptFile(nullptr, path.c_str()), ResultOk);
  EXPECT_TRUE(MessagesAre(responder.Messages(), {}));

  // The file is looked at through the profile reader before it is loaded; a mistake made alike by
  // save and load would cancel out in the round trip alone.
  EXPECT_EQ(Read(path, "Dyadex", "Version"), "2.00.16");
  // The focus is stored as a task number counted from 1, so the active second task gives 2.
  EXPECT_EQ(Read(path, "Dyadex", "HasFocus"), "2");
  EXPECT_EQ(Read(path, "Task 3", "TaskName"), "Third");
  // The sections end with the last task; nothing is written for a fourth.
  EXPECT_EQ(Read(path, "Task 4", "TaskName"), "<none>");
  EXPECT_EQ(Read(path, "Task 1", "IncludeMask0"), "*|*.DOC");
  EXPECT_EQ(Read(path, "Task 1", "EndTimeLimit"), "31-Dec-2001 18:30:10");

  Reset();
  ASSERT_EQ(Load(path), ResultOk);
  EXPECT_TRUE(MessagesAre(responder.Messages(), {}));
  // Order, names, masks, limits and options are compared at once, the root task included.
  EXPECT_EQ(AllTasks(), saved);
  EXPECT_EQ(TaskCount, 3);
}

TEST_F(ScriptFileTest, VersionQuestions) {
  // Versions 2.00 and 2.00.16 pass in silence, while 2.01 and 3.00 count as newer, 1.x as version
  // one and 0.90 as older, each with its own question. No turns the script down with ResultCancel.
  // A missing or negative version is an error and asks nothing.
  struct Case {
    const char* version;  // nullptr: no Version key
    int answer;
    Result result;
    int message;  // 0: no question
  } cases[] = {
      {"2.00.16", 0, ResultOk, 0},
      {"2.00", 0, ResultOk, 0},
      {"2.01", IDYES, ResultOk, IDS_ASK_NEWER_SCRIPT},
      {"2.01", IDNO, ResultCancel, IDS_ASK_NEWER_SCRIPT},
      {"3.00", IDYES, ResultOk, IDS_ASK_NEWER_SCRIPT},
      {"1.00", IDYES, ResultOk, IDS_ASK_VERSION_ONE_SCRIPT},
      {"1.50", IDNO, ResultCancel, IDS_ASK_VERSION_ONE_SCRIPT},
      {"0.90", IDYES, ResultOk, IDS_ASK_OLDER_SCRIPT},
      {nullptr, 0, ResultBadScript, IDS_ERR_BAD_SCRIPT},
      {"-2.00", 0, ResultBadScript, IDS_ERR_BAD_SCRIPT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version ? c.version : "no Version key");
    // Without a version the section still gets another key, so what is tested is a missing key and
    // not an empty section.
    std::string head = c.version ? std::string("Version=") + c.version + "\r\n"
                                 : "LogFileOn=0\r\n";
    std::string path = WriteScript("V.DYX", "", head);
    responder.Clear();
    // An answer is queued just for the cases that expect a question.
    if (c.answer != 0) responder.Answer(c.answer);
    ScriptVersion version = CheckScriptVersion(nullptr, path.c_str());
    EXPECT_EQ(version.result, c.result);
    if (c.result == ResultOk) {
      // The first character is enough, as the accepted versions in the table have one digit before
      // the point: "2.01" gives 2 and "0.90" gives 0. Major 0 and 3 go to the version two loader;
      // 1 alone has its own.
      EXPECT_EQ(version.major, c.version[0] - '0');
      EXPECT_EQ(ScriptLoaders(version.major),
                version.major == 1 ? &LoadVersionOneScript
                                   : &LoadVersionTwoScript);
    }
    if (c.message == 0) {
      EXPECT_TRUE(MessagesAre(responder.Messages(), {}));
    } else {
      EXPECT_TRUE(MessagesAre(responder.Messages(), {c.message}));
    }
  }
}

// A file that does not exist has its own result and message, different from those for a file
// without a version.
TEST_F(ScriptFileTest, MissingScriptIsReported) {
  responder.Clear();
  ScriptVersion version =
      CheckScriptVersion(nullptr, PathOf("ABSENT.DYX").c_str());
  EXPECT_EQ(version.result, ResultNoScript);
  EXPECT_TRUE(MessagesAre(responder.Messages(), {IDS_ERR_NO_SCRIPT}));
}

TEST_F(ScriptFileTest, MaskSetsOfASection) {
  struct Case {
    const char* name;
    std::string keys;
    std::vector<std::string> include, exclude;
    int rejected;
  } cases[] = {
      {"invalid mask between two valid ones",
       "IncludeMask0=*|*.DOC\r\nIncludeMask1=*|BAD<NAME\r\n"
       "IncludeMask2=*|*.TXT\r\n",
       {"*|*.DOC", "*|*.TXT"}, {}, 1},
      {"no mask keys", "", {"*|*"}, {}, 0},
      {"gap in the numbers ends the set",
       "ExcludeMask0=*|*.BAK\r\nExcludeMask2=*|*.OLD\r\n", {"*|*"},
       {"*|*.BAK"}, 0},
      {"include numbers from 1: *|* stands in for 0",
       "IncludeMask1=*|*.DOC\r\n", {"*|*", "*|*.DOC"}, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    std::string path = WriteScript("M.DYX", "[Task 1]\r\n" + SectionOf(c.keys));
    // Calls the loader directly, as the version check is not part of this test.
    ASSERT_EQ(LoadVersionTwoScript(nullptr, path.c_str()), ResultOk);
    TaskSnapshot t = Snapshot(RootTask);
    EXPECT_EQ(t.include, c.include);
    EXPECT_EQ(t.includeCount, static_cast<int>(c.include.size()));
    EXPECT_EQ(t.exclude, c.exclude);
    EXPECT_EQ(t.excludeCount, static_cast<int>(c.exclude.size()));
    // Parentheses build a list of c.rejected equal messages, an empty one for 0; braces would make
    // a list of two numbers instead.
    EXPECT_TRUE(MessagesAre(responder.Messages(),
                            std::vector<int>(c.rejected, IDS_ERR_SCRIPT_MASK)));
  }
}

TEST_F(ScriptFileTest, OptionsFlags) {
  // The value must have exactly 11 characters; at 10, 12 or none, or without the key, the default
  // 11011000000 applies as a whole. At the right length any character but '1' counts as 0, so "2x1
  // 1000001" becomes 00101000001.
  struct Case {
    const char* value;  // nullptr: no key
    const char* options;
  } cases[] = {
      {"00100111111", "00100111111"},
      {"0010011111", "11011000000"},
      {"001001111110", "11011000000"},
      {"", "11011000000"},
      {nullptr, "11011000000"},
      {"2x1 1000001", "00101000001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "no key");
    // The root task still holds the options of the case before. The first case leaves 00100111111,
    // so a loader that skipped a bad value would be caught by the second.
    Reset();
    std::string keys = c.value ? std::string("OptionsFlags=") + c.value + "\r\n"
                               : "";
    std::string path = WriteScript("O.DYX", "[Task 1]\r\n" + SectionOf(keys));
    ASSERT_EQ(LoadVersionTwoScript(nullptr, path.c_str()), ResultOk);
    EXPECT_EQ(Snapshot(RootTask).options, c.options);
  }
}

TEST_F(ScriptFileTest, VersionOneScriptFillsTheFirstTask) {
  // A version one script keeps its single task in the [Dyadex] section and lists its masks with
  // commas. Each listed mask gets * as its directory, and the absent end limit becomes the latest
  // date.
  std::string path = PathOf("OLD.DYX");
  ASSERT_TRUE(WriteFileText(path,
                            "[Dyadex]\r\nVersion=1.00\r\nRecDir1=C:\\WORK\r\n"
                            "RecDir2=a:\\\r\nIncludeMasks=*.DOC,*.TXT\r\n"
                            "ExcludeMasks=~*.*\r\n"
                            "StartTimeLimit=01-Mar-1994 12:00:00\r\n"
                            "ConfirmCopies=0\r\nOverWriteROs=1\r\n"
                            "UpdateDir2=5\r\nCreateNewSubs=1\r\n"));
  // Queued ahead of Load, because the version check asks before the loader runs.
  responder.Answer(IDYES);
  ASSERT_EQ(Load(path), ResultOk);
  EXPECT_TRUE(MessagesAre(responder.Messages(), {IDS_ASK_VERSION_ONE_SCRIPT}));
  TaskSnapshot t = Snapshot(RootTask);
  EXPECT_EQ(t.dir1, "C:\\WORK");
  EXPECT_EQ(t.dir2, "a:\\");
  EXPECT_EQ(t.include, (std::vector<std::string>{"*|*.DOC", "*|*.TXT"}));
  EXPECT_EQ(t.exclude, std::vector<std::string>{"*|~*.*"});
  EXPECT_EQ(t.start, PackDate(1994, 3, 1, 12, 0, 0));
  // For the options below, start from 11011000000 and count places from 0: the two keys whose
  // value is not 1 clear places 0 and 4, and the two with value 1 set places 2 and 6. That gives
  // 01110010000.
  EXPECT_EQ(t.end, PackDate(2099, 12, 31, 23, 59, 58));
  // Absent keys take the pattern 11011000000; 5 is not 1.
  EXPECT_EQ(t.options, "01110010000");
  EXPECT_EQ(TaskCount, 1);
}

// A save that fails at any point leaves the old script as it was and no
// temporary file behind.
TEST_F(ScriptFileTest, FailedSaveKeepsTheOldScript) {
  MakeThreeTasks();
  std::string path = PathOf("KEEP.DYX");
  // Differs from the set in memory, so even a partly written new script would be noticed.
  const std::string old = "[Dyadex]\r\nVersion=2.00.16\r\n[Task 1]\r\n"
                          "TaskName=Old\r\n";
  struct Case {
    FsCall kind;
    // Counts calls of that kind from 1. Write 1 fails at the very start, while 9 and 30 fail with
    // part of the new script already written.
    unsigned nth;
  } cases[] = {
      {FsCall::Create, 1}, {FsCall::Write, 1}, {FsCall::Write, 2},
      {FsCall::Write, 9},  {FsCall::Write, 30}, {FsCall::Close, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.kind) << " #"
                                    << c.nth);
    // Each case starts from the old script, so damage done by one case cannot carry over into the
    // next.
    ASSERT_TRUE(WriteFileText(path, old));
    responder.Clear();
    // A failed save must leave this at 1, since the changes are still not on disk.
    ScriptModified = 1;
    filesystem_testing::FailNthCall(c.kind, c.nth, 29);  // write fault
    EXPECT_EQ(SaveScriptFile(nullptr, path.c_str()), ResultDriveError);
    // The checks that follow read files themselves and must not run into the fault.
    filesystem_testing::ClearFaults();
    EXPECT_EQ(ReadFileText(path), old);
    EXPECT_EQ(ScriptModified, 1);
    // An ASSERT, because the next check reads the first message and needs it to be there.
    ASSERT_TRUE(MessagesAre(responder.Messages(), {IDS_ERR_CANT_WRITE}));
    EXPECT_NE(responder.Messages()[0].text.find(LoadText(IDS_FILE_KIND_SCRIPT)),
              std::string::npos);
    Tree left;
    ASSERT_TRUE(ReadTree(dir, &left));
    // With the script as the one entry in the directory, no temporary file can have stayed behind.
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].path, "KEEP.DYX");
  }
  // A read-only script is not replaced either.
  ASSERT_TRUE(DiskSetAttr(path, AttrReadOnly));
  responder.Clear();
  EXPECT_EQ(SaveScriptFile(nullptr, path.c_str()), ResultDriveError);
  EXPECT_EQ(ReadFileText(path), old);
  EXPECT_TRUE(MessagesAre(responder.Messages(), {IDS_ERR_CANT_WRITE}));
  // Removes the attribute again, or the last save would be refused as well.
  ASSERT_TRUE(DiskSetAttr(path, 0));

  // The same set saves once the disk behaves.
  responder.Clear();
  EXPECT_EQ(SaveScriptFile(nullptr, path.c_str()), ResultOk);
  EXPECT_EQ(Read(path, "Task 3", "TaskName"), "Third");
}

TEST_F(ScriptFileTest, TaskNamedMinusOneIsATask) {
  // A name of "-1" is ordinary text and must not end the list or count as a missing name. The
  // sections are read by number up to the first gap, so Task 5 is not reached when there is no
  // Task 4.
  std::string path = WriteScript(
      "N.DYX", "[Task 1]\r\nTaskName=A\r\n[Task 2]\r\nTaskName=-1\r\n"
               "[Task 3]\r\nTaskName=B\r\n[Task 5]\r\nTaskName=C\r\n");
  ASSERT_EQ(LoadVersionTwoScript(nullptr, path.c_str()), ResultOk);
  // Just the names are compared, since these sections give no directories and messages about that
  // are not the subject here.
  std::vector<std::string> names;
  for (const TaskSnapshot& t : AllTasks()) names.push_back(t.name);
  EXPECT_EQ(names, (std::vector<std::string>{"A", "-1", "B"}));

  // Saved and read again, the name survives.
  ASSERT_EQ(SaveScriptFile(nullptr, path.c_str()), ResultOk);
  Reset();
  ASSERT_EQ(LoadVersionTwoScript(nullptr, path.c_str()), ResultOk);
  EXPECT_EQ(TaskCount, 3);
  EXPECT_EQ(Snapshot(TaskHandles()[1]).name, "-1");
}

TEST_F(ScriptFileTest, TasksBeyondTheLimitAreToldOnceAndTheRestStays) {
  std::string path = WriteScript(
      "MANY.DYX", "[Task 1]\r\n" + SectionOf("TaskName=A\r\n") +
                      "[Task 2]\r\n" + SectionOf("TaskName=B\r\n") +
                      "[Task 3]\r\n" + SectionOf("TaskName=C\r\n"));
  const std::uint16_t saved = TaskCount;
  // Pretends that the list is full, so that adding is refused without creating that many tasks.
  // The first section goes into the root task and needs no new one.
  TaskCount = MaxTaskCount;
  const Result loaded = LoadVersionTwoScript(nullptr, path.c_str());
  // Restored before anything else looks at the list, because the counter has to match the tasks
  // that really exist.
  TaskCount = saved;
  EXPECT_EQ(loaded, ResultOk);
  std::vector<std::string> names;
  for (const TaskSnapshot& t : AllTasks()) names.push_back(t.name);
  EXPECT_EQ(names, (std::vector<std::string>{"A"}));
  // Two sections, B and C, find no room, yet there is one message. The load still succeeds with
  // the task that fitted.
  ASSERT_EQ(responder.Messages().size(), 1u);
  EXPECT_EQ(responder.Messages()[0].text,
            "Cannot add new task. Too many tasks!");
  // Masking leaves the icon bits alone: this is shown as information and not as an error.
  EXPECT_EQ(responder.Messages()[0].style & MB_ICONMASK,
            UINT(MB_ICONINFORMATION));
}

TEST_F(ScriptFileTest, FirstTaskWithoutNameIsTheDefaultTask) {
  // Covers a section without the name key, one with an empty name, and a script with no task
  // section at all.
  for (const char* section : {"[Task 1]\r\nRecDir1=c:\\x\r\n",
                              "[Task 1]\r\nTaskName=\r\n", ""}) {
    SCOPED_TRACE(section);
    Reset();
    // A different name beforehand proves that the default name is set by the load and is not left
    // over.
    WithTask(RootTask, [](TaskRecord& t) { std::strcpy(t.TaskName, "Else"); });
    std::string path = WriteScript("D.DYX", section);
    ASSERT_EQ(LoadVersionTwoScript(nullptr, path.c_str()), ResultOk);
    EXPECT_EQ(Snapshot(RootTask).name, LoadText(IDS_DEFAULT_TASK_NAME));
    EXPECT_EQ(TaskCount, 1);
  }
}

TEST_F(ScriptFileTest, BadBaseDirectoriesDisableTheTask) {
  // Grows by a backslash and eight letters at a time until it is longer than MaxBaseDir. Each part
  // is short, so the total length is what makes it invalid.
  std::string longDir = "c:";
  while (longDir.size() <= static_cast<std::size_t>(MaxBaseDir))
    longDir += "\\" + std::string(8, 'a');
  ASSERT_GT(longDir.size(), static_cast<std::size_t>(MaxBaseDir));
  struct Case {
    std::string keys;
    // Which of the two directories is at fault. For overlapping directories the number is 2, but
    // there it merely marks the task as disabled.
    int number;  // 0: both valid
    std::string dir1, dir2;
    // A row that gives no message expects the one for a malformed directory. Overlap is judged by
    // whole path parts without regard to case: c:\ONE\sub lies inside c:\one, whereas c:\onetwo
    // does not.
    int message = IDS_ERR_DIR_FORMAT;
  } cases[] = {
      {"RecDir1=data\r\nRecDir2=c:\\two\r\n", 1, "data", "c:\\two"},
      {"RecDir1=c:\\one\r\nRecDir2=\r\n", 2, "c:\\one", ""},
      {"RecDir1=" + longDir + "\r\nRecDir2=c:\\two\r\n", 1, "", "c:\\two"},
      {"RecDir1=c:\\one.\r\nRecDir2=c:\\two\r\n", 1, "c:\\one.", "c:\\two"},
      {"RecDir1=Z:\\tmp\\My Documents\r\nRecDir2=c:\\two\r\n", 0,
       "Z:\\tmp\\My Documents", "c:\\two"},
      {"RecDir1=C:\\ONE\r\nRecDir2=c:\\two\r\n", 0, "C:\\ONE", "c:\\two"},
      {"RecDir1=c:\\one\\\r\nRecDir2=D:\\\r\n", 0, "c:\\one", "D:\\"},
      // A missing key is an empty value, never a directory nobody chose.
      {"RecDir2=c:\\two\r\n", 1, "", "c:\\two", IDS_ERR_DIR_EMPTY},
      {"RecDir1=c:\\one\r\n", 2, "c:\\one", "", IDS_ERR_DIR_EMPTY},
      // One inside the other, or the same directory under another case.
      {"RecDir1=c:\\one\r\nRecDir2=C:\\\r\n", 2, "c:\\one", "C:\\",
       IDS_ERR_BASE_DIRS_OVERLAP},
      {"RecDir1=c:\\one\r\nRecDir2=c:\\ONE\\sub\r\n", 2, "c:\\one",
       "c:\\ONE\\sub", IDS_ERR_BASE_DIRS_OVERLAP},
      {"RecDir1=c:\\one\r\nRecDir2=c:\\one\r\n", 2, "c:\\one", "c:\\one",
       IDS_ERR_BASE_DIRS_OVERLAP},
      {"RecDir1=c:\\one\r\nRecDir2=c:\\onetwo\r\n", 0, "c:\\one",
       "c:\\onetwo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Reset();
    std::string path =
        WriteScript("B.DYX", "[Task 1]\r\nTaskName=Work\r\n" + c.keys);
    ASSERT_EQ(LoadVersionTwoScript(nullptr, path.c_str()), ResultOk);
    TaskSnapshot t = Snapshot(RootTask);
    EXPECT_EQ(t.dir1, c.dir1);
    EXPECT_EQ(t.dir2, c.dir2);
    HWND window = nullptr;
    // The window is the key under which the fake windows record the title set for it.
    WithTask(RootTask, [&](TaskRecord& r) { window = r.TaskWnd; });
    if (c.number == 0) {
      EXPECT_EQ(t.disabled, 0);
      EXPECT_TRUE(MessagesAre(responder.Messages(), {}));
      EXPECT_EQ(windows.titles[window], "Work");
    } else {
      EXPECT_EQ(t.disabled, 1);
      ASSERT_TRUE(MessagesAre(responder.Messages(), {c.message}));
      // The overlap message concerns both directories, so no number is looked for in it.
      if (c.message != IDS_ERR_BASE_DIRS_OVERLAP) {
        EXPECT_NE(responder.Messages()[0].text.find(std::to_string(c.number)),
                  std::string::npos);
      }
      EXPECT_EQ(windows.titles[window],
                std::string("Work") + kDisabledTitleSuffix);
    }
  }
}

TEST_F(ScriptFileTest, DisabledTaskStaysDisabled) {
  MakeThreeTasks();
  // The third task's directories are valid, so the saved flag alone is what can disable it after
  // the load.
  WithTask(TaskHandles()[2], [](TaskRecord& t) { t.TaskDisabled = 1; });
  std::string path = PathOf("OFF.DYX");
  ASSERT_EQ(SaveScriptFile(nullptr, path.c_str()), ResultOk);
  EXPECT_EQ(Read(path, "Task 3", "TaskDisabled"), "1");
  // The key is written for a disabled task and left out for the others, so a loader must take its
  // absence as 0.
  EXPECT_EQ(Read(path, "Task 1", "TaskDisabled"), "<none>");
  EXPECT_EQ(Read(path, "Task 2", "TaskDisabled"), "<none>");

  // The first task was disabled before; the script says it is not.
  Reset();
  WithTask(RootTask, [](TaskRecord& t) { t.TaskDisabled = 1; });
  ASSERT_EQ(LoadVersionTwoScript(nullptr, path.c_str()), ResultOk);
  std::vector<int> disabled;
  for (const TaskSnapshot& t : AllTasks()) disabled.push_back(t.disabled);
  EXPECT_EQ(disabled, (std::vector<int>{0, 0, 1}));
  // A task switched off by its script is no error and is loaded without a message.
  EXPECT_TRUE(MessagesAre(responder.Messages(), {}));
}

TEST_F(ScriptFileTest, RememberLastRunIsWrittenOnlyForTasksThatHaveIt) {
  MakeThreeTasks();
  for (MemHandle task : TaskHandles())
    WithTask(task, [](TaskRecord& t) { t.RememberLastRun = 0; });
  std::string path = PathOf("WITHOUT.DYX");
  ASSERT_EQ(SaveScriptFile(nullptr, path.c_str()), ResultOk);
  // The exact bytes are kept for comparison with a second save further down.
  const std::string without = ReadFileText(path);
  EXPECT_EQ(without.find("RememberLastRun"), std::string::npos);

  // New tasks get the option from the defaults; a script that does not
  // name it loads without it and saves as it was, byte for byte.
  TaskRecord* defaults = nullptr;
  // The pointer is used between the lock and the unlock, and no further.
  ASSERT_EQ(LockDefaultTask(nullptr, &defaults), ResultOk);
  defaults->RememberLastRun = 1;
  ASSERT_EQ(UnlockDefaultTask(nullptr), ResultOk);
  Reset();
  WithTask(RootTask, [](TaskRecord& t) { t.RememberLastRun = 1; });
  ASSERT_EQ(Load(path), ResultOk);
  for (const TaskSnapshot& t : AllTasks()) EXPECT_EQ(t.remember, 0) << t;
  // Reset forgot the active window, and the number of the focused task is part of the file;
  // without this line the two files would differ.
  WithTask(TaskHandles()[1], [&](TaskRecord& t) { windows.active = t.TaskWnd; });
  ASSERT_EQ(SaveScriptFile(nullptr, path.c_str()), ResultOk);
  EXPECT_EQ(ReadFileText(path), without);

  WithTask(TaskHandles()[1], [](TaskRecord& t) { t.RememberLastRun = 1; });
  const std::vector<TaskSnapshot> saved = AllTasks();
  path = PathOf("WITH.DYX");
  ASSERT_EQ(SaveScriptFile(nullptr, path.c_str()), ResultOk);
  EXPECT_EQ(Read(path, "Task 1", "RememberLastRun"), "<none>");
  EXPECT_EQ(Read(path, "Task 2", "RememberLastRun"), "1");
  EXPECT_EQ(Read(path, "Task 3", "RememberLastRun"), "<none>");
  // The defaults still have the option on, so the new third task must have it cleared by the load
  // for the sets to match.
  Reset();
  ASSERT_EQ(Load(path), ResultOk);
  EXPECT_EQ(AllTasks(), saved);
}

// Writing the file ourselves gives what the platform's profile writer gives
// for the same keys.
TEST_F(ScriptFileTest, SavedScriptIsWhatProfileWritesMake) {
  // Profile readers drop blanks at the ends of a plain value, so this name shows whether the save
  // protects them as the profile writer does.
  MemHandle second = AddNamedTask("  Padded ");
  WithTask(second, [&](TaskRecord& t) { windows.active = t.TaskWnd; });
  WithTask(RootTask, [](TaskRecord& t) {
    std::strcpy(t.RecDir1, "c:\\one");
    std::strcpy(t.RecDir2, "c:\\two");
    SetMasks(t, IncludeSet, {{"*", "*.DOC"}, {"A\\B", "*.TXT"}});
    SetMasks(t, ExcludeSet, {{"*", "*.BAK"}});
    t.StartTimeLimit = PackDate(1990, 6, 15, 8, 30, 0);
    SetOptions(t, "10000000001");
    t.RememberLastRun = 0;
  });
  LogSettings.LoggingOn = 1;
  std::strcpy(LogSettings.LogFileName, "c:\\logs\\run.log");
  std::string path = PathOf("OWN.DYX");
  ASSERT_EQ(SaveScriptFile(nullptr, path.c_str()), ResultOk);

  std::string reference = PathOf("REF.DYX");
  // The calls below are in the order in which the keys should stand in the file, because the
  // writer adds a new key at the end of its section. An ASSERT inside the lambda leaves the lambda
  // and not the test.
  auto put = [&](const char* section, const char* key, const char* value) {
    ASSERT_TRUE(WriteProfileText(section, key, value, reference.c_str()));
  };
  put("Dyadex", "Version", "2.00.16");
  put("Dyadex", "LogFileOn", "1");
  put("Dyadex", "LogFileName", "c:\\logs\\run.log");
  put("Dyadex", "EraseOldLogs", "0");
  put("Dyadex", "IsMaximised", "0");
  // State and rectangle as the fixture's fake windows report them, the same for both tasks.
  const char* window[] = {"TaskWndState", "1", "TaskWndSize", "0,0,300,200"};
  put("Task 1", window[0], window[1]);
  put("Task 1", window[2], window[3]);
  put("Task 1", "TaskName", LoadText(IDS_DEFAULT_TASK_NAME));
  put("Task 1", "RecDir1", "c:\\one");
  put("Task 1", "RecDir2", "c:\\two");
  put("Task 1", "IncludeMask0", "*|*.DOC");
  put("Task 1", "IncludeMask1", "A\\B|*.TXT");
  put("Task 1", "ExcludeMask0", "*|*.BAK");
  put("Task 1", "StartTimeLimit", "15-Jun-1990 08:30:00");
  put("Task 1", "EndTimeLimit", "31-Dec-2099 23:59:58");
  // RememberLastRun is off for the first task, so no key follows here; the second task takes it
  // from the defaults and has one.
  put("Task 1", "OptionsFlags", "10000000001");
  put("Task 2", window[0], window[1]);
  put("Task 2", window[2], window[3]);
  put("Task 2", "TaskName", "  Padded ");
  // The second task was given nothing but a name, so these are default values: the script
  // directory twice, one include mask, no exclude key and the widest time limits.
  put("Task 2", "RecDir1", ScriptDir);
  put("Task 2", "RecDir2", ScriptDir);
  put("Task 2", "IncludeMask0", "*|*");
  put("Task 2", "StartTimeLimit", "01-Jan-1980 00:00:00");
  put("Task 2", "EndTimeLimit", "31-Dec-2099 23:59:58");
  put("Task 2", "OptionsFlags", "11011000000");
  put("Task 2", "RememberLastRun", "1");
  // Put last, but it lands at the end of the [Dyadex] section, above the tasks, since that section
  // already exists.
  put("Dyadex", "HasFocus", "2");
  bool ok = false;
  // The flag keeps a reference that could not be read from passing as an empty file.
  std::string expected = ReadFileText(reference, &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(ReadFileText(path), expected);

  // The padded name reads back with its blanks.
  EXPECT_EQ(Read(path, "Task 2", "TaskName"), "  Padded ");
}

// The hooks are plain functions that cannot carry state, so the cases steer them and count their
// calls through these globals.
int setupAnswer = 0;
int setupOpened = 0;
int AnswerLogSetup(HWND) {
  ++setupOpened;
  return setupAnswer;
}
Result answerLogError = ResultNoLogging;
Result answerQuery = ResultNoLogging;
Result AnswerLogError(HWND, const char*) { return answerLogError; }
Result AnswerQuery(HWND, const char*) { return answerQuery; }

TEST_F(ScriptFileTest, ScriptLogFile) {
  // The expected log names are in lower case, whatever case the script or the test directory uses.
  // LowerCaseText changes the text in place.
  std::string lower = dir;
  LowerCaseText(lower.data());
  ASSERT_TRUE(WriteFileText(PathOf("NOTLOG.TXT"), "plain text\r\n"));
  struct Case {
    const char* name;
    // The keys added to [Dyadex]. In the row with a parent step, the name goes up one level and
    // down again by the last part of dir: for a directory C:\T\X it is ..\X\UP.LOG, which ends up
    // as up.log in that same directory.
    std::string head;
    Result query;      // QueryLogFile's answer for a file that is no log
    int setup;         // LogSetup's answer; -1: no dialog installed
    Result result;
    std::string logFile;  // "": logging off afterwards
    // ScriptModified after the load. It is 1 in the rows where the named file is no log, as the
    // settings in use then differ from the script, and 0 elsewhere, even where the name is
    // missing.
    int modified;
  } cases[] = {
      {"relative name counts from the script",
       "LogFileOn=1\r\nLogFileName=RUN.LOG\r\n", ResultNoLogging, 0,
       ResultOk, lower + "\\run.log", 0},
      {"relative name with a parent step",
       "LogFileOn=1\r\nLogFileName=..\\" + dir.substr(dir.rfind('\\') + 1) +
           "\\UP.LOG\r\n",
       ResultNoLogging, 0,
       ResultOk, lower + "\\up.log", 0},
      {"full name", "LogFileOn=1\r\nLogFileName=" + dir + "\\ABS.LOG\r\n",
       ResultNoLogging, 0, ResultOk, lower + "\\abs.log", 0},
      {"logging off reads no name", "LogFileOn=0\r\nLogFileName=RUN.LOG\r\n",
       ResultNoLogging, 0, ResultOk, "", 0},
      {"no name", "LogFileOn=1\r\n", ResultNoLogging, 0, ResultNoLogging, "",
       0},
      {"no log, turned off", "LogFileOn=1\r\nLogFileName=NOTLOG.TXT\r\n",
       ResultNoLogging, 0, ResultNoLogging, "", 1},
      {"no log, new one chosen", "LogFileOn=1\r\nLogFileName=NOTLOG.TXT\r\n",
       ResultNewLogFile, 1, ResultOk, "", 1},
      {"no log, new one cancelled",
       "LogFileOn=1\r\nLogFileName=NOTLOG.TXT\r\n", ResultNewLogFile, 0,
       ResultNewLogFile, "", 1},
      {"no log, no dialog", "LogFileOn=1\r\nLogFileName=NOTLOG.TXT\r\n",
       ResultNewLogFile, -1, ResultNewLogFile, "", 1},
  };
  // As the program does at start: the script's log file reaches the writer.
  InstallEventLogging();
  SetLogFileQuestions(AnswerLogError, AnswerQuery);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    // Fresh settings for each case, or a log opened by an earlier one would still be on.
    LogSettings = LogSettingsRecord{};
    ScriptModified = 0;
    answerQuery = c.query;
    setupAnswer = c.setup;
    setupOpened = 0;
    SetLogSetupDialog(c.setup < 0 ? nullptr : AnswerLogSetup);
    std::string path = WriteScript("L.DYX", "[Task 1]\r\nTaskName=T\r\n",
                                   "Version=2.00.16\r\n" + c.head);
    EXPECT_EQ(LoadVersionTwoScript(nullptr, path.c_str()), c.result);
    EXPECT_EQ(ScriptModified, c.modified);
    // The dialog opens once, and just when the query asks for a new log file and a dialog is
    // installed; the comparison turns true into 1.
    EXPECT_EQ(setupOpened, c.query == ResultNewLogFile && c.setup >= 0);
    // The dialog sets the new file itself; here it only says OK.
    if (c.setup == 1) continue;
    EXPECT_EQ(LogSettings.LogFileName, c.logFile);
    EXPECT_EQ(LogSettings.LoggingOn, c.logFile.empty() ? 0 : 1);
    EXPECT_EQ(LogSettings.LogFileChosen, c.logFile.empty() ? 0 : 1);
    if (!c.logFile.empty()) {
      // The test did not create these logs, so this also shows that the load made a proper log
      // file under the full name.
      EXPECT_EQ(IsLogFile(nullptr, c.logFile.c_str(), 0), ResultOk);
    }
    // Tasks are read whatever became of logging.
    EXPECT_EQ(Snapshot(RootTask).name, "T");
  }
  // The hooks are global and would otherwise stay in place for the tests that run after this one.
  SetLogSetupDialog(nullptr);
  SetLogFileQuestions(nullptr, nullptr);
  SetEventLogger(nullptr);
  SetLogFileCheck(nullptr);
}

// One task written key by key through the profile writer reads back the
// same; a file that cannot be written is named in message 369.
TEST_F(ScriptFileTest, SaveTaskToFileByProfileWrites) {
  MakeThreeTasks();
  MemHandle source = TaskHandles()[0];
  TaskSnapshot saved = Snapshot(source);
  std::string path = PathOf("ONE.DYX");
  WithTask(source, [&](TaskRecord& t) {
    // Disabled just while it is saved. The snapshot was taken before, so the flag is checked by
    // itself below and then set to 0 for the full comparison.
    t.TaskDisabled = 1;
    EXPECT_EQ(SaveTaskToFile(nullptr, "Task 7", path.c_str(), &t), ResultOk);
    t.TaskDisabled = 0;
  });
  EXPECT_TRUE(MessagesAre(responder.Messages(), {}));
  EXPECT_EQ(Read(path, "Task 7", "TaskName"), saved.name);

  // The third task differs from the first in directories, masks, limits and options, so a key that
  // is not read leaves a visible difference.
  MemHandle target = TaskHandles()[2];
  WithTask(target, [&](TaskRecord& t) {
    EXPECT_EQ(ReadTaskSection(nullptr, "Task 7", path.c_str(), &t), ResultOk);
    // The name is the caller's to read.
    std::strcpy(t.TaskName, saved.name.c_str());
  });
  TaskSnapshot read = Snapshot(target);
  EXPECT_EQ(read.disabled, 1);
  read.disabled = 0;
  EXPECT_EQ(read, saved);

  // The directory NODIR does not exist, so the file cannot be created.
  std::string missing = PathOf("NODIR\\ONE.DYX");
  WithTask(source, [&](TaskRecord& t) {
    EXPECT_EQ(SaveTaskToFile(nullptr, "Task 1", missing.c_str(), &t),
              ResultDriveError);
  });
  ASSERT_TRUE(MessagesAre(responder.Messages(), {IDS_ERR_CANT_WRITE}));
}

// Memory that runs out anywhere in a load leaves a task set the program can
// go on with: the message is shown, no block is lost, the list is whole.
TEST_F(ScriptFileTest, LoadThatRunsOutOfMemory) {
  MakeThreeTasks();
  std::string path = PathOf("MEM.DYX");
  ASSERT_EQ(SaveScriptFile(nullptr, path.c_str()), ResultOk);
  bool completed = false;
  // Each round fails one allocation later than the last. The loop ends with the first load that
  // succeeds, when n has passed the number of allocations that the load makes.
  for (unsigned n = 1; !completed; ++n) {
    SCOPED_TRACE(testing::Message() << "allocation " << n);
    // Keeps a load that can never succeed from looping forever.
    ASSERT_LT(n, 200u);
    // Comes before the fault is set, so that the counting starts with the load.
    Reset();
    memory_testing::FailNthAllocation(n);
    Result result = LoadVersionTwoScript(nullptr, path.c_str());
    // Zero switches the fault off before the checks below allocate memory of their own.
    memory_testing::FailNthAllocation(0);
    completed = result == ResultOk;
    if (!completed) {
      EXPECT_EQ(result, ResultNoMemory);
      EXPECT_EQ(responder.Messages().size(), 1u);
    }
    // Walking the list must find as many tasks as the counter claims, after a failed load as well
    // as a complete one.
    EXPECT_EQ(TaskHandles().size(), TaskCount);
  }
}

// Task windows that are real MDI children of a frame of the test's own, so
// that placement and focus go through the platform as in the program; the
// Windows build's alone.
#ifdef _WIN32
class MdiTaskWindows : public TaskWindows {
 public:
  MdiTaskWindows() {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA frameClass{};
    frameClass.lpfnWndProc = FrameProc;
    frameClass.hInstance = instance;
    frameClass.lpszClassName = "DxTestFrame";
    RegisterClassA(&frameClass);
    WNDCLASSA childClass{};
    // MDI children have to use this default procedure, which handles their activation, sizing and
    // maximising together with the client.
    childClass.lpfnWndProc = DefMDIChildProcA;
    childClass.hInstance = instance;
    childClass.lpszClassName = "DxTestTask";
    RegisterClassA(&childClass);
    frame = CreateWindowA("DxTestFrame", "frame", WS_OVERLAPPEDWINDOW, 0, 0,
                          800, 600, nullptr, nullptr, instance, nullptr);
    // An MDICLIENT window takes a pointer to this structure as its creation parameter; zeros mean
    // no window menu.
    CLIENTCREATESTRUCT ccs{};
    client = CreateWindowA("MDICLIENT", nullptr,
                           WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, 780,
                           560, frame, nullptr, instance, &ccs);
    ShowWindow(frame, SW_SHOWNORMAL);
  }
  // Destroying the frame takes the client and any task windows left in it along.
  ~MdiTaskWindows() override {
    if (frame != nullptr) DestroyWindow(frame);
  }

  HWND CreateTaskWindow(HWND, MemHandle, const char* title) override {
    return CreateMDIWindowA("DxTestTask", title, WS_VISIBLE, CW_USEDEFAULT,
                            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                            client, GetModuleHandleA(nullptr), 0);
  }
  // Goes through the client, which removes the child and activates another, as MDI children are
  // not meant to be destroyed directly.
  void DestroyTaskWindow(HWND window) override {
    if (window != nullptr)
      SendMessageA(client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(window), 0);
  }
  HWND ActiveTaskWindow() override {
    return reinterpret_cast<HWND>(SendMessageA(client, WM_MDIGETACTIVE, 0, 0));
  }
  void SetTaskWindowTitle(HWND window, const char* title) override {
    SetWindowTextA(window, title);
  }
  // These windows carry no task handle.
  MemHandle TaskWindowInfo(HWND) override { return 0; }
  // SetWindowPos wants a width and a height, so the edges 10,20,210,170 become 200 by 150. The
  // position is set before the state, so that it becomes the normal position of a window that is
  // then minimised. Neither z-order nor focus is claimed here; ActivateTaskWindow does that.
  void PlaceTaskWindow(HWND window, const RECT& r, int state) override {
    SetWindowPos(window, HWND_BOTTOM, r.left, r.top, r.right - r.left,
                 r.bottom - r.top, SWP_NOACTIVATE);
    ShowWindow(window, state);
  }
  // Reports the restored rectangle even for a minimised or maximised window. The length must be
  // filled in before the call, and on failure the two results stay untouched.
  bool GetTaskWindowPlacement(HWND window, RECT* r, int* state) override {
    WINDOWPLACEMENT p{};
    p.length = sizeof p;
    if (window == nullptr || !GetWindowPlacement(window, &p)) return false;
    *r = p.rcNormalPosition;
    *state = static_cast<int>(p.showCmd);
    return true;
  }
  void ActivateTaskWindow(HWND window) override {
    SendMessageA(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window), 0);
  }
  // The client reports the maximised state through the last parameter; the variable starts as
  // FALSE for the case that there is no active child.
  bool ActiveTaskWindowMaximised() override {
    BOOL maximised = FALSE;
    SendMessageA(client, WM_MDIGETACTIVE, 0,
                 reinterpret_cast<LPARAM>(&maximised));
    return maximised != FALSE;
  }

  // State and normal edges as one text, such as "1:10,20,210,170", so that a single comparison
  // covers both.
  std::string Placement(HWND window) const {
    WINDOWPLACEMENT p{};
    p.length = sizeof p;
    GetWindowPlacement(window, &p);
    const RECT& r = p.rcNormalPosition;
    return std::to_string(p.showCmd) + ":" + std::to_string(r.left) + "," +
           std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
  }

  HWND frame = nullptr;
  HWND client = nullptr;

 private:
  static LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM w,
                                    LPARAM l) {
    // With no client handle passed, the frame acts like a plain window and the client keeps the
    // size it was created with.
    return DefFrameProcA(window, nullptr, message, w, l);
  }
};

// Runs the same fixture on real windows in place of the fake ones.
class ScriptWindowsTest : public ScriptFileTest {
 protected:
  void SetUp() override {
    ASSERT_NE(mdi.client, nullptr) << "no display for the MDI frame";
    ScriptFileTest::SetUp();
    // Comes after the base SetUp, which installs the fake windows; the other order would undo
    // this.
    SetTaskWindows(&mdi);
    // The fixture's first task has a fake window; give it a real one.
    WithTask(RootTask, [&](TaskRecord& t) {
      t.TaskWnd = mdi.CreateTaskWindow(nullptr, RootTask, t.TaskName);
    });
  }
  std::vector<HWND> Windows() {
    std::vector<HWND> all;
    for (MemHandle h : TaskHandles())
      WithTask(h, [&](TaskRecord& t) { all.push_back(t.TaskWnd); });
    return all;
  }

  // A member, so it still exists while TearDown runs and task windows can be destroyed through its
  // client.
  MdiTaskWindows mdi;
};

TEST_F(ScriptWindowsTest, WindowPlacementAndFocusGoThroughTheScript) {
  MakeThreeTasks();
  std::vector<HWND> w = Windows();
  ASSERT_EQ(w.size(), 3u);
  // The three rectangles differ in place and size, so windows that are mixed up cannot compare
  // equal.
  MoveWindow(w[0], 10, 20, 200, 150, TRUE);
  MoveWindow(w[1], 30, 40, 250, 100, TRUE);
  MoveWindow(w[2], 50, 60, 220, 120, TRUE);
  // Minimised after the move, so its normal rectangle is still the one just set.
  ShowWindow(w[2], SW_MINIMIZE);
  // MakeThreeTasks marked the active window in the fake; here the real client has to be told.
  SendMessageA(mdi.client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(w[1]), 0);
  ASSERT_EQ(mdi.ActiveTaskWindow(), w[1]);
  std::vector<std::string> placed = {mdi.Placement(w[0]), mdi.Placement(w[1]),
                                     mdi.Placement(w[2])};

  std::string path = PathOf("WIN.DYX");
  ASSERT_EQ(SaveScriptFile(nullptr, path.c_str()), ResultOk);
  // MoveWindow took a width and a height, the script stores edges: 10 + 200 gives 210 and 20 + 150
  // gives 170.
  EXPECT_EQ(Read(path, "Task 1", "TaskWndSize"), "10,20,210,170");
  EXPECT_EQ(Read(path, "Task 1", "TaskWndState"), "1");
  // The states are the platform's show values: 1 normal, 2 minimised and 3 maximised.
  EXPECT_EQ(Read(path, "Task 3", "TaskWndState"), "2");
  EXPECT_EQ(Read(path, "Dyadex", "HasFocus"), "2");
  EXPECT_EQ(Read(path, "Dyadex", "IsMaximised"), "0");

  Reset();
  HWND first = Windows()[0];
  // The root task's window outlives Reset, so it is moved away to prove that the load puts it
  // back.
  MoveWindow(first, 0, 0, 100, 100, TRUE);
  ASSERT_EQ(LoadVersionTwoScript(nullptr, path.c_str()), ResultOk);
  w = Windows();
  ASSERT_EQ(w.size(), 3u);
  EXPECT_EQ(mdi.ActiveTaskWindow(), w[1]);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(mdi.Placement(w[i]), placed[i]) << "task " << i + 1;

  // A maximised active window is written so.
  ShowWindow(w[1], SW_MAXIMIZE);
  ASSERT_EQ(SaveScriptFile(nullptr, path.c_str()), ResultOk);
  EXPECT_EQ(Read(path, "Dyadex", "IsMaximised"), "1");
  EXPECT_EQ(Read(path, "Task 2", "TaskWndState"), "3");
  // The normal rectangle is written even while the window is maximised: 30 + 250 gives 280 and 40
  // + 100 gives 140.
  EXPECT_EQ(Read(path, "Task 2", "TaskWndSize"), "30,40,280,140");
}

#endif

}  // namespace
