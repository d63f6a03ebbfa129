#include "support/message_responder.h"

MessageResponder::MessageResponder() { SetUserInterface(this); }

MessageResponder::~MessageResponder() { SetUserInterface(nullptr); }

int MessageResponder::ShowMessage(HWND, const char* text, const char* caption,
                                  UINT style) {
  messages_.push_back({caption ? caption : "", text ? text : "", style});
  if (answers_.empty()) return FirstButton(style);
  int button = answers_.front();
  answers_.pop_front();
  return button;
}

int FirstButton(UINT style) {
  switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL: return IDOK;
    case MB_ABORTRETRYIGNORE: return IDABORT;
    case MB_YESNOCANCEL:
    case MB_YESNO: return IDYES;
    case MB_RETRYCANCEL: return IDRETRY;
    default: return IDOK;
  }
}
