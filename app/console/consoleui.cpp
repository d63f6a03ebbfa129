/*
 * Carries the run's messages and questions to text streams. A message takes two steps: ShowMessage
 * stores it in pending_ and returns its answer at once, then the event logger hook supplies the
 * number with which it is printed. Code that prints something else calls FlushMessage first, so
 * that a message whose number never came still appears in its place, and EndProgress, so that no
 * text runs on from a percentage. Confirmations go through Answer, which decides by mode_ and then
 * by terminal_; questions left without an answer gather in unanswered_, which ReconcileStarting
 * checks.
 */
#include "console/consoleui.h"

#include <cctype>
#include <cstring>
#include <iterator>

#include "console/report.h"
#include "core/eventlog.h"
#include "core/tasks.h"
#include "log/logfile.h"
#include "scan/filerecords.h"
#include "scan/runstate.h"
#include "scan/status.h"
#include "scan/subdirs.h"
#include "script/scriptfile.h"

namespace {

constexpr char kTerminalBreak[] = "\n    ";

// The hooks below are plain functions with no object passed to them, so they reach the interface
// through this pointer. The object must stay alive until InstallConsoleUserInterface is called
// with nullptr or another one.
ConsoleUserInterface* installed = nullptr;

// Every event still reaches the log writer; a shown message's number is
// taken first, so the message is printed with it before anything the
// writer itself may show.
Result ConsoleEventLogger(HWND owner, int event, LogArgument arg1,
                          LogArgument arg2, LogArgument arg3) {
  if (event == EventMessage && installed != nullptr)
    installed->MessageNumbered(static_cast<int>(arg1));
  return LogEvent(owner, event, arg1, arg2, arg3);
}

// The log writer's questions, answered as the program answers them when
// no dialog is there: the run stops rather than write its log elsewhere.
Result LogErrorByDefault(HWND, const char* path) {
  if (installed != nullptr)
    installed->AnsweredByDefault(
        std::string("The log file ") + path + " cannot be written", "Stop");
  return ResultCancel;
}
Result QueryLogFileByDefault(HWND, const char* path) {
  if (installed != nullptr)
    installed->AnsweredByDefault(
        std::string("The file ") + path + " is not a log file",
        "Turn logging off");
  return ResultNoLogging;
}
int LogSetupByDefault(HWND) {
  if (installed != nullptr)
    installed->AnsweredByDefault("The script's log file is to be replaced",
                                 "Cancel: logging off");
  return 0;
}

}  // namespace

void InstallConsoleUserInterface(ConsoleUserInterface* ui) {
  installed = ui;
  SetUserInterface(ui);
  SetEventLogger(ui != nullptr ? ConsoleEventLogger : nullptr);
  SetLogFileCheck(ui != nullptr ? CheckLogFile : nullptr);
  SetLogFileQuestions(ui != nullptr ? LogErrorByDefault : nullptr,
                      ui != nullptr ? QueryLogFileByDefault : nullptr);
  SetLogSetupDialog(ui != nullptr ? LogSetupByDefault : nullptr);
}

// A "\r" alone makes the break and "\n" is dropped, so "a\r\nb" with " " gives "a b", not two
// breaks. A null text gives an empty line.
std::string OneLine(const char* text, const char* breakWith) {
  std::string line;
  for (const char* p = text; p != nullptr && *p != '\0'; ++p) {
    if (*p == '\r') {
      line += breakWith;
    } else if (*p != '\n') {
      line += *p;
    }
  }
  return line;
}

