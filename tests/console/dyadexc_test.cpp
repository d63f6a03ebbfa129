// dyadexc as its users meet it: the executable run on real trees, its
// standard output, report file, exit code and what it left on disk; and
// beside it the program's own command-line run of the same script.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "scan/lastrun.h"
#include "support/autopilot.h"
#include "support/mounts.h"
#include "support/trees.h"

namespace {

const PackedDateTime kOld = PackDate(1996, 5, 1, 10, 0, 0);
const PackedDateTime kNew = PackDate(1997, 8, 2, 16, 30, 0);

// OptionsFlags: ConfirmCopies, ConfirmOverWrites, OverWriteROs, UpdateDir1,
// UpdateDir2, BackupSubs, CreateNewSubs, ConfirmCreateSubs, UpdateHidden-
// Files, UpdateHiddenSubs, VerifyUpdates.
constexpr char kBothWays[] = "00011110001";
constexpr char kConfirmAll[] = "11011111001";

std::string Lower(std::string text) {
  CharLowerBuffA(text.data(), static_cast<DWORD>(text.size()));
  return text;
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The directory of the build's programs: <build>\bin beside <build>\tests.
std::string ProgramDirectory() {
  char path[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, path, sizeof path);
  std::string dir = path;
  for (int up = 0; up < 2; ++up) dir = dir.substr(0, dir.find_last_of('\\'));
  return dir + "\\bin";
}

struct Finished {
  bool ended = false;  // false: it did not end in time and was stopped
  DWORD exitCode = 0;
};

// Ends the process when the test leaves early, so that none is left
// holding CTest's pipe.
class ProcessGuard {
 public:
  explicit ProcessGuard(const PROCESS_INFORMATION& info) : info_(info) {}
  ~ProcessGuard() {
    if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) {
      TerminateProcess(info_.hProcess, 99);
      WaitForSingleObject(info_.hProcess, 10000);
    }
    CloseHandle(info_.hThread);
    CloseHandle(info_.hProcess);
  }
  HANDLE Process() const { return info_.hProcess; }
  DWORD Id() const { return info_.dwProcessId; }
  Finished Wait(DWORD milliseconds) const {
    Finished finished;
    finished.ended =
        WaitForSingleObject(info_.hProcess, milliseconds) == WAIT_OBJECT_0;
    if (finished.ended) GetExitCodeProcess(info_.hProcess, &finished.exitCode);
    return finished;
  }

 private:
  PROCESS_INFORMATION info_;
};

// A run of dyadexc: standard input from NUL (no terminal), standard output
// and error into one file.
struct ConsoleRun {
  Finished finished;
  std::string output;
};

class DyadexcTest : public testing::Test {
 protected:
  // A run's output file is the test's own: under Wine the ended process's
  // inherited handle to it may go a moment after the process has. Wait
  // for that, so that the scratch directory's removal, which fails on a
  // file the code under test left open, does not fail on this one.
  void TearDown() override {
    for (int run = 1; run <= runs_; ++run) {
      const std::string path = OutputPath(run);
      for (int i = 0; i < 200; ++i) {
        HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
          CloseHandle(file);
          break;
        }
        if (GetLastError() != ERROR_SHARING_VIOLATION) break;
        Sleep(50);
      }
    }
  }

  std::string OutputPath(int run) const {
    return scratch_.Path("OUT" + std::to_string(run) + ".TXT");
  }

  void SetUp() override {
    ASSERT_TRUE(scratch_.Ok()) << scratch_.Error();
    // Copies of the programs in the scratch directory: each reads and
    // writes its DYADEX.INI there, not beside the build's.
    bin_ = scratch_.Path("BIN");
    ASSERT_TRUE(CreateDirectoryA(bin_.c_str(), nullptr));
    for (const char* name : {"dyadexc.exe", "dyadex.exe", "DYADEX16.HLP"}) {
      const std::string from = ProgramDirectory() + "\\" + name;
      ASSERT_TRUE(CopyFileA(from.c_str(), (bin_ + "\\" + name).c_str(), FALSE))
          << from;
    }
  }

  // Writes a version-two script with one task over `one` and `two`,
  // logging into `log` (erased by every run) when it is given.
  std::string WriteScript(const std::string& name, const std::string& one,
                          const std::string& two, const char* options,
                          const std::string& log = "",
                          const char* version = "2.00.16") {
    std::string text = std::string("[Dyadex]\r\nVersion=") + version + "\r\n";
    text += log.empty() ? "LogFileOn=0\r\n"
                        : "LogFileOn=1\r\nEraseOldLogs=1\r\nLogFileName=" +
                              Lower(log) + "\r\n";
    text += "[Task 1]\r\nTaskName=Backup\r\nRecDir1=" + one +
            "\r\nRecDir2=" + two + "\r\nOptionsFlags=" + options +
            "\r\n";
    const std::string path = scratch_.Path(name);
    EXPECT_TRUE(WriteFileText(path, text));
    return path;
  }

