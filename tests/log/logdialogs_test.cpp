// The logging dialogs as the user meets them: the real dialogs, driven
// through the autopilot, on real files in a scratch directory.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <functional>
#include <string>

#include "log/logerror.h"
#include "log/logfile.h"
#include "log/logsetup.h"
#include "log/logviewer.h"
#include "log/logwriter.h"
#include "log/querylogfile.h"
#include "resources/resource.h"
#include "scan/runstate.h"
#include "script/scriptfile.h"
#include "services/filesystem.h"
#include "services/help.h"
#include "services/paths.h"
#include "settings/settings.h"
#include "shell/logcommands.h"
#include "shell/statusbar.h"
#include "support/autopilot.h"
#include "support/message_responder.h"
#include "support/trees.h"

namespace {

// What a log file holds once it has been emptied or newly made; several tests compare the file
// with this byte for byte.
constexpr char kEmptyLog[] = "[DyadexLogFile]\r\nNumSessions=0\r\n";
// A valid log with something to lose, which lets a test tell a file that was kept from one that
// was emptied.
constexpr char kOneSession[] =
    "[DyadexLogFile]\r\nNumSessions=1\r\n[Session1]\r\nMode=Preview\r\n";
// Well-formed sections and keys, but without the log's own section, so the log-file check does not
// accept it.
constexpr char kNotALog[] = "[Other]\r\nKey=1\r\n";

// The autopilot is told which window to wait for by its caption, so these must match the titles of
// the real dialogs.
constexpr char kSetupCaption[] = "Logging Options";
constexpr char kViewerCaption[] = "View Log File";
constexpr char kErrorCaption[] = "Log file error";
constexpr char kQueryCaption[] = "Log file query";

// Whether a message box's `text` is `expected`, where `path` in it may have
// been shortened to the box's room (drive, "...", then the path's last
// levels), as the scratch directory's length decides.
bool SameMessage(const std::string& text, const std::string& expected,
                 const std::string& path) {
  // The usual case when the path fits. Texts that contain no path must match here, as the next
  // step turns them down.
  if (text == expected) return true;
  const std::size_t at = expected.find(path);
  if (at == std::string::npos) return false;
  // The parts around the path must appear unshortened. For "The file\rc:\a\b\notlog.txt\ris not"
  // the head is "The file\rc:\..." and the rest is "\ris not".
  const std::string head = expected.substr(0, at) + path.substr(0, 3) + "...";
  const std::string rest = expected.substr(at + path.size());
  // The length is tested first: it keeps the subtraction from wrapping below zero, and keeps head
  // and rest from matching the same characters twice.
  if (text.size() < head.size() + rest.size() ||
      text.compare(0, head.size(), head) != 0 ||
      text.compare(text.size() - rest.size(), rest.size(), rest) != 0)
    return false;
  // What is left between head and rest, "\notlog.txt" in the example, is the part of the path that
  // was kept.
  const std::string tail = text.substr(
      head.size(), text.size() - head.size() - rest.size());
  // The kept part must begin at a backslash, so that only whole levels were dropped, and must be a
  // true ending of the path.
  return !tail.empty() && tail[0] == '\\' && tail.size() < path.size() &&
         path.compare(path.size() - tail.size(), tail.size(), tail) == 0;
}

// Works on its own copy, in place; data() is NUL-terminated as the call needs. The settings hold
// paths in lower case, so expected values pass through here.
std::string Lower(std::string text) {
  CharLowerA(text.data());
  return text;
}
// Counterpart of Lower for the path lines of the LogError and QueryLogFile dialogs, which show
// upper case.
std::string Upper(std::string text) {
  CharUpperA(text.data());
  return text;
}

void CopyInto(char* dest, std::size_t size, const std::string& text) {
  // Strictly less, which leaves room for the terminating NUL. A failed ASSERT returns from this
  // helper alone: dest stays as it was, the failure is recorded and the caller goes on.
  ASSERT_LT(text.size(), size);
  std::memcpy(dest, text.c_str(), text.size() + 1);
}

// The id of the control that has the focus in `dialog`. Tests share one
// display, so another test's window may be active: the dialog is made
// active first, which gives it its own focus back.
int FocusedId(HWND dialog) {
  SetForegroundWindow(dialog);
  // GetFocus sees only windows of the calling thread, so this has to run on the thread that owns
  // the dialog, as it does inside an autopilot step.
  const HWND focus = GetFocus();
  // Zero means that nothing has the focus, or that the window having it is not a direct child of
  // the dialog.
  return focus != nullptr && GetParent(focus) == dialog ? GetDlgCtrlID(focus)
                                                        : 0;
}

// Logging settings and the writer start empty; the real dialogs answer the
// writer's questions, as in the program.
class LogDialogsTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch_.Ok()) << scratch_.Error();
    // Remembered for TearDown, which has to leave the scratch directory before it is deleted.
    GetCurrentDirectoryA(sizeof startDir_, startDir_);
    LogSettings = {};
    LogWriter = {};
    ScriptModified = 0;
    ForgetLogLines();
    // A bare file name typed into the setup dialog is taken relative to this directory, so it ends
    // up in the scratch directory.
    CopyInto(LogBrowseDir, sizeof LogBrowseDir, scratch_.Path());
    // Connects the real dialogs to the log code. TearDown sets these connections to null again, so
    // they do not outlast the test.
    InstallLogDialogs();
  }
  void TearDown() override {
    SetLogFileQuestions(nullptr, nullptr);
    SetLogSetupDialog(nullptr);
    // The choosers move the current directory; the scratch directory must
    // not be it when it goes.
    SetCurrentDirectoryA(startDir_);
    // Runs after a failed ASSERT too, when the test's own clean-up was skipped; a fault still
    // waiting would otherwise hit the next test.
    filesystem_testing::ClearFaults();
    ReleaseViewer(true);
    ForgetLogLines();
    LogSettings = {};
    LogWriter = {};
    LogBrowseDir[0] = '\0';
    LogViewerPath[0] = '\0';
    ScriptModified = 0;
  }

  // A file of the scratch directory, written with `content` (null: none).
  std::string Prepare(const char* name, const char* content) {
    const std::string path = scratch_.Path(name);
    // Tables of cases use the same name again and again. Deleting first removes what the last case
    // left, and with null content the file is then certain to be absent.
    DeleteFileA(path.c_str());
    if (content != nullptr) {
      // EXPECT rather than ASSERT, because a fatal check cannot be used in a function that returns
      // a value.
      EXPECT_TRUE(WriteFileText(path, content));
    }
    return path;
  }

  // Destroyed after TearDown, as a member of the fixture, and hence after the current directory
  // has been moved away.
  ScratchDir scratch_;
  char startDir_[MAX_PATH] = "";
};

