// Times the real task window's lists on generated trees, beside the preview
// pass of the same trees, in one run of one executable; prints the figures.
// Run it under an X display (bench/run.sh lists starts Xvfb).
//
//   tasklists_bench <work directory> [rounds]
//
// The work directory (e.g. Z:\tmp\DXBENCH) holds what maketrees.py --lists
// makes: ONE/TWO (1,500 directories), MANY1/MANY2 (20,000 directories),
// FEW1/FEW2 (directories of 500 and 5,000 files), BIG1/BIG2 (one directory
// of 50,000 files). Each figure is the time from the command or the click to
// the moment the window has nothing left to do, painting included.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "benchclock.h"
#include "core/masks.h"
#include "core/tasks.h"
#include "core/userinterface.h"
#include "resources/resource.h"
#include "scan/filerecords.h"
#include "scan/preview.h"
#include "scan/runstate.h"
#include "scan/subdirs.h"
#include "services/dialogs.h"
#include "shell/dirbar.h"
#include "shell/dirlist.h"
#include "shell/filelist.h"
#include "shell/statusbar.h"
#include "shell/superlist.h"
#include "shell/taskwnd.h"

namespace {

// Handles every message waiting, paints included, as the message loop would
// before the program is idle again.
void RunUntilIdle() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  GdiFlush();
}

// The preview's owner: no dialog, every question answered Yes.
class QuietOwner : public UserInterface {
 public:
  int ShowMessage(HWND, const char* text, const char*, UINT) override {
    std::fprintf(stderr, "message: %s\n", text);
    return IDOK;
  }
  Result ConfirmUpdateFile(HWND, TaskRecord*, SubDirRecord*,
                           FileRecord*) override {
    return ResultYes;
  }
  Result ConfirmCreateSubDir(HWND, const char*) override { return ResultYes; }
  Result AskDriveSpace(HWND) override { return ResultOk; }
};

HWND client = nullptr;

LRESULT CALLBACK BenchFrameProc(HWND frame, UINT message, WPARAM wParam,
                                LPARAM lParam) {
  return DefFrameProcA(frame, client, message, wParam, lParam);
}

std::string Lower(std::string text) {
  CharLowerBuffA(text.data(), static_cast<DWORD>(text.size()));
  return text;
}

MemHandle MakeTask(const std::string& one, const std::string& two) {
  MemHandle handle = 0;
  TaskRecord* task = nullptr;
  if (AllocGlobalMemory(nullptr, "bench", sizeof(TaskRecord), &handle) !=
          ResultOk ||
      LockGlobalMemory(nullptr, "bench", handle, &task) != ResultOk)
    return 0;
  lstrcpynA(task->TaskName, "Bench", sizeof task->TaskName);
  lstrcpynA(task->RecDir1, Lower(one).c_str(), sizeof task->RecDir1);
  lstrcpynA(task->RecDir2, Lower(two).c_str(), sizeof task->RecDir2);
  for (int option : {UpdateDir1, UpdateDir2, BackupSubs, CreateNewSubs})
    task->Options[option] = 1;
  task->EndTimeLimit = 0xFFFFFFFFu;
  const bool ok = AddMaskStruct(nullptr, task, IncludeSet, "*", "*") ==
                      ResultOk &&
                  ResetSubDirs(nullptr, task) == ResultOk;
  task->MaskCount[IncludeSet] = 1;
  UnlockGlobalMemory(nullptr, "bench", handle);
  return ok ? handle : 0;
}

TaskWndInfo InfoOf(HWND window) {
  TaskWndInfo copy{};
  TaskWndInfo* info = nullptr;
  if (LockTaskWndInfo(window, "bench", &info) == ResultOk) copy = *info;
  UnlockTaskWndInfo(window, "bench");
  return copy;
}

LRESULT Count(HWND list) { return SendMessageA(list, LB_GETCOUNT, 0, 0); }

// Position of the directory of that name in the directory list, or -1.
int FindDirectory(HWND dirs, const char* name) {
  for (LRESULT i = 0; i < Count(dirs); ++i) {
    const auto handle = static_cast<MemHandle>(
        SendMessageA(dirs, LB_GETITEMDATA, static_cast<WPARAM>(i), 0));
    SubDirRecord* record = nullptr;
    if (LockGlobalMemory(nullptr, "bench", handle, &record) != ResultOk)
      return -1;
    const bool match = lstrcmpiA(record->SubDirName, name) == 0;
    UnlockGlobalMemory(nullptr, "bench", handle);
    if (match) return static_cast<int>(i);
  }
  return -1;
}

// A left click on line `position` of the list, brought into view first.
double TimeClick(HWND list, int position) {
  SendMessageA(list, LB_SETTOPINDEX, static_cast<WPARAM>(position), 0);
  RunUntilIdle();
  RECT item;
  SendMessageA(list, LB_GETITEMRECT, static_cast<WPARAM>(position),
               reinterpret_cast<LPARAM>(&item));
  const LPARAM at = MAKELPARAM(item.left + 20, (item.top + item.bottom) / 2);
  const double start = Now();
  SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageA(list, WM_LBUTTONUP, 0, at);
  RunUntilIdle();
  return Now() - start;
}