int DefaultMessageAnswer(UINT style, bool* question, bool* retryRefused) {
  // Each array lists its buttons in the order the box shows them, because the default button is
  // found by position; another order would change the answers.
  static constexpr int kOk[] = {IDOK};
  static constexpr int kOkCancel[] = {IDOK, IDCANCEL};
  static constexpr int kAbortRetryIgnore[] = {IDABORT, IDRETRY, IDIGNORE};
  static constexpr int kYesNoCancel[] = {IDYES, IDNO, IDCANCEL};
  static constexpr int kYesNo[] = {IDYES, IDNO};
  static constexpr int kRetryCancel[] = {IDRETRY, IDCANCEL};
  struct Buttons {
    const int* ids;
    std::size_t count;
  };
  Buttons buttons{kOk, std::size(kOk)};
  switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL: buttons = {kOkCancel, std::size(kOkCancel)}; break;
    case MB_ABORTRETRYIGNORE:
      buttons = {kAbortRetryIgnore, std::size(kAbortRetryIgnore)};
      break;
    case MB_YESNOCANCEL: buttons = {kYesNoCancel, std::size(kYesNoCancel)}; break;
    case MB_YESNO: buttons = {kYesNo, std::size(kYesNo)}; break;
    case MB_RETRYCANCEL: buttons = {kRetryCancel, std::size(kRetryCancel)}; break;
    default: break;
  }
  *question = buttons.count > 1;
  std::size_t index = 0;
  switch (style & MB_DEFMASK) {
    case MB_DEFBUTTON2: index = 1; break;
    case MB_DEFBUTTON3: index = 2; break;
    default: break;
  }
  // A default beyond the last button falls back to the first: MB_OK with MB_DEFBUTTON2 gives index
  // 1 against a count of 1, so the answer is IDOK.
  if (index >= buttons.count) index = 0;
  *retryRefused = buttons.ids[index] == IDRETRY;
  if (!*retryRefused) return buttons.ids[index];
  // Nobody can cure the fault: take the button that gives up instead.
  for (std::size_t i = 0; i < buttons.count; ++i) {
    // MB_RETRYCANCEL with its first button as default ends here with IDCANCEL, MB_ABORTRETRYIGNORE
    // with MB_DEFBUTTON2 with IDABORT. Both sets that hold Retry also hold one of these, so the
    // loop finds a way out.
    if (buttons.ids[i] == IDCANCEL || buttons.ids[i] == IDABORT)
      return buttons.ids[i];
  }
  return IDCANCEL;
}

const char* MessageAnswerName(int answer) {
  switch (answer) {
    case IDOK: return "OK";
    case IDCANCEL: return "Cancel";
    case IDABORT: return "Abort";
    case IDRETRY: return "Retry";
    case IDIGNORE: return "Ignore";
    case IDYES: return "Yes";
    case IDNO: return "No";
    default: return "none";
  }
}

ConsoleUserInterface::ConsoleUserInterface(AnswerMode mode, bool terminal,
                                           bool progress, std::FILE* out,
                                           std::FILE* err)
    : mode_(mode), terminal_(terminal), progress_(progress), out_(out),
      err_(err) {}

int ConsoleUserInterface::ShowMessage(HWND, const char* text, const char*,
                                      UINT style) {
  // pending_ holds one message; an earlier one still waiting must be printed before it is
  // overwritten, or it would be lost.
  FlushMessage();
  bool question = false;
  bool retryRefused = false;
  const int answer = DefaultMessageAnswer(style, &question, &retryRefused);
  pending_.waiting = true;
  pending_.text = OneLine(text, kTerminalBreak);
  pending_.answer = answer;
  pending_.question = question;
  pending_.retryRefused = retryRefused;
  return answer;
}

void ConsoleUserInterface::PrintMessage(const std::string& number) {
  // Cleared so that a later number or flush does not print the same message again.
  pending_.waiting = false;
  EndProgress();
  std::fprintf(out_, "Message%s%s: %s\n", number.empty() ? "" : " ",
               number.c_str(), pending_.text.c_str());
  if (pending_.question) {
    const char* answer = MessageAnswerName(pending_.answer);
    if (pending_.retryRefused) {
      std::fprintf(out_,
                   "  (answered %s: its default, Retry, would only repeat "
                   "the failure with nobody there to cure it)\n",
                   answer);
    } else {
      std::fprintf(out_, "  (answered %s, its default)\n", answer);
    }
    // Remembered by number when there is one, as in "message 129: Cancel", otherwise by its text.
    // A box with a single button decided nothing and is not listed.
    defaults_.push_back(
        (number.empty() ? pending_.text : "message " + number) + ": " +
        answer);
  }
  std::fflush(out_);
}

