/*
 * Runs the common open dialog on a custom template and keeps only the directory from its answer. A
 * dummy name is preset as the file, so OK can return a full path although no such file need exist.
 * The name is then cut off, the directory put into its short form and the dummy name joined on
 * again.
 */
#include "dirchooser.h"

#include <commdlg.h>

#include <cstdio>
#include <cstring>

#include "resource.h"
#include "setupmsg.h"

namespace {

constexpr char kDummyFileName[] = "DUMMY.FIL";

}  // namespace

UINT_PTR CALLBACK CUSTOMDIRHOOK(HWND, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_CTLCOLORDLG || message == WM_CTLCOLORSTATIC) {
    SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
    return reinterpret_cast<UINT_PTR>(GetSysColorBrush(COLOR_BTNFACE));
  }
  return 0;
}

SetupResult ChooseSetupDirectory(HWND owner, const char* firstDir,
                                 char* result, std::size_t resultSize) {
  char path[MAX_PATH];
  std::snprintf(path, sizeof path, "%s", kDummyFileName);
  OPENFILENAMEA block;
  std::memset(&block, 0, sizeof block);
  block.lStructSize = sizeof block;
  block.hwndOwner = owner;
  block.hInstance = GetModuleHandleA(nullptr);
  block.lpstrFile = path;
  block.nMaxFile = sizeof path;
  block.lpstrInitialDir = firstDir;
  block.lpTemplateName = "CustomDirectory";
  block.Flags = OFN_ENABLETEMPLATE | OFN_ENABLEHOOK | OFN_PATHMUSTEXIST |
                OFN_NOTESTFILECREATE;
  block.lpfnHook = CUSTOMDIRHOOK;
  block.lpstrTitle = LoadText(IDS_CHOOSER_TITLE);
  if (!GetOpenFileNameA(&block)) return SetupCancel;
  char* last = std::strrchr(path, '\\');
  if (last == nullptr) return SetupCancel;
  *last = '\0';
  char shortDir[MAX_PATH];
  const DWORD length = GetShortPathNameA(path, shortDir, sizeof shortDir);
  // A length of the buffer size or more is the size needed, not a result. In that case, as on
  // failure, the path is used unshortened.
  if (length == 0 || length >= sizeof shortDir) std::snprintf(shortDir, sizeof shortDir, "%s", path);
  const std::size_t dirLength = std::strlen(shortDir);
  const char* separator = dirLength > 0 && shortDir[dirLength - 1] == '\\' ? "" : "\\";
  char chosen[MAX_PATH];
  const int written = std::snprintf(chosen, sizeof chosen, "%s%s%s", shortDir,
                                    separator, kDummyFileName);
  // Nothing is written to result before the length is known to fit, terminator included.
  if (written <= 0 || static_cast<std::size_t>(written) >= resultSize) {
    return SetupCancel;
  }
  std::memcpy(result, chosen, static_cast<std::size_t>(written) + 1);
  return SetupOk;
}