double TimeCommand(HWND window, int command) {
  const double start = Now();
  SendMessageA(window, WM_COMMAND, static_cast<WPARAM>(command), 0);
  RunUntilIdle();
  return Now() - start;
}

// Ctrl+End in the list: the last line gets the selection and is shown.
double TimeCtrlEnd(HWND list) {
  SetFocus(list);
  RunUntilIdle();
  BYTE keys[256];
  GetKeyboardState(keys);
  keys[VK_CONTROL] = 0x80;
  SetKeyboardState(keys);
  const double start = Now();
  SendMessageA(list, WM_KEYDOWN, VK_END, 0);
  RunUntilIdle();
  const double seconds = Now() - start;
  keys[VK_CONTROL] = 0;
  SetKeyboardState(keys);
  return seconds;
}

struct Pair {
  const char* name;
  const char* one;
  const char* two;
  std::vector<const char*> fileDirs;  // directories whose files are timed
  MemHandle task = 0;
  HWND window = nullptr;
};

struct Figure {
  std::string what;
  long items = 0;
  double best = 1e30;
};

// The best of the rounds for each figure, found by its name.
class Figures {
 public:
  void Add(const std::string& what, long items, double seconds) {
    for (Figure& figure : figures_) {
      if (figure.what == what) {
        figure.items = items;
        figure.best = std::min(figure.best, seconds);
        return;
      }
    }
    figures_.push_back({what, items, seconds});
  }
  const std::vector<Figure>& all() const { return figures_; }

 private:
  std::vector<Figure> figures_;
};

bool Check(bool ok, const char* what) {
  if (!ok) std::fprintf(stderr, "%s\n", what);
  return ok;
}

// Empties `list` and fills it again by `fill`, its drawing held as the
// task window holds it; times the lines and the whole without the paint.
template <class Fill>
Result TimeFill(HWND list, const std::string& name, long lines,
                Figures* figures, Fill fill) {
  const double start = Now();
  double filled = 0;
  Result result = ResultOk;
  {
    const ListRedrawHold hold(list);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    result = fill();
    filled = Now() - start;
  }
  const double whole = Now() - start;
  figures->Add("  its lines, drawing held, " + name, lines, filled);
  figures->Add("  with the scroll bar, no paint, " + name, lines, whole);
  return result;
}

