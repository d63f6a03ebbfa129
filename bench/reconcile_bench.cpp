// Times the reconcile pass against a bare copy of the same files, in one
// run of one executable, and prints the figures.
//
//   reconcile_bench <work directory> [rounds]
//
// The work directory (e.g. Z:\tmp\DXRBENCH) holds what maketrees.py makes
// with --large-mb: ONE and TWO (20,000 files in 1,500 directories, drifted
// apart), LARGE (four large files) and ONE.DRF (the older state of every
// file the drift pair plans). Two runs are timed:
//   fresh  ONE and LARGE copied into empty trees (OUT\...);
//   drift  ONE and TWO reconciled both ways, then put back as they were.
// The bare copy opens the source and the destination, copies in 16384-byte
// ReadFile and WriteFile calls, sets the date-time through its handle and
// the attributes by path (CreateDirectory for the fresh trees' directories).
// The pass runs with VerifyUpdates off and on; its preview, which decides
// what to copy, is not timed. A third run copies ONE alone into an empty
// tree with logging off and on (a log entry for every file and directory),
// and checks the log's entries. Each step pumps messages through the
// program's own pump and moves the bar's percentage, as in the progress
// dialog (its at most 101 repaints aside).
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "benchclock.h"
#include "core/eventlog.h"
#include "core/masks.h"
#include "core/tasks.h"
#include "core/userinterface.h"
#include "log/logfile.h"
#include "log/logwriter.h"
#include "reconcile/copy.h"
#include "reconcile/dorec.h"
#include "reconcile/reconcile.h"
#include "scan/filerecords.h"
#include "scan/preview.h"
#include "scan/runstate.h"
#include "scan/space.h"
#include "scan/status.h"
#include "scan/subdirs.h"
#include "services/pump.h"

namespace {

constexpr DWORD kBlock = CopyBufferSize;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// --- what is copied -------------------------------------------------------

struct Entry {
  std::string below;  // path below the base
  bool dir = false;
  FILETIME time{};
  DWORD attr = 0;
  std::uint64_t size = 0;
};

// Every entry below `base`, parents first.
void List(const std::string& base, const std::string& below,
          std::vector<Entry>* entries) {
  WIN32_FIND_DATAA data;
  const std::string dir = below.empty() ? base : base + "\\" + below;
  HANDLE search = FindFirstFileA((dir + "\\*.*").c_str(), &data);
  if (search == INVALID_HANDLE_VALUE) return;
  std::vector<std::string> subs;
  do {
    if (!std::strcmp(data.cFileName, ".") || !std::strcmp(data.cFileName, ".."))
      continue;
    Entry entry;
    entry.below = below.empty() ? data.cFileName : below + "\\" + data.cFileName;
    entry.dir = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    entry.time = data.ftLastWriteTime;
    entry.attr = data.dwFileAttributes;
    entry.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) |
                 data.nFileSizeLow;
    if (entry.dir) subs.push_back(entry.below);
    entries->push_back(entry);
  } while (FindNextFileA(search, &data));
  FindClose(search);
  for (const std::string& sub : subs) List(base, sub, entries);
}

// One planned file of the drift pair: copied from the other side onto
// `older`, and how to put it back.
struct Drift {
  std::string below;
  int older;       // 1 or 2: the side that is written
  bool existed;    // that side had a copy
  FILETIME oldTime{};
  Entry source;    // the newer or only copy, as found before the runs
};

FILETIME FromUnix(long long seconds) {
  const std::uint64_t ticks =
      (static_cast<std::uint64_t>(seconds) + 11644473600ull) * 10000000ull;
  FILETIME time;
  time.dwLowDateTime = static_cast<DWORD>(ticks);
  time.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  return time;
}

bool ReadDrift(const std::string& list, const std::string bases[2],
               std::vector<Drift>* drift) {
  std::FILE* file = std::fopen(list.c_str(), "r");
  if (file == nullptr) return false;
  char below[MAX_PATH];
  int older = 0, existed = 0;
  long long when = 0;
  while (std::fscanf(file, "%259s %d %d %lld", below, &older, &existed,
                     &when) == 4) {
    Drift d;
    d.below = below;
    d.older = older;
    d.existed = existed != 0;
    d.oldTime = FromUnix(when);
    const std::string source = bases[2 - older] + "\\" + below;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(source.c_str(), GetFileExInfoStandard, &data)) {
      std::fclose(file);
      return false;
    }
    d.source.below = below;
    d.source.time = data.ftLastWriteTime;
    d.source.attr = data.dwFileAttributes;
    d.source.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) |
                    data.nFileSizeLow;
    drift->push_back(d);
  }
  std::fclose(file);
  return !drift->empty();
}

