#include "scan/lastrun.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <unordered_map>

#include "core/eventlog.h"
#include "core/memory.h"
#include "core/tasks.h"
#include "resources/resource.h"
#include "scan/filerecords.h"
#include "scan/recordcodes.h"
#include "scan/subdirs.h"
#include "services/filedetails.h"
#include "services/filesystem.h"
#include "services/paths.h"
#include "services/programplaces.h"

namespace {

constexpr char kSignature[] = "DyadexLastRun 1";
constexpr char kEndLine[] = "End";
constexpr char kFolderName[] = "Dyadex";

struct Entry {
  PackedDateTime Time;
  std::uint64_t Size[2];
};

// One pair's record, keyed by the path below the bases in full names as
// tree 1 spells it. Exactly so: upper-casing every entry would cost the
// preview more than the rest of the record; a file renamed in case only
// has no entry, and its dates decide.
struct PairRecord {
  std::string Dir1;
  std::string Dir2;
  std::unordered_map<std::string, Entry> Entries;
};

// The records met in this run, by pair (an empty one where none could be
// read); `current` is the one the task in hand consults, null for a task
// without the option.
std::map<std::pair<std::string, std::string>, PairRecord> records;
const PairRecord* current = nullptr;
std::vector<LastRunPair> missing;

std::string folderOverride;
std::uint32_t endAfterBytes = 0;

bool RecordFolder(char* dest, std::size_t destSize) {
  if (!folderOverride.empty()) {
    if (folderOverride.size() >= destSize) return false;
    std::memcpy(dest, folderOverride.c_str(), folderOverride.size() + 1);
    return true;
  }
  char appData[MAX_PATH];
  if (!GetLocalAppDataPath(appData, sizeof appData)) return false;
  return JoinPath(dest, destSize, appData, kFolderName, nullptr);
}

// The pair's name: a 64-bit FNV-1a hash of both directories. Two pairs that
// share it share a file, whose directories tell them apart.
std::uint64_t HashPair(const char* dir1, const char* dir2) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const char* dir : {dir1, dir2}) {
    for (const char* c = dir;; ++c) {
      hash = (hash ^ static_cast<unsigned char>(*c)) * 1099511628211ull;
      if (*c == '\0') break;
    }
  }
  return hash;
}

bool ReadWholeFile(const char* path, std::string* text) {
  FileHandle file = OpenExistingFile(path, FileAccess::Read);
  if (file == NoFile) return false;
  char block[16384];
  bool ok = true;
  for (;;) {
    std::uint32_t done = 0;
    if (!ReadFromFile(file, block, sizeof block, &done)) {
      ok = false;
      break;
    }
    text->append(block, done);
    if (done < sizeof block) break;
  }
  CloseFileHandle(file);
  return ok;
}

// Cuts the next line off `text` at `*at`; false at the end of the text or
// when the last line has no line end (a cut file).
bool NextLine(const std::string& text, std::size_t* at, std::string* line) {
  if (*at >= text.size()) return false;
  const std::size_t end = text.find('\n', *at);
  if (end == std::string::npos) return false;
  line->assign(text, *at, end - *at);
  *at = end + 1;
  return true;
}

bool ParseNumber(const char* text, char** end, std::uint64_t* value,
                 int base) {
  // strtoull would also take blanks and signs.
  if (!std::isxdigit(static_cast<unsigned char>(*text))) return false;
  *value = std::strtoull(text, end, base);
  return *end != text;
}

// "TIME<tab>SIZE1<tab>SIZE2<tab>PATH", the time in hexadecimal.
bool ParseEntry(const std::string& line, Entry* entry, std::string* path) {
  const char* text = line.c_str();
  char* end = nullptr;
  std::uint64_t time = 0;
  if (!ParseNumber(text, &end, &time, 16) || *end != '\t' ||
      time > 0xFFFFFFFFull)
    return false;
  entry->Time = static_cast<PackedDateTime>(time);
  for (std::uint64_t& size : entry->Size) {
    if (!ParseNumber(end + 1, &end, &size, 10) || *end != '\t') return false;
  }
  path->assign(end + 1);
  return !path->empty();
}

