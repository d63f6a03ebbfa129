// The file, directory and font choosers over the platform's common dialogs.
#include "services/choosers.h"

#include <commdlg.h>
#include <dlgs.h>

#include <cstring>

#include "resources/resource.h"
#include "services/help.h"
#include "services/messages.h"
#include "services/paths.h"
#include "services/textcopy.h"

std::uint16_t ChooserHelpContext = 0;

namespace {

// A list text is at most 255 characters; the list needs its final empty
// item beyond them.
constexpr std::size_t kFileTypeListSize = 257;

constexpr char kDirectoryTemplate[] = "CustomDirectory";

// The Help button of a chooser asks the owner with the registered help
// message. Wine's own file dialogs let the button do nothing, so the
// choosers pass the press on themselves: the dialog is subclassed and the
// press, taken before the dialog's own handling, becomes one help request
// to the owner, the same on every platform.
constexpr char kOwnerProperty[] = "DyadexChooserOwner";
constexpr char kProcedureProperty[] = "DyadexChooserProc";

LRESULT CALLBACK ChooserDialogProc(HWND dialog, UINT message, WPARAM wParam,
                                   LPARAM lParam) {
  const auto original =
      reinterpret_cast<WNDPROC>(GetPropA(dialog, kProcedureProperty));
  if (message == WM_COMMAND && LOWORD(wParam) == pshHelp &&
      HIWORD(wParam) == BN_CLICKED) {
    const auto owner = static_cast<HWND>(GetPropA(dialog, kOwnerProperty));
    if (owner != nullptr) {
      SendMessageA(owner, RegisterChooserHelpMessage(),
                   reinterpret_cast<WPARAM>(dialog), 0);
    }
    return 0;
  }
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrA(dialog, GWLP_WNDPROC,
                      reinterpret_cast<LONG_PTR>(original));
    RemovePropA(dialog, kProcedureProperty);
    RemovePropA(dialog, kOwnerProperty);
  }
  return original != nullptr
             ? CallWindowProcA(original, dialog, message, wParam, lParam)
             : DefWindowProcA(dialog, message, wParam, lParam);
}

void RelayHelpButton(HWND dialog, HWND owner) {
  if (dialog == nullptr || GetPropA(dialog, kProcedureProperty) != nullptr) {
    return;
  }
  SetPropA(dialog, kOwnerProperty, owner);
  const LONG_PTR original = SetWindowLongPtrA(
      dialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ChooserDialogProc));
  SetPropA(dialog, kProcedureProperty, reinterpret_cast<HANDLE>(original));
}

// The hook of the open and save dialogs: a child of the dialog, there only
// to reach the dialog when it opens.
UINT_PTR CALLBACK ExplorerHook(HWND child, UINT message, WPARAM, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    const auto* block = reinterpret_cast<const OPENFILENAMEA*>(lParam);
    RelayHelpButton(GetParent(child), block->hwndOwner);
  }
  return 0;
}

// The hook of the directory chooser, which is the dialog itself.
UINT_PTR CALLBACK DirectoryHook(HWND dialog, UINT message, WPARAM,
                                LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    const auto* block = reinterpret_cast<const OPENFILENAMEA*>(lParam);
    RelayHelpButton(dialog, block->hwndOwner);
  }
  return 0;
}

