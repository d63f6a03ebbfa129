/*
 * Plans one file at a time, puts it to ConfirmUpdateFileFor and checks the result, the decision
 * left in the file record and the Yes to All flags. The first test is a table whose rows each get
 * a new responder, new records and flags set by hand. The second keeps one responder and two tasks
 * through a chain of calls, so that a flag raised by one call settles the later ones. The flags
 * live outside tasks and records, which is why their state before a call matters as much as the
 * record's.
 */
#include "scan/consent.h"

#include <gtest/gtest.h>

#include "core/tasks.h"
#include "scan/plannedfile.h"
#include "scan/recordcodes.h"
#include "support/message_responder.h"

namespace {

// ---------------------------------------------------------------------------
// The per-file question and what its answers leave in the record.

using ConfirmUpdateFileForTest = ConfirmFlags;

// In a row's direction the size gives the action and the sign gives the target: 2 is a copy, 1 an
// update, 0 nothing to do, and a negative value works on tree 1.
TEST_F(ConfirmUpdateFileForTest, AsksWhenTheTaskWantsItAndRecordsTheAnswer) {
  constexpr std::uint8_t kNone = 0;
  struct Case {
    const char* what;
    int direction;
    bool confirmCopies, confirmOverWrites;
    bool yesToAllCopies, yesToAllUpdates;
    std::uint8_t fileError, exclusion, userDecision;  // already in the record
    // Queued even where no question is expected. Those rows hold No or Cancel, so an answer used
    // by mistake would show up in the decision or the result.
    Result answer;
    bool asked;
    Result result;
    // No marks only this file and still returns ResultOk, so the caller can go on; Cancel marks
    // the file and is also returned.
    std::uint8_t decision;
    std::uint16_t copiesFlag, updatesFlag;  // afterwards
  };
  // Yes to All raises just the flag of its own kind: direction -2 ends with the flags at 1 and 0,
  // direction 1 with 0 and 1. A result outside the four answers is handed back with the record
  // untouched.
  const Case cases[] = {
      {"copy, Yes", 2, true, false, false, false, 0, 0, 0, ResultYes, true,
       ResultOk, kNone, 0, 0},
      {"copy, No", 2, true, false, false, false, 0, 0, 0, ResultNo, true,
       ResultOk, UserDeclined, 0, 0},
      {"copy, Cancel", 2, true, false, false, false, 0, 0, 0, ResultCancel,
       true, ResultCancel, UserCancelled, 0, 0},
      {"copy to tree 1, Yes to All", -2, true, true, false, false, 0, 0, 0,
       ResultYesToAll, true, ResultOk, kNone, 1, 0},
      {"update, Yes to All", 1, true, true, false, false, 0, 0, 0,
       ResultYesToAll, true, ResultOk, kNone, 0, 1},
      {"update of tree 1, No", -1, false, true, false, false, 0, 0, 0,
       ResultNo, true, ResultOk, UserDeclined, 0, 0},
      {"update, Cancel", 1, false, true, false, false, 0, 0, 0, ResultCancel,
       true, ResultCancel, UserCancelled, 0, 0},
      {"copy, only updates confirmed", 2, false, true, false, false, 0, 0, 0,
       ResultNo, false, ResultOk, kNone, 0, 0},
      {"update, only copies confirmed", -1, true, false, false, false, 0, 0, 0,
       ResultNo, false, ResultOk, kNone, 0, 0},
      {"copy after Yes to All for copies", 2, true, true, true, false, 0, 0, 0,
       ResultNo, false, ResultOk, kNone, 1, 0},
      {"update after Yes to All for updates", 1, true, true, false, true, 0,
       0, 0, ResultNo, false, ResultOk, kNone, 0, 1},
      {"update after Yes to All for copies", 1, true, true, true, false, 0, 0,
       0, ResultNo, true, ResultOk, UserDeclined, 1, 0},
      {"copy after Yes to All for updates", -2, true, true, false, true, 0, 0,
       0, ResultCancel, true, ResultCancel, UserCancelled, 0, 1},
      {"up to date", 0, true, true, false, false, 0, 0, 0, ResultNo, false,
       ResultOk, kNone, 0, 0},
      {"already in error", 2, true, true, false, false, 1, 0, 0, ResultNo,
       false, ResultOk, kNone, 0, 0},
      {"already excluded", 1, true, true, false, false, 0, 3, 0, ResultNo,
       false, ResultOk, kNone, 0, 0},
      {"already decided", 2, true, true, false, false, 0, 0, UserDeclined,
       ResultCancel, false, ResultOk, UserDeclined, 0, 0},
      {"an answer that is none of the four", 2, true, true, false, false, 0,
       0, 0, ResultFatal, true, ResultFatal, kNone, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MessageResponder responder;
    responder.AnswerUpdates(c.answer);
    // Set for each row because the flags outlast a call: the copies flag raised by one row's Yes
    // to All would silence the question in a later copy row.
    YesToAllCopies = c.yesToAllCopies;
    YesToAllUpdates = c.yesToAllUpdates;
    YesToAllSubDirs = 0;
    Records r;
    r.Planned(c.direction);
    r.task.Options[ConfirmCopies] = c.confirmCopies;
    r.task.Options[ConfirmOverWrites] = c.confirmOverWrites;
    r.file.FileError = c.fileError;
    r.file.Exclusion = c.exclusion;
    r.file.UserDecision = c.userDecision;

    EXPECT_EQ(ConfirmUpdateFileFor(nullptr, &r.task, &r.subDir, &r.file),
              c.result);
    EXPECT_EQ(responder.UpdateQuestions(), c.asked ? 1 : 0);
    EXPECT_EQ(r.file.UserDecision, c.decision);
    EXPECT_EQ(YesToAllCopies, c.copiesFlag);
    EXPECT_EQ(YesToAllUpdates, c.updatesFlag);
    EXPECT_EQ(YesToAllSubDirs, 0) << "file answers leave sub-directories alone";
    // An exclusion or error already in the record suppresses the question but must come back as it
    // was, here 3 and 1.
    EXPECT_EQ(r.file.Exclusion, c.exclusion);
    EXPECT_EQ(r.file.FileError, c.fileError);
    EXPECT_TRUE(responder.Messages().empty());
  }
}

// Copies are confirmed by both tasks, updates by the second alone.
TEST_F(ConfirmUpdateFileForTest, YesToAllForACopyHoldsForEveryTaskUntilCleared) {
  MessageResponder responder;
  Records first, second;
  first.task.Options[ConfirmCopies] = 1;
  second.task.Options[ConfirmCopies] = 1;
  second.task.Options[ConfirmOverWrites] = 1;

  struct Step {
    Records* records;
    int direction;
    Result answer;  // queued only when asked
    bool asked;
    std::uint8_t decision;
  };
  // The first answer covers the next two copies, one in the other direction and one of the other
  // task. Both updates still ask, which makes three questions in all.
  const Step steps[] = {
      {&first, 2, ResultYesToAll, true, 0},
      {&first, -2, ResultNo, false, 0},
      {&second, 2, ResultNo, false, 0},
      {&second, 1, ResultNo, true, UserDeclined},  // updates still asked
      {&second, -1, ResultYes, true, 0},
  };
  int questions = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(testing::Message() << "direction " << step.direction
                                    << " after " << questions << " questions");
    // A file that already has a decision is not asked about, so the UserDeclined left by the
    // fourth step would hide the fifth step's question.
    step.records->file = FileRecord{};
    step.records->Planned(step.direction);
    if (step.asked) responder.AnswerUpdates(step.answer);
    EXPECT_EQ(ConfirmUpdateFileFor(nullptr, &step.records->task,
                                   &step.records->subDir,
                                   &step.records->file),
              ResultOk);
    if (step.asked) ++questions;
    EXPECT_EQ(responder.UpdateQuestions(), questions);
    EXPECT_EQ(step.records->file.UserDecision, step.decision);
  }
  EXPECT_EQ(YesToAllCopies, 1);
  EXPECT_EQ(YesToAllUpdates, 0);

  // The next run asks again.
  YesToAllSubDirs = 1;
  // The sub-directory flag was raised by hand because file answers do not touch it. The copies
  // flag is still 1 from the first step, so the extra question below proves that it was cleared
  // too.
  ClearYesToAllFlags();
  EXPECT_EQ(YesToAllSubDirs, 0);
  first.file = FileRecord{};
  first.Planned(2);
  responder.AnswerUpdates(ResultNo);
  EXPECT_EQ(ConfirmUpdateFileFor(nullptr, &first.task, &first.subDir,
                                 &first.file),
            ResultOk);
  EXPECT_EQ(responder.UpdateQuestions(), questions + 1);
  EXPECT_EQ(first.file.UserDecision, UserDeclined);
}

}  // namespace
