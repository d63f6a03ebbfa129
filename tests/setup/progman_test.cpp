// The texts the setup program sends to Program Manager and writes into the
// registry, and how it reads Program Manager's group list.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "progman.h"

namespace {

TEST(ProgmanTest, GroupCommandsQuoteEveryArgument) {
  std::string commands[3];
  ASSERT_TRUE(FormatGroupCommands("Utilities", "C:\\WINDOWS\\UTILITIE.GRP", "C:\\TOOLS",
                                  "DYADEX.EXE", "Dyadex", commands));
  EXPECT_EQ(commands[0], "[CreateGroup(\"Utilities\",\"C:\\WINDOWS\\UTILITIE.GRP\")]");
  EXPECT_EQ(commands[1], "[ShowGroup(\"Utilities\",1)]");
  EXPECT_EQ(commands[2], "[AddItem(\"C:\\TOOLS\\DYADEX.EXE\", \"Dyadex\")]");

  // Blanks stay inside their argument; a quote could not.
  ASSERT_TRUE(FormatGroupCommands("My Tools", "C:\\W\\T.GRP", "Z:\\tmp\\a b", "DYADEX.EXE",
                                  "Dyadex 16", commands));
  EXPECT_EQ(commands[2], "[AddItem(\"Z:\\tmp\\a b\\DYADEX.EXE\", \"Dyadex 16\")]");
  EXPECT_FALSE(FormatGroupCommands("My \"Tools\"", "C:\\W\\T.GRP", "C:\\TOOLS", "DYADEX.EXE",
                                   "Dyadex", commands));
  EXPECT_FALSE(FormatGroupCommands("Tools", "C:\\W\\T.GRP", "C:\\TOOLS", "DYADEX.EXE",
                                   "Say \"hi\"", commands));
}

TEST(ProgmanTest, AssociationCommandIsOneWordAndItsArgument) {
  EXPECT_EQ(AssociationCommand("C:\\TOOLS", "DYADEX.EXE"), "\"C:\\TOOLS\\DYADEX.EXE\" \"%1\"");
  EXPECT_EQ(AssociationCommand("C:\\", "DYADEX.EXE"), "\"C:\\DYADEX.EXE\" \"%1\"");
}

TEST(ProgmanTest, GroupListFillsTheListWithNamesThatFit) {
  HWND list = CreateWindowA("LISTBOX", "", LBS_SORT | LBS_HASSTRINGS, 0, 0, 100, 100,
                            nullptr, nullptr, nullptr, nullptr);
  if (list == nullptr) GTEST_SKIP() << "no display";
  AddGroupNames(list, "Main\r\nAccessories\r\nGames\r\n");
  ASSERT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 3);
  char name[64];
  SendMessageA(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(name));
  EXPECT_STREQ(name, "Accessories");
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  // A name longer than the group name's room, and a last line without its
  // line end.
  AddGroupNames(list, "A group name of thirty letters\r\nTools");
  ASSERT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 1);
  SendMessageA(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(name));
  EXPECT_STREQ(name, "Tools");
  DestroyWindow(list);
}

}  // namespace
