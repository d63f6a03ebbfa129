/*
 * Checks the text and the answers of the file and sub-directory confirmation dialogs by opening
 * the real windows and working them as a user would. A test fills in records, queues steps on an
 * Autopilot, and only then makes the dialog call, which does not return until a queued step has
 * ended the dialog. What the steps read is compared afterwards, together with the returned Result.
 * The size and date line is also checked directly, without a window. The help window and the
 * installed user interface outlive a single dialog, so the tests put both back themselves.
 */
#include "reconcile/confirm.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "core/tasks.h"
#include "resources/resource.h"
#include "scan/filerecords.h"
#include "scan/plannedfile.h"
#include "scan/recordcodes.h"
#include "scan/subdirs.h"
#include "services/datetime.h"
#include "services/help.h"
#include "support/autopilot.h"
#include "support/message_responder.h"

namespace {

PackedDateTime At(int year, int month, int day, int hours, int minutes,
                  int seconds) {
  // The records are filled smallest unit first, the reverse of the parameters: day before month,
  // and below seconds before minutes. The casts are needed because brace initialisation refuses to
  // narrow an int.
  DateRecord date{static_cast<std::int16_t>(day),
                  static_cast<std::int16_t>(month),
                  static_cast<std::int16_t>(year)};
  TimeRecord time{static_cast<std::int16_t>(seconds),
                  static_cast<std::int16_t>(minutes),
                  static_cast<std::int16_t>(hours)};
  return PackDateTime(date, time);
}

// ---------------------------------------------------------------------------
// The size, date and time line.

TEST(FormatFileDetails, ShowsTheTrueSizeTheDateAndTheTime) {
  struct Case {
    std::uint64_t size;
    PackedDateTime time;
    const char* text;
  };
  // The sizes lie on both sides of the 32-bit limit and at the 64-bit one. The year 2107 is 1980 +
  // 127, the last that seven bits of packed year can hold. Packed seconds count in twos, so
  // 12:00:01 goes in and 12:00:00 is expected back.
  const Case cases[] = {
      {1234, At(2001, 2, 3, 10, 15, 30),
       "1234 bytes   03 Feb 2001  10:15:30"},
      {0, At(1980, 1, 1, 0, 0, 0), "0 bytes   01 Jan 1980  00:00:00"},
      {4294967295u, At(1999, 12, 31, 23, 59, 58),
       "4294967295 bytes   31 Dec 1999  23:59:58"},
      {4294967296u, At(2024, 7, 9, 8, 5, 4),
       "4294967296 bytes   09 Jul 2024  08:05:04"},
      {5000000000u, At(2107, 12, 31, 23, 59, 58),
       "5000000000 bytes   31 Dec 2107  23:59:58"},
      {18446744073709551615u, At(2010, 10, 10, 12, 0, 1),
       "18446744073709551615 bytes   10 Oct 2010  12:00:00"},
  };
  for (const Case& c : cases) {
    // Starts with text that no case expects, so a call that wrote nothing would fail the
    // comparison.
    char line[128] = "x";
    FormatFileDetails(line, sizeof line, c.size, c.time);
    EXPECT_STREQ(line, c.text);
  }
}

// The packed year counts from 1980, so 21 stands for 2001. The month has four bits, which can hold
// 13 although no such month exists, and the zero low half is midnight.
TEST(FormatFileDetails, AMonthThePackedDateCannotHoldHasNoName) {
  // Month 13 of 2001, day 3: bits a corrupt entry could carry.
  const PackedDateTime time = (21u << 25 | 13u << 21 | 3u << 16) | 0;
  char line[128] = "x";
  FormatFileDetails(line, sizeof line, 7, time);
  // An empty month name still leaves the space on each side of it, hence the two spaces between 03
  // and 2001.
  EXPECT_STREQ(line, "7 bytes   03  2001  00:00:00");
}

// ---------------------------------------------------------------------------
// The dialogs, as the user meets them.

std::string HelpFilePath() {
  // The macro has to be a string literal, since it is joined to the path by literal concatenation.
  return DYADEX_SOURCE_DIR "/app/resources/DYADEX16.HLP";
}

// The caption the help window shows for a context of the shipped help file.
std::string HelpTitle(std::uint32_t context) {
  // Binary mode keeps the bytes as stored; text mode on Windows would drop carriage returns and so
  // change the size passed on below.
  std::ifstream in(HelpFilePath(), std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)),
                         std::istreambuf_iterator<char>());
  HelpTopic topic{};
  // The placeholder differs from the empty string WindowText gives for a null window, so a missing
  // topic and a missing help window cannot compare equal.
  if (FindHelpTopic(text.data(), text.size(), context, &topic) != ResultOk) {
    return "(no topic)";
  }
  return topic.Title;
}

