#include "tasksection/tasksection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/resource.h"
#include "script/taskfixture.h"

namespace {

using TaskSectionTest = TaskListFixture;

TEST_F(TaskSectionTest, VersionTwoMasks) {
  struct Case {
    const char* value;
    int set;
    const char* stored;  // nullptr: rejected with message 220
  } cases[] = {
      {"*|*.TXT", IncludeSet, "*|*.TXT"},
      {"docs\\*|*.doc", ExcludeSet, "DOCS\\*|*.DOC"},
      {"*||*.TXT", IncludeSet, "*|*.TXT"},
      {"|*|*.TXT", IncludeSet, "*|*.TXT"},
      {"*|*.TXT|JUNK", IncludeSet, "*|*.TXT"},
      // Long-name patterns, kept upper case.
      {"My Photos|*.jpeg", IncludeSet, "MY PHOTOS|*.JPEG"},
      {"*|Quarterly report 2026.docx", ExcludeSet,
       "*|QUARTERLY REPORT 2026.DOCX"},
      {"*.TXT", IncludeSet, nullptr},
      {"*|", ExcludeSet, nullptr},
      {"A\"B|*", IncludeSet, nullptr},
      {"C:\\DATA|*", IncludeSet, nullptr},
      {"*|A<B.TXT", ExcludeSet, nullptr},
      {"", IncludeSet, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    responder.Clear();
    WithTask(RootTask, [&](TaskRecord& t) {
      SetMasks(t, c.set, {});
      Result result = ParseVersionTwoMask(nullptr, &t, c.value, c.set);
      if (c.stored != nullptr) {
        EXPECT_EQ(result, ResultOk);
        EXPECT_EQ(MaskTexts(t, c.set), std::vector<std::string>{c.stored});
        EXPECT_EQ(t.MaskCount[c.set], 1);
        EXPECT_TRUE(MessagesAre(responder.Messages(), {}));
      } else {
        EXPECT_EQ(result, ResultMaskRejected);
        EXPECT_TRUE(MaskTexts(t, c.set).empty());
        EXPECT_EQ(t.MaskCount[c.set], 0);
        ASSERT_TRUE(MessagesAre(responder.Messages(), {IDS_ERR_SCRIPT_MASK}));
        EXPECT_NE(responder.Messages()[0].text.find(LoadText(
                      c.set == IncludeSet ? IDS_MASK_KIND_INCLUDE
                                          : IDS_MASK_KIND_EXCLUDE)),
                  std::string::npos);
      }
    });
  }
}

TEST_F(TaskSectionTest, ScriptDates) {
  const PackedDateTime start = PackDate(1980, 1, 1, 0, 0, 0);
  const PackedDateTime finish = PackDate(2099, 12, 31, 23, 59, 58);
  struct Case {
    const char* text;
    int which;
    int read;
    PackedDateTime value;
  } cases[] = {
      {"31-Dec-2107 23:59:58", FinishLimit, 1, finish},
      {"31-Dec-2107 23:59:58", StartLimit, 0, start},
      {"31-Dec-2099 23:59:59", FinishLimit, 1, finish},
      {"05-Jan-1996 09:07:04", StartLimit, 1, PackDate(1996, 1, 5, 9, 7, 4)},
      {"29-feb-1996 23:00:01", FinishLimit, 1, PackDate(1996, 2, 29, 23, 0, 0)},
      {"05-Jan-1996", StartLimit, 1, PackDate(1996, 1, 5, 0, 0, 0)},
      {"05-Jan-1996 10", StartLimit, 1, PackDate(1996, 1, 5, 10, 0, 0)},
      {"31-Feb-1995 10:00:00", StartLimit, 0, start},
      {"05-Foo-1996 09:07:04", FinishLimit, 0, finish},
      {"05-January-1996 09:07:04", StartLimit, 0, start},
      {"05-Jan-1979 09:07:04", StartLimit, 0, start},
      {"05-Jan-1996 24:00:00", FinishLimit, 0, finish},
      {"05-Jan-1996 09:60:00", FinishLimit, 0, finish},
      {"05-Jan", StartLimit, 0, start},
      {"", FinishLimit, 0, finish},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    responder.Clear();
    PackedDateTime value = 0x12345678;
    EXPECT_EQ(ParseScriptDate(nullptr, c.text, &value, c.which), c.read);
    EXPECT_EQ(value, c.value) << DateText(value);
    if (c.read) {
      EXPECT_TRUE(MessagesAre(responder.Messages(), {}));
    } else {
      ASSERT_TRUE(MessagesAre(responder.Messages(), {IDS_ERR_SCRIPT_DATE}));
      EXPECT_NE(responder.Messages()[0].text.find(LoadText(
                    c.which == StartLimit ? IDS_LIMIT_START : IDS_LIMIT_FINISH)),
                std::string::npos);
    }
  }
}

TEST_F(TaskSectionTest, VersionOneMaskLists) {
  struct Case {
    const char* text;
    int set;
    std::vector<std::string> masks;
    std::vector<std::string> dropped;
  } cases[] = {
      {"*.DOC,*.TXT,*.*,*.BAK", IncludeSet, {"*|*.DOC", "*|*.TXT", "*|*"}, {}},
      {"", IncludeSet, {"*|*"}, {}},
      {"", ExcludeSet, {}, {}},
      {"*.doc,BAD<NAME,,*.TXT", ExcludeSet, {"*|*.DOC", "*|*.TXT"},
       {"BAD<NAME"}},
      {"LONG NAME.JPEG,*.*", IncludeSet, {"*|LONG NAME.JPEG", "*|*"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    responder.Clear();
    WithTask(RootTask, [&](TaskRecord& t) {
      SetMasks(t, c.set, {});
      ASSERT_EQ(ParseVersionOneMasks(nullptr, c.text, c.set, &t), ResultOk);
      EXPECT_EQ(MaskTexts(t, c.set), c.masks);
      EXPECT_EQ(t.MaskCount[c.set], c.masks.size());
    });
    ASSERT_TRUE(MessagesAre(responder.Messages(),
                            std::vector<int>(c.dropped.size(),
                                             IDS_ERR_SCRIPT_FILE_MASK)));
    for (std::size_t i = 0; i < c.dropped.size(); ++i)
      EXPECT_NE(responder.Messages()[i].text.find(c.dropped[i]),
                std::string::npos);
  }
}

}  // namespace
