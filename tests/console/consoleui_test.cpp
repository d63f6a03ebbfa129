// The console runner's parts in-process: its command line, the answers its
// messages take, the message numbers it prints, and a disk fault met with
// nobody to cure it.
#include "console/consoleui.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "console/options.h"
#include "reconcile/run.h"
#include "reconcile/runtasks.h"
#include "resources/resource.h"
#include "scan/runstate.h"
#include "services/filedetails.h"
#include "services/filesystem.h"
#include "services/messages.h"
#include "support/trees.h"

namespace {

// A path as the C library opens it.
std::string HostPath(const std::string& path) {
  char host[4096];
  // A path that cannot be converted gives "", which no file opens under, so the assertion after
  // fopen catches it.
  return MakeHostPath(path.c_str(), host, sizeof host) ? host : "";
}

// Each row is parsed once and all six results are compared, so a refused line also pins what was
// read besides its error.
TEST(ConsoleOptionsTest, CommandLine) {
  struct Case {
    std::vector<const char*> words;
    bool help, preview;
    AnswerMode answers;
    const char* report;
    const char* script;
    const char* error;  // "" when accepted
  };
  // Switches are taken in either case, after "/" or "-", before or behind the script. "/?"
  // silences the unknown switch after it. An error does not clear the rest: "/bogus" still leaves
  // the script "week.dyx", and "/yes" with "/no" leaves AllNo, the later one.
  const Case cases[] = {
      {{"week.dyx"}, false, false, AnswerMode::Ask, "", "week.dyx", ""},
      {{"/PREVIEW", "-Yes", "/Report:out.txt", "week.dyx"}, false, true,
       AnswerMode::AllYes, "out.txt", "week.dyx", ""},
      {{"week.dyx", "/no"}, false, false, AnswerMode::AllNo, "", "week.dyx",
       ""},
      {{"/?", "/bogus"}, true, false, AnswerMode::Ask, "", "", ""},
      {{"/bogus", "week.dyx"}, false, false, AnswerMode::Ask, "", "week.dyx",
       "unknown switch /bogus"},
#ifdef _WIN32
      {{"/home/me/week.dyx"}, false, false, AnswerMode::Ask, "", "",
       "unknown switch /home/me/week.dyx"},
#else
      // Natively a word that names no switch and holds a further "/" is
      // the script's Linux path.
      {{"/home/me/week.dyx"}, false, false, AnswerMode::Ask, "", "/home/me/week.dyx", ""},
#endif
      {{"/preview"}, false, true, AnswerMode::Ask, "", "", "no script named"},
      {{"/yes", "/no", "a.dyx"}, false, false, AnswerMode::AllNo, "", "a.dyx",
       "/yes and /no cannot be given together"},
      {{"a.dyx", "b.dyx"}, false, false, AnswerMode::Ask, "", "a.dyx",
       "more than one script: b.dyx"},
      {{"/report:", "a.dyx"}, false, false, AnswerMode::Ask, "", "a.dyx",
       "/report: needs a file name, as in /report:plan.txt"},
      // A prefix of a switch is not the switch.
      {{"/prev", "a.dyx"}, false, false, AnswerMode::Ask, "", "a.dyx",
       "unknown switch /prev"},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const char* word : c.words) line += std::string(word) + " ";
    SCOPED_TRACE(line);
    const ConsoleOptions options = ParseConsoleArguments(
        static_cast<int>(c.words.size()), c.words.data());
    EXPECT_EQ(options.help, c.help);
    EXPECT_EQ(options.preview, c.preview);
    EXPECT_EQ(options.answers, c.answers);
    EXPECT_EQ(options.reportFile, c.report);
    EXPECT_EQ(options.script, c.script);
    EXPECT_EQ(options.error, c.error);
  }
}

