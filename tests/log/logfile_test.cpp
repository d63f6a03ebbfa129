#include "log/logfile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "core/tasks.h"
#include "log/logwriter.h"
#include "resources/resource.h"
#include "scan/filerecords.h"
#include "scan/runstate.h"
#include "scan/subdirs.h"
#include "script/scriptfile.h"
#include "services/datetime.h"
#include "services/filesystem.h"
#include "services/messages.h"
#include "support/message_responder.h"
#include "support/records.h"
#include "support/trees.h"

namespace {

// A section of the file as the test reads it, keys in file order.
struct Section {
  std::string name;
  std::vector<std::pair<std::string, std::string>> keys;
};

// Splits at CR LF and treats a line as a header only when it both begins with [ and ends with ],
// so "ScriptName=[None]" stays a key. Lines before the first header are dropped, and a blank line
// inside a section becomes a key with an empty name, which makes stray blank lines show up in key
// counts.
std::vector<Section> Sections(const std::string& bytes) {
  std::vector<Section> sections;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) end = bytes.size();
    const std::string line = bytes.substr(start, end - start);
    // For a last line without CR LF this lands two past the size, which ends the loop just as
    // landing on the size does; no empty entry is added for the final line break.
    start = end + 2;
    if (!line.empty() && line.front() == '[' && line.back() == ']') {
      sections.push_back({line.substr(1, line.size() - 2), {}});
    } else if (!sections.empty()) {
      // Splits at the first equals sign, so a value may contain more of them; a line without one
      // becomes a name with an empty value.
      const std::size_t equals = line.find('=');
      sections.back().keys.emplace_back(
          line.substr(0, equals),
          equals == std::string::npos ? "" : line.substr(equals + 1));
    }
  }
  return sections;
}

std::vector<std::string> Names(const std::vector<Section>& sections) {
  std::vector<std::string> names;
  for (const Section& s : sections) names.push_back(s.name);
  return names;
}

std::vector<std::string> KeyNames(const Section& section) {
  std::vector<std::string> names;
  for (const auto& key : section.keys) names.push_back(key.first);
  return names;
}

// Gives the first match and compares names by exact case. The marker text for a missing key keeps
// it apart from a key whose value is empty.
std::string Value(const Section& section, const std::string& key) {
  for (const auto& k : section.keys) {
    if (k.first == key) return k.second;
  }
  return "<absent>";
}

// The dialogs' answers, queued by a test; Cancel and "Turn logging off"
// when none is queued, as the program's own fallbacks answer.
std::deque<Result> logErrorAnswers;
std::deque<Result> queryAnswers;
std::vector<std::string> logErrorPaths;
std::vector<std::string> queryPaths;

// The path is recorded before the queue is looked at, so a question is counted even when no answer
// was queued for it.
Result AskLogError(HWND, const char* path) {
  logErrorPaths.push_back(path);
  if (logErrorAnswers.empty()) return ResultCancel;
  const Result answer = logErrorAnswers.front();
  logErrorAnswers.pop_front();
  return answer;
}

Result AskQuery(HWND, const char* path) {
  queryPaths.push_back(path);
  if (queryAnswers.empty()) return ResultNoLogging;
  const Result answer = queryAnswers.front();
  queryAnswers.pop_front();
  return answer;
}

// Compared byte for byte with whole files, so the line endings and the exact spelling matter.
const char EmptyLog[] = "[DyadexLogFile]\r\nNumSessions=0\r\n";

class LogFileTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch_.Ok()) << scratch_.Error();
    log_ = scratch_.Path("RUN.LOG");
    mirror_ = scratch_.Path("MIRROR.LOG");
    LogSettings = {};
    // The writer's state is global and outlives a test; without this reset, a session left open by
    // an earlier test would still count as open here.
    LogWriter = {};
    ForgetLogLines();
    logwriter_testing::MirrorTo(mirror_.c_str());
    logErrorAnswers.clear();
    queryAnswers.clear();
    logErrorPaths.clear();
    queryPaths.clear();
    std::strcpy(CurrentScript, "c:\\scripts\\week.dyx");
    SetLogFileQuestions(AskLogError, AskQuery);
    ReconcileMode = ReconcileRunMode;

    std::strcpy(task_.RecDir1, "c:\\data");
    std::strcpy(task_.RecDir2, "d:\\backup");
    std::strcpy(subDir_.SubDirPath, "docs");
    GiveFullPath(&subDir_, "Docs");
    // The short and the full names differ in case on purpose: the expected entries read
    // "Report.txt" and "Docs", which shows that the log takes the full forms.
    std::strcpy(file_.FileName, "REPORT.TXT");
    GiveFullName(&file_, "Report.txt");
    file_.Direction = 2;
    file_.FileDone = 1;
  }
  // Runs while scratch_ still exists, since members are destroyed after it. The mirror, the
  // injected faults, the questions and the event logger are global, so each has to be taken back
  // here.
  void TearDown() override {
    logwriter_testing::MirrorTo(nullptr);
    ForgetLogLines();
    SetEventLogger(nullptr);
    SetLogFileQuestions(nullptr, nullptr);
    CurrentScript[0] = '\0';
    filesystem_testing::ClearFaults();
    LogSettings = {};
    LogWriter = {};
  }

  // Logging on into the test's file, which starts with `content` (none when
  // null); the mirror starts alike.
  void StartLog(const char* content, std::uint16_t erase = 0) {
    // Has to come before the files are replaced: what the writer remembers of the former file does
    // not fit the content written below. Tests that loop over cases depend on it.
    ForgetLogLines();
    DiskDeleteFile(log_);
    DiskDeleteFile(mirror_);
    if (content != nullptr) {
      // A failed ASSERT in this helper leaves only StartLog; the calling test goes on, with
      // logging not yet turned on.
      ASSERT_TRUE(WriteFileText(log_, content));
      ASSERT_TRUE(WriteFileText(mirror_, content));
    }
    LogSettings.LoggingOn = 1;
    LogSettings.EraseOldLogs = erase;
    std::strcpy(LogSettings.LogFileName, log_.c_str());
  }

  // Every event leaves the file as the platform's writer, given the same
  // writes, leaves its copy.
  Result Log(int event, LogArgument a1 = 0, LogArgument a2 = 0,
             LogArgument a3 = 0) {
    const Result result = LogEvent(nullptr, event, a1, a2, a3);
    EXPECT_EQ(ReadFileText(log_), ReadFileText(mirror_))
        << "after event " << event;
    return result;
  }
  // With the fixture's records this logs "Report.txt Copied to d:\backup\Docs". A test changes
  // file_ or subDir_ first to get another entry.
  Result LogFile() {
    return Log(EventFileUpdated, LogArg(&task_), LogArg(&subDir_),
               LogArg(&file_));
  }

  std::vector<Section> File() const { return Sections(ReadFileText(log_)); }

  ScratchDir scratch_;
  std::string log_;
  std::string mirror_;
  TaskRecord task_{};
  SubDirRecord subDir_{};
  FileRecord file_{};
};

// "4 May 2026  14:05": day, month name, calendar year, hour and minute.
testing::AssertionResult IsTimeStamp(const std::string& text) {
  // Read after the stamp was made, so the stamp can be older than this time but not newer.
  const FileTicks before = DiskNow();
  static const char* const months[] = {"Jan", "Feb", "Mar", "Apr",
                                       "May", "Jun", "Jul", "Aug",
                                       "Sep", "Oct", "Nov", "Dec"};
  // Tries the current minute, then the one before. A stamp of 14:05 checked at 14:06 fails the
  // first pass and matches the second. Stepping back in ticks, 10000000 to the second, before
  // converting also gets a change of hour, day or year right.
  for (int lateness = 0; lateness < 2; ++lateness) {
    // The minute may turn between the stamp and this reading.
    const SYSTEMTIME when =
        TicksToLocal(before - static_cast<FileTicks>(lateness) * 60 * 10000000);
    char expected[64];
    // The day has no leading zero and two spaces come before the time; wMonth counts from 1, hence
    // the subtraction for the array.
    std::snprintf(expected, sizeof expected, "%d %s %d  %02d:%02d", when.wDay,
                  months[when.wMonth - 1], when.wYear, when.wHour,
                  when.wMinute);
    if (text == expected) return testing::AssertionSuccess();
  }
  return testing::AssertionFailure() << "\"" << text << "\" is not now";
}

TEST_F(LogFileTest, TimeStampsGiveTheCalendarYear) {
  char stamp[DateTimeTextSize];
  LogTimeStamp(stamp, sizeof stamp);
  EXPECT_TRUE(IsTimeStamp(stamp));
  // Room for five characters and the terminator: "4 May 2026  14:05" becomes "4 May". The cut
  // falls before the time of day, so a minute turning between the two calls does not matter.
  char small[6];
  LogTimeStamp(small, sizeof small);
  EXPECT_EQ(std::string(stamp).substr(0, sizeof small - 1), small);
}