// A null window gives an empty string, and a caption longer than 255 characters is cut to fit.
std::string WindowText(HWND window) {
  char text[256] = "";
  if (window != nullptr) GetWindowTextA(window, text, sizeof text);
  return text;
}

// How the user ends a dialog, and the answer that gives.
struct Ending {
  const char* what;
  // Queues a step on the script instead of acting at once, so it can be called before the dialog
  // exists.
  std::function<void(WindowSteps&)> act;
  Result answer;
};

// No is the default answer: it has the focus, so that neither Enter nor
// Space says Yes. Tests share one display, so another test's window may be
// active; the dialog gets its own focus back when it is active again.
int FocusedId(HWND dialog) {
  // GetFocus, used next, sees only windows of the calling thread, so this has to run on the
  // dialog's own thread, as a step of the script.
  SetForegroundWindow(dialog);
  HWND focus = GetFocus();
  // 0 means that no window of this thread has the focus.
  return focus != nullptr ? GetDlgCtrlID(focus) : 0;
}

// Takes the path of the system menu: the default handling turns SC_CLOSE into WM_CLOSE, which a
// dialog passes on as IDCANCEL. That is why the expected answer is ResultCancel.
void PostSystemClose(HWND dialog) {
  PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
}

// The key is posted, not sent, because only messages taken from the queue pass through the
// dialog's keyboard handling, which turns Enter into a press of the default button.
void PressEnter(HWND dialog) {
  HWND focus = GetFocus();
  // With the focus outside the dialog the key goes to the dialog itself, which its keyboard
  // handling accepts as well.
  HWND target = focus != nullptr && IsChild(dialog, focus) ? focus : dialog;
  PostMessageA(target, WM_KEYDOWN, VK_RETURN, 0);
}

// Yes and Cancel have the same ids in both dialogs, so only the other two are passed in. The
// lambdas copy them, as they are called after this function has returned.
std::vector<Ending> Endings(int yesToAll, int no) {
  return {
      {"Yes", [](WindowSteps& s) { s.Press(IDOK); }, ResultYes},
      {"Yes to All", [=](WindowSteps& s) { s.Press(yesToAll); },
       ResultYesToAll},
      {"No", [=](WindowSteps& s) { s.Press(no); }, ResultNo},
      {"Cancel", [](WindowSteps& s) { s.Press(IDCANCEL); }, ResultCancel},
      {"Escape", [](WindowSteps& s) { s.Cancel(); }, ResultCancel},
      {"system menu Close", [](WindowSteps& s) { s.Do(PostSystemClose); },
       ResultCancel},
      {"Enter (No is the default)", [](WindowSteps& s) { s.Do(PressEnter); },
       ResultNo},
  };
}

class ConfirmDialogs : public ConfirmFlags {
 protected:
  void SetUp() override {
    // Comes first, so that a skip happens before the base class sets anything up.
    SKIP_WITHOUT_WINDOWS();
    ConfirmFlags::SetUp();
  }
  // GoogleTest calls this even after SetUp has skipped or a test has stopped at a failed ASSERT,
  // so a help window left open by such a test is closed here too.
  void TearDown() override {
    ShowHelp(nullptr, HelpFilePath().c_str(), HelpCommand::Quit, 0);
    ConfirmFlags::TearDown();
  }
  // Held by the fixture so that the pointers from c_str() stay valid for the whole test.
  const std::string help_ = HelpFilePath();
};

