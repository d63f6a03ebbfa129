// The help engine: the help-file reader and the help window. The file
// format is described in help.h and at the top of DYADEX16.HLP.
#include "services/help.h"

#include <cstdio>
#include <cstring>

#include <algorithm>

#include "core/memory.h"
#include "resources/resource.h"
#include "services/helpview.h"
#include "services/messages.h"


namespace {

// The file must begin with exactly these 13 characters. HasSignature takes the length from sizeof
// less one, so a changed signature needs no second edit.
constexpr char kSignature[] = "DYADEX HELP 1";
constexpr char kHelpWindowClass[] = "DyadexHelp";
constexpr int kHelpViewId = 1;

// The one help window of the program and its text view.
HWND helpWindow = nullptr;
// OnCreate sets this and WM_DESTROY clears it together with helpWindow. The window procedure tests
// it before it places the controls or passes on the focus.
HWND helpView = nullptr;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }

// One line of the file text: [start, start + length), its end of line not
// included. `next` is where the following line starts.
struct Line {
  std::size_t start;
  std::size_t length;
  // Lies past the end of line, so it is greater than start even for an empty line. Loops that step
  // by it therefore always end.
  std::size_t next;
};

// The line starting at `position`; false at the end of the text.
bool ReadLine(const char* text, std::size_t size, std::size_t position,
              Line* line) {
  if (position >= size) return false;
  std::size_t end = position;
  while (end < size && !IsLineEnd(text[end])) ++end;
  line->start = position;
  line->length = end - position;
  if (end < size) {
    // CR LF must count as one line end. Taken singly, the LF would give an extra empty line, and
    // each line would then end its paragraph.
    const bool carriageReturn = text[end] == '\r';
    ++end;
    if (carriageReturn && end < size && text[end] == '\n') ++end;
  }
  line->next = end;
  return true;
}

bool IsBlankLine(const char* text, const Line& line) {
  for (std::size_t i = 0; i < line.length; ++i) {
    if (!IsBlank(text[line.start + i])) return false;
  }
  return true;
}

// Looks at the first character alone, so an "@" after a blank or after the escaping "\" is
// ordinary text.
bool StartsTopic(const char* text, const Line& line) {
  return line.length > 0 && text[line.start] == '@';
}

bool IsComment(const char* text, const Line& line) {
  return line.length > 0 && text[line.start] == ';';
}

// True when the first line of the text is the signature, alone but for
// trailing blanks; *next is then the line after it.
bool HasSignature(const char* text, std::size_t size, std::size_t* next) {
  Line line;
  if (!ReadLine(text, size, 0, &line)) return false;
  // sizeof counts the terminating zero, which the file does not hold.
  const std::size_t signatureLength = sizeof kSignature - 1;
  if (line.length < signatureLength ||
      std::memcmp(text, kSignature, signatureLength) != 0) {
    return false;
  }
  // The rest of the line must be blank: "DYADEX HELP 1" with trailing spaces passes, "DYADEX HELP
  // 12" does not.
  for (std::size_t i = signatureLength; i < line.length; ++i) {
    if (!IsBlank(text[i])) return false;
  }
  *next = line.next;
  return true;
}

// Compares without regard to case, for A to Z only, so the result does not depend on the system's
// code page. `word` must be given in lower case, as the file's side alone is folded.
bool SameWord(const char* text, std::size_t length, const char* word) {
  if (std::strlen(word) != length) return false;
  for (std::size_t i = 0; i < length; ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != word[i]) return false;
  }
  return true;
}

// Reads a link's key: digits (1 to 65535), "index" or "onhelp".
bool ParseKey(const char* key, std::size_t length, std::uint32_t* value) {
  if (length == 0) return false;
  if (SameWord(key, length, "index")) {
    *value = kHelpIndexKey;
    return true;
  }
  if (SameWord(key, length, "onhelp")) {
    *value = kHelpOnHelpKey;
    return true;
  }
  std::uint32_t number = 0;
  for (std::size_t i = 0; i < length; ++i) {
    if (key[i] < '0' || key[i] > '9') return false;
    number = number * 10 + static_cast<std::uint32_t>(key[i] - '0');
    // Tested after each digit, so a long row of digits cannot overflow: number is at most 65535
    // before the next step. "65536" fails at its last digit, where 6553 * 10 + 6 passes the limit;
    // "007" is accepted as 7.
    if (number > 0xFFFF) return false;
  }
  if (number == 0) return false;
  *value = number;
  return true;
}

