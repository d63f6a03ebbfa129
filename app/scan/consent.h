// The user's consent to the copies and updates the preview pass plans: the
// question asked for each file, through the user-interface seam, and the
// run's Yes-to-All flags that stop a kind of question being asked again.
#pragma once
#include "core/platform.h"

#include <cstdint>

#include "core/results.h"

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
