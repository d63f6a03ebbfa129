// The user's consent before a file is copied or updated and before a missing
// sub-directory is created: the question asked for each file during the
// preview pass, the run's Yes-to-All flags, and the two confirmation dialogs
// behind the user-interface seam.
#pragma once
#include <windows.h>

#include <cstdint>

#include "core/results.h"
#include "core/userinterface.h"
#include "reconcile/confirmcreatesubdir.h"
#include "reconcile/confirmupdatefile.h"

struct TaskRecord;
struct SubDirRecord;
struct FileRecord;

// Set by a Yes to All answer, for copies, updates and sub-directories
// separately; while one is set its question is not asked again. Cleared at
// the start of every run and by Reset.
extern std::uint16_t YesToAllCopies;
extern std::uint16_t YesToAllUpdates;
extern std::uint16_t YesToAllSubDirs;

// Clears the three Yes-to-All flags.
void ClearYesToAllFlags();

// Asks, through GetUserInterface().ConfirmUpdateFile, whether the planned
// update (|Direction| 1) or copy (|Direction| 2) of `file` may go ahead, when
// the task wants that kind confirmed and no Yes to All covers it, and records
// the answer: No sets UserDecision 1, Cancel sets UserDecision 2, Yes to All
// sets the flag of its kind. A file that already has an exclusion, an error
// or a decision is not asked about. Gives ResultCancel when the user
// cancelled (the pass ends), otherwise ResultOk; an answer that is none of
// the four (ResultFatal) is passed on unchanged with nothing recorded.
Result ConfirmUpdateFileFor(HWND owner, TaskRecord* task, SubDirRecord* subDir,
                            FileRecord* file);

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
