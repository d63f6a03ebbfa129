/*
 * Decides whether a planned copy or update needs the user's word, asks for it, and turns the
 * answer into a mark on the file record or a flag that MustAsk reads for later files.
 */
#include "scan/consent.h"

#include "core/eventlog.h"
#include "core/tasks.h"
#include "core/userinterface.h"
#include "scan/filerecords.h"
#include "scan/recordcodes.h"

std::uint16_t YesToAllCopies = 0;
std::uint16_t YesToAllUpdates = 0;
std::uint16_t YesToAllSubDirs = 0;

namespace {

bool MustAsk(const TaskRecord* task, const FileRecord* file) {
  if (file->Direction == 0) return false;
  if (IsNewCopy(file)) {
    // After a Yes to All on a new copy, later copies pass unasked, while updates still depend on
    // their own option and flag.
    return task->Options[ConfirmCopies] != 0 && YesToAllCopies == 0;
  }
  return task->Options[ConfirmOverWrites] != 0 && YesToAllUpdates == 0;
}

}  // namespace

void ClearYesToAllFlags() {
  YesToAllCopies = 0;
  YesToAllUpdates = 0;
  YesToAllSubDirs = 0;
}

Result ConfirmUpdateFileFor(HWND owner, TaskRecord* task, SubDirRecord* subDir,
                            FileRecord* file) {
  if (!PlannedForCopy(file) || !MustAsk(task, file)) return ResultOk;

  const Result answer =
      GetUserInterface().ConfirmUpdateFile(owner, task, subDir, file);
  switch (answer) {
    case ResultCancel:
      // Marked before the event is offered, whose result is dropped, so the caller gets
      // ResultCancel even if logging fails.
      file->UserDecision = UserCancelled;
      OfferLogEvent(owner, EventUserCancelled);
      return ResultCancel;
    case ResultNo:
      file->UserDecision = UserDeclined;
      return ResultOk;
    case ResultYesToAll:
      if (IsNewCopy(file)) {
        YesToAllCopies = 1;
      } else {
        YesToAllUpdates = 1;
      }
      // As after a plain Yes, UserDecision is left alone; only No and Cancel mark the record.
      return ResultOk;
    case ResultYes:
      return ResultOk;
  }
  return answer;
}