// Reads an "@key title" line into topic's key and title; false when the
// line is not a well-formed topic line.
bool ParseTopicLine(const char* text, const Line& line, HelpTopic* topic) {
  const char* p = text + line.start + 1;
  const char* end = text + line.start + line.length;
  const char* key = p;
  while (p < end && !IsBlank(*p)) ++p;
  const std::size_t keyLength = static_cast<std::size_t>(p - key);

  if (!ParseKey(key, keyLength, &topic->Key)) return false;

  while (p < end && IsBlank(*p)) ++p;
  while (end > p && IsBlank(end[-1])) --end;
  const std::size_t titleLength = static_cast<std::size_t>(end - p);
  // A title of 63 characters is the longest that leaves room for the zero. A longer one makes the
  // line malformed; it is not cut.
  if (titleLength == 0 || titleLength >= sizeof topic->Title) return false;
  for (std::size_t i = 0; i < titleLength; ++i) {
    const unsigned char c = static_cast<unsigned char>(p[i]);
    // Control characters, tabs among them, become blanks, since the title also serves as a window
    // caption.
    topic->Title[i] = c < ' ' ? ' ' : static_cast<char>(c);
  }
  topic->Title[titleLength] = '\0';
  return true;
}

// Collects the text lines of one topic, starting at `position`; gives the
// position of the line that ends it (the next "@" line, or the end).
std::size_t ReadTopicBody(const char* text, std::size_t size,
                          std::size_t position, HelpTopic* topic) {
  topic->BodyStart = position;
  topic->BodyLength = 0;
  bool seenText = false;
  Line line;
  while (ReadLine(text, size, position, &line) && !StartsTopic(text, line)) {
    if (!IsBlankLine(text, line) && !IsComment(text, line)) {
      if (!seenText) topic->BodyStart = line.start;
      seenText = true;
      // Measured anew at each text line, so blank lines and comments at the end never enter the
      // length.
      topic->BodyLength = line.start + line.length - topic->BodyStart;
    }
    position = line.next;
  }
  // A topic without text gets length 0 and a start at its end. FindHelpTopic and SearchHelpTopics
  // pass over such topics.
  if (!seenText) topic->BodyStart = position;
  return position;
}

// Appends to a text whose size is bounded: counts every character, stores
// only while there is room for it and the terminating zero.
struct TextSink {
  char* dest;
  std::size_t destSize;
  // Characters offered so far, which may exceed what was stored. After the last Put it is the
  // length the whole text needs.
  std::size_t length;

  void Put(char c) {
    if (dest != nullptr && length + 1 < destSize) dest[length] = c;
    ++length;
  }
};

}  // namespace

// Checks the signature anew on each call, so the caller keeps no state but the position. On
// success that position is the line after the topic's body: the next "@" line, or the end of the
// text.
Result NextHelpTopic(const char* text, std::size_t size, std::size_t* position,
                     HelpTopic* topic) {
  std::size_t start = 0;
  if (text == nullptr || !HasSignature(text, size, &start)) {
    return ResultFileMissing;
  }
  // A position inside the signature line, such as the 0 of a first call, is moved to the line
  // after it.
  std::size_t at = *position < start ? start : *position;
  Line line;
  while (ReadLine(text, size, at, &line)) {
    at = line.next;
    if (!StartsTopic(text, line)) continue;
    if (ParseTopicLine(text, line, topic)) {
      *position = ReadTopicBody(text, size, at, topic);
      return ResultOk;
    }
    // A broken topic line: its lines belong to no topic, so skip them.
    while (ReadLine(text, size, at, &line) && !StartsTopic(text, line)) {
      at = line.next;
    }
  }
  *position = size;
  return ResultNoMoreEntries;
}

Result FindHelpTopic(const char* text, std::size_t size, std::uint32_t key,
                     HelpTopic* topic) {
  // Each search starts from the top of the file, so the first match in file order wins.
  std::size_t position = 0;
  // Read into a local first, so the caller's topic stays untouched unless a match is found.
  HelpTopic candidate;
  for (;;) {
    const Result result = NextHelpTopic(text, size, &position, &candidate);
    if (result == ResultNoMoreEntries) return ResultNotListed;
    if (result != ResultOk) return result;
    // A topic with an empty body does not hide a later one with the same key: if the first @1025
    // has no text and the second has, the second is found.
    if (candidate.Key == key && candidate.BodyLength > 0) {
      *topic = candidate;
      return ResultOk;
    }
  }
}