// --- the bare copy and the bare read --------------------------------------

std::vector<char> bareBuffer(kBlock);

bool BareCopyFile(const std::string& from, const std::string& to,
                  const Entry& entry) {
  HANDLE in = CreateFileA(from.c_str(), GENERIC_READ, kShareAll, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (in == INVALID_HANDLE_VALUE) return false;
  HANDLE out = CreateFileA(to.c_str(), GENERIC_WRITE, kShareAll, nullptr,
                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) {
    CloseHandle(in);
    return false;
  }
  bool ok = true;
  DWORD got = kBlock;
  while (ok && got == kBlock) {
    DWORD put = 0;
    ok = ReadFile(in, bareBuffer.data(), kBlock, &got, nullptr) &&
         WriteFile(out, bareBuffer.data(), got, &put, nullptr) && put == got;
  }
  ok = ok && SetFileTime(out, nullptr, nullptr, &entry.time);
  ok = CloseHandle(out) && ok;
  CloseHandle(in);
  return ok && SetFileAttributesA(to.c_str(), entry.attr & 0x27
                                                  ? entry.attr & 0x27
                                                  : FILE_ATTRIBUTE_NORMAL);
}

bool BareCopyTree(const std::string& from, const std::string& to,
                  const std::vector<Entry>& entries) {
  for (const Entry& entry : entries) {
    const std::string target = to + "\\" + entry.below;
    if (entry.dir) {
      if (!CreateDirectoryA(target.c_str(), nullptr)) return false;
    } else if (!BareCopyFile(from + "\\" + entry.below, target, entry)) {
      return false;
    }
  }
  return true;
}

std::uint64_t BareRead(const std::string& from,
                       const std::vector<Entry>& entries) {
  std::uint64_t bytes = 0;
  for (const Entry& entry : entries) {
    if (entry.dir) continue;
    HANDLE in = CreateFileA((from + "\\" + entry.below).c_str(), GENERIC_READ,
                            kShareAll, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
    if (in == INVALID_HANDLE_VALUE) continue;
    DWORD got = kBlock;
    while (got == kBlock &&
           ReadFile(in, bareBuffer.data(), kBlock, &got, nullptr))
      bytes += got;
    CloseHandle(in);
  }
  return bytes;
}

bool BareDrift(const std::string bases[2], const std::vector<Drift>& drift) {
  for (const Drift& d : drift) {
    if (!BareCopyFile(bases[2 - d.older] + "\\" + d.below,
                      bases[d.older - 1] + "\\" + d.below, d.source))
      return false;
  }
  return true;
}

// Puts the drift pair back as maketrees.py made it; false when a planned
// file was not copied (its copy is missing or has the old date).
bool RestoreDrift(const std::string bases[2], const std::vector<Drift>& drift) {
  bool all = true;
  for (const Drift& d : drift) {
    const std::string path = bases[d.older - 1] + "\\" + d.below;
    if (!d.existed) {
      all = DeleteFileA(path.c_str()) && all;
      continue;
    }
    HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, kShareAll,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      all = false;
      continue;
    }
    FILETIME now{};
    GetFileTime(file, nullptr, nullptr, &now);
    all = CompareFileTime(&now, &d.source.time) == 0 && all;
    SetFileTime(file, nullptr, nullptr, &d.oldTime);
    CloseHandle(file);
  }
  return all;
}

// Removes a tree (untimed).
void RemoveTree(const std::string& dir) {
  WIN32_FIND_DATAA data;
  HANDLE search = FindFirstFileA((dir + "\\*.*").c_str(), &data);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      if (!std::strcmp(data.cFileName, ".") || !std::strcmp(data.cFileName, ".."))
        continue;
      const std::string path = dir + "\\" + data.cFileName;
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(path);
      } else {
        if (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
          SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(path.c_str());
      }
    } while (FindNextFileA(search, &data));
    FindClose(search);
  }
  RemoveDirectoryA(dir.c_str());
}