TEST_F(LogFileTest, LoggingOffTouchesNoFileForAnyEvent) {
  // Holds 1004 and 0 as well, which are no known events: with logging off they too return
  // ResultOk, so the setting is looked at before the event number.
  const int events[] = {EventSessionStart,  EventSessionEnd,
                        EventNewSession,    1004,
                        EventSubDirCreated, EventFileUpdated,
                        EventUserCancelled, EventMessage,
                        EventErrorOccurred, 0};
  for (const char* name : {"", "set"}) {
    // Starts with no file and with erasing on, so an event that wrongly went ahead would leave a
    // file behind for the check below to find.
    StartLog(nullptr, 1);
    LogSettings.LoggingOn = 0;
    if (name[0] == '\0') LogSettings.LogFileName[0] = '\0';
    for (int event : events) {
      const LogArgument path = LogArg("c:\\new");
      // The first argument means different things to different events: a file update takes the
      // task record, so it must not be handed the path.
      EXPECT_EQ(LogEvent(nullptr, event, event == EventFileUpdated
                                             ? LogArg(&task_)
                                             : path,
                         LogArg(&subDir_), LogArg(&file_)),
                ResultOk)
          << event;
    }
    EXPECT_FALSE(PathExists(log_));
  }
}

TEST_F(LogFileTest, UnknownEventsAreRefusedWithoutWriting) {
  StartLog(EmptyLog);
  ASSERT_EQ(Log(EventSessionStart), ResultOk);
  const std::string before = ReadFileText(log_);
  // A session is open at this point, so the refusal comes from the event number and not from a
  // lack of somewhere to write.
  for (int event : {1000, 1004, 1010, -1}) {
    EXPECT_EQ(LogEvent(nullptr, event, 0, 0, 0), ResultUnknownEvent) << event;
  }
  EXPECT_EQ(ReadFileText(log_), before);
}

TEST_F(LogFileTest, ANewLogHoldsOnlyItsMarker) {
  // The cast is needed because a bare nullptr and a string literal would give the list two element
  // types. The second round shows that foreign content is replaced, not added to.
  for (const char* content : {static_cast<const char*>(nullptr),
                              "[Other]\r\nKey=value\r\n"}) {
    StartLog(content);
    EXPECT_EQ(CreateLogFile(nullptr, log_.c_str()), ResultOk);
    EXPECT_EQ(ReadFileText(log_), EmptyLog);
  }
}

TEST_F(LogFileTest, RunsAppendSessionsWithTheirOwnNumberedKeys) {
  StartLog(EmptyLog);
  // A reconcile run.
  ASSERT_EQ(Log(EventSessionStart), ResultOk);
  // Each kind of entry has its own counter: the File1 that follows does not use up a number, so
  // the next directory becomes SubDirCreated2.
  Log(EventSubDirCreated, LogArg("d:\\backup\\Docs"));
  LogFile();
  Log(EventUserCancelled);
  Log(EventUserCancelled);  // kept once, with the later time
  Log(EventSubDirCreated, LogArg("d:\\backup\\new"));
  Log(EventSessionEnd);
  // A preview run without a script that fails.
  CurrentScript[0] = '\0';
  ReconcileMode = PreviewMode;
  ASSERT_EQ(Log(EventSessionStart), ResultOk);
  LogFile();
  Log(EventErrorOccurred);

  const std::vector<Section> file = File();
  ASSERT_EQ(Names(file), (std::vector<std::string>{"DyadexLogFile", "Session1",
                                                   "Session2"}));
  EXPECT_EQ(Value(file[0], "NumSessions"), "2");
  // The order matters here: the second cancellation rewrites its key where it stood, between File1
  // and SubDirCreated2, instead of adding one at the end.
  EXPECT_EQ(KeyNames(file[1]),
            (std::vector<std::string>{"ReconciliationStartedAt", "Mode",
                                      "ScriptName", "SubDirCreated1", "File1",
                                      "UserCancelledRecAt", "SubDirCreated2",
                                      "ReconciliationEndedAt"}));
  EXPECT_EQ(Value(file[1], "Mode"), "Reconciliation");
  EXPECT_EQ(Value(file[1], "ScriptName"), "c:\\scripts\\week.dyx");
  EXPECT_EQ(Value(file[1], "SubDirCreated1"), "d:\\backup\\Docs");
  EXPECT_EQ(Value(file[1], "File1"), "Report.txt Copied to d:\\backup\\Docs");
  for (const char* key : {"ReconciliationStartedAt", "UserCancelledRecAt",
                          "ReconciliationEndedAt"}) {
    EXPECT_TRUE(IsTimeStamp(Value(file[1], key))) << key;
  }
  // Numbering begins again in a new session, so this run has its own File1 although the first
  // session already holds one.
  EXPECT_EQ(KeyNames(file[2]),
            (std::vector<std::string>{"ReconciliationStartedAt", "Mode",
                                      "ScriptName", "File1",
                                      "ErrorOccurredAt"}));
  EXPECT_EQ(Value(file[2], "Mode"), "Preview");
  EXPECT_EQ(Value(file[2], "ScriptName"), "[None]");
  EXPECT_TRUE(IsTimeStamp(Value(file[2], "ErrorOccurredAt")));
}