// The answer is the box's default button, but Retry is replaced: MB_RETRYCANCEL, whose first
// button is Retry, answers Cancel, and MB_ABORTRETRYIGNORE with its second button as default
// answers Abort. retryRefused marks just these replacements, so it stays false when Cancel is the
// default itself.
TEST(ConsoleAnswersTest, DefaultButtonButNeverRetry) {
  struct Case {
    UINT style;
    int answer;
    // question is false for a box with an OK button alone, which leaves nothing to decide.
    bool question, retryRefused;
  };
  const Case cases[] = {
      {MB_OK | MB_ICONINFORMATION, IDOK, false, false},
      {MB_OK | MB_DEFBUTTON2, IDOK, false, false},  // no second button
      {MB_OKCANCEL, IDOK, true, false},
      {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL, true, false},
      {MB_YESNO | MB_ICONQUESTION, IDYES, true, false},
      {MB_YESNO | MB_DEFBUTTON2, IDNO, true, false},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL, true, false},
      {MB_RETRYCANCEL | MB_ICONINFORMATION, IDCANCEL, true, true},
      {MB_RETRYCANCEL | MB_DEFBUTTON2, IDCANCEL, true, false},
      {MB_ABORTRETRYIGNORE, IDABORT, true, false},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDABORT, true, true},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, IDIGNORE, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "style 0x" << std::hex << c.style);
    // Both start as the opposite of what is expected, so an output the call leaves unset shows as
    // a mismatch.
    bool question = !c.question;
    bool retryRefused = !c.retryRefused;
    EXPECT_EQ(DefaultMessageAnswer(c.style, &question, &retryRefused),
              c.answer);
    EXPECT_EQ(question, c.question);
    EXPECT_EQ(retryRefused, c.retryRefused);
  }
}

// The console interface installed, printing into a file of the scratch
// directory.
class ConsoleUiTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch_.Ok()) << scratch_.Error();
    out_ = std::fopen(HostPath(scratch_.Path("OUT.TXT")).c_str(), "w+b");
    ASSERT_NE(out_, nullptr);
    // out_ is given twice, so Printed sees messages and answers in one text.
    ui_ = std::make_unique<ConsoleUserInterface>(AnswerMode::Ask, false,
                                                 false, out_, out_);
    InstallConsoleUserInterface(ui_.get());
  }
  void TearDown() override {
    // The interface is taken out before its file is closed, so no later message can go to a closed
    // file.
    InstallConsoleUserInterface(nullptr);
    filesystem_testing::ClearFaults();
    // TearDown also runs when an assertion in SetUp has failed, so out_ may still be null.
    if (out_ != nullptr) std::fclose(out_);
  }

  // Gives everything written since SetUp, not just since the last call. The flush and the rewind
  // let a stream just written be read; once read to its end it may be written again.
  std::string Printed() {
    std::fflush(out_);
    std::string text;
    std::rewind(out_);
    for (int c; (c = std::fgetc(out_)) != EOF;) text += static_cast<char>(c);
    return text;
  }

  ScratchDir scratch_;
  std::FILE* out_ = nullptr;
  std::unique_ptr<ConsoleUserInterface> ui_;
};

TEST_F(ConsoleUiTest, MessagesArePrintedWithTheirNumbers) {
  EXPECT_EQ(ShowMessageBox(nullptr, IDS_MSG_NOTHING_TO_DO, nullptr, nullptr,
                           0, MB_OK | MB_ICONINFORMATION),
            IDOK);
  EXPECT_EQ(ShowMessageBox(nullptr, IDS_ASK_NEWER_SCRIPT, "c:\\week.dyx",
                           nullptr, 0, MB_YESNO | MB_ICONQUESTION),
            IDYES);
  EXPECT_EQ(Printed(),
            "Message 302: Nothing to do!\n"
            "Message 212: The script file c:\\week.dyx was created with a "
            "more recent version of Dyadex.  Some options may not be "
            "recognised.  Continue?\n"
            "  (answered Yes, its default)\n");
  // Only the one that asked is an answer taken by default.
  EXPECT_EQ(ui_->Defaults(), std::vector<std::string>{"message 212: Yes"});
}

// Retry is this box's default, and taking it would only meet the fault again. The run must answer
// Cancel instead, end with ResultDriveError and list that answer among the defaults.
TEST_F(ConsoleUiTest, DiskFaultWithNobodyToCureItEndsTheRun) {
  RunTasks tasks;
  ASSERT_TRUE(MakeTree(scratch_.Path("ONE"), {File("a.txt", "a")}));
  ASSERT_TRUE(MakeTree(scratch_.Path("TWO"), {}));
  RunTaskSetup setup;
  setup.dir1 = scratch_.Path("ONE");
  setup.dir2 = scratch_.Path("TWO");
  tasks.Add(setup);
  // The drive is not ready for the next searches: a few, so a run that
  // kept retrying would soon get through and end as previewed.
  filesystem_testing::FailNthCall(FsCall::FindFirst, 1, 21, 3);
  EXPECT_EQ(RunWithoutWindow(nullptr, PreviewMode, *ui_), ResultDriveError);
  EXPECT_EQ(RunOutcome, RunFailed);
  const std::string printed = Printed();
  EXPECT_NE(printed.find("Message 131: No disk in drive Z:"),
            std::string::npos)
      << printed;
  EXPECT_NE(printed.find("(answered Cancel: its default, Retry, would only "
                         "repeat the failure"),
            std::string::npos)
      << printed;
  EXPECT_EQ(ui_->Defaults(), std::vector<std::string>{"message 131: Cancel"});
}

