#include "reconcile/confirm.h"

#include "services/dialogs.h"

void ShowShortenedPath(HWND dialog, int id, char* path) {
  const HWND control = GetDlgItem(dialog, id);
  if (control == nullptr) return;
  FitPathToControl(control, path);
  SetWindowTextA(control, path);
}

Result DialogConfirmations::ConfirmUpdateFile(HWND owner, TaskRecord* task,
                                              SubDirRecord* subDir,
                                              FileRecord* file) {
  return RunConfirmUpdateFileDialog(owner, task, subDir, file, helpFile_);
}

Result DialogConfirmations::ConfirmCreateSubDir(HWND owner, const char* path) {
  return RunConfirmCreateSubDirDialog(owner, path, helpFile_);
}
