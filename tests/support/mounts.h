// The Linux side of a test's trees: commands run in the Linux shell (Wine
// starts a Linux program as it is) and small file systems mounted on an
// empty directory under Z: for as long as a SmallMount lives. Where the
// machine lets the test do neither, they report it and the test skips.
#pragma once

#include <string>

// Runs a command line in the Linux shell, with `scratch` (a Windows path
// under Z:) beside which the marker file that says it is done is kept; true
// when it succeeded.
bool RunLinuxShell(const std::string& command, const std::string& scratch);

// The Linux path of a Windows path under Z:.
std::string LinuxPath(const std::string& path);

class SmallMount {
 public:
  SmallMount(const std::string& dir, int kilobytes);
  ~SmallMount();
  SmallMount(const SmallMount&) = delete;
  SmallMount& operator=(const SmallMount&) = delete;
  bool Mounted() const { return mounted_; }

 private:
  std::string dir_;
  bool mounted_ = false;
};