  ConsoleRun RunConsole(const std::string& arguments) {
    ConsoleRun run;
    // A file of its own per run: the last run's may not be let go yet.
    const std::string outputPath = OutputPath(++runs_);
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE input = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ, &inherit,
                               OPEN_EXISTING, 0, nullptr);
    HANDLE output = CreateFileA(outputPath.c_str(), GENERIC_WRITE,
                                FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0,
                                nullptr);
    EXPECT_NE(input, INVALID_HANDLE_VALUE);
    EXPECT_NE(output, INVALID_HANDLE_VALUE);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = output;
    startup.hStdError = output;
    std::string line = "\"" + bin_ + "\\dyadexc.exe\" " + arguments;
    PROCESS_INFORMATION info{};
    // Wine now and then refuses a start on a busy machine; once more then.
    bool started = false;
    DWORD error = 0;
    for (int attempt = 0; attempt < 2 && !started; ++attempt) {
      if (attempt > 0) Sleep(500);
      started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE,
                               CREATE_NO_WINDOW, nullptr,
                               scratch_.Path().c_str(), &startup, &info) != 0;
      if (!started) error = GetLastError();
    }
    CloseHandle(input);
    CloseHandle(output);
    EXPECT_TRUE(started) << line << " (error " << error << ")";
    if (!started) return run;
    {
      ProcessGuard guard(info);
      run.finished = guard.Wait(120000);
    }
    EXPECT_TRUE(run.finished.ended) << "dyadexc did not end: " << line;
    run.output = ReadFileText(outputPath);
    return run;
  }

  // The program's command-line run of `script`: started with the script as
  // its one word, left until its log says the run has ended, then closed
  // through its frame window. Tests of the shell run the program
  // in-process at the same time, and only one copy may run: a start that
  // meets another copy is tried again once that one has gone.
  testing::AssertionResult RunProgram(const std::string& script,
                                      const std::string& log) {
    for (int attempt = 0; attempt < 20; ++attempt) {
      for (int i = 0; i < 600; ++i) {
        HANDLE other = OpenMutexA(SYNCHRONIZE, FALSE, "Dyadex.SingleCopy");
        if (other == nullptr) break;
        CloseHandle(other);
        Sleep(200);
      }
      bool secondCopy = false;
      testing::AssertionResult ran = RunProgramOnce(script, log, &secondCopy);
      if (!secondCopy) return ran;
    }
    return testing::AssertionFailure() << "another copy kept running";
  }

  testing::AssertionResult RunProgramOnce(const std::string& script,
                                          const std::string& log,
                                          bool* secondCopy) {
    std::string line = "\"" + bin_ + "\\dyadex.exe\" \"" + script + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0,
                        nullptr, bin_.c_str(), &startup, &info))
      return testing::AssertionFailure() << "cannot start " << line;
    ProcessGuard guard(info);
    const DWORD start = GetTickCount();
    bool ended = false;
    while (GetTickCount() - start < 120000) {
      char value[64] = "";
      GetPrivateProfileStringA("Session1", "ReconciliationEndedAt", "", value,
                               sizeof value, log.c_str());
      if (value[0] != '\0') {
        ended = true;
        break;
      }
      const std::string box = BoxTextOf(guard.Id());
      if (!box.empty()) {
        *secondCopy = Contains(box, "Only one copy of Dyadex");
        return testing::AssertionFailure() << "the program shows: " << box;
      }
      const Finished finished = guard.Wait(100);
      if (finished.ended) {
        *secondCopy = finished.exitCode == 2;
        return testing::AssertionFailure()
               << "the program ended before its run did, exit code "
               << finished.exitCode;
      }
    }
    if (!ended) return testing::AssertionFailure() << "the run did not end";
    // The frame goes once the run's dialog has closed.
    const DWORD closing = GetTickCount();
    while (GetTickCount() - closing < 60000) {
      HWND frame = FrameOf(guard.Id());
      if (frame != nullptr) PostMessageA(frame, WM_CLOSE, 0, 0);
      if (guard.Wait(500).ended) return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "the program did not close";
  }

  // The text of a message box the process shows, or "" when it shows none.
  static std::string BoxTextOf(DWORD process) {
    struct Search {
      DWORD process;
      std::string text;
    } search{process, {}};
    EnumWindows(
        [](HWND window, LPARAM lParam) -> BOOL {
          auto* s = reinterpret_cast<Search*>(lParam);
          DWORD owner = 0;
          GetWindowThreadProcessId(window, &owner);
          char name[32] = "";
          GetClassNameA(window, name, sizeof name);
          char caption[32] = "";
          GetWindowTextA(window, caption, sizeof caption);
          // Message boxes carry the caption "Dyadex"; the run's own
          // dialog carries its pass.
          if (owner != s->process || std::string(name) != "#32770" ||
              std::string(caption) != "Dyadex" || !IsWindowVisible(window))
            return TRUE;
          // A message box's text is its static control 0xFFFF.
          HWND text = GetDlgItem(window, 0xFFFF);
          char buffer[512] = "";
          DWORD_PTR copied = 0;
          if (text != nullptr)
            SendMessageTimeoutA(text, WM_GETTEXT, sizeof buffer,
                                reinterpret_cast<LPARAM>(buffer),
                                SMTO_ABORTIFHUNG, 2000, &copied);
          s->text = buffer[0] != '\0' ? buffer : "(a box without text)";
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.text;
  }

  static HWND FrameOf(DWORD process) {
    struct Search {
      DWORD process;
      HWND frame;
    } search{process, nullptr};
    EnumWindows(
        [](HWND window, LPARAM lParam) -> BOOL {
          auto* s = reinterpret_cast<Search*>(lParam);
          DWORD owner = 0;
          GetWindowThreadProcessId(window, &owner);
          char name[32] = "";
          GetClassNameA(window, name, sizeof name);
          if (owner != s->process || std::string(name) != "DyadexFrame")
            return TRUE;
          s->frame = window;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.frame;
  }

  // Two trees that differ every way a run looks at: updates both ways, new
  // files on both sides, a sub-directory to create, long names, a
  // read-only and a hidden file (which the task may not replace).
  void MakePair(const std::string& one, const std::string& two) {
    ASSERT_TRUE(MakeTree(one, {
        File("Report 1997.txt", "new report").At(kNew),
        File("older.txt", "old here").At(kOld),
        File("only1.txt", "one").At(kOld).WithAttr(AttrReadOnly),
        File("Letters\\Dear Sam.txt", "Dear Sam").At(kNew),
        File("Letters\\Deep\\Notes.txt", std::string(40000, 'n')).At(kOld),
        File("secret.txt", "hidden").At(kNew).WithAttr(AttrHidden)}));
    ASSERT_TRUE(MakeTree(two, {
        File("Report 1997.txt", "old report").At(kOld),
        File("older.txt", "newer there").At(kNew),
        File("only2.txt", "two").At(kNew),
        File("secret.txt", "other").At(kOld)}));
  }

  ScratchDir scratch_;
  std::string bin_;
  int runs_ = 0;
};

TEST_F(DyadexcTest, ReconcileLeavesWhatTheProgramsCommandLineRunLeaves) {
  SKIP_WITHOUT_WINDOWS();
  // Each run on a copy of its own; the paths are the same length, so the
  // logs differ only in the copies' names and the times.
  struct Copy {
    std::string one, two, log, script;
  };
  std::vector<Copy> copies;
  for (const char* name : {"C1", "C2"}) {
    Copy copy;
    copy.one = scratch_.Path(std::string(name) + "\\ONE");
    copy.two = scratch_.Path(std::string(name) + "\\TWO");
    copy.log = scratch_.Path(std::string(name) + "\\RUN.LOG");
    MakePair(copy.one, copy.two);
    copy.script = WriteScript(std::string(name) + "\\RUN.DYX", copy.one,
                              copy.two, kBothWays, copy.log);
    copies.push_back(copy);
  }

  const ConsoleRun run = RunConsole("\"" + copies[0].script + "\"");
  EXPECT_EQ(run.finished.exitCode, 0u) << run.output;
  ASSERT_TRUE(RunProgram(copies[1].script, copies[1].log));

  for (const char* tree : {"ONE", "TWO"}) {
    SCOPED_TRACE(tree);
    EXPECT_TRUE(SameTrees(scratch_.Path(std::string("C1\\") + tree),
                          scratch_.Path(std::string("C2\\") + tree)));
  }
  // The run did something in both directions, so the sameness says more
  // than "nothing happened twice".
  EXPECT_EQ(ReadFileText(copies[0].one + "\\older.txt"), "newer there");
  EXPECT_EQ(ReadFileText(copies[0].two + "\\Report 1997.txt"), "new report");

  // The logs, apart from the time stamps and the copies' own names.
  auto normalised = [](const std::string& text, const char* name) {
    std::string out;
    for (std::string line : Lines(text)) {
      if (Contains(line, "At=")) line = line.substr(0, line.find('=') + 1);
      for (std::string own : {std::string("\\") + name + "\\",
                              std::string("\\") + Lower(name) + "\\"}) {
        for (std::size_t at; (at = line.find(own)) != std::string::npos;)
          line.replace(at, own.size(), "\\Cn\\");
      }
      out += line + "\n";
    }
    return out;
  };
  const std::string consoleLog = normalised(ReadFileText(copies[0].log), "C1");
  EXPECT_EQ(consoleLog, normalised(ReadFileText(copies[1].log), "C2"));
  EXPECT_TRUE(Contains(consoleLog, "ReconciliationEndedAt=")) << consoleLog;
  EXPECT_TRUE(Contains(consoleLog, "SubDirCreated1=")) << consoleLog;

  // The counters the console printed agree with what the log shows was
  // copied: six copies and updates, the hidden file excluded.
  EXPECT_TRUE(Contains(run.output,
                       "All tasks: 7 files: 6 copied or updated, 1 excluded, "
                       "0 excluded by the user, 0 with errors, 0 up to date"))
      << run.output;
  int fileEntries = 0;
  for (const std::string& line : Lines(consoleLog))
    if (line.rfind("File", 0) == 0) ++fileEntries;
  EXPECT_EQ(fileEntries, 6) << consoleLog;
}

TEST_F(DyadexcTest, PreviewWritesNothingAndReportsEveryPlannedAction) {
  const std::string one = scratch_.Path("ONE");
  const std::string two = scratch_.Path("TWO");
  MakePair(one, two);
  const std::string script = WriteScript("RUN.DYX", one, two, kBothWays);
  Tree before[2];
  ASSERT_TRUE(ReadTree(one, &before[0]));
  ASSERT_TRUE(ReadTree(two, &before[1]));

  const std::string plan = scratch_.Path("PLAN.TXT");
  const ConsoleRun run =
      RunConsole("/preview \"" + script + "\" /report:\"" + plan + "\"");
  EXPECT_EQ(run.finished.exitCode, 0u) << run.output;

  Tree after[2];
  ASSERT_TRUE(ReadTree(one, &after[0]));
  ASSERT_TRUE(ReadTree(two, &after[1]));
  for (int side = 0; side < 2; ++side)
    EXPECT_TRUE(SameTree(before[side], after[side],
                         CompareDefault | CompareDirTime));

  // Each entry not up to date, with its long status text and its path.
  for (const std::string& expected : std::vector<std::string>{
           "  Needs updating in dir tree 2: Report 1997.txt",
           "  Needs updating in dir tree 1: older.txt",
           "  Needs copying to dir tree 2: only1.txt",
           "  Needs copying to dir tree 1: only2.txt",
           "  Sub-directory needs creating (dir tree 2): Letters\\Deep\\",
           "  Needs copying to dir tree 2: Letters\\Deep\\Notes.txt",
           "  Excluded: hidden or system file in dir tree 1: secret.txt",
           "  Sub-directory needs creating (dir tree 2): Letters\\",
           "  Needs copying to dir tree 2: Letters\\Dear Sam.txt",
           "  7 files: 6 to copy or update, 1 excluded, 0 excluded by the "
           "user, 0 with errors, 0 up to date",
           "After preview: no update done yet.",
           // The bases as the script gives them.
           "Task \"Backup\": " + one + " and " + two}) {
    EXPECT_TRUE(Contains(run.output, expected)) << expected << "\n"
                                                << run.output;
  }

  // The report file: one line per planned action, tab-separated.
  std::map<std::string, std::vector<std::string>> planned;
  for (const std::string& line : Lines(ReadFileText(plan))) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, '\t');)
      fields.push_back(field);
    if (line.back() == '\t') fields.push_back("");
    ASSERT_EQ(fields.size(), 5u) << line;
    EXPECT_EQ(fields[0], "Backup");
    planned[fields[1]] = {fields[2], fields[3], fields[4]};
  }
  using Fields = std::vector<std::string>;
  EXPECT_EQ(planned["Report 1997.txt"],
            (Fields{"1->2", "Needs updating in dir tree 2", "10"}));
  EXPECT_EQ(planned["older.txt"],
            (Fields{"2->1", "Needs updating in dir tree 1", "11"}));
  EXPECT_EQ(planned["Letters\\Deep\\Notes.txt"],
            (Fields{"1->2", "Needs copying to dir tree 2", "40000"}));
  EXPECT_EQ(planned["Letters\\Deep\\"],
            (Fields{"1->2", "Sub-directory needs creating", ""}));
  EXPECT_EQ(planned.count("secret.txt"), 0u) << "an excluded file is no action";
}

