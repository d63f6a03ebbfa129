/*
 * Reads one topic out of a help file in the program's own text format and shows it in a modal
 * dialog. The file is loaded whole and split into lines, of which the first must be the signature;
 * the topic is then found by comparing keys as text with the context number. Its body becomes
 * plain text with CR LF line ends. A link may need the title of a topic anywhere in the file, so
 * all lines stay in memory until the text is built.
 */
#include "whatsnew.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "resource.h"
#include "setupmsg.h"

namespace {

constexpr char kSignature[] = "DYADEX HELP 1";
// A help file is a few hundred kilobytes; anything far larger is not one.
constexpr DWORD kMaxHelpFile = 8u << 20;

bool ReadWholeFile(const char* path, std::string* data) {
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size;
  // The limit also keeps the size within the DWORD that ReadFile takes.
  bool ok = GetFileSizeEx(file, &size) && size.QuadPart <= kMaxHelpFile;
  if (ok) {
    data->resize(static_cast<std::size_t>(size.QuadPart));
    DWORD read = 0;
    ok = data->empty() ||
         (ReadFile(file, data->data(), static_cast<DWORD>(data->size()), &read,
                   nullptr) &&
          read == data->size());
  }
  CloseHandle(file);
  return ok;
}

std::vector<std::string> SplitLines(const std::string& data) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // The end itself is a valid start: "a\n" gives "a" and an empty line, and empty data gives one
  // empty line.
  while (start <= data.size()) {
    std::size_t end = data.find('\n', start);
    if (end == std::string::npos) end = data.size();
    std::string line = data.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// "@<key> <title>": the key and the title, or false for another line.
bool TopicLine(const std::string& line, std::string* key, std::string* title) {
  if (line.size() < 2 || line[0] != '@') return false;
  const std::size_t blank = line.find(' ');
  // The key ends at the first blank and may not be empty: "@1142 What's New" gives "1142" and
  // "What's New", while "@ x" is refused.
  if (blank == std::string::npos || blank == 1) return false;
  *key = line.substr(1, blank - 1);
  *title = line.substr(blank + 1);
  return true;
}

std::string TitleOf(const std::vector<std::string>& lines,
                    const std::string& key) {
  std::string k, title;
  for (const std::string& line : lines)
    if (TopicLine(line, &k, &title) && k == key) return title;
  // A key without a topic stands for itself, so its link still shows a word.
  return key;
}

// A line with its links as their words ([[key|words]]) or their topics'
// titles ([[key]]).
std::string PlainLine(const std::vector<std::string>& lines,
                      const std::string& line) {
  std::string out;
  std::size_t at = 0;
  while (at < line.size()) {
    const std::size_t open = line.find("[[", at);
    const std::size_t close =
        open == std::string::npos ? open : line.find("]]", open + 2);
    // close is npos both when no link is left and when one is never closed; either way the rest of
    // the line is copied as it stands.
    if (close == std::string::npos) {
      out += line.substr(at);
      break;
    }
    out += line.substr(at, open - at);
    // In "a [[7|b]]" open is 2 and close is 7, so link is "7|b", its words are "b" and the search
    // goes on at 9.
    const std::string link = line.substr(open + 2, close - open - 2);
    const std::size_t bar = link.find('|');
    out += bar == std::string::npos ? TitleOf(lines, link)
                                    : link.substr(bar + 1);
    at = close + 2;
  }
  return out;
}

bool EndsWith(const std::string& text, const char* end) {
  const std::size_t n = std::strlen(end);
  return text.size() >= n && text.compare(text.size() - n, n, end) == 0;
}

}  // namespace

bool ReadHelpTopic(const char* path, unsigned context, std::string* title,
                   std::string* text) {
  std::string data;
  if (!ReadWholeFile(path, &data)) return false;
  const std::vector<std::string> lines = SplitLines(data);
  if (lines.empty() || lines[0] != kSignature) return false;
  const std::string wanted = std::to_string(context);
  std::size_t first = lines.size();
  std::string key;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    // Each topic line tried overwrites title, so after a failure it may hold another topic's.
    if (TopicLine(lines[i], &key, title) && key == wanted) {
      first = i + 1;
      break;
    }
  }
  if (first == lines.size()) return false;
  // Paragraphs are joined into one line each; a list item, a heading or an
  // indented line stands on its own, with an empty line around headings.
  text->clear();
  bool inParagraph = false;
  for (std::size_t i = first; i < lines.size(); ++i) {
    const std::string& raw = lines[i];
    if (!raw.empty() && raw[0] == '@') break;
    // Skipped without touching inParagraph, so a paragraph goes on across such a line.
    if (!raw.empty() && raw[0] == ';') continue;
    // The backslash is dropped only after the two tests above, which lets a body line begin with
    // "@" or ";". For an empty raw, raw[0] is the terminator.
    std::string line = PlainLine(lines, raw[0] == '\\' ? raw.substr(1) : raw);
    if (line.empty()) {
      if (inParagraph) *text += "\r\n\r\n";
      inParagraph = false;
      continue;
    }
    const bool heading = line.rfind("# ", 0) == 0;
    const bool ownLine = heading || line.rfind("- ", 0) == 0 ||
                         line[0] == ' ' || line[0] == '\t';
    // "one", "two", "- x" become "one two", a line break and "- x". A plain line after a list item
    // is joined to that item, as inParagraph is set there too.
    if (inParagraph && !heading) *text += ownLine ? "\r\n" : " ";
    if (heading) {
      // One empty line before a heading.
      if (!text->empty() && !EndsWith(*text, "\r\n\r\n"))
        *text += EndsWith(*text, "\r\n") ? "\r\n" : "\r\n\r\n";
      *text += line.substr(2) + "\r\n";
      inParagraph = false;
      continue;
    }
    *text += line;
    inParagraph = true;
  }
  while (!text->empty() && (text->back() == '\n' || text->back() == '\r'))
    text->pop_back();
  return true;
}

namespace {

struct TopicData {
  std::string title;
  std::string text;
};

INT_PTR CALLBACK WHATSNEWDLGPROC(HWND dialog, UINT message, WPARAM wParam,
                                 LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      const auto* data = reinterpret_cast<const TopicData*>(lParam);
      SetWindowTextA(dialog, data->title.c_str());
      SetDlgItemTextA(dialog, IDC_WHATSNEW_TEXT, data->text.c_str());
      SetFocus(GetDlgItem(dialog, IDOK));
      // FALSE keeps the focus just set; TRUE would let the dialog manager choose the control.
      return FALSE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, 0);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

void ShowHelpTopic(HWND owner, const char* path, unsigned context) {
  TopicData data;
  if (!ReadHelpTopic(path, context, &data.title, &data.text)) {
    SetupMessage(owner, IDS_HELP_NOT_READ, path, nullptr, ShortenText1,
                 MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // data is a local, but DialogBoxParamA returns only once the dialog has ended, so the pointer
  // stays valid for it.
  DialogBoxParamA(GetModuleHandleA(nullptr), "WhatsNew", owner,
                  WHATSNEWDLGPROC, reinterpret_cast<LPARAM>(&data));
}