namespace {

// Appends text as a new span, or to the last span when both are plain. Links are never merged, so
// two links side by side stay two targets. Control characters other than tab become blanks.
void AddText(std::vector<HelpSpan>* spans, const char* from, std::size_t length,
             std::uint32_t link) {
  if (length == 0) return;
  std::string piece;
  piece.reserve(length);
  for (std::size_t i = 0; i < length; ++i) {
    const unsigned char c = static_cast<unsigned char>(from[i]);
    piece += c < ' ' && c != '\t' ? ' ' : static_cast<char>(c);
  }
  if (link == 0 && !spans->empty() && spans->back().Link == 0) {
    spans->back().Text += piece;
  } else {
    spans->push_back({piece, link});
  }
}

// Adds one line's text, its links taken apart, to `spans`.
void AddLine(const char* text, std::size_t size, const char* from,
             const char* to, std::vector<HelpSpan>* spans) {
  // `p` marks the start of the text not yet added. "See [[1026|save it]] now" gives three spans:
  // "See ", the link "save it" to 1026, and " now".
  const char* p = from;
  while (p < to) {
    const char* open = p;
    while (open + 1 < to && !(open[0] == '[' && open[1] == '[')) ++open;
    // Without a complete "[[" and "]]" on this line the rest is plain text, added after the loop.
    // A link therefore cannot run over a line end.
    if (open + 1 >= to) break;
    const char* close = open + 2;
    while (close + 1 < to && !(close[0] == ']' && close[1] == ']')) ++close;
    if (close + 1 >= to) break;
    const char* inner = open + 2;
    const char* bar = inner;
    while (bar < close && *bar != '|') ++bar;
    std::uint32_t key = 0;
    if (!ParseKey(inner, static_cast<std::size_t>(bar - inner), &key)) {
      // With a bad key the text before the link and the link itself, brackets included, are added
      // as written. Reading goes on behind it, so later links on the line still work.
      AddText(spans, p, static_cast<std::size_t>(close + 2 - p), 0);
      p = close + 2;
      continue;
    }
    AddText(spans, p, static_cast<std::size_t>(open - p), 0);
    // "[[1026|]]" has a bar but no text and is treated like "[[1026]]": it shows the target's
    // title.
    if (bar < close && bar + 1 < close) {
      AddText(spans, bar + 1, static_cast<std::size_t>(close - bar - 1), key);
    } else {
      HelpTopic target;
      const bool found = FindHelpTopic(text, size, key, &target) == ResultOk;
      // A link to a topic that is not in the file still becomes a link, shown as "?". Opening it
      // leads to the message in ShowPage.
      const char* title = found ? target.Title : "?";
      AddText(spans, title, std::strlen(title), key);
    }
    p = close + 2;
  }
  AddText(spans, p, static_cast<std::size_t>(to - p), 0);
}

}  // namespace

// Splits the body into blocks line by line, then leaves each line's links to AddLine. The topic
// must come from the same text, since it holds offsets into it.
std::vector<HelpBlock> ParseHelpTopic(const char* text, std::size_t size,
                                      const HelpTopic& topic) {
  std::vector<HelpBlock> blocks;
  std::size_t end = topic.BodyStart + topic.BodyLength;
  // A range that does not fit the text, or whose end overflowed, gives no blocks: with end 0 the
  // loop does not start.
  if (topic.BodyStart > size || end > size || end < topic.BodyStart) end = 0;
  bool blank = false;
  // A heading or an own line ends its block: the next text line starts one.
  bool open = false;
  Line line;
  std::size_t position = topic.BodyStart;
  // Reading stops at the end of the body, while AddLine below gets the full size because link
  // titles are looked up in the whole file.
  while (position < end && ReadLine(text, end, position, &line)) {
    position = line.next;
    if (IsComment(text, line)) continue;
    if (IsBlankLine(text, line)) {
      // Blank lines ahead of the first block are not recorded, so that block never has AfterBlank
      // set. Several blank lines in a row count as one.
      blank = !blocks.empty();
      open = false;
      continue;
    }
    std::size_t from = line.start;
    const std::size_t to = line.start + line.length;
    // Decided before the "\" is taken off, so "\- text" stays ordinary paragraph text and shows "-
    // text". A leading blank is kept in the block's text as its indent.
    const bool ownLine = IsBlank(text[from]) ||
                         (line.length >= 2 && text[from] == '-' &&
                          text[from + 1] == ' ');
    const bool heading =
        line.length >= 2 && text[from] == '#' && text[from + 1] == ' ';
    if (heading) from += 2;
    if (text[from] == '\\') ++from;
    if (heading || ownLine || !open) {
      HelpBlock block;
      block.Type = heading   ? HelpBlock::Heading
                   : ownLine ? HelpBlock::Line
                             : HelpBlock::Paragraph;
      block.AfterBlank = blank;
      blocks.push_back(block);
      // A line that starts with "- " or a blank stays open like a paragraph: "- one" followed by
      // "two" gives a single block "- one two". After a heading the next text line starts a new
      // block.
      open = !heading;
    } else {
      // Stands for the line end between two joined lines; without it their last and first words
      // would run together.
      AddText(&blocks.back().Spans, " ", 1, 0);
    }
    AddLine(text, size, text + from, text + to, &blocks.back().Spans);
    // The blank line now belongs to the block just begun; later blocks need one of their own.
    blank = false;
  }
  return blocks;
}

