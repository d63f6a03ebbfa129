// One planned file of one sub-directory of one task, as the preview pass
// hands them to the consent question and its dialogs, and a fixture that
// leaves the Yes-to-All flags clear around each test.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/tasks.h"
#include "scan/consent.h"
#include "scan/filerecords.h"
#include "scan/subdirs.h"

inline void CopyInto(char* dest, std::size_t size, const std::string& text) {
  ASSERT_LT(text.size(), size);
  text.copy(dest, text.size());
  dest[text.size()] = '\0';
}

// One file of one sub-directory of one task, as the preview pass hands them
// to the confirmations. Tree 1 is C:\DATA, tree 2 D:\BACKUP.
struct Records {
  TaskRecord task{};
  SubDirRecord subDir{};
  FileRecord file{};

  Records() {
    CopyInto(task.RecDir1, sizeof task.RecDir1, "C:\\DATA");
    CopyInto(task.RecDir2, sizeof task.RecDir2, "D:\\BACKUP");
    CopyInto(subDir.SubDirPath, sizeof subDir.SubDirPath, "docs");
    Below("Docs");
    // The full name lives in the record store, as the preview leaves it.
    DirEntry entry{};
    CopyInto(entry.ShortName, sizeof entry.ShortName, "REPORT.TXT");
    CopyInto(entry.FullName, sizeof entry.FullName, "Report.txt");
    EXPECT_EQ(InsertIntoFileList(nullptr, &subDir, &entry, 0, nullptr),
              ResultOk);
    FileRecord* stored = nullptr;
    EXPECT_EQ(LockFileStruct(nullptr, "test", subDir.FileList, &stored),
              ResultOk);
    if (stored != nullptr) file = *stored;
    UnlockFileStruct(nullptr, "test");
    file.FileExists[0] = file.FileExists[1] = 0;
  }
  // The sub-directory's path below both bases, as the disks spell it.
  void Below(const std::string& path) {
    for (auto& side : subDir.FullPath) CopyInto(side, sizeof side, path);
  }
  // An update or copy of the given direction; a copy has its file on the
  // source side only.
  Records& Planned(int direction) {
    file.Direction = static_cast<std::int8_t>(direction);
    const int source = direction < 0 ? 1 : 0;
    file.FileExists[source] = 1;
    file.FileExists[1 - source] = (direction == 2 || direction == -2) ? 0 : 1;
    return *this;
  }
  Records& Side(int side, std::uint64_t size, PackedDateTime time) {
    file.FileSize[side] = size;
    file.FileTime[side] = time;
    return *this;
  }
};

class ConfirmFlags : public testing::Test {
 protected:
  void SetUp() override { ClearYesToAllFlags(); }
  void TearDown() override { ClearYesToAllFlags(); }
};
