/*
 * Checks a log writer against the platform's own profile writer by giving both the same writes and
 * comparing the bytes of their two files. A case is a starting content and a list of steps; Start
 * lays out both files, and RunSteps plays the steps and stops at the first difference. The writer
 * carries what it knows about a file from one call to the next, so the fixture makes it forget
 * that between tests and cases. Further tests cover failed writes, the number of bytes written,
 * and whether the file can be deleted and made again.
 */
#include "log/logwriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "services/filesystem.h"
#include "support/profileref.h"
#include "support/trees.h"

namespace {

// One step of a case: a write, or (with `replace`) the file changed by
// someone else, both copies alike.
struct Step {
  const char* section;
  const char* key;
  const char* value;
  // When set, RunSteps ignores the three pointers above. An empty string still counts as set and
  // stands for a file emptied by someone else, while nullopt means an ordinary write.
  std::optional<std::string> replace = std::nullopt;
};

// The null pointers never reach either writer, because RunSteps moves on to the next step as soon
// as it has replaced the files.
Step Outside(std::string content) {
  return {nullptr, nullptr, nullptr, std::move(content)};
}

struct WriterCase {
  const char* name;
  std::optional<std::string> start;  // no file when absent
  std::vector<Step> steps;
};

class LogWriterTest : public testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here makes the framework skip the test body, so no test runs with paths that
    // were never set.
    ASSERT_TRUE(scratch_.Ok()) << scratch_.Error();
    fast_ = scratch_.Path("FAST.LOG");
    reference_ = scratch_.Path("REF.LOG");
    // The writer's state lives outside the fixture object, so a new fixture alone would not clear
    // what an earlier test left behind.
    ForgetLogLines();
  }
  void TearDown() override {
    // An armed fault that was never reached would otherwise strike a file call of a later test.
    filesystem_testing::ClearFaults();
    ForgetLogLines();
  }

  // Puts both files in the same starting state. Without content neither file exists afterwards, so
  // the first write of the case has to create it.
  void Start(const std::optional<std::string>& content) {
    // Comes before the deletes because cases reuse the same two paths: what the writer remembers
    // belongs to the previous case's file, not to the one about to take its name.
    ForgetLogLines();
    // The results of the deletes are not checked, since in the first case there is nothing to
    // delete.
    DiskDeleteFile(fast_);
    DiskDeleteFile(reference_);
    if (content) {
      ASSERT_TRUE(WriteFileText(fast_, *content));
      ASSERT_TRUE(WriteFileText(reference_, *content));
    }
  }

  // The writer and the platform's writer, step by step; after every step
  // the files must be the same, byte for byte.
  void RunSteps(const char* name, const std::vector<Step>& steps) {
    // A failed ASSERT in this loop leaves RunSteps but not its caller, so the remaining cases of a
    // test still run.
    for (std::size_t i = 0; i < steps.size(); ++i) {
      const Step& step = steps[i];
      if (step.replace) {
        ASSERT_TRUE(Overwrite(fast_, *step.replace));
        ASSERT_TRUE(Overwrite(reference_, *step.replace));
        continue;
      }
      // The platform's result is the expected one, so a case need not say whether a write
      // succeeds; the writer just has to agree.
      const bool expected = PlatformWriteProfile(step.section, step.key, step.value,
                                                 reference_.c_str());
      // A wrong result does not end the case, so the files are still compared and the report shows
      // both the result and the bytes.
      EXPECT_EQ(WriteLogValue(step.section, step.key, step.value,
                              fast_.c_str(), keep_),
                expected)
          << name << ", step " << i;
      // Fatal, because once the files differ each later step would start from different content
      // and report the same fault again.
      ASSERT_EQ(Visible(ReadFileText(fast_)),
                Visible(ReadFileText(reference_)))
          << name << ", after step " << i << " [" << step.section << "] "
          << step.key;
    }
  }

  // Another program's write, which lets others share the file as the
  // writer does, so that it also reaches a file the writer keeps open.
  static testing::AssertionResult Overwrite(const std::string& path,
                                            const std::string& content) {
    if (!DiskWriteFile(path, content, content.size()))
      return testing::AssertionFailure() << "cannot write " << path;
    return testing::AssertionSuccess();
  }

  // Line ends shown, so that a difference in them can be seen.
  static std::string Visible(const std::string& bytes) {
    std::string out;
    for (char c : bytes) {
      if (c == '\r') {
        out += "\\r";
      } else if (c == '\n') {
        // The real line feed after the visible one keeps the text in lines, so a failure message
        // can show which line differs. A line "A=1" with CR LF is shown as A=1\r\n and then a
        // break.
        out += "\\n\n";
      } else {
        out += c;
      }
    }
    return out;
  }

  ScratchDir scratch_;
  std::string fast_;
  std::string reference_;
  // Passed on by RunSteps with each write. The framework builds a new fixture for each test, so
  // this is false unless the test sets it.
  bool keep_ = false;  // the writer keeps the file open between writes
};

