// The record of the last reconcile run of a pair of base directories, kept
// for tasks that remember it: for every file that was in step at the end of
// the run, its path below the bases (full names), its date-time and its
// sizes. With it a preview tells a file changed in one tree from one changed
// in both, instead of trusting the dates alone.
#pragma once
#include "core/platform.h"

#include <cstdint>
#include <string>
#include <vector>

#include "core/packeddate.h"
#include "core/results.h"

struct TaskRecord;
struct SubDirRecord;
struct FileRecord;

// Forgets the records read for the last run; every run starts with it.
void ForgetLastRuns();

// Makes the record of the task's pair the one the decisions consult, once
// TestBaseDirs has resolved the task's base directories; reads it the first
// time the run meets the pair. A task without the option consults none. A
// record that is missing, unreadable or of other base directories counts
// as none, and the log says so once per run and pair. ResultOk or
// ResultFatal.
Result UseLastRunOf(HWND owner, const TaskRecord* task);

// What the record says of a file that exists in both trees with different
// date-times.
enum class LastRunVerdict {
  DatesDecide,  // no record, no entry, or neither side changed since
  Tree1Changed,
  Tree2Changed,
  BothChanged,
};
LastRunVerdict JudgeByLastRun(const SubDirRecord* subDir,
                              const FileRecord* file);

// After a reconcile run: for every task with the option that the run
// previewed, the files in step now replace their entries; the others keep
// theirs. Each pair's record is written once, to a temporary file that then
// replaces it. A record that cannot be written stays as it was. ResultOk or
// ResultFatal.
Result RecordLastRuns(HWND owner);

// The pairs whose record was missing in this run, as "dir1" and "dir2".
struct LastRunPair {
  std::string Dir1;
  std::string Dir2;
};
const std::vector<LastRunPair>& PairsWithoutLastRun();

// The file that holds the record of a pair of resolved base directories.
// False when the folder cannot be found or the path does not fit.
bool LastRunFilePath(const char* dir1, const char* dir2, char* dest,
                     std::size_t destSize);

namespace lastrun_testing {
// Keeps the records in `folder` instead of the user's local application
// data; an empty folder goes back to it.
void UseFolder(const char* folder);
// Ends the process, as a kill would, once `bytes` of the next record
// written have reached its temporary file; 0 turns it off.
void EndProcessAfterBytes(std::uint32_t bytes);
}  // namespace lastrun_testing
