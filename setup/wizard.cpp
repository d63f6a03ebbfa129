/*
 * Runs the setup program as a chain of modal pages over two windows, a main window of screen size
 * and a display window it owns. RunSetupProgram creates both and enters the message loop. The
 * display window posts itself a message on creation, and the whole page sequence runs inside the
 * dispatch of that one message. Each page's end code chooses the next page through NextPage until
 * Quit is reached. Destroying the main window then posts the quit message that ends the outer
 * loop.
 */
#include "wizard.h"

#include "install.h"
#include "pages.h"
#include "resource.h"
#include "setupinf.h"
#include "setupmsg.h"

namespace {

constexpr char kMainClass[] = "SetupMain";
constexpr char kDisplayClass[] = "SetupDisplay";
constexpr char kInstanceMutex[] = "DyadexSetupSingleInstance";
// Posted by the display window to itself once it exists.
constexpr UINT kFirstPage = WM_APP + 1;

// Set by RunSetupProgram and destroyed by RunPages, which is handed only the display window.
HWND MainWindow = nullptr;

enum class Page {
  TestWinVer, Welcome, Init, Dirs, Space, MakeDir, CopyFiles, ProgGroup,
  WhichGroup, NewGroup, UpdatePM, Assoc, Success, Cancel, Quit
};

struct PageResource {
  const char* name;
  DLGPROC procedure;
};

PageResource ResourceOf(Page page) {
  switch (page) {
    case Page::TestWinVer: return {"TestWinVer", TESTWINVERDLGPROC};
    case Page::Welcome: return {"Welcome", WELCOMEDLGPROC};
    case Page::Init: return {"Init", INITDLGPROC};
    case Page::Dirs: return {"Dirs", DIRSDLGPROC};
    case Page::Space: return {"Space", SPACEDLGPROC};
    case Page::MakeDir: return {"MakeDir", MAKEDIRDLGPROC};
    case Page::CopyFiles: return {"CopyFiles", COPYFILESDLGPROC};
    case Page::ProgGroup: return {"ProgGroup", PROGGROUPDLGPROC};
    case Page::WhichGroup: return {"WhichGroup", WHICHGROUPDLGPROC};
    case Page::NewGroup: return {"NewGroup", NEWGROUPDLGPROC};
    case Page::UpdatePM: return {"UpdatePM", UPDATEPMDLGPROC};
    case Page::Assoc: return {"Assoc", ASSOCDLGPROC};
    case Page::Success: return {"Success", SUCCESSDLGPROC};
    // Serves Page::Cancel; Page::Quit does not get here, as RunPages tests for it first.
    default: return {"Cancel", CANCELDLGPROC};
  }
}

// Asked when ProgGroup goes on. With neither option chosen there is no group to set up, so
// WhichGroup, NewGroup and UpdatePM are all passed over.
Page GroupPage() {
  switch (Setup.Info.PMOption) {
    case IDC_PM_EXISTING: return Page::WhichGroup;
    case IDC_PM_NEW: return Page::NewGroup;
    default: return Page::Assoc;
  }
}

// The page that follows a page's end code.
Page NextPage(Page page, INT_PTR code) {
  // A code that is neither of these two counts as leaving: from Dirs on it leads to the Cancel
  // page, in the first two pages straight to Quit.
  const bool on = code == PageGoOn;
  const bool back = code == PageGoBack;
  switch (page) {
    case Page::TestWinVer: return on ? Page::Welcome : Page::Quit;
    case Page::Welcome: return on ? Page::Init : Page::Quit;
    case Page::Init:
      // Only here is PageExit told apart from other codes: it gets the Cancel page, while anything
      // else but going on quits at once.
      return on ? Page::Dirs : code == PageExit ? Page::Cancel : Page::Quit;
    case Page::Dirs: return on ? Page::Space : Page::Cancel;
    case Page::Space: return on ? Page::MakeDir : back ? Page::Dirs : Page::Cancel;
    case Page::MakeDir: return on ? Page::CopyFiles : back ? Page::Dirs : Page::Cancel;
    case Page::CopyFiles: return on ? Page::ProgGroup : Page::Cancel;
    case Page::ProgGroup: return on ? GroupPage() : Page::Cancel;
    case Page::WhichGroup:
    case Page::NewGroup: return on ? Page::UpdatePM : Page::Cancel;
    case Page::UpdatePM: return on ? Page::Assoc : Page::Cancel;
    case Page::Assoc: return on ? Page::Success : Page::Cancel;
    // Success and Cancel lead to Quit whatever their code, so the loop in RunPages comes to an
    // end.
    default: return Page::Quit;
  }
}

void RunPages(HWND display) {
  ClearInstallRecord();
  ResetPagePlacement();
  Page page = Page::TestWinVer;
  while (page != Page::Quit) {
    const PageResource resource = ResourceOf(page);
    const INT_PTR code = RunPage(display, resource.name, resource.procedure);
    page = NextPage(page, code);
  }
  // This destroys the owned display window as well, while its procedure is still running this
  // function, so display must not be used afterwards.
  DestroyWindow(MainWindow);
}

// The display window is a popup without a caption, so its title bar is drawn by hand in the
// system's caption height and colours. With a caption height of 20 the icon lies at y 60, and the
// red line runs from y 30 to 10 above the bottom.
void PaintDisplay(HWND display) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(display, &paint);
  RECT client;
  GetClientRect(display, &client);
  const int caption = GetSystemMetrics(SM_CYCAPTION);
  RECT bar = {0, 0, client.right, caption};
  HBRUSH barBrush = CreateSolidBrush(GetSysColor(COLOR_ACTIVECAPTION));
  FillRect(dc, &bar, barBrush);
  DeleteObject(barBrush);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_CAPTIONTEXT));
  const char* title = LoadText(IDS_DISPLAY_TITLE);
  TextOutA(dc, 5, 1, title, lstrlenA(title));
  HICON icon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_SETUP_APP));
  if (icon != nullptr) DrawIcon(dc, 30, 3 * caption, icon);
  HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  HGDIOBJ old = SelectObject(dc, red);
  MoveToEx(dc, 100, caption * 3 / 2, nullptr);
  LineTo(dc, 100, client.bottom - caption / 2);
  // A pen still selected into a dc must not be deleted, so the old one goes back first.
  SelectObject(dc, old);
  DeleteObject(red);
  EndPaint(display, &paint);
}

