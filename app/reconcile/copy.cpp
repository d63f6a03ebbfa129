#include "reconcile/copy.h"

#include <cstdio>
#include <cstring>

#include "core/eventlog.h"
#include "core/memory.h"
#include "core/tasks.h"
#include "core/userinterface.h"
#include "resources/resource.h"
#include "scan/filerecords.h"
#include "scan/recordcodes.h"
#include "scan/runstate.h"
#include "scan/subdirs.h"
#include "services/filedetails.h"
#include "services/filesystem.h"
#include "services/messages.h"
#include "services/paths.h"
#include "services/programplaces.h"

std::uint8_t* CopyBuffer = nullptr;

namespace {

// entry[0][i] is the CRC of the single byte i; entry[k][i] that of byte i
// followed by k zero bytes, so that 16 bytes fold in one step of 16
// independent look-ups instead of 16 dependent ones. A verified copy
// folds every byte twice, and byte by byte that cost more than reading
// the copy back.
constexpr int kCrcSlices = 16;
struct CrcTable {
  std::uint16_t entry[kCrcSlices][256];
  constexpr CrcTable() : entry() {
    for (unsigned i = 0; i < 256; ++i) {
      std::uint16_t crc = static_cast<std::uint16_t>(i << 8);
      for (int bit = 0; bit < 8; ++bit) {
        crc = static_cast<std::uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021
                                                        : crc << 1);
      }
      entry[0][i] = crc;
    }
    for (int k = 1; k < kCrcSlices; ++k) {
      for (unsigned i = 0; i < 256; ++i) {
        const std::uint16_t prev = entry[k - 1][i];
        entry[k][i] =
            static_cast<std::uint16_t>((prev << 8) ^ entry[0][prev >> 8]);
      }
    }
  }
};
constexpr CrcTable kCrcTable;

// The failure of a step that was not retried: the copy ends as failed even
// when the report found nothing to show.
Result Failed(const DriveErrorResult& report, std::uint16_t* error) {
  *error = report.error;
  return ResultDriveError;
}

void CloseQuietly(FileHandle* file) {
  if (*file != NoFile) CloseFileHandle(*file);
  *file = NoFile;
}

// Removes the temporary file (or a new copy just put in place), also when it
// was left read-only. One that stays in the staging directory goes with it
// at the end of the run; one beside the destination is nobody else's to
// remove, so it stays.
void DiscardTemp(const char* path) {
  if (RemoveFile(path)) return;
  if (GetExtendedError() == ERROR_ACCESS_DENIED) {
    SetFileAttributeByte(path, 0);
    RemoveFile(path);
  }
}

// What a file made by CreateNewFile already carries: the archive bit
// (the only one Wine keeps on every file). Any other byte is set on the
// copy; this one costs no call.
constexpr std::uint8_t kNewFileAttr = AttrArchive;

// What the destination must still be just before it is replaced: as the
// preview read it or, when a copy is made again after its own replacement,
// that copy.
struct ExpectedDestination {
  bool exists;
  std::uint64_t size;
  FileTicks time;
  std::uint8_t attr;
};

// Whether the destination is still as expected: there, a file, of the same
// size and last-write time (to the tick); *attr gets its attributes. One
// query by path, which under Wine opens no handle. A query that fails for
// another reason than absence goes to the report.
Result DestinationAsExpected(HWND owner, const char* path,
                             const ExpectedDestination& expected, bool* same,
                             std::uint8_t* attr, std::uint16_t* error) {
  for (;;) {
    FileFacts facts;
    if (ReadPathFacts(path, &facts)) {
      *attr = facts.Attr;
      *same = !(facts.Attr & AttrDirectory) && facts.Size == expected.size &&
              facts.WriteTime == expected.time;
      return ResultOk;
    }
    const DWORD why = GetExtendedError();
    if (why == ERROR_FILE_NOT_FOUND || why == ERROR_PATH_NOT_FOUND) {
      *same = false;
      return ResultOk;
    }
    const DriveErrorResult report = ReportDriveError(owner, path);
    if (report.result != ResultRetry) return Failed(report, error);
  }
}