namespace {

// Blocks as plain text: paragraphs apart, lines below each other.
std::string PlainHelpText(const std::vector<HelpBlock>& blocks) {
  std::string shown;
  bool first = true;
  for (const HelpBlock& block : blocks) {
    // Block ends are written before the next block, so the text has none at its end.
    if (!first) shown += block.AfterBlank ? "\r\n\r\n" : "\r\n";
    first = false;
    for (const HelpSpan& span : block.Spans) shown += span.Text;
  }
  return shown;
}

}  // namespace

std::size_t FormatHelpTopic(const char* text, std::size_t size,
                            const HelpTopic& topic, char* dest,
                            std::size_t destSize) {
  const std::string shown = PlainHelpText(ParseHelpTopic(text, size, topic));
  TextSink sink{dest, destSize, 0};
  for (char c : shown) sink.Put(c);
  if (dest != nullptr && destSize > 0) {
    // The zero goes behind a text that fits, else at the front. With destSize 8 a text of 7
    // characters is kept whole; one of 8 leaves dest empty and 8 is returned.
    dest[sink.length < destSize ? sink.length : 0] = '\0';
  }
  return sink.length;
}

// Searches the title and the text as shown, not the raw file. Comments and hidden link keys are
// thus not found, while the titles shown for links are.
std::vector<std::uint32_t> SearchHelpTopics(const char* text, std::size_t size,
                                            const std::string& word) {
  std::vector<std::uint32_t> keys;
  if (word.empty()) return keys;
  std::string wanted = word;
  // Word and topic text are lowered by the same system call, so accented letters of the ANSI code
  // page match too.
  CharLowerBuffA(wanted.data(), static_cast<DWORD>(wanted.size()));
  std::size_t position = 0;
  HelpTopic topic;
  while (NextHelpTopic(text, size, &position, &topic) == ResultOk) {
    if (topic.BodyLength == 0) continue;
    bool seen = false;
    for (std::uint32_t key : keys) seen = seen || key == topic.Key;
    if (seen) continue;  // only a key's first topic is ever shown
    std::string haystack = topic.Title;
    // Keeps the title's last word from joining the body's first word into a false match.
    haystack += '\n';
    const std::size_t length = FormatHelpTopic(text, size, topic, nullptr, 0);
    // The first call learned the length. The extra byte is for the zero that the second call
    // writes, and the resize below drops it again.
    std::string body(length + 1, '\0');
    FormatHelpTopic(text, size, topic, body.data(), body.size());
    body.resize(length);
    haystack += body;
    CharLowerBuffA(haystack.data(), static_cast<DWORD>(haystack.size()));
    if (haystack.find(wanted) != std::string::npos) keys.push_back(topic.Key);
  }
  return keys;
}

