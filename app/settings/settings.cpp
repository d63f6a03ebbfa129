#include "settings/settings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "core/eventlog.h"
#include "core/memory.h"
#include "core/tasks.h"
#include "resources/resource.h"
#include "services/dialogs.h"
#include "services/filesystem.h"
#include "services/messages.h"
#include "services/oldcodepage.h"
#include "services/paths.h"
#include "services/profile.h"
#include "services/textcopy.h"
#include "tasksection/tasksection.h"

WindowRect MainWindowRect = {60, 60, 610, 420};
std::int16_t MainWindowShow = SW_SHOWNORMAL;
std::int16_t SeparatorDefault = 120;
char RecentScripts[RecentScriptCount][MAX_PATH] = {};
std::uint16_t NoWin95Warning = 0;
std::uint16_t NoWinNTWarning = 0;

namespace {

constexpr char kHelpFileName[] = "DYADEX16.HLP";
constexpr char kIniFileName[] = "DYADEX.INI";
constexpr char kViewerName[] = "notepad.exe";

// Values of section "Dyadex" are read with room for 143 characters; paths
// get a whole path's room.
constexpr std::size_t kValueSize = 144;

// The 8.3 form of a path, lower case: base directories are typed and
// checked in that form, and the program directory is their default.
void ShortLowerPath(char* path, std::size_t size) {
  char shortPath[MAX_PATH];
  DWORD length = GetShortPathNameA(path, shortPath, sizeof shortPath);
  if (length > 0 && length < sizeof shortPath) CopyCut(path, size, shortPath);
  CharLowerA(path);
}

void ReadDefault(const char* key, const char* defaultValue, char* dest,
                 std::size_t size) {
  ReadProfileText(kScriptSection, key, defaultValue, dest, size, IniFile);
}

void WriteNumber(const char* key, long value) {
  char text[16];
  std::snprintf(text, sizeof text, "%ld", value);
  WriteProfileText(kScriptSection, key, text, IniFile);
}

// Collects a section as the platform's whole-section writer takes it:
// "key=value" strings one after another, the list ended by an empty one.
class SectionBuffer : public TaskSectionWriter {
 public:
  ~SectionBuffer() override { std::free(text_); }
  bool WriteKey(const char* key, const char* value) override {
    char line[1024];
    if (!FormatProfileLine(line, sizeof line, key, value)) return false;
    std::size_t length = std::strlen(line) + 1;
    if (!Reserve(length + 1)) return false;
    std::memcpy(text_ + used_, line, length);
    used_ += length;
    text_[used_] = '\0';
    return true;
  }
  const char* Text() const { return text_; }
  bool OutOfMemory() const { return outOfMemory_; }

 private:
  bool Reserve(std::size_t more) {
    if (used_ + more <= size_) return true;
    std::size_t size = size_ == 0 ? 4096 : size_;
    while (size < used_ + more) size *= 2;
    char* grown = static_cast<char*>(std::realloc(text_, size));
    if (grown == nullptr) {
      outOfMemory_ = true;
      return false;
    }
    text_ = grown;
    size_ = size;
    return true;
  }

  char* text_ = nullptr;
  std::size_t used_ = 0;
  std::size_t size_ = 0;
  bool outOfMemory_ = false;
};

}  // namespace

void SetProgramPaths() {
  char module[MAX_PATH];
  DWORD length = GetModuleFileNameA(nullptr, module, sizeof module);
  if (length == 0 || length >= sizeof module) module[0] = '\0';
  ShortLowerPath(module, sizeof module);
  char* last = std::strrchr(module, '\\');
  if (last != nullptr) *last = '\0';
  if (std::strlen(module) == 2) std::strcat(module, "\\");  // a drive root
  CopyCut(ProgramDir, sizeof ProgramDir, module);
  CopyCut(ScriptDir, sizeof ScriptDir, ProgramDir);
  CopyCut(LogBrowseDir, sizeof LogBrowseDir, ProgramDir);
  if (!JoinPath(HelpFile, sizeof HelpFile, ProgramDir, "", kHelpFileName))
    HelpFile[0] = '\0';
  if (!JoinPath(IniFile, sizeof IniFile, ProgramDir, "", kIniFileName))
    IniFile[0] = '\0';

  LogSettings.LogFileName[0] = '\0';
  CurrentScript[0] = '\0';

  if (!GetDriveDirectory(0, StartupDir, sizeof StartupDir))
    StartupDir[0] = '\0';
  if (StartupDir[0] == '\0') {
    CopyCut(StartupDir, sizeof StartupDir, ProgramDir);
    ChangeToDirectory(StartupDir);
  }
  ShortLowerPath(StartupDir, sizeof StartupDir);
}

