// The help engine: the help-file reader on good and half-broken texts, the
// shipped help file, and the help window.
#include "services/help.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/memory.h"
#include "resources/resource.h"
#include "support/autopilot.h"
#include "support/message_responder.h"
#include "support/trees.h"

namespace {

// Ends in a newline, so a case can append its first topic straight behind it. Cases about other
// line ends or a bad signature spell theirs out.
constexpr char kSig[] = "DYADEX HELP 1\n";

// The two strings stay empty unless result is ResultOk, because Find fills them on that path
// alone.
struct FoundTopic {
  Result result;
  std::string title;
  std::string text;
};

// Looks the key up in a copy of `file` followed by bytes that must never be
// read, so a reader that runs past the size is caught.
FoundTopic Find(const std::string& file, std::uint32_t key) {
  // The tail is itself a topic, with key 1, so an overrun shows in the outcome. With a file ending
  // in "last" and no newline, a reader that ignored the size would carry the text on into the
  // tail.
  std::string buffer = file + "@1 Past the end\nnever read\n";
  HelpTopic topic{};
  FoundTopic found{FindHelpTopic(buffer.data(), file.size(), key, &topic), {},
                   {}};
  if (found.result == ResultOk) {
    found.title = topic.Title;
    // The first pass has no buffer and yields the length without the closing zero; the second gets
    // one byte more to write into. For "abc def" that is 7 from the first pass and a buffer of 8
    // for the second.
    std::size_t length =
        FormatHelpTopic(buffer.data(), file.size(), topic, nullptr, 0);
    std::string text(length + 1, '\0');
    FormatHelpTopic(buffer.data(), file.size(), topic, text.data(),
                    text.size());
    // Drops the closing zero, which would otherwise count as a character of the std::string and
    // make the comparison with the expected text fail.
    text.resize(length);
    found.text = text;
  }
  return found;
}

// One row of the parse table. title and text are compared only when result is ResultOk, so rows
// that expect a failure leave them "". Both are plain pointers and must point at storage that
// outlives the tests.
struct ParseCase {
  const char* name;
  std::string file;
  std::uint32_t key;
  Result result;
  const char* title;
  const char* text;
};

class HelpFileParse : public testing::TestWithParam<ParseCase> {};

TEST_P(HelpFileParse, FindsTheTopicAsTheFormatSays) {
  const ParseCase& c = GetParam();
  FoundTopic found = Find(c.file, c.key);
  // Stops here on a mismatch, since the title and text mean nothing when the result is already
  // wrong.
  ASSERT_EQ(found.result, c.result);
  if (c.result == ResultOk) {
    EXPECT_EQ(found.title, c.title);
    EXPECT_EQ(found.text, c.text);
  }
}

// The two sides of the title limit: 63 characters are accepted and 64 make the topic unlisted.
// They are named constants because a row keeps the c_str() of kTitle63, which would dangle if
// taken from a temporary.
const std::string kTitle63(63, 'T');
const std::string kTitle64(64, 'T');

// The rows pin the format. Neighbouring lines join with a space, a blank line parts paragraphs,
// and headings, indented lines and "- " lines stand alone, so "a\nb\n\nc\n- d" reads "a
// b\r\n\r\nc\r\n- d". A broken header still ends the topic before it, and the lines under it
// belong to no topic. A topic without text is passed over, so a later one with the same key is
// found; of two with text the first wins.
INSTANTIATE_TEST_SUITE_P(
    Cases, HelpFileParse,
    testing::Values(
        ParseCase{"Plain", std::string(kSig) + "@1025 Open\nOpens a script.\n",
                  1025, ResultOk, "Open", "Opens a script."},
        ParseCase{"CrLfAndBlankAfterSignature",
                  "DYADEX HELP 1  \r\n@7 Seven  \r\nline one\r\n", 7, ResultOk,
                  "Seven", "line one"},
        ParseCase{"CarriageReturnsOnly",
                  "DYADEX HELP 1\r@7 Seven\ra\r\rb\r", 7, ResultOk, "Seven",
                  "a\r\n\r\nb"},
        ParseCase{"NoNewlineAtEnd", std::string(kSig) + "@7 Seven\nlast", 7,
                  ResultOk, "Seven", "last"},
        ParseCase{"NoSignature", "@1025 Open\nOpens.\n", 1025,
                  ResultFileMissing, "", ""},
        ParseCase{"SignatureInOtherCase", "dyadex help 1\n@1 A\nx\n", 1,
                  ResultFileMissing, "", ""},
        ParseCase{"SignatureWithMore", "DYADEX HELP 12\n@1 A\nx\n", 1,
                  ResultFileMissing, "", ""},
        ParseCase{"Empty", "", 1, ResultFileMissing, "", ""},
        ParseCase{"SignatureOnly", "DYADEX HELP 1", 1, ResultNotListed, "",
                  ""},
        ParseCase{"OtherKeyOnly", std::string(kSig) + "@1026 Save\nx\n", 1025,
                  ResultNotListed, "", ""},
        ParseCase{"NoTitle", std::string(kSig) + "@1025\nbody\n", 1025,
                  ResultNotListed, "", ""},
        ParseCase{"BlankTitle", std::string(kSig) + "@1025   \nbody\n", 1025,
                  ResultNotListed, "", ""},
        ParseCase{"LongestTitle",
                  std::string(kSig) + "@1 " + kTitle63 + "\nbody\n", 1,
                  ResultOk, kTitle63.c_str(), "body"},
        ParseCase{"TitleTooLong",
                  std::string(kSig) + "@1 " + kTitle64 + "\nbody\n", 1,
                  ResultNotListed, "", ""},
        ParseCase{"KeyZero", std::string(kSig) + "@0 Zero\nbody\n", 0,
                  ResultNotListed, "", ""},
        ParseCase{"KeyAbove16Bits", std::string(kSig) + "@65536 Big\nbody\n",
                  65536, ResultNotListed, "", ""},
        // 2^32 + 1025: must not wrap round to 1025.
        ParseCase{"KeyHuge", std::string(kSig) + "@4294968321 Big\nbody\n",
                  1025, ResultNotListed, "", ""},
        ParseCase{"KeyMax", std::string(kSig) + "@65535 Max\nbody\n", 65535,
                  ResultOk, "Max", "body"},
        ParseCase{"KeyWithLetters", std::string(kSig) + "@10x5 Bad\nbody\n",
                  10, ResultNotListed, "", ""},
        ParseCase{"IndexAnyCase", std::string(kSig) + "@INDEX Contents\nall\n",
                  kHelpIndexKey, ResultOk, "Contents", "all"},
        ParseCase{"OnHelp", std::string(kSig) + "@onhelp Using help\nhow\n",
                  kHelpOnHelpKey, ResultOk, "Using help", "how"},
        ParseCase{"BrokenHeaderOwnsItsLines",
                  std::string(kSig) + "@1 One\nfirst\n@bad key\nleak\n@2 Two\n"
                                      "second\n",
                  1, ResultOk, "One", "first"},
        ParseCase{"TopicAfterBrokenHeader",
                  std::string(kSig) + "@1 One\nfirst\n@x\nleak\n@2 Two\n"
                                      "second\n",
                  2, ResultOk, "Two", "second"},
        ParseCase{"EmptyTopicGivesWayToLater",
                  std::string(kSig) + "@5 Empty\n\n; only a comment\n\n"
                                      "@5 Full\ntext\n",
                  5, ResultOk, "Full", "text"},
        ParseCase{"OnlyEmptyTopic", std::string(kSig) + "@5 Empty\n  \n\t\n",
                  5, ResultNotListed, "", ""},
        ParseCase{"FirstOfTwoWins",
                  std::string(kSig) + "@5 First\none\n@5 Second\ntwo\n", 5,
                  ResultOk, "First", "one"},
        ParseCase{"ParagraphsAndOwnLines",
                  std::string(kSig) + "@1 T\n\na\nb\n\nc\n- d\n  e\n\tf\n\n\n",
                  1, ResultOk, "T", "a b\r\n\r\nc\r\n- d\r\n  e\r\n\tf"},
        ParseCase{"CommentsAndEscapes",
                  std::string(kSig) + "@1 T\n; hidden\n\\@at\n\\;semi\n"
                                      "\\\\back\n",
                  1, ResultOk, "T", "@at ;semi \\back"},
        ParseCase{"ControlCharacters",
                  std::string(kSig) + "@1 T\x01itle\na" + std::string(1, '\0') +
                      "b\x07" "c\td\n",
                  1, ResultOk, "T itle", "a b c\td"},
        ParseCase{"LinksShowTheirTextOrTheTargetsTitle",
                  std::string(kSig) + "@1 T\nSee [[2|the other]], [[2]] and "
                                      "[[index]].\n@2 Two\nx\n@index All\ny\n",
                  1, ResultOk, "T", "See the other, Two and All."},
        ParseCase{"ABadLinkIsShownAsWritten",
                  std::string(kSig) + "@1 T\n[[x|no]] [[0]] [[2 open\n", 1,
                  ResultOk, "T", "[[x|no]] [[0]] [[2 open"},
        ParseCase{"HeadingsStandAlone",
                  std::string(kSig) + "@1 T\n# Head\nline one\nline two\n"
                                      "\n# Next\nmore\n",
                  1, ResultOk, "T",
                  "Head\r\nline one line two\r\n\r\nNext\r\nmore"},
        ParseCase{"CommentBeforeFirstTopic",
                  std::string(kSig) + "; @1 Not a topic\n@1 Real\nyes\n", 1,
                  ResultOk, "Real", "yes"}),
    [](const testing::TestParamInfo<ParseCase>& info) {
      // The name becomes part of the test's name, so googletest needs it to be unique in the table
      // and made of letters, digits and underscores.
      return std::string(info.param.name);
    });

TEST(HelpFileFormat, RefusesToCutATextThatDoesNotFit) {
  // The two body lines join to "abc def", 7 characters, so 8 bytes are just enough and 7 are one
  // too few.
  const std::string file = std::string(kSig) + "@1 T\nabc\ndef\n";
  HelpTopic topic{};
  ASSERT_EQ(FindHelpTopic(file.data(), file.size(), 1, &topic), ResultOk);
  const std::string full = "abc def";
  char dest[16];
  // Room for the text and its zero: written whole.
  std::fill(std::begin(dest), std::end(dest), 'x');
  EXPECT_EQ(FormatHelpTopic(file.data(), file.size(), topic, dest,
                            full.size() + 1),
            full.size());
  EXPECT_EQ(std::string(dest), full);
  // One short: nothing rather than a cut text, and nothing past the size.
  std::fill(std::begin(dest), std::end(dest), 'x');
  // The full length comes back even when nothing is written, so a caller can tell a short buffer
  // by a result that is not below the size it passed.
  EXPECT_EQ(FormatHelpTopic(file.data(), file.size(), topic, dest, full.size()),
            full.size());
  EXPECT_EQ(std::string(dest), "");
  // Index 7 is the first byte past the size passed in; the filler must still be there.
  EXPECT_EQ(dest[full.size()], 'x');
}

TEST(HelpFileFormat, ATopicSpanOutsideTheTextGivesNothing) {
  const std::string file = std::string(kSig) + "@1 T\nabc\n";
  HelpTopic topic{};
  ASSERT_EQ(FindHelpTopic(file.data(), file.size(), 1, &topic), ResultOk);
  // The body starts behind the signature and the header line, so a length equal to the whole file
  // must reach beyond its end.
  topic.BodyLength = file.size();  // runs past the end
  // Starts non-empty, so the check for "" below proves that a zero was written even though the
  // span was refused.
  char dest[64] = "x";
  EXPECT_EQ(FormatHelpTopic(file.data(), file.size(), topic, dest, sizeof dest),
            0u);
  EXPECT_EQ(std::string(dest), "");
}

// ---------------------------------------------------------------------------
// The shipped help file.

std::string ShippedHelpFile() {
  // The pieces join at compile time, so DYADEX_SOURCE_DIR has to be defined as a string literal.
  return DYADEX_SOURCE_DIR "/app/resources/DYADEX16.HLP";
}

// Every help context a dialog, menu or chooser of the program asks for.
const std::uint32_t kProgramContexts[] = {
    HELPID_DISPLAY_FONT,        HELPID_SET_LOG_FILE,
    HELPID_SET_LOG_VIEWER,      HELPID_SELECT_DIRECTORY,
    HELPID_OPEN_SCRIPT,         HELPID_SAVE_SCRIPT,
    HELPID_SAVE_SCRIPT_AS,      HELPID_FILE_INFO,
    HELPID_FILE_COUNTS,         HELPID_WINDOWS_WARNING,
    HELPID_LOG_SETUP,           HELPID_LOG_VIEWER,
    HELPID_LOG_ERROR,           HELPID_ADD_TASK,
    HELPID_DELETE_TASK,         HELPID_EDIT_TASK_NAME_DIRS,
    HELPID_EDIT_TASK_INC_MASKS, HELPID_EDIT_TASK_EXC_MASKS,
    HELPID_EDIT_TASK_DATE_TIME, HELPID_EDIT_TASK_OPTIONS,
    HELPID_CONFIRM_CREATE_SUBDIR, HELPID_CONFIRM_UPDATE_FILE,
    HELPID_SHOW_SPACE,          HELPID_SUBDIR_INFO,
    HELPID_WHATS_NEW,           kHelpIndexKey,
    kHelpOnHelpKey};

TEST(ShippedHelpFile, HasATopicWithTextForEveryContext) {
  bool ok = false;
  const std::string file = ReadFileText(ShippedHelpFile(), &ok);
  ASSERT_TRUE(ok) << ShippedHelpFile();
  for (std::uint32_t key : kProgramContexts) {
    // Going through Find puts the unread tail behind the shipped text as well.
    FoundTopic found = Find(file, key);
    ASSERT_EQ(found.result, ResultOk) << "context " << key;
    EXPECT_FALSE(found.title.empty()) << "context " << key;
    // A real topic, not a line standing in for one.
    EXPECT_GE(found.text.size(), 150u) << "context " << key;
  }
}

TEST(ShippedHelpFile, EveryTopicIsWellFormedAndKeyedOnce) {
  bool ok = false;
  const std::string file = ReadFileText(ShippedHelpFile(), &ok);
  ASSERT_TRUE(ok);
  // Every line that starts a topic must parse as one.
  std::size_t headerLines = 0;
  // Counts lines that begin with '@', splitting at '\n'. A last line without a newline ends at the
  // file size, which puts the next start past the end and stops the loop.
  for (std::size_t at = 0; at < file.size();) {
    std::size_t end = file.find('\n', at);
    if (end == std::string::npos) end = file.size();
    if (file[at] == '@') ++headerLines;
    at = end + 1;
  }
  std::vector<std::uint32_t> keys;
  // NextHelpTopic keeps its place here between calls, so it starts at 0 and must not be touched
  // inside the loop.
  std::size_t position = 0;
  HelpTopic topic{};
  Result result;
  while ((result = NextHelpTopic(file.data(), file.size(), &position,
                                 &topic)) == ResultOk) {
    EXPECT_GT(topic.BodyLength, 0u) << "topic " << topic.Key;
    // A second topic with the same key would be out of reach, as a lookup by key stops at the
    // first one that has text.
    for (std::uint32_t seen : keys) EXPECT_NE(seen, topic.Key);
    keys.push_back(topic.Key);
  }
  // The loop ends on any result but ResultOk; this tells a plain end of the file from an error
  // such as a missing signature.
  EXPECT_EQ(result, ResultNoMoreEntries);
  // A header that does not parse, or a topic that is not returned, leaves fewer keys than '@'
  // lines.
  EXPECT_EQ(keys.size(), headerLines);
}

TEST(ShippedHelpFile, EveryLinkOpensATopicAndTheContentsReachEveryTopic) {
  bool ok = false;
  const std::string file = ReadFileText(ShippedHelpFile(), &ok);
  ASSERT_TRUE(ok);
  // keys takes the topics in the file, fromContents the targets linked from the index topic. They
  // are compared after the walk, when both are complete.
  std::vector<std::uint32_t> keys, fromContents;
  std::size_t position = 0;
  HelpTopic topic{};
  while (NextHelpTopic(file.data(), file.size(), &position, &topic) ==
         ResultOk) {
    keys.push_back(topic.Key);
    for (const HelpBlock& block :
         ParseHelpTopic(file.data(), file.size(), topic)) {
      for (const HelpSpan& span : block.Spans) {
        // Link 0 marks plain text. It cannot clash with a real target, because 0 is refused as a
        // topic key.
        if (span.Link == 0) continue;
        HelpTopic target{};
        EXPECT_EQ(FindHelpTopic(file.data(), file.size(), span.Link, &target),
                  ResultOk)
            << "topic " << topic.Key << " links to " << span.Link;
        // Links from other topics do not count, so a topic reached only through another topic
        // fails the check below.
        if (topic.Key == kHelpIndexKey) fromContents.push_back(span.Link);
      }
    }
  }
  for (std::uint32_t key : keys) {
    // The contents page need not link to itself.
    if (key == kHelpIndexKey) continue;
    EXPECT_NE(std::find(fromContents.begin(), fromContents.end(), key),
              fromContents.end())
        << "the contents do not link to topic " << key;
  }
}

// ---------------------------------------------------------------------------
// The help window.

class HelpWindow : public testing::Test {
 protected:
  // Topic 1027 has a header but no text, so the tests can ask for a topic that is written in the
  // file and still not listed.
  void SetUp() override {
    SKIP_WITHOUT_WINDOWS();
    ASSERT_TRUE(scratch_.Ok()) << scratch_.Error();
    path_ = scratch_.Path("TEST.HLP");
    ASSERT_TRUE(WriteFileText(
        path_, std::string(kSig) + "@index Contents\nAll topics.\n"
                                   "@onhelp Using help\nScroll and read.\n"
                                   "@1025 Open Script File\nOpens a script.\n"
                                   "@1026 Save Script File\nSaves it.\n"
                                   "@1027 Empty\n\n"));
  }
  // Googletest runs this even when SetUp or the test stopped early, so a window left open by a
  // failed test does not carry over into the next one.
  void TearDown() override { ShowHelp(nullptr, path_.c_str(), HelpCommand::Quit, 0); }