namespace {

constexpr int kContentsId = 2;
constexpr int kBackId = 3;
constexpr int kSearchTextId = 4;
constexpr int kSearchId = 5;
constexpr int kBarHeight = 28;

// What the window shows: a topic, or the topics that hold a word.
struct HelpPage {
  // Pages are kept as keys, not as text, so going back reads the topic again from the help text
  // held at that time.
  std::uint32_t Key;   // 0 for a search page
  std::string Search;
};

// The help file's text as last read, the page shown and those before it.
std::string helpText;
std::string helpFileName;
HelpPage currentPage{0, {}};
std::vector<HelpPage> pagesBefore;

HWND Child(int id) { return GetDlgItem(helpWindow, id); }

// The window's controls in the order Tab moves through them.
constexpr int kTabOrder[] = {kContentsId, kBackId, kSearchTextId, kSearchId,
                             kHelpViewId};

void ShowHelpMessage(HWND owner, int number, const char* helpFile,
                     const char* text2);

// The search page: a heading and a link to every topic that holds the word.
std::vector<HelpBlock> SearchPage(const std::string& word, std::string* title) {
  char heading[kHelpTitleSize + 64];
  FillMessageText(heading, sizeof heading, LoadText(IDS_HELP_SEARCH_TITLE),
                  word.c_str(), nullptr);
  *title = heading;
  std::vector<HelpBlock> blocks;
  blocks.push_back({HelpBlock::Heading, false, {{heading, 0}}});
  const std::vector<std::uint32_t> keys =
      SearchHelpTopics(helpText.data(), helpText.size(), word);
  for (std::uint32_t key : keys) {
    HelpTopic topic;
    if (FindHelpTopic(helpText.data(), helpText.size(), key, &topic) != ResultOk)
      continue;
    blocks.push_back({HelpBlock::Line, false, {{topic.Title, key}}});
  }
  if (keys.empty()) {
    char none[kHelpTitleSize + 64];
    FillMessageText(none, sizeof none, LoadText(IDS_HELP_SEARCH_NONE),
                    word.c_str(), nullptr);
    blocks.push_back({HelpBlock::Paragraph, true, {{none, 0}}});
  }
  return blocks;
}

// Puts a page into the window; false (after the message) for a topic the
// file does not hold.
bool ShowPage(const HelpPage& page) {
  std::vector<HelpBlock> blocks;
  std::string title;
  if (page.Key != 0) {
    HelpTopic topic;
    if (FindHelpTopic(helpText.data(), helpText.size(), page.Key, &topic) !=
        ResultOk) {
      char number[8];
      std::snprintf(number, sizeof number, "%u",
                    static_cast<unsigned>(page.Key));
      ShowHelpMessage(helpWindow, IDS_HELP_NO_TOPIC, helpFileName.c_str(),
                      number);
      return false;
    }
    blocks = ParseHelpTopic(helpText.data(), helpText.size(), topic);
    title = topic.Title;
  } else {
    blocks = SearchPage(page.Search, &title);
  }
  // The view's own text is the page as plain text, for whoever reads it.
  SetWindowTextA(helpWindow, title.c_str());
  SetWindowTextA(helpView, PlainHelpText(blocks).c_str());
  SetHelpViewBlocks(helpView, blocks);
  EnableWindow(Child(kBackId), !pagesBefore.empty());
  return true;
}

// Shows a page; the one shown before it is kept for Back when `remember`.
void GoTo(const HelpPage& page, bool remember) {
  // A page that cannot be shown changes neither the history nor the current page.
  if (!ShowPage(page)) return;
  if (remember) pagesBefore.push_back(currentPage);
  currentPage = page;
  // ShowPage set the button before the old page was pushed, so it is set again here. Otherwise
  // Back would stay disabled after the first link.
  EnableWindow(Child(kBackId), !pagesBefore.empty());
}

void GoBack() {
  if (pagesBefore.empty()) return;
  // A copy, because pop_back destroys the entry. An entry that can no longer be shown is dropped,
  // so the next Back reaches the one before it.
  const HelpPage page = pagesBefore.back();
  pagesBefore.pop_back();
  if (ShowPage(page)) currentPage = page;
  EnableWindow(Child(kBackId), !pagesBefore.empty());
}

void Search() {
  char word[kHelpTitleSize] = "";
  GetWindowTextA(Child(kSearchTextId), word, sizeof word);
  std::string text = word;
  while (!text.empty() && IsBlank(text.back())) text.pop_back();
  while (!text.empty() && IsBlank(text.front())) text.erase(0, 1);
  // A box that is empty or holds blanks alone leaves the page as it is.
  if (text.empty()) return;
  GoTo({0, text}, true);
  SetFocus(helpView);
}

// Tries the controls after `from` in turn, wrapping round, and skips disabled ones such as Back
// without a history. The last step comes back to the starting control, so the loop ends even when
// no other can take the focus.
void MoveFocusAlong(HWND from, bool back) {
  const int count = static_cast<int>(sizeof kTabOrder / sizeof kTabOrder[0]);
  int at = 0;
  for (int i = 0; i < count; ++i)
    if (Child(kTabOrder[i]) == from) at = i;
  for (int step = 1; step <= count; ++step) {
    // Adding count - step moves backwards without a negative remainder. With 5 controls, back from
    // index 0 gives (0 + 4) % 5 = 4, the help view.
    const int next = (at + (back ? count - step : step)) % count;
    HWND control = Child(kTabOrder[next]);
    if (control != nullptr && IsWindowEnabled(control)) {
      SetFocus(control);
      return;
    }
  }
}

// The buttons and the search box: Escape closes the window, Tab moves on,
// Enter in the box searches.
LRESULT CALLBACK ControlProc(HWND control, UINT message, WPARAM wParam,
                             LPARAM lParam) {
  // The control's own procedure, stored here by MakeControl; messages not handled below must reach
  // it or the control stops working.
  const auto own = reinterpret_cast<WNDPROC>(
      GetWindowLongPtrA(control, GWLP_USERDATA));
  // Asks a dialog-style message loop to leave Tab, Enter and Escape to this control.
  if (message == WM_GETDLGCODE) return DLGC_WANTALLKEYS;
  if (message == WM_KEYDOWN) {
    switch (wParam) {
      case VK_ESCAPE:
        // This destroys the control as well, so the procedure returns at once and does not use it
        // again.
        DestroyWindow(helpWindow);
        return 0;
      case VK_TAB:
        MoveFocusAlong(control, GetKeyState(VK_SHIFT) < 0);
        return 0;
      case VK_RETURN:
        if (GetDlgCtrlID(control) == kSearchTextId) {
          Search();
        } else {
          // On a button Enter acts as a click, which comes back to HelpWndProc as WM_COMMAND.
          SendMessageA(control, BM_CLICK, 0, 0);
        }
        return 0;
    }
  }
  if (message == WM_CHAR && (wParam == '\t' || wParam == '\r' ||
                             wParam == 27))
    return 0;  // handled as keys above; no beep
  return CallWindowProcA(own, control, message, wParam, lParam);
}

HWND MakeControl(HWND window, const char* kind, const char* text, DWORD style,
                 int id) {
  HWND control = CreateWindowExA(
      std::strcmp(kind, "EDIT") == 0 ? WS_EX_CLIENTEDGE : 0, kind, text,
      WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, 0, 0, 0, 0, window,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
      GetModuleHandleA(nullptr), nullptr);
  if (control == nullptr) return nullptr;
  SendMessageA(control, WM_SETFONT,
               reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), 0);
  // The inner call puts ControlProc in place and returns the old procedure, which the outer call
  // keeps in the user data for ControlProc to find.
  SetWindowLongPtrA(control, GWLP_USERDATA,
                    SetWindowLongPtrA(control, GWLP_WNDPROC,
                                      reinterpret_cast<LONG_PTR>(ControlProc)));
  return control;
}

