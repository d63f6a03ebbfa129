// Times the preview pass against a bare directory walk of the same trees,
// in one run of one executable, and prints the figures.
//
//   preview_bench <work directory> [rounds]
//
// The work directory (e.g. Z:\tmp\DXBENCH) holds the two tree pairs that
// maketrees.py makes:
//   ONE, TWO    20,000 files in 1,500 directories
//   BIG1, BIG2  one directory of 50,000 files
// with the lists of the files a preview plans. The bare walk reads every entry of both trees with
// FindFirstFile/FindNextFile and makes the same sharing test as the pass
// for every file the pass plans to copy or update.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "benchclock.h"
#include "core/masks.h"
#include "core/tasks.h"
#include "core/userinterface.h"
#include "scan/filerecords.h"
#include "scan/lastrun.h"
#include "scan/preview.h"
#include "scan/runstate.h"
#include "scan/space.h"
#include "scan/status.h"
#include "scan/subdirs.h"
#include "services/filesystem.h"

namespace {

// --- the trees -----------------------------------------------------------

struct PlannedFile {
  std::string below;  // path below the base
  bool onOne, onTwo;
};

struct PairLayout {
  std::string one, two;  // base directories as on disk
  std::string list;      // the files maketrees.py says are planned
};

// Reads the generator's list of planned files.
bool ReadPlanned(const PairLayout& layout, std::vector<PlannedFile>* planned) {
  std::FILE* file = std::fopen(layout.list.c_str(), "r");
  if (file == nullptr) return false;
  char below[MAX_PATH];
  int one = 0, two = 0;
  while (std::fscanf(file, "%259s %d %d", below, &one, &two) == 3)
    planned->push_back({below, one != 0, two != 0});
  std::fclose(file);
  return !planned->empty();
}

// --- timing ----------------------------------------------------------------

// The bare walk: every entry of a tree, recursively; gives the entries seen.
std::uint64_t Walk(const std::string& dir) {
  std::uint64_t entries = 0;
  std::vector<std::string> pending{dir};
  WIN32_FIND_DATAA data;
  while (!pending.empty()) {
    const std::string current = pending.back();
    pending.pop_back();
    HANDLE search = FindFirstFileA((current + "\\*.*").c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) continue;
    do {
      if (std::strcmp(data.cFileName, ".") == 0 || std::strcmp(data.cFileName, "..") == 0)
        continue;
      ++entries;
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        pending.push_back(current + "\\" + data.cFileName);
    } while (FindNextFileA(search, &data));
    FindClose(search);
  }
  return entries;
}

// The same walk through the program's file-system layer, which forms each
// entry's 8.3 name, attribute byte and packed local date-time: the part of
// the pass's cost that lies below the pass itself.
std::uint64_t LayerWalk(const std::string& dir) {
  std::uint64_t entries = 0;
  std::vector<std::string> pending{dir};
  FindState state;
  DirEntry entry;
  while (!pending.empty()) {
    const std::string current = pending.back();
    pending.pop_back();
    bool found = FindFirstEntry((current + "\\*.*").c_str(), SearchAllEntries,
                                &state, &entry);
    for (; found; found = FindNextEntry(&state, &entry)) {
      if (std::strcmp(entry.FullName, ".") == 0 || std::strcmp(entry.FullName, "..") == 0)
        continue;
      ++entries;
      if (entry.Attr & AttrDirectory) pending.push_back(current + "\\" + entry.FullName);
    }
    EndFind(&state);
  }
  return entries;
}

// The sharing test as the pass makes it: open to read, denying nothing.
void SharingTest(const char* path) {
  HANDLE file = CreateFileA(path, GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

// The bare walk: both trees, then the sharing test of every planned file on
// each side it is on. Gives the whole time and the share of the tests.
double BareWalk(const PairLayout& layout, const std::vector<PlannedFile>& planned,
                std::uint64_t* entries, double* sharing) {
  const double start = Now();
  *entries = Walk(layout.one) + Walk(layout.two);
  const double walked = Now();
  char path[MAX_PATH];
  for (const PlannedFile& file : planned) {
    if (file.onOne) {
      std::snprintf(path, sizeof path, "%s\\%s", layout.one.c_str(), file.below.c_str());
      SharingTest(path);
    }
    if (file.onTwo) {
      std::snprintf(path, sizeof path, "%s\\%s", layout.two.c_str(), file.below.c_str());
      SharingTest(path);
    }
  }
  const double end = Now();
  *sharing = end - walked;
  return end - start;
}

// The owner of the pass: records what a progress dialog would show and
// answers every question with Yes (the task asks none).
class RecordingOwner : public UserInterface {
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
  void ShowProgressLine(HWND, int line, const char* text) override {
    ++lines;
    if (line == ProgressDirectoryLine) lastDirectory = text;
  }
  void AddProgressBlocks(HWND, std::uint64_t count) override { blocks += count; }
  void PumpMessages(HWND) override { ++pumps; }

  std::uint64_t pumps = 0, lines = 0, blocks = 0, messages = 0;
  std::string lastDirectory;
};

std::string Lower(std::string text) {
  CharLowerBuffA(text.data(), static_cast<DWORD>(text.size()));
  return text;
}

bool MakeTask(const PairLayout& layout, MemHandle* handle, bool remember = false) {
  TaskRecord* task = nullptr;
  if (AllocGlobalMemory(nullptr, "bench", sizeof(TaskRecord), handle) != ResultOk ||
      LockGlobalMemory(nullptr, "bench", *handle, &task) != ResultOk)
    return false;
  lstrcpynA(task->TaskName, "Bench", sizeof task->TaskName);
  // Typed in lower case, as base directories are held.
  lstrcpynA(task->RecDir1, Lower(layout.one).c_str(), sizeof task->RecDir1);
  lstrcpynA(task->RecDir2, Lower(layout.two).c_str(), sizeof task->RecDir2);
  for (int option : {UpdateDir1, UpdateDir2, BackupSubs, CreateNewSubs})
    task->Options[option] = 1;
  task->EndTimeLimit = 0xFFFFFFFFu;
  task->RememberLastRun = remember ? 1 : 0;
  bool ok = AddMaskStruct(nullptr, task, IncludeSet, "*", "*") == ResultOk &&
            ResetSubDirs(nullptr, task) == ResultOk;
  task->MaskCount[IncludeSet] = 1;
  UnlockGlobalMemory(nullptr, "bench", *handle);
  return ok;
}

struct PreviewFigures {
  double seconds = 0;
  FileCounter counts[FileCountKinds] = {};
  FileIndex records = 0;
};

bool TimePreview(MemHandle task, RecordingOwner* owner, PreviewFigures* figures) {
  RootTask = task;
  owner->pumps = 0;
  const double start = Now();
  Result result = PrepareRun(nullptr, PreviewMode);
  if (result == ResultOk) result = ReadAllTasks(nullptr);
  figures->seconds = Now() - start;
  RootTask = 0;
  if (result != ResultOk) {
    std::fprintf(stderr, "preview pass ended with %u\n", result);
    return false;
  }
  std::memcpy(figures->counts, AllTaskCounts, sizeof figures->counts);
  figures->records = FileStructCount();
  return true;
}

struct Row {
  const char* name = "";
  std::uint64_t entries = 0;
  double bare = 1e30, preview = 1e30, layer = 1e30, sharing = 1e30;
  PreviewFigures last;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: preview_bench <work directory> [rounds]\n");
    return 2;
  }
  const std::string work = argv[1];
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  const PairLayout layouts[] = {
      {work + "\\ONE", work + "\\TWO", work + "\\ONE.LST"},
      {work + "\\BIG1", work + "\\BIG2", work + "\\BIG1.LST"}};

  RecordingOwner owner;
  SetUserInterface(&owner);
  InstallTaskTrees();
  Row rows[2];
  rows[0].name = "1,500 directories";
  rows[1].name = "one 50,000-file dir";
  MemHandle tasks[2] = {};
  std::vector<PlannedFile> planned[2];
  for (int i = 0; i < 2; ++i) {
    if (!ReadPlanned(layouts[i], &planned[i])) {
      std::fprintf(stderr, "no list %s: make the trees with maketrees.py\n",
                   layouts[i].list.c_str());
      return 1;
    }
    if (!MakeTask(layouts[i], &tasks[i])) return 1;
  }

  // Warm the caches once, then take the best of the rounds, alternating.
  for (int i = 0; i < 2; ++i) {
    double sharing = 0;
    BareWalk(layouts[i], planned[i], &rows[i].entries, &sharing);
  }
  for (int round = 0; round < rounds; ++round) {
    for (int i = 0; i < 2; ++i) {
      std::uint64_t entries = 0;
      double sharing = 0;
      const double bare = BareWalk(layouts[i], planned[i], &entries, &sharing);
      if (bare < rows[i].bare) {
        rows[i].bare = bare;
        rows[i].sharing = sharing;
      }
      const double layerStart = Now();
      LayerWalk(layouts[i].one);
      LayerWalk(layouts[i].two);
      rows[i].layer = std::min(rows[i].layer, Now() - layerStart);
      PreviewFigures figures;
      if (!TimePreview(tasks[i], &owner, &figures)) return 1;
      rows[i].preview = std::min(rows[i].preview, figures.seconds);
      rows[i].last = figures;
      if (owner.pumps < entries) {
        std::fprintf(stderr, "the pass pumped %llu times for %llu entries\n",
                     static_cast<unsigned long long>(owner.pumps),
                     static_cast<unsigned long long>(entries));
        return 1;
      }
    }
  }

  std::printf("\n%-20s %8s %8s %10s %11s %7s %10s %10s\n", "trees", "entries",
              "planned", "bare ms", "preview ms", "ratio", "bare us/e",
              "prev us/e");
  for (int i = 0; i < 2; ++i) {
    const Row& row = rows[i];
    const double n = static_cast<double>(row.entries);
    std::printf("%-20s %8llu %8llu %10.1f %11.1f %7.2f %10.2f %10.2f\n", row.name,
                static_cast<unsigned long long>(row.entries),
                static_cast<unsigned long long>(row.last.counts[CountCopied]),
                row.bare * 1e3, row.preview * 1e3, row.preview / row.bare,
                row.bare / n * 1e6, row.preview / n * 1e6);
  }
  std::printf("\nof the bare walk, the sharing tests: %.1f ms and %.1f ms\n",
              rows[0].sharing * 1e3, rows[1].sharing * 1e3);
  std::printf("walk of both trees through the file-system layer alone: "
              "%.1f ms and %.1f ms\n", rows[0].layer * 1e3, rows[1].layer * 1e3);
  const double smallPerEntry = rows[0].preview / static_cast<double>(rows[0].entries);
  const double bigPerEntry = rows[1].preview / static_cast<double>(rows[1].entries);
  const double ratio0 = rows[0].preview / rows[0].bare;
  const double ratio1 = rows[1].preview / rows[1].bare;
  const double perEntry = bigPerEntry / smallPerEntry;
  std::printf("\npreview / bare walk: %.2f and %.2f (goal at most 1.50)\n", ratio0, ratio1);
  std::printf("50,000-file directory per entry / small directories per entry: %.2f "
              "(goal at most 2.00)\n", perEntry);
  std::printf("files planned by the pass: %llu and %llu; by the generator: %zu and %zu\n",
              static_cast<unsigned long long>(rows[0].last.counts[CountCopied]),
              static_cast<unsigned long long>(rows[1].last.counts[CountCopied]),
              planned[0].size(), planned[1].size());

  // The first pair again, for a task that remembers its last run: a record
  // of every file in step (what a reconcile run would leave of the trees as
  // they are), read and consulted by each preview.
  MemHandle remembering = 0;
  if (!MakeTask(layouts[0], &remembering, true)) return 1;
  PreviewFigures figures;
  if (!TimePreview(remembering, &owner, &figures)) return 1;
  RootTask = remembering;
  const Result recorded = RecordLastRuns(nullptr);
  RootTask = 0;
  if (recorded != ResultOk) {
    std::fprintf(stderr, "the record was not written\n");
    return 1;
  }
  double without = 1e30, with = 1e30;
  for (int round = 0; round < rounds; ++round) {
    if (!TimePreview(tasks[0], &owner, &figures)) return 1;
    without = std::min(without, figures.seconds);
    if (!TimePreview(remembering, &owner, &figures)) return 1;
    with = std::min(with, figures.seconds);
    if (!PairsWithoutLastRun().empty()) {
      std::fprintf(stderr, "the record was not read\n");
      return 1;
    }
  }
  std::printf("\npreview of the 1,500 directories: %.1f ms, remembering the "
              "last run %.1f ms: %.3f (goal at most 1.10)\n",
              without * 1e3, with * 1e3, with / without);

  const bool agree = rows[0].last.counts[CountCopied] == planned[0].size() &&
                     rows[1].last.counts[CountCopied] == planned[1].size();
  if (!agree) std::printf("the pass and the generator disagree on the planned files\n");
  return agree && ratio0 <= 1.5 && ratio1 <= 1.5 && perEntry <= 2.0 ? 0 : 3;
}