// ---------------------------------------------------------------------------
// QueryLogFile, asked by the log-file check for a file that is no log.

using QueryLogFileTest = LogDialogsTest;

// The suite name is an alias of the common fixture, which gives these tests a heading of their own
// without another class.
TEST_F(QueryLogFileTest, EachAnswerDecidesTheFilesFate) {
  SKIP_WITHOUT_WINDOWS();
  struct Case {
    const char* what;
    int choose;        // radio button clicked; 0 leaves the one at opening
    bool escapeFirst;  // Escape before OK: there is no Cancel
    Result result;
    const char* after;  // the file's content afterwards
  };
  // The fourth row clicks nothing and so shows what the dialog offers by itself. In the last row
  // Escape must leave the dialog open with its choice intact, for the OK after it to count.
  const Case cases[] = {
      {"turn logging off", IDC_QUERYLOG_LOGGING_OFF, false, ResultNoLogging,
       kNotALog},
      {"overwrite", IDC_QUERYLOG_OVERWRITE, false, ResultOk, kEmptyLog},
      {"specify a new file", IDC_QUERYLOG_NEW_FILE, false, ResultNewLogFile,
       kNotALog},
      {"the choice at opening", 0, false, ResultNewLogFile, kNotALog},
      {"Escape is no answer", IDC_QUERYLOG_OVERWRITE, true, ResultOk,
       kEmptyLog},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = Prepare("NOTLOG.TXT", kNotALog);
    MessageResponder responder;
    Autopilot pilot;
    // The steps are queued before the call that opens the dialog, since that call does not return
    // until the dialog has closed. Both reads come before any click, so they record the state at
    // opening.
    WindowSteps& steps = pilot.Expect(kQueryCaption)
                             .ReadText(IDC_QUERYLOG_PATH)
                             .ReadCheck(IDC_QUERYLOG_NEW_FILE);
    if (c.choose != 0) steps.Check(c.choose);
    if (c.escapeFirst) steps.Cancel();
    steps.Press(IDOK);

    EXPECT_EQ(CheckLogFile(nullptr, path.c_str(), 0), c.result);
    // Fatal, because Seen()[0] may be read only when the dialog really appeared.
    ASSERT_TRUE(pilot.Done());
    EXPECT_EQ(pilot.Seen()[0].Read(IDC_QUERYLOG_PATH), Upper(path));
    EXPECT_EQ(pilot.Seen()[0].Read(IDC_QUERYLOG_NEW_FILE), "checked");
    // Only the overwrite answer may touch the file; the others must leave the foreign content
    // exactly as it was.
    EXPECT_EQ(ReadFileText(path), c.after);
    // The dialog was the only question: no message box came with it.
    EXPECT_TRUE(responder.Messages().empty());
  }
}

// ---------------------------------------------------------------------------
// LogError, asked when a run's log file cannot be emptied.

using LogErrorTest = LogDialogsTest;

