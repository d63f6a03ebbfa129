// The What's New topic of the installed help file, shown by the setup
// program itself: it starts no other program, and the help file is in the
// program's own format, which the system's help viewer cannot read.
#pragma once

#include <windows.h>

#include <string>

// The title and the readable text of topic `context` of the help file at
// `path`: headings and paragraphs as lines, links as their words. False when
// the file cannot be read, is not a help file or has no such topic.
bool ReadHelpTopic(const char* path, unsigned context, std::string* title,
                   std::string* text);

// Shows topic `context` of `path` in the "WhatsNew" dialog, or a message
// naming the file when it cannot be read.
void ShowHelpTopic(HWND owner, const char* path, unsigned context);