TEST_F(ConfirmDialogs, ACopyShowsItsPathsSourceLineAndEndsWithEachAnswer) {
  // One answer closes the dialog, so every ending gets fresh records, a fresh script and a new
  // window.
  for (const Ending& ending :
       Endings(IDC_CONFIRM_FILE_YES_TO_ALL, IDC_CONFIRM_FILE_NO)) {
    SCOPED_TRACE(ending.what);
    Records r;
    // As the expected texts here show, a direction of 2 or -2 is a copy and 1 or -1 an update, and
    // the sign picks the source: positive reads from tree 1 on C:, negative from tree 2 on D:.
    r.Planned(2).Side(0, 1234, At(2001, 2, 3, 10, 15, 30));
    int focused = 0;
    Autopilot pilot;
    WindowSteps& steps = pilot.Expect("Confirm Copy")
                             .ReadText(IDC_CONFIRM_FILE_SOURCE_LABEL)
                             .ReadText(IDC_CONFIRM_FILE_DEST_LABEL)
                             .ReadText(IDC_CONFIRM_FILE_SOURCE_PATH)
                             .ReadText(IDC_CONFIRM_FILE_DEST_PATH)
                             .ReadText(IDC_CONFIRM_FILE_SOURCE_DETAILS)
                             .ReadText(IDC_CONFIRM_FILE_DEST_DETAILS)
                             .Do([&](HWND d) { focused = FocusedId(d); });
    // Has to be queued last: it closes the window that the steps before it read.
    ending.act(steps);
    EXPECT_EQ(RunConfirmUpdateFileDialog(nullptr, &r.task, &r.subDir, &r.file,
                                         help_.c_str()),
              ending.answer);
    // Guards the index below, which needs a window to have been seen.
    ASSERT_TRUE(pilot.Done());
    const SeenWindow& seen = pilot.Seen()[0];
    EXPECT_EQ(seen.Read(IDC_CONFIRM_FILE_SOURCE_LABEL), "Copy File:");
    EXPECT_EQ(seen.Read(IDC_CONFIRM_FILE_DEST_LABEL), "To:");
    EXPECT_EQ(seen.Read(IDC_CONFIRM_FILE_SOURCE_PATH),
              "C:\\DATA\\Docs\\Report.txt");
    EXPECT_EQ(seen.Read(IDC_CONFIRM_FILE_DEST_PATH),
              "D:\\BACKUP\\Docs\\Report.txt");
    EXPECT_EQ(seen.Read(IDC_CONFIRM_FILE_SOURCE_DETAILS),
              "1234 bytes   03 Feb 2001  10:15:30");
    // A copy has no file at the destination yet, so there is nothing to describe.
    EXPECT_EQ(seen.Read(IDC_CONFIRM_FILE_DEST_DETAILS), "");
    EXPECT_EQ(focused, IDC_CONFIRM_FILE_NO);
    // Compares the whole list, so a button added, missing or out of order fails.
    EXPECT_EQ(seen.buttons,
              (std::vector<int>{IDOK, IDC_CONFIRM_FILE_YES_TO_ALL,
                                IDC_CONFIRM_FILE_NO, IDCANCEL,
                                IDC_CONFIRM_FILE_HELP}));
  }
}

