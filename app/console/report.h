// What the console runner reports after a run, read from the records the
// run left: per task the sub-directories and files that are not up to
// date with their status texts and paths, the six counters per task and
// for all tasks, the drive-space table, and the plan as tab-separated
// lines for scripts.
#pragma once
#include "core/platform.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "core/results.h"

struct SubDirRecord;

// An entry's path below its task's base as the report shows it: the
// sub-directory's path as tree 1 has it (or would name it) joined with
// `name` (may be empty); "." for the base itself.
std::string ReportPath(const SubDirRecord* subDir, const char* name);

// The note of each pair that had no record of its last run; then per
// task: its name and base directories, each sub-directory side and each
// file that is not up to date ("<status text>: <path>"), then its six
// counters; then the counters of all tasks. ResultOk or ResultFatal.
Result WriteTaskReport(HWND owner, std::FILE* out);

// The drive-space records: the four figures of each drive under the
// headers the statistics dialog uses, whether everything planned fits, and
// the dialog's summary line. ResultOk or ResultFatal.
Result WriteSpaceTable(HWND owner, std::FILE* out);

// One line per planned action, fields separated by tabs: task name, path
// (a sub-directory's ends in "\"), direction ("1->2" or "2->1"), status
// text, size in bytes (empty for a sub-directory). A planned action is a
// sub-directory to be created on a side, or a file with a direction that
// no exclusion stopped. ResultOk or ResultFatal.
Result WritePlanLines(HWND owner, std::FILE* out);

// What the run did and what failed, counted over every task.
struct RunTally {
  std::uint32_t filesDone = 0;       // copied or updated
  std::uint32_t subDirsCreated = 0;  // sides where one was created
  std::uint32_t filesFailed = 0;     // files with an error status
  std::uint32_t subDirsFailed = 0;   // sides with a sub-directory error
};
Result TallyRun(HWND owner, RunTally* tally);