TEST_F(LogFileTest, AFileEntryNamesTheDirectoryWritten) {
  // The sign of the direction picks the side, positive for RecDir2 and negative for RecDir1; size
  // 2 reads "Copied to" and size 1 "Updated in". So -2 with "Docs" gives "Copied to c:\data\Docs".
  // An empty subdirectory adds no trailing backslash, and an entry not done but with an error gets
  // the error wording.
  struct {
    std::int8_t direction;
    std::uint8_t done;
    std::uint8_t error;
    const char* subDirPath;
    const char* expected;
  } const cases[] = {
      {2, 1, 0, "Docs", "Report.txt Copied to d:\\backup\\Docs"},
      {-2, 1, 0, "Docs", "Report.txt Copied to c:\\data\\Docs"},
      {1, 1, 0, "Docs\\Old", "Report.txt Updated in d:\\backup\\Docs\\Old"},
      {-1, 1, 0, "", "Report.txt Updated in c:\\data"},
      {2, 0, 2, "Docs", "Report.txt Error in copying to d:\\backup\\Docs"},
  };
  StartLog(EmptyLog);
  ASSERT_EQ(Log(EventSessionStart), ResultOk);
  int k = 0;
  for (const auto& c : cases) {
    file_.Direction = c.direction;
    file_.FileDone = c.done;
    file_.FileError = c.error;
    GiveFullPath(&subDir_, c.subDirPath);
    LogFile();
    // All cases share one session, so they appear as File1 to File5; index 1 is that session,
    // since the marker section comes first.
    EXPECT_EQ(Value(File()[1], "File" + std::to_string(++k)), c.expected);
  }
}

TEST_F(LogFileTest, ShownMessagesAreLoggedInTheirLogForm) {
  // Shown message and the string logged for it.
  const std::pair<int, int> forms[] = {
      {128, 439}, {129, 437}, {130, 440}, {131, 436}, {132, 434},
      {133, 438}, {134, 435}, {137, 433}, {208, 441}, {209, 446},
      {210, 444}, {211, 444}, {212, 442}, {213, 447}, {217, 445},
      {218, 432}, {302, 443}, {385, 448}, {386, 448}};
  MessageResponder responder;
  // Connects ShowMessageBox with the log writer; without it a shown message would never reach the
  // file. TearDown disconnects it again.
  InstallEventLogging();
  StartLog(EmptyLog);
  // Before the first run of the program nothing is logged.
  ShowMessageBox(nullptr, IDS_MSG_NOTHING_TO_DO, nullptr, nullptr, 0, MB_OK);
  EXPECT_EQ(ReadFileText(log_), EmptyLog);
  // Nor after a new session number alone, which starts no run.
  ASSERT_EQ(Log(EventNewSession), ResultOk);
  // The new session number changes the file, so the comparison after the next message needs this
  // fresh copy and not EmptyLog.
  const std::string numbered = ReadFileText(log_);
  ShowMessageBox(nullptr, IDS_MSG_NOTHING_TO_DO, nullptr, nullptr, 0, MB_OK);
  EXPECT_EQ(ReadFileText(log_), numbered);

  ASSERT_EQ(Log(EventSessionStart), ResultOk);
  // The run is ended before the messages are shown, which pins down that a message after the end
  // is still logged in that run's section.
  Log(EventSessionEnd);
  int k = 0;
  // The counter follows the messages shown, not their log forms: 210 and 211 share form 444 yet
  // get separate numbers, and the 19 pairs end at ErrorMsg19.
  for (const auto& [shown, form] : forms) {
    ShowMessageBox(nullptr, shown, "c:\\dir\\a.dyx", "include", 0, MB_OK);
    // The messages do not pass through the Log helper, so the comparison with the mirror is made
    // here.
    EXPECT_EQ(ReadFileText(log_), ReadFileText(mirror_)) << shown;
    char expected[256];
    FillMessageText(expected, sizeof expected, LoadText(form), "c:\\dir\\a.dyx",
                    "include");
    EXPECT_EQ(Value(File()[1], "ErrorMsg" + std::to_string(++k)), expected)
        << "message " << shown;
  }
  // Not in the table.
  const std::string before = ReadFileText(log_);
  // These numbers lie just beside the table's entries: 127 before 128, 135 between 134 and 137,
  // 219 after 218 and 387 after 386. A table check that took whole ranges would log some of them.
  for (int shown : {IDS_SPACE_ENOUGH, 127, 135, 219, 387}) {
    ShowMessageBox(nullptr, shown, "x", "y", 0, MB_OK);
  }
  EXPECT_EQ(ReadFileText(log_), before);
}

