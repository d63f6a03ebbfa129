// The help engine: every Help button, help menu item and chooser asks it for
// a topic of the help file, and it shows that topic in the program's help
// window (class "DyadexHelp": one window for the whole program, reused by
// every request, closed by the quit command).
//
// The help file (DYADEX16.HLP beside the program) is plain text:
//
//   DYADEX HELP 1
//   ; A line that begins with a semicolon is a comment, anywhere.
//   @1025 Open Script File
//   Text of the topic. Lines that follow each other form one paragraph,
//   which the window wraps to its width; an empty line ends a paragraph.
//   - A line that begins with "- ", a space or a tab starts a line of
//     its own (lists, field descriptions).
//   \@ A line whose text must begin with "@", ";" or "\" has a "\" put
//   before it; the "\" is not shown.
//   # A heading
//   A link to another topic: [[1026]] shows that topic's title, and
//   [[1026|save it]] shows "save it"; a click or Enter on it opens it.
//   @index Contents
//   ...
//
// - The first line is the signature "DYADEX HELP 1" (trailing blanks
//   allowed); a file without it is not a help file.
// - A line that begins with "@" starts a topic: "@", the key, one or more
//   blanks, the title. The key is a context number (1 to 65535, decimal),
//   "index" (the contents, for the Index command) or "onhelp" (how to use
//   help). The title (at most kHelpTitleSize - 1 characters) becomes the
//   window's caption.
// - The topic's text is every line after its "@" line up to the next line
//   that begins with "@", or the end of the file. Empty lines at its start
//   and end are dropped.
// - An "@" line that breaks these rules (a bad key, no title, a title too
//   long) starts no topic, and the lines under it belong to none.
// - The first topic of a key whose text is not empty is the one shown.
// - Lines end with LF, CR LF or CR. Control characters other than tab are
//   shown as blanks.
// - A line that begins with "# " is a heading: a line of its own, drawn
//   larger and bold.
// - "[[key]]" and "[[key|text]]" anywhere in a line are links: the key as
//   in an "@" line, the text shown instead of the target's title. A link
//   whose key is not well formed is shown as it is written.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/results.h"

// What the caller asks of the help engine; the numbers are the ones the
// platform's help command used.
enum class HelpCommand : UINT {
  Context = 1,     // show the topic of a context number
  Quit = 2,        // the program no longer needs the help file: close it
  Index = 3,       // show the contents topic
  HelpOnHelp = 4,  // show the topic on using help
};

// Keys of the two topics that have no context number.
inline constexpr std::uint32_t kHelpIndexKey = 0x10000;
inline constexpr std::uint32_t kHelpOnHelpKey = 0x10001;

// Room for a topic's title with its terminating zero.
inline constexpr std::size_t kHelpTitleSize = 64;

// The help file is read whole; a larger one is refused.
inline constexpr std::size_t kHelpFileMaxSize = 1 << 20;

// Context, Index and HelpOnHelp show the topic in the help window, made on
// the first request and brought to the front on every one; the context
// number is used by Context only. Quit closes the window, if any.
// Gives ResultOk, or after its message (owned by `owner`):
// ResultFileMissing when the file cannot be read or is not a help file,
// ResultNotListed when it has no topic for the request; ResultStop when no
// window can be made (no display). ResultNoMemory and ResultFatal come from
// the handle table.
Result ShowHelp(HWND owner, const char* helpFile, HelpCommand command,
                std::uint16_t context);

// The help window, or nullptr while none is open.
HWND GetHelpWindow();

// One topic found in the text of a help file.
struct HelpTopic {
  std::uint32_t Key;            // context number, kHelpIndexKey or kHelpOnHelpKey
  char Title[kHelpTitleSize];
  std::size_t BodyStart;        // the topic's lines in the file text,
  std::size_t BodyLength;       // empty lines at both ends left out
};

// Reads the text of a help file of `size` bytes (no terminating zero
// needed). `*position` is 0 for the first call and is moved on by each.
// ResultOk with the next well-formed topic (its text may be empty),
// ResultNoMoreEntries at the end, ResultFileMissing when the text is not a
// help file.
Result NextHelpTopic(const char* text, std::size_t size, std::size_t* position,
                     HelpTopic* topic);

// The first topic of `key` whose text is not empty: ResultOk,
// ResultNotListed, or ResultFileMissing when the text is not a help file.
Result FindHelpTopic(const char* text, std::size_t size, std::uint32_t key,
                     HelpTopic* topic);

// A piece of a topic's text: plain, or a link to the topic `Link`.
struct HelpSpan {
  std::string Text;
  std::uint32_t Link;  // 0: not a link
};

// One block of a topic as the window lays it out.
struct HelpBlock {
  enum Kind { Paragraph, Line, Heading } Type;
  bool AfterBlank;  // an empty line came before it
  std::vector<HelpSpan> Spans;
};

// The topic's text in blocks: comments dropped, escapes taken off, the
// lines of a paragraph joined with a blank, links with their shown text.
std::vector<HelpBlock> ParseHelpTopic(const char* text, std::size_t size,
                                      const HelpTopic& topic);

// The keys of the topics whose title or text holds `word`, without regard
// to case, in the order of the file; none for an empty word.
std::vector<std::uint32_t> SearchHelpTopics(const char* text, std::size_t size,
                                            const std::string& word);

// Writes the topic's text as the window shows it: comments dropped, escapes
// taken off, paragraphs joined, links as their shown text, lines separated
// by CR LF. Gives the length
// the whole text needs (without its zero); when that is destSize or more,
// dest is left empty rather than holding a cut text. dest may be nullptr
// with destSize 0 to learn the length.
std::size_t FormatHelpTopic(const char* text, std::size_t size,
                            const HelpTopic& topic, char* dest,
                            std::size_t destSize);

namespace help_testing {
// Where link `ordinal` (from 0, in reading order) of the shown topic lies
// in the view's client area; false when there is no such link.
bool LinkRect(int ordinal, RECT* rect);
}  // namespace help_testing