// Whether this platform renames an open file through its handle. Wine and
// Windows do, given delete access (CreateNewFile asks for it); a file
// system that refuses is learnt from the first refusal that a move by path
// then cures.
bool HandleRenames = true;

bool IsExistsError(DWORD why) {
  return why == ERROR_ALREADY_EXISTS || why == ERROR_FILE_EXISTS;
}

// Clears a read-only destination's attribute (`destAttr`, as just found)
// for its replacement; true when it was cleared and must be put back should
// the replacement fail.
bool ClearReadOnly(const char* path, bool replacing, std::uint8_t destAttr) {
  return replacing && (destAttr & AttrReadOnly) &&
         SetFileAttributeByte(path, 0);
}

// Moves the finished, closed temporary file into the destination's place by
// path, where its handle could not rename it. A new copy never replaces
// anything: a destination that appeared meanwhile is someone's work and
// makes the move fail, silently. A read-only destination loses that
// attribute only now, and gets it back when the move fails. `tried` says
// whether the rename through the handle was refused for this copy. A staged
// file on another volume than its destination sets *otherVolume, silently.
Result ReplaceDestination(HWND owner, const char* temp, const char* path,
                          bool replacing, std::uint8_t destAttr, bool tried,
                          bool staged, bool* otherVolume,
                          std::uint16_t* error) {
  const bool cleared = ClearReadOnly(path, replacing, destAttr);
  for (;;) {
    if (MoveClosedFile(temp, path, replacing)) {
      // What the handle could not do, the path could.
      if (tried) HandleRenames = false;
      return ResultOk;
    }
    const DWORD why = GetExtendedError();
    if ((!replacing && IsExistsError(why)) ||
        (staged && why == ERROR_NOT_SAME_DEVICE)) {
      *otherVolume = why == ERROR_NOT_SAME_DEVICE;
      if (cleared) SetFileAttributeByte(path, destAttr);
      *error = 0;
      return ResultDriveError;
    }
    RecordExtendedError(why);
    const DriveErrorResult report = ReportDriveError(owner, path);
    if (report.result == ResultRetry) continue;
    if (cleared) SetFileAttributeByte(path, destAttr);
    return Failed(report, error);
  }
}

// The destination is probed before any block is copied, so that a file held
// open by another program is reported at once. A read-only one cannot be
// opened for writing (its attribute is kept until the replacement), so it is
// opened for reading, which still finds a program that denies all sharing.
// A destination gone since the preview shows nothing and fails all the same.
Result ProbeDestination(HWND owner, const char* path, bool readOnly,
                        std::uint16_t* error) {
  for (;;) {
    if (ProbeExistingFile(path, readOnly ? FileAccess::Read
                                         : FileAccess::Write))
      return ResultOk;
    const DriveErrorResult report = ReportDriveError(owner, path);
    if (report.result != ResultRetry) return Failed(report, error);
  }
}

// Temporary files are numbered in each process, and a name that is taken
// (another run's, or a leftover of a killed one) is passed over, never
// removed: CreateNewFile makes only a name no one else holds.
unsigned TempSerial = 0;
constexpr int kTempNameTries = 64;

bool NextTempPath(const char* dir, char* dest, std::size_t destSize) {
  char name[16];
  std::snprintf(name, sizeof name, "~DYX%04X.%03X",
                CurrentProcessNumber() & 0xFFFF, TempSerial++ & 0xFFF);
  return JoinPath(dest, destSize, dir, "", name);
}

// Makes the temporary file in the staging directory, and the directory
// when the first copy into its tree finds it missing. False, silently,
// where that cannot be done: the copy then makes its file beside the
// destination, which reports what is really wrong.
bool CreateStagedTemp(const char* staging, char* temp, std::size_t tempSize,
                      FileHandle* out) {
  if (staging[0] == '\0') return false;
  bool made = false;
  for (int tries = 0; tries < kTempNameTries; ++tries) {
    if (!NextTempPath(staging, temp, tempSize)) return false;
    *out = CreateNewFile(temp);
    if (*out != NoFile) return true;
    const std::uint16_t why = GetExtendedError();
    if (why == ERROR_FILE_EXISTS) continue;
    if (why != ERROR_PATH_NOT_FOUND || made) return false;
    // Another run may make it at the same moment: only the next creation's
    // answer counts.
    made = true;
    MakeDirectory(staging);
  }
  return false;
}

