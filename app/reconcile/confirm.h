// The two confirmation dialogs behind the user-interface seam, which the
// preview pass asks before a file is copied or updated and before a missing
// sub-directory is created.
#pragma once
#include <windows.h>

#include "core/results.h"
#include "core/userinterface.h"
#include "reconcile/confirmcreatesubdir.h"
#include "reconcile/confirmupdatefile.h"

struct TaskRecord;
struct SubDirRecord;
struct FileRecord;

// For the two dialogs: shortens `path` in place to the width of the text
// control `id` in its own font (ShortenPath) and shows it there.
void ShowShortenedPath(HWND dialog, int id, char* path);

// The two confirmations of the seam answered by the real dialogs. The
// program's window interface derives from this and supplies the rest.
class DialogConfirmations : public UserInterface {
 public:
  // `helpFile` (not owned, kept for the object's lifetime) is what the
  // dialogs' Help buttons open.
  explicit DialogConfirmations(const char* helpFile) : helpFile_(helpFile) {}

  Result ConfirmUpdateFile(HWND owner, TaskRecord* task, SubDirRecord* subDir,
                           FileRecord* file) override;
  Result ConfirmCreateSubDir(HWND owner, const char* path) override;

 private:
  const char* helpFile_;
};