  // A null window gives "", so a missing window shows up as a failed comparison. Longer texts are
  // cut at 255 characters.
  static std::string Text(HWND window) {
    char text[256] = "";
    if (window != nullptr) GetWindowTextA(window, text, sizeof text);
    return text;
  }
  // Looked up afresh on each call, because the view goes away with its window. Call it while the
  // help window is open: with a null parent FindWindowExA searches the desktop's children instead.
  static HWND View() {
    return FindWindowExA(GetHelpWindow(), nullptr, "DyadexHelpView", nullptr);
  }
  static std::string ViewText() { return Text(View()); }

  ScratchDir scratch_;
  std::string path_;
  // Collects the messages shown, so a test can check their caption and text, or that there were
  // none.
  MessageResponder responder_;
};

TEST_F(HelpWindow, ShowsTheTopicAndReusesTheWindow) {
  struct Step {
    HelpCommand command;
    // Stays 0 for Index and HelpOnHelp, where the command itself picks the topic.
    std::uint16_t context;
    const char* caption;
    const char* text;
  };
  const Step steps[] = {
      {HelpCommand::Context, 1025, "Open Script File", "Opens a script."},
      {HelpCommand::Context, 1026, "Save Script File", "Saves it."},
      {HelpCommand::Index, 0, "Contents", "All topics."},
      {HelpCommand::HelpOnHelp, 0, "Using help", "Scroll and read."},
  };
  HWND first = nullptr;
  for (const Step& step : steps) {
    ASSERT_EQ(ShowHelp(nullptr, path_.c_str(), step.command, step.context),
              ResultOk);
    HWND window = GetHelpWindow();
    ASSERT_NE(window, nullptr);
    // The first request sets the handle that the later ones must match.
    if (first == nullptr) first = window;
    EXPECT_EQ(window, first) << "one help window for every request";
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(Text(window), step.caption);
    EXPECT_EQ(ViewText(), step.text);
  }
  EXPECT_TRUE(responder_.Messages().empty());

  ASSERT_EQ(ShowHelp(nullptr, path_.c_str(), HelpCommand::Quit, 0), ResultOk);
  EXPECT_EQ(GetHelpWindow(), nullptr);
  // Checks that the window is really destroyed, not merely forgotten by GetHelpWindow.
  EXPECT_FALSE(IsWindow(first));
}

TEST_F(HelpWindow, AMissingFileOrTopicShowsAMessageAndOpensNothing) {
  // This file exists but lacks the signature. It gives the same result as a missing file and
  // differs in the message alone.
  const std::string notHelp = scratch_.Path("NOTHELP.TXT");
  ASSERT_TRUE(WriteFileText(notHelp, "@1025 Open\nno signature\n"));
  const std::string noIndex = scratch_.Path("NOINDEX.HLP");
  ASSERT_TRUE(WriteFileText(noIndex, std::string(kSig) + "@1 One\none\n"));
  const std::string missing = scratch_.Path("MISSING.HLP");
  struct Case {
    std::string file;
    HelpCommand command;
    std::uint16_t context;
    Result result;
    int message;
  };
  // An empty name and the scratch folder itself count as no file. Context 1121 has no header and
  // 1027 has no text; both end as not listed, with the same message. A missing index or
  // help-on-help topic has a message of its own.
  const Case cases[] = {
      {missing, HelpCommand::Context, 1025, ResultFileMissing, IDS_HELP_NO_FILE},
      {"", HelpCommand::Context, 1025, ResultFileMissing, IDS_HELP_NO_FILE},
      {scratch_.Path(), HelpCommand::Context, 1025, ResultFileMissing,
       IDS_HELP_NO_FILE},
      {notHelp, HelpCommand::Context, 1025, ResultFileMissing,
       IDS_HELP_NOT_HELP_FILE},
      {path_, HelpCommand::Context, 1121, ResultNotListed, IDS_HELP_NO_TOPIC},
      {path_, HelpCommand::Context, 1027, ResultNotListed, IDS_HELP_NO_TOPIC},
      {noIndex, HelpCommand::Index, 0, ResultNotListed, IDS_HELP_NO_INDEX},
      {noIndex, HelpCommand::HelpOnHelp, 0, ResultNotListed,
       IDS_HELP_NO_ONHELP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file + " " + std::to_string(c.context));
    // Without this, messages from earlier rows would add up and the count of one below would fail
    // from the second row on.
    responder_.Clear();
    EXPECT_EQ(ShowHelp(nullptr, c.file.c_str(), c.command, c.context),
              c.result);
    EXPECT_EQ(GetHelpWindow(), nullptr);
    ASSERT_EQ(responder_.Messages().size(), 1u);
    const ShownMessage& shown = responder_.Messages()[0];
    EXPECT_EQ(shown.caption, "Dyadex");
    // The message names what was asked for, so the user can tell.
    char expected[256];
    // The string is a format. The part before its first '%' is fixed and can be compared; with no
    // '%' in it, find returns npos and substr keeps the whole string.
    LoadStringA(GetModuleHandleA(nullptr), c.message, expected, sizeof expected);
    const std::string format = expected;
    const std::string lead = format.substr(0, format.find('%'));
    // A starts-with test: a shown text shorter than the lead compares as unequal.
    EXPECT_EQ(shown.text.compare(0, lead.size(), lead), 0) << shown.text;
    if (c.message == IDS_HELP_NO_TOPIC) {
      EXPECT_NE(shown.text.find(std::to_string(c.context)), std::string::npos)
          << shown.text;
    }
  }
}

TEST_F(HelpWindow, AFailedAllocationOpensNothingAndKeepsNoBlock) {
  // Taken before any request, so that both the failed and the successful one can be measured
  // against it.
  const std::size_t blocks = memory_testing::LiveBlockCount();
  // The one allocation holds the file.
  for (unsigned nth : {1u}) {
    SCOPED_TRACE(nth);
    memory_testing::FailNthAllocation(nth);
    const Result result =
        ShowHelp(nullptr, path_.c_str(), HelpCommand::Context, 1025);
    // Zero switches the forced failure off again, so it cannot hit a later allocation.
    memory_testing::FailNthAllocation(0);
    // Running out of memory must be reported as an ordinary error, neither as success nor as
    // ResultFatal.
    EXPECT_NE(result, ResultOk);
    EXPECT_NE(result, ResultFatal);
    EXPECT_EQ(GetHelpWindow(), nullptr);
    EXPECT_EQ(memory_testing::LiveBlockCount(), blocks);
  }
  ASSERT_EQ(ShowHelp(nullptr, path_.c_str(), HelpCommand::Context, 1025),
            ResultOk);
  // The window is still open here, so the block that held the file has been released by the time
  // ShowHelp returns.
  EXPECT_EQ(memory_testing::LiveBlockCount(), blocks);
}

TEST(HelpFileFormat, ParsesBlocksAndLinks) {
  const std::string file =
      std::string(kSig) + "@1 T\n# Head\nSee [[2]] now\n- item [[2|two]]\n"
                          "@2 Two\nx\n";
  HelpTopic topic{};
  ASSERT_EQ(FindHelpTopic(file.data(), file.size(), 1, &topic), ResultOk);
  const std::vector<HelpBlock> blocks =
      ParseHelpTopic(file.data(), file.size(), topic);
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(blocks[0].Type, HelpBlock::Heading);
  EXPECT_EQ(blocks[1].Type, HelpBlock::Paragraph);
  EXPECT_EQ(blocks[2].Type, HelpBlock::Line);
  // "See [[2]] now" splits into the words before the link, the link, and the words after it.
  ASSERT_EQ(blocks[1].Spans.size(), 3u);
  // A link without a text of its own takes its target's title, while "[[2|two]]" further down
  // keeps "two".
  EXPECT_EQ(blocks[1].Spans[1].Text, "Two");
  EXPECT_EQ(blocks[1].Spans[1].Link, 2u);
  EXPECT_EQ(blocks[1].Spans[0].Link, 0u);
  ASSERT_EQ(blocks[2].Spans.size(), 2u);
  EXPECT_EQ(blocks[2].Spans[1].Text, "two");
}

TEST(HelpFileFormat, SearchFindsTheTopicsThatHoldAWordInAnyCase) {
  const std::string file =
      std::string(kSig) + "@1 Open\nOpens a Script.\n@2 Save\nSaves it.\n"
                          "@3 Scripts\nAbout them.\n@4 Empty\n\n";
  // Topic 1 matches by its body and topic 3 by its title, so both are searched, and the keys come
  // back in file order.
  EXPECT_EQ(SearchHelpTopics(file.data(), file.size(), "script"),
            (std::vector<std::uint32_t>{1, 3}));
  EXPECT_EQ(SearchHelpTopics(file.data(), file.size(), "SAVES"),
            (std::vector<std::uint32_t>{2}));
  EXPECT_TRUE(SearchHelpTopics(file.data(), file.size(), "nowhere").empty());
  // An empty word finds nothing, though it could be said to be part of every text.
  EXPECT_TRUE(SearchHelpTopics(file.data(), file.size(), "").empty());
}

TEST_F(HelpWindow, LinksOpenByClickOrEnterBackReturnsSearchFindsEscapeCloses) {
  // Replaces the file from SetUp, which has no links to follow.
  ASSERT_TRUE(WriteFileText(
      path_, std::string(kSig) +
                 "@index Contents\n# Topics\n- [[1025]]\n- [[1026]]\n"
                 "@1025 Open Script File\nOpens a script; see [[1026|saving]].\n"
                 "@1026 Save Script File\nSaves it.\n"));
  ASSERT_EQ(ShowHelp(nullptr, path_.c_str(), HelpCommand::Context, 1025),
            ResultOk);
  HWND window = GetHelpWindow();
  ASSERT_NE(View(), nullptr);
  EXPECT_EQ(Text(window), "Open Script File");

  // A click on the link.
  RECT link{};
  // Gives the place of the view's first link. Its middle is sent as the mouse position, which
  // these messages take in the view's client coordinates.
  ASSERT_TRUE(help_testing::LinkRect(0, &link));
  const LPARAM at = MAKELPARAM((link.left + link.right) / 2,
                               (link.top + link.bottom) / 2);
  // SendMessageA returns after the window has handled the message, so the new caption can be
  // checked at once without a message loop.
  SendMessageA(View(), WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageA(View(), WM_LBUTTONUP, 0, at);
  EXPECT_EQ(Text(window), "Save Script File");
  EXPECT_EQ(ViewText(), "Saves it.");

  // Back, then the contents, then Tab to its second link and Enter.
  SendMessageA(GetDlgItem(window, 3), BM_CLICK, 0, 0);
  EXPECT_EQ(Text(window), "Open Script File");
  SendMessageA(GetDlgItem(window, 2), BM_CLICK, 0, 0);
  EXPECT_EQ(Text(window), "Contents");
  EXPECT_EQ(ViewText(), "Topics\r\n- Open Script File\r\n- Save Script File");
  // A freshly shown topic has no link selected: the first Tab goes to 1025 and the second to 1026,
  // which Enter then opens.
  for (int tab = 0; tab < 2; ++tab)
    SendMessageA(View(), WM_KEYDOWN, VK_TAB, 0);
  SendMessageA(View(), WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_EQ(Text(window), "Save Script File");
  // Backspace goes back as the Back button does.
  SendMessageA(View(), WM_KEYDOWN, VK_BACK, 0);
  EXPECT_EQ(Text(window), "Contents");

  // A search lists the topics that hold the word, each a link.
  HWND box = GetDlgItem(window, 4);
  // The blanks around the word must be trimmed, as the caption is expected to quote "saves"
  // without them.
  SetWindowTextA(box, " saves ");
  SendMessageA(box, WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_NE(Text(window).find("\"saves\""), std::string::npos) << Text(window);
  EXPECT_NE(ViewText().find("Save Script File"), std::string::npos);
  // Topic 1025 says "saving", which does not contain "saves", so topic 1026 is the one hit and a
  // second link must not exist.
  EXPECT_EQ(ViewText().find("Open Script File"), std::string::npos);
  ASSERT_TRUE(help_testing::LinkRect(0, &link));
  EXPECT_FALSE(help_testing::LinkRect(1, &link));
  SetWindowTextA(box, "nowhere");
  SendMessageA(GetDlgItem(window, 5), BM_CLICK, 0, 0);
  EXPECT_NE(ViewText().find("No topic holds \"nowhere\"."), std::string::npos)
      << ViewText();
  // A search without hits is reported in the view, not in a message box.
  EXPECT_TRUE(responder_.Messages().empty());

  // Escape closes the window, from the text and from the search box.
  SendMessageA(View(), WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(GetHelpWindow(), nullptr);
  EXPECT_FALSE(IsWindow(window));
  ASSERT_EQ(ShowHelp(nullptr, path_.c_str(), HelpCommand::Index, 0), ResultOk);
  // The handle is fetched again because the earlier search box was destroyed with the first
  // window.
  SendMessageA(GetDlgItem(GetHelpWindow(), 4), WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(GetHelpWindow(), nullptr);
}

TEST_F(HelpWindow, AWindowClosedByTheUserIsMadeAgain) {
  ASSERT_EQ(ShowHelp(nullptr, path_.c_str(), HelpCommand::Context, 1025),
            ResultOk);
  ASSERT_NE(GetHelpWindow(), nullptr);
  // WM_CLOSE is what the window gets when the user closes it. GetHelpWindow must then return null,
  // or the next request would try to reuse a dead handle.
  SendMessageA(GetHelpWindow(), WM_CLOSE, 0, 0);
  EXPECT_EQ(GetHelpWindow(), nullptr);
  ASSERT_EQ(ShowHelp(nullptr, path_.c_str(), HelpCommand::Context, 1026),
            ResultOk);
  EXPECT_EQ(ViewText(), "Saves it.");
}

}  // namespace