// Makes the temporary file beside the destination, in one look at its name.
Result CreateTempBeside(HWND owner, const char* dir, const char* shownPath,
                        char* temp, std::size_t tempSize, FileHandle* out,
                        std::uint16_t* error) {
  int taken = 0;
  for (;;) {
    if (!NextTempPath(dir, temp, tempSize)) return ResultDriveError;
    *out = CreateNewFile(temp);
    if (*out != NoFile) return ResultOk;
    if (GetExtendedError() == ERROR_FILE_EXISTS && ++taken < kTempNameTries)
      continue;
    const DriveErrorResult report = ReportDriveError(owner, shownPath);
    if (report.result != ResultRetry) return Failed(report, error);
  }
}

// The staging directory of a task's tree, by the base as resolved in this
// run. ResultStop when its path does not fit.
Result StagingDirPath(HWND owner, const TaskRecord* task, int side,
                      char* dest, std::size_t destSize) {
  SubDirRecord* base = nullptr;
  Result result =
      LockGlobalMemory(owner, "StagingDirPath (1)", task->BaseSubDir, &base);
  if (result != ResultOk) return result;
  result = JoinSidePath(owner, task, base, side, StagingDirName, dest,
                        destSize);
  const Result unlocked =
      UnlockGlobalMemory(owner, "StagingDirPath (2)", task->BaseSubDir);
  return result == ResultOk ? unlocked : result;
}

// Removes a staging directory and the files in it; what resists stays.
void RemoveStagingDir(const char* staging) {
  char search[MAX_PATH];
  char path[MAX_PATH];
  if (!JoinPath(search, sizeof search, staging, "", "*.*")) return;
  FindState state;
  DirEntry entry;
  for (bool found = FindFirstEntry(search, SearchAllEntries, &state, &entry);
       found; found = FindNextEntry(&state, &entry)) {
    const char* name = entry.FullName[0] ? entry.FullName : entry.ShortName;
    if ((entry.Attr & AttrDirectory) ||
        !JoinPath(path, sizeof path, staging, "", name))
      continue;
    DiscardTemp(path);
  }
  EndFind(&state);
  RemoveEmptyDirectory(staging);
}

// Gives the copy its source's last-write time, through the handle that wrote
// the data so that the copy is not opened again for it, and then its
// attributes (a read-only file could not take the date-time), by path, as
// the handle is still open. Failures are reported with the destination's
// path; ResultDriveError when one was not retried.
Result SetCopiedFileStamp(HWND owner, FileHandle out, const char* temp,
                          const char* dest, FileTicks time,
                          std::uint8_t attr) {
  while (!SetFileWriteTime(out, time)) {
    if (ReportDriveError(owner, dest).result != ResultRetry)
      return ResultDriveError;
  }
  if (attr == kNewFileAttr) return ResultOk;
  while (!SetFileAttributeByte(temp, attr)) {
    if (ReportDriveError(owner, dest).result != ResultRetry)
      return ResultDriveError;
  }
  return ResultOk;
}

// Reads the copy back, through the handle that wrote it, into a checksum.
Result ChecksumOfCopy(HWND owner, FileHandle file, const char* shownPath,
                      std::uint16_t* checksum, std::uint16_t* error) {
  while (!SeekFile(file, 0)) {
    const DriveErrorResult report = ReportDriveError(owner, shownPath);
    if (report.result != ResultRetry) return Failed(report, error);
  }
  *checksum = 0;
  std::uint32_t got = CopyBufferSize;
  while (got == CopyBufferSize) {
    while (!ReadFromFile(file, CopyBuffer, CopyBufferSize, &got)) {
      const DriveErrorResult report = ReportDriveError(owner, shownPath);
      if (report.result != ResultRetry) return Failed(report, error);
    }
    *checksum = UpdateCrc(CopyBuffer, got, *checksum);
  }
  return ResultOk;
}

}  // namespace

