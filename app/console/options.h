// The command line of the console runner:
//   dyadexc [/preview] [/yes | /no] [/report:FILE] script
// Switches start with "/" (or "-") and are matched without regard to case.
#pragma once
#include <string>

// Who answers the confirmations and the drive-space question.
enum class AnswerMode {
  Ask,    // the terminal, when standard input is one; otherwise nobody
  AllYes,
  AllNo,
};

struct ConsoleOptions {
  bool help = false;
  bool preview = false;
  AnswerMode answers = AnswerMode::Ask;
  std::string reportFile;  // empty: no report file
  std::string script;
  // Why the command line was refused; empty when it was accepted.
  std::string error;
};

// Reads the words after the program name. A word that is neither a known
// switch nor the first non-switch word is refused, and so are /yes and /no
// together; /? wins over everything else. Natively a word that begins with
// "/" and names no switch is a Linux path (UnknownSwitchIsHostPath).
ConsoleOptions ParseConsoleArguments(int count, const char* const* words);

// The /? text, exit codes included.
const char* ConsoleUsageText();

// Exit codes of the console runner.
inline constexpr int ExitDone = 0;          // done, or nothing to do
inline constexpr int ExitSomeFailed = 1;    // done, but something failed
inline constexpr int ExitCancelled = 2;     // cancelled, or nobody to ask
inline constexpr int ExitScriptRefused = 3; // script refused, or no task runs
inline constexpr int ExitUsage = 4;         // the command line was refused
