// The file, directory and font choosers over the platform's common dialogs.
#include "services/choosers.h"

#include <commdlg.h>

#include <cstring>

#include "resources/resource.h"
#include "services/help.h"
#include "services/messages.h"
#include "services/paths.h"

std::uint16_t ChooserHelpContext = 0;

namespace {

// A list text is at most 255 characters; the list needs its final empty
// item beyond them.
constexpr std::size_t kFileTypeListSize = 257;

constexpr char kDirectoryTemplate[] = "CustomDirectory";

// Copies a text of at most sizeof dest - 1 characters; false (dest empty)
// when it does not fit. Reads no further than `limit` characters of source.
template <std::size_t N>
bool CopyText(char (&dest)[N], const char* source, std::size_t limit) {
  dest[0] = '\0';
  if (source == nullptr) return true;
  const std::size_t length = strnlen(source, limit);
  if (length >= N || length == limit) return false;
  std::memcpy(dest, source, length + 1);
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
  CopyText(titleText, LoadText(title), sizeof titleText);
  char path[MAX_PATH];
  CopyText(path, file, fileSize);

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
  block.Flags = OFN_SHOWHELP | options;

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

  // The dialog opens in the directory of the path it is given.
  char path[MAX_PATH];
  if (!JoinPath(path, sizeof path, firstDir != nullptr ? firstDir : "", "",
                kDummyFileName)) {
    CopyText(path, kDummyFileName, sizeof kDummyFileName);
  }

  OPENFILENAMEA block;
  std::memset(&block, 0, sizeof block);
  block.lStructSize = sizeof block;
  block.hwndOwner = owner;
  block.hInstance = instance;
  block.lpstrFile = path;
  block.nMaxFile = sizeof path;
  block.lpTemplateName = kDirectoryTemplate;
  block.Flags = OFN_SHOWHELP | OFN_ENABLETEMPLATE | OFN_PATHMUSTEXIST |
                OFN_NOTESTFILECREATE;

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
    CopyText(shortDir, path, sizeof path);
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
