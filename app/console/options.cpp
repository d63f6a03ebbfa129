/*
 * Turns the words of the command line into a ConsoleOptions record in one pass from left to right.
 * Each word is first sorted into script name or switch; /yes and /no are only noted during the
 * pass and settled after it, so their order does not matter. The first error found is the one
 * kept, and parsing goes on behind it because a later /? still has to be seen and clears it.
 */
#include "console/options.h"

#include <cstring>

#include "console/consoleplatform.h"
#include "services/namecase.h"

namespace {

bool IsSwitch(const char* word) { return word[0] == '/' || word[0] == '-'; }

// The switch's name without its lead character matches `name`, any case.
bool SwitchIs(const char* word, const char* name) {
  return CompareNames(word + 1, name) == 0;
}

// sizeof counts the closing zero byte, so the users of this array subtract 1: 8 - 1 = 7 characters
// for "report:".
constexpr char kReportSwitch[] = "report:";

// The switch's name starts with `prefix`, any case.
bool SwitchStarts(const char* word, const char* prefix, std::size_t length) {
  return std::strlen(word + 1) >= length &&
         SamePrefixIgnoringCase(word + 1, prefix, length);
}

// Has to name each switch that the chain in ParseConsoleArguments handles; one left out here could
// be taken for a path before the chain sees it.
bool KnownSwitch(const char* word) {
  for (const char* name : {"?", "help", "preview", "yes", "no"})
    if (SwitchIs(word, name)) return true;
  return SwitchStarts(word, kReportSwitch, sizeof kReportSwitch - 1);
}

}  // namespace

ConsoleOptions ParseConsoleArguments(int count, const char* const* words) {
  ConsoleOptions options;
  bool yes = false;
  bool no = false;
  for (int i = 0; i < count; ++i) {
    const char* word = words[i];
    if (word == nullptr || word[0] == '\0') continue;
    // KnownSwitch is asked before the path test: "/report:/tmp/plan.txt" holds a second slash and
    // would otherwise be taken for a script.
    if (!IsSwitch(word) ||
        (!KnownSwitch(word) && UnknownSwitchIsHostPath(word))) {
      if (!options.script.empty()) {
        if (options.error.empty())
          options.error = std::string("more than one script: ") + word;
        continue;
      }
      options.script = word;
      continue;
    }
    const std::size_t reportLength = sizeof kReportSwitch - 1;
    if (SwitchIs(word, "?") || SwitchIs(word, "help")) {
      options.help = true;
    } else if (SwitchIs(word, "preview")) {
      options.preview = true;
    } else if (SwitchIs(word, "yes")) {
      yes = true;
    } else if (SwitchIs(word, "no")) {
      no = true;
    } else if (SwitchStarts(word, kReportSwitch, reportLength)) {
      // "/report:plan.txt" skips 1 + 7 characters and leaves "plan.txt"; when the switch is
      // repeated, the last one counts.
      options.reportFile = word + 1 + reportLength;
      if (options.reportFile.empty() && options.error.empty())
        options.error = "/report: needs a file name, as in /report:plan.txt";
    } else if (options.error.empty()) {
      options.error = std::string("unknown switch ") + word;
    }
  }
  if (yes && no && options.error.empty())
    options.error = "/yes and /no cannot be given together";
  if (yes) options.answers = AnswerMode::AllYes;
  if (no) options.answers = AnswerMode::AllNo;
  if (options.help) {
    // Help needs no script and excuses any mistake, so the caller sees an accepted command line.
    options.error.clear();
  } else if (options.error.empty() && options.script.empty()) {
    options.error = "no script named";
  }
  return options;
}

// The switches and exit codes are spelled out by hand; a change to KnownSwitch or to the Exit
// constants in options.h has to be repeated in this text.
const char* ConsoleUsageText() {
  return "Previews or reconciles the tasks of a Dyadex script, without a "
         "window.\n"
         "\n"
         "DYADEXC [/preview] [/yes | /no] [/report:file] script\n"
         "\n"
         "  script        the script file (.DYX) to open, as Dyadex opens it\n"
         "  /preview      decide only: nothing is written to either tree\n"
         "  /yes          answer every confirmation and the drive-space\n"
         "                question Yes\n"
         "  /no           answer them all No\n"
         "  /report:file  also write one tab-separated line per planned\n"
         "                action: task, path, direction, status, size\n"
         "  /?            show this help\n"
         "\n"
         "Without /yes or /no the questions are asked on the terminal. With\n"
         "no terminal to ask on, a run that would have to ask stops after\n"
         "its preview, before the reconcile pass writes anything, with exit\n"
         "code 2. Messages are printed with their number; one that asks a\n"
         "question takes its default answer, and the report says so.\n"
         "\n"
         "Exit codes:\n"
         "  0  done, or nothing to do\n"
         "  1  done, but some file or sub-directory failed, a task could not\n"
         "     run while others did, the log was not written whole, or the\n"
         "     run ended at a disk error\n"
         "  2  cancelled (Ctrl+C, or a question answered Cancel), or a\n"
         "     question that nobody was there to answer\n"
         "  3  the script could not be opened, read or accepted, or it\n"
         "     leaves no task that can run\n"
         "  4  usage: an unknown switch, no script, or a report file that\n"
         "     cannot be written or is the script\n";
}