Result AllocateCopyBuffer(HWND owner) {
  if (CopyBuffer != nullptr) return ResultOk;
  void* block =
      AllocationFaultDue() ? nullptr : std::calloc(CopyBufferSize, 1);
  if (block == nullptr) {
    ShowNotEnoughMemory(owner);
    return ResultFatal;
  }
  CopyBuffer = static_cast<std::uint8_t*>(block);
  return ResultOk;
}

void FreeCopyBuffer() {
  std::free(CopyBuffer);
  CopyBuffer = nullptr;
}


Result ClearStagingDirs(HWND owner) {
  MemHandle handle = RootTask;
  while (handle != 0) {
    TaskRecord* task = nullptr;
    Result result =
        LockGlobalMemory(owner, "ClearStagingDirs (1)", handle, &task);
    if (result != ResultOk) return result;
    // Only a tree the run may write can hold its staging directory.
    for (int side = 0; side < 2 && result == ResultOk; ++side) {
      if (task->TaskDisabled || task->BaseSubDir == 0 ||
          !task->Options[side == 0 ? UpdateDir1 : UpdateDir2])
        continue;
      char staging[MAX_PATH];
      result = StagingDirPath(owner, task, side, staging, sizeof staging);
      if (result == ResultOk) RemoveStagingDir(staging);
      if (result == ResultStop) result = ResultOk;
    }
    const MemHandle next = task->NextTask;
    const Result unlocked =
        UnlockGlobalMemory(owner, "ClearStagingDirs (2)", handle);
    if (result != ResultOk) return result;
    if (unlocked != ResultOk) return unlocked;
    handle = next;
  }
  return ResultOk;
}

std::uint16_t UpdateCrc(const void* buffer, std::size_t count,
                        std::uint16_t checksum) {
  const auto* bytes = static_cast<const std::uint8_t*>(buffer);
  const auto& t = kCrcTable.entry;
  std::size_t i = 0;
  // The checksum meets only the first two bytes of each step.
  for (; i + kCrcSlices <= count; i += kCrcSlices) {
    const std::uint8_t* b = bytes + i;
    std::uint16_t crc = static_cast<std::uint16_t>(
        t[15][b[0] ^ (checksum >> 8)] ^ t[14][b[1] ^ (checksum & 0xFF)]);
    for (int k = 2; k < kCrcSlices; ++k) crc ^= t[kCrcSlices - 1 - k][b[k]];
    checksum = crc;
  }
  for (; i < count; ++i) {
    checksum = static_cast<std::uint16_t>(
        t[0][((checksum >> 8) ^ bytes[i]) & 0xFF] ^ (checksum << 8));
  }
  return checksum;
}

Result BuildDirectoryPair(HWND owner, const TaskRecord* task,
                          const SubDirRecord* subDir, DirectoryPair* pair) {
  for (int side = 0; side < 2; ++side) {
    Result result = JoinSidePath(owner, task, subDir, side, "",
                                 pair->Dir[side], sizeof pair->Dir[side]);
    if (result != ResultOk) return result;
    // A staging path that does not fit leaves the copy beside its
    // destination.
    result = StagingDirPath(owner, task, side, pair->Staging[side],
                            sizeof pair->Staging[side]);
    if (result == ResultStop) pair->Staging[side][0] = '\0';
    else if (result != ResultOk) return result;
  }
  return ResultOk;
}

Result CreateSubDirsForCopy(HWND owner, const TaskRecord* task,
                            SubDirRecord* subDir) {
  for (int side = 0; side < 2; ++side) {
    if (!subDir->SubDirToCreate[side] || subDir->SubDirStatus[side] != 0 ||
        subDir->SubDirError[side] != 0)
      continue;
    // The path holds the source's full names, so the new directory gets
    // them with their case.
    char path[MAX_PATH];
    const Result joined =
        JoinSidePath(owner, task, subDir, side, "", path, sizeof path);
    if (joined == ResultFatal) return joined;
    if (CancelRequested) {
      subDir->SubDirError[side] = SubDirCancelled;
      return ResultCancel;
    }
    if (joined != ResultOk) {
      subDir->SubDirError[side] = SubDirCannotCreate;
      return ResultDriveError;
    }
    ShowShortPath(owner, path);
    GetUserInterface().ShowProgressLine(owner, ProgressActionLine,
                                        LoadText(IDS_PROGRESS_CREATING_SUBDIR));
    // The pass goes in pre-order, so the parent is there as a rule and one
    // call makes the directory; testing every level from the root costs
    // two changes of directory each. Any failure goes the long way, which
    // makes missing parents and reports what cannot be made.
    if (MakeDirectory(path)) {
      const Result logged =
          OfferLogEvent(owner, EventSubDirCreated, LogArg(path));
      if (logged == ResultFatal) return logged;
    } else if (CreateDirectoryPath(owner, path) != ResultOk) {
      // CreateDirectoryPath reports the failure and passes log event 1005
      // (SubDirCreated) on success; it is not repeated here.
      subDir->SubDirError[side] = SubDirCannotCreate;
      return ResultDriveError;
    }
    subDir->SubDirCreated[side] = 1;
  }
  return ResultOk;
}

