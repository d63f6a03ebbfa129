// dyadexc: the console runner. Opens a script as the program's command
// line does and previews or reconciles it through the same run, with the
// console as the user interface; see ConsoleUsageText for the switches and
// exit codes.
#include <windows.h>

#include <cstdio>
#include <string>

#include "console/consoleui.h"
#include "console/options.h"
#include "console/report.h"
#include "core/eventlog.h"
#include "core/results.h"
#include "core/tasks.h"
#include "core/userinterface.h"
#include "log/logfile.h"
#include "reconcile/copy.h"
#include "reconcile/run.h"
#include "resources/resource.h"
#include "scan/runstate.h"
#include "scan/space.h"
#include "scan/status.h"
#include "script/scriptcmds.h"
#include "script/scriptfile.h"
#include "services/datetime.h"
#include "services/messages.h"
#include "settings/settings.h"

namespace {

bool IsConsole(DWORD which) {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

BOOL WINAPI OnControlKey(DWORD key) {
  if (key != CTRL_C_EVENT && key != CTRL_BREAK_EVENT) return FALSE;
  // The passes poll it: the preview stops, the reconcile pass copies
  // nothing more and marks what was left.
  CancelRequested = true;
  return TRUE;
}

// Gives the program's start-up state: paths, the default task, the date
// order, the copy buffer and the first task. False after a fatal fault.
bool StartUp() {
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  SetProgramPaths();
  if (IniReadTaskDefaults(nullptr) != ResultOk) return false;
  ReadIntlSettings();
  if (AllocateCopyBuffer(nullptr) != ResultOk) return false;
  return CreateRootTask(nullptr) == ResultOk;
}

void ShutDown() {
  DeleteTasksBelowRoot(nullptr);
  if (RootTask != 0) DeleteRootTask(nullptr);
  DeleteDefaultTask(nullptr);
  DeleteAllSpace(nullptr);
  FreeCopyBuffer();
}

void WriteSummary(std::FILE* out, Result result, const RunTally& tally,
                  const ConsoleUserInterface& ui) {
  const bool reconcile = ReconcileMode == ReconcileRunMode;
  std::fprintf(out, "Summary: ");
  if (!ui.Unanswered().empty()) {
    std::fprintf(out,
                 "stopped after the preview: %zu question(s) needed an "
                 "answer (give /yes or /no, or run it on a terminal); ",
                 ui.Unanswered().size());
  } else if (result == ResultOk && RunHasNothingToDo()) {
    std::fprintf(out, "nothing to do; ");
  } else if (reconcile && RunOutcome == RunReconciled) {
    std::fprintf(out, "%lu file(s) copied or updated, %lu sub-directory(s) "
                      "created; ",
                 static_cast<unsigned long>(tally.filesDone),
                 static_cast<unsigned long>(tally.subDirsCreated));
  } else {
    std::fprintf(out, "%lu file(s) to copy or update, %lu sub-directory(s) "
                      "to create; ",
                 static_cast<unsigned long>(AllTaskCounts[CountCopied]),
                 static_cast<unsigned long>(SubDirsToCreate));
  }
  std::fprintf(out, "%lu file(s) and %lu sub-directory(s) failed. %s\n",
               static_cast<unsigned long>(tally.filesFailed),
               static_cast<unsigned long>(tally.subDirsFailed),
               LoadText(IDS_RUN_NONE + RunOutcome));
}

int ExitCodeOf(Result result, const RunTally& tally,
               const ConsoleUserInterface& ui) {
  if (result == ResultCancel || CancelRequested || !ui.Unanswered().empty())
    return ExitCancelled;
  if (result != ResultOk) return ExitSomeFailed;
  if (tally.filesFailed != 0 || tally.subDirsFailed != 0)
    return ExitSomeFailed;
  return ExitDone;
}

int Run(const ConsoleOptions& options) {
  std::FILE* plan = nullptr;
  if (!options.reportFile.empty()) {
    plan = std::fopen(options.reportFile.c_str(), "wb");
    if (plan == nullptr) {
      std::fprintf(stderr, "dyadexc: cannot write the report file %s\n",
                   options.reportFile.c_str());
      return ExitUsage;
    }
  }

  ConsoleUserInterface ui(options.answers, IsConsole(STD_INPUT_HANDLE),
                          IsConsole(STD_ERROR_HANDLE), stdout, stderr);
  InstallConsoleUserInterface(&ui);
  SetConsoleCtrlHandler(OnControlKey, TRUE);

  int exitCode = ExitSomeFailed;
  if (StartUp()) {
    // The same opening as the program's command line: one word, quoted.
    const std::string line = "\"" + options.script + "\"";
    const Result opened = OpenCommandLineScript(nullptr, line.c_str());
    ui.FlushMessage();
    if (opened != ResultOk) {
      std::fprintf(stdout, "dyadexc: the script %s was not opened (%s)\n",
                   options.script.c_str(),
                   ResultName(opened) ? ResultName(opened) : "refused");
      exitCode = opened == ResultFatal ? ExitSomeFailed : ExitScriptRefused;
    } else {
      const Result result = RunWithoutWindow(
          nullptr, options.preview ? PreviewMode : ReconcileRunMode, ui);
      ui.FlushMessage();
      ui.EndProgress();
      RunTally tally;
      if (result != ResultFatal && WriteTaskReport(nullptr, stdout) == ResultOk &&
          TallyRun(nullptr, &tally) == ResultOk) {
        std::fprintf(stdout, "Drive space:\n");
        WriteSpaceTable(nullptr, stdout);
        if (plan != nullptr) WritePlanLines(nullptr, plan);
        for (const std::string& answered : ui.Defaults())
          std::fprintf(stdout, "Answered by default: %s\n", answered.c_str());
        for (const std::string& question : ui.Unanswered())
          std::fprintf(stdout, "Not answered: %s\n", question.c_str());
        WriteSummary(stdout, result, tally, ui);
        exitCode = ExitCodeOf(result, tally, ui);
      }
    }
  }
  if (plan != nullptr) std::fclose(plan);
  ui.FlushMessage();
  std::fflush(stdout);
  ShutDown();
  InstallConsoleUserInterface(nullptr);
  return exitCode;
}

}  // namespace

int main(int argc, char** argv) {
  const ConsoleOptions options =
      ParseConsoleArguments(argc - 1, argv + 1);
  if (options.help) {
    std::fputs(ConsoleUsageText(), stdout);
    return ExitDone;
  }
  if (!options.error.empty()) {
    std::fprintf(stderr, "dyadexc: %s\nType dyadexc /? for help.\n",
                 options.error.c_str());
    return ExitUsage;
  }
  return Run(options);
}
