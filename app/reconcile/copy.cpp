#include "reconcile/copy.h"

#include <cstdlib>
#include <cstring>

#include "core/eventlog.h"
#include "core/memory.h"
#include "core/tasks.h"
#include "core/userinterface.h"
#include "log/logfile.h"
#include "resources/resource.h"
#include "scan/filerecords.h"
#include "scan/preview.h"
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

// The destination directory whose leftover temporary file, if it had one,
// has gone, and which the copies since have left without one. The pass
// copies a directory's files one after another, so only its first copy
// looks; CreateSubDirsForCopy, which comes before them, forgets it.
char CleanDir[MAX_PATH];

// Removes the temporary file (or a new copy just put in place), also when it
// was left read-only. One that stays makes its directory looked at again.
void DiscardTemp(const char* path) {
  if (RemoveFile(path)) return;
  if (GetExtendedError() == ERROR_ACCESS_DENIED) {
    SetFileAttributeByte(path, 0);
    if (RemoveFile(path)) return;
  }
  CleanDir[0] = '\0';
}

// What a file made by CreateNewFile already carries: the archive bit
// (the only one Wine keeps on every file). Any other byte is set on the
// copy; this one costs no call.
constexpr std::uint8_t kNewFileAttr = AttrArchive;

// Whether the destination is still what the preview read: there, a file,
// of the same size and date-time; *attr gets its attributes. One query by
// path, which under Wine opens no handle. A query that fails for another
// reason than absence goes to the report.
Result DestinationAsScanned(HWND owner, const char* path,
                            const FileRecord* file, int side, bool* same,
                            std::uint8_t* attr, std::uint16_t* error) {
  for (;;) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (GetFileAttributesExA(path, GetFileExInfoStandard, &data)) {
      const std::uint64_t size =
          (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) |
          data.nFileSizeLow;
      *attr = static_cast<std::uint8_t>(data.dwFileAttributes & 0xFF);
      *same = !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
              size == file->FileSize[side] &&
              PackFileTime(data.ftLastWriteTime) == file->FileTime[side];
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

// Whether this platform renames an open file through its handle. Wine
// does, whatever access the handle has; Windows wants delete access, which
// the file-system layer's handles lack. Learnt from the first refusal that
// a move by path then cures.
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

// The closed temporary file renamed over the destination through a handle
// opened for just that (delete access only, every sharing allowed).
bool RenameClosedTemp(const char* temp, const char* path) {
  HANDLE file = CreateFileA(
      temp, DELETE | SYNCHRONIZE,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool renamed = RenameOpenFile(file, path, true);
  const DWORD why = GetLastError();
  CloseHandle(file);
  SetLastError(why);
  return renamed;
}

// Moves the finished, closed temporary file into the destination's place.
// A new copy never replaces anything: a destination that appeared meanwhile
// is someone's work and makes the move fail, silently. A read-only
// destination (`destAttr`, as just found) loses that attribute only now,
// and gets it back when the move fails. `tried` says whether the faster
// rename was already tried (and refused) for this copy.
Result ReplaceDestination(HWND owner, const char* temp, const char* path,
                          bool replacing, std::uint8_t destAttr, bool tried,
                          std::uint16_t* error) {
  const bool cleared = replacing && (destAttr & AttrReadOnly) &&
                       SetFileAttributeByte(path, 0);
  if (replacing && HandleRenames && !tried) {
    if (RenameClosedTemp(temp, path)) return ResultOk;
    tried = true;
  }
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
    FileHandle probe =
        OpenExistingFile(path, readOnly ? FileAccess::Read : FileAccess::Write);
    if (probe != NoFile) {
      CloseFileHandle(probe);
      return ResultOk;
    }
    const DriveErrorResult report = ReportDriveError(owner, path);
    if (report.result != ResultRetry) return Failed(report, error);
  }
}

// Makes the temporary file. A leftover of an interrupted run goes first
// (*leftover says there was one): it may be read-only, which the creation
// would refuse, or carry attributes a new file lacks, which the copy would
// otherwise keep. The look is by path, which under Wine opens no handle.
Result CreateTemp(HWND owner, const char* dir, const char* temp,
                  const char* shownPath, FileHandle* out, bool* leftover,
                  std::uint16_t* error) {
  *leftover = false;
  if (lstrcmpiA(CleanDir, dir) != 0) {
    CleanDir[0] = '\0';
    std::uint8_t attr = 0;
    *leftover = GetFileAttributeByte(temp, &attr) && !(attr & AttrDirectory);
    if (*leftover) DiscardTemp(temp);
  }
  for (;;) {
    *out = CreateNewFile(temp);
    if (*out != NoFile) {
      lstrcpynA(CleanDir, dir, sizeof CleanDir);
      return ResultOk;
    }
    // One that the look above did not see (it looks once a directory) goes
    // as a leftover does.
    if (GetExtendedError() == ERROR_FILE_EXISTS && !*leftover) {
      *leftover = true;
      DiscardTemp(temp);
      continue;
    }
    const DriveErrorResult report = ReportDriveError(owner, shownPath);
    if (report.result != ResultRetry) return Failed(report, error);
  }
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
  // The files of another directory come next.
  CleanDir[0] = '\0';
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
      subDir->SubDirError[side] = SubDirErrorCancelled;
      return ResultCancel;
    }
    if (joined != ResultOk) {
      subDir->SubDirError[side] = SubDirErrorNotCreated;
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
      subDir->SubDirError[side] = SubDirErrorNotCreated;
      return ResultDriveError;
    }
    subDir->SubDirCreated[side] = 1;
  }
  return ResultOk;
}

