// dyadexc: the console runner. Opens a script as the program's command
// line does and previews or reconciles it through the same run, with the
// console as the user interface; see ConsoleUsageText for the switches and
// exit codes.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/consoleplatform.h"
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
#include "scan/recordcodes.h"
#include "scan/runstate.h"
#include "scan/space.h"
#include "scan/status.h"
#include "scan/subdirs.h"
#include "script/commandline.h"
#include "script/scriptfile.h"
#include "services/datetime.h"
#include "services/filedetails.h"
#include "services/filesystem.h"
#include "services/messages.h"
#include "services/namecase.h"
#include "services/paths.h"
#include "services/profile.h"
#include "settings/settings.h"

namespace {

// Gives the program's start-up state: paths, the default task, the date
// order, the copy buffer and the first task. False after a fatal fault.
// The step that failed is named, so that a run that never started is not
// taken for one that did nothing.
bool StartUp() {
  QuietPlatformErrors();
  SetProgramPaths();
  InstallTaskTrees();
  const char* failed = nullptr;
  if (IniReadTaskDefaults(nullptr) != ResultOk) {
    failed = "the task defaults of the settings file";
  } else {
    ReadIntlSettings();
    if (AllocateCopyBuffer(nullptr) != ResultOk) {
      failed = "the copy buffer";
    } else if (CreateRootTask(nullptr) != ResultOk) {
      failed = "the first task";
    }
  }
  if (failed == nullptr) return true;
  std::fprintf(stdout, "dyadexc: the program could not start: %s\n", failed);
  return false;
}

// Whether two paths name one file: the same entry on disk, or (for one
// not made yet) the same full path, without regard to case.
bool SameFile(const std::string& a, const std::string& b) {
  EntryIdentity first, second;
  if (ReadEntryIdentity(a.c_str(), &first) &&
      ReadEntryIdentity(b.c_str(), &second))
    return first == second;
  char fullA[MAX_PATH], fullB[MAX_PATH];
  return MakeFullPathName(a.c_str(), fullA, sizeof fullA, nullptr) &&
         MakeFullPathName(b.c_str(), fullB, sizeof fullB, nullptr) &&
         CompareNames(fullA, fullB) == 0;
}

// The report is written to a file of its own beside its destination and
// takes the destination's name only when the run has ended, so that a run
// that stops early leaves an earlier report as it was.
class ReportFile {
 public:
  ~ReportFile() {
    if (file_ != nullptr) std::fclose(file_);
    if (!temporary_.empty()) RemoveFile(temporary_.c_str());
  }
  bool Open(const std::string& destination) {
    char full[MAX_PATH];
    std::size_t name = 0;
    if (!MakeFullPathName(destination.c_str(), full, sizeof full, &name) ||
        full[name] == '\0')
      return false;
    destination_ = full;
    full[name] = '\0';
    char temporary[MAX_PATH], host[MAX_PATH];
    if (!MakeTemporaryFile(full, "dxr", temporary, sizeof temporary))
      return false;
    temporary_ = temporary;
    if (!MakeHostPath(temporary, host, sizeof host)) return false;
    file_ = std::fopen(host, "wb");
    return file_ != nullptr;
  }
  std::FILE* File() const { return file_; }
  // Gives the report its name; false when it cannot be written or moved.
  bool Finish() {
    const bool written = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!written ||
        !MoveClosedFile(temporary_.c_str(), destination_.c_str(), true))
      return false;
    temporary_.clear();
    return true;
  }

 private:
  std::FILE* file_ = nullptr;
  std::string temporary_;
  std::string destination_;
};

// Why a task of the script did not run, or "" when it ran (or was left out
// by the user).
std::string NotRunReason(const TaskRecord& task, const SubDirRecord* base) {
  if (task.TaskDisabled) {
    if (task.ScriptRefusal == 0) return {};
    // A base directory's message names its number, or its drive when the
    // drive is not there; a mask set's, its kind (every include mask was
    // refused).
    char number[8];
    std::snprintf(number, sizeof number, "%u", task.ScriptRefusalDir);
    if (task.ScriptRefusal == IDS_ERR_NO_DRIVE)
      std::snprintf(number, sizeof number, "%c",
                    'A' + DriveNumber(TaskBaseDir(&task,
                                                  task.ScriptRefusalDir - 1),
                                      0));
    const char* named =
        task.ScriptRefusalDir != 0 ? number : LoadText(IDS_MASK_KIND_INCLUDE);
    char text[512];
    FillMessageText(text, sizeof text, LoadText(task.ScriptRefusal), named, "");
    return text;
  }
  if (base == nullptr) return {};
  const std::uint8_t error = base->SubDirError[0];
  if (error == SubDirErrorNoBaseDirs || error == SubDirErrorBasesOverlap)
    return SubDirStatusText(base, 0);
  return {};
}

struct TaskTally {
  int tasks = 0;
  int runnable = 0;  // enabled when the script was opened
  int notRun = 0;    // refused by the script or by the run
};

