#include "shell/startup.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "reconcile/showspace.h"
#include "resources/resource.h"
#include "scan/subdirs.h"
#include "services/dialogs.h"
#include "services/help.h"
#include "services/messages.h"
#include "settings/settings.h"
#include "shell/frame.h"
#include "shell/menuhelp.h"
#include "shell/windowui.h"

namespace {

// What the Windows 95 warning's check box says until Continue.
struct Windows95DialogData {
  // Starts at 0 and changes only on a click of the check box, so Continue without a click stores
  // 0.
  std::uint16_t noWarning;
};

constexpr int AboutBannerWidth = 600;  // bitmap 204

void ShowWarningHelp(HWND dialog) {
  ShowHelp(dialog, HelpFile, HelpCommand::Context, HELPID_WINDOWS_WARNING);
}

}  // namespace

// Tells a second copy by the mutex's existence, not by its ownership, so nobody ever waits on it.
// A failed creation also gives nullptr, and the caller treats it as a second copy.
HANDLE ClaimSingleCopy() {
  HANDLE mutex = CreateMutexA(nullptr, FALSE, kSingleCopyMutexName);
  if (!mutex) return nullptr;
  // CreateMutexA succeeds for an existing name too, and only the last error tells the cases apart,
  // so no other call may come between.
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    // The name lives as long as any handle to it, so keeping this one could block later starts
    // after the first copy has ended.
    CloseHandle(mutex);
    return nullptr;
  }
  return mutex;
}

WindowsVersion QueryWindowsVersion() {
  // Plain Windows 3.1, which the warnings are not about.
  WindowsVersion version = {3, 10, false};
  char value[8] = "";
  DWORD length = GetEnvironmentVariableA("DYADEX_WINDOWS", value, sizeof value);
  // Zero means unset or empty. A value that does not fit gives the size it needs, 8 or more here,
  // and is ignored like an unknown one.
  if (length == 0 || length >= sizeof value) return version;
  if (std::strcmp(value, "95") == 0) {
    version.Minor = 95;
  } else if (_stricmp(value, "NT") == 0) {
    version.WindowsNT = true;
  }
  return version;
}

bool IsWindows95(const WindowsVersion& version) {
  return version.Major >= 3 && version.Minor >= 95;
}

// Only ExitWarningRefused stops the start. Any other result goes on, including the -1 of a dialog
// that could not be created.
Result CheckWindowsVersion(HWND owner) {
  WindowsVersion version = QueryWindowsVersion();
  if (IsWindows95(version) && NoWin95Warning == 0 &&
      RunWindows95Dialog(owner) == ExitWarningRefused)
    return ResultCancel;
  if (version.WindowsNT && NoWinNTWarning == 0 &&
      RunWindowsNTDialog(owner) == ExitWarningRefused)
    return ResultCancel;
  return ResultOk;
}

INT_PTR CALLBACK WINDOWS95DLGPROC(HWND dialog, UINT message, WPARAM wParam,
                                  LPARAM lParam) {
  // Null until WM_INITDIALOG stores the pointer, so only the command cases may use it.
  auto* data =
      reinterpret_cast<Windows95DialogData*>(GetWindowLongPtrA(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      CentreDialog(dialog);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_WARNING_NO_MORE:
          data->noWarning =
              IsDlgButtonChecked(dialog, IDC_WARNING_NO_MORE) == BST_CHECKED;
          return TRUE;
        case IDOK:
          // The choice reaches the settings only here; leaving by Exit discards it.
          NoWin95Warning = data->noWarning;
          EndDialog(dialog, 1);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, ExitWarningRefused);
          return TRUE;
        case IDC_WARNING_HELP:
          ShowWarningHelp(dialog);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

// Both buttons refuse, so under NT the program goes on only when NoWinNTWarning is already set.
INT_PTR CALLBACK WINDOWSNTDLGPROC(HWND dialog, UINT message, WPARAM wParam,
                                  LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      CentreDialog(dialog);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:      // "Exit", the only way on
        case IDCANCEL:  // Escape and the system menu mean the same
          EndDialog(dialog, ExitWarningRefused);
          return TRUE;
        case IDC_WARNING_HELP:
          ShowWarningHelp(dialog);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

INT_PTR CALLBACK ABOUTDLGPROC(HWND dialog, UINT message, WPARAM wParam,
                              LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      CentreDialog(dialog);
      return TRUE;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(dialog, &paint);
      RECT client;
      GetClientRect(dialog, &client);
      // Centres the banner: a client width of 640 gives 320 - 300 = 20. A width under 600 gives a
      // negative start, which cuts both sides equally.
      DrawBitmap(dc, client.right / 2 - AboutBannerWidth / 2, 0,
                 IDB_ABOUT_BANNER);
      EndPaint(dialog, &paint);
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, 1);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

INT_PTR RunWindows95Dialog(HWND owner) {
  // May live on the stack because DialogBoxParamA returns only after the dialog has ended.
  Windows95DialogData data = {0};
  return DialogBoxParamA(GetModuleHandleA(nullptr), "Windows95", owner,
                         WINDOWS95DLGPROC, reinterpret_cast<LPARAM>(&data));
}

INT_PTR RunWindowsNTDialog(HWND owner) {
  return DialogBoxParamA(GetModuleHandleA(nullptr), "WindowsNT", owner,
                         WINDOWSNTDLGPROC, 0);
}

INT_PTR RunAboutDialog(HWND owner) {
  return DialogBoxParamA(GetModuleHandleA(nullptr), "AboutDyadex", owner,
                         ABOUTDLGPROC, 0);
}

int RunDyadex(HINSTANCE instance, const char* commandLine, int show) {
  (void)show;  // the frame takes its show state from the settings
  HANDLE copy = ClaimSingleCopy();
  if (!copy) {
    ShowMessageBox(nullptr, IDS_ERR_SECOND_COPY, nullptr, nullptr, 0,
                   MB_OK | MB_ICONINFORMATION);
    return ExitSecondCopy;
  }
  // Dialogs already have the three-dimensional look; nothing to register.
  InstallWindowUserInterface();
  InstallTaskTrees();
  InstallMenuHelp();

  int exitCode = ExitStartupFailed;
  HWND frame = nullptr;
  if (InitProgram(instance) && RegisterWindowClasses(instance))
    frame = CreateFrameWindow(instance);
  if (frame) {
    HACCEL accelerators = LoadAcceleratorsA(instance, "Dyadex");
    if (CheckWindowsVersion(frame) == ResultCancel) {
      if (IsWindow(frame)) DestroyFrameWithoutSettings(frame);
      MSG msg;  // the quit message the destruction posted
      while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      }
      exitCode = ExitWarningRefused;
    } else {
      // Kept until the loop ends: the command reads it when it comes.
      std::string line = commandLine ? commandLine : "";
      if (IsWindow(frame))
        PostMessageA(frame, WM_COMMAND, CMD_COMMAND_LINE_RUN,
                     reinterpret_cast<LPARAM>(line.c_str()));
      MSG msg;
      int got;
      exitCode = ExitNormal;
      while ((got = GetMessageA(&msg, nullptr, 0, 0)) != 0) {
        if (got == -1) break;
        if (MdiClient && TranslateMDISysAccel(MdiClient, &msg)) continue;
        if (FrameWindow && accelerators &&
            TranslateAcceleratorA(FrameWindow, accelerators, &msg))
          continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
      }
      if (got == 0) exitCode = static_cast<int>(msg.wParam);
    }
  }
  FreeSpaceMarks();
  RemoveWindowUserInterface();
  CloseHandle(copy);
  return exitCode;
}
