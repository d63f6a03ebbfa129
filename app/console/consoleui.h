// The console runner's side of the user-interface seam: messages are
// printed with their string number and take their default answer; the
// confirmations and the drive-space question are answered by the command
// line's switch, asked on the terminal, or, with nobody to ask, noted and
// answered Yes for now so that the preview shows the whole plan (the run
// then stops before its reconcile pass). Progress goes to standard error
// when that is a terminal.
#pragma once
#include "core/platform.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "console/options.h"
#include "core/userinterface.h"
#include "reconcile/run.h"

class ConsoleUserInterface final : public UserInterface, public RunSteps {
 public:
  // `terminal`: standard input is a terminal the questions may be asked
  // on; `progress`: percentages may be written to `err`.
  ConsoleUserInterface(AnswerMode mode, bool terminal, bool progress,
                       std::FILE* out, std::FILE* err);

  int ShowMessage(HWND owner, const char* text, const char* caption,
                  UINT style) override;
  Result ConfirmUpdateFile(HWND owner, TaskRecord* task, SubDirRecord* subDir,
                           FileRecord* file) override;
  Result ConfirmCreateSubDir(HWND owner, const char* path) override;
  Result AskDriveSpace(HWND owner) override;
  void AddProgressBlocks(HWND owner, std::uint64_t blocks) override;
  void StepProgress(HWND owner) override;

  // RunSteps: the reconcile pass does not start while a question went
  // unanswered (ResultCancel).
  Result ReconcileStarting(HWND owner) override;

  // The number of the message just shown, as the message routine offers it
  // to the log: prints the message with it.
  void MessageNumbered(int number);
  // Prints a message still waiting for its number, without one.
  void FlushMessage();
  // Ends the progress line on standard error.
  void EndProgress();

  // A question asked by someone other than the seam (the log writer's),
  // answered without asking: printed and remembered like a message's.
  void AnsweredByDefault(const std::string& question,
                         const std::string& answer);

  // The questions nobody could answer; the messages and questions that
  // took their default answer.
  const std::vector<std::string>& Unanswered() const { return unanswered_; }
  const std::vector<std::string>& Defaults() const { return defaults_; }

 private:
  // The answer to a confirmation, by the switch, the terminal or nobody.
  // `question` names what is asked.
  Result Answer(const std::string& question);
  // Asks `question` on the terminal, offering `choices`, until a line
  // starts with one of `keys` (upper case); 0 at the end of input.
  char AskTerminal(const std::string& question, const char* choices,
                   const char* keys);

  AnswerMode mode_;
  bool terminal_;
  bool progress_;
  std::FILE* out_;
  std::FILE* err_;

  struct PendingMessage {
    bool waiting = false;
    std::string text;
    int answer = 0;
    bool question = false;
    bool retryRefused = false;
  } pending_;

  // Prints the waiting message, "Message <number>: " first when known.
  void PrintMessage(const std::string& number);

  std::int64_t progressTotal_ = 0;
  std::int64_t progressCount_ = 0;
  int progressShown_ = -1;

  std::vector<std::string> unanswered_;
  std::vector<std::string> defaults_;
};

// Makes `ui` the user interface of the logic, with the log writer behind
// its message numbering and the log writer's questions (LogError,
// QueryLogFile, the log setup a script may ask for) answered as they are
// when no dialog is there: Stop, Turn logging off, Cancel. nullptr puts
// back what was there before the program installed anything. Not owned.
void InstallConsoleUserInterface(ConsoleUserInterface* ui);

// The default button of a message box style (MB_OK ... MB_RETRYCANCEL with
// MB_DEFBUTTON1 to 3), except that Retry is never the answer: with nobody
// to cure the fault, Retry would repeat it for ever, so the other way out
// is taken (Cancel, or Abort) and *retryRefused is set. *question is set
// when the box has more than one button.
int DefaultMessageAnswer(UINT style, bool* question, bool* retryRefused);

// The name of a message box answer ("OK", "Yes", ...).
const char* MessageAnswerName(int answer);

// One line of text: each "\r" of a string-table text becomes `breakWith`.
std::string OneLine(const char* text, const char* breakWith);
