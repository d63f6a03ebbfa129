// Carrying out a run's decisions for one record: creating the sub-directories
// a tree lacks, and copying a file from the tree with the newer (or only)
// copy into the other, in blocks through one buffer, optionally verified by
// CRC-16, stamped with the source's date, time and attributes.
//
// A copy never touches the destination until the new data is complete: the
// blocks go to a temporary file, which is verified and stamped and only then
// takes the destination's place in one rename. The temporary file is made in
// the tree's staging directory, beside the task's base, where looking for a
// new name costs nothing even when the destination's directory is large;
// where that cannot be used, beside the destination. Every failure before
// the rename deletes just the temporary file and leaves the destination as
// it was.
#pragma once
#include "core/platform.h"

#include <cstddef>
#include <cstdint>

#include "core/results.h"
#include "scan/space.h"

struct TaskRecord;
struct SubDirRecord;
struct FileRecord;

// The one buffer of every copy and verification, allocated once for the
// program's life. Null until AllocateCopyBuffer.
inline constexpr std::uint32_t CopyBufferSize = CopyBlockSize;
extern std::uint8_t* CopyBuffer;

// Allocates CopyBuffer (zero-filled) unless it exists. ResultOk, or
// ResultFatal after "Not enough memory to run." (the program cannot go on).
Result AllocateCopyBuffer(HWND owner);
void FreeCopyBuffer();

// The full directory of a sub-directory on each side (index 0 = tree 1), as
// spelled on disk: the base as resolved in this run, then the FullPath of
// that side; and each tree's staging directory ("" for none).
struct DirectoryPair {
  char Dir[2][MAX_PATH];
  char Staging[2][MAX_PATH];
};

// ResultOk; ResultStop when a path does not fit; ResultFatal.
Result BuildDirectoryPair(HWND owner, const TaskRecord* task,
                          const SubDirRecord* subDir, DirectoryPair* pair);

// Creates the sub-directory (locked by the caller) in each tree where it is
// to be created and nothing bars it, every missing level from the top, under
// its source's full name. Sets SubDirCreated where it was made. ResultOk;
// ResultCancel (CancelRequested: that side gets SubDirError 6, the other is
// not looked at); ResultDriveError (SubDirError 5); ResultFatal.
Result CreateSubDirsForCopy(HWND owner, const TaskRecord* task,
                            SubDirRecord* subDir);

// Copies one file of the sub-directory in its Direction, verified when the
// task's VerifyUpdates is set. The file record (locked by the caller) gets
// FileDone when the copy was made; FileError 3 when access was denied or the
// file was in use (ResultOk all the same), FileError 2 for any other failure
// (ResultDriveError). Passes log event 1006 (FileUpdated) for the file
// whatever the outcome, so the caller must not pass it again. ResultFatal
// after an internal memory error.
Result CopyOneFile(HWND owner, const TaskRecord* task,
                   const SubDirRecord* subDir, FileRecord* file);

// The copy itself, from `sourceSide` (0 or 1) to the other side of `dirs`,
// each side's file reached by its own full name (a new copy takes the
// source's). The copy takes the source's date-time (through the handle that
// wrote it) and then its attributes, unless a new file has them already,
// and takes the destination's place through that handle too. *error is the
// extended error of the step that failed, as ReportDriveError gave it, or
// 0. ResultOk, ResultDriveError, ResultVerifyFailed (message 394 shown) or
// ResultFatal.
Result CopyFileData(HWND owner, int sourceSide, const FileRecord* file,
                    const DirectoryPair* dirs, bool verify,
                    std::uint16_t* error);

// Folds `count` bytes into a CRC-16/XMODEM checksum (polynomial 0x1021,
// start 0, not reflected, no final exclusive-or) and gives the new value.
std::uint16_t UpdateCrc(const void* buffer, std::size_t count,
                        std::uint16_t checksum);

// Removes the staging directory of each tree of every task, with whatever
// is in it, silently: one that cannot be removed is left for the next run.
// ResultOk, or a memory fault's result.
Result ClearStagingDirs(HWND owner);
