// Section "Dyadex" of the settings file: the look and state of the
// application's windows, which only the program has.
#include <cstring>

#include "resources/resource.h"
#include "services/dialogs.h"
#include "services/messages.h"
#include "services/paths.h"
#include "services/programplaces.h"
#include "settings/settingsfile.h"

namespace {

// Stands in for a log viewer setting that holds no path.
constexpr char kViewerName[] = "notepad.exe";

}  // namespace

// Fills the window settings, the display font, the recent scripts and the log viewer from the
// file. IniFile must be set before this runs, which SetProgramPaths does. Each read passes a
// default of its own, so a key that is absent still leaves a usable value.
void IniReadDefaults() {
  char value[MAX_PATH];
  char key[32];

  // Pieces the value lacks keep the default's.
  int rect[4] = {};
  ReadScriptNumbers(LoadText(IDS_DEFAULT_MAIN_WND_SIZE), rect, 4);
  ReadDefault(LoadText(IDS_KEY_MAIN_WND_SIZE),
              LoadText(IDS_DEFAULT_MAIN_WND_SIZE), value, kValueSize);
  // Parsed over the defaults already in rect, so this has to come second: a value of "10,20" moves
  // the left and top edges and leaves the other two alone.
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
    // The key's name is a format from the string table, filled with 0 to 5. IniWriteDefaults
    // builds it the same way, and the two must stay in step.
    std::snprintf(key, sizeof key, LoadText(IDS_KEY_FILE_LIST), i);
    ReadDefault(key, "", RecentScripts[i], sizeof RecentScripts[i]);
  }

  // Read with the full MAX_PATH room, since kValueSize would cut a long path.
  ReadDefault(LoadText(IDS_KEY_LOG_VIEWER), "", value, sizeof value);
  // Only a value with a backslash counts as a path. An empty value or a bare file name is replaced
  // by the viewer in the Windows directory, or by its bare name when that path cannot be had.
  if (std::strchr(value, '\\') != nullptr) {
    CopyCut(LogViewerPath, sizeof LogViewerPath, value);
  } else {
    char windows[MAX_PATH];
    if (!GetWindowsDirectoryPath(windows, sizeof windows) ||
        !JoinPath(LogViewerPath, sizeof LogViewerPath, windows, "",
                  kViewerName))
      CopyCut(LogViewerPath, sizeof LogViewerPath, kViewerName);
  }

  ReadDefault(LoadText(IDS_KEY_WIN95_NO_WARN), "-1", value, kValueSize);
  // Only 1 sets the flag; the default of -1 and other numbers count as 0.
  NoWin95Warning = ReadScriptNumber(value) == 1 ? 1 : 0;
  ReadDefault(LoadText(IDS_KEY_WINNT_NO_WARN), "-1", value, kValueSize);
  NoWinNTWarning = ReadScriptNumber(value) == 1 ? 1 : 0;
}

Result IniWriteDefaults(HWND owner) {
  WINDOWPLACEMENT placement{};
  // GetWindowPlacement requires the structure's length to be set before the call.
  placement.length = sizeof placement;
  // Without a live window the values from the last read, or the initial ones, are written back
  // unchanged.
  if (owner != nullptr && IsWindow(owner) &&
      GetWindowPlacement(owner, &placement)) {
    MainWindowShow = static_cast<std::int16_t>(placement.showCmd);
    // The normal position is the restored rectangle even while the window is maximised or
    // minimised; the state itself travels separately in showCmd.
    const RECT& r = placement.rcNormalPosition;
    MainWindowRect = {static_cast<std::int16_t>(r.left),
                      static_cast<std::int16_t>(r.top),
                      static_cast<std::int16_t>(r.right),
                      static_cast<std::int16_t>(r.bottom)};
  }
  char value[MAX_PATH];
  WriteNumber(LoadText(IDS_KEY_SHOW_MAIN_WINDOW), MainWindowShow);
  // Four 16-bit numbers take at most six characters each, 27 with the commas, which fits the
  // kValueSize room used to read them back.
  std::snprintf(value, sizeof value, "%d,%d,%d,%d", MainWindowRect.left,
                MainWindowRect.top, MainWindowRect.right,
                MainWindowRect.bottom);
  WriteProfileText(kScriptSection, LoadText(IDS_KEY_MAIN_WND_SIZE), value,
                   IniFile);
  WriteNumber(LoadText(IDS_KEY_VERT_SEP_POS), SeparatorDefault);
  // At its longest this is five numbers of six characters, eight of three, thirteen commas and a
  // 31-character face name: 98 in all, within the 143 that are read back.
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
