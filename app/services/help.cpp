// The help engine: the help-file reader and the help window. The file
// format is described in help.h and at the top of DYADEX16.HLP.
#include "services/help.h"

#include <cstdio>
#include <cstring>

#include "core/memory.h"
#include "resources/resource.h"
#include "services/messages.h"


namespace {

// A help request runs from file to screen in one go: ShowHelp reads the whole file into a memory
// block, FindHelpTopic walks it through NextHelpTopic until a key matches, and ShowTopic formats
// that topic into a second block for a read-only edit control. The parsing half works on a text
// pointer and a size and touches no window. A HelpTopic holds offsets into the text, so it means
// something only together with the text it was read from. The two window handles are the only
// state kept between requests; the file is read anew for each topic shown.
constexpr char kSignature[] = "DYADEX HELP 1";
constexpr char kHelpWindowClass[] = "DyadexHelp";
constexpr int kHelpViewId = 1;

// The one help window of the program and its text view.
HWND helpWindow = nullptr;
// Set while the help window is still being created, so for a moment it is valid when helpWindow is
// still null. Both are cleared together when the window is destroyed.
HWND helpView = nullptr;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }

// One line of the file text: [start, start + length), its end of line not
// included. `next` is where the following line starts.
struct Line {
  // Offsets from the start of the text, not pointers, so a line can be used with the same text
  // wherever it is locked.
  std::size_t start;
  std::size_t length;
  std::size_t next;
};

// The line starting at `position`; false at the end of the text.
bool ReadLine(const char* text, std::size_t size, std::size_t position,
              Line* line) {
  // A last line without a line end is still returned, but a text that ends in a line end gives no
  // extra empty line after it.
  if (position >= size) return false;
  std::size_t end = position;
  while (end < size && !IsLineEnd(text[end])) ++end;
  line->start = position;
  line->length = end - position;
  // CR, LF and CR LF each end one line. The pair must be taken together, or each such line would
  // be followed by a false empty one, which ends a paragraph. For "AB\r\nC" the first line has
  // start 0, length 2 and next 4.
  if (end < size) {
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

// The mark counts only in the first column; an "@" after a blank is ordinary text.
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
  const std::size_t signatureLength = sizeof kSignature - 1;
  // The length is tested first, so that memcmp stays inside the first line even in a very short
  // file.
  if (line.length < signatureLength ||
      std::memcmp(text, kSignature, signatureLength) != 0) {
    return false;
  }
  // Without this test a first line such as "DYADEX HELP 10" would pass as the signature.
  for (std::size_t i = signatureLength; i < line.length; ++i) {
    if (!IsBlank(text[i])) return false;
  }
  *next = line.next;
  return true;
}

// Only the file's side is folded to lower case, so word must be given in lower case.
bool SameWord(const char* text, std::size_t length, const char* word) {
  if (std::strlen(word) != length) return false;
  for (std::size_t i = 0; i < length; ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != word[i]) return false;
  }
  return true;
}

// Reads an "@key title" line into topic's key and title; false when the
// line is not a well-formed topic line.
bool ParseTopicLine(const char* text, const Line& line, HelpTopic* topic) {
  // Steps over the "@", which the caller must have found with StartsTopic. In "@ 5 Title" the key
  // is empty and the line is refused.
  const char* p = text + line.start + 1;
  const char* end = text + line.start + line.length;
  const char* key = p;
  while (p < end && !IsBlank(*p)) ++p;
  const std::size_t keyLength = static_cast<std::size_t>(p - key);
  if (keyLength == 0) return false;

  if (SameWord(key, keyLength, "index")) {
    topic->Key = kHelpIndexKey;
  } else if (SameWord(key, keyLength, "onhelp")) {
    topic->Key = kHelpOnHelpKey;
  } else {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < keyLength; ++i) {
      if (key[i] < '0' || key[i] > '9') return false;
      value = value * 10 + static_cast<std::uint32_t>(key[i] - '0');
      // Tested at each digit, so value is at most 65535 before the next multiplication and cannot
      // wrap, however many digits follow. "65536" goes from 6553 to 65536 and is refused; "0012"
      // is the same key as "12".
      if (value > 0xFFFF) return false;
    }
    if (value == 0) return false;
    topic->Key = value;
  }

  while (p < end && IsBlank(*p)) ++p;
  while (end > p && IsBlank(end[-1])) --end;
  const std::size_t titleLength = static_cast<std::size_t>(end - p);
  // A title that does not fit with its terminating zero makes the whole line invalid; it is not
  // cut. The key is already stored by then, so topic may be used only after a true result.
  if (titleLength == 0 || titleLength >= sizeof topic->Title) return false;
  for (std::size_t i = 0; i < titleLength; ++i) {
    // Unsigned, because where char is signed the bytes above 127 would be negative and turn into
    // spaces.
    const unsigned char c = static_cast<unsigned char>(p[i]);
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
      // Stretched at each text line, so the body ends with the last of them. Blank and comment
      // lines at either edge fall outside it; those in between stay in and are dealt with by
      // FormatHelpTopic. For "\r\nHello\r\n\r\nBye\r\n\r\n" read from position 0, BodyStart is 2
      // and BodyLength 12.
      topic->BodyLength = line.start + line.length - topic->BodyStart;
    }
    position = line.next;
  }
  if (!seenText) topic->BodyStart = position;
  return position;
}

