/*
 * Shows one sub-directory's record in a dialog, both sides at once. RunSubDirInfoDialog gives the
 * dialog to the shared RunInfoDialog, and SUBDIRINFODLGPROC passes each message to
 * InfoDialogMessage together with the fill function, the help button and the help topic.
 * UpdateSubDirInfoText locks the task and sub-directory records, writes the lines of both sides
 * and unlocks the records again.
 */
#include "shell/subdirinfo.h"

#include <cstring>
#include <string>

#include "core/tasks.h"
#include "resources/resource.h"
#include "scan/status.h"
#include "scan/subdirs.h"
#include "services/messages.h"
#include "shell/infodialog.h"

Result UpdateSubDirInfoText(HWND dialog, HDC dc, const InfoParams* params) {
  TaskRecord* task = nullptr;
  SubDirRecord* subDir = nullptr;
  if (LockGlobalMemory(dialog, "UpdateSubDirInfoText (1)", params->Task,
                       &task) != ResultOk ||
      LockGlobalMemory(dialog, "UpdateSubDirInfoText (2)", params->SubDir,
                       &subDir) != ResultOk)
    return ResultFatal;
  const char* bases[2] = {task->RecDir1, task->RecDir2};
  // The two controls of a line need consecutive ids, since side 0 or 1 is added to the first
  // one's.
  for (int side = 0; side < 2; ++side) {
    std::string date;
    std::string attr;
    if (subDir->SubDirExists[side] != 0) {
      // A path that did not fit is shown empty, as one too long to show.
      if (SubDirPathFits(subDir)) {
        ShowInfoPath(dialog, dc, IDC_SUBDIRINFO_PATH1 + side, bases[side],
                     subDir->FullPath[side], "");
      } else {
        SetInfoText(dialog, IDC_SUBDIRINFO_PATH1 + side, "");
      }
      // The base of a tree at a drive root has no date of its own.
      const bool driveRootBase =
          std::strlen(bases[side]) == 3 && subDir->SubDirName[0] == '\0';
      // "C:\" has length 3, and an empty name marks the base itself; a named sub-directory under
      // the same root still shows its own date.
      date = driveRootBase ? LoadText(IDS_BASE_DIR_NO_DATE)
                           : InfoDateText(IDS_FMT_INFO_DATE_TIME,
                                          subDir->SubDirTime[side]);
      attr = AttributeText(subDir->SubDirAttr[side]);
    } else {
      SetInfoText(dialog, IDC_SUBDIRINFO_PATH1 + side, "");
    }
    // On a side without the sub-directory both strings are still empty, which wipes older text
    // from the lines.
    SetInfoText(dialog, IDC_SUBDIRINFO_DATE1 + side, date.c_str());
    SetInfoText(dialog, IDC_SUBDIRINFO_ATTR1 + side, attr.c_str());
    SetInfoText(dialog, IDC_SUBDIRINFO_STATUS1 + side,
                SubDirStatusText(subDir, side));
  }
  // Both unlocks run before either result is tested, so a failed first one does not leave the
  // second record locked.
  const Result unlockedTask =
      UnlockGlobalMemory(dialog, "UpdateSubDirInfoText (3)", params->Task);
  const Result unlockedSubDir =
      UnlockGlobalMemory(dialog, "UpdateSubDirInfoText (4)", params->SubDir);
  return unlockedTask == ResultOk && unlockedSubDir == ResultOk ? ResultOk
                                                                : ResultFatal;
}

INT_PTR CALLBACK SUBDIRINFODLGPROC(HWND dialog, UINT message, WPARAM wParam,
                                   LPARAM lParam) {
  return InfoDialogMessage(
      dialog, message, wParam, lParam,
      {UpdateSubDirInfoText, IDC_SUBDIRINFO_HELP, HELPID_SUBDIR_INFO});
}

INT_PTR RunSubDirInfoDialog(HWND owner, const InfoParams* params) {
  return RunInfoDialog(owner, "SubDirInfo", SUBDIRINFODLGPROC, params);
}
