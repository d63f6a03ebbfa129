// The events the logic offers reach the installed log writer: each created
// directory path once, and a cancelled question once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/eventlog.h"
#include "core/tasks.h"
#include "scan/consent.h"
#include "scan/filerecords.h"
#include "scan/subdirs.h"
#include "services/paths.h"
#include "support/message_responder.h"
#include "support/trees.h"

namespace {

struct Offered {
  int event;
  std::string path;
};
std::vector<Offered> offered;

// Only EventSubDirCreated is known here to pass a C string in its first argument; for other events
// the value is not read as a pointer. The text is copied into a std::string, so it stays valid
// after the caller's buffer is gone, and a null path is kept as "".
Result Record(HWND, int event, LogArgument arg1, LogArgument, LogArgument) {
  const char* path =
      event == EventSubDirCreated ? reinterpret_cast<const char*>(arg1) : "";
  offered.push_back({event, path ? path : ""});
  return ResultOk;
}

class OfferedEvents : public testing::Test {
 protected:
  void SetUp() override {
    offered.clear();
    SetEventLogger(Record);
  }
  void TearDown() override {
    // The recorder and the yes-to-all flags are global and would otherwise carry over into the
    // next test.
    SetEventLogger(nullptr);
    ClearYesToAllFlags();
  }
  MessageResponder responder_;
};

TEST_F(OfferedEvents, CreatingADirectoryPathLogsThePathOnce) {
  ScratchDir scratch;
  ASSERT_TRUE(scratch.Ok()) << scratch.Error();
  // Three missing levels are made by one call, so a single event with the full path shows that the
  // levels are not logged one by one.
  const std::string path = scratch.Path("ONE\\TWO\\THREE");
  ASSERT_EQ(CreateDirectoryPath(nullptr, path.c_str()), ResultOk);
  ASSERT_EQ(offered.size(), 1u);
  EXPECT_EQ(offered[0].event, EventSubDirCreated);
  EXPECT_EQ(offered[0].path, path);

  // A path that is there already is not created again, and says nothing.
  offered.clear();
  ASSERT_EQ(CreateDirectoryPath(nullptr, path.c_str()), ResultOk);
  EXPECT_TRUE(offered.empty());
}

TEST_F(OfferedEvents, OnlyACancelledFileQuestionLogsTheCancellation) {
  struct Case {
    Result answer;
    bool logged;
  };
  for (const Case& c : {Case{ResultCancel, true}, Case{ResultNo, false},
                        Case{ResultYes, false}}) {
    SCOPED_TRACE(c.answer);
    offered.clear();
    TaskRecord task{};
    task.Options[ConfirmCopies] = 1;
    SubDirRecord subDir{};
    FileRecord file{};
    file.Direction = 2;
    responder_.AnswerUpdates(c.answer);
    ConfirmUpdateFileFor(nullptr, &task, &subDir, &file);
    const bool logged = offered.size() == 1 &&
                        offered[0].event == EventUserCancelled;
    EXPECT_EQ(logged, c.logged);
    // The comparison above is also false when two events arrive, so this bound is what catches a
    // cancellation logged twice.
    EXPECT_LE(offered.size(), 1u);
  }
}

}  // namespace
