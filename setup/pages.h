// The wizard's pages: each a modal dialog on the display window that ends
// with a code (1 go on, 2 exit setup, 3 go back; Init also 502).
#pragma once
#include <windows.h>

#include "results.h"

inline constexpr INT_PTR PageGoOn = 1;
inline constexpr INT_PTR PageExit = 2;
inline constexpr INT_PTR PageGoBack = 3;
inline constexpr INT_PTR PageFatal = SetupFailure;

// Shared by every page's procedure: placement on WM_INITDIALOG (the first
// page also sizes the display window) and the control colours. True when
// the message was answered; *answer holds the dialog's answer.
bool HandlePageMessage(HWND page, UINT message, WPARAM wParam, LPARAM lParam,
                       bool colourButtons, INT_PTR* answer);

// Handles what every page's procedure passes it; for a message it does not
// handle, gives FALSE.
#define PAGE_COMMON(page, message, wParam, lParam, buttons)             \
  do {                                                                  \
    INT_PTR answer_ = 0;                                                \
    if (HandlePageMessage(page, message, wParam, lParam, buttons, &answer_)) \
      return answer_;                                                   \
  } while (0)

// A page's own data, kept in the window (DWLP_USER): made on
// WM_INITDIALOG, freed on WM_DESTROY.
template <typename Data>
Data* PageData(HWND page) {
  return reinterpret_cast<Data*>(GetWindowLongPtrA(page, DWLP_USER));
}
template <typename Data>
Data* MakePageData(HWND page) {
  auto* data = new Data{};
  SetWindowLongPtrA(page, DWLP_USER, reinterpret_cast<LONG_PTR>(data));
  return data;
}
template <typename Data>
void FreePageData(HWND page) {
  delete PageData<Data>(page);
  SetWindowLongPtrA(page, DWLP_USER, 0);
}

// Sets a control's text to a string-table text.
void SetControlText(HWND page, int control, int text);

// A new run's first page sizes the display window again.
void ResetPagePlacement();

// Runs one page on the display window.
INT_PTR RunPage(HWND display, const char* name, DLGPROC procedure);

// Pages.
INT_PTR CALLBACK TESTWINVERDLGPROC(HWND, UINT, WPARAM, LPARAM);
INT_PTR CALLBACK WELCOMEDLGPROC(HWND, UINT, WPARAM, LPARAM);
INT_PTR CALLBACK INITDLGPROC(HWND, UINT, WPARAM, LPARAM);
INT_PTR CALLBACK DIRSDLGPROC(HWND, UINT, WPARAM, LPARAM);
INT_PTR CALLBACK SPACEDLGPROC(HWND, UINT, WPARAM, LPARAM);
INT_PTR CALLBACK MAKEDIRDLGPROC(HWND, UINT, WPARAM, LPARAM);
INT_PTR CALLBACK COPYFILESDLGPROC(HWND, UINT, WPARAM, LPARAM);
INT_PTR CALLBACK PROGGROUPDLGPROC(HWND, UINT, WPARAM, LPARAM);
INT_PTR CALLBACK WHICHGROUPDLGPROC(HWND, UINT, WPARAM, LPARAM);
INT_PTR CALLBACK NEWGROUPDLGPROC(HWND, UINT, WPARAM, LPARAM);
INT_PTR CALLBACK UPDATEPMDLGPROC(HWND, UINT, WPARAM, LPARAM);
INT_PTR CALLBACK ASSOCDLGPROC(HWND, UINT, WPARAM, LPARAM);
INT_PTR CALLBACK SUCCESSDLGPROC(HWND, UINT, WPARAM, LPARAM);
INT_PTR CALLBACK CANCELDLGPROC(HWND, UINT, WPARAM, LPARAM);

// The three-way answer of the version query: SetupOk for plain Windows,
// WindowsIs95, WindowsIsNT; for the last two it writes the warning into
// the page's text.
SetupResult DetectWindows(HWND page);