// Each exit code by a case of its own.
TEST_F(DyadexcTest, ExitCodes) {
  struct Case {
    const char* name;
    // Makes the trees and the script; gives dyadexc's arguments.
    std::function<std::string()> prepare;
    DWORD exitCode;
    const char* shown;
  };
  const std::string one = scratch_.Path("ONE");
  const std::string two = scratch_.Path("TWO");
  HANDLE held = INVALID_HANDLE_VALUE;
  auto quoted = [](const std::string& path) { return "\"" + path + "\""; };
  const Case cases[] = {
      {"done", [&] {
         EXPECT_TRUE(MakeTree(one, {File("a.txt", "a").At(kNew)}));
         return quoted(WriteScript("RUN.DYX", one, two, kBothWays));
       }, 0, "1 file(s) copied or updated"},
      {"nothing to do", [&] {
         EXPECT_TRUE(MakeTree(one, {File("a.txt", "a").At(kNew)}));
         EXPECT_TRUE(MakeTree(two, {File("a.txt", "a").At(kNew)}));
         return quoted(WriteScript("RUN.DYX", one, two, kBothWays));
       }, 0, "Message 302: Nothing to do!"},
      {"a file failed", [&] {
         EXPECT_TRUE(MakeTree(one, {File("a.txt", "new").At(kNew),
                                    File("b.txt", "b").At(kNew)}));
         EXPECT_TRUE(MakeTree(two, {File("a.txt", "old").At(kOld)}));
         // Another program holds the file to be updated.
         held = CreateFileA((two + "\\a.txt").c_str(), GENERIC_READ, 0,
                            nullptr, OPEN_EXISTING, 0, nullptr);
         EXPECT_NE(held, INVALID_HANDLE_VALUE);
         return quoted(WriteScript("RUN.DYX", one, two, kBothWays));
       }, 1, "Share violation in dir tree 2: a.txt"},
      {"a copy that fails while the pass runs", [&] {
         EXPECT_TRUE(MakeTree(one, {File("a.txt", "new").At(kNew)}));
         EXPECT_TRUE(MakeTree(two, {File("a.txt", "old").At(kOld)}));
         // Readers are let in, so the preview's sharing test passes; the
         // update cannot replace it.
         held = CreateFileA((two + "\\a.txt").c_str(), GENERIC_READ,
                            FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
         EXPECT_NE(held, INVALID_HANDLE_VALUE);
         return quoted(WriteScript("RUN.DYX", one, two, kBothWays));
       }, 1, "  1 files: 0 copied or updated, 0 excluded, 0 excluded by the "
             "user, 1 with errors"},
      {"a log that cannot be written", [&] {
         EXPECT_TRUE(MakeTree(one, {File("a.txt", "a").At(kNew)}));
         const std::string log = scratch_.Path("RUN.LOG");
         EXPECT_TRUE(WriteFileText(log, "[DyadexLogFile]\r\nNumSessions=0\r\n"));
         // Readers are let in, so the script's check of its log passes;
         // every write of the run fails.
         held = CreateFileA(log.c_str(), GENERIC_READ, FILE_SHARE_READ,
                            nullptr, OPEN_EXISTING, 0, nullptr);
         EXPECT_NE(held, INVALID_HANDLE_VALUE);
         const std::string script = scratch_.Path("RUN.DYX");
         EXPECT_TRUE(WriteFileText(
             script, "[Dyadex]\r\nVersion=2.00.16\r\nLogFileOn=1\r\n"
                     "EraseOldLogs=0\r\nLogFileName=" + Lower(log) +
                         "\r\n[Task 1]\r\nTaskName=Backup\r\nRecDir1=" +
                         Lower(one) + "\r\nRecDir2=" + Lower(two) +
                         "\r\nOptionsFlags=" + kBothWays + "\r\n"));
         return quoted(script);
       }, 1, "was not written completely"},
      {"a source held open", [&] {
         EXPECT_TRUE(MakeTree(one, {File("a.txt", "new").At(kNew)}));
         EXPECT_TRUE(MakeTree(two, {File("a.txt", "old").At(kOld)}));
         held = CreateFileA((one + "\\a.txt").c_str(), GENERIC_READ, 0,
                            nullptr, OPEN_EXISTING, 0, nullptr);
         EXPECT_NE(held, INVALID_HANDLE_VALUE);
         return quoted(WriteScript("RUN.DYX", one, two, kBothWays));
       }, 1, "Share violation in dir tree 1: a.txt"},
      {"a question with nobody to answer it", [&] {
         EXPECT_TRUE(MakeTree(one, {File("a.txt", "a").At(kNew)}));
         return quoted(WriteScript("RUN.DYX", one, two, kConfirmAll));
       }, 2, "Not answered: Needs copying to dir tree 2: a.txt"},
      {"no such script", [&] {
         return quoted(scratch_.Path("NONE.DYX"));
       }, 3, "Message 209: Cannot find the script file"},
      {"not a script", [&] {
         const std::string path = scratch_.Path("JUNK.DYX");
         EXPECT_TRUE(WriteFileText(path, "nothing of a script\r\n"));
         return quoted(path);
       }, 3, "Message 208: The file"},
      {"unknown switch", [&] {
         return "/fast " + quoted(scratch_.Path("NONE.DYX"));
       }, 4, "unknown switch /fast"},
      {"no script", [] { return std::string("/preview"); }, 4,
       "no script named"},
      {"two answers", [&] {
         return "/yes /no " + quoted(scratch_.Path("NONE.DYX"));
       }, 4, "/yes and /no cannot be given together"},
      {"a report file that cannot be written", [&] {
         EXPECT_TRUE(MakeTree(one, {File("a.txt", "a").At(kNew)}));
         return "/report:\"" + scratch_.Path("NODIR\\PLAN.TXT") + "\" " +
                quoted(WriteScript("RUN.DYX", one, two, kBothWays));
       }, 4, "cannot write the report file"},
      {"help", [] { return std::string("/?"); }, 0,
       "2  cancelled (Ctrl+C, or a question answered Cancel)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(RemoveTree(one));
    ASSERT_TRUE(RemoveTree(two));
    ASSERT_TRUE(CreateDirectoryA(two.c_str(), nullptr));
    const std::string arguments = c.prepare();
    const ConsoleRun run = RunConsole(arguments);
    if (held != INVALID_HANDLE_VALUE) {
      CloseHandle(held);
      held = INVALID_HANDLE_VALUE;
    }
    EXPECT_EQ(run.finished.exitCode, c.exitCode) << run.output;
    EXPECT_TRUE(Contains(run.output, c.shown)) << c.shown << "\n" << run.output;
  }
}

TEST_F(DyadexcTest, ATaskThatRemembersItsLastRunReportsAFileChangedInBoth) {
  const std::string one = scratch_.Path("ONE"), two = scratch_.Path("TWO");
  ASSERT_TRUE(MakeTree(one, {File("Plan.txt", "agreed").At(kOld)}));
  ASSERT_TRUE(MakeTree(two, {File("Plan.txt", "agreed").At(kOld)}));
  const std::string script = WriteScript("LAST.DYX", one, two, kBothWays);
  ASSERT_TRUE(WriteFileText(script, ReadFileText(script) + "RememberLastRun=1\r\n"));
  const std::string noRecord = "No record of the last run of ";
  // Scratch names come back with Wine's process numbers, and records of
  // the prefix's earlier runs stay.
  char record[MAX_PATH];
  ASSERT_TRUE(LastRunFilePath(one.c_str(), two.c_str(), record, sizeof record));
  DeleteFileA(record);

  const ConsoleRun first = RunConsole("\"" + script + "\"");
  EXPECT_EQ(first.finished.exitCode, 0u) << first.output;
  const std::size_t note = first.output.find(noRecord);
  EXPECT_NE(note, std::string::npos) << first.output;
  EXPECT_EQ(first.output.find(noRecord, note + 1), std::string::npos)
      << "said more than once:\n" << first.output;

  ASSERT_TRUE(MakeTree(one, {File("Plan.txt", "changed in one").At(kNew)}));
  ASSERT_TRUE(MakeTree(two, {File("Plan.txt", "changed in two").At(kOld + 2)}));
  const ConsoleRun second = RunConsole("\"" + script + "\"");
  EXPECT_EQ(second.finished.exitCode, 1u) << second.output;
  EXPECT_TRUE(Contains(second.output,
                       "No update: changed in both trees since the last run: "
                       "Plan.txt"))
      << second.output;
  EXPECT_FALSE(Contains(second.output, noRecord)) << second.output;
  EXPECT_TRUE(TreeIs(one, {File("Plan.txt", "changed in one").At(kNew)}));
  EXPECT_TRUE(TreeIs(two, {File("Plan.txt", "changed in two").At(kOld + 2)}));
}

TEST_F(DyadexcTest, QuestionsWithNobodyToAnswerStopTheRunBeforeItWrites) {
  const std::string one = scratch_.Path("ONE");
  const std::string two = scratch_.Path("TWO");
  MakePair(one, two);
  const std::string log = scratch_.Path("RUN.LOG");
  const std::string script = WriteScript("RUN.DYX", one, two, kConfirmAll, log);
  Tree before[2];
  ASSERT_TRUE(ReadTree(one, &before[0]));
  ASSERT_TRUE(ReadTree(two, &before[1]));

  const ConsoleRun run = RunConsole("\"" + script + "\"");
  EXPECT_EQ(run.finished.exitCode, 2u) << run.output;
  Tree after[2];
  ASSERT_TRUE(ReadTree(one, &after[0]));
  ASSERT_TRUE(ReadTree(two, &after[1]));
  for (int side = 0; side < 2; ++side)
    EXPECT_TRUE(SameTree(before[side], after[side],
                         CompareDefault | CompareDirTime));
  // Every question of the plan is named, not only the first.
  for (const char* question : {
           "Not answered: Needs updating in dir tree 2: Report 1997.txt",
           "Not answered: Needs copying to dir tree 1: only2.txt",
           "Not answered: Create sub-directory "}) {
    EXPECT_TRUE(Contains(run.output, question)) << question << "\n"
                                                << run.output;
  }
  EXPECT_TRUE(Contains(run.output, "User cancelled: data may be incomplete."))
      << run.output;
  // The log holds the stopped run and no copy.
  const std::string logged = ReadFileText(log);
  EXPECT_TRUE(Contains(logged, "ErrorOccurredAt=")) << logged;
  EXPECT_FALSE(Contains(logged, "File1=")) << logged;
}

TEST_F(DyadexcTest, SwitchesAnswerEveryConfirmation) {
  struct Case {
    const char* answer;
    const char* reportedQuestion;
    const char* status;
    const char* inTwo;  // what the new file's place holds afterwards
  };
  const Case cases[] = {
      {"/yes", "(answered Yes: /yes)", "Copied to dir tree 2: a.txt", "a"},
      {"/no", "(answered No: /no)", "No update: user decision: a.txt", ""},
  };
  const std::string one = scratch_.Path("ONE");
  const std::string two = scratch_.Path("TWO");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    ASSERT_TRUE(RemoveTree(one));
    ASSERT_TRUE(RemoveTree(two));
    ASSERT_TRUE(MakeTree(one, {File("a.txt", "a").At(kNew)}));
    ASSERT_TRUE(CreateDirectoryA(two.c_str(), nullptr));
    const std::string script = WriteScript("RUN.DYX", one, two, kConfirmAll);
    const ConsoleRun run =
        RunConsole(std::string(c.answer) + " \"" + script + "\"");
    EXPECT_EQ(run.finished.exitCode, 0u) << run.output;
    EXPECT_TRUE(Contains(run.output, c.reportedQuestion)) << run.output;
    EXPECT_TRUE(Contains(run.output, c.status)) << run.output;
    EXPECT_EQ(ReadFileText(two + "\\a.txt"), c.inTwo);
  }
}

// Both script versions are opened as the program opens them, and the
// version question takes its default.
TEST_F(DyadexcTest, MessageThatAsksTakesItsDefaultAndTheReportSaysSo) {
  const std::string one = scratch_.Path("ONE");
  const std::string two = scratch_.Path("TWO");
  struct Case {
    const char* name;
    std::function<std::string()> script;
    const char* answers;  // version one confirms every copy
    const char* message;
    const char* answered;
  };
  const Case cases[] = {
      {"a later version two",
       [&] { return WriteScript("RUN.DYX", one, two, kBothWays, "", "2.01.00"); },
       "", "Message 212: The script file ",
       "Answered by default: message 212: Yes"},
      {"version one",
       [&] {
         const std::string path = scratch_.Path("OLD.DYX");
         EXPECT_TRUE(WriteFileText(
             path, "[Dyadex]\r\nVersion=1.00\r\nRecDir1=" + Lower(one) +
                       "\r\nRecDir2=" + Lower(two) +
                       "\r\nIncludeMasks=*.*\r\nLogFileOn=0\r\n"));
         return path;
       },
       "/yes ", "Message 210: The script file ",
       "Answered by default: message 210: Yes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(RemoveTree(one));
    ASSERT_TRUE(RemoveTree(two));
    ASSERT_TRUE(MakeTree(one, {File("a.txt", "a").At(kNew)}));
    ASSERT_TRUE(CreateDirectoryA(two.c_str(), nullptr));
    const ConsoleRun run =
        RunConsole(std::string(c.answers) + "\"" + c.script() + "\"");
    EXPECT_EQ(run.finished.exitCode, 0u) << run.output;
    EXPECT_TRUE(Contains(run.output, c.message)) << run.output;
    EXPECT_TRUE(Contains(run.output, c.answered)) << run.output;
    EXPECT_EQ(ReadFileText(two + "\\a.txt"), "a");
  }
}

TEST_F(DyadexcTest, ShortSpaceIsAnsweredByTheSwitchOrStopsTheRun) {
  struct Case {
    const char* answer;
    DWORD exitCode;  // the file that does not fit has failed
    const char* reported;
    bool copied;
  };
  const Case cases[] = {
      {"/yes", 1, "(answered Continue: /yes)", true},
      {"/no", 1, "(answered Stop: /no)", false},
      {"", 2, "Not answered: Continue without what does not fit", false},
  };
  // Far more than any test disk holds; sparse, so it costs nothing.
  constexpr std::uint64_t kHuge = 4ull << 40;
  const std::string one = scratch_.Path("ONE");
  const std::string two = scratch_.Path("TWO");
  ASSERT_TRUE(MakeTree(one, {File("Huge.bin").OfSize(kHuge).At(kNew),
                             File("small.txt", "s").At(kNew)}));
  const std::string script = WriteScript("RUN.DYX", one, two, kBothWays);
  for (const Case& c : cases) {
    SCOPED_TRACE(*c.answer ? c.answer : "no switch");
    ASSERT_TRUE(RemoveTree(two));
    ASSERT_TRUE(CreateDirectoryA(two.c_str(), nullptr));
    const ConsoleRun run =
        RunConsole(std::string(c.answer) + " \"" + script + "\"");
    EXPECT_EQ(run.finished.exitCode, c.exitCode) << run.output;
    for (const char* shown :
         {"Drive space is short:", c.reported, "No room in dir tree 2: Huge.bin",
          "There is insufficient space to complete the reconciliation."}) {
      EXPECT_TRUE(Contains(run.output, shown)) << shown << "\n" << run.output;
    }
    EXPECT_EQ(PathExists(two + "\\small.txt"), c.copied);
    EXPECT_FALSE(PathExists(two + "\\Huge.bin"));
  }
}

}  // namespace

namespace {

// Two tasks whose destinations are two small file systems under Z: get a
// space record each, with its own free space, named by its base directory;
// a copy too large for one of them is reported short before anything is
// written, while the same size fits the other.
TEST_F(DyadexcTest, EachMountedFileSystemHasItsOwnSpaceRecord) {
  const std::string big = scratch_.Path("BIG");
  const std::string little = scratch_.Path("LITTLE");
  SmallMount bigMount(big, 4096);
  SmallMount littleMount(little, 1024);
  if (!bigMount.Mounted() || !littleMount.Mounted())
    GTEST_SKIP() << "this machine does not let the test mount a tmpfs";

  const std::string one = scratch_.Path("ONE");
  const std::string two = scratch_.Path("TWO");
  constexpr std::uint64_t kTwoMegabytes = 2u << 20;
  ASSERT_TRUE(MakeTree(one, {File("Fits.bin").OfSize(kTwoMegabytes).At(kNew)}));
  ASSERT_TRUE(MakeTree(two, {File("Big.bin").OfSize(kTwoMegabytes).At(kNew)}));
  std::string text = "[Dyadex]\r\nVersion=2.00.16\r\nLogFileOn=0\r\n";
  const std::string tasks[2][2] = {{one, big}, {two, little}};
  for (int t = 0; t < 2; ++t) {
    text += "[Task " + std::to_string(t + 1) + "]\r\nTaskName=Task" +
            std::to_string(t + 1) + "\r\nRecDir1=" + Lower(tasks[t][0]) +
            "\r\nRecDir2=" + Lower(tasks[t][1]) + "\r\nOptionsFlags=" +
            kBothWays + "\r\n";
  }
  const std::string script = scratch_.Path("MOUNTS.DYX");
  ASSERT_TRUE(WriteFileText(script, text));

  const ConsoleRun run = RunConsole("/no \"" + script + "\"");
  EXPECT_TRUE(Contains(run.output, "No room in dir tree 2: Big.bin"))
      << run.output;
  EXPECT_FALSE(Contains(run.output, "No room in dir tree 2: Fits.bin"))
      << run.output;
  // Stopped at the question: nothing was written on either disk.
  EXPECT_FALSE(PathExists(big + "\\Fits.bin"));
  EXPECT_FALSE(PathExists(little + "\\Big.bin"));

  // Three records share the letter Z (the sources' own file system too):
  // each row is named by its base directory and shows its own free space.
  std::map<std::string, std::string> rows;
  for (const std::string& line : Lines(run.output)) {
    for (const std::string& dir : {Lower(big), Lower(little), Lower(one)}) {
      if (Contains(line, "  " + dir + " ")) rows[dir] = line;
    }
  }
  ASSERT_EQ(rows.size(), 3u) << run.output;
  EXPECT_TRUE(Contains(rows[Lower(big)], " 4.0M ")) << rows[Lower(big)];
  EXPECT_TRUE(Contains(rows[Lower(big)], " fits")) << rows[Lower(big)];
  EXPECT_TRUE(Contains(rows[Lower(little)], " 1024.0K "))
      << rows[Lower(little)];
  EXPECT_TRUE(Contains(rows[Lower(little)], " short")) << rows[Lower(little)];
  EXPECT_FALSE(Contains(run.output, "  Z:  ")) << run.output;
}

}  // namespace
