// String table, message boxes, drive-error reports and dialog placement.
#include <windows.h>

#include <dlgs.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "core/eventlog.h"
#include "resources/resource.h"
#include "services/dialogs.h"
#include "services/filesystem.h"
#include "services/messages.h"

#include "support/autopilot.h"
#include "support/message_responder.h"

namespace {

// ---------------------------------------------------------------------------
// String table
// ---------------------------------------------------------------------------

struct QuotedText {
  // Passed to LoadText as it stands. Gaps between the numbers here are not gaps in the string
  // table, because this list is only a sample of it.
  int number;
  const char* text;
};

// The texts as the program quotes them: first and last, lists with their
// trailing separator, line breaks, tabs, doubled blanks, placeholders and
// trailing blanks.
const QuotedText kQuotedTexts[] = {
    {1, "Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec|"},
    {2, "%d %s %d  %.2d:%.2d"},
    {3, "%02d-%s-%d %02d:%02d:%02d"},
    {5, "%ld bytes   %02d %s %d  %02d:%02d:%02d"},
    {8, "31-Dec-2099 23:59:59"},
    {9, "Dir %d: %s"},
    {10, "Dyadex script|*.DYX|All files|*.*|"},
    {12, "Executable|*.EXE;*.COM;*.BAT|All files|*.*|"},
    {17, "dir tree 2"},
    {18, "Share violation in "},
    {28, "Excluded: hidden or system file in "},
    {35, "Needs updating in "},
    {36, "Cannot create: no parent subdirectory"},
    {51, "[Base directory: not applicable]"},
    {56, "Save Script File As"},
    {79, "To close a Task window use the 'Delete Task' menu option"},
    {116, "Displays version and copyright information"},
    {128, "Too many files open.  Dyadex cannot continue."},
    {130,
     "The disk in drive %s: is write protected.\rChange write-protect tab "
     "and try again."},
    {137, "Access denied to file %s in directory\r%s."},
    {154, "0, 0, 300, 200"},
    {162, "IncludeMask%d"},
    {183, "ConfirmCreateSubs"},
    {200, "Default task"},
    {208, "The file\r%s\ris not a valid script file."},
    {210,
     "The script file %s was created using Version One of Dyadex. All "
     "settings will be loaded into the default task and some will be set to "
     "defaults.\r\rContinue?"},
    {212,
     "The script file %s was created with a more recent version of Dyadex.  "
     "Some options may not be recognised.  Continue?"},
    {224, "1: Name/dirs"},
    {244, "Finish ti&me:"},
    {257, "Either or both of the directory and \rfile masks must be entered."},
    {264,
     "The name of the new task\rmust not be the same as\rany existing task."},
    {272, "No files"},
    {301, "Copying %s to %s:"},
    {303, "archive "},
    {327, "-12,0,0,0,400,0,0,0,0,1,2,1,34,Arial"},
    {336, "Free\rat start"},
    {343, "No update yet: no data."},
    {348, "&Start logging\tF5"},
    {355, "The specifed log file does not exist."},
    {369, "Can't write to the %s file %s."},
    {372, "Only eight characters are permitted\rin the first part of a filename."},
    {395, "The directory name entered is too long."},
    {430, "[None]"},
    {442, "Newer version script file %s.  Some parameters not recognised."},
    {445, "There was an error in the %s date.\rSet to default."},
    {448, "Base directory %s did not exist."},
};

// Each text is compared before the next LoadText call, so the reuse of LoadText's buffers cannot
// disturb the comparison. EXPECT_STREQ stops at the first zero, so only the text itself is
// compared.
TEST(StringTable, TextsReadBackAsQuoted) {
  for (const QuotedText& quoted : kQuotedTexts) {
    EXPECT_STREQ(LoadText(quoted.number), quoted.text)
        << "text " << quoted.number;
  }
}

// Every string id that resource.h names, read from the header itself.
std::map<std::string, int> NamedStringIds() {
  // The literals are joined at compile time, so DYADEX_SOURCE_DIR must expand to a string literal
  // holding a path that is valid on drive Z:. If the file cannot be opened, the loop below reads
  // nothing and the map stays empty, which the caller checks for.
  std::ifstream header("Z:" DYADEX_SOURCE_DIR "/app/resources/resource.h");
  std::map<std::string, int> ids;
  // Takes only plain decimal values with nothing but blanks after them. A define with a trailing
  // comment or a value in brackets would not match, and its number would then count as unnamed.
  const std::regex define(R"(^#define\s+(IDS_\w+)\s+(\d+)\s*$)");
  std::string line;
  while (std::getline(header, line)) {
    std::smatch match;
    if (std::regex_match(line, match, define)) {
      // Keyed by name, so a name defined twice keeps its last number, while two names for one
      // number both stay in the map and can be reported as a repeat.
      ids[match[1]] = std::stoi(match[2]);
    }
  }
  return ids;
}

// Works in two passes. The first marks the number of each named id and requires a text for it; the
// second walks from 1 to the highest id and requires every unmarked number to load as an empty
// string. Numbers above the highest id are not tried.
TEST(StringTable, EveryNamedIdHasATextAndNoOtherNumberHasOne) {
  const std::map<std::string, int> ids = NamedStringIds();
  ASSERT_FALSE(ids.empty()) << "resource.h not found or has no string ids";
  int highest = 0;
  for (const auto& entry : ids) highest = std::max(highest, entry.second);
  // One slot more than the highest number, so that a number indexes it directly; slot 0 stays
  // unused.
  std::vector<bool> named(highest + 1, false);
  for (const auto& [name, number] : ids) {
    // Stops the test at number 0, since the passes below treat 1 as the lowest valid id.
    ASSERT_GE(number, 1) << name;
    EXPECT_FALSE(named[number]) << name << " repeats number " << number;
    named[number] = true;
    const char* text = LoadText(number);
    EXPECT_NE(text[0], '\0') << name << " (" << number << ") has no text";
    // A text of 255 characters may have been cut by the 256-byte buffer.
    EXPECT_LT(std::strlen(text), 255u) << name;
  }
  for (int number = 1; number <= highest; ++number) {
    if (!named[number]) {
      EXPECT_STREQ(LoadText(number), "") << "unnamed text " << number;
    }
  }
}

// LoadText hands out pointers into six buffers in turn, so a pointer stays good only until the
// sixth load after it. Code that needs a text for longer has to copy it.
TEST(StringTable, SeventhLoadReusesTheFirstBuffer) {
  const int numbers[] = {IDS_DIR_TREE_1,     IDS_DIR_TREE_2,
                         IDS_FILE_UP_TO_DATE, IDS_LIST_NO_FILES,
                         IDS_LOGGING_ON,     IDS_LOGGING_OFF,
                         IDS_MSG_NOTHING_TO_DO};
  const char* loaded[7];
  // All seven loads happen before any text is looked at. The seventh overwrites the first buffer,
  // which is why loaded[0] reads "Nothing to do!" below and not the first text loaded.
  for (int i = 0; i < 7; ++i) loaded[i] = LoadText(numbers[i]);
  EXPECT_EQ(loaded[6], loaded[0]);
  EXPECT_STREQ(loaded[0], "Nothing to do!");
  EXPECT_STREQ(loaded[1], "dir tree 2");
  EXPECT_STREQ(loaded[2], "Up to date");
  EXPECT_STREQ(loaded[3], "No files");
  EXPECT_STREQ(loaded[4], "On");
  EXPECT_STREQ(loaded[5], "Off");
}

// The items of a zero-separated list up to its empty item.
std::vector<std::string> ListItems(const char* list, std::size_t size) {
  // Steps over each item and its closing zero. For "Jan", zero, "Feb", zero, zero, the index goes
  // 0, 4, 8 and stops at the empty item. The items are copied, so the result does not depend on
  // the buffer afterwards.
  std::vector<std::string> items;
  std::size_t i = 0;
  // The bound is tested before the byte is read. Inside the loop an item is read up to its zero
  // without a bound, so the last item must be closed within the buffer.
  while (i < size && list[i] != '\0') {
    items.emplace_back(list + i);
    i += items.back().size() + 1;
  }
  // An EXPECT and not an ASSERT, because the fatal form returns without a value and cannot be used
  // in a function that returns one.
  EXPECT_LT(i, size) << "list has no empty item";
  return items;
}

TEST(TextLists, MonthNamesAreFourCharacterItems) {
  char months[60];
  // Filled with a non-zero byte so that the zeros found later must have been written by
  // LoadTextList and were not there by chance.
  std::memset(months, 'x', sizeof months);
  LoadTextList(IDS_MONTH_NAMES, months, sizeof months, false);
  const char* expected[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  for (int m = 0; m < 12; ++m) {
    // Three letters and a zero make a fixed step of four, so a month is found by multiplication
    // without walking the list. December starts at 44 and the empty item follows at 48.
    EXPECT_STREQ(months + 4 * m, expected[m]) << "month " << m + 1;
  }
  EXPECT_EQ(months[48], '\0') << "no empty item after December";

  // The last argument asks for upper case. The same buffer is used again, so this call must
  // overwrite the mixed-case list completely.
  LoadTextList(IDS_MONTH_NAMES, months, sizeof months, true);
  EXPECT_STREQ(months + 4 * 4, "MAY");
  EXPECT_EQ(ListItems(months, sizeof months).size(), 12u);
}

TEST(TextLists, FileTypePairs) {
  char list[50];
  LoadTextList(IDS_FILTER_EXECUTABLE, list, sizeof list, false);
  EXPECT_EQ(ListItems(list, sizeof list),
            (std::vector<std::string>{"Executable", "*.EXE;*.COM;*.BAT",
                                      "All files", "*.*"}));
}

TEST(TextLists, TooSmallBufferKeepsTheSeparatorAndTheEnd) {
  // Room for "Dyadex script|*.D" and the two closing zeros only.
  char list[19];
  std::memset(list, 'x', sizeof list);
  LoadTextList(IDS_FILTER_SCRIPT, list, sizeof list, false);
  // The first item takes bytes 0 to 12 and its zero byte 13; "*.D" takes 14 to 16 and its zero
  // byte 17. Byte 18, the last, is the empty item. A cut list therefore loses characters of an
  // item but still ends properly for code that walks it.
  EXPECT_EQ(ListItems(list, sizeof list),
            (std::vector<std::string>{"Dyadex script", "*.D"}));
  EXPECT_EQ(list[sizeof list - 1], '\0');
}

// ---------------------------------------------------------------------------
// Message boxes
// ---------------------------------------------------------------------------

struct LoggedMessage {
  // The id of the string-table text, not the formatted message.
  int number;
  // The texts are copied into strings, so tests can check them after ShowMessageBox has returned,
  // whatever became of the buffers it passed.
  std::string text1;
  std::string text2;
};
// Global because the logger is a plain function with no place for a pointer to the fixture. SetUp
// empties it, so the entries belong to the running test.
std::vector<LoggedMessage> gLogged;

// Stands in for the event log. A LogArgument carries either a number or a text pointer depending
// on the event, so the casts are made only for EventMessage. Both pointers must be non-null, as a
// string cannot be built from a null pointer; a text that was not given has to arrive as "".
Result RecordLogged(HWND, int event, LogArgument number, LogArgument text1,
                    LogArgument text2) {
  if (event == EventMessage) {
    gLogged.push_back({static_cast<int>(number),
                       reinterpret_cast<const char*>(text1),
                       reinterpret_cast<const char*>(text2)});
  }
  return ResultOk;
}

// Records what ShowMessageBox offers to the log in gLogged, while responder_ answers the boxes and
// keeps their text, caption and style. As a member, responder_ exists before SetUp runs and is
// destroyed after TearDown.
class MessageBoxes : public testing::Test {
 protected:
  void SetUp() override {
    gLogged.clear();
    SetEventLogger(RecordLogged);
  }
  // The logger is set outside the fixture, so it would stay in place for later tests if it were
  // not taken out here.
  void TearDown() override { SetEventLogger(nullptr); }
  MessageResponder responder_;
};

struct FormatCase {
  int number;
  // May be null, which is shown as an empty text: the wrong-format message then reads "Directory
  // is" with two blanks.
  const char* text1;
  const char* text2;
  // MessageUpperText1 and MessageUpperText2 act separately, each on its own text; the words of the
  // message itself keep their case.
  unsigned flags;
  const char* shown;
};

// Each case runs the full path from string id to shown box. "a" with MessageUpperText1 becomes
// "Cannot find drive A:", and a text without a placeholder drops both arguments. The "100%s" case
// proves that an inserted text is not read as a format string again.
TEST_F(MessageBoxes, FormatsUpperCasesAndIgnoresSurplusTexts) {
  const FormatCase cases[] = {
      {IDS_ERR_NO_DRIVE, "a", nullptr, MessageUpperText1,
       "Cannot find drive A:"},
      {IDS_ERR_ACCESS_DENIED, "report.txt", "c:\\data", 0,
       "Access denied to file report.txt in directory\rc:\\data."},
      {IDS_ERR_CANT_WRITE, "ini", "c:\\dyadex\\dyadex.ini",
       MessageUpperText1 | MessageUpperText2,
       "Can't write to the INI file C:\\DYADEX\\DYADEX.INI."},
      {IDS_ERR_SCRIPT_FILE_MASK, "Include", "*.doc", MessageUpperText2,
       "The Include file mask *.DOC in the script file is not valid and has "
       "been deleted."},
      {IDS_MSG_NOTHING_TO_DO, "ignored", "too", 0, "Nothing to do!"},
      {IDS_ERR_DIR_FORMAT, nullptr, nullptr, 0,
       "Directory  is wrongly formatted."},
      {IDS_ERR_DATE, "100%s", nullptr, 0,
       "There is an error in the 100%s date."},
  };
  for (const FormatCase& c : cases) {
    responder_.Clear();
    ShowMessageBox(nullptr, c.number, c.text1, c.text2, c.flags,
                   MB_ICONINFORMATION);
    // Fatal, because the next lines index the first message. The Clear above makes the count refer
    // to this case alone.
    ASSERT_EQ(responder_.Messages().size(), 1u) << "text " << c.number;
    EXPECT_EQ(responder_.Messages()[0].text, c.shown);
    EXPECT_EQ(responder_.Messages()[0].caption, "Dyadex");
  }
}

TEST_F(MessageBoxes, GivesTheButtonAndPassesTheStyle) {
  const struct {
    UINT style;
    int answer;
  } cases[] = {
      {MB_YESNOCANCEL | MB_ICONQUESTION, IDNO},
      {MB_YESNO | MB_ICONQUESTION, IDYES},
      {MB_RETRYCANCEL | MB_ICONINFORMATION, IDCANCEL},
      {MB_OK | MB_ICONSTOP, IDOK},
  };
  for (const auto& c : cases) {
    responder_.Clear();
    // The answer has to be queued before the call, since ShowMessageBox does not return until its
    // box has been answered.
    responder_.Answer(c.answer);
    EXPECT_EQ(ShowMessageBox(nullptr, IDS_ASK_SAVE_CHANGES, nullptr, nullptr,
                             0, c.style),
              c.answer);
    ASSERT_EQ(responder_.Messages().size(), 1u);
    // The whole style word is compared, so an icon or button flag added or lost on the way to the
    // box would show.
    EXPECT_EQ(responder_.Messages()[0].style, c.style);
    EXPECT_EQ(responder_.Messages()[0].text,
              "Do you want to save your changes?");
  }
}

// The log gets the texts after conversion, so "q" arrives as "Q". It also gets a second text that
// the message has no placeholder for, and "" in place of a null one.
TEST_F(MessageBoxes, LogIsOfferedTheTextsAsShown) {
  ShowMessageBox(nullptr, IDS_ERR_NO_DRIVE, "q", "unused", MessageUpperText1,
                 MB_OK);
  ShowMessageBox(nullptr, IDS_MSG_NOTHING_TO_DO, nullptr, nullptr, 0, MB_OK);
  ASSERT_EQ(gLogged.size(), 2u);
  EXPECT_EQ(gLogged[0].number, IDS_ERR_NO_DRIVE);
  EXPECT_EQ(gLogged[0].text1, "Q");
  EXPECT_EQ(gLogged[0].text2, "unused");
  EXPECT_EQ(gLogged[1].number, IDS_MSG_NOTHING_TO_DO);
  EXPECT_EQ(gLogged[1].text1, "");
}

TEST_F(MessageBoxes, ShortensOnlyTheFlaggedText) {
  const std::string longPath =
      "c:\\projects\\archive\\nineteen ninety six\\quarterly reports\\"
      "eastern region\\summary.txt";
  ShowMessageBox(nullptr, IDS_ERR_CANT_WRITE, longPath.c_str(),
                 longPath.c_str(), MessageShortenText1, MB_OK);
  ASSERT_EQ(gLogged.size(), 1u);
  const std::string& shortened = gLogged[0].text1;
  // Searching backwards from position 0 can only match at the very start, so this tests a prefix:
  // the drive and root stay, followed by the dots.
  EXPECT_EQ(shortened.rfind("c:\\...\\", 0), 0u) << shortened;
  EXPECT_LT(shortened.size(), longPath.size());
  // "summary.txt" is 11 characters, so this requires the file name to survive the shortening
  // whole.
  EXPECT_EQ(longPath.compare(longPath.size() - 11, 11,
                             shortened.substr(shortened.size() - 11)),
            0)
      << shortened;
  // The same path is passed twice but only the first carries the flag, so the second must come
  // through unchanged in both the log and the box.
  EXPECT_EQ(gLogged[0].text2, longPath);
  EXPECT_EQ(responder_.Messages()[0].text,
            "Can't write to the " + shortened + " file " + longPath + ".");
}

TEST_F(MessageBoxes, PathsOfFullLengthAreShownWhole) {
  // Paths reach MAX_PATH; neither the texts nor the message cut them.
  const std::string dir = "z:\\" + std::string(200, 'd');
  // The directory is 203 characters and the file name 54, or 258 with a backslash between them,
  // just within MAX_PATH. The finished message is 294 characters, so a 256-byte buffer would not
  // hold it.
  const std::string file = std::string(50, 'f') + ".txt";
  ShowMessageBox(nullptr, IDS_ERR_ACCESS_DENIED, file.c_str(), dir.c_str(), 0,
                 MB_OK);
  ASSERT_EQ(responder_.Messages().size(), 1u);
  EXPECT_EQ(responder_.Messages()[0].text,
            "Access denied to file " + file + " in directory\r" + dir + ".");
}

// ---------------------------------------------------------------------------
// Drive errors
// ---------------------------------------------------------------------------

class DriveErrors : public MessageBoxes {
 protected:
  // The extended error and the planned faults live outside the fixture, so both are cleared to
  // keep an earlier test from deciding what ReportDriveError sees.
  void SetUp() override {
    MessageBoxes::SetUp();
    ClearExtendedError();
    filesystem_testing::ClearFaults();
  }
  // Faults go first, then the base class removes the logger: the reverse of SetUp.
  void TearDown() override {
    filesystem_testing::ClearFaults();
    MessageBoxes::TearDown();
  }

  // Makes the next open of `path` fail with `error`, as a disk would.
  static void FailOpen(const char* path, std::uint16_t error,
                       unsigned count = 1) {
    // Plans the failure and then uses it up: starting with the next open, count opens fail, and
    // the loop makes exactly that many. No fault is left for the code under test, only the
    // extended error that ReportDriveError will look up.
    filesystem_testing::FailNthCall(FsCall::Open, 1, error, count);
    for (unsigned i = 0; i < count; ++i) {
      ASSERT_EQ(OpenExistingFile(path, FileAccess::Read), NoFile);
    }
  }
};

constexpr char kReportPath[] = "c:\\data\\report.txt";

struct DriveErrorCase {
  // The code the failed open leaves behind; ReportDriveError is not given it and has to fetch it
  // itself.
  std::uint16_t error;
  const char* path;
  int answer;  // 0: the box's first button
  const char* shown;  // nullptr: no message
  UINT buttons;
  Result result;
};

// Errors 2, 3 and 18 count as no drive error: no box, ResultOk. Those with Retry and Cancel give
// ResultRetry or ResultDriveError according to the button, which is why 19 and 21 are listed
// twice. The rest offer only OK and give ResultDriveError. Errors 28 and 1 show the general
// message, with the drive letter taken from the path and put in upper case.
TEST_F(DriveErrors, EachErrorGivesItsMessageButtonsAndResult) {
  const char* const kNotReady = "No disk in drive C:\rInsert disk and try again.";
  const char* const kAccess = "Unable to access drive C:";
  const DriveErrorCase cases[] = {
      {2, kReportPath, 0, nullptr, 0, ResultOk},
      {3, kReportPath, 0, nullptr, 0, ResultOk},
      {18, kReportPath, 0, nullptr, 0, ResultOk},
      {4, kReportPath, 0, "Too many files open.  Dyadex cannot continue.",
       MB_OK, ResultDriveError},
      {5, kReportPath, 0,
       "Access denied to file report.txt in directory\rc:\\data.", MB_OK,
       ResultDriveError},
      {15, kReportPath, 0, "Cannot find drive C:", MB_OK, ResultDriveError},
      {19, kReportPath, IDRETRY,
       "The disk in drive C: is write protected.\rChange write-protect tab "
       "and try again.",
       MB_RETRYCANCEL, ResultRetry},
      {19, kReportPath, IDCANCEL,
       "The disk in drive C: is write protected.\rChange write-protect tab "
       "and try again.",
       MB_RETRYCANCEL, ResultDriveError},
      {21, kReportPath, IDRETRY, kNotReady, MB_RETRYCANCEL, ResultRetry},
      {21, kReportPath, IDCANCEL, kNotReady, MB_RETRYCANCEL, ResultDriveError},
      {23, kReportPath, IDRETRY, kAccess, MB_RETRYCANCEL, ResultRetry},
      {25, kReportPath, IDCANCEL, kAccess, MB_RETRYCANCEL, ResultDriveError},
      {26, kReportPath, IDRETRY, kAccess, MB_RETRYCANCEL, ResultRetry},
      {27, kReportPath, IDRETRY, kAccess, MB_RETRYCANCEL, ResultRetry},
      {29, kReportPath, IDRETRY, kAccess, MB_RETRYCANCEL, ResultRetry},
      {30, kReportPath, IDRETRY, kAccess, MB_RETRYCANCEL, ResultRetry},
      {31, kReportPath, IDRETRY, kAccess, MB_RETRYCANCEL, ResultRetry},
      {83, kReportPath, IDCANCEL, kAccess, MB_RETRYCANCEL, ResultDriveError},
      {32, kReportPath, 0,
       "Unable to update the file c:\\data\\report.txt, as it is in use by "
       "another application.",
       MB_OK, ResultDriveError},
      {82, kReportPath, 0, "Unable to create the directory c:\\data\\report.txt.",
       MB_OK, ResultDriveError},
      {28, "a:\\letter.txt", 0, "An error occurred while accessing drive A.",
       MB_OK, ResultDriveError},
      {1, kReportPath, 0, "An error occurred while accessing drive C.", MB_OK,
       ResultDriveError},
  };
  for (const DriveErrorCase& c : cases) {
    SCOPED_TRACE("extended error " + std::to_string(c.error));
    responder_.Clear();
    // Without this, a case whose open failed to set an error could pass on the error of the case
    // before.
    ClearExtendedError();
    FailOpen(c.path, c.error);
    if (c.answer != 0) responder_.Answer(c.answer);
    const DriveErrorResult got = ReportDriveError(nullptr, c.path);
    EXPECT_EQ(got.result, c.result);
    if (c.shown == nullptr) {
      // The open did fail, but for these codes the caller is told error 0 as well as ResultOk.
      EXPECT_EQ(got.error, 0);
      EXPECT_TRUE(responder_.Messages().empty());
      continue;
    }
    EXPECT_EQ(got.error, c.error);
    ASSERT_EQ(responder_.Messages().size(), 1u);
    EXPECT_EQ(responder_.Messages()[0].text, c.shown);
    EXPECT_EQ(responder_.Messages()[0].caption, "Dyadex");
    // The icon is the same for every error; only the buttons differ.
    EXPECT_EQ(responder_.Messages()[0].style, MB_ICONINFORMATION | c.buttons);
  }
}

// SetUp cleared the extended error and no call has failed since, so there is nothing to report,
// and neither a box nor a log entry may appear.
TEST_F(DriveErrors, NoReportedErrorShowsNothing) {
  const DriveErrorResult got = ReportDriveError(nullptr, kReportPath);
  EXPECT_EQ(got.result, ResultOk);
  EXPECT_EQ(got.error, 0);
  EXPECT_TRUE(responder_.Messages().empty());
  EXPECT_TRUE(gLogged.empty());
}

// The path is split for this message: the name goes into the first text and the directory, without
// its closing backslash, into the second.
TEST_F(DriveErrors, DriveMessagesReachTheLogWithTheirTexts) {
  FailOpen(kReportPath, 5);
  ReportDriveError(nullptr, kReportPath);
  ASSERT_EQ(gLogged.size(), 1u);
  EXPECT_EQ(gLogged[0].number, IDS_ERR_ACCESS_DENIED);
  EXPECT_EQ(gLogged[0].text1, "report.txt");
  EXPECT_EQ(gLogged[0].text2, "c:\\data");
}

// A caller's Retry loop: repeat the step while the answer is Retry.
int OpenWithRetry(const char* path, DriveErrorResult* last) {
  // Counts opens, including the one that succeeds, so one failure followed by a success gives 2.
  int attempts = 0;
  for (;;) {
    ++attempts;
    FileHandle file = OpenExistingFile(path, FileAccess::Read);
    if (file != NoFile) {
      CloseFileHandle(file);
      *last = {ResultOk, 0};
      return attempts;
    }
    *last = ReportDriveError(nullptr, path);
    // Anything but ResultRetry ends the loop. That includes ResultOk, which ReportDriveError gives
    // for codes such as 2, so a missing file is not tried again.
    if (last->result != ResultRetry) return attempts;
  }
}

TEST_F(DriveErrors, RetryThenCancelOnADriveNotReady) {
  char path[MAX_PATH];
  // The remainder keeps the process id to five digits, giving an eight-character name, and makes a
  // clash between test processes running together unlikely.
  wsprintfA(path, "Z:\\tmp\\DXM%05lu.TXT", GetCurrentProcessId() % 100000);
  // The file must really exist: once the planned failures are used up, the open goes through to
  // the disk and has to succeed.
  HANDLE made = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(made, INVALID_HANDLE_VALUE);
  // Opened with share mode 0, the file could not be opened again while this handle remained.
  CloseHandle(made);

  // Two failures: Retry after the first, Cancel after the second.
  filesystem_testing::FailNthCall(FsCall::Open, 1, 21, 2);
  responder_.Answer(IDRETRY);
  responder_.Answer(IDCANCEL);
  DriveErrorResult last{};
  EXPECT_EQ(OpenWithRetry(path, &last), 2);
  EXPECT_EQ(last.result, ResultDriveError);
  EXPECT_EQ(last.error, 21);
  ASSERT_EQ(responder_.Messages().size(), 2u);
  EXPECT_EQ(responder_.Messages()[1].text,
            "No disk in drive Z:\rInsert disk and try again.");

  // One failure: Retry reaches the file.
  responder_.Clear();
  // Only the first open fails this time, so the second attempt finds the real file: again two
  // attempts, but one box and ResultOk.
  filesystem_testing::FailNthCall(FsCall::Open, 1, 21, 1);
  responder_.Answer(IDRETRY);
  EXPECT_EQ(OpenWithRetry(path, &last), 2);
  EXPECT_EQ(last.result, ResultOk);
  EXPECT_EQ(responder_.Messages().size(), 1u);

  DeleteFileA(path);
}

// ---------------------------------------------------------------------------
// Dialog placement
// ---------------------------------------------------------------------------

TEST(CentreDialog, OriginArithmetic) {
  const struct {
    // The area to centre in; its corner need not be 0, 0, as the last case shows.
    RECT desktop;
    RECT window;
    LONG left;
    LONG top;
  } cases[] = {
      // 300 high on 480: 90 above and below, then 20 lower.
      {{0, 0, 640, 480}, {0, 0, 200, 300}, 220, 110},
      // Where the window stands now does not matter, only its size.
      {{0, 0, 640, 480}, {100, 50, 400, 350}, 170, 110},
      // Larger than the desktop: odd halves go towards zero.
      {{0, 0, 640, 480}, {0, 0, 641, 601}, 0, -40},
      {{0, 0, 1024, 768}, {-30, -20, 1073, 805}, -39, -8},
      // Over a frame window away from the screen's corner.
      {{100, 50, 600, 450}, {0, 0, 200, 100}, 250, 220},
  };
  for (const auto& c : cases) {
    // Half the spare room is added to the area's corner, and the top then moves 20 down. In the
    // last case the left is 100 + (500 - 200) / 2 = 250 and the top 50 + (400 - 100) / 2 + 20 =
    // 220. For the 601-high window, -121 / 2 gives -60, so the top is -40; rounding down would
    // give -41.
    const POINT origin = CentredOrigin(c.desktop, c.window);
    EXPECT_EQ(origin.x, c.left);
    EXPECT_EQ(origin.y, c.top);
  }
}

TEST(CentreDialog, MovesAWindowKeepingItsSize) {
  // A popup with no owner, so its position is in screen coordinates and it is centred on the
  // desktop. It is not made visible. The start at 5, 7 lies away from the centre, so a call that
  // moved nothing would be noticed.
  HWND window = CreateWindowExA(0, "STATIC", "", WS_POPUP, 5, 7, 300, 200,
                                nullptr, nullptr, GetModuleHandleA(nullptr),
                                nullptr);
  if (window == nullptr) GTEST_SKIP() << "no display";
  RECT desktop;
  ASSERT_TRUE(GetWindowRect(GetDesktopWindow(), &desktop));
  CentreDialog(window);
  RECT moved;
  ASSERT_TRUE(GetWindowRect(window, &moved));
  EXPECT_EQ(moved.right - moved.left, 300);
  EXPECT_EQ(moved.bottom - moved.top, 200);
  // The desktop starts at 0, 0, so its right and bottom edges serve as width and height.
  EXPECT_EQ(moved.left, (desktop.right - 300) / 2);
  EXPECT_EQ(moved.top, (desktop.bottom - 200) / 2 + 20);
  DestroyWindow(window);
}

// ---------------------------------------------------------------------------
// Display font
// ---------------------------------------------------------------------------

class DisplayFontChoice : public testing::Test {
 protected:
  void SetUp() override {
    // Cleared completely first, so no field keeps a value from an earlier test and the bytes after
    // the face name are zero.
    DisplayFontDesc = LOGFONTA{};
    DisplayFontDesc.lfHeight = -12;
    DisplayFontDesc.lfWeight = FW_NORMAL;
    std::strcpy(DisplayFontDesc.lfFaceName, "Arial");
    // DisplayFont is made from DisplayFontDesc, so the description has to be filled in before this
    // call. A fatal failure here keeps the test body from running.
    ASSERT_TRUE(RebuildDisplayFont());
    startFont_ = DisplayFont;
  }
  HFONT startFont_ = nullptr;
};

TEST_F(DisplayFontChoice, CancelChangesNothing) {
  Autopilot pilot;
  SKIP_WITHOUT_WINDOWS();
  // The script must be in place before ChooseDisplayFont, which does not return until its dialog
  // is closed.
  pilot.Expect().Cancel();
  const LOGFONTA before = DisplayFontDesc;
  EXPECT_FALSE(ChooseDisplayFont(nullptr));
  EXPECT_TRUE(pilot.Done());
  // Compares the structure byte by byte, so a change to any field shows, even in the bytes after
  // the end of the face name.
  EXPECT_EQ(std::memcmp(&before, &DisplayFontDesc, sizeof before), 0);
  EXPECT_EQ(DisplayFont, startFont_);
}

TEST_F(DisplayFontChoice, OkTakesTheChosenFontAndRebuildsIt) {
  Autopilot pilot;
  SKIP_WITHOUT_WINDOWS();
  // The first face listed: which faces there are depends on the machine.
  pilot.Expect().SelectIndex(cmb1, 0).ReadText(cmb1).Select(cmb3, "16")
      .Press(IDOK);
  // The pilot picks the first face, reads its name while the dialog is still open, picks size 16
  // and presses OK. The name read is kept in Seen for the comparison below.
  EXPECT_TRUE(ChooseDisplayFont(nullptr));
  EXPECT_TRUE(pilot.Done());
  HDC screen = GetDC(nullptr);
  // Converts points to pixels: at 96 pixels per inch, 16 * 96 / 72 is 21.33, which MulDiv rounds
  // to 21. The minus sign tells Windows that the height is that of the characters and not of the
  // whole cell.
  const int height = -MulDiv(16, GetDeviceCaps(screen, LOGPIXELSY), 72);
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(DisplayFontDesc.lfHeight, height);
  ASSERT_EQ(pilot.Seen().size(), 1u);
  const std::string face = pilot.Seen()[0].Read(cmb1);
  ASSERT_FALSE(face.empty());
  EXPECT_EQ(DisplayFontDesc.lfFaceName, face);
  ASSERT_NE(DisplayFont, startFont_);
  LOGFONTA made{};
  // Asks the font itself for its description. This shows that the new font was built from the
  // chosen values, which checking DisplayFontDesc alone would not.
  ASSERT_EQ(GetObjectA(DisplayFont, sizeof made, &made),
            static_cast<int>(sizeof made));
  EXPECT_EQ(made.lfHeight, height);
  EXPECT_EQ(made.lfFaceName, face);
}

}  // namespace