TEST_F(LogFileTest, AShownTextTooLongForALineIsCut) {
  MessageResponder responder;
  InstallEventLogging();
  StartLog(EmptyLog);
  ASSERT_EQ(Log(EventSessionStart), ResultOk);
  // The path alone has 3 + 250 + 6 = 259 characters, more than the 255 that are kept, so the cut
  // is certain whatever the message text adds.
  const std::string path = "c:\\" + std::string(250, 'd') + "\\x.dyx";
  ShowMessageBox(nullptr, IDS_ERR_BAD_SCRIPT, path.c_str(), nullptr, 0, MB_OK);
  const std::string value = Value(File()[1], "ErrorMsg1");
  EXPECT_EQ(value.size(), 255u);
  // The 12 characters "The file c:\" show that the beginning is kept and the end is lost.
  EXPECT_EQ(value.substr(0, 12), "The file c:\\");
}

TEST_F(LogFileTest, ErasingKeepsOnlyTheLatestSession) {
  StartLog(EmptyLog);
  for (int run = 0; run < 3; ++run) {
    ASSERT_EQ(Log(EventSessionStart), ResultOk);
    LogFile();
  }
  // The marker section and three sessions.
  ASSERT_EQ(Names(File()).size(), 4u);
  LogSettings.EraseOldLogs = 1;
  ASSERT_EQ(Log(EventSessionStart), ResultOk);
  const std::vector<Section> file = File();
  EXPECT_EQ(Names(file),
            (std::vector<std::string>{"DyadexLogFile", "Session1"}));
  EXPECT_EQ(Value(file[0], "NumSessions"), "1");
  // Start time, mode and script name only: the earlier Session1 had a File1 too, so a fourth key
  // would mean that old content survived.
  EXPECT_EQ(file[1].keys.size(), 3u);
}

