// A user interface for tests: records every message box the logic shows and
// answers it as the test queued, or with the box's first button.
#pragma once
#include <deque>
#include <string>
#include <vector>

#include "core/userinterface.h"

struct ShownMessage {
  std::string caption;
  std::string text;
  UINT style;
};

class MessageResponder : public UserInterface {
 public:
  // Installs itself for the lifetime of the object.
  MessageResponder();
  ~MessageResponder() override;
  MessageResponder(const MessageResponder&) = delete;
  MessageResponder& operator=(const MessageResponder&) = delete;

  // The next box is answered with `button` (IDYES, IDRETRY, ...).
  void Answer(int button) { answers_.push_back(button); }

  const std::vector<ShownMessage>& Messages() const { return messages_; }
  void Clear() { messages_.clear(); }

  int ShowMessage(HWND owner, const char* text, const char* caption,
                  UINT style) override;

  // Questions are answered from their own queues, Cancel when empty, and
  // counted.
  void AnswerUpdates(Result answer) { updateAnswers_.push_back(answer); }
  void AnswerSubDirs(Result answer) { subDirAnswers_.push_back(answer); }
  void AnswerDriveSpace(Result answer) { spaceAnswers_.push_back(answer); }
  int UpdateQuestions() const { return updateQuestions_; }
  const std::vector<std::string>& SubDirQuestions() const {
    return subDirQuestions_;
  }
  int DriveSpaceQuestions() const { return spaceQuestions_; }

  Result ConfirmUpdateFile(HWND owner, TaskRecord* task, SubDirRecord* subDir,
                           FileRecord* file) override;
  Result ConfirmCreateSubDir(HWND owner, const char* path) override;
  Result AskDriveSpace(HWND owner) override;

 private:
  std::deque<int> answers_;
  std::vector<ShownMessage> messages_;
  std::deque<Result> updateAnswers_, subDirAnswers_, spaceAnswers_;
  int updateQuestions_ = 0;
  int spaceQuestions_ = 0;
  std::vector<std::string> subDirQuestions_;
};

// The button a message box of this style shows first (IDOK, IDYES, IDABORT,
// IDRETRY), which a default answer presses.
int FirstButton(UINT style);
