/*
 * Reads the records a run has left in memory and prints them as a status report, a drive-space
 * table or tab-separated plan lines, or adds them up into totals. VisitRecords walks tasks,
 * sub-directories and files and calls a RecordVisitor at each stop; the visitors hold what differs
 * between the outputs. A sub-directory comes before those below it, and TaskReport depends on that
 * order to build paths. The space table has a record list of its own and does not use the
 * visitors.
 */
#include "console/report.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "console/consoleui.h"
#include "core/filecounts.h"
#include "core/memory.h"
#include "core/tasks.h"
#include "reconcile/spacetexts.h"
#include "resources/resource.h"
#include "scan/filerecords.h"
#include "scan/lastrun.h"
#include "scan/recordcodes.h"
#include "scan/runstate.h"
#include "scan/space.h"
#include "scan/status.h"
#include "scan/subdirs.h"
#include "services/messages.h"

namespace {

// What a walk over every task's records meets, in list and pre-order.
class RecordVisitor {
 public:
  virtual ~RecordVisitor() = default;
  virtual void Task(const TaskRecord&) {}
  virtual void SubDir(const TaskRecord&, const SubDirRecord&) {}
  virtual void File(const TaskRecord&, const SubDirRecord&,
                    const FileRecord&) {}
  virtual void TaskEnd(const TaskRecord&) {}
};

// Each record is locked only while it is visited. ResultOk or ResultFatal.
Result VisitRecords(HWND owner, RecordVisitor& visitor) {
  // For each task the calls come as Task, then each sub-directory followed by its own files, then
  // TaskEnd. A task without a base sub-directory (handle 0) still gets Task and TaskEnd; after a
  // failure TaskEnd is not called.
  const auto visitTask = [&](TaskRecord& task, MemHandle) {
    visitor.Task(task);
    for (MemHandle subDirHandle = task.BaseSubDir; subDirHandle != 0;) {
      SubDirRecord* subDir = nullptr;
      if (LockGlobalMemory(owner, "VisitRecords (2)", subDirHandle,
                           &subDir) != ResultOk)
        return ResultFatal;
      visitor.SubDir(task, *subDir);
      if (WalkFileList(owner, "VisitRecords (3)", "VisitRecords (4)",
                       subDir->FileList, [&](FileRecord& file) {
                         visitor.File(task, *subDir, file);
                         return ResultOk;
                       }) != ResultOk)
        return ResultFatal;
      // The sub-directory stays locked while its files are visited, since each File call receives
      // it. NextSubDir then moves the handle on, and 0 ends the loop.
      if (UnlockGlobalMemory(owner, "VisitRecords (5)", subDirHandle) !=
              ResultOk ||
          NextSubDir(owner, &subDirHandle) != ResultOk)
        return ResultFatal;
    }
    visitor.TaskEnd(task);
    return ResultOk;
  };
  return WalkRecordList(owner, "VisitRecords (1)", "VisitRecords (6)",
                        RootTask, &TaskRecord::NextTask, visitTask);
}

bool SideNotUpToDate(const SubDirRecord& subDir, int side) {
  return subDir.SubDirError[side] != 0 || subDir.SubDirStatus[side] != 0 ||
         subDir.SubDirToCreate[side] != 0;
}

const char* TreeName(int side) {
  return LoadText(side == 0 ? IDS_DIR_TREE_1 : IDS_DIR_TREE_2);
}

// The second counter holds the planned copies until a reconcile pass has
// carried them out.
void WriteCounters(std::FILE* out, const char* label,
                   const FileCounter (&counts)[FileCountKinds]) {
  std::fprintf(out,
               "%s%lu files: %lu %s, %lu excluded, %lu excluded by the "
               "user, %lu with errors, %lu up to date\n",
               label, static_cast<unsigned long>(counts[CountTotal]),
               static_cast<unsigned long>(counts[CountCopied]),
               RunOutcome == RunReconciled ? "copied or updated"
                                           : "to copy or update",
               static_cast<unsigned long>(counts[CountExcluded]),
               static_cast<unsigned long>(counts[CountExcludedByUser]),
               static_cast<unsigned long>(counts[CountErrored]),
               static_cast<unsigned long>(counts[CountUpToDate]));
}

// The counters as the run left them. The preview counts a planned copy in
// the second counter; after a reconcile pass what it did not carry out is
// counted as the user's (cancelled there) or as an error, so that the
// lines agree with the summary.
class RunCounts {
 public:
  void File(const FileRecord& file) {
    if (file.FileDone) ++done_;
    // Takes in only files with a direction and no exclusion, which the preview had planned to
    // copy; one that also has an error is left to the remainder in Settle.
    if (file.Direction != 0 && file.Exclusion == 0 && file.FileError == 0 &&
        file.UserDecision == UserCancelled)
      ++cancelled_;
  }
  // The counters of `planned` (a task's, or all tasks') as left; then
  // starts again.
  void Settle(const FileCounter (&planned)[FileCountKinds],
              FileCounter (&counts)[FileCountKinds]) {
    for (int kind = 0; kind < FileCountKinds; ++kind) counts[kind] = planned[kind];
    // With 10 planned, 7 done and 2 cancelled the line shows 7 copied, 2 more excluded by the user
    // and 10 - 7 - 2 = 1 more error, so the sum of the counters stays the same. The comparison
    // keeps the unsigned subtraction from wrapping; if the tallies exceed the plan, the planned
    // figures are left as they are.
    if (RunOutcome == RunReconciled && done_ + cancelled_ <= planned[CountCopied]) {
      counts[CountCopied] = done_;
      counts[CountExcludedByUser] += cancelled_;
      counts[CountErrored] += planned[CountCopied] - done_ - cancelled_;
    }
    // taskCounts_ is used again for the next task, which must start from zero.
    done_ = cancelled_ = 0;
  }

