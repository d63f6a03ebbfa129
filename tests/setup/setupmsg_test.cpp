// The setup program's messages: the drive-error report's texts, buttons
// and answers, and the shortening of a text to a width.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "services/filesystem.h"
#include "setupmsg.h"
#include "support/autopilot.h"

namespace {

// Makes one call of the file-system layer fail with `error`, as a real
// fault would, and leaves its extended error behind.
void FailOnce(std::uint16_t error) {
  // The fault hits the first open, so the path plays no part. Clearing it afterwards lets later
  // opens through, while the error stays behind for SetupDriveError to find.
  filesystem_testing::FailNthCall(FsCall::Open, 1, error);
  EXPECT_EQ(OpenExistingFile("Z:\\tmp\\NOSUCH.TXT", FileAccess::Read), NoFile);
  filesystem_testing::ClearFaults();
}

TEST(SetupDriveErrorTest, EachErrorHasItsTextButtonsAndAnswer) {
  SKIP_WITHOUT_WINDOWS();
  struct Case {
    std::uint16_t error;
    const char* text;
    int press;
    SetupResult result;
  };
  // The path is the same in each case; the error decides whether the text uses its drive, its
  // directory and name apart, or the whole of it. Retry gives SetupRetry, while OK and Cancel both
  // give SetupFailed.
  const Case cases[] = {
      {4, "Too many files open.  Dyadex cannot continue.", IDOK, SetupFailed},
      {5, "Access denied to file setup.inf in directory\nz:\\dist.", IDOK, SetupFailed},
      {15, "Cannot find drive Z:", IDOK, SetupFailed},
      {19, "The disk in drive Z: is write protected.\nChange write-protect tab and try again.",
       IDRETRY, SetupRetry},
      {21, "No disk in drive Z:\nInsert disk and try again.", IDCANCEL, SetupFailed},
      {31, "Unable to access drive Z:", IDRETRY, SetupRetry},
      {32, "Unable to update the file z:\\dist\\setup.inf, as it is in use by another application.",
       IDOK, SetupFailed},
      {82, "Unable to create the directory z:\\dist\\setup.inf.", IDOK, SetupFailed},
      {39, "An error occurred while accessing drive Z.", IDOK, SetupFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    Autopilot pilot;
    pilot.Expect("Setup").Press(c.press);
    // This comes right before the report, as another file call in between could replace the error
    // it reads.
    FailOnce(c.error);
    std::uint16_t error = 0;
    EXPECT_EQ(SetupDriveError(nullptr, "z:\\dist\\setup.inf", &error), c.result);
    EXPECT_EQ(error, c.error);
    ASSERT_TRUE(pilot.Done());
    std::string shown = pilot.Seen()[0].text;
    // The box may give its line breaks back as carriage returns; the table has line feeds.
    for (char& ch : shown) if (ch == '\r') ch = '\n';
    EXPECT_EQ(shown, c.text);
  }
  // A path not found is no fault to report.
  Autopilot pilot;
  // No window is expected here, so a message box would show up in Seen.
  FailOnce(2);
  EXPECT_EQ(SetupDriveError(nullptr, "z:\\dist\\setup.inf"), SetupOk);
  EXPECT_TRUE(pilot.Seen().empty());
}

TEST(ShortenToWidthTest, CutsAtTheEndWithAnEllipsis) {
  HDC dc = GetDC(nullptr);
  ASSERT_NE(dc, nullptr);
  const char* path = "Z:\\tmp\\a rather long directory name\\and another one\\DYADEX.EXE";
  char dest[128] = "untouched";
  // With no width, or with an empty text, the destination is not written at all, not even emptied.
  ShortenToWidth(dc, path, dest, sizeof dest, 0, true);
  EXPECT_STREQ(dest, "untouched");
  ShortenToWidth(dc, "", dest, sizeof dest, 100, true);
  EXPECT_STREQ(dest, "untouched");

  ShortenToWidth(dc, "C:\\DYADEX", dest, sizeof dest, 2000, true);
  EXPECT_STREQ(dest, "C:\\DYADEX");

  ShortenToWidth(dc, path, dest, sizeof dest, 100, false);
  const std::size_t length = std::strlen(dest);
  // More than three characters means that some of the path is left before the dots, and keeps
  // length - 3 from wrapping below zero.
  ASSERT_GT(length, 3u);
  EXPECT_STREQ(dest + length - 3, "...");
  // A search from the end that may only match at position 0 tests whether the path begins with the
  // kept part.
  EXPECT_EQ(std::string(path).rfind(std::string(dest, length - 3), 0), 0u);
  SIZE extent{};
  // The width is measured with the dots included, in the same device context and so in the same
  // font.
  GetTextExtentPoint32A(dc, dest, static_cast<int>(length), &extent);
  EXPECT_LE(extent.cx, 100);
  ReleaseDC(nullptr, dc);
}

}  // namespace