// The copy opens each file once: the source to read, the temporary file to
// write, read back for verification and take the date-time before it is
// closed. Under Wine every open, close and call by path costs about a
// millisecond, more than a small file's data.
Result CopyFileData(HWND owner, int sourceSide, const FileRecord* file,
                    const DirectoryPair* dirs, bool verify,
                    std::uint16_t* error) {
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

  const bool replacing = file->FileExists[destSide] != 0;
  if (replacing) {
    const Result probed = ProbeDestination(
        owner, dest, (file->FileAttr[destSide] & AttrReadOnly) != 0, error);
    if (probed != ResultOk) {
      CloseQuietly(&in);
      return probed;
    }
  }

  FileHandle out = NoFile;
  bool leftover = false;
  const Result created =
      CreateTemp(owner, dirs->Dir[destSide], temp, dest, &out, &leftover, error);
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

  // The date-time goes on through the handle that wrote the data, so the
  // copy is not opened again for it.
  while (!SetFileDateTime(out, file->FileTime[sourceSide])) {
    if (ReportDriveError(owner, dest).result != ResultRetry)
      return abandonQuietly(ResultDriveError);
  }

  // Attributes after the date-time: a read-only file could not take it.
  const std::uint8_t attr = file->FileAttr[sourceSide];
  const bool setAttr = attr != kNewFileAttr || leftover;
  auto setAttributes = [&] {
    while (!SetFileAttributeByte(temp, attr)) {
      if (ReportDriveError(owner, dest).result != ResultRetry) return false;
    }
    return true;
  };

  // A new copy takes its name through the handle that wrote it, before the
  // handle is closed: nothing was there, so nothing is lost should the
  // close then fail, and a file that appeared meanwhile makes the rename
  // fail. The attributes go on first, by path, as the handle is still open.
  bool placed = false;
  bool tried = false;
  if (!replacing) {
    if (setAttr && !setAttributes()) return abandonQuietly(ResultDriveError);
    if (HandleRenames) {
      placed = RenameOpenFile(out, dest, false);
      tried = !placed;
      if (!placed && IsExistsError(GetLastError()))
        return abandonQuietly(ResultDriveError);
    }
  }

  // The data is only safe once the file is closed without an error. The
  // handle is gone either way, so Retry starts the copy again.
  const bool closed = CloseFileHandle(out);
  out = NoFile;
  if (!closed) {
    const DriveErrorResult report = ReportDriveError(owner, dest);
    // A new copy already in place is taken away again.
    abandon(report);
    if (placed) DiscardTemp(dest);
    if (report.result == ResultRetry)
      return CopyFileData(owner, sourceSide, file, dirs, verify, error);
    return ResultDriveError;
  }
  if (placed) return ResultOk;

  std::uint8_t destAttr = 0;
  if (replacing) {
    if (setAttr && !setAttributes()) return abandonQuietly(ResultDriveError);
    // A destination that changed since the preview read it is someone's
    // newer work: it is left alone.
    bool same = false;
    const Result checked = DestinationAsScanned(owner, dest, file, destSide,
                                                &same, &destAttr, error);
    if (checked != ResultOk || !same) return abandonQuietly(ResultDriveError);
  }

  const Result replaced = ReplaceDestination(owner, temp, dest, replacing,
                                             destAttr, tried, error);
  if (replaced != ResultOk) DiscardTemp(temp);
  return replaced;
}

Result CopyOneFile(HWND owner, const TaskRecord* task,
                   const SubDirRecord* subDir, FileRecord* file) {
  if (file->Direction == 0) return ResultOk;
  const int sourceSide = file->Direction > 0 ? 0 : 1;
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
    file->FileError = FileErrorCopying;
    result = ResultDriveError;
  }
  // Every file the pass tried to copy is logged, whatever the outcome, with
  // the marks just set, which the log shows as the file's status.
  const Result logged = LogEvent(owner, EventFileUpdated, LogArg(task),
                                 LogArg(subDir), LogArg(file));
  if (logged == ResultFatal) return logged;
  return result;
}
