#include "support/records.h"

#include <gtest/gtest.h>


void GiveFullName(FileRecord* file, const char* name) {
  SubDirRecord holder{};
  DirEntry entry{};
  lstrcpynA(entry.ShortName, file->FileName, sizeof entry.ShortName);
  lstrcpynA(entry.FullName, name, sizeof entry.FullName);
  ASSERT_EQ(InsertIntoFileList(nullptr, &holder, &entry, 0, nullptr),
            ResultOk);
  FileRecord* stored = nullptr;
  ASSERT_EQ(LockFileStruct(nullptr, "test", holder.FileList, &stored),
            ResultOk);
  file->FullNameOffset[0] = file->FullNameOffset[1] = stored->FullNameOffset[0];
  UnlockFileStruct(nullptr, "test");
}

void GiveFullPath(SubDirRecord* subDir, const char* path) {
  for (auto& side : subDir->FullPath) lstrcpynA(side, path, sizeof side);
}