TEST_F(LogFileTest, ALogThatCannotBeEmptiedAsksWhatToDo) {
  // Session1 holds a single key, so anything that leaks into it later shows up in its key names.
  const char* const earlier =
      "[DyadexLogFile]\r\nNumSessions=1\r\n[Session1]\r\nMode=Preview\r\n";
  // Error 5 gives a message with only OK and then the LogError question; error 21 gives one that
  // can be retried, and the question follows only if the retry is cancelled. "DSS" means the
  // earlier session was kept and the run was added as a second one; "DS" with runSection 1 means
  // the file was emptied and the run is the new Session1.
  struct {
    const char* name;
    std::uint16_t error;  // of the failed creation
    int button;           // the answer to the drive message
    Result dialog;        // the LogError answer, 0 when not asked
    Result result;
    const char* sections;  // after the run, by first letter
    std::size_t runSection;  // the section the run went into; 0 for none
  } const cases[] = {
      {"stop", 5, IDOK, ResultCancel, ResultCancel, "DS", 0},
      {"continue without logging", 5, IDOK, ResultNoLogging, ResultOk, "DS", 0},
      {"specify a new file", 5, IDOK, ResultNewLogFile, ResultOk, "DSS", 2},
      {"retry succeeds", 21, IDRETRY, 0, ResultOk, "DS", 1},
      {"cancel the retry", 21, IDCANCEL, ResultNoLogging, ResultOk, "DS", 0},
  };
  MessageResponder responder;
  InstallEventLogging();
  for (const auto& c : cases) {
    // An earlier run of this program wrote Session1.
    StartLog(earlier, 1);
    // Leaves the writer as after a finished run, with Session1 as its current section. If a failed
    // start did not let go of that section, the messages and entries below would land in it.
    LogWriter.SessionStarted = 1;
    LogWriter.SessionOpen = 1;
    std::strcpy(LogWriter.SessionSection, "Session1");
    logErrorPaths.clear();
    if (c.dialog != 0) logErrorAnswers.push_back(c.dialog);
    responder.Clear();
    responder.Answer(c.button);
    // Only the first creation fails, so a retry gets through.
    filesystem_testing::FailNthCall(FsCall::Create, 1, c.error);

    EXPECT_EQ(Log(EventSessionStart), c.result) << c.name;
    EXPECT_EQ(responder.Messages().size(), 1u) << c.name;
    EXPECT_EQ(logErrorPaths.size(), c.dialog != 0 ? 1u : 0u) << c.name;
    // Comes before the rest of the run, so that a fault not used up cannot disturb the entries
    // that follow.
    filesystem_testing::ClearFaults();
    // The rest of the run, a message shown during it included.
    LogFile();
    ShowMessageBox(nullptr, IDS_MSG_NOTHING_TO_DO, nullptr, nullptr, 0, MB_OK);
    Log(EventSessionEnd);

    const std::vector<Section> file = File();
    std::string letters;
    for (const Section& s : file) letters += s.name.substr(0, 1);
    ASSERT_EQ(letters, c.sections) << c.name;
    // Even when the start returned ResultOk the run may go unlogged: after "continue without
    // logging" its entries are dropped, not sent to the old section.
    if (c.runSection == 0) {
      // Neither the drive message nor the run reach the earlier session.
      EXPECT_EQ(KeyNames(file[1]), std::vector<std::string>{"Mode"}) << c.name;
    } else {
      const Section& run = file[c.runSection];
      EXPECT_EQ(KeyNames(run),
                (std::vector<std::string>{"ReconciliationStartedAt", "Mode",
                                          "ScriptName", "File1", "ErrorMsg1",
                                          "ReconciliationEndedAt"}))
          << c.name;
      // The only ErrorMsg of the run is the one shown during it; in the retry case the earlier
      // drive message has not taken number 1.
      EXPECT_EQ(Value(run, "ErrorMsg1"),
                "No updates carried out: nothing to do.") << c.name;
    }
  }
}

TEST_F(LogFileTest, ACountThatIsNoNumberStartsAgainAtSessionOne) {
  // "many" counts as zero sessions, so the run becomes Session1 although the file already has
  // sections of that name and of Session2.
  StartLog(
      "[DyadexLogFile]\r\nNumSessions=many\r\n[Session1]\r\n"
      "ReconciliationStartedAt=1 Jan 2026  00:00\r\nMode=Preview\r\n"
      "ScriptName=[None]\r\nFile1=OLD.TXT Copied to C:\\OLD\r\n"
      "[Session2]\r\nMode=Preview\r\n");
  ASSERT_EQ(Log(EventSessionStart), ResultOk);
  LogFile();
  const std::vector<Section> file = File();
  ASSERT_EQ(Names(file), (std::vector<std::string>{"DyadexLogFile", "Session1",
                                                   "Session2"}));
  EXPECT_EQ(Value(file[0], "NumSessions"), "1");
  EXPECT_EQ(Value(file[1], "Mode"), "Reconciliation");
  // The old File1 value has given way to the run's own, while Session2, which this run does not
  // reach, keeps its single key.
  EXPECT_EQ(Value(file[1], "File1"), "Report.txt Copied to d:\\backup\\Docs");
  EXPECT_EQ(file[2].keys.size(), 1u);
}

