// The codes a run writes into its file and sub-directory records, and the
// side and planning questions every pass asks of a file record. The status
// texts are indexed by these codes, so their numbers are fixed.
#pragma once
#include <cstdint>

#include "scan/filerecords.h"

// FileRecord::Direction: > 0 copies from tree 1 into tree 2, < 0 from tree 2
// into tree 1; its magnitude says whether the file is new there.
inline constexpr int DirectionUpdate = 1;
inline constexpr int DirectionCopy = 2;

// FileRecord::Exclusion: why a file takes no part.
enum : std::uint8_t {
  ExclusionDate = 1,      // outside the task's date window
  ExclusionName = 2,      // left out by the masks
  ExclusionReadOnly = 3,  // read-only on the side written
  ExclusionHidden = 4,    // hidden or system on either side
  ExclusionTree = 5,      // the side written may not be written
  ExclusionSubDir = 6,    // its sub-directory is excluded there
};

// FileRecord::FileError: why a planned file cannot be written.
enum : std::uint8_t {
  FileErrorSharing = 1,  // held open by another program
  FileErrorCopy = 2,     // the copy failed, or its path does not fit
  FileErrorAccess = 3,   // access denied
  FileErrorNoRoom = 4,   // the destination drive is full
  FileErrorSubDir = 5,   // its sub-directory has an error there
  // Set while the entries are read: the file is never paired, decided or
  // copied.
  FileErrorNameClash = 6,    // twin names that differ only in case
  FileErrorDirOpposite = 7,  // a sub-directory of its name in the other tree
  // Set by the decisions: changed in both trees since the last run, so left
  // alone on both sides.
  FileErrorChangedBoth = 8,
};

// FileRecord::UserDecision: the answer to the update confirmation.
enum : std::uint8_t {
  UserDeclined = 1,
  UserCancelled = 2,
};

// SubDirRecord::SubDirStatus, per side: why a sub-directory takes no part.
enum : std::uint8_t {
  SubDirTreeExcluded = 1,   // missing in a tree that may not be written
  SubDirNameExcluded = 2,   // left out by the masks
  SubDirHidden = 3,         // hidden or system
  SubDirReadOnly = 4,       // read-only
  SubDirNotAuthorised = 5,  // the task creates no sub-directories
  SubDirDeclined = 6,       // the user declined its creation
  // A link, or a directory met again below itself: never read, written or
  // created through.
  SubDirStatusLink = 7,
};

// SubDirRecord::SubDirError, per side: why nothing can be written there.
enum : std::uint8_t {
  SubDirNoParent = 1,       // its parent neither exists nor is to be made
  SubDirDiskError = 2,      // its entries cannot be reached
  SubDirReadOnlyDisk = 3,   // the disk is write-protected
  SubDirDiskFull = 4,       // no room for its entry
  SubDirCannotCreate = 5,   // creating it failed
  SubDirCancelled = 6,      // the user cancelled its creation
  // Set while the entries are read or the base directories tested; the
  // preview plans nothing on a side that carries one.
  SubDirErrorNameClash = 7,     // twin names that differ only in case
  SubDirErrorFileOpposite = 8,  // a file of its name in the other tree
  SubDirErrorNoBaseDirs = 9,    // neither base directory exists
  SubDirErrorBasesOverlap = 10, // one tree lies inside the other
};

// The side (0 = tree 1, 1 = tree 2) a file is read from and the side it is
// written on; for an up-to-date file both give tree 1.
inline int SourceSide(const FileRecord* file) {
  return file->Direction < 0 ? 1 : 0;
}
inline int WrittenSide(const FileRecord* file) {
  return file->Direction > 0 ? 1 : 0;
}

// Whether the file will be copied when it is reconciled: it goes somewhere
// and nothing excludes it, stops it, or was answered against it.
inline bool PlannedForCopy(const FileRecord* file) {
  return file->Direction != 0 && file->Exclusion == 0 &&
         file->FileError == 0 && file->UserDecision == 0;
}

// Whether the planned copy makes a new file rather than updating one.
inline bool IsNewCopy(const FileRecord* file) {
  return file->Direction == DirectionCopy || file->Direction == -DirectionCopy;
}
