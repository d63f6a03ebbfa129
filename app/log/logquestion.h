// The two questions about a log file ("LogError" and "QueryLogFile") have
// one form: the file's path, three answers as radio buttons, OK and Help.
// Each dialog's file describes its own; this runs them.
#pragma once
#include <windows.h>

#include "core/results.h"

struct LogQuestion {
  const char* Template;
  int PathId;
  struct Choice {
    int Button;
    Result Answer;
  } Choices[3];  // in the order of their button ids
  int Initial;   // the button checked at opening
  int HelpButton;
  int HelpContext;
  bool EscapeAnswers;  // Escape gives EscapeAnswer; else it is ignored
  Result EscapeAnswer;
  Result Unshown;  // the answer when the dialog cannot be shown
};

// Asks `question` about the file `path` (shown in upper case, shortened to
// its field) and gives the answer.
Result AskLogQuestion(HWND owner, const LogQuestion& question,
                      const char* path);

INT_PTR CALLBACK LOGQUESTIONDLGPROC(HWND dialog, UINT message, WPARAM wParam,
                                    LPARAM lParam);
