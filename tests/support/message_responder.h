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

 private:
  std::deque<int> answers_;
  std::vector<ShownMessage> messages_;
};

// The button a message box of this style shows first (IDOK, IDYES, IDABORT,
// IDRETRY), which a default answer presses.
int FirstButton(UINT style);