TEST_F(LogFileTest, AFailedWriteIsNotReportedAndTheRunGoesOn) {
  MessageResponder responder;
  StartLog(EmptyLog);
  ASSERT_EQ(Log(EventSessionStart), ResultOk);
  filesystem_testing::FailNthCall(FsCall::Write, 1, 39);
  // Calls LogEvent directly, because the Log helper would demand that file and mirror agree even
  // after the failed write.
  EXPECT_EQ(LogEvent(nullptr, EventFileUpdated, LogArg(&task_),
                     LogArg(&subDir_), LogArg(&file_)),
            ResultOk);
  EXPECT_TRUE(responder.Messages().empty());
  // A second name makes clear which entry arrived: File2 has to be the new file and not a late
  // copy of the first.
  std::strcpy(file_.FileName, "NEXT.TXT");
  GiveFullName(&file_, "Next.txt");
  EXPECT_EQ(LogEvent(nullptr, EventFileUpdated, LogArg(&task_),
                     LogArg(&subDir_), LogArg(&file_)),
            ResultOk);
  const std::vector<Section> file = File();
  // The lost entry still used up its number, so the file has a gap at File1 instead of a
  // renumbered entry.
  EXPECT_EQ(Value(file[1], "File1"), "<absent>");
  EXPECT_EQ(Value(file[1], "File2"), "Next.txt Copied to d:\\backup\\Docs");
}

TEST_F(LogFileTest, OnlyAFileWithASessionCountIsALog) {
  // The count key has to be there, in either case, but need not hold a number: "abc" and "-12"
  // pass. The value "-1" is refused just like a missing key, and a count under another section
  // does not help.
  struct {
    const char* content;  // null: no file
    Result expected;
  } const cases[] = {
      {nullptr, ResultNotLogFile},
      {"", ResultNotLogFile},
      {"[DyadexLogFile]\r\nNumSessions=0\r\n", ResultOk},
      {"[dyadexlogfile]\r\nnumsessions=12\r\n", ResultOk},
      {"[DyadexLogFile]\r\nNumSessions=abc\r\n", ResultOk},
      {"[DyadexLogFile]\r\nNumSessions=-1\r\n", ResultNotLogFile},
      {"[DyadexLogFile]\r\nNumSessions=-12\r\n", ResultOk},
      {"[DyadexLogFile]\r\nSessions=1\r\n", ResultNotLogFile},
      {"[Other]\r\nNumSessions=1\r\n", ResultNotLogFile},
      {"plain text, no sections\r\n", ResultNotLogFile},
  };
  MessageResponder responder;
  for (const auto& c : cases) {
    const char* label = c.content != nullptr ? c.content : "(no file)";
    StartLog(c.content);
    // The last argument only decides whether a refusal is shown: with 0 the result comes back
    // silently, with 1 a refusal also shows one message. The result is the same both ways.
    EXPECT_EQ(IsLogFile(nullptr, log_.c_str(), 0), c.expected) << label;
    EXPECT_TRUE(responder.Messages().empty()) << label;
    EXPECT_EQ(IsLogFile(nullptr, log_.c_str(), 1), c.expected) << label;
    if (c.expected == ResultOk) {
      EXPECT_TRUE(responder.Messages().empty()) << label;
    } else {
      ASSERT_EQ(responder.Messages().size(), 1u) << label;
      const ShownMessage& shown = responder.Messages()[0];
      EXPECT_NE(shown.text.find("is not a valid log file."), std::string::npos)
          << shown.text;
      EXPECT_EQ(shown.style & MB_ICONMASK,
                static_cast<UINT>(MB_ICONINFORMATION));
    }
    // The next case expects no messages at first, so those of this one must go.
    responder.Clear();
  }
}

TEST_F(LogFileTest, CheckingAPathKeepsMakesOrEmptiesTheLog) {
  const char* const log =
      "[DyadexLogFile]\r\nNumSessions=1\r\n[Session1]\r\nMode=Preview\r\n";
  const char* const other = "[Other]\r\nKey=value\r\n";
  // A valid log is never asked about, with erase only deciding whether it is kept or emptied. A
  // file that is no log brings up the question even with erase set, and without an overwrite
  // answer it stays as it was while the answer is returned to the caller.
  struct {
    const char* name;
    const char* content;  // null: no file
    int erase;
    Result query;  // the QueryLogFile answer, 0 when not asked
    Result result;
    const char* after;  // null: unchanged
  } const cases[] = {
      {"missing file", nullptr, 0, 0, ResultOk, EmptyLog},
      {"log kept", log, 0, 0, ResultOk, nullptr},
      {"log emptied", log, 1, 0, ResultOk, EmptyLog},
      {"no log, overwrite", other, 0, ResultOverwriteLog, ResultOk, EmptyLog},
      {"no log, logging off", other, 1, ResultNoLogging, ResultNoLogging,
       nullptr},
      {"no log, another file", other, 0, ResultNewLogFile, ResultNewLogFile,
       nullptr},
      {"empty file, overwrite", "", 1, ResultOverwriteLog, ResultOk, EmptyLog},
  };
  for (const auto& c : cases) {
    StartLog(c.content);
    queryPaths.clear();
    if (c.query != 0) queryAnswers.push_back(c.query);
    EXPECT_EQ(CheckLogFile(nullptr, log_.c_str(), c.erase), c.result) << c.name;
    // Checking the number of questions also proves that a queued answer was used, so none is left
    // over for the next case.
    EXPECT_EQ(queryPaths.size(), c.query != 0 ? 1u : 0u) << c.name;
    // A null after stands for the starting content. The case without a file has its own expected
    // text, so a null content is never compared.
    EXPECT_EQ(ReadFileText(log_),
              c.after != nullptr ? c.after : c.content) << c.name;
  }
}