// Each line ends in CR LF and there are no blank lines. Session2 comes last, so a new key there
// goes at the end of the file, while one for Session1 has to be put in before the Session2 header.
const char TidyLog[] =
    "[DyadexLogFile]\r\nNumSessions=2\r\n"
    "[Session1]\r\nReconciliationStartedAt=4 May 2026  14:05\r\n"
    "Mode=Preview\r\nScriptName=[None]\r\n"
    "[Session2]\r\nReconciliationStartedAt=4 May 2026  14:07\r\n"
    "Mode=Reconciliation\r\nScriptName=c:\\scripts\\week.dyx\r\n"
    "File1=REPORT.TXT Copied to D:\\BACKUP\\DOCS\r\n";

// Holds text before the first header, padded keys and names, blank lines, a comment, a line
// without an equals sign, sections A and a that differ only in case, text after a closing bracket,
// a header never closed, an empty name, and a last line without a line end.
const char UntidyFile[] =
    "leading line\r\n\r\n[A]\r\n  x = 1  \r\n; comment\r\nbare\r\n\r\n\r\n"
    "[B]\r\ny=2\r\n\r\n[a]\r\nz=3\r\n[C] after\r\nw=4\r\n[open\r\nv=5\r\n"
    "[]\r\nu=6\r\n[ D ]\r\nt=7";