// Whether `to` holds every entry of `entries` with its size and date.
bool SameFiles(const std::string& to, const std::vector<Entry>& entries) {
  for (const Entry& entry : entries) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA((to + "\\" + entry.below).c_str(),
                              GetFileExInfoStandard, &data))
      return false;
    if (entry.dir) continue;
    const std::uint64_t size =
        (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) |
        data.nFileSizeLow;
    if (size != entry.size ||
        CompareFileTime(&data.ftLastWriteTime, &entry.time) != 0)
      return false;
  }
  return true;
}

// --- the pass -------------------------------------------------------------

// Answers every question with Yes and stands in for the progress dialog:
// the program's own pump, the bar's percentage moved at every step.
class BenchOwner : public UserInterface {
 public:
  int ShowMessage(HWND, const char* text, const char*, UINT) override {
    std::fprintf(stderr, "message: %s\n", text);
    ++messages;
    return IDOK;
  }
  Result ConfirmUpdateFile(HWND, TaskRecord*, SubDirRecord*, FileRecord*) override {
    return ResultYes;
  }
  Result ConfirmCreateSubDir(HWND, const char*) override { return ResultYes; }
  Result AskDriveSpace(HWND) override { return ResultOk; }
  void ShowProgressLine(HWND, int, const char*) override {}
  void AddProgressBlocks(HWND, std::uint64_t blocks) override {
    ProgressTotal += static_cast<std::int64_t>(blocks);
  }
  void StepProgress(HWND) override {
    ++ProgressCount;
    DrawProgressBar(nullptr, ProgressPercentage(ProgressCount, ProgressTotal));
  }
  void PumpMessages(HWND) override { pump.Pump(); }

  MessagePump pump;
  std::uint64_t messages = 0;
};

std::string Lower(std::string text) {
  CharLowerBuffA(text.data(), static_cast<DWORD>(text.size()));
  return text;
}

MemHandle MakeTask(const std::string& one, const std::string& two,
                   bool bothWays, bool verify, MemHandle next) {
  MemHandle handle = 0;
  TaskRecord* task = nullptr;
  if (AllocGlobalMemory(nullptr, "bench", sizeof(TaskRecord), &handle) != ResultOk ||
      LockGlobalMemory(nullptr, "bench", handle, &task) != ResultOk)
    return 0;
  lstrcpynA(task->TaskName, "Bench", sizeof task->TaskName);
  lstrcpynA(task->RecDir1, Lower(one).c_str(), sizeof task->RecDir1);
  lstrcpynA(task->RecDir2, Lower(two).c_str(), sizeof task->RecDir2);
  for (int option : {UpdateDir2, BackupSubs, CreateNewSubs})
    task->Options[option] = 1;
  task->Options[UpdateDir1] = bothWays;
  task->Options[VerifyUpdates] = verify;
  task->EndTimeLimit = 0xFFFFFFFFu;
  task->NextTask = next;
  bool ok = AddMaskStruct(nullptr, task, IncludeSet, "*", "*") == ResultOk &&
            ResetSubDirs(nullptr, task) == ResultOk;
  task->MaskCount[IncludeSet] = 1;
  UnlockGlobalMemory(nullptr, "bench", handle);
  return ok ? handle : 0;
}

void FreeTasks(MemHandle handle) {
  while (handle != 0) {
    TaskRecord* task = nullptr;
    if (LockGlobalMemory(nullptr, "bench", handle, &task) != ResultOk) return;
    const MemHandle next = task->NextTask;
    ClearSubDirList(nullptr, task);
    DeleteAllMasksStructs(nullptr, task, IncludeSet);
    UnlockGlobalMemory(nullptr, "bench", handle);
    FreeGlobalMemory(nullptr, handle);
    handle = next;
  }
}

