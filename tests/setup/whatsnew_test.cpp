/*
 * Checks how ReadHelpTopic picks one numbered topic out of a help file and turns its markup into
 * plain text. The first test writes a small file and compares the whole result. The second offers
 * files that must be refused, and the last reads the program's own help file for the same topic,
 * 1142.
 */
#include "whatsnew.h"

#include <gtest/gtest.h>

#include <string>

#include "support/trees.h"

namespace {

TEST(WhatsNewTest, ATopicReadsAsParagraphsHeadingsAndLinkWords) {
  ScratchDir scratch;
  const std::string path = scratch.Path("HELP.HLP");
  ASSERT_TRUE(WriteFileText(path,
                            "DYADEX HELP 1\r\n"
                            "; a comment\r\n"
                            "@7 Other Topic\r\n"
                            "Not this one.\r\n"
                            "@1142 What's New\r\n"
                            "First line\r\n"
                            "goes on; see [[7]].\r\n"
                            "\r\n"
                            "# Changes\r\n"
                            "- one [[7|thing]]\r\n"
                            "- two\r\n"
                            "\\@ at the start\r\n"
                            "@8 After\r\n"
                            "Not this either.\r\n"));
  std::string title, text;
  ASSERT_TRUE(ReadHelpTopic(path.c_str(), 1142, &title, &text));
  EXPECT_EQ(title, "What's New");
  // [[7]] turns into the title of topic 7, while [[7|thing]] shows its own word. The line with the
  // escaped @ starts no topic and joins the item before it.
  EXPECT_EQ(text,
            "First line goes on; see Other Topic.\r\n\r\n"
            "Changes\r\n"
            "- one thing\r\n- two @ at the start");
}

TEST(WhatsNewTest, NoFileNoSignatureOrNoTopicIsRefused) {
  ScratchDir scratch;
  std::string title, text;
  const std::string missing = scratch.Path("NONE.HLP");
  EXPECT_FALSE(ReadHelpTopic(missing.c_str(), 1142, &title, &text));
  const std::string other = scratch.Path("OTHER.HLP");
  // The topic is present, so only the first line can cause the refusal.
  ASSERT_TRUE(WriteFileText(other, "NOT HELP\r\n@1142 What's New\r\nText\r\n"));
  EXPECT_FALSE(ReadHelpTopic(other.c_str(), 1142, &title, &text));
  const std::string without = scratch.Path("WITHOUT.HLP");
  // Here the signature is right and the number is one off.
  ASSERT_TRUE(WriteFileText(without, "DYADEX HELP 1\r\n@1141 Else\r\nText\r\n"));
  EXPECT_FALSE(ReadHelpTopic(without.c_str(), 1142, &title, &text));
}

TEST(WhatsNewTest, TheShippedHelpFileHasTheTopic) {
  std::string title, text;
  ASSERT_TRUE(ReadHelpTopic(DYADEX_SOURCE_DIR "/app/resources/DYADEX16.HLP",
                            1142, &title, &text));
  EXPECT_EQ(title, "What's New in Dyadex");
  EXPECT_NE(text.find("Long file names are kept"), std::string::npos);
}

}  // namespace