// Every entry of a run adds its own line and rewrites nothing before it, so
// a run's logging costs in proportion to its entries (the writer's own
// count of the bytes it wrote; the benchmark has the time).
TEST_F(LogFileTest, ARunWritesEachEntryOnce) {
  // The mirror goes through the platform's writer, which rewrites the whole file for an entry;
  // with 3000 entries that would take up most of the test's time.
  logwriter_testing::MirrorTo(nullptr);
  StartLog(EmptyLog);
  constexpr int entries = 3000;
  // The count runs on over earlier tests, so only the difference belongs to this run.
  const std::uint64_t before = logwriter_testing::BytesWritten();
  ASSERT_EQ(LogEvent(nullptr, EventSessionStart), ResultOk);
  for (int i = 0; i < entries; ++i) {
    ASSERT_EQ(LogEvent(nullptr, EventFileUpdated, LogArg(&task_),
                       LogArg(&subDir_), LogArg(&file_)),
              ResultOk);
  }
  ASSERT_EQ(LogEvent(nullptr, EventSessionEnd), ResultOk);
  const std::uint64_t written = logwriter_testing::BytesWritten() - before;
  const std::uint64_t size = ReadFileText(log_).size();
  const std::vector<Section> file = File();
  ASSERT_EQ(file.size(), 2u);
  // The four extra keys are the start time, mode, script name and end time, which makes 3004.
  EXPECT_EQ(file[1].keys.size(), static_cast<std::size_t>(entries) + 4);
  EXPECT_EQ(Value(file[1], "File" + std::to_string(entries)),
            "Report.txt Copied to d:\\backup\\Docs");
  // The session's first lines may go through the platform, which writes
  // the whole (still short) file each time.
  EXPECT_LT(written, size + 4096) << "wrote " << written << " bytes for a "
                                  << size << "-byte file";
}

// A pass's file and directory entries keep the log open for the next; any
// other event, and logging turned off, let go of it, so that between runs it
// can be removed and made again by name.
TEST_F(LogFileTest, TheLogIsHeldOpenOnlyWhileAPassLogsItsEntries) {
  struct Case {
    const char* name;
    int event;
    LogArgument arg1;
    bool loggingOff;
  };
  // Message 389 writes nothing, yet it has to let go of the log like the others. The last case
  // passes no records, which works because logging is off by then.
  const Case cases[] = {
      {"the run ended", EventSessionEnd, 0, false},
      {"the run failed", EventErrorOccurred, 0, false},
      {"the user cancelled", EventUserCancelled, 0, false},
      {"a message logged", EventMessage, IDS_MSG_NOTHING_TO_DO, false},
      {"a message not logged", EventMessage, 389, false},
      {"logging turned off", EventFileUpdated, 0, true},
  };
  const char path[] = "D:\\BACKUP\\NEW";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartLog(EmptyLog);
    ASSERT_EQ(Log(EventSessionStart), ResultOk);
    ASSERT_EQ(LogFile(), ResultOk);
    ASSERT_EQ(Log(EventSubDirCreated, LogArg(path)), ResultOk);
    // Clearing the setting runs no code in the writer; it is the next event that notices and
    // closes the log, so that event is still needed.
    if (c.loggingOff) LogSettings.LoggingOn = 0;
    EXPECT_EQ(Log(c.event, c.arg1), ResultOk);
    // Removing the file by name and making it anew is the actual check that no handle is left
    // open; the results above would look the same with one.
    EXPECT_TRUE(DiskDeleteFile(log_));
    EXPECT_TRUE(WriteFileText(log_, "made again"));
  }
}

}  // namespace