// The record of the file at `path` for the pair, or false when the file is
// missing, cut, unreadable or of another pair.
bool LoadRecord(const char* path, PairRecord* record) {
  std::string text;
  if (!ReadWholeFile(path, &text)) return false;
  std::size_t at = 0;
  std::string line;
  if (!NextLine(text, &at, &line) || line != kSignature) return false;
  if (!NextLine(text, &at, &line) || line != record->Dir1) return false;
  if (!NextLine(text, &at, &line) || line != record->Dir2) return false;
  std::uint64_t count = 0;
  char* end = nullptr;
  if (!NextLine(text, &at, &line) ||
      !ParseNumber(line.c_str(), &end, &count, 10) || *end != '\0')
    return false;
  record->Entries.reserve(static_cast<std::size_t>(count));
  for (std::uint64_t i = 0; i < count; ++i) {
    Entry entry;
    std::string path;
    if (!NextLine(text, &at, &line) || !ParseEntry(line, &entry, &path))
      return false;
    record->Entries[std::move(path)] = entry;
  }
  return NextLine(text, &at, &line) && line == kEndLine && at == text.size();
}

void AppendEntry(std::string* text, const std::string& path,
                 const Entry& entry) {
  char numbers[64];
  std::snprintf(numbers, sizeof numbers, "%08lx\t%llu\t%llu\t",
                static_cast<unsigned long>(entry.Time),
                static_cast<unsigned long long>(entry.Size[0]),
                static_cast<unsigned long long>(entry.Size[1]));
  *text += numbers;
  *text += path;
  *text += '\n';
}

bool WriteAll(FileHandle file, const std::string& text) {
  // In blocks, so that a test can end the process between two of them.
  constexpr std::size_t kBlock = 4096;
  std::size_t written = 0;
  while (written < text.size()) {
    if (endAfterBytes != 0 && written >= endAfterBytes)
      std::_Exit(3);
    std::size_t size = text.size() - written;
    if (size > kBlock) size = kBlock;
    std::uint32_t done = 0;
    if (!WriteToFile(file, text.data() + written,
                     static_cast<std::uint32_t>(size), &done))
      return false;
    written += size;
  }
  return true;
}

// The whole record to a temporary file beside it, which then replaces it:
// a run ended at any moment leaves the old record or the new one.
bool SaveRecord(const PairRecord& record) {
  char path[MAX_PATH];
  if (!LastRunFilePath(record.Dir1.c_str(), record.Dir2.c_str(), path,
                       sizeof path))
    return false;
  char folder[MAX_PATH];
  if (!RecordFolder(folder, sizeof folder)) return false;
  std::uint8_t attr = 0;
  if (!GetFileAttributeByte(folder, &attr) && !MakeDirectory(folder))
    return false;
  char temporary[MAX_PATH];
  if (!MakeTemporaryFile(folder, "DYR", temporary, sizeof temporary))
    return false;

  std::string text;
  bool saved = false;
  try {
    text.reserve(64 + record.Entries.size() * 64);
    text += kSignature;
    text += '\n';
    text += record.Dir1 + '\n' + record.Dir2 + '\n';
    text += std::to_string(record.Entries.size()) + '\n';
    // In path order, so that a record reads the same from run to run.
    std::map<std::string, const Entry*> sorted;
    for (const auto& [path, entry] : record.Entries) sorted[path] = &entry;
    for (const auto& [path, entry] : sorted) AppendEntry(&text, path, *entry);
    text += kEndLine;
    text += '\n';
    saved = true;
  } catch (const std::bad_alloc&) {
  }
  FileHandle file = saved ? CreateTruncatedFile(temporary) : NoFile;
  saved = file != NoFile && WriteAll(file, text);
  if (file != NoFile) {
    if (saved) saved = FlushFile(file);
    if (!CloseFileHandle(file)) saved = false;
  }
  if (saved && MoveClosedFile(temporary, path, true)) return true;
  RemoveFile(temporary);
  return false;
}