void ConsoleUserInterface::MessageNumbered(int number) {
  // A number that arrives with no message waiting is ignored, so the event may also come from
  // elsewhere.
  if (pending_.waiting) PrintMessage(std::to_string(number));
}

void ConsoleUserInterface::FlushMessage() {
  if (pending_.waiting) PrintMessage("");
}

void ConsoleUserInterface::AnsweredByDefault(const std::string& question,
                                             const std::string& answer) {
  FlushMessage();
  EndProgress();
  std::fprintf(out_, "Question: %s\n  (answered %s, its default)\n",
               question.c_str(), answer.c_str());
  std::fflush(out_);
  defaults_.push_back(question + ": " + answer);
}

char ConsoleUserInterface::AskTerminal(const std::string& question,
                                       const char* choices,
                                       const char* keys) {
  // On the console even when the report goes to a file.
  std::FILE* asked = progress_ ? err_ : out_;
  for (;;) {
    EndProgress();
    std::fprintf(asked, "%s?\n  %s: ", question.c_str(), choices);
    std::fflush(asked);
    std::string line;
    for (int c; (c = std::fgetc(stdin)) != '\n';) {
      if (c == EOF) {
        // Input that ends after some characters still counts as a line, so "y" without a line end
        // is accepted. If that text is no valid key, the next round reads the end again and
        // returns 0.
        if (line.empty()) return 0;
        break;
      }
      line += static_cast<char>(c);
    }
    // The first character after blanks decides and the rest is ignored: "  yes" gives 'Y'. The
    // cast to unsigned char is needed because toupper is undefined for negative values other than
    // EOF.
    const std::size_t first = line.find_first_not_of(" \t");
    const char key =
        first == std::string::npos
            ? '\0'
            : static_cast<char>(
                  std::toupper(static_cast<unsigned char>(line[first])));
    // The test for '\0' must stay: strchr also finds the terminating zero of `keys`, so a blank
    // line would otherwise pass as an answer.
    if (key == '\0' || std::strchr(keys, key) == nullptr) continue;
    // Asked on err_, the question would be missing from out_, so it is repeated there with its
    // answer.
    if (asked != out_)
      std::fprintf(out_, "Question: %s\n  (answered %c on the terminal)\n",
                   question.c_str(), key);
    return key;
  }
}

Result ConsoleUserInterface::Answer(const std::string& question) {
  FlushMessage();
  EndProgress();
  // The switch comes before the terminal: with /yes or /no nothing is asked even when somebody is
  // there.
  switch (mode_) {
    case AnswerMode::AllYes:
      std::fprintf(out_, "Question: %s\n  (answered Yes: /yes)\n",
                   question.c_str());
      return ResultYes;
    case AnswerMode::AllNo:
      std::fprintf(out_, "Question: %s\n  (answered No: /no)\n",
                   question.c_str());
      return ResultNo;
    case AnswerMode::Ask:
      break;
  }
  if (!terminal_) {
    // Yes for now, so the preview goes on and shows what would be done;
    // ReconcileStarting stops the run before anything is written.
    std::fprintf(out_, "Question: %s\n  (nobody to answer it)\n",
                 question.c_str());
    unanswered_.push_back(question);
    return ResultYes;
  }
  switch (AskTerminal(question, "[Y]es, Yes to [A]ll, [N]o, [C]ancel",
                      "YANC")) {
    case 'Y': return ResultYes;
    // Nothing is remembered here: mode_ stays Ask, so a later call to Answer would ask again.
    case 'A': return ResultYesToAll;
    case 'N': return ResultNo;
    default: return ResultCancel;  // Cancel, or the input ended
  }
}