TEST_F(ConfirmDialogs, AnUpdateShowsBothSidesSourceFirstWithTrueSizes) {
  struct Case {
    int direction;
    const char* sourcePath;
    const char* destPath;
  };
  const Case cases[] = {
      {1, "C:\\DATA\\Docs\\Report.txt", "D:\\BACKUP\\Docs\\Report.txt"},
      {-1, "D:\\BACKUP\\Docs\\Report.txt", "C:\\DATA\\Docs\\Report.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.direction);
    Records r;
    // The sides stay the same in both cases and only the direction changes, so any difference in
    // the dialog comes from the direction.
    r.Planned(c.direction)
        .Side(0, 5000000000u, At(2001, 2, 3, 10, 15, 30))
        .Side(1, 4294967296u, At(1996, 1, 5, 9, 7, 4));
    const bool treeOneIsSource = c.direction > 0;
    Autopilot pilot;
    pilot.Expect("Confirm Update")
        .ReadText(IDC_CONFIRM_FILE_SOURCE_LABEL)
        .ReadText(IDC_CONFIRM_FILE_DEST_LABEL)
        .ReadText(IDC_CONFIRM_FILE_SOURCE_PATH)
        .ReadText(IDC_CONFIRM_FILE_DEST_PATH)
        .ReadText(IDC_CONFIRM_FILE_SOURCE_DETAILS)
        .ReadText(IDC_CONFIRM_FILE_DEST_DETAILS)
        .Press(IDC_CONFIRM_FILE_NO);
    EXPECT_EQ(RunConfirmUpdateFileDialog(nullptr, &r.task, &r.subDir, &r.file,
                                         help_.c_str()),
              ResultNo);
    ASSERT_TRUE(pilot.Done());
    const SeenWindow& seen = pilot.Seen()[0];
    // These texts belong to a tree, not to a role. With direction -1 the source line must be
    // treeTwo, 4294967296 bytes. Cut to 32 bits that size would read 0, and 5000000000 would read
    // 705032704.
    const std::string treeOne = "5000000000 bytes   03 Feb 2001  10:15:30";
    const std::string treeTwo = "4294967296 bytes   05 Jan 1996  09:07:04";
    EXPECT_EQ(seen.Read(IDC_CONFIRM_FILE_SOURCE_LABEL), "Use file:");
    EXPECT_EQ(seen.Read(IDC_CONFIRM_FILE_DEST_LABEL), "To replace:");
    EXPECT_EQ(seen.Read(IDC_CONFIRM_FILE_SOURCE_PATH), c.sourcePath);
    EXPECT_EQ(seen.Read(IDC_CONFIRM_FILE_DEST_PATH), c.destPath);
    EXPECT_EQ(seen.Read(IDC_CONFIRM_FILE_SOURCE_DETAILS),
              treeOneIsSource ? treeOne : treeTwo);
    EXPECT_EQ(seen.Read(IDC_CONFIRM_FILE_DEST_DETAILS),
              treeOneIsSource ? treeTwo : treeOne);
  }
}

// A path too wide for its field keeps its drive and its end.
void ExpectShortened(const std::string& shown, const std::string& full,
                     const std::string& start, const std::string& end) {
  // Without this a path shown in full could not be told from one that was cut.
  EXPECT_LT(shown.size(), full.size()) << shown;
  EXPECT_EQ(shown.rfind(start + "\\...\\", 0), 0u) << shown;
  // Keeps the subtraction below from wrapping round. A failure here leaves this helper only, and
  // the calling test goes on.
  ASSERT_GE(shown.size(), end.size());
  EXPECT_EQ(shown.substr(shown.size() - end.size()), end) << shown;
}

TEST_F(ConfirmDialogs, LongPathsAreShortenedToFitTheirFields) {
  Records r;
  const std::string deep =
      "projects\\archive\\nineteen\\ninety\\six\\quarter\\reports\\final";
  r.Below(deep);
  // The minus sign makes tree 2 the source, so the D: path is expected in the source field and the
  // C: path in the destination field.
  r.Planned(-2).Side(1, 10, At(2001, 2, 3, 10, 15, 30));
  Autopilot pilot;
  pilot.Expect("Confirm Copy")
      .ReadText(IDC_CONFIRM_FILE_SOURCE_PATH)
      .ReadText(IDC_CONFIRM_FILE_DEST_PATH)
      .Press(IDOK);
  EXPECT_EQ(RunConfirmUpdateFileDialog(nullptr, &r.task, &r.subDir, &r.file,
                                       help_.c_str()),
            ResultYes);
  ASSERT_TRUE(pilot.Done());
  const SeenWindow& seen = pilot.Seen()[0];
  // How much is cut depends on the width of the field and its font, so only the two ends are
  // checked, not the exact text.
  ExpectShortened(seen.Read(IDC_CONFIRM_FILE_SOURCE_PATH),
                  "D:\\BACKUP\\" + deep + "\\Report.txt", "D:",
                  "\\final\\Report.txt");
  ExpectShortened(seen.Read(IDC_CONFIRM_FILE_DEST_PATH),
                  "C:\\DATA\\" + deep + "\\Report.txt", "C:",
                  "\\final\\Report.txt");
}

TEST_F(ConfirmDialogs, ASubDirectoryShowsItsPathAsSpelledAndEndsWithEachAnswer) {
  // The mixed case is deliberate: the dialog must show the path exactly as it was passed.
  const std::string path = "D:\\Backup\\docs\\New";
  for (const Ending& ending :
       Endings(IDC_CONFIRM_SUBDIR_YES_TO_ALL, IDC_CONFIRM_SUBDIR_NO)) {
    SCOPED_TRACE(ending.what);
    int focused = 0;
    Autopilot pilot;
    WindowSteps& steps = pilot.Expect("Confirm sub-directory creation")
                             .ReadText(IDC_CONFIRM_SUBDIR_PATH)
                             .Do([&](HWND d) { focused = FocusedId(d); });
    ending.act(steps);
    EXPECT_EQ(RunConfirmCreateSubDirDialog(nullptr, path.c_str(),
                                           help_.c_str()),
              ending.answer);
    ASSERT_TRUE(pilot.Done());
    const SeenWindow& seen = pilot.Seen()[0];
    EXPECT_EQ(seen.Read(IDC_CONFIRM_SUBDIR_PATH), path);
    EXPECT_EQ(focused, IDC_CONFIRM_SUBDIR_NO);
    EXPECT_EQ(seen.text,
              "Please confirm that you want this sub-directory to be created "
              "and the files in it updated:");
    EXPECT_EQ(seen.buttons,
              (std::vector<int>{IDOK, IDC_CONFIRM_SUBDIR_YES_TO_ALL,
                                IDC_CONFIRM_SUBDIR_NO, IDCANCEL,
                                IDC_CONFIRM_SUBDIR_HELP}));
  }
}

TEST_F(ConfirmDialogs, ALongSubDirectoryPathIsShortened) {
  // The escaped bytes are outside ASCII and stand just before the part that has to survive, so
  // shortening has to cope with them and still keep \Quarter\Final.
  const std::string path =
      "D:\\Backup\\Projects\\Archive of nineteen ninety-six\\"
      "\xD0\x9E\xD1\x82\xD1\x87\xD1\x91\xD1\x82\xD1\x8B\\Quarter\\Final";
  Autopilot pilot;
  pilot.Expect("Confirm sub-directory creation")
      .ReadText(IDC_CONFIRM_SUBDIR_PATH)
      .Press(IDC_CONFIRM_SUBDIR_NO);
  EXPECT_EQ(RunConfirmCreateSubDirDialog(nullptr, path.c_str(), help_.c_str()),
            ResultNo);
  ASSERT_TRUE(pilot.Done());
  ExpectShortened(pilot.Seen()[0].Read(IDC_CONFIRM_SUBDIR_PATH),
                  path, "D:", "\\Quarter\\Final");
}

TEST_F(ConfirmDialogs, HelpOpensItsTopicAndLeavesTheQuestionOpen) {
  struct Case {
    const char* caption;
    int helpButton;
    std::uint32_t context;
    // Wraps each call so that one loop can run both dialogs. The lambdas refer to r, which
    // therefore has to be declared before the table and outlive it.
    std::function<Result()> run;
  };
  Records r;
  r.Planned(1).Side(0, 1, At(2001, 2, 3, 10, 15, 30));
  const Case cases[] = {
      {"Confirm Update", IDC_CONFIRM_FILE_HELP, HELPID_CONFIRM_UPDATE_FILE,
       [&] {
         return RunConfirmUpdateFileDialog(nullptr, &r.task, &r.subDir,
                                           &r.file, help_.c_str());
       }},
      {"Confirm sub-directory creation", IDC_CONFIRM_SUBDIR_HELP,
       HELPID_CONFIRM_CREATE_SUBDIR,
       [&] {
         return RunConfirmCreateSubDirDialog(nullptr, "D:\\BACKUP\\NEW",
                                             help_.c_str());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    // Collects message boxes while it is in scope; the list is checked to be empty below, so a
    // failure to open help would show there.
    MessageResponder responder;
    std::string helpCaption;
    // Starts false so that the check below fails if the step that sets it did not run.
    bool dialogOpen = false;
    Autopilot pilot;
    // The look at both windows is queued between the Help press and Cancel, the only time when the
    // help window and the still open question can be seen together.
    pilot.Expect(c.caption)
        .Press(c.helpButton)
        .Do([&](HWND dialog) {
          helpCaption = WindowText(GetHelpWindow());
          dialogOpen = IsWindowVisible(dialog) != FALSE;
        })
        .Press(IDCANCEL);
    EXPECT_EQ(c.run(), ResultCancel);
    ASSERT_TRUE(pilot.Done());
    EXPECT_TRUE(dialogOpen);
    // The expected caption is read from the shipped help file, so rewording a title there needs no
    // change here.
    EXPECT_EQ(helpCaption, HelpTitle(c.context));
    EXPECT_TRUE(responder.Messages().empty());
    // Closes help between cases, so that the next caption cannot come from the window of the
    // previous one.
    ShowHelp(nullptr, help_.c_str(), HelpCommand::Quit, 0);
  }
}

// The program's window interface: the seam's questions answered by the real
// dialogs, the rest by whatever the front end shows.
class WindowQuestions final : public DialogConfirmations {
 public:
  using DialogConfirmations::DialogConfirmations;
  // This and the next answer are fixed and show nothing, so no window opens that the script does
  // not expect.
  int ShowMessage(HWND, const char*, const char*, UINT) override { return 0; }
  Result AskDriveSpace(HWND) override { return ResultStop; }
};

TEST_F(ConfirmDialogs, TheSeamAsksThroughTheRealDialogs) {
  WindowQuestions questions(help_.c_str());
  // Installs a pointer to a local object, so it has to be taken out again before this test
  // returns.
  SetUserInterface(&questions);
  Records copy, update;
  // Each task turns on only the question it is meant to raise: copies here, overwrites below.
  copy.task.Options[ConfirmCopies] = 1;
  copy.Planned(2).Side(0, 1, At(2001, 2, 3, 10, 15, 30));
  update.task.Options[ConfirmOverWrites] = 1;
  update.Planned(-1)
      .Side(0, 1, At(2001, 2, 3, 10, 15, 30))
      .Side(1, 2, At(2002, 2, 3, 10, 15, 30));

  // The three windows are queued in the order in which the calls below open them.
  Autopilot pilot;
  pilot.Expect("Confirm Copy").Press(IDC_CONFIRM_FILE_YES_TO_ALL);
  pilot.Expect("Confirm Update").Press(IDC_CONFIRM_FILE_NO);
  pilot.Expect("Confirm sub-directory creation")
      .Press(IDC_CONFIRM_SUBDIR_YES_TO_ALL);
  const Result copyResult =
      ConfirmUpdateFileFor(nullptr, &copy.task, &copy.subDir, &copy.file);
  const Result updateResult = ConfirmUpdateFileFor(
      nullptr, &update.task, &update.subDir, &update.file);
  const Result subDirAnswer =
      GetUserInterface().ConfirmCreateSubDir(nullptr, "D:\\BACKUP\\NEW");
  // Done before the first ASSERT, which could leave the test early with the pointer still
  // installed.
  SetUserInterface(nullptr);

  ASSERT_TRUE(pilot.Done());
  // Both file calls return ResultOk whatever the user chose; the choice shows elsewhere. Yes to
  // All leaves the record's decision at 0 and sets YesToAllCopies, while No marks the record
  // UserDeclined and leaves YesToAllUpdates at 0.
  EXPECT_EQ(copyResult, ResultOk);
  EXPECT_EQ(copy.file.UserDecision, 0);
  EXPECT_EQ(YesToAllCopies, 1);
  EXPECT_EQ(updateResult, ResultOk);
  EXPECT_EQ(update.file.UserDecision, UserDeclined);
  EXPECT_EQ(YesToAllUpdates, 0);
  // The sub-directory question differs from the file ones: its answer comes straight back as the
  // result.
  EXPECT_EQ(subDirAnswer, ResultYesToAll);
}

}  // namespace