LRESULT OnCreate(HWND window) {
  helpView = CreateHelpView(window, kHelpViewId);
  // An answer of -1 to WM_CREATE makes CreateWindowExA destroy the window and return null, which
  // OpenHelpWindow reports.
  if (helpView == nullptr) return -1;
  if (MakeControl(window, "BUTTON", LoadText(IDS_HELP_CONTENTS_BUTTON),
                  BS_PUSHBUTTON, kContentsId) == nullptr ||
      MakeControl(window, "BUTTON", LoadText(IDS_HELP_BACK_BUTTON),
                  BS_PUSHBUTTON, kBackId) == nullptr ||
      MakeControl(window, "EDIT", "", ES_AUTOHSCROLL, kSearchTextId) ==
          nullptr ||
      MakeControl(window, "BUTTON", LoadText(IDS_HELP_SEARCH_BUTTON),
                  BS_PUSHBUTTON, kSearchId) == nullptr)
    return -1;
  // Matches the buffer in Search, which holds kHelpTitleSize characters with the zero, so no typed
  // text is cut there.
  SendMessageA(Child(kSearchTextId), EM_LIMITTEXT, kHelpTitleSize - 1, 0);
  return 0;
}

void PlaceControls(int width, int height) {
  constexpr int kTop = 3;
  constexpr int kHigh = kBarHeight - 6;
  MoveWindow(Child(kContentsId), 4, kTop, 76, kHigh, TRUE);
  MoveWindow(Child(kBackId), 84, kTop, 60, kHigh, TRUE);
  // The search button keeps to the right edge and the box fills the space before it. At width 500
  // the button starts at 432 and the box is 278 wide, from 150 to 428. Below width 288 the button
  // stays at 220, so the box keeps 66 and never gets a negative width.
  const int searchLeft = std::max(width - 68, 220);
  MoveWindow(Child(kSearchTextId), 150, kTop, searchLeft - 154, kHigh, TRUE);
  MoveWindow(Child(kSearchId), searchLeft, kTop, 64, kHigh, TRUE);
  MoveWindow(helpView, 0, kBarHeight, width, std::max(height - kBarHeight, 0),
             TRUE);
}

