#include "console/consoleplatform.h"

#include <csignal>
#include <cstring>
#include <unistd.h>

#include "core/userinterface.h"

namespace {

void OnCancelSignal(int) { CancelRequested = true; }

}  // namespace

bool StandardInputIsTerminal() { return isatty(STDIN_FILENO) == 1; }

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

void CatchCancelKeys() {
  struct sigaction action {};
  action.sa_handler = OnCancelSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGQUIT, &action, nullptr);
}

// Linux shows no box of its own for a failed disk.
void QuietPlatformErrors() {}

// "/tmp/run.dyx" is a path and "/fast" an unknown switch, unless a file of
// that name is there in the root.
bool UnknownSwitchIsHostPath(const char* word) {
  return word[0] == '/' &&
         (std::strchr(word + 1, '/') != nullptr || access(word, F_OK) == 0);
}