// Questions asked on the terminal: the answer is the first letter typed on
// a line, a line without one of the choices is asked again, and the end of
// the input cancels.
TEST_F(ConsoleUiTest, TerminalAnswersDecideEachCopy) {
  // Two files wait to be copied. "y" then "n" takes two questions and copies only a.txt; "what?"
  // matches no choice and costs a third; "a" settles both files with one question; "c" and an
  // empty input stop before the first copy.
  struct Case {
    const char* typed;
    Result result;
    std::int16_t outcome;
    const char* inTwo[2];  // a.txt and b.txt afterwards ("" when missing)
    int questions;
  };
  const Case cases[] = {
      {"y\nn\n", ResultOk, RunReconciled, {"a", ""}, 2},
      {"what?\n  Yes please\nno\n", ResultOk, RunReconciled, {"a", ""}, 3},
      {"a\n", ResultOk, RunReconciled, {"a", "b"}, 1},
      {"c\n", ResultCancel, RunCancelled, {"", ""}, 1},
      {"", ResultCancel, RunCancelled, {"", ""}, 1},
  };
  std::FILE* asked = std::fopen(HostPath(scratch_.Path("ASKED.TXT")).c_str(), "w+b");
  ASSERT_NE(asked, nullptr);
  // Asked on standard error, which is the terminal; the report keeps the
  // answers.
  ConsoleUserInterface terminal(AnswerMode::Ask, true, true, out_, asked);
  InstallConsoleUserInterface(&terminal);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "typed \"" << c.typed << "\"");
    // n is raised only where two is named, so IN0.TXT, T0A and T0B belong together and each case
    // starts on fresh trees.
    const std::string input = scratch_.Path("IN" + std::to_string(n) + ".TXT");
    ASSERT_TRUE(WriteFileText(input, c.typed));
    // Each case gets standard input from its own file, so lines left over from one cannot answer
    // the next.
    ASSERT_NE(std::freopen(HostPath(input).c_str(), "rb", stdin), nullptr);
    const std::string one = scratch_.Path("T" + std::to_string(n) + "A");
    const std::string two = scratch_.Path("T" + std::to_string(n++) + "B");
    ASSERT_TRUE(MakeTree(one, {File("a.txt", "a"), File("b.txt", "b")}));
    ASSERT_TRUE(MakeTree(two, {}));
    RunTasks tasks;
    RunTaskSetup setup;
    setup.dir1 = one;
    setup.dir2 = two;
    setup.confirmCopies = true;
    tasks.Add(setup);
    std::fflush(asked);
    // The file keeps the prompts of all cases; this offset marks where those of the present one
    // begin.
    const long before = std::ftell(asked);

    EXPECT_EQ(RunWithoutWindow(nullptr, ReconcileRunMode, terminal), c.result);
    EXPECT_EQ(RunOutcome, c.outcome);
    // Neither source file is empty, so "" here means that the file was not copied.
    EXPECT_EQ(ReadFileText(two + "\\a.txt"), c.inTwo[0]);
    EXPECT_EQ(ReadFileText(two + "\\b.txt"), c.inTwo[1]);
    std::fflush(asked);
    std::fseek(asked, before, SEEK_SET);
    int prompts = 0;
    // Prompts are counted by their question marks, which holds as long as each prints exactly one.
    for (int ch; (ch = std::fgetc(asked)) != EOF;) prompts += ch == '?';
    EXPECT_EQ(prompts, c.questions);
    // Back to the end, so that the next case's prompts are added behind these.
    std::fseek(asked, 0, SEEK_END);
  }
  // The end of the input counts as an answer, Cancel, so even the last case leaves nothing here.
  EXPECT_TRUE(terminal.Unanswered().empty());
  // Lets go of the last input file, which lies in the scratch directory.
  std::freopen("NUL", "rb", stdin);
  std::fclose(asked);
}

}  // namespace