TEST_F(LogWriterTest, LeavesTheFileAsThePlatformWriterDoesAfterEveryWrite) {
  // Replacements are chosen to change length as well as content. NumSessions going from 2 to 10
  // moves the rest of the file one byte on, Mode going from Preview to Reconciliation moves it
  // seven, and 10 to 9 pulls it back by one, so positions remembered from before such a write no
  // longer fit.
  const WriterCase cases[] = {
      {"a new log, two sessions",
       std::nullopt,
       {{"DyadexLogFile", "NumSessions", "0"},
        {"DyadexLogFile", "NumSessions", "1"},
        {"Session1", "ReconciliationStartedAt", "4 May 2026  14:05"},
        {"Session1", "Mode", "Reconciliation"},
        {"Session1", "File1", "REPORT.TXT Copied to D:\\BACKUP\\DOCS"},
        {"Session1", "SubDirCreated1", "D:\\BACKUP\\NEW"},
        {"Session1", "UserCancelledRecAt", "4 May 2026  14:06"},
        {"Session1", "UserCancelledRecAt", "14 May 2026  14:16"},
        {"Session1", "ReconciliationEndedAt", "4 May 2026  14:20"},
        {"DyadexLogFile", "NumSessions", "2"},
        {"Session2", "ReconciliationStartedAt", "4 May 2026  15:00"},
        {"Session1", "ErrorMsg1", "written into the earlier section"},
        {"Session2", "File1", "A.TXT Updated in C:\\DATA"}}},
      {"replacing keys of an existing log",
       std::string(TidyLog),
       {{"DyadexLogFile", "NumSessions", "10"},
        {"Session1", "Mode", "Reconciliation"},
        {"Session1", "Mode", "Reconciliation"},  // unchanged
        {"session2", "file1", "REPORT.TXT Error in copying to D:\\X"},
        {"Session2", "File1", "B"},
        {"SESSION1", "MODE", "P"},
        {"Session2", "File2", "C.TXT Copied to D:\\Y"},
        {"DyadexLogFile", "NumSessions", "9"},
        {"Session3", "Mode", "Preview"}}},
      {"an untidy file that the platform tidies",
       std::string(UntidyFile),
       {{"A", "new", "n"},
        {"b", "New2", "n2"},
        {"B", "Y", "22"},
        {"C", "q", "9"},
        {"open", "q", "9"},
        {"D", "s", "8"},
        {"A", "x", "100"},
        {"a", "z", "4"},
        {"E", "r", "1"}}},
      {"values the platform changes when it reads them again",
       std::nullopt,
       {{"Session1", "Start", "x"},
        {"Session1", "ErrorMsg1", "The script file\rc:\\a.dyx\rdid not exist."},
        {"Session1", "ErrorMsg2", "next"},
        {"Session1", "ErrorMsg3", "  leading blanks"},
        {"Session1", "ErrorMsg4", "trailing blanks  "},
        {"Session1", "ErrorMsg5", "after"},
        {"Session1", "ErrorMsg6", "\ttab first"},
        {"Session1", "ErrorMsg7", "no-break space\xa0"},
        {"Session1", "ErrorMsg8", ""},
        {"Session1", "ErrorMsg8", ""},
        {"Session1", "ErrorMsg9", "caf\xe9 \x81\x8d\xff"},
        {"Session1", "ErrorMsg10", "=x=y"},
        {"Session1", "ErrorMsg11", "line\r\n[Session9]\r\nKey=1"},
        {"Session1", "ErrorMsg12", "after the split"},
        {"Session9", "Key", "2"}}},
      {"a file with a byte order mark",
       std::string("\xEF\xBB\xBF[DyadexLogFile]\r\nNumSessions=1\r\n"),
       {{"DyadexLogFile", "NumSessions", "2"},
        {"Session2", "Mode", "Preview"},
        {"Session2", "File1", "X"}}},
      {"a file with bare line feeds and no last line end",
       std::string("[DyadexLogFile]\nNumSessions=1\n[Session1]\nMode=Preview"),
       {{"Session1", "File1", "X"}, {"Session1", "File2", "Y"}}},
      {"a session overwritten in the middle of the file",
       std::string(TidyLog),
       {{"DyadexLogFile", "NumSessions", "1"},
        {"Session1", "ReconciliationStartedAt", "5 May 2026  09:00"},
        {"Session1", "Mode", "Reconciliation"},
        {"Session1", "File1", "FIRST.TXT Copied to D:\\BACKUP"},
        {"Session1", "File2", "SECOND.TXT Copied to D:\\BACKUP"},
        {"Session2", "File1", "R.TXT"}}},
      {"the file changed by someone else between writes",
       std::string(TidyLog),
       {{"Session2", "File2", "X"},
        Outside(""),
        {"DyadexLogFile", "NumSessions", "0"},
        {"DyadexLogFile", "NumSessions", "1"},
        Outside("[DyadexLogFile]\r\nNumSessions=1\r\n[Session1]\r\nA=12\r\n"),
        {"Session1", "B", "2"},
        // Same length as before, so only the content differs.
        Outside("[DyadexLogFile]\r\nNumSessions=1\r\n[Session1]\r\nA=12\r\n"
                "C=2\r\n"),
        {"Session1", "C", "3"},
        {"Session1", "A", "14"}}},
  };
  // A file kept open between writes must still be found changed by others.
  for (bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "kept open" : "closed after each write");
    // Must be set before RunSteps, which reads it at each write.
    keep_ = keep;
    for (const WriterCase& c : cases) {
      Start(c.start);
      RunSteps(c.name, c.steps);
    }
  }
}

TEST_F(LogWriterTest, AFailedWriteLosesOnlyItsOwnEntry) {
  Start(std::string(TidyLog));
  // Both files get this entry first, so the writer already knows the file when the fault strikes
  // and has remembered state that could go wrong.
  ASSERT_TRUE(WriteLogValue("Session2", "File2", "B.TXT", fast_.c_str()));
  ASSERT_TRUE(PlatformWriteProfile("Session2", "File2", "B.TXT", reference_.c_str()));
  // The disk is full for one write.
  filesystem_testing::FailNthCall(FsCall::Write, 1, 39);
  // The reference never receives File3. The equality below therefore requires that the failed
  // write left no part of its line behind.
  EXPECT_FALSE(WriteLogValue("Session2", "File3", "LOST.TXT", fast_.c_str()));
  EXPECT_EQ(ReadFileText(fast_), ReadFileText(reference_));
  // If the writer had recorded File3 as written, its idea of the file would be off by that line,
  // and these appends and the replacement near the top would differ from the reference.
  RunSteps("after the failed write", {{"Session2", "File4", "D.TXT"},
                                      {"Session2", "File5", "E.TXT"},
                                      {"DyadexLogFile", "NumSessions", "3"}});
}

