#include "script/commandline.h"

#include "core/tasks.h"
#include "resources/resource.h"
#include "script/scriptfile.h"
#include "services/messages.h"
#include "services/namecase.h"
#include "services/paths.h"
#include "services/programpaths.h"
#include "services/textcopy.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

int SplitCommandLine(const char* commandLine, char* first,
                     std::size_t firstSize, bool* fits) {
  if (firstSize > 0) first[0] = '\0';
  *fits = firstSize > 0;
  if (commandLine == nullptr) return 0;
  int words = 0;
  const char* p = commandLine;
  for (;;) {
    while (IsBlank(*p)) ++p;
    if (*p == '\0') return words;
    ++words;
    std::size_t length = 0;
    bool quoted = false;
    // A quote opens or closes a stretch in which blanks belong to the word.
    for (; *p != '\0' && (quoted || !IsBlank(*p)); ++p) {
      if (*p == '"') {
        quoted = !quoted;
        continue;
      }
      if (words != 1 || !*fits) continue;
      if (length + 1 >= firstSize) {
        *fits = false;
        first[0] = '\0';
        continue;
      }
      first[length++] = *p;
      first[length] = '\0';
    }
  }
}

Result ReadCommandLineScript(HWND owner, const char* commandLine) {
  char word[MAX_PATH];
  bool fits = false;
  const int words = SplitCommandLine(commandLine, word, sizeof word, &fits);
  if (words == 0) return ResultNoArgument;
  if (words > 1) {
    ShowMessageBox(owner, IDS_ERR_TOO_MANY_ARGUMENTS, nullptr, nullptr, 0,
                   MB_OK | MB_ICONINFORMATION);
    return ResultTooManyArguments;
  }
  if (fits && word[0] == '\0') return ResultNoArgument;  // just ""

  // A path that does not fit is refused whole: a cut one could name
  // another file.
  char path[MAX_PATH];
  if (!fits || !MakeFullPath(path, sizeof path, word, StartupDir)) {
    ShowMessageBox(owner, IDS_ERR_FILENAME_TOO_LONG, fits ? word : commandLine,
                   nullptr, MessageShortenText1, MB_OK | MB_ICONEXCLAMATION);
    return ResultNoScript;
  }
  LowerCaseText(path);

  const ScriptVersion version = CheckScriptVersion(owner, path);
  if (version.result != ResultOk) return version.result;
  const Result read = ScriptLoaders(version.major)(owner, path);
  if (read != ResultOk) return read;
  ScriptHasName = 1;
  CopyWhole(CurrentScript, path);
  char dir[MAX_PATH];
  if (ParentDirectory(path, dir, sizeof dir)) CopyWhole(ScriptDir, dir);
  return ResultOk;
}
