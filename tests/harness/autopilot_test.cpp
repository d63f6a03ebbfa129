/*
 * Checks the scripted window driver against a small dialog whose procedure is written here and
 * against system message boxes. A test queues steps for the windows it expects and then makes a
 * call that blocks in a modal loop; the steps act while that loop runs, so they must be queued
 * first. On OK the dialog procedure copies its controls into a HarnessData. The test then compares
 * that record, the readings in Seen() and the verdict of Done(). The last test works the other way
 * round: its cases must fail, with given words in the report.
 */
#include "support/autopilot.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/userinterface.h"
#include "harnessdlg.h"

namespace {

// Carries a test's inputs into the dialog and its results out. `echo`, `colour`, `file` and `mode`
// are written when OK is pressed, so after Cancel they still hold these initial values. `name`
// goes both ways.
struct HarnessData {
  std::string name;
  bool echo = false;
  std::string colour;
  std::string file;
  // 0 until OK stores 1 or 2, so 0 shows that OK was not reached.
  int mode = 0;
  UINT askStyle = MB_YESNO | MB_ICONQUESTION;
  // The id of the button that ended the box, or 0 while no box has returned. Both the Ask button
  // and a test's own step write it.
  int answer = 0;
  bool ignoreCancel = false;
};

// Returns at most 63 characters, as the buffer also holds the terminator. The buffer starts empty,
// so an id with no control gives "".
std::string ItemText(HWND dialog, int id) {
  char text[64] = "";
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

INT_PTR CALLBACK HarnessDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null until WM_INITDIALOG has stored the pointer. Messages such as WM_SETFONT come earlier and
  // fall through to FALSE without using it.
  auto* data = reinterpret_cast<HarnessData*>(GetWindowLongPtrA(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      // Stored before the controls are filled, because filling them sends WM_COMMAND notices back
      // to this procedure.
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      data = reinterpret_cast<HarnessData*>(lParam);
      // The limit holds for what is typed, not for text set by a program. The test of typing and
      // setting rests on that difference.
      SendDlgItemMessageA(dialog, IDC_HARNESS_NAME, EM_LIMITTEXT, HARNESS_NAME_LIMIT, 0);
      SetDlgItemTextA(dialog, IDC_HARNESS_NAME, data->name.c_str());
      // The first test reads these back as "Red\nGreen\nBlue", which is not alphabetical, so the
      // combo box has to keep the order of insertion.
      for (const char* colour : {"Red", "Green", "Blue"})
        SendDlgItemMessageA(dialog, IDC_HARNESS_COLOUR, CB_ADDSTRING, 0,
                            reinterpret_cast<LPARAM>(colour));
      // A selection made by message sends no CBN_SELCHANGE, so IDC_HARNESS_CHOSEN is not filled
      // here. Text in it later comes from a choice that was notified as a user's would be.
      SendDlgItemMessageA(dialog, IDC_HARNESS_COLOUR, CB_SETCURSEL, 0, 0);
      for (const char* file : {"A.TXT", "B.TXT", "C.TXT"})
        SendDlgItemMessageA(dialog, IDC_HARNESS_FILES, LB_ADDSTRING, 0,
                            reinterpret_cast<LPARAM>(file));
      CheckRadioButton(dialog, IDC_HARNESS_MODE1, IDC_HARNESS_MODE2, IDC_HARNESS_MODE1);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_HARNESS_ECHOON:
          // The button follows the check box at the click. Nothing here disables it at the start,
          // so the "disabled" that the first test reads comes from the dialog's template.
          EnableWindow(GetDlgItem(dialog, IDC_HARNESS_ECHO),
                       IsDlgButtonChecked(dialog, IDC_HARNESS_ECHOON) == BST_CHECKED);
          return TRUE;
        case IDC_HARNESS_ECHO:
          SetDlgItemTextA(dialog, IDC_HARNESS_SHOWN,
                          ItemText(dialog, IDC_HARNESS_NAME).c_str());
          return TRUE;
        case IDC_HARNESS_COLOUR:
        case IDC_HARNESS_FILES:
          // The combo and list notices share values: CBN_SELCHANGE equals LBN_SELCHANGE, and
          // CBN_DBLCLK equals LBN_DBLCLK. The double click therefore needs the id as well, or one
          // from the combo box would pass as "opened".
          if (HIWORD(wParam) == CBN_SELCHANGE || HIWORD(wParam) == LBN_SELCHANGE ||
              (HIWORD(wParam) == LBN_DBLCLK && LOWORD(wParam) == IDC_HARNESS_FILES)) {
            std::string chosen = LOWORD(wParam) == IDC_HARNESS_COLOUR ? "colour "
                                 : HIWORD(wParam) == LBN_DBLCLK    ? "opened "
                                                                   : "file ";
            HWND control = reinterpret_cast<HWND>(lParam);
            // The two control kinds use different message numbers for the same question, so both
            // calls choose by the id that sent the notice.
            int index = static_cast<int>(SendMessageA(
                control, LOWORD(wParam) == IDC_HARNESS_COLOUR ? CB_GETCURSEL : LB_GETCURSEL, 0, 0));
            char item[64] = "";
            SendMessageA(control,
                         LOWORD(wParam) == IDC_HARNESS_COLOUR ? CB_GETLBTEXT : LB_GETTEXT,
                         index, reinterpret_cast<LPARAM>(item));
            SetDlgItemTextA(dialog, IDC_HARNESS_CHOSEN, (chosen + item).c_str());
          }
          return TRUE;
        case IDC_HARNESS_ASK:
          // The box runs its own message loop inside this handler. The press that led here is not
          // finished until the box closes, and the driver has to serve the box meanwhile.
          data->answer = MessageBoxA(dialog, "Keep the name?", "Harness", data->askStyle);
          return TRUE;
        case IDOK: {
          data->name = ItemText(dialog, IDC_HARNESS_NAME);
          data->echo = IsDlgButtonChecked(dialog, IDC_HARNESS_ECHOON) == BST_CHECKED;
          data->colour = ItemText(dialog, IDC_HARNESS_COLOUR);
          HWND files = GetDlgItem(dialog, IDC_HARNESS_FILES);
          int index = static_cast<int>(SendMessageA(files, LB_GETCURSEL, 0, 0));
          char item[64] = "";
          // LB_GETCURSEL gives -1 when nothing is selected. `item` then stays empty, and so does
          // `file`.
          if (index >= 0) SendMessageA(files, LB_GETTEXT, index, reinterpret_cast<LPARAM>(item));
          data->file = item;
          data->mode = IsDlgButtonChecked(dialog, IDC_HARNESS_MODE2) == BST_CHECKED ? 2 : 1;
          EndDialog(dialog, IDOK);
          return TRUE;
        }
        case IDCANCEL:
          // With `ignoreCancel` the message is taken but the dialog stays, which forces the driver
          // to end it in some other way.
          if (!data->ignoreCancel) EndDialog(dialog, IDCANCEL);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

// Blocks until EndDialog and returns the id given to it, so `data` may be a local of the caller. A
// dialog that cannot be created gives -1, which matches no button a test expects.
INT_PTR RunHarnessDialog(HarnessData* data) {
  return DialogBoxParamA(GetModuleHandleA(nullptr), "HarnessDlg", nullptr, HarnessDlgProc,
                         reinterpret_cast<LPARAM>(data));
}

class AutopilotTest : public testing::Test {
 protected:
  // Placed in SetUp so that a skip keeps the test body from running.
  void SetUp() override { SKIP_WITHOUT_WINDOWS(); }
};

TEST_F(AutopilotTest, DrivesEveryKindOfControlThenPressesOk) {
  Autopilot pilot;
  HarnessData data;
  data.name = "Old";
  // The order carries the test. The echo button is read before and after the check that enables
  // it, and "B.TXT" is selected after the double click on "C.TXT", so the file that OK stores is
  // "B.TXT".
  pilot.Expect("Harness Dialog")
      .ReadText(IDC_HARNESS_NAME)
      .SetText(IDC_HARNESS_NAME, "Docs")
      .ReadEnabled(IDC_HARNESS_ECHO)
      .Check(IDC_HARNESS_ECHOON)
      .ReadEnabled(IDC_HARNESS_ECHO)
      .ReadItems(IDC_HARNESS_COLOUR)
      .Select(IDC_HARNESS_COLOUR, "Blue")
      .ReadText(IDC_HARNESS_CHOSEN)
      .DoubleClick(IDC_HARNESS_FILES, "C.TXT")
      .ReadText(IDC_HARNESS_CHOSEN)
      .Select(IDC_HARNESS_FILES, "B.TXT")
      .ReadText(IDC_HARNESS_CHOSEN)
      .ReadText(IDC_HARNESS_FILES)
      .Check(IDC_HARNESS_MODE2)
      .ReadCheck(IDC_HARNESS_MODE1)
      .Press(IDOK);
  ASSERT_EQ(RunHarnessDialog(&data), IDOK);
  ASSERT_TRUE(pilot.Done());
  EXPECT_EQ(data.name, "Docs");
  EXPECT_TRUE(data.echo);
  EXPECT_EQ(data.colour, "Blue");
  EXPECT_EQ(data.file, "B.TXT");
  EXPECT_EQ(data.mode, 2);

  ASSERT_EQ(pilot.Seen().size(), 1u);
  const SeenWindow& seen = pilot.Seen()[0];
  EXPECT_EQ(seen.caption, "Harness Dialog");
  EXPECT_TRUE(seen.expected);
  // A superset is asked for because the dialog has further buttons, such as the echo button.
  EXPECT_THAT(seen.buttons, testing::IsSupersetOf({IDOK, IDCANCEL, IDC_HARNESS_ASK}));
  // Each choice reached the dialog as a user's would, in order.
  std::vector<std::string> values;
  // The nine Read steps give nine values in the order they were queued; the other steps leave no
  // reading.
  for (const SeenWindow::Reading& reading : seen.readings) values.push_back(reading.value);
  EXPECT_THAT(values, testing::ElementsAre("Old", "disabled", "enabled", "Red\nGreen\nBlue",
                                           "colour Blue", "opened C.TXT", "file B.TXT",
                                           "B.TXT", "unchecked"));
  // This id was read three times, as "colour Blue", "opened C.TXT" and "file B.TXT". Read() gives
  // the latest.
  EXPECT_EQ(seen.Read(IDC_HARNESS_CHOSEN), "file B.TXT");
}

// The same two controls are used twice with different text. If a press were handled late, the
// first reading would be empty or already "second".
TEST_F(AutopilotTest, EachPressTakesEffectBeforeTheNextStep) {
  Autopilot pilot;
  HarnessData data;
  pilot.Expect()
      .Check(IDC_HARNESS_ECHOON)  // enables the echo button
      .SetText(IDC_HARNESS_NAME, "first")
      .Press(IDC_HARNESS_ECHO)
      .ReadText(IDC_HARNESS_SHOWN)
      .SetText(IDC_HARNESS_NAME, "second")
      .Press(IDC_HARNESS_ECHO)
      .ReadText(IDC_HARNESS_SHOWN)
      .Press(IDOK);
  ASSERT_EQ(RunHarnessDialog(&data), IDOK);
  ASSERT_TRUE(pilot.Done());
  const auto& readings = pilot.Seen()[0].readings;
  ASSERT_EQ(readings.size(), 2u);
  EXPECT_EQ(readings[0].value, "first");
  EXPECT_EQ(readings[1].value, "second");
}

// The long name has 12 characters and the limit is 8: typed it ends as "ABCDEFGH", set it stays
// whole. "previous" fills the limit exactly, so typing "new" succeeds only if the old text is
// replaced rather than added to.
TEST_F(AutopilotTest, TypingKeepsTheFieldsLimitAndSettingDoesNot) {
  const std::string longName = "ABCDEFGHIJKL";
  struct Case {
    const char* name;
    std::function<void(WindowSteps&)> enter;
    std::string expected;
  } cases[] = {
      {"typed", [&](WindowSteps& w) { w.Type(IDC_HARNESS_NAME, longName); },
       longName.substr(0, HARNESS_NAME_LIMIT)},
      {"set", [&](WindowSteps& w) { w.SetText(IDC_HARNESS_NAME, longName); }, longName},
      {"typed over old text", [&](WindowSteps& w) { w.Type(IDC_HARNESS_NAME, "new"); }, "new"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Autopilot pilot;
    HarnessData data;
    data.name = "previous";
    // A reference to the step list held by `pilot`, so the case can add its own step between
    // Expect and the final press.
    WindowSteps& steps = pilot.Expect();
    c.enter(steps);
    steps.Press(IDOK);
    ASSERT_EQ(RunHarnessDialog(&data), IDOK);
    EXPECT_TRUE(pilot.Done());
    EXPECT_EQ(data.name, c.expected);
  }
}

TEST_F(AutopilotTest, AMessageBoxFromTheDialogIsMetInTurn) {
  struct Case {
    const char* name;
    std::function<void(WindowSteps&, HarnessData*)> ask;
  } cases[] = {
      {"after a press", [](WindowSteps& w, HarnessData*) { w.Press(IDC_HARNESS_ASK); }},
      // The box's own loop runs while the step is still running.
      {"within a step",
       [](WindowSteps& w, HarnessData* data) {
         // Here the box opens from inside a running step, not from the dialog's handler. The
         // driver must serve the second window while its own step has not yet returned.
         w.Do([data](HWND dialog) {
           data->answer = MessageBoxA(dialog, "Keep the name?", "Harness", MB_YESNO);
         });
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Autopilot pilot;
    HarnessData data;
    data.name = "kept";
    WindowSteps& steps = pilot.Expect("Harness Dialog");
    c.ask(steps, &data);
    // These steps stand behind the one that opens the box and can run only once the box is
    // answered.
    steps.ReadText(IDC_HARNESS_NAME).Press(IDOK);
    // Queued second because the box appears second: windows are matched to expectations in the
    // order they appear.
    pilot.Expect("Harness").Press(IDNO);
    ASSERT_EQ(RunHarnessDialog(&data), IDOK);
    ASSERT_TRUE(pilot.Done());
    EXPECT_EQ(data.answer, IDNO);
    ASSERT_EQ(pilot.Seen().size(), 2u);
    const SeenWindow& box = pilot.Seen()[1];
    EXPECT_EQ(box.caption, "Harness");
    EXPECT_EQ(box.text, "Keep the name?");
    EXPECT_THAT(box.buttons, testing::UnorderedElementsAre(IDYES, IDNO));
    // The dialog's steps went on after the box closed.
    EXPECT_EQ(pilot.Seen()[0].Read(IDC_HARNESS_NAME), "kept");
  }
}

// The call goes through the program's own user interface, and the id it returns must be the id
// that was pressed. The two retry cases show that the answer follows the press and not the style.
TEST_F(AutopilotTest, TheProgramsOwnMessageBoxesAreAnsweredByButtonId) {
  const struct {
    UINT style;
    int press;
  } cases[] = {
      {MB_RETRYCANCEL | MB_ICONEXCLAMATION, IDRETRY},
      {MB_RETRYCANCEL | MB_ICONEXCLAMATION, IDCANCEL},
      {MB_YESNOCANCEL, IDNO},
      {MB_ABORTRETRYIGNORE, IDIGNORE},
      {MB_OK | MB_ICONSTOP, IDOK},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << c.style << " press " << c.press);
    Autopilot pilot;
    pilot.Expect("Dyadex").Press(c.press);
    int answer = GetUserInterface().ShowMessage(nullptr, "Cannot read drive A:", "Dyadex", c.style);
    EXPECT_EQ(answer, c.press);
    ASSERT_TRUE(pilot.Done());
    ASSERT_EQ(pilot.Seen().size(), 1u);
    EXPECT_EQ(pilot.Seen()[0].text, "Cannot read drive A:");
    EXPECT_THAT(pilot.Seen()[0].buttons, testing::Contains(c.press));
  }
}

// A case gives the result the blocked call must return and words that Done() must report. IDCANCEL
// is expected even from a Yes/No box, which has no such button, so the driver has to end that
// window by other means than a press.
TEST_F(AutopilotTest, FaultsAreReportedAndTheWindowClosedWithoutHanging) {
  auto box = [] { return MessageBoxA(nullptr, "Proceed?", "Dyadex", MB_OKCANCEL); };
  auto dialog = [] {
    HarnessData data;
    return static_cast<int>(RunHarnessDialog(&data));
  };
  auto stubborn = [] {
    HarnessData data;
    data.ignoreCancel = true;
    return static_cast<int>(RunHarnessDialog(&data));
  };
  // The numbers in the reports are control ids: 6 is IDYES, 103 is IDC_HARNESS_ECHO and 105 is
  // IDC_HARNESS_COLOUR. If the ids in the header change, these words must change with them.
  struct Case {
    const char* name;
    std::function<void(Autopilot&)> expect;
    std::function<int()> show;  // nullptr: nothing is shown
    int result;
    std::vector<std::string> reported;
  } cases[] = {
      {"no window expected", [](Autopilot&) {}, box, IDCANCEL,
       {"window 1 \"Dyadex\" saying \"Proceed?\": unexpected window"}},
      {"unexpected box without Cancel", [](Autopilot&) {},
       [] { return MessageBoxA(nullptr, "Replace?", "Dyadex", MB_YESNO); }, IDCANCEL,
       {"window 1 \"Dyadex\" saying \"Replace?\": unexpected window"}},
      {"dialog that ignores Cancel", [](Autopilot&) {}, stubborn, IDCANCEL,
       {"\"Harness Dialog\" saying \"&Name:\": unexpected window"}},
      {"other caption", [](Autopilot& p) { p.Expect("Other").Press(IDOK); }, box, IDCANCEL,
       {"unexpected window", "expected window 1 \"Other\": never appeared"}},
      {"button the box lacks", [](Autopilot& p) { p.Expect().Press(IDYES); }, box, IDCANCEL,
       {"control 6: no such control"}},
      {"disabled button", [](Autopilot& p) { p.Expect().Press(IDC_HARNESS_ECHO); }, dialog,
       IDCANCEL, {"control 103: hidden or disabled"}},
      {"missing item",
       [](Autopilot& p) { p.Expect().Select(IDC_HARNESS_COLOUR, "Mauve").Press(IDOK); }, dialog,
       IDCANCEL, {"control 105: no item \"Mauve\"", "closed before all its steps ran"}},
      {"left open",
       [](Autopilot& p) {
         // Short, so that the case ends well inside the four seconds allowed below. No step closes
         // this dialog, so the timeout has to.
         p.SetTimeout(300);
         p.Expect().SetText(IDC_HARNESS_NAME, "x");
       },
       dialog, IDCANCEL, {"still open after 300 ms"}},
      {"steps after the close",
       [](Autopilot& p) { p.Expect().Press(IDOK).ReadText(IDC_HARNESS_NAME); }, dialog, IDOK,
       {"closed before all its steps ran"}},
      {"never shown", [](Autopilot& p) { p.Expect("Harness").Press(IDOK); }, nullptr, 0,
       {"expected window 1 \"Harness\": never appeared"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Autopilot pilot;
    c.expect(pilot);
    DWORD start = GetTickCount();
    if (c.show) {
      EXPECT_EQ(c.show(), c.result);
    }
    // Unsigned subtraction gives the right span even when the tick count wraps round between the
    // two readings.
    EXPECT_LT(GetTickCount() - start, 4000u);
    testing::AssertionResult done = pilot.Done();
    ASSERT_FALSE(done);
    for (const std::string& words : c.reported)
      EXPECT_THAT(done.message(), testing::HasSubstr(words));
  }
}

}  // namespace