// The path of a file below the bases, as tree 1 spells it.
std::string EntryPath(const SubDirRecord* subDir, const FileRecord* file) {
  std::string path = subDir->FullPath[0];
  if (!path.empty()) path += '\\';
  path += FileFullName(file, 0);
  return path;
}

// Codes the reading of the entries set: such a file was never paired.
bool NeverPaired(const FileRecord* file) {
  return file->FileError == FileErrorNameClash ||
         file->FileError == FileErrorDirOpposite;
}

// The entries of one sub-directory's files that are in step now.
Result RecordFiles(HWND owner, const SubDirRecord* subDir,
                   PairRecord* record) {
  const auto recordFile = [&](const FileRecord& file) {
    Entry entry{};
    bool inStep = false;
    const bool paired = !NeverPaired(&file);
    if (paired && file.FileDone) {
      // The copy, new or an update, has the source's date and size.
      const int source = SourceSide(&file);
      entry.Time = file.FileTime[source];
      entry.Size[0] = entry.Size[1] = file.FileSize[source];
      inStep = true;
    } else if (paired && file.FileExists[0] && file.FileExists[1] &&
               file.FileTime[0] == file.FileTime[1]) {
      entry.Time = file.FileTime[0];
      entry.Size[0] = file.FileSize[0];
      entry.Size[1] = file.FileSize[1];
      inStep = true;
    }
    bool made = true;
    if (inStep) {
      try {
        std::string path = EntryPath(subDir, &file);
        // A name no line can hold is left to the dates.
        if (path.find_first_of("\r\n") == std::string::npos)
          record->Entries[std::move(path)] = entry;
      } catch (const std::bad_alloc&) {
        made = false;
      }
    }
    if (!made) {
      ShowAllocationError(owner, "RecordLastRuns (5)");
      return ResultNoMemory;
    }
    return ResultOk;
  };
  return WalkFileList(owner, "RecordLastRuns (3)", "RecordLastRuns (4)",
                      subDir->FileList, recordFile);
}

// The resolved base directories of a previewed task, from its base record;
// false when the preview did not reach the task or refused it.
Result ResolvedBases(HWND owner, const TaskRecord* task, std::string* dir1,
                     std::string* dir2, bool* usable) {
  *usable = false;
  SubDirRecord* base = nullptr;
  Result result =
      LockGlobalMemory(owner, "UseLastRunOf (1)", task->BaseSubDir, &base);
  if (result != ResultOk) return result;
  const bool refused = base->SubDirError[0] == SubDirErrorNoBaseDirs ||
                       base->SubDirError[0] == SubDirErrorBasesOverlap;
  if (!refused && base->FullName[0][0] != '\0' &&
      base->FullName[1][0] != '\0') {
    try {
      dir1->assign(base->FullName[0]);
      dir2->assign(base->FullName[1]);
      *usable = true;
    } catch (const std::bad_alloc&) {
    }
  }
  return UnlockGlobalMemory(owner, "UseLastRunOf (2)", task->BaseSubDir);
}

}  // namespace

void ForgetLastRuns() {
  records.clear();
  missing.clear();
  current = nullptr;
}

bool LastRunFilePath(const char* dir1, const char* dir2, char* dest,
                     std::size_t destSize) {
  char folder[MAX_PATH];
  if (!RecordFolder(folder, sizeof folder)) return false;
  char name[32];
  std::snprintf(name, sizeof name, "%016llx.run",
                static_cast<unsigned long long>(HashPair(dir1, dir2)));
  return JoinPath(dest, destSize, folder, name, nullptr);
}