TEST_F(LogErrorTest, EachAnswerDecidesWhetherTheRunStartsAndIsLogged) {
  SKIP_WITHOUT_WINDOWS();
  struct Case {
    const char* what;
    int choose;  // 0: the choice at opening
    int button;  // IDOK or IDCANCEL
    Result result;
    bool sessionOpen;
  };
  // Cancel is paired with the "continue" choice to show that the button outweighs the radio
  // button. Continuing gives the same ResultOk as a new log file, and only sessionOpen tells the
  // two apart.
  const Case cases[] = {
      {"continue without logging", IDC_LOGERROR_CONTINUE, IDOK, ResultOk,
       false},
      {"specify a new log file", IDC_LOGERROR_NEW_FILE, IDOK, ResultOk, true},
      {"stop", IDC_LOGERROR_STOP, IDOK, ResultCancel, false},
      {"Cancel", IDC_LOGERROR_CONTINUE, IDCANCEL, ResultCancel, false},
      {"the choice at opening", 0, IDOK, ResultOk, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = Prepare("RUN.LOG", kOneSession);
    LogSettings.LoggingOn = 1;
    // Erasing is on, so the start of the session has to empty the existing log, and that is the
    // operation made to fail below.
    LogSettings.EraseOldLogs = 1;
    CopyInto(LogSettings.LogFileName, sizeof LogSettings.LogFileName,
             Lower(path));
    LogWriter = {};
    ReconcileMode = PreviewMode;
    // The disk is write-protected once; the drive message is cancelled.
    filesystem_testing::FailNthCall(FsCall::Create, 1, 19);
    MessageResponder responder;
    // Answers the drive message that comes before the dialog. It is the single message box
    // expected in each case.
    responder.Answer(IDCANCEL);
    Autopilot pilot;
    WindowSteps& steps = pilot.Expect(kErrorCaption)
                             .ReadText(IDC_LOGERROR_PATH)
                             .ReadCheck(IDC_LOGERROR_CONTINUE);
    if (c.choose != 0) steps.Check(c.choose);
    steps.Press(c.button);

    // The start of a session sets off the whole chain: the failed create, the drive message, then
    // the dialog, whose answer decides the result.
    EXPECT_EQ(LogEvent(nullptr, EventSessionStart), c.result);
    ASSERT_TRUE(pilot.Done());
    EXPECT_EQ(pilot.Seen()[0].Read(IDC_LOGERROR_PATH), Upper(path));
    EXPECT_EQ(pilot.Seen()[0].Read(IDC_LOGERROR_CONTINUE), "checked");
    ASSERT_EQ(responder.Messages().size(), 1u);
    // Continuing without logging lets the run start with no session open, so the result alone
    // would not show whether the run is logged.
    EXPECT_EQ(LogWriter.SessionOpen, c.sessionOpen ? 1 : 0);
    // The next case sets up its own fault and must find none left over, nor any lines that this
    // case left behind.
    filesystem_testing::ClearFaults();
    ForgetLogLines();
  }
}

// ---------------------------------------------------------------------------
// LogSetup: what it shows, and what OK makes of the typed name.

using LogSetupTest = LogDialogsTest;

TEST_F(LogSetupTest, OpensOnTheSettingsAndCancelChangesNothing) {
  SKIP_WITHOUT_WINDOWS();
  struct Case {
    std::uint16_t erase, loggingOn;
    const char* append;
    const char* eraseBox;
    const char* onBox;
  };
  // Append and erase are two faces of one setting, so exactly one of them is checked. Logging on
  // or off is independent of them.
  const Case cases[] = {
      {0, 0, "checked", "unchecked", "unchecked"},
      {1, 1, "unchecked", "checked", "checked"},
      {0, 1, "checked", "unchecked", "checked"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "erase " << c.erase << " on " << c.loggingOn);
    LogSettings.EraseOldLogs = c.erase;
    LogSettings.LoggingOn = c.loggingOn;
    LogSettings.LogFileChosen = 1;
    CopyInto(LogSettings.LogFileName, sizeof LogSettings.LogFileName,
             "c:\\logs\\week.log");
    // Taken after the case's values are in place, for the comparison at the end.
    const LogSettingsRecord before = LogSettings;
    Autopilot pilot;
    // The state is read first, then both settings are turned the other way. Without these changes,
    // Cancel would have nothing to discard.
    pilot.Expect(kSetupCaption)
        .ReadText(IDC_LOGSETUP_FILE)
        .ReadCheck(IDC_LOGSETUP_APPEND)
        .ReadCheck(IDC_LOGSETUP_ERASE)
        .ReadCheck(IDC_LOGSETUP_LOGGING_ON)
        .Check(c.erase == 1 ? IDC_LOGSETUP_APPEND : IDC_LOGSETUP_ERASE)
        .Check(IDC_LOGSETUP_LOGGING_ON, c.loggingOn == 0)
        .Press(IDCANCEL);

    EXPECT_EQ(RunLogSetupDialog(nullptr), 0);
    ASSERT_TRUE(pilot.Done());
    const SeenWindow& seen = pilot.Seen()[0];
    EXPECT_EQ(seen.Read(IDC_LOGSETUP_FILE), "c:\\logs\\week.log");
    EXPECT_EQ(seen.Read(IDC_LOGSETUP_APPEND), c.append);
    EXPECT_EQ(seen.Read(IDC_LOGSETUP_ERASE), c.eraseBox);
    EXPECT_EQ(seen.Read(IDC_LOGSETUP_LOGGING_ON), c.onBox);
    // Compares the whole record byte by byte, so a change to a field not named in this test is
    // noticed too.
    EXPECT_EQ(std::memcmp(&LogSettings, &before, sizeof before), 0);
  }
}

TEST_F(LogSetupTest, OkChecksTheFileAndKeepsOrClearsTheSettings) {
  SKIP_WITHOUT_WINDOWS();
  struct Case {
    const char* what;
    const char* content;  // of RUN.LOG before; null: no file
    bool typeFullPath;    // else the bare name, relative to LogBrowseDir
    bool erase, loggingOn;
    int query;  // QueryLogFile's choice, 0 when it must not be asked
    int result;
    const char* after;  // RUN.LOG afterwards; null: no file
  };
  // The rows without a query choice expect no question: a missing file is made, and a valid log is
  // kept or emptied as the erase setting says. For a file that is no log the question comes even
  // when erasing was chosen, as the last row shows.
  const Case cases[] = {
      {"a new file", nullptr, true, false, true, 0, 1, kEmptyLog},
      {"a new file by a relative name", nullptr, false, false, false, 0, 1,
       kEmptyLog},
      {"a log kept for appending", kOneSession, true, false, true, 0, 1,
       kOneSession},
      {"a log emptied", kOneSession, true, true, true, 0, 1, kEmptyLog},
      {"no log, overwritten", kNotALog, true, false, true,
       IDC_QUERYLOG_OVERWRITE, 1, kEmptyLog},
      {"no log, logging turned off", kNotALog, true, true, true,
       IDC_QUERYLOG_LOGGING_OFF, 0, kNotALog},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = Prepare("RUN.LOG", c.content);
    LogSettings = {};
    // Starts with the opposite of what the case selects, so the right value afterwards can only
    // have come from the dialog.
    LogSettings.EraseOldLogs = c.erase ? 0 : 1;  // the dialog must change it
    CopyInto(LogBrowseDir, sizeof LogBrowseDir, scratch_.Path());
    // LogBrowseDir moves to the file's directory: start it elsewhere when
    // the name typed is a full path.
    if (c.typeFullPath) CopyInto(LogBrowseDir, sizeof LogBrowseDir, "c:\\");
    MessageResponder responder;
    Autopilot pilot;
    pilot.Expect(kSetupCaption)
        .Type(IDC_LOGSETUP_FILE, c.typeFullPath ? path : "run.log")
        .Check(c.erase ? IDC_LOGSETUP_ERASE : IDC_LOGSETUP_APPEND)
        .Check(IDC_LOGSETUP_LOGGING_ON, c.loggingOn)
        .Press(IDOK);
    // The question appears while the setup dialog is still handling OK, so it is expected as a
    // second window. Where none is queued, the dialog must finish without asking.
    if (c.query != 0) pilot.Expect(kQueryCaption).Check(c.query).Press(IDOK);

    EXPECT_EQ(RunLogSetupDialog(nullptr), c.result);
    ASSERT_TRUE(pilot.Done());
    EXPECT_TRUE(responder.Messages().empty());
    // Tells a missing file from an empty one, as ReadFileText returns an empty string for both.
    bool exists = false;
    const std::string after = ReadFileText(path, &exists);
    EXPECT_EQ(exists, c.after != nullptr);
    if (c.after != nullptr) {
      EXPECT_EQ(after, c.after);
    }
    if (c.result == 1) {
      // The stored name is the full path in lower case, even when only "run.log" was typed.
      EXPECT_STREQ(LogSettings.LogFileName, Lower(path).c_str());
      EXPECT_EQ(LogSettings.LogFileChosen, 1);
      EXPECT_EQ(LogSettings.EraseOldLogs, c.erase ? 1 : 0);
      EXPECT_EQ(LogSettings.LoggingOn, c.loggingOn ? 1 : 0);
      // The browse directory follows the chosen file. In the rows with a full path it started at
      // "c:\", so this shows that it moved.
      EXPECT_STREQ(LogBrowseDir, Lower(scratch_.Path()).c_str());
    } else {
      // Turning logging off through the question ends the setup with 0 and blank settings; the
      // name that was typed is not kept.
      EXPECT_STREQ(LogSettings.LogFileName, "");
      EXPECT_EQ(LogSettings.LogFileChosen, 0);
      EXPECT_EQ(LogSettings.EraseOldLogs, 0);
      EXPECT_EQ(LogSettings.LoggingOn, 0);
    }
  }
}

TEST_F(LogSetupTest, RefusalsKeepTheDialogOpenForAnotherName) {
  SKIP_WITHOUT_WINDOWS();
  // One file that the log check refuses and one that does not exist yet, for the second and the
  // third attempt.
  const std::string notLog = Prepare("NOTLOG.TXT", kNotALog);
  const std::string good = Prepare("GOOD.LOG", nullptr);
  MessageResponder responder;
  Autopilot pilot;
  // Three attempts in one run of the dialog: the empty name brings a message, the foreign file
  // brings the question, and the new name is accepted. Each later step works only if the dialog is
  // still open.
  pilot.Expect(kSetupCaption)
      .SetText(IDC_LOGSETUP_FILE, "")
      .Press(IDOK)  // message 354, the dialog stays
      .SetText(IDC_LOGSETUP_FILE, notLog)
      .Press(IDOK)  // QueryLogFile: another name
      .SetText(IDC_LOGSETUP_FILE, good)
      .Press(IDOK);
  pilot.Expect(kQueryCaption).Check(IDC_QUERYLOG_NEW_FILE).Press(IDOK);

  EXPECT_EQ(RunLogSetupDialog(nullptr), 1);
  ASSERT_TRUE(pilot.Done());
  // The one message belongs to the empty name; the foreign file was dealt with by the dialog, not
  // by a message box.
  ASSERT_EQ(responder.Messages().size(), 1u);
  EXPECT_EQ(responder.Messages()[0].text, "No log file specified.");
  EXPECT_STREQ(LogSettings.LogFileName, Lower(good).c_str());
  // Asking for another name must not alter the refused file, while the accepted one now exists as
  // an empty log.
  EXPECT_EQ(ReadFileText(notLog), kNotALog);
  EXPECT_EQ(ReadFileText(good), kEmptyLog);
}

// ---------------------------------------------------------------------------
// The viewer: its command line, Notepad's size check, and View Log.

TEST(ViewerCommandLineTest, QuotesBothPathsAndNeverCuts) {
  struct Case {
    const char* viewer;
    const char* log;
    std::size_t size;  // of the destination
    bool made;
    const char* line;
  };
  // "v.exe" and "a.log" take 7 characters each with their quotes, plus a space and the NUL: 16 in
  // all, so 15 is refused. A path that itself contains a quote is refused as well, since it would
  // end its quoted argument early.
  const Case cases[] = {
      {"c:\\windows\\notepad.exe", "c:\\logs\\run.log", 64, true,
       "\"c:\\windows\\notepad.exe\" \"c:\\logs\\run.log\""},
      {"c:\\program files\\view\\view.exe", "c:\\my logs\\run.log", 80, true,
       "\"c:\\program files\\view\\view.exe\" \"c:\\my logs\\run.log\""},
      // Exactly the room needed, and one less.
      {"v.exe", "a.log", 16, true, "\"v.exe\" \"a.log\""},
      {"v.exe", "a.log", 15, false, ""},
      {"c:\\bad\"name.exe", "a.log", 64, false, ""},
      {"v.exe", "a.log\" & del", 64, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.viewer << " / " << c.log);
    // Filled beforehand, so that the refused rows prove the function clears the destination and
    // does not merely leave it alone.
    char line[128] = "untouched";
    // Checks the table itself: a row must not claim more room than the array has.
    ASSERT_LE(c.size, sizeof line);
    EXPECT_EQ(BuildViewerCommandLine(line, c.size, c.viewer, c.log), c.made);
    EXPECT_STREQ(line, c.line);
  }
}

using CheckViewerSizeTest = LogDialogsTest;

TEST_F(CheckViewerSizeTest, RefusesWhatNotepadCannotOpen) {
  struct Case {
    const char* what;
    long size;      // bytes; -1: no file
    int failOpens;  // opens that fail as a drive not ready
    int answer;     // to the drive message, when one is shown
    Result result;
    int messages;
  };
  // The limit is inclusive: 32767 bytes pass and 32768 do not. With Retry the second open succeeds
  // and the 40000 bytes are then refused, which makes two messages. With Cancel the size is never
  // learned, and the file counts as missing.
  const Case cases[] = {
      {"at the limit", 32767, 0, 0, ResultOk, 0},
      {"one byte over", 32768, 0, 0, ResultViewerRefused, 1},
      {"empty", 0, 0, 0, ResultOk, 0},
      {"missing", -1, 0, 0, ResultFileMissing, 0},
      {"drive not ready, Retry", 40000, 1, IDRETRY, ResultViewerRefused, 2},
      {"drive not ready, Cancel", 100, 1, IDCANCEL, ResultFileMissing, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = Prepare("SIZE.LOG", nullptr);
    // An empty file and a missing one are different cases, so size 0 still writes a file and only
    // -1 leaves it out.
    if (c.size >= 0) {
      ASSERT_TRUE(WriteFileText(path, std::string(c.size, 'x')));
    }
    if (c.failOpens > 0)
      filesystem_testing::FailNthCall(FsCall::Open, 1, 21, c.failOpens);
    MessageResponder responder;
    // An answer is queued only for the rows with a drive message.
    if (c.answer != 0) responder.Answer(c.answer);
    EXPECT_EQ(CheckViewerSize(nullptr, path.c_str()), c.result);
    ASSERT_EQ(responder.Messages().size(),
              static_cast<std::size_t>(c.messages));
    if (c.result == ResultViewerRefused) {
      // After a retry the drive message comes first, so the refusal is looked for at the end of
      // the list.
      EXPECT_EQ(responder.Messages().back().text,
                "The log file is too big for Notepad.  Please select another "
                "log viewer application.");
    }
    // The next case must not meet a failure that this one did not use up.
    filesystem_testing::ClearFaults();
  }
}

using LogViewerTest = LogDialogsTest;

TEST_F(LogViewerTest, RefusalsNameTheFaultAndFocusItsField) {
  SKIP_WITHOUT_WINDOWS();
  // The viewer needs only to exist, as each case is refused before anything is started.
  const std::string viewer = Prepare("VIEWER.EXE", "not run");
  // This copy bears Notepad's file name, which brings in the size check; VIEWER.EXE serves the
  // rows that are about other faults.
  const std::string notepad = Prepare("NOTEPAD.EXE", "not run");
  const std::string log = Prepare("RUN.LOG", kOneSession);
  const std::string big = Prepare("BIG.LOG", nullptr);
  // Begins like a valid log, so it gets past the log check and fails on its size alone: over 40000
  // bytes against the limit of 32767.
  ASSERT_TRUE(WriteFileText(big, kOneSession + std::string(40000, ';')));
  const std::string notLog = Prepare("NOTLOG.TXT", kNotALog);
  const std::string missing = scratch_.Path("NONE.LOG");
  struct Case {
    const char* what;
    std::string viewer, log;
    std::string message;
    int focus;
  };
  // Each row has a single fault, with the other field valid, so the message and the focus can be
  // traced to one cause. For a log too big for Notepad the focus goes to the viewer field, since
  // another viewer is the remedy.
  const Case cases[] = {
      {"no viewer", "", log, "No log viewer specified.", IDC_LOGVIEWER_VIEWER},
      {"viewer missing", scratch_.Path("NONE.EXE"), log,
       "Windows cannot find the log viewer application you have specified.",
       IDC_LOGVIEWER_VIEWER},
      {"no log file", viewer, "", "No log file specified.", IDC_LOGVIEWER_FILE},
      {"log file missing", viewer, missing,
       "The specifed log file does not exist.", IDC_LOGVIEWER_FILE},
      {"not a log", viewer, notLog,
       "The file\r" + Lower(notLog) + "\ris not a valid log file.",
       IDC_LOGVIEWER_FILE},
      {"too big for notepad", notepad, big,
       "The log file is too big for Notepad.  Please select another log "
       "viewer application.",
       IDC_LOGVIEWER_VIEWER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MessageResponder responder;
    Autopilot pilot;
    // No control has this id, so it would show that the step reading the focus never ran.
    int focus = -1;
    // The focus is first moved to Cancel. Without that it might already be in the expected field,
    // and the test could not tell whether the refusal had put it there.
    pilot.Expect(kViewerCaption)
        .SetText(IDC_LOGVIEWER_VIEWER, c.viewer)
        .SetText(IDC_LOGVIEWER_FILE, c.log)
        .Do([](HWND dialog) { SetFocus(GetDlgItem(dialog, IDCANCEL)); })
        .Press(IDC_LOGVIEWER_VIEW)
        .Do([&focus](HWND dialog) { focus = FocusedId(dialog); })
        .Press(IDCANCEL);

    EXPECT_EQ(RunLogViewerDialog(nullptr), 0);
    ASSERT_TRUE(pilot.Done());
    ASSERT_EQ(responder.Messages().size(), 1u);
    // Only the "not a log" message contains this path and may be shortened; the others have to
    // match in full.
    EXPECT_TRUE(SameMessage(responder.Messages()[0].text, c.message,
                            Lower(notLog)))
        << responder.Messages()[0].text;
    // The style also holds the bits for the buttons, so only the icon part is compared.
    EXPECT_EQ(responder.Messages()[0].style & MB_ICONMASK,
              static_cast<UINT>(MB_ICONINFORMATION));
    EXPECT_EQ(focus, c.focus);
    EXPECT_EQ(ViewerInstance.Process, nullptr) << "nothing was started";
  }
}

// The platform's own Notepad, which every Windows and Wine has.
std::string NotepadPath() {
  char dir[MAX_PATH] = "";
  // The result usually has no trailing backslash, so one is added with the file name.
  GetWindowsDirectoryA(dir, sizeof dir);
  return Lower(std::string(dir) + "\\notepad.exe");
}

// Whether the started viewer shows its window within ten seconds. A busy
// machine may show it some time after the start has returned; messages are
// let through meanwhile, since a window being made may send to ours.
bool WaitForViewerWindow() {
  // 500 rounds with a pause of 20 ms make the ten seconds. The window is looked for before the
  // first pause, so a quick start costs no waiting.
  for (int i = 0; i < 500; ++i) {
    if (FindInstanceWindow(ViewerInstance) != nullptr) return true;
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    Sleep(20);
  }
  return false;
}

TEST_F(LogViewerTest, FollowsTheViewerItStartedAndClosesItOnCancel) {
  SKIP_WITHOUT_WINDOWS();
  const std::string notepad = NotepadPath();
  if (FileExists(notepad.c_str()) != ResultOk) GTEST_SKIP() << "no Notepad";
  const std::string log = Prepare("RUN.LOG", kOneSession);
  struct Case {
    const char* what;
    bool userClosesIt;  // before View Log is pressed again
    std::size_t messages;
  };
  const Case cases[] = {
      {"still open: message 358", false, 1},
      {"closed by the user: started anew", true, 0},
  };
  // Both rows press View Log twice and differ in what happens between: with the viewer still open
  // the second press brings a message, and after it was closed a new one starts.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MessageResponder responder;
    Autopilot pilot;
    // A step may itself wait ten seconds for a window or for a process to end, so the pilot needs
    // a limit above the sum of those waits.
    pilot.SetTimeout(30000);
    HANDLE first = nullptr;
    HANDLE second = nullptr;
    bool firstHadWindow = false;
    // Opens a handle of the test's own, because the one in ViewerInstance is forgotten when the
    // dialog closes. If no viewer is running, the variable stays null.
    const auto watch = [](HANDLE* process) {
      if (ViewerInstance.Process == nullptr) return;
      *process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE,
                             ViewerInstance.ProcessId);
    };
    // A viewer left running by a failed case would hold the test run's
    // output open and hang it: end whatever is still there.
    struct EndLeftovers {
      HANDLE* processes[2];
      // Runs at the end of each case and also when an ASSERT leaves the test early. It is declared
      // after the two handles it points to, so they still exist at that moment.
      ~EndLeftovers() {
        for (HANDLE* process : processes) {
          if (*process == nullptr) continue;
          // A wait of zero only asks for the state: a timeout means that the process is still
          // running and has to be ended.
          if (WaitForSingleObject(*process, 0) == WAIT_TIMEOUT)
            TerminateProcess(*process, 1);
          CloseHandle(*process);
          *process = nullptr;
        }
      }
    } endLeftovers{{&first, &second}};
    WindowSteps& steps =
        pilot.Expect(kViewerCaption)
            .SetText(IDC_LOGVIEWER_VIEWER, notepad)
            .SetText(IDC_LOGVIEWER_FILE, log)
            .Press(IDC_LOGVIEWER_VIEW)
            .Do([&](HWND) {
              // The handle is taken before waiting for the window, so the process can be cleaned
              // up even if its window never shows.
              watch(&first);
              firstHadWindow = WaitForViewerWindow();
            });
    if (c.userClosesIt) {
      steps.Do([&](HWND) {
        // Closes the viewer as a user would. The wait for the process to end matters: the next
        // View Log must find it gone, or it would report a viewer that is still open.
        PostMessageA(FindInstanceWindow(ViewerInstance), WM_CLOSE, 0, 0);
        if (first != nullptr) WaitForSingleObject(first, 10000);
      });
    }
    // If the first viewer is still running, this second handle refers to the same process;
    // otherwise it belongs to the new one.
    steps.Press(IDC_LOGVIEWER_VIEW)
        .Do([&](HWND) { watch(&second); })
        .Press(IDCANCEL);

    EXPECT_EQ(RunLogViewerDialog(nullptr), 0);
    ASSERT_TRUE(pilot.Done());
    ASSERT_NE(first, nullptr) << "the viewer was not started";
    EXPECT_TRUE(firstHadWindow);
    EXPECT_EQ(responder.Messages().size(), c.messages);
    if (c.messages == 1) {
      EXPECT_EQ(responder.Messages()[0].text,
                "The log viewer is already open!");
    }
    // Cancel closed whichever viewer was running, and forgot it.
    HANDLE last = second != nullptr ? second : first;
    // WAIT_OBJECT_0 means that the process has really ended, not just that its window has gone.
    EXPECT_EQ(WaitForSingleObject(last, 10000), WAIT_OBJECT_0);
    EXPECT_EQ(ViewerInstance.Process, nullptr);
  }
}

// ---------------------------------------------------------------------------
// The Logging commands, on a frame of the test's own with the logging item
// and a status bar that counts its redraw requests.

int statusRedraws = 0;

LRESULT CALLBACK CountingBarProc(HWND bar, UINT message, WPARAM wParam,
                                 LPARAM lParam) {
  // Counted and then passed on, so that the window otherwise behaves like a default one.
  if (message == StatusShowLoggingMessage) ++statusRedraws;
  return DefWindowProcA(bar, message, wParam, lParam);
}

// Adds a small frame to the common fixture, with the two things the commands refresh: the logging
// menu item and the status bar.
class LogCommandsTest : public LogDialogsTest {
 protected:
  void SetUp() override {
    LogDialogsTest::SetUp();
    // Without a window system the frame stays null, and the tests skip themselves before they look
    // at it.
    if (!Autopilot::WindowsAvailable()) return;
    WNDCLASSA barClass{};
    barClass.lpfnWndProc = CountingBarProc;
    barClass.hInstance = GetModuleHandleA(nullptr);
    barClass.lpszClassName = kStatusBarClass;
    // The result is not checked: from the second test on the class is already registered and the
    // call fails, but the earlier registration still serves.
    RegisterClassA(&barClass);
    menu_ = CreateMenu();
    HMENU logging = CreatePopupMenu();
    AppendMenuA(logging, MF_STRING, IDM_TOGGLE_LOGGING, "initial");
    AppendMenuA(menu_, MF_POPUP, reinterpret_cast<UINT_PTR>(logging), "&Log");
    frame_ = CreateWindowA("STATIC", "frame", WS_OVERLAPPEDWINDOW, 0, 0, 300,
                           200, nullptr, menu_, nullptr, nullptr);
    // For a child window the menu parameter carries the control id, by which the frame's status
    // bar can be found. It is never shown, yet a hidden window receives messages all the same.
    CreateWindowA(
        kStatusBarClass, "", WS_CHILD, 0, 0, 10, 10, frame_,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_FRAME_STATUS_BAR)),
        nullptr, nullptr);
    statusRedraws = 0;
  }
  void TearDown() override {
    // Goes before the common clean-up and takes the status bar with it, as a child of the frame.
    if (frame_ != nullptr) DestroyWindow(frame_);  // and its menu
    LogDialogsTest::TearDown();
  }
  std::string ItemText() const {
    char text[64] = "";
    // Searching by command also reaches into the submenu, where the item is, although menu_ is the
    // menu bar.
    GetMenuStringA(menu_, IDM_TOGGLE_LOGGING, text, sizeof text, MF_BYCOMMAND);
    return text;
  }

  HMENU menu_ = nullptr;
  HWND frame_ = nullptr;
};