Result ConsoleUserInterface::ConfirmUpdateFile(HWND, TaskRecord* task,
                                               SubDirRecord* subDir,
                                               FileRecord* file) {
  // Builds "status: path (task)" without a question mark, since AskTerminal adds one and the
  // printed forms need none.
  std::string question = FileStatusText(file, 0);
  question += ": ";
  question += ReportPath(subDir, FileFullName(file, 0));
  if (task != nullptr) {
    question += " (";
    question += task->TaskName;
    question += ")";
  }
  return Answer(question);
}

Result ConsoleUserInterface::ConfirmCreateSubDir(HWND, const char* path) {
  return Answer(std::string("Create sub-directory ") + path);
}

Result ConsoleUserInterface::AskDriveSpace(HWND owner) {
  FlushMessage();
  EndProgress();
  std::fprintf(out_, "Drive space is short:\n");
  const Result table = WriteSpaceTable(owner, out_);
  // Other results of the table do not stop the question; a fatal one goes straight back to the
  // caller.
  if (table == ResultFatal) return table;
  // A preview shows the figures with OK alone: nothing to decide.
  if (ReconcileMode != ReconcileRunMode) return ResultOk;
  const char kQuestion[] =
      "Continue without what does not fit, or stop after the preview";
  switch (mode_) {
    case AnswerMode::AllYes:
      std::fprintf(out_, "Question: %s\n  (answered Continue: /yes)\n",
                   kQuestion);
      return ResultOk;
    case AnswerMode::AllNo:
      std::fprintf(out_, "Question: %s\n  (answered Stop: /no)\n", kQuestion);
      return ResultStop;
    case AnswerMode::Ask:
      break;
  }
  if (!terminal_) {
    std::fprintf(out_, "Question: %s\n  (nobody to answer it)\n", kQuestion);
    // As in Answer, the run goes on for now, and the entry in unanswered_ makes ReconcileStarting
    // cancel it.
    unanswered_.push_back(kQuestion);
    return ResultOk;
  }
  const char key = AskTerminal(kQuestion, "[C]ontinue, [S]top", "CS");
  // The end of input gives 0, which counts as Stop, so a closed terminal never means Continue.
  return key == 'C' ? ResultOk : ResultStop;
}

void ConsoleUserInterface::AddProgressBlocks(HWND, std::uint64_t blocks) {
  // Calls add up; neither the total nor the count is set back in this class.
  progressTotal_ += static_cast<std::int64_t>(blocks);
}

void ConsoleUserInterface::StepProgress(HWND) {
  // Counted even when nothing is shown, so the count does not depend on where the output goes.
  ++progressCount_;
  if (!progress_) return;
  const int percentage = ProgressPercentage(progressCount_, progressTotal_);
  // Steps that leave the whole percentage unchanged write nothing. The "\r" below returns to the
  // start of the line, and the fixed width overwrites the earlier figure.
  if (percentage == progressShown_) return;
  progressShown_ = percentage;
  std::fprintf(err_, "\r%3d%%", percentage);
  std::fflush(err_);
}

void ConsoleUserInterface::EndProgress() {
  // A progressShown_ below zero means that no percentage line is open, so repeated calls add no
  // empty lines. Setting it back to -1 also makes the next step print its figure again, on a new
  // line.
  if (progressShown_ < 0) return;
  progressShown_ = -1;
  std::fprintf(err_, "\n");
  std::fflush(err_);
}

Result ConsoleUserInterface::ReconcileStarting(HWND) {
  FlushMessage();
  // One unanswered question is enough to cancel: its Yes was assumed for the preview and must not
  // lead to writing.
  return unanswered_.empty() ? ResultOk : ResultCancel;
}