Result UseLastRunOf(HWND owner, const TaskRecord* task) {
  current = nullptr;
  if (!task->RememberLastRun) return ResultOk;
  std::string dir1, dir2;
  bool usable = false;
  Result result = ResolvedBases(owner, task, &dir1, &dir2, &usable);
  if (result != ResultOk || !usable) return result;
  const auto key = std::make_pair(dir1, dir2);
  auto found = records.find(key);
  if (found == records.end()) {
    PairRecord loaded;
    loaded.Dir1 = dir1;
    loaded.Dir2 = dir2;
    char path[MAX_PATH];
    bool read = false;
    try {
      read = LastRunFilePath(dir1.c_str(), dir2.c_str(), path, sizeof path) &&
             LoadRecord(path, &loaded);
    } catch (const std::bad_alloc&) {
    }
    if (!read) {
      loaded.Entries.clear();
      missing.push_back({dir1, dir2});
      result = OfferLogEvent(owner, EventMessage, IDS_LOG_NO_LAST_RUN,
                             LogArg(dir1.c_str()), LogArg(dir2.c_str()));
      if (result == ResultFatal) return result;
    }
    // A missing record decides nothing, and is the one the run replaces.
    found = records.emplace(key, std::move(loaded)).first;
  }
  current = &found->second;
  return ResultOk;
}

LastRunVerdict JudgeByLastRun(const SubDirRecord* subDir,
                              const FileRecord* file) {
  if (current == nullptr) return LastRunVerdict::DatesDecide;
  std::string path;
  try {
    path = EntryPath(subDir, file);
  } catch (const std::bad_alloc&) {
    return LastRunVerdict::DatesDecide;
  }
  const auto found = current->Entries.find(path);
  if (found == current->Entries.end()) return LastRunVerdict::DatesDecide;
  const Entry& entry = found->second;
  bool changed[2];
  for (int side = 0; side < 2; ++side) {
    changed[side] = file->FileTime[side] != entry.Time ||
                    file->FileSize[side] != entry.Size[side];
  }
  if (changed[0] && changed[1]) return LastRunVerdict::BothChanged;
  if (changed[0]) return LastRunVerdict::Tree1Changed;
  if (changed[1]) return LastRunVerdict::Tree2Changed;
  return LastRunVerdict::DatesDecide;
}

Result RecordLastRuns(HWND owner) {
  current = nullptr;
  std::vector<PairRecord*> touched;
  for (MemHandle handle = RootTask; handle != 0;) {
    TaskRecord* task = nullptr;
    Result result = LockGlobalMemory(owner, "RecordLastRuns (1)", handle, &task);
    if (result != ResultOk) return result;
    PairRecord* record = nullptr;
    if (task->RememberLastRun && !task->TaskDisabled) {
      std::string dir1, dir2;
      bool usable = false;
      result = ResolvedBases(owner, task, &dir1, &dir2, &usable);
      if (result == ResultFatal) return result;
      const auto found = records.find(std::make_pair(dir1, dir2));
      if (usable && found != records.end()) record = &found->second;
    }
    for (MemHandle subDir = record ? task->BaseSubDir : 0; subDir != 0;) {
      SubDirRecord* subDirRecord = nullptr;
      result = LockGlobalMemory(owner, "RecordLastRuns (2)", subDir,
                                &subDirRecord);
      if (result != ResultOk) return result;
      result = RecordFiles(owner, subDirRecord, record);
      if (result == ResultFatal) return result;
      const Result unlocked =
          UnlockGlobalMemory(owner, "RecordLastRuns (6)", subDir);
      if (result != ResultOk) break;
      if (unlocked != ResultOk) return unlocked;
      if (task->Options[BackupSubs] == 0) break;
      result = NextSubDir(owner, &subDir);
      if (result != ResultOk) return result;
    }
    if (record != nullptr && result == ResultOk) {
      bool listed = false;
      for (PairRecord* seen : touched) listed = listed || seen == record;
      if (!listed) touched.push_back(record);
    }
    const MemHandle next = task->NextTask;
    const Result unlocked =
        UnlockGlobalMemory(owner, "RecordLastRuns (7)", handle);
    if (result == ResultFatal) return result;
    if (unlocked != ResultOk) return unlocked;
    handle = next;
  }
  for (const PairRecord* record : touched) SaveRecord(*record);
  return ResultOk;
}

const std::vector<LastRunPair>& PairsWithoutLastRun() { return missing; }

namespace lastrun_testing {
void UseFolder(const char* folder) { folderOverride = folder; }
void EndProcessAfterBytes(std::uint32_t bytes) { endAfterBytes = bytes; }
}  // namespace lastrun_testing