// Counts the tasks and names on `out` (unless null) every one that did not
// run and why. ResultOk or ResultFatal.
Result ReportTasksNotRun(std::FILE* out, TaskTally* tally) {
  const auto count = [&](TaskRecord& task, MemHandle) {
    SubDirRecord* base = nullptr;
    if (task.BaseSubDir != 0 &&
        LockGlobalMemory(nullptr, "ReportTasksNotRun (2)", task.BaseSubDir,
                         &base) != ResultOk)
      return ResultFatal;
    ++tally->tasks;
    if (!task.TaskDisabled) ++tally->runnable;
    const std::string reason = NotRunReason(task, base);
    if (!reason.empty()) {
      ++tally->notRun;
      if (out != nullptr)
        std::fprintf(out, "Task \"%s\" was not run: %s\n", task.TaskName,
                     OneLine(reason.c_str(), " ").c_str());
    }
    if (base != nullptr &&
        UnlockGlobalMemory(nullptr, "ReportTasksNotRun (3)",
                           task.BaseSubDir) != ResultOk)
      return ResultFatal;
    return ResultOk;
  };
  return WalkRecordList(nullptr, "ReportTasksNotRun (1)",
                        "ReportTasksNotRun (4)", RootTask,
                        &TaskRecord::NextTask, count);
}

// A task with a base directory on a drive that is not there cannot run: it
// is refused before the run, as a script's wrong value is (message 129
// once, the task named among those not run), so that a script that leaves
// no task that can run is refused as a whole.
Result RefuseTasksOnMissingDrives() {
  const int current = GetCurrentDrive();
  const auto refuse = [current](TaskRecord& task, MemHandle) {
    if (task.TaskDisabled) return ResultOk;
    for (int side = 0; side < 2; ++side) {
      const int drive = DriveNumber(TaskBaseDir(&task, side), 1);
      if (TestDrive(nullptr, drive, current) == ResultOk) continue;
      task.TaskDisabled = 1;
      task.ScriptRefusal = IDS_ERR_NO_DRIVE;
      task.ScriptRefusalDir = static_cast<std::uint16_t>(side + 1);
      break;
    }
    return ResultOk;
  };
  return WalkRecordList(nullptr, "RefuseTasksOnMissingDrives (1)",
                        "RefuseTasksOnMissingDrives (2)", RootTask,
                        &TaskRecord::NextTask, refuse);
}

// Also runs after a StartUp that failed halfway, hence the test for a root task. The tasks below
// the root go before the root itself.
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
  // Unanswered questions come first, because such a run would otherwise read like an ordinary
  // preview with only its planned counts.
  if (!ui.Unanswered().empty()) {
    std::fprintf(out,
                 "stopped after the preview: %zu question(s) needed an "
                 "answer (give /yes or /no, or run it on a terminal); ",
                 ui.Unanswered().size());
  } else if (result == ResultOk && RunHasNothingToDo()) {
    std::fprintf(out, "nothing to do; ");
  } else if (reconcile && RunOutcome == RunReconciled) {
    // After a completed reconcile pass the figures come from the tally of what the records say was
    // done; the branch below uses the planned counters.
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
  // The closing text is found by adding RunOutcome to IDS_RUN_NONE, so those strings must keep
  // consecutive numbers in the order of the outcomes.
  std::fprintf(out, "%lu file(s) and %lu sub-directory(s) failed. %s\n",
               static_cast<unsigned long>(tally.filesFailed),
               static_cast<unsigned long>(tally.subDirsFailed),
               LoadText(IDS_RUN_NONE + RunOutcome));
}

int ExitCodeOf(Result result, const RunTally& tally, const TaskTally& tasks,
               const ConsoleUserInterface& ui) {
  if (result == ResultCancel || CancelRequested || !ui.Unanswered().empty())
    return ExitCancelled;
  if (result != ResultOk) return ExitSomeFailed;
  if (tally.filesFailed != 0 || tally.subDirsFailed != 0 || tasks.notRun != 0)
    return ExitSomeFailed;
  return ExitDone;
}

// A path of the command line as the program names it: natively a Linux
// path becomes its Windows form; one that does not fit is kept as given,
// to be refused where it is used.
std::string ProgramPathOf(const std::string& given) {
  char path[MAX_PATH];
  return MakeProgramPath(given.c_str(), path, sizeof path) ? path : given;
}