// Previews (untimed) and reconciles (timed) the tasks from `root`; gives the
// seconds of the pass, or a negative number when something went wrong.
double TimePass(MemHandle root, BenchOwner* owner, std::uint64_t expected) {
  RootTask = root;
  ProgressTotal = ProgressCount = 0;
  LastDrawnPercentage = -1;
  owner->messages = 0;
  Result result = PrepareRun(nullptr, ReconcileRunMode);
  if (result == ResultOk) result = ReadAllTasks(nullptr);
  if (result != ResultOk || AllTaskCounts[CountCopied] != expected) {
    std::fprintf(stderr, "preview ended with %u, planning %u of %llu files\n",
                 result, AllTaskCounts[CountCopied],
                 static_cast<unsigned long long>(expected));
    RootTask = 0;
    return -1;
  }
  owner->pump.Restart();
  const double start = Now();
  result = ReconcileAllTasks(nullptr);
  const double seconds = Now() - start;
  RootTask = 0;
  // A size that is a multiple of the block makes one step more than its
  // blocks (the closing read of nothing); the bar stops at 100%.
  if (result != ResultOk || owner->messages != 0 ||
      ProgressCount < ProgressTotal) {
    std::fprintf(stderr, "pass ended with %u, %llu messages, %lld of %lld steps\n",
                 result, static_cast<unsigned long long>(owner->messages),
                 static_cast<long long>(ProgressCount),
                 static_cast<long long>(ProgressTotal));
    return -1;
  }
  return seconds;
}

// Removing a tree leaves the disk work to do for a few seconds (its journal,
// the blocks given back), which would slow whatever runs next; it is given
// that time, untimed.
void LetTheDiskSettle() { Sleep(3000); }

struct Best {
  double seconds = 1e30;
  void Take(double s) { seconds = std::min(seconds, s); }
};