TEST_F(LogCommandsTest, F5SwitchesAKnownLogAndAsksForAnUnknownOne) {
  SKIP_WITHOUT_WINDOWS();
  ASSERT_NE(frame_, nullptr);
  struct Case {
    const char* what;
    std::uint16_t loggingOn, chosen;
    int setup;  // 0: no LogSetup; IDOK (a new file, logging on) or IDCANCEL
    Result result;
    std::uint16_t loggingAfter;
    bool refreshed;  // item, status bar and ScriptModified
  };
  // Switching off never needs a file, as the third row shows. Switching on without one opens
  // LogSetup, and when that is cancelled nothing changes and nothing is refreshed.
  const Case cases[] = {
      {"on: off", 1, 1, 0, ResultOk, 0, true},
      {"off with a file: on", 0, 1, 0, ResultOk, 1, true},
      {"on without a file chosen: off", 1, 0, 0, ResultOk, 0, true},
      {"no file: LogSetup cancelled", 0, 0, IDCANCEL, ResultCancel, 0, false},
      {"no file: LogSetup accepted", 0, 0, IDOK, ResultOk, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string log = Prepare("RUN.LOG", nullptr);
    LogSettings = {};
    LogSettings.LoggingOn = c.loggingOn;
    LogSettings.LogFileChosen = c.chosen;
    ScriptModified = 0;
    statusRedraws = 0;
    // Puts back a text that the program never uses, so an item that was not refreshed can be
    // recognised.
    ModifyMenuA(menu_, IDM_TOGGLE_LOGGING, MF_BYCOMMAND | MF_STRING,
                IDM_TOGGLE_LOGGING, "initial");
    Autopilot pilot;
    // With setup at 0 no dialog is expected at all, and the count of seen windows below confirms
    // it.
    if (c.setup == IDOK) {
      pilot.Expect(kSetupCaption)
          .Type(IDC_LOGSETUP_FILE, log)
          .Check(IDC_LOGSETUP_LOGGING_ON)
          .Press(IDOK);
    } else if (c.setup == IDCANCEL) {
      pilot.Expect(kSetupCaption).Press(IDCANCEL);
    }

    EXPECT_EQ(ToggleLoggingCommand(frame_), c.result);
    ASSERT_TRUE(pilot.Done());
    EXPECT_EQ(pilot.Seen().size(), c.setup != 0 ? 1u : 0u);
    EXPECT_EQ(LogSettings.LoggingOn, c.loggingAfter);
    EXPECT_EQ(ScriptModified, c.refreshed ? 1 : 0);
    EXPECT_EQ(statusRedraws, c.refreshed ? 1 : 0);
    // The item names what the next press will do, so it reads "Stop" while logging is on.
    EXPECT_EQ(ItemText(), !c.refreshed          ? "initial"
                          : c.loggingAfter == 1 ? "&Stop logging\tF5"
                                                : "&Start logging\tF5");
  }
}

TEST_F(LogCommandsTest, SetupMarksTheScriptOnlyWhenAccepted) {
  SKIP_WITHOUT_WINDOWS();
  ASSERT_NE(frame_, nullptr);
  const std::string log = Prepare("RUN.LOG", nullptr);
  // Cancel comes first on purpose: after an accepted setup, logging would already be on, and the
  // check for 0 after Cancel could not hold.
  for (const int button : {IDCANCEL, IDOK}) {
    SCOPED_TRACE(button == IDOK ? "OK" : "Cancel");
    ScriptModified = 0;
    statusRedraws = 0;
    Autopilot pilot;
    pilot.Expect(kSetupCaption)
        .Type(IDC_LOGSETUP_FILE, log)
        .Check(IDC_LOGSETUP_LOGGING_ON)
        .Press(button);
    EXPECT_EQ(SetupLoggingCommand(frame_),
              button == IDOK ? ResultOk : ResultCancel);
    ASSERT_TRUE(pilot.Done());
    EXPECT_EQ(ScriptModified, button == IDOK ? 1 : 0);
    EXPECT_EQ(statusRedraws, button == IDOK ? 1 : 0);
    EXPECT_EQ(LogSettings.LoggingOn, button == IDOK ? 1 : 0);
  }
  // The last pass was the accepted one, so the item now offers to stop.
  EXPECT_EQ(ItemText(), "&Stop logging\tF5");
}

// ---------------------------------------------------------------------------
// What all four dialogs share: the help topic of each, and the path lines.

std::string HelpTitle(std::uint32_t context) {
  // Reads the title from the help file itself, so the test does not repeat the wording. The file
  // must be named in HelpFile before the call.
  const std::string text = ReadFileText(HelpFile);
  HelpTopic topic{};
  // No window is expected to have this caption, so an unknown context makes the comparison fail
  // instead of passing with an empty title.
  if (FindHelpTopic(text.data(), text.size(), context, &topic) != ResultOk)
    return "(no topic)";
  return topic.Title;
}

std::string WindowText(HWND window) {
  char text[256] = "";
  // For a null window the text stays empty, and a help window that did not open shows up as a
  // wrong caption.
  if (window != nullptr) GetWindowTextA(window, text, sizeof text);
  return text;
}

TEST_F(LogDialogsTest, HelpOpensEachDialogsTopicAndLeavesItOpen) {
  SKIP_WITHOUT_WINDOWS();
  // Both the program's Help buttons and HelpTitle use this path, so it is set before any dialog
  // opens.
  CopyInto(HelpFile, sizeof HelpFile,
           DYADEX_SOURCE_DIR "/app/resources/DYADEX16.HLP");
  struct Case {
    const char* caption;
    int help;
    int close;  // the button that ends the dialog afterwards
    std::uint32_t context;
    std::function<void()> open;
  };
  // LogError and QueryLogFile share one help topic. QueryLogFile is closed with OK because it has
  // no Cancel button.
  const Case cases[] = {
      {kSetupCaption, IDC_LOGSETUP_HELP, IDCANCEL, HELPID_LOG_SETUP,
       [] { RunLogSetupDialog(nullptr); }},
      {kViewerCaption, IDC_LOGVIEWER_HELP, IDCANCEL, HELPID_LOG_VIEWER,
       [] { RunLogViewerDialog(nullptr); }},
      {kErrorCaption, IDC_LOGERROR_HELP, IDCANCEL, HELPID_LOG_ERROR,
       [] { RunLogErrorDialog(nullptr, "c:\\run.log"); }},
      {kQueryCaption, IDC_QUERYLOG_HELP, IDOK, HELPID_LOG_ERROR,
       [] { RunQueryLogFileDialog(nullptr, "c:\\run.log"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    MessageResponder responder;
    std::string helpCaption;
    bool open = false;
    Autopilot pilot;
    pilot.Expect(c.caption)
        .Press(c.help)
        .Do([&](HWND dialog) {
          // Read while the dialog is still open: pressing Help must show the topic and leave the
          // dialog standing.
          helpCaption = WindowText(GetHelpWindow());
          open = IsWindowVisible(dialog) != FALSE;
        })
        .Press(c.close);
    c.open();
    ASSERT_TRUE(pilot.Done());
    EXPECT_TRUE(open);
    EXPECT_EQ(helpCaption, HelpTitle(c.context));
    EXPECT_TRUE(responder.Messages().empty());
    // Closes the help window, so the next case cannot pass on a caption left from this one.
    ShowHelp(nullptr, HelpFile, HelpCommand::Quit, 0);
  }
  HelpFile[0] = '\0';
}

TEST_F(LogDialogsTest, ALongPathIsShownShortenedUpperCaseAndAnsweredWhole) {
  SKIP_WITHOUT_WINDOWS();
  // Grows by 7 characters a level: 3 + 21 * 7 = 150 ends the loop, and with the file name the path
  // has 157 characters, too long for the dialogs' path lines.
  std::string path = "c:\\";
  while (path.size() < 150) path += "deeper\\";
  path += "run.log";
  struct Case {
    const char* caption;
    int pathId;
    std::function<Result()> open;
    Result result;
  };
  // OK is pressed without a choice, so the results are those of the choices at opening: no logging
  // for one dialog, a new log file for the other.
  const Case cases[] = {
      {kErrorCaption, IDC_LOGERROR_PATH,
       [&] { return RunLogErrorDialog(nullptr, path.c_str()); },
       ResultNoLogging},
      {kQueryCaption, IDC_QUERYLOG_PATH,
       [&] { return RunQueryLogFileDialog(nullptr, path.c_str()); },
       ResultNewLogFile},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    Autopilot pilot;
    pilot.Expect(c.caption).ReadText(c.pathId).Press(IDOK);
    EXPECT_EQ(c.open(), c.result);
    ASSERT_TRUE(pilot.Done());
    const std::string shown = pilot.Seen()[0].Read(c.pathId);
    EXPECT_LT(shown.size(), path.size());
    // The shortened form keeps the drive, puts "..." for the levels left out and goes on at a
    // backslash.
    EXPECT_EQ(shown.rfind("C:\\...\\", 0), 0u) << shown;
    const std::string tail = Upper("\\deeper\\run.log");
    // Fatal, since the subtraction below would wrap around if the shown text were shorter than the
    // tail.
    ASSERT_GE(shown.size(), tail.size());
    EXPECT_EQ(shown.substr(shown.size() - tail.size()), tail);
  }
}

TEST_F(LogDialogsTest, BrowseFillsItsFieldLowerCaseAndCancelLeavesIt) {
  SKIP_WITHOUT_WINDOWS();
  const std::string viewer = Prepare("VIEWER.EXE", "not run");
  const std::string log = scratch_.Path("NEW.LOG");
  struct Case {
    const char* dialog;
    int browse, field;
    const char* chooser;
    std::string typed;
    bool accept;
    std::function<void()> open;
  };
  // NEW.LOG is never made, so the log chooser has to accept the name of a file that does not exist
  // yet. The viewer is a real file.
  const Case cases[] = {
      {kSetupCaption, IDC_LOGSETUP_BROWSE, IDC_LOGSETUP_FILE, "Set Log File",
       log, true, [] { RunLogSetupDialog(nullptr); }},
      {kSetupCaption, IDC_LOGSETUP_BROWSE, IDC_LOGSETUP_FILE, "Set Log File",
       log, false, [] { RunLogSetupDialog(nullptr); }},
      {kViewerCaption, IDC_LOGVIEWER_BROWSE_VIEWER, IDC_LOGVIEWER_VIEWER,
       "Set Log Viewer", viewer, true, [] { RunLogViewerDialog(nullptr); }},
      {kViewerCaption, IDC_LOGVIEWER_BROWSE_VIEWER, IDC_LOGVIEWER_VIEWER,
       "Set Log Viewer", viewer, false, [] { RunLogViewerDialog(nullptr); }},
      {kViewerCaption, IDC_LOGVIEWER_BROWSE_FILE, IDC_LOGVIEWER_FILE,
       "Set Log File", log, true, [] { RunLogViewerDialog(nullptr); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dialog << ", " << c.chooser << ", "
                                    << (c.accept ? "OK" : "Cancel"));
    MessageResponder responder;
    Autopilot pilot;
    // The field gets a known text before Browse and is read again after the chooser has closed, so
    // a cancelled choice can be told from an accepted one.
    pilot.Expect(c.dialog)
        .SetText(c.field, "before")
        .Press(c.browse)
        .ReadText(c.field)
        .Press(IDCANCEL);
    // The chooser opens while the Browse press is still being handled, so its steps are queued as
    // a second window. cmb13 is the file name box of the system's file dialog.
    WindowSteps& chooser = pilot.Expect(c.chooser).SetText(cmb13, c.typed);
    if (c.accept) {
      chooser.Press(IDOK);
    } else {
      chooser.Cancel();
    }
    c.open();
    ASSERT_TRUE(pilot.Done());
    // Index 0 is the dialog, which opened first, although the chooser closes before it.
    EXPECT_EQ(pilot.Seen()[0].Read(c.field),
              c.accept ? Lower(c.typed) : "before");
    EXPECT_TRUE(responder.Messages().empty());
  }
}

TEST_F(LogViewerTest, OpensOnTheSettingsAndStoreKeepsTheTypedViewer) {
  SKIP_WITHOUT_WINDOWS();
  CopyInto(LogViewerPath, sizeof LogViewerPath, "c:\\tools\\view.exe");
  CopyInto(LogSettings.LogFileName, sizeof LogSettings.LogFileName,
           "c:\\logs\\week.log");
  struct Case {
    const char* typed;
    bool store;
    const char* kept;
  };
  // Typing alone must not reach the stored path; only Store does that, and an empty field is
  // stored as it is.
  const Case cases[] = {
      {"c:\\other\\show.exe", false, "c:\\tools\\view.exe"},
      {"c:\\other\\show.exe", true, "c:\\other\\show.exe"},
      {"", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.typed << (c.store ? " stored" : ""));
    // Set anew for each case, because Store changes it.
    CopyInto(LogViewerPath, sizeof LogViewerPath, "c:\\tools\\view.exe");
    Autopilot pilot;
    // Both fields are read before anything is typed, so they show what the dialog took from the
    // settings.
    WindowSteps& steps = pilot.Expect(kViewerCaption)
                             .ReadText(IDC_LOGVIEWER_VIEWER)
                             .ReadText(IDC_LOGVIEWER_FILE)
                             .Type(IDC_LOGVIEWER_VIEWER, c.typed);
    if (c.store) steps.Press(IDC_LOGVIEWER_STORE);
    steps.Press(IDCANCEL);
    EXPECT_EQ(RunLogViewerDialog(nullptr), 0);
    ASSERT_TRUE(pilot.Done());
    EXPECT_EQ(pilot.Seen()[0].Read(IDC_LOGVIEWER_VIEWER),
              "c:\\tools\\view.exe");
    EXPECT_EQ(pilot.Seen()[0].Read(IDC_LOGVIEWER_FILE), "c:\\logs\\week.log");
    // The dialog always ends with Cancel here, so a stored viewer must outlast it.
    EXPECT_STREQ(LogViewerPath, c.kept);
  }
}

}  // namespace
