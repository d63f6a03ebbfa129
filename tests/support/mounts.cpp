/*
 * Runs shell commands for tests and ties a tmpfs mount of a given size to an object's lifetime.
 * Each command goes into a script file beside the scratch path, which is deleted once the shell
 * has answered. SmallMount mounts and unmounts through that same call, and unmounts only what it
 * mounted itself.
 */
#include "support/mounts.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cstdlib>
#endif

#include "support/trees.h"

std::string LinuxPath(const std::string& path) {
  // Drops the drive letter and its colon, so Z:\tmp\a becomes /tmp/a.
  std::string unix = path.substr(2);
  for (char& c : unix) {
    if (c == '\\') c = '/';
  }
  return unix;
}

bool RunLinuxShell(const std::string& command, const std::string& scratch) {
#ifndef _WIN32
  // Natively the shell is a child to wait for.
  const std::string script = scratch + ".sh";
  if (!WriteFileText(script, command + "\n")) return false;
  const int status = std::system(("sh '" + LinuxPath(script) + "'").c_str());
  DiskDeleteFile(script);
  return status == 0;
#else
  // The command gives no process to wait for, so a marker file says it is
  // done.
  const std::string marker = scratch + ".done";
  const std::string script = scratch + ".sh";
  // A marker left by an earlier command would be read as this one's answer.
  DeleteFileA(marker.c_str());
  if (!WriteFileText(script, "if " + command + "; then echo 0 > '" +
                                 LinuxPath(marker) + "'; else echo 1 > '" +
                                 LinuxPath(marker) + "'; fi\n"))
    return false;
  std::string line = "Z:\\bin\\sh \"" + LinuxPath(script) + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE,
                      CREATE_NO_WINDOW, nullptr, nullptr, &startup, &info))
    return false;
  if (info.hProcess != nullptr) CloseHandle(info.hProcess);
  if (info.hThread != nullptr) CloseHandle(info.hThread);
  std::string answer;
  // Waits at most 200 times 50 ms, ten seconds in all; an absent marker reads as empty text.
  for (int i = 0; i < 200 && answer.empty(); ++i) {
    Sleep(50);
    answer = ReadFileText(marker);
  }
  DeleteFileA(marker.c_str());
  DeleteFileA(script.c_str());
  // Echo ends the digit with a newline, so only the start is compared; a timeout leaves the answer
  // empty and counts as failure.
  return answer.rfind("0", 0) == 0;
#endif
}

SmallMount::SmallMount(const std::string& dir, int kilobytes) : dir_(dir) {
  const std::string unix = LinuxPath(dir);
  mounted_ = RunLinuxShell("mkdir -p '" + unix + "' && mount -t tmpfs -o size=" +
                               std::to_string(kilobytes) + "k tmpfs '" + unix + "'",
                           dir_);
}

SmallMount::~SmallMount() {
  if (mounted_) RunLinuxShell("umount '" + LinuxPath(dir_) + "'", dir_);
}
