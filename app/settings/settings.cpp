/*
 * Works out the program's fixed paths and moves the default task and the display font's text form
 * between memory and the settings file. SetProgramPaths has to run first, since reading the
 * default task depends on IniFile and ScriptDir. IniReadTaskDefaults allocates the record behind
 * DefaultTask, and IniWriteTaskDefaults later locks that record and collects its keys in a
 * SectionBuffer before touching the file. ParseFontText and FormatFontText are a pair that share
 * one order of fields.
 */
#include "settings/settings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "core/eventlog.h"
#include "core/memory.h"
#include "core/tasks.h"
#include "resources/resource.h"
#include "services/filedetails.h"
#include "services/filesystem.h"
#include "services/messages.h"
#include "services/namecase.h"
#include "services/oldcodepage.h"
#include "services/paths.h"
#include "services/profile.h"
#include "services/programplaces.h"
#include "services/textcopy.h"
#include "settings/settingsfile.h"
#include "tasksection/tasksection.h"

// These values hold until IniReadDefaults replaces them.
WindowRect MainWindowRect = {60, 60, 610, 420};
std::int16_t MainWindowShow = SW_SHOWNORMAL;
std::int16_t SeparatorDefault = 120;
char RecentScripts[RecentScriptCount][MAX_PATH] = {};
std::uint16_t NoWin95Warning = 0;
std::uint16_t NoWinNTWarning = 0;

namespace {

constexpr char kHelpFileName[] = "DYADEX16.HLP";
constexpr char kIniFileName[] = "DYADEX.INI";

// The 8.3 form of a path, lower case: base directories are typed and
// checked in that form, and the program directory is their default.
void ShortLowerPath(char* path, std::size_t size) {
  char shortPath[MAX_PATH];
  // When no short form can be made the path stays as it was, but is still put in lower case.
  if (MakeShortPathName(path, shortPath, sizeof shortPath))
    CopyCut(path, size, shortPath);
  LowerCaseText(path);
}

// Collects a section as the platform's whole-section writer takes it:
// "key=value" strings one after another, the list ended by an empty one.
class SectionBuffer : public TaskSectionWriter {
 public:
  ~SectionBuffer() override { std::free(text_); }
  // Appends one string with its terminator, then the empty string that ends the list. used_ leaves
  // that last zero out, so the next key overwrites it: after "a=1" used_ is 4 with the end mark at
  // 4, and after "b=2" both are 8. The text is therefore a complete list after each successful
  // call.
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
  // Null until the first key has been added. The buffer keeps ownership, so the pointer is good
  // only until the next WriteKey or the buffer's end.
  const char* Text() const { return text_; }
  bool OutOfMemory() const { return outOfMemory_; }

 private:
  // Makes room for `more` bytes past used_, doubling from 4096: with 4090 used, a request for 10
  // needs 4100 and grows the block to 8192.
  bool Reserve(std::size_t more) {
    if (used_ + more <= size_) return true;
    std::size_t size = size_ == 0 ? 4096 : size_;
    while (size < used_ + more) size *= 2;
    // Held apart from text_ because a failed realloc leaves the old block allocated, and the
    // destructor still has to free it.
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

// Each step builds on the one before: ProgramDir comes from the module path, the browse
// directories and file paths come from ProgramDir, and StartupDir falls back on it.
void SetProgramPaths() {
  char module[MAX_PATH];
  GetProgramFilePath(module, sizeof module);
  ShortLowerPath(module, sizeof module);
  // Cuts off the file name with its backslash: "c:\tools\a.exe" becomes "c:\tools". A program in a
  // drive's root leaves just "c:", which would mean the current directory of that drive, so the
  // backslash is put back.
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
  // With no current directory to be had, the program's directory takes its place and is also made
  // current, so that StartupDir and the process agree.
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
  // A missing name and an empty one both read as empty here, and both take the default name below.
  ReadProfileText(section, kNameKey, "", name, sizeof name, IniFile);
  CopyCut(task->TaskName, sizeof task->TaskName,
          name[0] != '\0' ? name : LoadText(IDS_DEFAULT_TASK_NAME));
  // ScriptDir is handed over as the default directory, so it must already be filled.
  result = ReadTaskSection(owner, section, IniFile, task, ScriptDir);
  if (result != ResultOk) return ResultFatal;
  result = UnlockGlobalMemory(owner, "IniReadTaskDefaults (2)", handle);
  return result == ResultOk ? ResultOk : ResultFatal;
}

// Walks the text one comma-separated piece at a time, with i counting the pieces. The walk ends
// after the face name or when the text runs out, so fields not reached keep their old contents.
void ParseFontText(const char* text, LOGFONTA* font) {
  // The thirteen numbers in the order of the record, then the face name.
  LONG* longs[] = {&font->lfHeight, &font->lfWidth, &font->lfEscapement,
                   &font->lfOrientation, &font->lfWeight};
  BYTE* bytes[] = {&font->lfItalic,        &font->lfUnderline,
                   &font->lfStrikeOut,     &font->lfCharSet,
                   &font->lfOutPrecision,  &font->lfClipPrecision,
                   &font->lfQuality,       &font->lfPitchAndFamily};
  // Five longs and eight bytes make 13, so pieces 0 to 12 are numbers and piece 13 is the face
  // name.
  constexpr int numberCount = std::size(longs) + std::size(bytes);
  // An empty text has no pieces at all; without this test its first number would be parsed from
  // nothing and overwrite the height.
  const char* piece = text[0] != '\0' ? text : nullptr;
  for (int i = 0; piece != nullptr; ++i) {
    const char* comma = std::strchr(piece, ',');
    if (i < numberCount) {
      // The call is given the whole rest of the text, not just this piece, so it relies on the
      // number ending at the comma.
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
      // The record holds 32 characters with the terminator, so a longer name is cut to 31.
      if (length >= sizeof font->lfFaceName)
        length = sizeof font->lfFaceName - 1;
      std::memcpy(font->lfFaceName, piece, length);
      font->lfFaceName[length] = '\0';
      break;
    }
    piece = comma != nullptr ? comma + 1 : nullptr;
  }
}

// The order of fields must match the tables in ParseFontText. The long fields are narrowed to 16
// bits because that is the width in which they are read back.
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

// Works in two stages: the record is turned into text while it is locked, and the file is written
// only after it has been unlocked.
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
  // Tested before `collected`, since running out of memory also makes WriteKey fail and would
  // otherwise be reported as a file that cannot be written.
  if (section.OutOfMemory()) {
    ShowNotEnoughMemory(owner);
    return ResultNoMemory;
  }
  // One call replaces the whole section, so a write that fails leaves the
  // old section on disk rather than an emptied one.
  if (!collected || !ConvertOldCodePageFile(IniFile) ||
      !WriteProfileSection(LoadText(IDS_SECTION_DEFAULTS), section.Text(),
                           IniFile)) {
    ShowMessageBox(owner, IDS_ERR_CANT_WRITE, LoadText(IDS_FILE_KIND_INI),
                   IniFile,
                   MessageUpperText1 | MessageUpperText2 | MessageShortenText2,
                   MB_ICONEXCLAMATION | MB_OK);
    return ResultDriveError;
  }
  return ResultOk;
}
