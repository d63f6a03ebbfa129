/*
 * Finds the running program's path, the Windows directory, the local application data directory
 * and the process number on a POSIX host. The program's and the data directory's host paths go
 * through ProgramPathOfHost before they are handed out. Each path function ends in Give, which
 * fills the caller's buffer or, for an empty path, clears it and reports failure.
 */
#include "services/programplaces.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "services/filedetails.h"
#include "services/posix/hostpaths.h"

namespace {

bool Give(const std::string& path, char* dest, std::size_t destSize) {
  // The terminator needs a byte too: the 10 characters of C:\windows need a destSize of 11. A path
  // that does not fit is refused, not cut.
  if (path.empty() || path.size() >= destSize) {
    if (destSize > 0) dest[0] = '\0';
    return false;
  }
  std::memcpy(dest, path.c_str(), path.size() + 1);
  return true;
}

}  // namespace

bool GetProgramFilePath(char* dest, std::size_t destSize) {
  char self[PATH_MAX];
  // readlink writes no terminator, so one byte is kept back for it.
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return Give(std::string(), dest, destSize);
  self[length] = '\0';
  std::string program;
  if (!ProgramPathOfHost(self, &program)) return Give(std::string(), dest, destSize);
  return Give(program, dest, destSize);
}

bool GetWindowsDirectoryPath(char* dest, std::size_t destSize) {
  // The prefix's, where it has one, as Wine's programs see it.
  std::string root;
  if (!DriveHostRoot(3, &root)) return Give(std::string(), dest, destSize);
  return Give("C:\\windows", dest, destSize);
}

bool GetLocalAppDataPath(char* dest, std::size_t destSize) {
  // Where the Windows build keeps it in the user's Wine prefix, so that both
  // builds share what they keep; without a prefix, the XDG data directory.
  std::string host;
  std::string root;
  const char* user = std::getenv("USER");
  if (DriveHostRoot(3, &root) && user != nullptr && *user) {
    host = root + "/users/" + user + "/AppData/Local";
  } else if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) {
    host = data;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    host = std::string(home) + "/.local/share";
  }
  if (host.empty()) return Give(std::string(), dest, destSize);
  // Makes each parent in turn, then the whole: /a/b gives /a, then /a/b. Starting at 1 skips the
  // root slash; mkdir fails on a directory already there, which does no harm.
  for (std::size_t i = 1; i <= host.size(); ++i) {
    if (i == host.size() || host[i] == '/') mkdir(host.substr(0, i).c_str(), 0777);
  }
  std::string program;
  if (!ProgramPathOfHost(host, &program)) return Give(std::string(), dest, destSize);
  return Give(program, dest, destSize);
}

unsigned CurrentProcessNumber() {
  // Asked once, then kept for later calls.
  static const unsigned number = static_cast<unsigned>(getpid());
  return number;
}