bool MeasurePair(HWND frame, Pair& pair, const std::vector<HWND>& windows,
                 Figures* figures) {
  RootTask = pair.task;
  HWND window = pair.window;
  SendMessageA(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window), 0);
  SendMessageA(client, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(window), 0);
  RunUntilIdle();

  // The run: lists emptied, the preview, the lists filled and shown.
  double start = Now();
  // The preview empties the file-record store that every list names.
  for (HWND other : windows)
    SendMessageA(other, WM_COMMAND, CMD_TASK_CLEAR_LISTS, 0);
  Result result = PrepareRun(frame, PreviewMode);
  if (result == ResultOk) result = ReadAllTasks(frame);
  const double preview = Now() - start;
  if (!Check(result == ResultOk, "the preview failed")) return false;
  RunOutcome = RunPreviewed;
  const double filled = TimeCommand(window, CMD_TASK_FILL_LISTS);
  const TaskWndInfo info = InfoOf(window);
  const long dirs = static_cast<long>(Count(info.DirListBox));
  const std::string name = pair.name;
  figures->Add("preview, " + name + " (records)",
               dirs + static_cast<long>(FileStructCount()), preview);
  figures->Add("directory list after the run, " + name, dirs, filled);
  // The fill as the window makes it, without the paint: the lines, then
  // the one redraw of the scroll bar as the hold ends.
  MemHandle base = 0;
  result = TimeFill(info.DirListBox, name, dirs, figures, [&] {
    return FillDirListBox(frame, pair.task, info.DirListBox, &base);
  });
  if (!Check(result == ResultOk, "the directory list was not filled"))
    return false;
  SendMessageA(window, WM_COMMAND, CMD_TASK_FILL_LISTS, 0);
  RunUntilIdle();

  for (const char* dir : pair.fileDirs) {
    const int position = FindDirectory(info.DirListBox, dir);
    if (!Check(position >= 0, "a directory to click is missing")) return false;
    const double click = TimeClick(info.DirListBox, position);
    const long files = static_cast<long>(Count(info.FileListBox));
    figures->Add(std::string("click on ") + dir, files, click);
    const auto subDir = static_cast<MemHandle>(SendMessageA(
        info.DirListBox, LB_GETITEMDATA, static_cast<WPARAM>(position), 0));
    result = TimeFill(info.FileListBox, dir, files, figures, [&] {
      return FillFileListBox(frame, info.FileListBox, subDir);
    });
    if (!Check(result == ResultOk, "the file list was not filled"))
      return false;
    SendMessageA(info.FileListBox, LB_SETCURSEL, 0, 0);  // as after a click
    RunUntilIdle();
    const double end = TimeCtrlEnd(info.FileListBox);
    const LRESULT reached = SendMessageA(info.FileListBox, LB_GETCURSEL, 0, 0);
    if (reached != files - 1) {
      std::fprintf(stderr, "Ctrl+End in %s reached line %ld of %ld\n", dir,
                   static_cast<long>(reached), files);
      return false;
    }
    figures->Add(std::string("Ctrl+End in ") + dir, files, end);
    // Back at the top, so the next click starts as a user's would.
    SendMessageA(info.FileListBox, WM_KEYDOWN, VK_HOME, 0);
    RunUntilIdle();
  }
  // A font change rebuilds both lists, the last directory's files included.
  const double rebuilt = TimeCommand(window, CMD_TASK_REBUILD_LISTS);
  figures->Add("font change, " + name,
               dirs + static_cast<long>(Count(info.FileListBox)), rebuilt);
  // A colour change reloads the strips and repaints what is shown.
  start = Now();
  LoadListImageStrips();
  RedrawWindow(window, nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  RunUntilIdle();
  figures->Add("colour change, " + name,
               dirs + static_cast<long>(Count(info.FileListBox)),
               Now() - start);
  RootTask = 0;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: tasklists_bench <work directory> [rounds]\n");
    return 2;
  }
  const std::string work = argv[1];
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;

  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSA frameClass{};
  frameClass.lpfnWndProc = BenchFrameProc;
  frameClass.hInstance = instance;
  frameClass.lpszClassName = "DxBenchFrame";
  RegisterClassA(&frameClass);
  if (!RegisterTaskWindowClass(instance) || !RegisterDirBarClass(instance) ||
      !RegisterStatusBarClass(instance)) {
    std::fprintf(stderr, "window classes not registered\n");
    return 1;
  }
  HWND frame = CreateWindowA("DxBenchFrame", "Dyadex", WS_OVERLAPPEDWINDOW, 0,
                             0, 1000, 740, nullptr, nullptr, instance, nullptr);
  if (frame == nullptr || RegisterSuperListbox(frame) != ResultOk) return 1;
  DisplayFontDesc = {};
  DisplayFontDesc.lfHeight = -11;
  lstrcpynA(DisplayFontDesc.lfFaceName, "MS Sans Serif",
            sizeof DisplayFontDesc.lfFaceName);
  RebuildDisplayFont();
  LoadListImageStrips();
  MeasureListItems();
  MeasureFileColumns();
  CLIENTCREATESTRUCT ccs{};
  client = CreateWindowA("MDICLIENT", nullptr,
                         WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, 990,
                         670, frame, nullptr, instance, &ccs);
  CreateWindowA(kStatusBarClass, "", WS_CHILD | WS_VISIBLE, 0, 670, 990,
                StatusBarHeight, frame, nullptr, instance, nullptr);
  ShowWindow(frame, SW_SHOWNORMAL);
  InstallTaskWindows(client);
  QuietOwner owner;
  SetUserInterface(&owner);
  InstallTaskTrees();

  Pair pairs[] = {
      {"1,500 directories", "ONE", "TWO", {}},
      {"20,000 directories", "MANY1", "MANY2", {}},
      {"500 and 5,000 files", "FEW1", "FEW2", {"f500", "f5000"}},
      {"50,000 files", "BIG1", "BIG2", {"big"}},
  };
  std::vector<HWND> windows;
  for (Pair& pair : pairs) {
    pair.task = MakeTask(work + "\\" + pair.one, work + "\\" + pair.two);
    if (pair.task == 0) return 1;
    pair.window = GetTaskWindows().CreateTaskWindow(frame, pair.task, "Bench");
    if (pair.window == nullptr) return 1;
    windows.push_back(pair.window);
    TaskRecord* task = nullptr;
    LockGlobalMemory(nullptr, "bench", pair.task, &task);
    task->TaskWnd = pair.window;
    UnlockGlobalMemory(nullptr, "bench", pair.task);
  }
  RunUntilIdle();

  Figures figures;
  for (int round = 0; round < rounds; ++round) {
    for (Pair& pair : pairs) {
      if (!MeasurePair(frame, pair, windows, &figures)) return 1;
    }
  }

  std::printf("\n%-52s %8s %10s %10s\n", "best of the rounds", "items", "ms",
              "us/item");
  for (const Figure& figure : figures.all()) {
    std::printf("%-52s %8ld %10.1f %10.2f\n", figure.what.c_str(),
                figure.items, figure.best * 1e3,
                figure.best / static_cast<double>(figure.items) * 1e6);
  }
  InstallTaskWindows(nullptr);
  DestroyWindow(frame);
  return 0;
}
