#include "log/logquestion.h"

#include <cstring>

#include "services/dialogs.h"
#include "services/help.h"
#include "services/programpaths.h"

namespace {

// What the dialog works on; kept in the window's DWLP_USER.
struct QuestionData {
  const LogQuestion* Question;
  char Path[MAX_PATH];  // upper case
};

// Shows the path in its field, shortened to the field's width in its font.
void ShowPath(HWND dialog, const QuestionData* data) {
  const HWND control = GetDlgItem(dialog, data->Question->PathId);
  if (control == nullptr) return;
  char shown[MAX_PATH];
  std::memcpy(shown, data->Path, sizeof shown);
  FitPathToControl(control, shown);
  // Setting the same text again would repaint the control on every paint.
  char current[MAX_PATH];
  GetWindowTextA(control, current, sizeof current);
  if (std::strcmp(current, shown) != 0) SetWindowTextA(control, shown);
}

void OnInit(HWND dialog, QuestionData* data) {
  SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(data));
  CentreDialog(dialog);
  const LogQuestion& question = *data->Question;
  CheckRadioButton(dialog, question.Choices[0].Button,
                   question.Choices[2].Button, question.Initial);
  ShowPath(dialog, data);
}

// The answer of the radio button checked: the one checked at opening
// until another is chosen.
Result CheckedAnswer(HWND dialog, const LogQuestion& question) {
  for (const LogQuestion::Choice& choice : question.Choices) {
    if (IsDlgButtonChecked(dialog, choice.Button) == BST_CHECKED)
      return choice.Answer;
  }
  for (const LogQuestion::Choice& choice : question.Choices) {
    if (choice.Button == question.Initial) return choice.Answer;
  }
  return question.Unshown;
}

}  // namespace

INT_PTR CALLBACK LOGQUESTIONDLGPROC(HWND dialog, UINT message, WPARAM wParam,
                                    LPARAM lParam) {
  auto* data =
      reinterpret_cast<QuestionData*>(GetWindowLongPtrA(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      OnInit(dialog, reinterpret_cast<QuestionData*>(lParam));
      return TRUE;
    case WM_PAINT:
      // The width the path has may change with the dialog's font.
      if (data != nullptr) ShowPath(dialog, data);
      return FALSE;
    case WM_COMMAND: {
      if (data == nullptr) return FALSE;
      const LogQuestion& question = *data->Question;
      const int id = LOWORD(wParam);
      if (id == IDOK) {
        EndDialog(dialog, CheckedAnswer(dialog, question));
      } else if (id == IDCANCEL) {
        if (question.EscapeAnswers) EndDialog(dialog, question.EscapeAnswer);
      } else if (id == question.HelpButton) {
        ShowHelp(dialog, HelpFile, HelpCommand::Context, question.HelpContext);
      } else {
        return FALSE;
      }
      return TRUE;
    }
  }
  return FALSE;
}

Result AskLogQuestion(HWND owner, const LogQuestion& question,
                      const char* path) {
  QuestionData data{&question, {}};
  if (path != nullptr) {
    const std::size_t length = strnlen(path, sizeof data.Path - 1);
    std::memcpy(data.Path, path, length);
  }
  CharUpperA(data.Path);
  const INT_PTR answer = DialogBoxParamA(
      GetModuleHandleA(nullptr), question.Template, owner, LOGQUESTIONDLGPROC,
      reinterpret_cast<LPARAM>(&data));
  if (answer <= 0) return question.Unshown;
  return static_cast<Result>(answer);
}
