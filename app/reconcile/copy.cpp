#include "reconcile/copy.h"

#include <cstring>

#include "core/eventlog.h"
#include "core/memory.h"
#include "core/tasks.h"
#include "core/userinterface.h"
#include "log/logfile.h"
#include "resources/resource.h"
#include "scan/filerecords.h"
#include "scan/recordcodes.h"
#include "scan/runstate.h"
#include "scan/subdirs.h"
#include "services/filesystem.h"
#include "services/messages.h"
#include "services/paths.h"

std::uint8_t* CopyBuffer = nullptr;

const char ReservedTempName[] = "~DYXCOPY.TMP";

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
// was left read-only. One that stays is met by the next copy into its
// directory, which removes it then.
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
  PackedDateTime time;
  std::uint8_t attr;
};

// Whether the destination is still as expected: there, a file, of the same
// size and date-time; *attr gets its attributes. One query by path, which
// under Wine opens no handle. A query that fails for another reason than
// absence goes to the report.
Result DestinationAsExpected(HWND owner, const char* path,
                             const ExpectedDestination& expected, bool* same,
                             std::uint8_t* attr, std::uint16_t* error) {
  for (;;) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (GetFileAttributesExA(path, GetFileExInfoStandard, &data)) {
      const std::uint64_t size =
          (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) |
          data.nFileSizeLow;
      *attr = static_cast<std::uint8_t>(data.dwFileAttributes & 0xFF);
      *same = !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
              size == expected.size &&
              PackFileTime(data.ftLastWriteTime) == expected.time;
      return ResultOk;
    }
    const DWORD why = GetLastError();
    if (why == ERROR_FILE_NOT_FOUND || why == ERROR_PATH_NOT_FOUND) {
      *same = false;
      return ResultOk;
    }
    RecordExtendedError(why);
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

// Gives the open `file` the name `path`, taking an existing file's place
// only with `replace`. One call on the handle: a move by path opens the file
// again, and, to replace, opens and closes the destination too.
bool RenameOpenFile(HANDLE file, const char* path, bool replace) {
  WCHAR wide[MAX_PATH];
  const int length = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, path,
                                         -1, wide, MAX_PATH);
  if (length <= 0) return false;
  union {
    FILE_RENAME_INFO info;
    unsigned char bytes[sizeof(FILE_RENAME_INFO) + sizeof wide];
  } block{};
  block.info.ReplaceIfExists = replace;
  block.info.RootDirectory = nullptr;
  block.info.FileNameLength =
      static_cast<DWORD>(length - 1) * static_cast<DWORD>(sizeof(WCHAR));
  std::memcpy(block.info.FileName, wide,
              static_cast<std::size_t>(length) * sizeof(WCHAR));
  return SetFileInformationByHandle(file, FileRenameInfo, &block.info,
                                    sizeof block) != FALSE;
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
// whether the rename through the handle was refused for this copy.
Result ReplaceDestination(HWND owner, const char* temp, const char* path,
                          bool replacing, std::uint8_t destAttr, bool tried,
                          std::uint16_t* error) {
  const bool cleared = ClearReadOnly(path, replacing, destAttr);
  const DWORD flags = replacing ? MOVEFILE_REPLACE_EXISTING : 0;
  for (;;) {
    if (MoveFileExA(temp, path, flags)) {
      // What the handle could not do, the path could.
      if (tried) HandleRenames = false;
      return ResultOk;
    }
    const DWORD why = GetLastError();
    if (!replacing && IsExistsError(why)) {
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

// Makes the temporary file, in one look at its name. One that is there
// already is a leftover of an interrupted run, or of a copy that could not
// remove it: it goes, also when read-only, and the file is made afresh, so
// that nothing of it, data or attributes, passes to the copy.
Result CreateTemp(HWND owner, const char* temp, const char* shownPath,
                  FileHandle* out, std::uint16_t* error) {
  bool discarded = false;
  for (;;) {
    *out = CreateNewFile(temp);
    if (*out != NoFile) return ResultOk;
    if (GetExtendedError() == ERROR_FILE_EXISTS && !discarded) {
      discarded = true;
      DiscardTemp(temp);
      continue;
    }
    const DriveErrorResult report = ReportDriveError(owner, shownPath);
    if (report.result != ResultRetry) return Failed(report, error);
  }
}

// Gives the copy its source's date-time, through the handle that wrote the
// data so that the copy is not opened again for it, and then its
// attributes (a read-only file could not take the date-time), by path, as
// the handle is still open. Failures are reported with the destination's
// path; ResultDriveError when one was not retried.
Result SetCopiedFileStamp(HWND owner, FileHandle out, const char* temp,
                          const char* dest, PackedDateTime time,
                          std::uint8_t attr) {
  while (!SetFileDateTime(out, time)) {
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
  LARGE_INTEGER start{};
  while (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) {
    RecordExtendedError(GetLastError());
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

bool IsReservedTempName(const char* name) {
  return name != nullptr && lstrcmpiA(name, ReservedTempName) == 0;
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
    const Result result = JoinSidePath(owner, task, subDir, side, "",
                                       pair->Dir[side], sizeof pair->Dir[side]);
    if (result != ResultOk) return result;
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

// The copy opens each file once: the source to read, the temporary file to
// write, read back for verification, take the date-time and then its place,
// all before it is closed. Under Wine every open, close and call by path
// costs more than a small file's data.
Result CopyInto(HWND owner, int sourceSide, const FileRecord* file,
                const DirectoryPair* dirs, bool verify,
                const ExpectedDestination& expected, std::uint16_t* error) {
  *error = 0;
  const int destSide = 1 - sourceSide;
  // A leftover temporary file is never copied, and never copied over.
  if (IsReservedTempName(FileFullName(file, sourceSide)) ||
      IsReservedTempName(FileFullName(file, destSide)))
    return ResultDriveError;
  char source[MAX_PATH];
  char dest[MAX_PATH];
  char temp[MAX_PATH];
  if (!JoinPath(source, sizeof source, dirs->Dir[sourceSide], "",
                FileFullName(file, sourceSide)) ||
      !JoinPath(dest, sizeof dest, dirs->Dir[destSide], "",
                FileFullName(file, destSide)) ||
      !JoinPath(temp, sizeof temp, dirs->Dir[destSide], "", ReservedTempName))
    return ResultDriveError;
  const Result buffer = AllocateCopyBuffer(owner);
  if (buffer != ResultOk) return buffer;

  FileHandle in = NoFile;
  for (;;) {
    in = OpenExistingFile(source, FileAccess::Read);
    if (in != NoFile) break;
    const DriveErrorResult report = ReportDriveError(owner, source);
    if (report.result != ResultRetry) return Failed(report, error);
  }

  const bool replacing = expected.exists;
  if (replacing) {
    const Result probed = ProbeDestination(
        owner, dest, (expected.attr & AttrReadOnly) != 0, error);
    if (probed != ResultOk) {
      CloseQuietly(&in);
      return probed;
    }
  }

  FileHandle out = NoFile;
  const Result created = CreateTemp(owner, temp, dest, &out, error);
  if (created != ResultOk) {
    CloseQuietly(&in);
    return created;
  }

  // Abandons the copy: nothing open, no temporary file.
  auto abandon = [&](const DriveErrorResult& report) {
    CloseQuietly(&in);
    CloseQuietly(&out);
    DiscardTemp(temp);
    return Failed(report, error);
  };
  auto abandonQuietly = [&](Result result) {
    CloseQuietly(&in);
    CloseQuietly(&out);
    DiscardTemp(temp);
    return result;
  };

  std::uint16_t sourceCrc = 0;
  std::uint64_t copied = 0;
  std::uint32_t got = CopyBufferSize;
  while (got == CopyBufferSize) {
    while (!ReadFromFile(in, CopyBuffer, CopyBufferSize, &got)) {
      const DriveErrorResult report = ReportDriveError(owner, source);
      if (report.result != ResultRetry) return abandon(report);
    }
    if (verify) sourceCrc = UpdateCrc(CopyBuffer, got, sourceCrc);
    GetUserInterface().PumpMessages(owner);
    // After a short write only the rest of the block is written again: what
    // was written is in the file already.
    std::uint32_t written = 0;
    for (;;) {
      std::uint32_t done = 0;
      if (WriteToFile(out, CopyBuffer + written, got - written, &done)) break;
      written += done;
      const DriveErrorResult report = ReportDriveError(owner, dest);
      if (report.result != ResultRetry) return abandon(report);
    }
    copied += got;
    GetUserInterface().StepProgress(owner);
    GetUserInterface().PumpMessages(owner);
  }
  CloseQuietly(&in);

  if (verify) {
    std::uint16_t copyCrc = 0;
    const Result read = ChecksumOfCopy(owner, out, dest, &copyCrc, error);
    if (read != ResultOk) return abandonQuietly(read);
    if (copyCrc != sourceCrc) {
      ShowMessageBox(owner, IDS_ERR_VERIFY, dest, nullptr, MessageShortenText1,
                     MB_ICONINFORMATION | MB_OK);
      return abandonQuietly(ResultVerifyFailed);
    }
  }

  const std::uint8_t attr = file->FileAttr[sourceSide];
  if (SetCopiedFileStamp(owner, out, temp, dest, file->FileTime[sourceSide],
                         attr) != ResultOk)
    return abandonQuietly(ResultDriveError);

  std::uint8_t destAttr = 0;
  if (replacing) {
    // A destination that changed since the preview read it is someone's
    // newer work: it is left alone.
    bool same = false;
    const Result checked =
        DestinationAsExpected(owner, dest, expected, &same, &destAttr, error);
    if (checked != ResultOk || !same) return abandonQuietly(ResultDriveError);
    // One made read-only since is refused as its probe would have been
    // where the platform refuses writing to it.
    if ((destAttr & AttrReadOnly) && !(expected.attr & AttrReadOnly)) {
      RecordExtendedError(ERROR_ACCESS_DENIED);
      return abandon(ReportDriveError(owner, dest));
    }
  }

  // The copy is whole, verified and stamped: it takes the destination's
  // place through the handle that wrote it. A destination that appeared
  // meanwhile makes a new copy's rename fail.
  bool placed = false;
  bool tried = false;
  if (HandleRenames) {
    const bool cleared = ClearReadOnly(dest, replacing, destAttr);
    placed = RenameOpenFile(out, dest, replacing);
    if (!placed) {
      const DWORD why = GetLastError();
      if (cleared) SetFileAttributeByte(dest, destAttr);
      if (!replacing && IsExistsError(why))
        return abandonQuietly(ResultDriveError);
      tried = true;
    }
  }

  // The handle is gone whether or not its close succeeds, so Retry makes
  // the copy again.
  const bool closed = CloseFileHandle(out);
  out = NoFile;
  if (!closed) {
    const DriveErrorResult report = ReportDriveError(owner, dest);
    ExpectedDestination again = expected;
    if (!placed) {
      DiscardTemp(temp);
    } else if (!replacing) {
      // Nothing was there before: the new copy is taken away again.
      DiscardTemp(dest);
    } else {
      // The older copy went only once this one was whole, verified and
      // stamped; taking this one away too would leave neither.
      again = {true, copied, file->FileTime[sourceSide], attr};
    }
    if (report.result == ResultRetry)
      return CopyInto(owner, sourceSide, file, dirs, verify, again, error);
    return Failed(report, error);
  }
  if (placed) return ResultOk;

  const Result replaced = ReplaceDestination(owner, temp, dest, replacing,
                                             destAttr, tried, error);
  if (replaced != ResultOk) DiscardTemp(temp);
  return replaced;
}

}  // namespace

Result CopyFileData(HWND owner, int sourceSide, const FileRecord* file,
                    const DirectoryPair* dirs, bool verify,
                    std::uint16_t* error) {
  const int destSide = 1 - sourceSide;
  const ExpectedDestination scanned = {
      file->FileExists[destSide] != 0, file->FileSize[destSide],
      file->FileTime[destSide], file->FileAttr[destSide]};
  return CopyInto(owner, sourceSide, file, dirs, verify, scanned, error);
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
  const Result logged = LogEvent(owner, EventFileUpdated, LogArg(task),
                                 LogArg(subDir), LogArg(file));
  if (logged == ResultFatal) return logged;
  return result;
}
