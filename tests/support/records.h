// Records made by hand for tests of what the lists, dialogs and the log show.
#pragma once
#include "scan/filerecords.h"
#include "scan/subdirs.h"

// Gives a file record its full name on both sides, kept in the record store
// as the preview keeps it (the store must not be emptied while it is used).
void GiveFullName(FileRecord* file, const char* name);

// Gives a sub-directory record its full path below both bases (its FullName
// stays as it is: in a record of level 0 that is the base directory).
void GiveFullPath(SubDirRecord* subDir, const char* path);
