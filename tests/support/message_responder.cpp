/*
 * Answers the program's questions in place of a user. The object hands itself to SetUserInterface
 * while it lives; each callback records or counts its question, then takes the oldest queued
 * answer or, with none queued, a fixed fallback.
 */
#include "support/message_responder.h"

MessageResponder::MessageResponder() { SetUserInterface(this); }

// Sets null rather than an earlier interface, so responders must not be nested.
MessageResponder::~MessageResponder() { SetUserInterface(nullptr); }

int MessageResponder::ShowMessage(HWND, const char* text, const char* caption,
                                  UINT style) {
  messages_.push_back({caption ? caption : "", text ? text : "", style});
  if (answers_.empty()) return FirstButton(style);
  int button = answers_.front();
  answers_.pop_front();
  return button;
}

namespace {

Result Next(std::deque<Result>& answers, Result otherwise) {
  if (answers.empty()) return otherwise;
  Result answer = answers.front();
  answers.pop_front();
  return answer;
}

}  // namespace

Result MessageResponder::ConfirmUpdateFile(HWND, TaskRecord*, SubDirRecord*,
                                           FileRecord*) {
  ++updateQuestions_;
  return Next(updateAnswers_, ResultCancel);
}

Result MessageResponder::ConfirmCreateSubDir(HWND, const char* path) {
  subDirQuestions_.push_back(path ? path : "");
  return Next(subDirAnswers_, ResultCancel);
}

Result MessageResponder::AskDriveSpace(HWND) {
  ++spaceQuestions_;
  return Next(spaceAnswers_, ResultStop);
}

int FirstButton(UINT style) {
  // The button set is a number in the low bits, so icon flags are masked off first: MB_YESNO |
  // MB_ICONQUESTION still gives IDYES.
  switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL: return IDOK;
    case MB_ABORTRETRYIGNORE: return IDABORT;
    case MB_YESNOCANCEL:
    case MB_YESNO: return IDYES;
    case MB_RETRYCANCEL: return IDRETRY;
    default: return IDOK;
  }
}