namespace {

// What is copied where, the same for every attempt at the copy.
struct CopyJob {
  HWND owner;
  int sourceSide;
  const FileRecord* file;
  const DirectoryPair* dirs;
  bool verify;
  std::uint16_t* error;
  char source[MAX_PATH];
  char dest[MAX_PATH];
};

// One attempt at the copy and what it holds. The copy opens each file once:
// the source to read, the temporary file to write, read back for
// verification, take the date-time and then its place, all before it is
// closed. Under Wine every open, close and call by path costs more than a
// small file's data.
struct CopyAttempt {
  ExpectedDestination expected;
  // The temporary file is made beside the destination, not in the staging
  // directory.
  bool beside;
  char temp[MAX_PATH] = "";
  FileHandle in = NoFile;
  FileHandle out = NoFile;
  // What the clean-up removes: the temporary file, or a new copy put in
  // place whose handle then failed to close. Null while nothing is made and
  // once the copy is kept.
  const char* discard = nullptr;
  bool staged = false;
  std::uint16_t sourceCrc = 0;
  std::uint64_t copied = 0;
  // The destination's attributes as found just before its replacement.
  std::uint8_t destAttr = 0;
};

// Opens the source, probes a destination that is to be replaced and makes
// the temporary file to write.
Result OpenAndProbe(const CopyJob& job, CopyAttempt* attempt) {
  const Result buffer = AllocateCopyBuffer(job.owner);
  if (buffer != ResultOk) return buffer;
  for (;;) {
    attempt->in = OpenExistingFile(job.source, FileAccess::Read);
    if (attempt->in != NoFile) break;
    const DriveErrorResult report = ReportDriveError(job.owner, job.source);
    if (report.result != ResultRetry) return Failed(report, job.error);
  }
  if (attempt->expected.exists) {
    const Result probed =
        ProbeDestination(job.owner, job.dest,
                         (attempt->expected.attr & AttrReadOnly) != 0,
                         job.error);
    if (probed != ResultOk) return probed;
  }
  const int destSide = 1 - job.sourceSide;
  attempt->staged =
      !attempt->beside &&
      CreateStagedTemp(job.dirs->Staging[destSide], attempt->temp,
                       sizeof attempt->temp, &attempt->out);
  if (!attempt->staged) {
    const Result created =
        CreateTempBeside(job.owner, job.dirs->Dir[destSide], job.dest,
                         attempt->temp, sizeof attempt->temp, &attempt->out,
                         job.error);
    if (created != ResultOk) return created;
  }
  attempt->discard = attempt->temp;
  return ResultOk;
}

// Copies the source into the temporary file block by block, folding what
// is read into the source's checksum when the copy is verified, and closes
// the source.
Result WriteWithChecksum(const CopyJob& job, CopyAttempt* attempt) {
  std::uint32_t got = CopyBufferSize;
  while (got == CopyBufferSize) {
    while (!ReadFromFile(attempt->in, CopyBuffer, CopyBufferSize, &got)) {
      const DriveErrorResult report = ReportDriveError(job.owner, job.source);
      if (report.result != ResultRetry) return Failed(report, job.error);
    }
    if (job.verify)
      attempt->sourceCrc = UpdateCrc(CopyBuffer, got, attempt->sourceCrc);
    GetUserInterface().PumpMessages(job.owner);
    // After a short write only the rest of the block is written again: what
    // was written is in the file already.
    std::uint32_t written = 0;
    for (;;) {
      std::uint32_t done = 0;
      if (WriteToFile(attempt->out, CopyBuffer + written, got - written,
                      &done))
        break;
      written += done;
      const DriveErrorResult report = ReportDriveError(job.owner, job.dest);
      if (report.result != ResultRetry) return Failed(report, job.error);
    }
    attempt->copied += got;
    GetUserInterface().StepProgress(job.owner);
    GetUserInterface().PumpMessages(job.owner);
  }
  // Where the platform keeps permission bits beside the attributes (the
  // executable bits natively), the copy gets its source's; a file system
  // that keeps none leaves the copy as good as it is.
  KeepPermissions(attempt->in, attempt->out);
  CloseQuietly(&attempt->in);
  return ResultOk;
}

// Reads the copy back into its checksum; one that differs from the
// source's is shown and fails the copy.
Result VerifyCopy(const CopyJob& job, const CopyAttempt& attempt) {
  if (!job.verify) return ResultOk;
  std::uint16_t copyCrc = 0;
  const Result read =
      ChecksumOfCopy(job.owner, attempt.out, job.dest, &copyCrc, job.error);
  if (read != ResultOk) return read;
  if (copyCrc == attempt.sourceCrc) return ResultOk;
  ShowMessageBox(job.owner, IDS_ERR_VERIFY, job.dest, nullptr,
                 MessageShortenText1, MB_ICONINFORMATION | MB_OK);
  return ResultVerifyFailed;
}

// A destination that changed since the preview read it is someone's newer
// work: it is left alone. One made read-only since is refused as its probe
// would have been where the platform refuses writing to it.
Result CheckAgainstPreview(const CopyJob& job, CopyAttempt* attempt) {
  if (!attempt->expected.exists) return ResultOk;
  bool same = false;
  const Result checked =
      DestinationAsExpected(job.owner, job.dest, attempt->expected, &same,
                            &attempt->destAttr, job.error);
  if (checked != ResultOk || !same) return ResultDriveError;
  if ((attempt->destAttr & AttrReadOnly) &&
      !(attempt->expected.attr & AttrReadOnly)) {
    RecordExtendedError(ERROR_ACCESS_DENIED);
    return Failed(ReportDriveError(job.owner, job.dest), job.error);
  }
  return ResultOk;
}

// The copy is whole, verified and stamped: it takes the destination's
// place through the handle that wrote it, or by path once closed where the
// handle could not. A destination that appeared meanwhile makes a new
// copy's rename fail. ResultRetry when the copy is to be made again from
// the start, with the attempt's `expected` and `beside` as left here.
Result PutInPlace(const CopyJob& job, CopyAttempt* attempt) {
  const bool replacing = attempt->expected.exists;
  bool placed = false;
  bool tried = false;
  if (HandleRenames) {
    const bool cleared = ClearReadOnly(job.dest, replacing, attempt->destAttr);
    placed = RenameOpenFile(attempt->out, job.dest, replacing);
    if (placed) {
      // Should the handle then fail to close, a new copy is taken away
      // again; one that replaced an older copy stays, as that one is gone.
      attempt->discard = replacing ? nullptr : job.dest;
    } else {
      const DWORD why = GetExtendedError();
      if (cleared) SetFileAttributeByte(job.dest, attempt->destAttr);
      if (!replacing && IsExistsError(why)) return ResultDriveError;
      // The destination is on another volume than the staging directory
      // (a mount point below the base): the copy is made again beside it.
      if (attempt->staged && why == ERROR_NOT_SAME_DEVICE) {
        attempt->beside = true;
        return ResultRetry;
      }
      tried = true;
    }
  }

  // The handle is gone whether or not its close succeeds, so Retry makes
  // the copy again.
  const bool closed = CloseFileHandle(attempt->out);
  attempt->out = NoFile;
  if (!closed) {
    const DriveErrorResult report = ReportDriveError(job.owner, job.dest);
    if (report.result != ResultRetry) return Failed(report, job.error);
    // The older copy went only once this one was whole, verified and
    // stamped; taking this one away too would leave neither.
    if (placed && replacing)
      attempt->expected = {true, attempt->copied,
                           job.file->FileWriteTime[job.sourceSide],
                           job.file->FileAttr[job.sourceSide]};
    return ResultRetry;
  }
  if (!placed) {
    bool otherVolume = false;
    const Result replaced = ReplaceDestination(
        job.owner, attempt->temp, job.dest, replacing, attempt->destAttr,
        tried, attempt->staged, &otherVolume, job.error);
    if (otherVolume) {
      attempt->beside = true;
      return ResultRetry;
    }
    if (replaced != ResultOk) return replaced;
  }
  attempt->discard = nullptr;
  return ResultOk;
}

// The steps of one attempt, each begun only when the one before succeeded.
Result MakeCopy(const CopyJob& job, CopyAttempt* attempt) {
  Result result = OpenAndProbe(job, attempt);
  if (result == ResultOk) result = WriteWithChecksum(job, attempt);
  if (result == ResultOk) result = VerifyCopy(job, *attempt);
  if (result == ResultOk)
    result = SetCopiedFileStamp(
        job.owner, attempt->out, attempt->temp, job.dest,
        job.file->FileWriteTime[job.sourceSide],
        job.file->FileAttr[job.sourceSide]);
  if (result == ResultOk) result = CheckAgainstPreview(job, attempt);
  if (result == ResultOk) result = PutInPlace(job, attempt);
  return result;
}

// The one way out of every attempt: nothing left open, and what it made
// and did not keep removed.
void CleanUp(CopyAttempt* attempt) {
  CloseQuietly(&attempt->in);
  CloseQuietly(&attempt->out);
  if (attempt->discard != nullptr) DiscardTemp(attempt->discard);
}

}  // namespace