bool RegisterClasses(HINSTANCE instance) {
  WNDCLASSA main{};
  main.style = CS_HREDRAW | CS_VREDRAW;
  main.lpfnWndProc = MAINWNDPROC;
  main.hInstance = instance;
  main.hIcon = LoadIconA(instance, "Setup");
  main.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  main.hbrBackground = CreateSolidBrush(RGB(128, 0, 0));
  main.lpszClassName = kMainClass;
  WNDCLASSA display = main;
  display.lpfnWndProc = DISPLAYWNDPROC;
  display.hIcon = nullptr;
  // A class takes a system colour as its index plus one in place of a brush.
  display.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  display.lpszClassName = kDisplayClass;
  WNDCLASSA known;
  // Classes outlive the windows made from them, and registering one twice fails; asking first lets
  // RunSetupProgram run again in the same process.
  if (!GetClassInfoA(instance, kMainClass, &known) && !RegisterClassA(&main)) return false;
  if (!GetClassInfoA(instance, kDisplayClass, &known) && !RegisterClassA(&display)) return false;
  return true;
}

}  // namespace

LRESULT CALLBACK MAINWNDPROC(HWND window, UINT message, WPARAM wParam,
                             LPARAM lParam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT CALLBACK DISPLAYWNDPROC(HWND window, UINT message, WPARAM wParam,
                                LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      // Posted rather than called, so that CreateWindowA can return and the window be shown before
      // the first page takes over.
      PostMessageA(window, kFirstPage, 0, 0);
      return 0;
    case kFirstPage:
      RunPages(window);
      return 0;
    case WM_PAINT:
      PaintDisplay(window);
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

int RunSetupProgram(HINSTANCE instance, int show) {
  HANDLE mutex = CreateMutexA(nullptr, FALSE, kInstanceMutex);
  // An existing mutex still gives a valid handle, and only the error code tells it apart, so
  // GetLastError must directly follow the creation. That handle is closed on this path too.
  if (mutex == nullptr || GetLastError() == ERROR_ALREADY_EXISTS) {
    MessageBoxA(nullptr, LoadText(IDS_ONE_INSTANCE), LoadText(IDS_SETUP_CAPTION),
                MB_OK | MB_ICONHAND);
    if (mutex != nullptr) CloseHandle(mutex);
    return 2;
  }
  // Drive and file-open failures now come back to the caller as errors instead of raising the
  // system's own box.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  if (!RegisterClasses(instance)) {
    CloseHandle(mutex);
    return 1;
  }
  const char* title = LoadText(IDS_SETUP_CAPTION);
  MainWindow = CreateWindowA(kMainClass, title,
                             WS_POPUP | WS_BORDER | WS_SYSMENU | WS_CAPTION,
                             0, 0, GetSystemMetrics(SM_CXSCREEN),
                             GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr,
                             instance, nullptr);
  if (MainWindow == nullptr) {
    CloseHandle(mutex);
    return 1;
  }
  ShowWindow(MainWindow, show == SW_HIDE ? SW_HIDE : SW_SHOWMAXIMIZED);
  UpdateWindow(MainWindow);
  HWND display = CreateWindowA(kDisplayClass, title, WS_POPUP, 0, 0, 10, 10,
                               MainWindow, nullptr, instance, nullptr);
  if (display != nullptr) {
    ShowWindow(display, SW_SHOW);
    UpdateWindow(display);
  }
  MSG msg;
  int code = 0;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  // The value is the one MAINWNDPROC gave to PostQuitMessage, so a completed or cancelled run both
  // give 0.
  code = static_cast<int>(msg.wParam);
  MainWindow = nullptr;
  CloseHandle(mutex);
  return code;
}