std::uint64_t Files(const std::vector<Entry>& entries) {
  return static_cast<std::uint64_t>(std::count_if(
      entries.begin(), entries.end(), [](const Entry& e) { return !e.dir; }));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: reconcile_bench <work directory> [rounds]\n");
    return 2;
  }
  const std::string work = argv[1];
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  const std::string drift[2] = {work + "\\ONE", work + "\\TWO"};
  const std::string large = work + "\\LARGE";
  const std::string out = work + "\\OUT";

  BenchOwner owner;
  SetUserInterface(&owner);
  InstallTaskTrees();
  // The directories a pass makes reach the log as they do in the program.
  InstallEventLogging();
  if (AllocateCopyBuffer(nullptr) != ResultOk) return 1;

  std::vector<Entry> small, big;
  List(drift[0], "", &small);
  List(large, "", &big);
  std::vector<Drift> planned;
  if (small.empty() || big.empty() ||
      !ReadDrift(work + "\\ONE.DRF", drift, &planned)) {
    std::fprintf(stderr, "no trees under %s: make them with maketrees.py "
                 "--large-mb\n", work.c_str());
    return 1;
  }
  // A run that was stopped may have left the drift pair reconciled.
  RestoreDrift(drift, planned);
  RemoveTree(out);
  CreateDirectoryA(out.c_str(), nullptr);
  std::uint64_t bytes = 0;
  for (const Entry& e : small) bytes += e.size;
  for (const Entry& e : big) bytes += e.size;
  std::uint64_t driftBytes = 0;
  for (const Drift& d : planned) driftBytes += d.source.size;
  // The newer or only copies of the drift pair, by the side they are on.
  std::vector<Entry> plannedSources[2];
  for (const Drift& d : planned) plannedSources[2 - d.older].push_back(d.source);

  Best bareFresh, bareRead, passFresh, passFreshVerified;
  Best bareDrift, passDrift, passDriftVerified;
  Best logOff, logOn, driftRead;
  int attempt = 0;
  // One fresh copy into new trees under OUT; `how` 0 bare, 1 pass, 2 pass
  // verified.
  auto fresh = [&](int how) -> double {
    const std::string dest = out + "\\R" + std::to_string(++attempt);
    const std::string to[2] = {dest + "\\ONE", dest + "\\LARGE"};
    CreateDirectoryA(dest.c_str(), nullptr);
    CreateDirectoryA(to[0].c_str(), nullptr);
    CreateDirectoryA(to[1].c_str(), nullptr);
    double seconds = -1;
    if (how == 0) {
      const double start = Now();
      const bool ok = BareCopyTree(drift[0], to[0], small) &&
                      BareCopyTree(large, to[1], big);
      seconds = ok ? Now() - start : -1;
    } else {
      const MemHandle second = MakeTask(large, to[1], false, how == 2, 0);
      const MemHandle first = MakeTask(drift[0], to[0], false, how == 2, second);
      seconds = TimePass(first, &owner, Files(small) + Files(big));
      DeleteFileStruct(nullptr);
      DeleteAllSpace(nullptr);
      FreeTasks(first);
    }
    if (seconds >= 0 && !(SameFiles(to[0], small) && SameFiles(to[1], big))) {
      std::fprintf(stderr, "the copy in %s is not whole\n", dest.c_str());
      seconds = -1;
    }
    RemoveTree(dest);
    LetTheDiskSettle();
    return seconds;
  };
  auto drifted = [&](int how) -> double {
    double seconds = -1;
    if (how == 0) {
      const double start = Now();
      seconds = BareDrift(drift, planned) ? Now() - start : -1;
    } else {
      const MemHandle task = MakeTask(drift[0], drift[1], true, how == 2, 0);
      seconds = TimePass(task, &owner, planned.size());
      DeleteFileStruct(nullptr);
      DeleteAllSpace(nullptr);
      FreeTasks(task);
    }
    if (!RestoreDrift(drift, planned)) {
      std::fprintf(stderr, "a planned file of the drift pair was not copied\n");
      seconds = -1;
    }
    LetTheDiskSettle();
    return seconds;
  };

  // ONE alone into an empty tree, logging off or on. The log is emptied by
  // the session's start (untimed, as the preview is); the pass writes one
  // entry for every directory it makes and every file it copies.
  const std::string logPath = Lower(out + "\\RUN.LOG");
  auto logged = [&](bool on) -> double {
    const std::string dest = out + "\\R" + std::to_string(++attempt);
    const std::string to = dest + "\\ONE";
    CreateDirectoryA(dest.c_str(), nullptr);
    CreateDirectoryA(to.c_str(), nullptr);
    LogSettings = {};
    LogSettings.LoggingOn = on;
    LogSettings.EraseOldLogs = 1;
    lstrcpynA(LogSettings.LogFileName, logPath.c_str(),
              sizeof LogSettings.LogFileName);
    const MemHandle task = MakeTask(drift[0], to, false, false, 0);
    double seconds = -1;
    if (LogEvent(nullptr, EventSessionStart) == ResultOk) {
      seconds = TimePass(task, &owner, Files(small));
      LogEvent(nullptr, EventSessionEnd);
    }
    DeleteFileStruct(nullptr);
    DeleteAllSpace(nullptr);
    FreeTasks(task);
    LogSettings = {};
    ReleaseLogFile();
    if (seconds >= 0 && !SameFiles(to, small)) {
      std::fprintf(stderr, "the copy in %s is not whole\n", dest.c_str());
      seconds = -1;
    }
    if (seconds >= 0 && on) {
      // One entry a file, one a directory.
      std::string text;
      if (std::FILE* log = std::fopen(logPath.c_str(), "rb")) {
        char chunk[1 << 16];
        std::size_t got = 0;
        while ((got = std::fread(chunk, 1, sizeof chunk, log)) > 0)
          text.append(chunk, got);
        std::fclose(log);
      }
      auto count = [&](const char* key) {
        std::uint64_t n = 0;
        for (std::size_t at = text.find(key); at != std::string::npos;
             at = text.find(key, at + 1))
          ++n;
        return n;
      };
      const std::uint64_t dirs = small.size() - Files(small);
      if (count("\r\nFile") != Files(small) ||
          count("\r\nSubDirCreated") != dirs) {
        std::fprintf(stderr, "the log has %llu file and %llu directory "
                     "entries, not %llu and %llu\n",
                     static_cast<unsigned long long>(count("\r\nFile")),
                     static_cast<unsigned long long>(count("\r\nSubDirCreated")),
                     static_cast<unsigned long long>(Files(small)),
                     static_cast<unsigned long long>(dirs));
        seconds = -1;
      }
    }
    DeleteFileA(logPath.c_str());
    RemoveTree(dest);
    LetTheDiskSettle();
    return seconds;
  };

  // Warm the caches once, then take the best of the rounds, alternating.
  BareRead(drift[0], small);
  BareRead(large, big);
  for (int round = 0; round < rounds; ++round) {
    double start = Now();
    BareRead(drift[0], small);
    BareRead(large, big);
    bareRead.Take(Now() - start);
    start = Now();
    BareRead(drift[0], plannedSources[0]);
    BareRead(drift[1], plannedSources[1]);
    driftRead.Take(Now() - start);
    // Every run leaves the disk work to do (its trees removed, its writes
    // still going out), which slows the run after it: every other round
    // runs each group the other way round.
    double figures[8];
    const bool forward = round % 2 == 0;
    for (int i = 0; i < 3; ++i) {
      const int how = forward ? i : 2 - i;
      figures[how] = fresh(how);
    }
    for (int i = 0; i < 3; ++i) {
      const int how = forward ? i : 2 - i;
      figures[3 + how] = drifted(how);
    }
    for (int i = 0; i < 2; ++i) {
      const bool on = forward ? i == 1 : i == 0;
      figures[6 + (on ? 1 : 0)] = logged(on);
    }
    for (double f : figures) {
      if (f < 0) return 1;
    }
    bareFresh.Take(figures[0]);
    passFresh.Take(figures[1]);
    passFreshVerified.Take(figures[2]);
    bareDrift.Take(figures[3]);
    passDrift.Take(figures[4]);
    passDriftVerified.Take(figures[5]);
    logOff.Take(figures[6]);
    logOn.Take(figures[7]);
    std::printf("round %d: fresh bare %.0f ms, pass %.0f ms, verified %.0f ms; "
                "drift bare %.0f ms, pass %.0f ms, verified %.0f ms; "
                "ONE logging off %.0f ms, on %.0f ms\n",
                round + 1, figures[0] * 1e3, figures[1] * 1e3, figures[2] * 1e3,
                figures[3] * 1e3, figures[4] * 1e3, figures[5] * 1e3,
                figures[6] * 1e3, figures[7] * 1e3);
    std::fflush(stdout);
  }
  RemoveTree(out);

  const double mb = 1024.0 * 1024.0;
  std::printf("\nbest of %d rounds\n", rounds);
  std::printf("%-28s %8s %10s %10s %12s %7s %7s\n", "copy", "files", "MB",
              "bare ms", "pass ms", "ratio", "goal");
  std::printf("%-28s %8llu %10.1f %10.1f %12.1f %7.2f %7s\n",
              "fresh trees", static_cast<unsigned long long>(Files(small) + Files(big)),
              bytes / mb, bareFresh.seconds * 1e3, passFresh.seconds * 1e3,
              passFresh.seconds / bareFresh.seconds, "1.30");
  std::printf("%-28s %8zu %10.1f %10.1f %12.1f %7.2f %7s\n",
              "drift pair, both ways", planned.size(), driftBytes / mb,
              bareDrift.seconds * 1e3, passDrift.seconds * 1e3,
              passDrift.seconds / bareDrift.seconds, "1.30");
  const double freshVerify = passFreshVerified.seconds - passFresh.seconds;
  const double driftVerify = passDriftVerified.seconds - passDrift.seconds;
  std::printf("\nverified pass: fresh %.1f ms, drift %.1f ms\n",
              passFreshVerified.seconds * 1e3, passDriftVerified.seconds * 1e3);
  std::printf("one bare read of the fresh trees' data: %.1f ms\n",
              bareRead.seconds * 1e3);
  std::printf("cost of VerifyUpdates in the fresh copy: %.1f ms = %.2f bare "
              "reads (goal at most 1.00)\n",
              freshVerify * 1e3, freshVerify / bareRead.seconds);
  std::printf("one bare read of the drift pair's planned data: %.1f ms\n",
              driftRead.seconds * 1e3);
  std::printf("cost of VerifyUpdates in the drift pair: %.1f ms = %.2f bare "
              "reads (goal at most 1.00)\n",
              driftVerify * 1e3, driftVerify / driftRead.seconds);
  std::printf("\n%-28s %8s %12s %12s %7s %7s\n", "logging", "files",
              "off ms", "on ms", "ratio", "goal");
  std::printf("%-28s %8llu %12.1f %12.1f %7.2f %7s\n", "ONE into an empty tree",
              static_cast<unsigned long long>(Files(small)),
              logOff.seconds * 1e3, logOn.seconds * 1e3,
              logOn.seconds / logOff.seconds, "1.20");
  const bool met = passFresh.seconds <= 1.3 * bareFresh.seconds &&
                   passDrift.seconds <= 1.3 * bareDrift.seconds &&
                   freshVerify <= bareRead.seconds &&
                   logOn.seconds <= 1.2 * logOff.seconds;
  return met ? 0 : 3;
}