// Appends to a text whose size is bounded: counts every character, stores
// only while there is room for it and the terminating zero.
struct TextSink {
  char* dest;
  std::size_t destSize;
  std::size_t length;

  void Put(char c) {
    // Written as a sum because destSize - 1 would wrap for a size of 0. With destSize 4,
    // characters go to places 0 to 2 and place 3 is left for the zero.
    if (dest != nullptr && length + 1 < destSize) dest[length] = c;
    ++length;
  }
  void PutLineBreak() {
    Put('\r');
    Put('\n');
  }
};

}  // namespace

Result NextHelpTopic(const char* text, std::size_t size, std::size_t* position,
                     HelpTopic* topic) {
  std::size_t start = 0;
  if (text == nullptr || !HasSignature(text, size, &start)) {
    return ResultFileMissing;
  }
  // A caller starts with 0 and hands the same variable back each time; any position inside the
  // signature line is moved to the line after it.
  std::size_t at = *position < start ? start : *position;
  Line line;
  while (ReadLine(text, size, at, &line)) {
    at = line.next;
    // Text between the signature and the first topic line is passed over here.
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
  // The position now stands at the end of the text, so a further call gives the same answer.
  return ResultNoMoreEntries;
}

Result FindHelpTopic(const char* text, std::size_t size, std::uint32_t key,
                     HelpTopic* topic) {
  std::size_t position = 0;
  HelpTopic candidate;
  for (;;) {
    const Result result = NextHelpTopic(text, size, &position, &candidate);
    if (result == ResultNoMoreEntries) return ResultNotListed;
    if (result != ResultOk) return result;
    // A topic without text counts as not there, and the search goes on to a later topic with the
    // same key. Of several with text the first wins. The caller's topic is written only on
    // success.
    if (candidate.Key == key && candidate.BodyLength > 0) {
      *topic = candidate;
      return ResultOk;
    }
  }
}

std::size_t FormatHelpTopic(const char* text, std::size_t size,
                            const HelpTopic& topic, char* dest,
                            std::size_t destSize) {
  TextSink sink{dest, destSize, 0};
  std::size_t end = topic.BodyStart + topic.BodyLength;
  // The last comparison catches a sum that wrapped around. An end of 0 keeps the loop from
  // running, so offsets that do not fit this text give an empty result.
  if (topic.BodyStart > size || end > size || end < topic.BodyStart) end = 0;

  // Between two text lines: nothing yet, inside a paragraph, or after a
  // paragraph that an empty line ended.
  enum { Start, InParagraph, AfterParagraph } state = Start;
  Line line;
  std::size_t position = topic.BodyStart;
  // The body's end is passed as the text size, so that no line can reach into the next topic.
  while (position < end && ReadLine(text, end, position, &line)) {
    position = line.next;
    // The state is left alone, so a comment between two text lines does not split their paragraph.
    if (IsComment(text, line)) continue;
    if (IsBlankLine(text, line)) {
      // Several blank lines in a row count as one, and blank lines before the first text count for
      // nothing.
      if (state == InParagraph) state = AfterParagraph;
      continue;
    }
    std::size_t from = line.start;
    const std::size_t to = line.start + line.length;
    // A line that begins with a blank or "- " keeps its own line; others are joined to the text
    // before them. This is tested before the backslash is dropped, so "\- x" is joined and shows
    // as "- x".
    const bool ownLine = IsBlank(text[from]) ||
                         (line.length >= 2 && text[from] == '-' &&
                          text[from + 1] == ' ');
    // The backslash lets a text line begin with a character that would otherwise be a mark:
    // "\@home" shows as "@home". Only one is removed.
    if (text[from] == '\\') ++from;
    // Breaks are written before a line, not after it, so the result never ends in one. The lines
    // "One", "two", "" and "- a" give "One two", an empty line, then "- a".
    if (state == AfterParagraph) {
      sink.PutLineBreak();
      sink.PutLineBreak();
    } else if (state == InParagraph) {
      if (ownLine) {
        sink.PutLineBreak();
      } else {
        sink.Put(' ');
      }
    }
    for (std::size_t i = from; i < to; ++i) {
      const unsigned char c = static_cast<unsigned char>(text[i]);
      sink.Put(c < ' ' && c != '\t' ? ' ' : static_cast<char>(c));
    }
    state = InParagraph;
  }

  if (dest != nullptr && destSize > 0) {
    // A text that does not fit leaves an empty string, not a cut one. "Hello" needs a destSize of
    // 6; with 5 the result is "" and the return value is still 5.
    dest[sink.length < destSize ? sink.length : 0] = '\0';
  }
  return sink.length;
}

namespace {

LRESULT OnCreate(HWND window) {
  // Created without a size; WM_SIZE fits it to the client area. Without ES_AUTOHSCROLL the control
  // wraps long lines, so the joined paragraphs follow the width of the window.
  helpView = CreateWindowExA(
      WS_EX_CLIENTEDGE, "EDIT", "",
      WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY |
          ES_AUTOVSCROLL,
      0, 0, 0, 0, window, reinterpret_cast<HMENU>(kHelpViewId),
      GetModuleHandleA(nullptr), nullptr);
  // A result of -1 from WM_CREATE makes CreateWindowExA return null, which OpenHelpWindow reports
  // as a failure.
  if (helpView == nullptr) return -1;
  SendMessageA(helpView, WM_SETFONT,
               reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), 0);
  SendMessageA(helpView, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN,
               MAKELPARAM(6, 6));
  // Topics may be longer than an edit control's first limit.
  SendMessageA(helpView, EM_SETLIMITTEXT, 0, 0);
  return 0;
}

LRESULT CALLBACK HelpWndProc(HWND window, UINT message, WPARAM wParam,
                             LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      return OnCreate(window);
    case WM_SIZE:
      if (helpView != nullptr) {
        MoveWindow(helpView, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
      }
      return 0;
    case WM_SETFOCUS:
      // The focus goes on to the text, so that the arrow and page keys scroll it.
      if (helpView != nullptr) SetFocus(helpView);
      return 0;
    case WM_DESTROY:
      // No quit message is posted: closing the help must not end the program. Windows destroys the
      // child view itself, and forgetting both handles makes the next request build a new window.
      if (window == helpWindow) {
        helpWindow = nullptr;
        helpView = nullptr;
      }
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

bool OpenHelpWindow() {
  if (helpWindow != nullptr && IsWindow(helpWindow)) return true;
  helpWindow = nullptr;
  helpView = nullptr;
  const HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSA existing;
  // The class stays registered after its window closes, and registering it twice would fail, so a
  // second opening must find it here.
  if (!GetClassInfoA(instance, kHelpWindowClass, &existing)) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = HelpWndProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(nullptr, IDI_QUESTION);
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = kHelpWindowClass;
    if (RegisterClassA(&windowClass) == 0) return false;
  }
  // Not owned: the help stays open beside the program when the dialog that
  // asked for it closes, and is not disabled by the next modal dialog.
  helpWindow = CreateWindowExA(0, kHelpWindowClass, "", WS_OVERLAPPEDWINDOW,
                               CW_USEDEFAULT, CW_USEDEFAULT, 480, 360, nullptr,
                               nullptr, instance, nullptr);
  // The window is still hidden; ShowTopic shows it once the text is in place.
  return helpWindow != nullptr;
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
  // The size is compared as a 64-bit number before it is narrowed to size_t.
  if (!GetFileSizeEx(file, &fileSize) || fileSize.QuadPart < 0 ||
      static_cast<unsigned long long>(fileSize.QuadPart) > kHelpFileMaxSize) {
    CloseHandle(file);
    return ResultFileMissing;
  }
  const std::size_t length = static_cast<std::size_t>(fileSize.QuadPart);
  // The extra byte keeps the request above zero for an empty file. Such a file is read
  // successfully with size 0 and is turned down later for lack of a signature.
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
  // One ReadFile call may deliver less than was asked for. Zero bytes means the end came early,
  // for example because the file shrank after its size was taken.
  while (done < length) {
    DWORD got = 0;
    const DWORD want = static_cast<DWORD>(length - done);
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

// Puts the topic's text into the window and its title into the caption.
Result ShowTopic(HWND owner, MemHandle fileBlock, std::size_t size,
                 const HelpTopic& topic) {
  char* text = nullptr;
  Result result = LockGlobalMemory(owner, "ShowTopic (1)", fileBlock, &text);
  if (result != ResultOk) return result;
  // The first pass stores nothing and only counts; the second, over the same text, fills a block
  // of exactly that length plus the zero. The file block must stay locked until the second pass is
  // done.
  const std::size_t length = FormatHelpTopic(text, size, topic, nullptr, 0);
  MemHandle viewBlock = 0;
  result = AllocGlobalMemory(owner, "ShowTopic (2)", length + 1, &viewBlock);
  if (result != ResultOk) {
    UnlockGlobalMemory(owner, "ShowTopic (3)", fileBlock);
    return result;
  }
  char* view = nullptr;
  result = LockGlobalMemory(owner, "ShowTopic (4)", viewBlock, &view);
  if (result != ResultOk) return result;
  FormatHelpTopic(text, size, topic, view, length + 1);
  result = UnlockGlobalMemory(owner, "ShowTopic (5)", fileBlock);
  if (result != ResultOk) return result;

  // Opened only once the text is ready, so a memory failure before this point neither brings up an
  // empty window nor disturbs the topic on show.
  if (!OpenHelpWindow()) {
    result = UnlockGlobalMemory(owner, "ShowTopic (6)", viewBlock);
    if (result != ResultOk) return result;
    FreeGlobalMemory(owner, viewBlock);
    return ResultStop;
  }
  SetWindowTextA(helpWindow, topic.Title);
  // The control takes its own copy of the text, so the view block can be unlocked and freed right
  // after.
  SetWindowTextA(helpView, view);
  result = UnlockGlobalMemory(owner, "ShowTopic (7)", viewBlock);
  if (result != ResultOk) return result;
  result = FreeGlobalMemory(owner, viewBlock);
  if (result != ResultOk) return result;

  // Puts the caret at the start and scrolls to it, so that the topic shows from its first line.
  SendMessageA(helpView, EM_SETSEL, 0, 0);
  SendMessageA(helpView, EM_SCROLLCARET, 0, 0);
  if (IsIconic(helpWindow)) {
    ShowWindow(helpWindow, SW_RESTORE);
  } else {
    ShowWindow(helpWindow, SW_SHOWNORMAL);
  }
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
      // DestroyWindow sends WM_DESTROY before it returns, so HelpWndProc has already run for it
      // here.
      if (helpWindow != nullptr) DestroyWindow(helpWindow);
      helpWindow = nullptr;
      helpView = nullptr;
      return ResultOk;
    case HelpCommand::Context:
      // A context of 0 finds no numbered topic, since ParseTopicLine refuses 0 as a number.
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
  if (result != ResultOk) return result;

  char* text = nullptr;
  result = LockGlobalMemory(owner, "ShowHelp (1)", block, &text);
  if (result != ResultOk) return result;
  HelpTopic topic;
  // The topic holds offsets, not pointers, so the block can be unlocked here and locked again by
  // ShowTopic, even at another address.
  const Result found = FindHelpTopic(text, size, key, &topic);
  result = UnlockGlobalMemory(owner, "ShowHelp (2)", block);
  if (result != ResultOk) return result;

  if (found == ResultOk) {
    result = ShowTopic(owner, block, size, topic);
    if (result == ResultFatal) return result;
  } else if (found == ResultFileMissing) {
    // The file itself was read, so here this result means that its first line is not the
    // signature.
    ShowHelpMessage(owner, IDS_HELP_NOT_HELP_FILE, helpFile, nullptr);
    result = found;
  } else if (key == kHelpIndexKey) {
    ShowHelpMessage(owner, IDS_HELP_NO_INDEX, helpFile, nullptr);
    result = found;
  } else if (key == kHelpOnHelpKey) {
    ShowHelpMessage(owner, IDS_HELP_NO_ONHELP, helpFile, nullptr);
    result = found;
  } else {
    // The key comes from a 16-bit context here, so five digits and the zero are the most it needs.
    char number[8];
    std::snprintf(number, sizeof number, "%u", static_cast<unsigned>(key));
    ShowHelpMessage(owner, IDS_HELP_NO_TOPIC, helpFile, number);
    result = found;
  }
  const Result freed = FreeGlobalMemory(owner, block);
  // A fatal failure to free the block outranks the outcome of the request; other failures to free
  // do not hide it.
  return freed == ResultFatal ? freed : result;
}
