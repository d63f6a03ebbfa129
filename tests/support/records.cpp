/*
 * Fills in names of hand-made records. A full name is stored by inserting a passing entry into a
 * file list, then its offset is copied out while the stored record is locked.
 */
#include "support/records.h"

#include <gtest/gtest.h>

#include <cstdio>

void GiveFullName(FileRecord* file, const char* name) {
  SubDirRecord holder{};
  DirEntry entry{};
  std::snprintf(entry.ShortName, sizeof entry.ShortName, "%s", file->FileName);
  std::snprintf(entry.FullName, sizeof entry.FullName, "%s", name);
  ASSERT_EQ(InsertIntoFileList(nullptr, &holder, &entry, 0, nullptr),
            ResultOk);
  FileRecord* stored = nullptr;
  ASSERT_EQ(LockFileStruct(nullptr, "test", holder.FileList, &stored),
            ResultOk);
  // Both sides point to the same stored name.
  file->FullNameOffset[0] = file->FullNameOffset[1] = stored->FullNameOffset[0];
  UnlockFileStruct(nullptr, "test");
}

void GiveFullPath(SubDirRecord* subDir, const char* path) {
  for (auto& side : subDir->FullPath) std::snprintf(side, sizeof side, "%s", path);
}