// The caption of a dialog template, which the open dialog would otherwise
// replace by its own. False when the template or its caption is missing.
bool TemplateCaption(HINSTANCE instance, const char* name, char* dest,
                     std::size_t destSize) {
  dest[0] = '\0';
  const HRSRC found = FindResourceA(instance, name, RT_DIALOG);
  if (found == nullptr) return false;
  const HGLOBAL loaded = LoadResource(instance, found);
  const auto* words = static_cast<const WORD*>(LockResource(loaded));
  const std::size_t count = SizeofResource(instance, found) / sizeof(WORD);
  if (words == nullptr) return false;
  // The header up to the menu: 13 words for an extended template, 9 for a
  // plain one.
  std::size_t at = count >= 2 && words[0] == 1 && words[1] == 0xFFFF ? 13 : 9;
  // Menu and class: none, an ordinal, or a zero-terminated text.
  for (int field = 0; field < 2; ++field) {
    if (at >= count) return false;
    if (words[at] == 0xFFFF) {
      at += 2;
    } else {
      while (at < count && words[at] != 0) ++at;
      ++at;
    }
  }
  std::size_t end = at;
  while (end < count && words[end] != 0) ++end;
  if (end >= count || end == at) return false;
  const int written = WideCharToMultiByte(
      CP_ACP, 0, reinterpret_cast<const wchar_t*>(words + at),
      static_cast<int>(end - at), dest, static_cast<int>(destSize - 1),
      nullptr, nullptr);
  if (written <= 0) {
    dest[0] = '\0';
    return false;
  }
  dest[written] = '\0';
  return true;
}

// Runs the open or save dialog on a buffer of its own, so that a cancelled
// chooser leaves the caller's buffer as it was.
Result RunFileChooser(bool save, HWND owner, int fileTypes, int title,
                      const char* firstDir, char* file, std::size_t fileSize,
                      DWORD options, std::uint16_t helpContext) {
  if (file == nullptr || fileSize == 0) return ResultCancel;

  char fileTypeList[kFileTypeListSize];
  LoadTextList(fileTypes, fileTypeList, sizeof fileTypeList, false);
  char titleText[256];
  CopyWhole(titleText, LoadText(title));
  char path[MAX_PATH];
  CopyWhole(path, fileSize < sizeof path ? fileSize : sizeof path, file);

  OPENFILENAMEA block;
  std::memset(&block, 0, sizeof block);
  block.lStructSize = sizeof block;
  block.hwndOwner = owner;
  block.lpstrFilter = fileTypeList;
  block.nFilterIndex = 1;
  block.lpstrFile = path;
  // The dialog refuses a path that would not fit the caller's buffer.
  block.nMaxFile =
      static_cast<DWORD>(fileSize < sizeof path ? fileSize : sizeof path);
  block.lpstrInitialDir = firstDir;
  block.lpstrTitle = titleText;
  block.Flags = OFN_SHOWHELP | OFN_EXPLORER | OFN_ENABLEHOOK | options;
  block.lpfnHook = ExplorerHook;

  ChooserHelpContext = helpContext;
  const BOOL chosen = save ? GetSaveFileNameA(&block) : GetOpenFileNameA(&block);
  ChooserHelpContext = 0;
  if (!chosen) return ResultCancel;
  const std::size_t length = strnlen(path, sizeof path);
  if (length >= fileSize) return ResultCancel;
  std::memcpy(file, path, length + 1);
  return ResultOk;
}

}  // namespace

UINT RegisterChooserHelpMessage() {
  static const UINT message = RegisterWindowMessageA(HELPMSGSTRINGA);
  return message;
}

bool AnswerChooserHelp(HWND window, UINT message, WPARAM wParam,
                       const char* helpFile) {
  if (message < 0xC000 || message != RegisterChooserHelpMessage()) {
    return false;
  }
  if (ChooserHelpContext == 0) return false;
  const HWND asking = reinterpret_cast<HWND>(wParam);
  const HWND owner = asking != nullptr && IsWindow(asking) ? asking : window;
  ShowHelp(owner, helpFile, HelpCommand::Context, ChooserHelpContext);
  return true;
}

Result ChooseOpenFile(HWND owner, int fileTypes, int title,
                      const char* firstDir, char* file, std::size_t fileSize,
                      bool pathMustExist, std::uint16_t helpContext) {
  return RunFileChooser(false, owner, fileTypes, title, firstDir, file,
                        fileSize, pathMustExist ? OFN_PATHMUSTEXIST : 0,
                        helpContext);
}