Result IniReadTaskDefaults(HWND owner) {
  MemHandle handle = 0;
  // Without its default task the program cannot start: say so plainly.
  if (AllocGlobalMemory(owner, nullptr, sizeof(TaskRecord), &handle) !=
      ResultOk) {
    ShowNotEnoughMemory(owner);
    return ResultFatal;
  }
  DefaultTask = handle;
  TaskRecord* task = nullptr;
  Result result =
      LockGlobalMemory(owner, "IniReadTaskDefaults (1)", handle, &task);
  if (result != ResultOk) return ResultFatal;

  char section[32];
  CopyCut(section, sizeof section, LoadText(IDS_SECTION_DEFAULTS));
  char name[MaxTaskName + 1];
  ReadProfileText(section, kNameKey, "", name, sizeof name, IniFile);
  CopyCut(task->TaskName, sizeof task->TaskName,
          name[0] != '\0' ? name : LoadText(IDS_DEFAULT_TASK_NAME));
  result = ReadTaskSection(owner, section, IniFile, task, ScriptDir);
  if (result != ResultOk) return ResultFatal;
  result = UnlockGlobalMemory(owner, "IniReadTaskDefaults (2)", handle);
  return result == ResultOk ? ResultOk : ResultFatal;
}

void ParseFontText(const char* text, LOGFONTA* font) {
  // The thirteen numbers in the order of the record, then the face name.
  LONG* longs[] = {&font->lfHeight, &font->lfWidth, &font->lfEscapement,
                   &font->lfOrientation, &font->lfWeight};
  BYTE* bytes[] = {&font->lfItalic,        &font->lfUnderline,
                   &font->lfStrikeOut,     &font->lfCharSet,
                   &font->lfOutPrecision,  &font->lfClipPrecision,
                   &font->lfQuality,       &font->lfPitchAndFamily};
  constexpr int numberCount = std::size(longs) + std::size(bytes);
  const char* piece = text[0] != '\0' ? text : nullptr;
  for (int i = 0; piece != nullptr; ++i) {
    const char* comma = std::strchr(piece, ',');
    if (i < numberCount) {
      std::int16_t number = ReadScriptNumber(piece);
      if (i < static_cast<int>(std::size(longs))) {
        *longs[i] = number;
      } else {
        *bytes[i - std::size(longs)] = static_cast<BYTE>(number);
      }
    } else {
      std::size_t length = comma != nullptr
                               ? static_cast<std::size_t>(comma - piece)
                               : std::strlen(piece);
      if (length >= sizeof font->lfFaceName)
        length = sizeof font->lfFaceName - 1;
      std::memcpy(font->lfFaceName, piece, length);
      font->lfFaceName[length] = '\0';
      break;
    }
    piece = comma != nullptr ? comma + 1 : nullptr;
  }
}

void FormatFontText(const LOGFONTA* font, char* dest, std::size_t destSize) {
  std::snprintf(dest, destSize, "%d,%d,%d,%d,%d,%u,%u,%u,%u,%u,%u,%u,%u,%s",
                static_cast<std::int16_t>(font->lfHeight),
                static_cast<std::int16_t>(font->lfWidth),
                static_cast<std::int16_t>(font->lfEscapement),
                static_cast<std::int16_t>(font->lfOrientation),
                static_cast<std::int16_t>(font->lfWeight), font->lfItalic,
                font->lfUnderline, font->lfStrikeOut, font->lfCharSet,
                font->lfOutPrecision, font->lfClipPrecision, font->lfQuality,
                font->lfPitchAndFamily, font->lfFaceName);
}

void IniReadDefaults() {
  char value[MAX_PATH];
  char key[32];

  // Pieces the value lacks keep the default's.
  int rect[4] = {};
  ReadScriptNumbers(LoadText(IDS_DEFAULT_MAIN_WND_SIZE), rect, 4);
  ReadDefault(LoadText(IDS_KEY_MAIN_WND_SIZE),
              LoadText(IDS_DEFAULT_MAIN_WND_SIZE), value, kValueSize);
  ReadScriptNumbers(value, rect, 4);
  MainWindowRect = {static_cast<std::int16_t>(rect[0]),
                    static_cast<std::int16_t>(rect[1]),
                    static_cast<std::int16_t>(rect[2]),
                    static_cast<std::int16_t>(rect[3])};

  ReadDefault(LoadText(IDS_KEY_SHOW_MAIN_WINDOW), "1", value, kValueSize);
  MainWindowShow = ReadScriptNumber(value);
  ReadDefault(LoadText(IDS_KEY_VERT_SEP_POS), "120", value, kValueSize);
  SeparatorDefault = ReadScriptNumber(value);

  // Pieces the value lacks keep the default font's.
  std::memset(&DisplayFontDesc, 0, sizeof DisplayFontDesc);
  ParseFontText(LoadText(IDS_DEFAULT_CURR_FONT), &DisplayFontDesc);
  ReadDefault(LoadText(IDS_KEY_CURR_FONT), LoadText(IDS_DEFAULT_CURR_FONT),
              value, kValueSize);
  ParseFontText(value, &DisplayFontDesc);
  RebuildDisplayFont();

  for (int i = 0; i < RecentScriptCount; ++i) {
    std::snprintf(key, sizeof key, LoadText(IDS_KEY_FILE_LIST), i);
    ReadDefault(key, "", RecentScripts[i], sizeof RecentScripts[i]);
  }

  ReadDefault(LoadText(IDS_KEY_LOG_VIEWER), "", value, sizeof value);
  if (std::strchr(value, '\\') != nullptr) {
    CopyCut(LogViewerPath, sizeof LogViewerPath, value);
  } else {
    char windows[MAX_PATH];
    UINT length = GetWindowsDirectoryA(windows, sizeof windows);
    if (length == 0 || length >= sizeof windows ||
        !JoinPath(LogViewerPath, sizeof LogViewerPath, windows, "",
                  kViewerName))
      CopyCut(LogViewerPath, sizeof LogViewerPath, kViewerName);
  }

  ReadDefault(LoadText(IDS_KEY_WIN95_NO_WARN), "-1", value, kValueSize);
  NoWin95Warning = ReadScriptNumber(value) == 1 ? 1 : 0;
  ReadDefault(LoadText(IDS_KEY_WINNT_NO_WARN), "-1", value, kValueSize);
  NoWinNTWarning = ReadScriptNumber(value) == 1 ? 1 : 0;
}