 private:
  FileCounter done_ = 0;
  FileCounter cancelled_ = 0;
};

class TaskReport final : public RecordVisitor {
 public:
  explicit TaskReport(std::FILE* out) : out_(out) {}

  void Task(const TaskRecord& task) override {
    std::fprintf(out_, "Task \"%s\": %s and %s%s\n", task.TaskName,
                 task.RecDir1, task.RecDir2,
                 task.TaskDisabled ? " (disabled)" : "");
  }
  void SubDir(const TaskRecord&, const SubDirRecord& subDir) override {
    // One whose path did not fit keeps none: it is named from the path
    // above it, in pre-order its parent's.
    above_.resize(subDir.SubDirLevel);
    // After the resize above_ holds one path per ancestor, so its last entry is the parent's:
    // coming from level 3 to level 1, only the path of level 0 is kept.
    std::string path = ReportPath(&subDir, "");
    // Below the parent "a\b" the name "c" gives "a\b\c"; below the base, kept as ".", it gives
    // just "c".
    if (!SubDirPathFits(&subDir) && !above_.empty())
      path = (above_.back() == "." ? "" : above_.back() + "\\") +
             subDir.FullName[0];
    above_.push_back(path);
    for (int side = 0; side < 2; ++side) {
      if (!SideNotUpToDate(subDir, side)) continue;
      std::fprintf(out_, "  %s (%s): %s%s\n", SubDirStatusText(&subDir, side),
                   TreeName(side), path.c_str(), path == "." ? "" : "\\");
    }
  }
  void File(const TaskRecord&, const SubDirRecord& subDir,
            const FileRecord& file) override {
    taskCounts_.File(file);
    allCounts_.File(file);
    if (FileDisplayClass(&file) == 0 && file.FileDone == 0) return;
    std::fprintf(out_, "  %s: %s\n", FileStatusText(&file, 0),
                 ReportPath(&subDir, FileFullName(&file, 0)).c_str());
  }
  void TaskEnd(const TaskRecord& task) override {
    FileCounter counts[FileCountKinds];
    taskCounts_.Settle(task.FileCounts, counts);
    WriteCounters(out_, "  ", counts);
  }
  // Not part of the walk: WriteTaskReport calls it once after the last task, when allCounts_ has
  // seen the files of every task.
  void AllTasksEnd() {
    FileCounter counts[FileCountKinds];
    allCounts_.Settle(AllTaskCounts, counts);
    WriteCounters(out_, "All tasks: ", counts);
  }

 private:
  std::FILE* out_;
  RunCounts taskCounts_;
  RunCounts allCounts_;
  std::vector<std::string> above_;  // the path of each level in hand
};

class PlanLines final : public RecordVisitor {
 public:
  explicit PlanLines(std::FILE* out) : out_(out) {}

  void SubDir(const TaskRecord& task, const SubDirRecord& subDir) override {
    for (int side = 0; side < 2; ++side) {
      if (!subDir.SubDirToCreate[side]) continue;
      // Creating on side 1, which is tree 2, carries the directory over from tree 1, hence "1->2".
      // The closing tab leaves the size field empty, so that this line has five fields like a
      // file's.
      std::fprintf(out_, "%s\t%s\\\t%s\t%s\t\n", task.TaskName,
                   ReportPath(&subDir, "").c_str(),
                   side == 1 ? "1->2" : "2->1",
                   SubDirStatusText(&subDir, side));
    }
  }
  void File(const TaskRecord& task, const SubDirRecord& subDir,
            const FileRecord& file) override {
    if (file.Direction == 0 || file.Exclusion != 0) return;
    const int source = SourceSide(&file);
    std::fprintf(out_, "%s\t%s\t%s\t%s\t%llu\n", task.TaskName,
                 ReportPath(&subDir, FileFullName(&file, 0)).c_str(),
                 file.Direction > 0 ? "1->2" : "2->1",
                 FileStatusText(&file, 0),
                 static_cast<unsigned long long>(file.FileSize[source]));
  }

