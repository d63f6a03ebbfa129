/*
 * Fills and runs the dialog that shows one file's facts for both sides. RunFileInfoDialog opens it
 * through the shared dialog runner, and FILEINFODLGPROC hands its messages to InfoDialogMessage
 * with UpdateFileInfoText as the filling routine. That routine locks the three records, writes the
 * lines from them and releases them again.
 */
#include "shell/fileinfo.h"

#include "core/tasks.h"
#include "reconcile/confirmupdatefile.h"
#include "resources/resource.h"
#include "scan/status.h"
#include "scan/subdirs.h"
#include "shell/infodialog.h"

Result UpdateFileInfoText(HWND dialog, HDC dc, const InfoParams* params) {
  TaskRecord* task = nullptr;
  SubDirRecord* subDir = nullptr;
  FileRecord* file = nullptr;
  if (LockGlobalMemory(dialog, "UpdateFileInfoText (1)", params->Task, &task) !=
          ResultOk ||
      LockGlobalMemory(dialog, "UpdateFileInfoText (2)", params->SubDir,
                       &subDir) != ResultOk ||
      LockFileStruct(dialog, "UpdateFileInfoText (3)", params->File, &file) !=
          ResultOk)
    return ResultFatal;
  const char* bases[2] = {task->RecDir1, task->RecDir2};
  // The controls of side 1 are reached by adding 1 to the ids of side 0, so the two ids of each
  // pair must stay consecutive.
  for (int side = 0; side < 2; ++side) {
    const bool exists = file->FileExists[side] != 0;
    if (exists) {
      ShowInfoPath(dialog, dc, IDC_FILEINFO_PATH1 + side, bases[side],
                   subDir->FullPath[side], FileFullName(file, side));
    } else {
      SetInfoText(dialog, IDC_FILEINFO_PATH1 + side, "");
    }
    // Stays empty for a side without the file, so that text from an earlier fill is cleared.
    char details[128] = "";
    if (exists)
      FormatFileDetails(details, sizeof details, file->FileSize[side],
                        file->FileTime[side]);
    SetInfoText(dialog, IDC_FILEINFO_DETAILS1 + side, details);
    SetInfoText(dialog, IDC_FILEINFO_ATTR1 + side,
                exists ? AttributeText(file->FileAttr[side]).c_str() : "");
  }
  SetInfoText(dialog, IDC_FILEINFO_STATUS, FileStatusText(file, 0));
  // All three unlocks run before a result is looked at, so one failure does not skip the others.
  const Result unlocked[3] = {
      UnlockGlobalMemory(dialog, "UpdateFileInfoText (4)", params->Task),
      UnlockGlobalMemory(dialog, "UpdateFileInfoText (5)", params->SubDir),
      UnlockFileStruct(dialog, "UpdateFileInfoText (6)")};
  for (Result result : unlocked)
    if (result != ResultOk) return ResultFatal;
  return ResultOk;
}

INT_PTR CALLBACK FILEINFODLGPROC(HWND dialog, UINT message, WPARAM wParam,
                                 LPARAM lParam) {
  return InfoDialogMessage(
      dialog, message, wParam, lParam,
      {UpdateFileInfoText, IDC_FILEINFO_HELP, HELPID_FILE_INFO});
}

INT_PTR RunFileInfoDialog(HWND owner, const InfoParams* params) {
  return RunInfoDialog(owner, "FileInfo", FILEINFODLGPROC, params);
}