int Run(const ConsoleOptions& options) {
  const std::string script = ProgramPathOf(options.script);
  const std::string reportFile = ProgramPathOf(options.reportFile);
  ReportFile report;
  std::FILE* plan = nullptr;
  if (!options.reportFile.empty()) {
    // The run reads the script: a report written over it would destroy it.
    if (SameFile(reportFile, script)) {
      std::fprintf(stderr, "dyadexc: the report file %s is the script\n",
                   options.reportFile.c_str());
      return ExitUsage;
    }
    if (!report.Open(reportFile)) {
      std::fprintf(stderr, "dyadexc: cannot write the report file %s\n",
                   options.reportFile.c_str());
      return ExitUsage;
    }
    plan = report.File();
  }

  ConsoleUserInterface ui(options.answers, StandardInputIsTerminal(),
                          StandardErrorIsTerminal(), stdout, stderr);
  InstallConsoleUserInterface(&ui);
  CatchCancelKeys();

  int exitCode = ExitSomeFailed;
  if (StartUp()) {
    // The same opening as the program's command line: one word, quoted.
    const std::string line = "\"" + script + "\"";
    const Result opened = ReadCommandLineScript(nullptr, line.c_str());
    ui.FlushMessage();
    // What the script asks for, before a question may have turned it off.
    char logOn[4] = "";
    if (CurrentScript[0] != '\0')
      ReadProfileText(kScriptSection, kLogOnKey, "0", logOn, sizeof logOn,
                      CurrentScript);
    const bool askedToLog = logOn[0] == '1';
    if (opened != ResultOk) {
      std::fprintf(stdout, "dyadexc: the script %s was not opened (%s)\n",
                   options.script.c_str(),
                   ResultName(opened) ? ResultName(opened) : "refused");
      exitCode = opened == ResultFatal ? ExitSomeFailed : ExitScriptRefused;
    } else if (TaskTally loaded;
               RefuseTasksOnMissingDrives() != ResultOk ||
               ReportTasksNotRun(nullptr, &loaded) != ResultOk) {
      exitCode = ExitSomeFailed;
    } else if (loaded.runnable == 0) {
      // Nothing the script holds can run: a refusal, not a success.
      std::fprintf(stdout, "dyadexc: the script %s leaves no task to run\n",
                   options.script.c_str());
      exitCode = ExitScriptRefused;
    } else {
      const Result result = RunWithoutWindow(
          nullptr, options.preview ? PreviewMode : ReconcileRunMode, ui);
      ui.FlushMessage();
      ui.EndProgress();
      RunTally tally;
      TaskTally tasks;
      if (result != ResultFatal && WriteTaskReport(nullptr, stdout) == ResultOk &&
          TallyRun(nullptr, &tally) == ResultOk &&
          ReportTasksNotRun(stdout, &tasks) == ResultOk) {
        std::fprintf(stdout, "Drive space:\n");
        WriteSpaceTable(nullptr, stdout);
        if (plan != nullptr) WritePlanLines(nullptr, plan);
        for (const std::string& answered : ui.Defaults())
          std::fprintf(stdout, "Answered by default: %s\n", answered.c_str());
        for (const std::string& question : ui.Unanswered())
          std::fprintf(stdout, "Not answered: %s\n", question.c_str());
        WriteSummary(stdout, result, tally, ui);
        exitCode = ExitCodeOf(result, tally, tasks, ui);
        // A log asked for and not left whole is a failure of the run, never
        // a silent success.
        if (askedToLog && exitCode != ExitCancelled &&
            !LogSessionComplete(RunOutcome == RunReconciled)) {
          std::fprintf(stdout, "dyadexc: the log file %s was not written "
                               "completely\n",
                       LogSettings.LogFileName[0] ? LogSettings.LogFileName
                                                  : "(none)");
          if (exitCode == ExitDone) exitCode = ExitSomeFailed;
        }
        if (plan != nullptr && !report.Finish()) {
          std::fprintf(stdout, "dyadexc: the report file %s could not be "
                               "written\n",
                       options.reportFile.c_str());
          if (exitCode == ExitDone) exitCode = ExitSomeFailed;
        }
      }
    }
  }
  ui.FlushMessage();
  std::fflush(stdout);
  ShutDown();
  InstallConsoleUserInterface(nullptr);
  return exitCode;
}

// Under Wine a process that its server ends (the server leaving just as
// the run starts) gives the shell exit code 0, as a run that did nothing
// wrong does. The launcher names a file in DYADEXC_STATUS_FILE, and only a
// run that reached its end writes its exit code there.
int Ended(int exitCode) {
  const char* path = std::getenv("DYADEXC_STATUS_FILE");
  if (path != nullptr && path[0] != '\0') {
    std::fflush(stdout);
    if (std::FILE* status = std::fopen(path, "wb")) {
      std::fprintf(status, "%d\n", exitCode);
      std::fclose(status);
    }
  }
  return exitCode;
}

}  // namespace

int main(int argc, char** argv) {
  const ConsoleOptions options =
      ParseConsoleArguments(argc - 1, argv + 1);
  if (options.help) {
    std::fputs(ConsoleUsageText(), stdout);
    return Ended(ExitDone);
  }
  if (!options.error.empty()) {
    std::fprintf(stderr, "dyadexc: %s\nType dyadexc /? for help.\n",
                 options.error.c_str());
    return Ended(ExitUsage);
  }
  return Ended(Run(options));
}