 private:
  std::FILE* out_;
};

class Tally final : public RecordVisitor {
 public:
  explicit Tally(RunTally* tally) : tally_(tally) {}

  void SubDir(const TaskRecord&, const SubDirRecord& subDir) override {
    // Each side counts by itself: a sub-directory that failed in both trees adds 2, whereas a file
    // adds at most 1 to each of its totals.
    for (int side = 0; side < 2; ++side) {
      if (subDir.SubDirCreated[side]) ++tally_->subDirsCreated;
      if (subDir.SubDirError[side]) ++tally_->subDirsFailed;
    }
  }
  void File(const TaskRecord&, const SubDirRecord&,
            const FileRecord& file) override {
    if (file.FileDone) ++tally_->filesDone;
    if (file.FileError) ++tally_->filesFailed;
  }

 private:
  RunTally* tally_;
};

}  // namespace

// FullPath[0] is empty for the base, so "a.txt" there gives "a.txt"; the path "sub" gives
// "sub\a.txt", and an empty path without a name becomes ".".
std::string ReportPath(const SubDirRecord* subDir, const char* name) {
  std::string path = subDir->FullPath[0];
  if (name != nullptr && name[0] != '\0') {
    if (!path.empty()) path += '\\';
    path += name;
  }
  return path.empty() ? "." : path;
}

Result WriteTaskReport(HWND owner, std::FILE* out) {
  for (const LastRunPair& pair : PairsWithoutLastRun()) {
    char note[2 * MAX_PATH + 256];
    FillMessageText(note, sizeof note, LoadText(IDS_LOG_NO_LAST_RUN),
                    pair.Dir1.c_str(), pair.Dir2.c_str());
    std::fprintf(out, "%s\n", note);
  }
  TaskReport report(out);
  const Result result = VisitRecords(owner, report);
  // After a failed walk the totals would cover only some of the tasks, so none are printed.
  if (result != ResultOk) return result;
  report.AllTasksEnd();
  std::fprintf(out, "All tasks: %lu sub-directories planned for creation\n",
               static_cast<unsigned long>(SubDirsToCreate));
  return ResultOk;
}

Result WriteSpaceTable(HWND owner, std::FILE* out) {
  // All rows are read before the first is printed, because the width of the first column depends
  // on the longest name.
  std::vector<SpaceRowTexts> rows;
  if (WalkRecordList(owner, "WriteSpaceTable (1)", "WriteSpaceTable (2)",
                     SpaceList, &SpaceRecord::NextSpace,
                     [&](SpaceRecord&, MemHandle handle) {
                       rows.emplace_back();
                       return ReadSpaceRow(owner, handle, &rows.back());
                     }) != ResultOk)
    return ResultFatal;
  // A record named by its base directory widens the first column for all.
  int nameWidth = 6;
  for (const SpaceRowTexts& row : rows)
    nameWidth = std::max(nameWidth, static_cast<int>(std::strlen(row.Drive)));
  std::fprintf(out, "  %-*s", nameWidth, "Drive");
  // The first column has the fixed heading "Drive" above; the width of 16 has to match the row
  // format below, or headings and figures drift apart.
  for (int column = 1; column <= 4; ++column)
    std::fprintf(out, " %16s", OneLine(LoadText(SpaceHeaderText(column)), " ").c_str());
  std::fprintf(out, "\n");
  for (const SpaceRowTexts& row : rows) {
    std::fprintf(out, "  %-*s %16s %16s %16s %16s  %s\n", nameWidth,
                 row.Drive, row.FreeAtStart, row.SpaceNeeded, row.SpaceUsed,
                 row.SpaceLeft, row.EnoughSpace == 1 ? "fits" : "short");
  }
  std::fprintf(out, "  %s\n", OneLine(LoadText(SpaceSummaryText()), " ").c_str());
  return ResultOk;
}

Result WritePlanLines(HWND owner, std::FILE* out) {
  PlanLines lines(out);
  return VisitRecords(owner, lines);
}

// Clears the tally first, so a reused one does not add up over several calls; after ResultFatal it
// holds only what was counted before the failure.
Result TallyRun(HWND owner, RunTally* tally) {
  *tally = RunTally{};
  Tally visitor(tally);
  return VisitRecords(owner, visitor);
}
