/*
 * Drives the program's task window through a preview of two small trees and checks the texts of
 * the dialogs that explain the result. The trees are made first, then paired as the first task,
 * and a preview command fills the records that the dialogs read. An Autopilot must be told which
 * windows to expect and which controls to read before the double-click or command that opens them.
 * The texts it saw are compared after the windows have closed, by the order in which they
 * appeared.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "resources/resource.h"
#include "scan/filerecords.h"
#include "scan/runstate.h"
#include "scan/subdirs.h"
#include "services/messages.h"
#include "shell/programframe.h"
#include "shell/superlist.h"
#include "shell/taskwnd.h"

namespace {

class InfoDialogsTest : public ProgramFrameTest {
 protected:
  // The task window's two lists.
  void Lists(HWND* dirs, HWND* files) {
    // The list handles are copied out while the block is locked, so callers can use them after it
    // is unlocked. ASSERT_EQ returns without a value, which is why the handles come back through
    // pointers.
    HWND window = TaskWindow();
    TaskWndInfo* info = nullptr;
    ASSERT_EQ(LockTaskWndInfo(window, "test", &info), ResultOk);
    *dirs = info->DirListBox;
    *files = info->FileListBox;
    UnlockTaskWndInfo(window, "test");
  }
  // Selects the entry of `list` whose record says `name` and double-clicks
  // it as the user does.
  void DoubleClick(HWND list, int listId, const std::string& name) {
    // An entry's value is a file index in the file list and a memory handle in the directory list,
    // so listId decides how the record is locked and which name is compared.
    const LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      const auto value = static_cast<std::uint32_t>(
          SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0));
      std::string shown;
      if (listId == FileListBoxId) {
        FileRecord* file = nullptr;
        // An entry whose value locks no record is passed over, so that the search goes on with the
        // next one.
        if (LockFileStruct(nullptr, "test", value, &file) != ResultOk) continue;
        shown = file->FileName;
        UnlockFileStruct(nullptr, "test");
      } else {
        SubDirRecord* subDir = nullptr;
        if (LockGlobalMemory(nullptr, "test", value, &subDir) != ResultOk)
          continue;
        shown = subDir->SubDirName;
        UnlockGlobalMemory(nullptr, "test", value);
      }
      if (shown != name) continue;
      // LB_SETCURSEL sends the parent no notification, so the selection change and the
      // double-click are both sent by hand, in the order a real double-click gives them.
      SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
      SendMessageA(GetParent(list), WM_COMMAND,
                   MAKEWPARAM(listId, LBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(list));
      SendMessageA(GetParent(list), WM_COMMAND, MAKEWPARAM(listId, LBN_DBLCLK),
                   reinterpret_cast<LPARAM>(list));
      return;
    }
    ADD_FAILURE() << name << " is not in the list";
  }
};

TEST_F(InfoDialogsTest, TheDialogsShowWhatThePreviewFound) {
  const PackedDateTime date = PackDate(1996, 1, 2, 10, 5, 6);
  // ro.txt has the same content and date in both trees and differs in its read-only attribute.
  // only2.txt is missing in tree 1 and the directory gone is missing in tree 2.
  ASSERT_TRUE(MakeTree(
      scratch_.Path("ONE"),
      {File("ro.txt", "kept").At(date).WithAttr(AttrArchive | AttrReadOnly),
       Dir("gone")}));
  ASSERT_TRUE(
      MakeTree(scratch_.Path("TWO"),
               {File("only2.txt").At(date),
                File("ro.txt", "kept").At(date).WithAttr(AttrArchive)}));
  // Tree 1 is a drive root; both trees may be written, sub-directories
  // are walked and made, nothing is asked.
  MappedDrive drive('I', scratch_.Path("ONE"));
  ASSERT_TRUE(drive.Ok()) << drive.Error();
  PairTheFirstTask("00011110000", Lower(drive.Root()) + "\\");

  // Before a run there is nothing to show for a sub-directory.
  HWND dirs = nullptr;
  HWND files = nullptr;
  Lists(&dirs, &files);
  {
    Autopilot pilot;
    // The empty name finds the base directory's line. No window is expected here, so any dialog
    // that opened would show up in Seen().
    DoubleClick(dirs, DirListBoxId, "");
    EXPECT_TRUE(pilot.Seen().empty());
  }

  {
    Autopilot pilot;
    pilot.Expect();  // the progress dialog, left to run
    Command(IDM_PREVIEW);
    EXPECT_TRUE(pilot.Done());
  }
  ASSERT_EQ(RunOutcome, RunPreviewed);
  Lists(&dirs, &files);

  Autopilot pilot;
  const int fileLines[] = {IDC_FILEINFO_PATH1,    IDC_FILEINFO_PATH2,
                           IDC_FILEINFO_DETAILS1, IDC_FILEINFO_DETAILS2,
                           IDC_FILEINFO_ATTR1,    IDC_FILEINFO_ATTR2,
                           IDC_FILEINFO_STATUS};
  // Two windows are queued for the two double-clicks on files below; the steps are used in the
  // order they are queued.
  for (int n = 0; n < 2; ++n) {
    WindowSteps& w = pilot.Expect("File Information");
    for (int id : fileLines) w.ReadText(id);
    w.Press(IDOK);
  }
  // File records are found by their upper-case short name, sub-directory records by their
  // lower-case name.
  DoubleClick(files, FileListBoxId, "ONLY2.TXT");
  DoubleClick(files, FileListBoxId, "RO.TXT");
  const int dirLines[] = {IDC_SUBDIRINFO_PATH1,   IDC_SUBDIRINFO_PATH2,
                          IDC_SUBDIRINFO_DATE1,   IDC_SUBDIRINFO_DATE2,
                          IDC_SUBDIRINFO_ATTR1,   IDC_SUBDIRINFO_ATTR2,
                          IDC_SUBDIRINFO_STATUS1, IDC_SUBDIRINFO_STATUS2};
  for (int n = 0; n < 2; ++n) {
    WindowSteps& w = pilot.Expect("Sub-directory Information");
    for (int id : dirLines) w.ReadText(id);
    w.Cancel();
  }
  DoubleClick(dirs, DirListBoxId, "");
  DoubleClick(dirs, DirListBoxId, "gone");
  ASSERT_TRUE(pilot.Done());
  const auto& seen = pilot.Seen();
  // The indexes follow the double-clicks: 0 is only2.txt, 1 is ro.txt, 2 is the base and 3 is
  // gone.
  ASSERT_EQ(seen.size(), 4u);

  // Only in tree 2: no tree-1 lines.
  const std::string two = Lower(scratch_.Path("TWO"));
  EXPECT_EQ(seen[0].Read(IDC_FILEINFO_PATH1), "");
  EXPECT_EQ(seen[0].Read(IDC_FILEINFO_DETAILS1), "");
  EXPECT_EQ(seen[0].Read(IDC_FILEINFO_ATTR1), "");
  EXPECT_EQ(seen[0].Read(IDC_FILEINFO_PATH2), two + "\\only2.txt");
  EXPECT_EQ(seen[0].Read(IDC_FILEINFO_DETAILS2),
            "0 bytes   02 Jan 1996  10:05:06");
  EXPECT_EQ(
      seen[0].Read(IDC_FILEINFO_STATUS),
      std::string(LoadText(IDS_FILE_NEEDS_COPYING)) + LoadText(IDS_DIR_TREE_1));
  EXPECT_EQ(seen[1].Read(IDC_FILEINFO_PATH1), "i:\\ro.txt");
  EXPECT_EQ(
      seen[1].Read(IDC_FILEINFO_ATTR1),
      std::string(LoadText(IDS_ATTR_ARCHIVE)) + LoadText(IDS_ATTR_READ_ONLY));
  EXPECT_EQ(seen[1].Read(IDC_FILEINFO_DETAILS1),
            "4 bytes   02 Jan 1996  10:05:06");

  // The base of a drive-root tree 1 has no date; tree 2's base has one.
  EXPECT_EQ(seen[2].Read(IDC_SUBDIRINFO_PATH1), "i:\\");
  EXPECT_EQ(seen[2].Read(IDC_SUBDIRINFO_DATE1), LoadText(IDS_BASE_DIR_NO_DATE));
  // The test sets no date for the base of tree 2, so it checks that some date is shown and not
  // which one.
  EXPECT_NE(seen[2].Read(IDC_SUBDIRINFO_DATE2), LoadText(IDS_BASE_DIR_NO_DATE));
  EXPECT_NE(seen[2].Read(IDC_SUBDIRINFO_DATE2), "");
  // Missing in tree 2: its lines are empty but its status is shown.
  EXPECT_EQ(seen[3].Read(IDC_SUBDIRINFO_PATH1), "i:\\gone");
  EXPECT_EQ(seen[3].Read(IDC_SUBDIRINFO_PATH2), "");
  EXPECT_EQ(seen[3].Read(IDC_SUBDIRINFO_DATE2), "");
  EXPECT_EQ(seen[3].Read(IDC_SUBDIRINFO_ATTR2), "");
  EXPECT_EQ(seen[3].Read(IDC_SUBDIRINFO_STATUS2),
            LoadText(IDS_SUBDIR_NEEDS_CREATING));
}

TEST_F(InfoDialogsTest, FileCountsOfASingleTaskAddUp) {
  // a.txt is newer in tree 1, b.txt is equal in both, sub\c.txt exists in tree 1 and x.tmp in tree
  // 2.
  ASSERT_TRUE(MakeTree(scratch_.Path("ONE"),
                       {File("a.txt", "new").At(PackDate(2001, 1, 1, 0, 0, 0)),
                        File("b.txt", "same").At(PackDate(1999, 1, 1, 0, 0, 0)),
                        File("sub\\c.txt", "c")}));
  ASSERT_TRUE(MakeTree(scratch_.Path("TWO"),
                       {File("a.txt", "old").At(PackDate(2000, 1, 1, 0, 0, 0)),
                        File("b.txt", "same").At(PackDate(1999, 1, 1, 0, 0, 0)),
                        File("x.tmp", "x")}));
  // Tree 1 is not to be written: x.tmp is excluded.
  PairTheFirstTask("00001110000");
  EXPECT_TRUE(Grayed(IDM_FILE_COUNTS));
  {
    Autopilot pilot;
    pilot.Expect();
    Command(IDM_PREVIEW);
  }
  ASSERT_EQ(RunOutcome, RunPreviewed);
  EXPECT_FALSE(Grayed(IDM_FILE_COUNTS));

  Autopilot pilot;
  WindowSteps& w = pilot.Expect("File counts");
  // The count controls have consecutive numbers, ending just before the first label.
  for (int id = IDC_COUNTS_SUBDIR; id < IDC_COUNTS_FIRST_LABEL; ++id)
    w.ReadText(id);
  w.ReadText(IDC_COUNTS_RUN_STATE).Press(IDOK);
  Command(IDM_FILE_COUNTS);
  ASSERT_TRUE(pilot.Done());
  const SeenWindow& counts = pilot.Seen()[0];
  // std::stoi throws on a text without a number, so an empty count fails the test too.
  auto number = [&](int id) { return std::stoi(counts.Read(id)); };
  for (int column : {IDC_COUNTS_SUBDIR, IDC_COUNTS_TASK, IDC_COUNTS_ALL}) {
    SCOPED_TRACE(column);
    int sum = 0;
    // A control's number is its column's base plus the row. Row 0 holds the total, so the sum
    // starts at row 1.
    for (int row = 1; row < FileCountKinds; ++row) sum += number(column + row);
    EXPECT_EQ(number(column), sum);
  }
  for (int row = 0; row < FileCountKinds; ++row)
    EXPECT_EQ(counts.Read(IDC_COUNTS_TASK + row),
              counts.Read(IDC_COUNTS_ALL + row));
  // All four files; a.txt to copy, b.txt up to date, x.tmp excluded.
  EXPECT_EQ(number(IDC_COUNTS_TASK + CountTotal), 4);
  // The two copies are a.txt and sub\c.txt; with one excluded and one up to date they make the
  // total of 4.
  EXPECT_EQ(number(IDC_COUNTS_TASK + CountCopied), 2);
  EXPECT_EQ(number(IDC_COUNTS_TASK + CountExcluded), 1);
  EXPECT_EQ(number(IDC_COUNTS_TASK + CountUpToDate), 1);
  // The base sub-directory is selected: its three files.
  EXPECT_EQ(number(IDC_COUNTS_SUBDIR + CountTotal), 3);
  EXPECT_EQ(counts.Read(IDC_COUNTS_RUN_STATE), LoadText(IDS_RUN_PREVIEWED));
}

}  // namespace