Result IniWriteDefaults(HWND owner) {
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  if (owner != nullptr && IsWindow(owner) &&
      GetWindowPlacement(owner, &placement)) {
    MainWindowShow = static_cast<std::int16_t>(placement.showCmd);
    const RECT& r = placement.rcNormalPosition;
    MainWindowRect = {static_cast<std::int16_t>(r.left),
                      static_cast<std::int16_t>(r.top),
                      static_cast<std::int16_t>(r.right),
                      static_cast<std::int16_t>(r.bottom)};
  }
  char value[MAX_PATH];
  WriteNumber(LoadText(IDS_KEY_SHOW_MAIN_WINDOW), MainWindowShow);
  std::snprintf(value, sizeof value, "%d,%d,%d,%d", MainWindowRect.left,
                MainWindowRect.top, MainWindowRect.right,
                MainWindowRect.bottom);
  WriteProfileText(kScriptSection, LoadText(IDS_KEY_MAIN_WND_SIZE), value,
                   IniFile);
  WriteNumber(LoadText(IDS_KEY_VERT_SEP_POS), SeparatorDefault);
  FormatFontText(&DisplayFontDesc, value, sizeof value);
  WriteProfileText(kScriptSection, LoadText(IDS_KEY_CURR_FONT), value,
                   IniFile);
  // Keys after the first empty entry are left as the file has them.
  for (int i = 0; i < RecentScriptCount && RecentScripts[i][0] != '\0'; ++i) {
    char key[32];
    std::snprintf(key, sizeof key, LoadText(IDS_KEY_FILE_LIST), i);
    WriteProfileText(kScriptSection, key, RecentScripts[i], IniFile);
  }
  WriteProfileText(kScriptSection, LoadText(IDS_KEY_LOG_VIEWER), LogViewerPath,
                   IniFile);
  WriteNumber(LoadText(IDS_KEY_WIN95_NO_WARN), NoWin95Warning == 1 ? 1 : 0);
  WriteNumber(LoadText(IDS_KEY_WINNT_NO_WARN), NoWinNTWarning == 1 ? 1 : 0);
  return ResultOk;
}

Result IniWriteTaskDefaults(HWND owner) {
  TaskRecord* task = nullptr;
  Result result =
      LockGlobalMemory(owner, "IniWriteTaskDefaults (1)", DefaultTask, &task);
  if (result != ResultOk) return ResultFatal;
  SectionBuffer section;
  bool collected = false;
  result = WriteTaskSection(
      owner, task, 0,
      MaskTags{"IniWriteTaskDefaults (2)", "IniWriteTaskDefaults (3)"},
      section, &collected);
  if (result != ResultOk) return result;
  result = UnlockGlobalMemory(owner, "IniWriteTaskDefaults (4)", DefaultTask);
  if (result != ResultOk) return ResultFatal;
  if (section.OutOfMemory()) {
    ShowNotEnoughMemory(owner);
    return ResultNoMemory;
  }
  // One call replaces the whole section, so a write that fails leaves the
  // old section on disk rather than an emptied one.
  if (!collected || !ConvertOldCodePageFile(IniFile) ||
      !WritePrivateProfileSectionA(LoadText(IDS_SECTION_DEFAULTS),
                                   section.Text(), IniFile)) {
    ShowMessageBox(owner, IDS_ERR_CANT_WRITE, LoadText(IDS_FILE_KIND_INI),
                   IniFile,
                   MessageUpperText1 | MessageUpperText2 | MessageShortenText2,
                   MB_ICONEXCLAMATION | MB_OK);
    return ResultDriveError;
  }
  return ResultOk;
}