Result ChooseSaveFile(HWND owner, int fileTypes, int title,
                      const char* firstDir, char* file, std::size_t fileSize,
                      std::uint16_t helpContext) {
  return RunFileChooser(true, owner, fileTypes, title, firstDir, file,
                        fileSize, OFN_OVERWRITEPROMPT, helpContext);
}

Result ChooseDirectory(HINSTANCE instance, HWND owner, const char* firstDir,
                       char* result, std::size_t resultSize,
                       std::uint16_t helpContext) {
  if (result == nullptr || resultSize == 0) return ResultCancel;

  // The dialog opens in the first directory with the dummy name as its
  // file name, and answers with the directory the user stood in joined
  // with that name. The directory goes in as the initial directory, not as
  // part of the name: a dialog that keeps a full path as the typed name
  // answers with it wherever the user went.
  char path[MAX_PATH];
  CopyWhole(path, kDummyFileName);

  OPENFILENAMEA block;
  std::memset(&block, 0, sizeof block);
  block.lStructSize = sizeof block;
  block.hwndOwner = owner;
  block.hInstance = instance;
  block.lpstrFile = path;
  block.nMaxFile = sizeof path;
  block.lpstrInitialDir = firstDir;
  block.lpTemplateName = kDirectoryTemplate;
  block.Flags = OFN_SHOWHELP | OFN_ENABLETEMPLATE | OFN_PATHMUSTEXIST |
                OFN_NOTESTFILECREATE | OFN_ENABLEHOOK;
  block.lpfnHook = DirectoryHook;
  // The template's own caption, "Select directory".
  char caption[64];
  if (TemplateCaption(instance, kDirectoryTemplate, caption, sizeof caption)) {
    block.lpstrTitle = caption;
  }

  ChooserHelpContext = helpContext;
  const BOOL chosen = GetOpenFileNameA(&block);
  ChooserHelpContext = 0;
  if (!chosen) return ResultCancel;

  // The directory the user stood in, in its 8.3 form: base directories are
  // typed and kept that way.
  char* lastSlash = std::strrchr(path, '\\');
  if (lastSlash == nullptr) return ResultCancel;
  if (lastSlash == path + 2 && path[1] == ':') {
    lastSlash[1] = '\0';  // keep the root's backslash
  } else {
    lastSlash[0] = '\0';
  }
  char shortDir[MAX_PATH];
  const DWORD shortLength = GetShortPathNameA(path, shortDir, sizeof shortDir);
  if (shortLength == 0 || shortLength >= sizeof shortDir) {
    CopyWhole(shortDir, path);
  }
  char chosenPath[MAX_PATH];
  const std::size_t limit =
      resultSize < sizeof chosenPath ? resultSize : sizeof chosenPath;
  if (!JoinPath(chosenPath, limit, shortDir, "", kDummyFileName)) {
    return ResultCancel;
  }
  std::memcpy(result, chosenPath, std::strlen(chosenPath) + 1);
  return ResultOk;
}

Result ChooseFontDialog(HWND owner, LOGFONTA* font) {
  if (font == nullptr) return ResultCancel;
  LOGFONTA chosen = *font;

  CHOOSEFONTA block;
  std::memset(&block, 0, sizeof block);
  block.lStructSize = sizeof block;
  block.hwndOwner = owner;
  block.lpLogFont = &chosen;
  block.Flags = CF_SCREENFONTS | CF_SHOWHELP | CF_INITTOLOGFONTSTRUCT |
                CF_ANSIONLY | CF_NOVECTORFONTS | CF_FORCEFONTEXIST;
  block.nFontType = SCREEN_FONTTYPE;

  ChooserHelpContext = HELPID_DISPLAY_FONT;
  const BOOL ok = ChooseFontA(&block);
  ChooserHelpContext = 0;
  if (!ok) return ResultCancel;
  *font = chosen;
  return ResultOk;
}