TEST_F(LogWriterTest, AFileThatCannotBeWrittenIsReportedAsNotWritten) {
  // The directory NODIR is never created, so the file cannot be created in it either.
  const std::string missing = scratch_.Path("NODIR\\X.LOG");
  EXPECT_FALSE(WriteLogValue("Session1", "File1", "X", missing.c_str()));
  EXPECT_FALSE(PathExists(missing));
  EXPECT_FALSE(WriteLogValue("Session1", "File1", "X", ""));
}

TEST_F(LogWriterTest, EntriesAppendedToASessionCostTheirOwnBytesOnly) {
  Start(std::string(TidyLog));
  // The counter runs on across writes, so the cost of this test is the difference between two
  // readings.
  const std::uint64_t before = logwriter_testing::BytesWritten();
  constexpr int entries = 5000;
  char key[32];
  char value[64];
  for (int i = 1; i <= entries; ++i) {
    // The longest key, File5000, has 8 characters and its value 34, so both fit their buffers with
    // the final null.
    std::snprintf(key, sizeof key, "File%d", i);
    std::snprintf(value, sizeof value, "F%d.TXT Copied to D:\\BACKUP\\DOCS", i);
    // The last argument keeps the file open between entries. Session3 is not in the starting log,
    // so the first write also has to add its header.
    ASSERT_TRUE(WriteLogValue("Session3", key, value, fast_.c_str(), true));
  }
  const std::uint64_t written = logwriter_testing::BytesWritten() - before;
  // Appending costs about one file size in total. Rewriting the whole growing file for each of
  // 5000 entries would cost some 2500 times its final size, far beyond the limit of twice.
  const std::uint64_t size = ReadFileText(fast_).size();
  // The first write may go through the platform, which writes the whole
  // file; every other one adds its line.
  EXPECT_LT(written, 2 * size)
      << "rewrote " << written << " bytes for a file of " << size;
  // After the loop the buffers still hold the last entry, File5000, which the platform must be
  // able to read back.
  EXPECT_EQ(PlatformReadProfile("Session3", key, "", fast_.c_str()), value);
}

// A file is held open only from a write that keeps it until its release:
// otherwise it can be removed and made again by name, as a person or the
// log setup may do between runs.
TEST_F(LogWriterTest, OnlyAKeptFileIsHeldUntilItsRelease) {
  const struct {
    const char* name;
    bool keep;
    bool release;
  } cases[] = {
      {"written and closed", false, false},
      {"kept open, then released", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Start(std::string(TidyLog));
    ASSERT_TRUE(WriteLogValue("Session2", "File2", "A", fast_.c_str(), true));
    // In the first case this write does not keep the file, although the one before it did, so it
    // has to end the earlier hold as well.
    ASSERT_TRUE(WriteLogValue("Session2", "File3", "B", fast_.c_str(), c.keep));
    if (c.release) ReleaseLogFile();
    // Success here shows that the hold has ended, either through the write that did not keep the
    // file or through the release.
    EXPECT_TRUE(DiskDeleteFile(fast_));
    EXPECT_TRUE(WriteFileText(fast_, "[Other]\r\nKey=1\r\n"));
    // The file made anew is not the one the writer knew.
    ASSERT_TRUE(WriteLogValue("Session2", "File4", "C", fast_.c_str(), true));
    // Nothing told the writer to forget, so it has to notice the new file itself. Relying on the
    // old one, where Session2 was the last section, would add File4 without a header and so place
    // it under Other.
    EXPECT_EQ(ReadFileText(fast_),
              "[Other]\r\nKey=1\r\n[Session2]\r\nFile4=C\r\n");
  }
}

}  // namespace