Result CopyFileData(HWND owner, int sourceSide, const FileRecord* file,
                    const DirectoryPair* dirs, bool verify,
                    std::uint16_t* error) {
  *error = 0;
  const int destSide = 1 - sourceSide;
  CopyJob job = {owner, sourceSide, file, dirs, verify, error, "", ""};
  if (!JoinPath(job.source, sizeof job.source, dirs->Dir[sourceSide], "",
                FileFullName(file, sourceSide)) ||
      !JoinPath(job.dest, sizeof job.dest, dirs->Dir[destSide], "",
                FileFullName(file, destSide)))
    return ResultDriveError;
  ExpectedDestination expected = {
      file->FileExists[destSide] != 0, file->FileSize[destSide],
      file->FileWriteTime[destSide], file->FileAttr[destSide]};
  bool beside = false;
  for (;;) {
    CopyAttempt attempt = {.expected = expected, .beside = beside};
    const Result result = MakeCopy(job, &attempt);
    CleanUp(&attempt);
    if (result != ResultRetry) return result;
    *error = 0;
    expected = attempt.expected;
    beside = attempt.beside;
  }
}

Result CopyOneFile(HWND owner, const TaskRecord* task,
                   const SubDirRecord* subDir, FileRecord* file) {
  if (file->Direction == 0) return ResultOk;
  const int sourceSide = SourceSide(file);
  DirectoryPair dirs;
  const Result joined = BuildDirectoryPair(owner, task, subDir, &dirs);
  if (joined == ResultFatal) return joined;

  Result result = ResultDriveError;
  std::uint16_t error = 0;
  if (joined == ResultOk) {
    result = CopyFileData(owner, sourceSide, file, &dirs,
                          task->Options[VerifyUpdates] != 0, &error);
    if (result == ResultFatal) return result;
  }
  if (result == ResultOk) {
    file->FileDone = 1;
  } else if (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION) {
    file->FileError = FileErrorAccess;
    result = ResultOk;
  } else {
    file->FileError = FileErrorCopy;
    result = ResultDriveError;
  }
  // Every file the pass tried to copy is logged, whatever the outcome, with
  // the marks just set, which the log shows as the file's status.
  const Result logged = OfferLogEvent(owner, EventFileUpdated, LogArg(task),
                                      LogArg(subDir), LogArg(file));
  if (logged == ResultFatal) return logged;
  return result;
}