LRESULT CALLBACK HelpWndProc(HWND window, UINT message, WPARAM wParam,
                             LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      // Set here, not from the result of CreateWindowExA, because OnCreate already reaches the
      // controls through Child while that call is still running.
      helpWindow = window;
      return OnCreate(window);
    case WM_SIZE:
      if (helpView != nullptr) PlaceControls(LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_SETFOCUS:
      if (helpView != nullptr) SetFocus(helpView);
      return 0;
    case WM_COMMAND:
      // The search box also sends WM_COMMAND for its own notifications; those go to the default
      // procedure.
      if (HIWORD(wParam) != BN_CLICKED) break;
      switch (LOWORD(wParam)) {
        case kContentsId:
          GoTo({kHelpIndexKey, {}}, true);
          SetFocus(helpView);
          return 0;
        case kBackId:
          GoBack();
          SetFocus(helpView);
          return 0;
        case kSearchId:
          Search();
          return 0;
      }
      break;
    case HelpViewOpenLink:
      // wParam carries the key of the link's target.
      GoTo({static_cast<std::uint32_t>(wParam), {}}, true);
      return 0;
    case HelpViewKey:
      if (wParam == 0) {
        DestroyWindow(window);
      } else {
        GoBack();
      }
      return 0;
    case WM_DESTROY:
      if (window == helpWindow) {
        helpWindow = nullptr;
        helpView = nullptr;
        // A window opened later starts with no history. The help text itself stays until the next
        // request replaces it.
        pagesBefore.clear();
        currentPage = {0, {}};
      }
      return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// Returns with a window that exists but, when new, is not yet visible; ShowTopic shows it once the
// page is in place.
bool OpenHelpWindow() {
  if (helpWindow != nullptr && IsWindow(helpWindow)) return true;
  helpWindow = nullptr;
  helpView = nullptr;
  const HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSA existing;
  // The class stays registered after the window closes, and registering it a second time would
  // fail.
  if (!GetClassInfoA(instance, kHelpWindowClass, &existing)) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = HelpWndProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(nullptr, IDI_QUESTION);
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kHelpWindowClass;
    if (RegisterClassA(&windowClass) == 0) return false;
  }
  // Not owned: the help stays open beside the program when the dialog that
  // asked for it closes, and is not disabled by the next modal dialog.
  const HWND made = CreateWindowExA(
      0, kHelpWindowClass, "", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
      CW_USEDEFAULT, 520, 420, nullptr, nullptr, instance, nullptr);
  // A failed creation may have set the globals in WM_CREATE, so they are cleared again.
  if (made == nullptr) {
    helpWindow = nullptr;
    helpView = nullptr;
  }
  return made != nullptr;
}

// Shows a help-engine message about the help file; text2 as the message's
// second placeholder.
void ShowHelpMessage(HWND owner, int number, const char* helpFile,
                     const char* text2) {
  ShowMessageBox(owner, number, helpFile, text2, MessageShortenText1,
                 MB_OK | MB_ICONINFORMATION);
}

// Reads the whole help file into a new block; ResultFileMissing when it
// cannot be read (nothing allocated then).
Result ReadHelpFile(HWND owner, const char* helpFile, MemHandle* block,
                    std::size_t* size) {
  *block = 0;
  *size = 0;
  if (helpFile == nullptr || helpFile[0] == '\0') return ResultFileMissing;
  const HANDLE file =
      CreateFileA(helpFile, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return ResultFileMissing;
  LARGE_INTEGER fileSize;
  // The size is checked before any memory is asked for. The limit also means that the length fits
  // the DWORD that ReadFile takes.
  if (!GetFileSizeEx(file, &fileSize) || fileSize.QuadPart < 0 ||
      static_cast<unsigned long long>(fileSize.QuadPart) > kHelpFileMaxSize) {
    CloseHandle(file);
    return ResultFileMissing;
  }
  const std::size_t length = static_cast<std::size_t>(fileSize.QuadPart);
  // The extra byte keeps the request above zero for an empty file. On ResultOk the block belongs
  // to the caller, who must free it with FreeGlobalMemory.
  Result result = AllocGlobalMemory(owner, "ReadHelpFile (1)", length + 1, block);
  if (result != ResultOk) {
    CloseHandle(file);
    *block = 0;
    return result;
  }
  char* text = nullptr;
  result = LockGlobalMemory(owner, "ReadHelpFile (2)", *block, &text);
  if (result != ResultOk) {
    CloseHandle(file);
    return result;
  }
  std::size_t done = 0;
  while (done < length) {
    DWORD got = 0;
    const DWORD want = static_cast<DWORD>(length - done);
    // ReadFile may give less than was asked, hence the loop. A read of 0 bytes means the file
    // ended early; the length check below then refuses the partial text.
    if (!ReadFile(file, text + done, want, &got, nullptr) || got == 0) break;
    done += got;
  }
  CloseHandle(file);
  result = UnlockGlobalMemory(owner, "ReadHelpFile (3)", *block);
  if (result != ResultOk) return result;
  if (done != length) {
    FreeGlobalMemory(owner, *block);
    *block = 0;
    return ResultFileMissing;
  }
  *size = length;
  return ResultOk;
}

// Keeps the file's text for the window's own links and searches, then
// shows the topic, after the page shown so far when the window was open.
Result ShowTopic(HWND owner, MemHandle fileBlock, std::size_t size,
                 const char* helpFile, const HelpTopic& topic) {
  char* text = nullptr;
  Result result = LockGlobalMemory(owner, "ShowTopic (1)", fileBlock, &text);
  if (result != ResultOk) return result;
  // Must come before GoTo, which finds the topic again in this copy by its key. Links, searches
  // and Back also use the new text from here on.
  helpText.assign(text, size);
  result = UnlockGlobalMemory(owner, "ShowTopic (3)", fileBlock);
  if (result != ResultOk) return result;
  helpFileName = helpFile;

  // Asked before OpenHelpWindow, after which the window exists in either case.
  const bool wasOpen = helpWindow != nullptr && IsWindow(helpWindow);
  if (!OpenHelpWindow()) return ResultStop;
  // A new window has no page worth keeping: remembering its initial currentPage would put an empty
  // search into the history. Asking again for the topic already shown adds no entry either.
  GoTo({topic.Key, {}}, wasOpen && currentPage.Key != topic.Key);
  if (IsIconic(helpWindow)) {
    ShowWindow(helpWindow, SW_RESTORE);
  } else {
    ShowWindow(helpWindow, SW_SHOWNORMAL);
  }
  // Raises the window above the others without moving or resizing it.
  SetWindowPos(helpWindow, HWND_TOP, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  return ResultOk;
}

}  // namespace

HWND GetHelpWindow() { return helpWindow; }

Result ShowHelp(HWND owner, const char* helpFile, HelpCommand command,
                std::uint16_t context) {
  std::uint32_t key = 0;
  switch (command) {
    case HelpCommand::Quit:
      // WM_DESTROY also clears the history. Quit never reads the help file, so it works when the
      // file is missing.
      if (helpWindow != nullptr) DestroyWindow(helpWindow);
      helpWindow = nullptr;
      helpView = nullptr;
      return ResultOk;
    case HelpCommand::Context:
      // Context 0 matches no topic, as ParseKey refuses it, and ends in the message for a missing
      // topic.
      key = context;
      break;
    case HelpCommand::Index:
      key = kHelpIndexKey;
      break;
    case HelpCommand::HelpOnHelp:
      key = kHelpOnHelpKey;
      break;
    default:
      return ResultNotListed;
  }

  MemHandle block = 0;
  std::size_t size = 0;
  Result result = ReadHelpFile(owner, helpFile, &block, &size);
  if (result == ResultFileMissing) {
    ShowHelpMessage(owner, IDS_HELP_NO_FILE, helpFile, nullptr);
    return result;
  }
  // Other failures are returned without a help message.
  if (result != ResultOk) return result;

  char* text = nullptr;
  result = LockGlobalMemory(owner, "ShowHelp (1)", block, &text);
  if (result != ResultOk) return result;
  HelpTopic topic;
  // The topic holds a copied title and offsets, no pointers, so it stays valid after the unlock
  // below.
  const Result found = FindHelpTopic(text, size, key, &topic);
  result = UnlockGlobalMemory(owner, "ShowHelp (2)", block);
  if (result != ResultOk) return result;

  if (found == ResultOk) {
    result = ShowTopic(owner, block, size, helpFile, topic);
    if (result == ResultFatal) return result;
  } else if (found == ResultFileMissing) {
    ShowHelpMessage(owner, IDS_HELP_NOT_HELP_FILE, helpFile, nullptr);
    result = found;
  } else if (key == kHelpIndexKey) {
    ShowHelpMessage(owner, IDS_HELP_NO_INDEX, helpFile, nullptr);
    result = found;
  } else if (key == kHelpOnHelpKey) {
    ShowHelpMessage(owner, IDS_HELP_NO_ONHELP, helpFile, nullptr);
    result = found;
  } else {
    // Keys that reach this point come from a 16-bit context, so five digits and the zero fit.
    char number[8];
    std::snprintf(number, sizeof number, "%u", static_cast<unsigned>(key));
    ShowHelpMessage(owner, IDS_HELP_NO_TOPIC, helpFile, number);
    result = found;
  }
  const Result freed = FreeGlobalMemory(owner, block);
  // A fatal result from freeing outweighs the outcome of the request; any other is ignored in
  // favour of it.
  return freed == ResultFatal ? freed : result;
}

namespace help_testing {
// Gives false while no help window is open, without asking the view.
bool LinkRect(int ordinal, RECT* rect) {
  return helpView != nullptr && HelpViewLinkRect(helpView, ordinal, rect);
}
}  // namespace help_testing
