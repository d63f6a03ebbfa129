/*
 * Turns a result code into its name by searching a constant table. The table is kept by hand
 * beside the constants of the header, so a new code has no name until it gets an entry.
 */
#include "core/results.h"

#include <iterator>

namespace {

struct ResultEntry {
  Result code;
  const char* name;
};

// ResultTaskDisabled shares 521 with ResultYes; the table names it once.
constexpr ResultEntry kResults[] = {
    {ResultOk, "ResultOk"},
    {ResultFatal, "ResultFatal"},
    {ResultCancel, "ResultCancel"},
    {ResultStop, "ResultStop"},
    {ResultBadScript, "ResultBadScript"},
    {ResultNoScript, "ResultNoScript"},
    {ResultDriveError, "ResultDriveError"},
    {ResultNoDrive, "ResultNoDrive"},
    {ResultDirExists, "ResultDirExists"},
    {ResultNoDir, "ResultNoDir"},
    {ResultEntryFound, "ResultEntryFound"},
    {ResultFileMissing, "ResultFileMissing"},
    {ResultNoMoreEntries, "ResultNoMoreEntries"},
    {ResultMatch, "ResultMatch"},
    {ResultNoMatch, "ResultNoMatch"},
    {ResultNo, "ResultNo"},
    {ResultYesToAll, "ResultYesToAll"},
    {ResultYes, "ResultYes"},
    {ResultTaskEnabled, "ResultTaskEnabled"},
    {ResultNoArgument, "ResultNoArgument"},
    {ResultTooManyArguments, "ResultTooManyArguments"},
    {ResultNoParent, "ResultNoParent"},
    {ResultParentOk, "ResultParentOk"},
    {ResultNotListed, "ResultNotListed"},
    {ResultViewerRefused, "ResultViewerRefused"},
    {ResultNotLogFile, "ResultNotLogFile"},
    {ResultRetry, "ResultRetry"},
    {ResultNewLogFile, "ResultNewLogFile"},
    {ResultNoLogging, "ResultNoLogging"},
    {ResultOverwriteLog, "ResultOverwriteLog"},
    {ResultUnknownEvent, "ResultUnknownEvent"},
    {ResultVerifyFailed, "ResultVerifyFailed"},
    {ResultMaskRejected, "ResultMaskRejected"},
    {ResultDirExcluded, "ResultDirExcluded"},
    {ResultListUnchanged, "ResultListUnchanged"},
    {ResultNoActiveTask, "ResultNoActiveTask"},
    {ResultNoMemory, "ResultNoMemory"},
};

}  // namespace

// The first entry with the code wins. As 521 has a single entry, ResultName(ResultTaskDisabled)
// gives "ResultYes"; a gap in the numbering such as 505 runs through the whole table and gives
// nullptr. The names are string literals, so the caller may keep them and must not free them.
const char* ResultName(Result code) {
  for (const ResultEntry& entry : kResults) {
    if (entry.code == code) return entry.name;
  }
  return nullptr;
}
