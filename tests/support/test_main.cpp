// Every test executable starts here. Wine turns a crash into a dialog, which
// would hang a run without anyone to close it; the test must fail instead.
#ifdef _WIN32
#include <windows.h>
#endif

#include <gtest/gtest.h>

#ifdef DYADEX_TEST_TASK_TREES
#include "scan/subdirs.h"
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX |
               SEM_NOOPENFILEERRORBOX);
#endif
#ifdef DYADEX_TEST_TASK_TREES
  // Tasks get their trees as in the program; the installer's tests have
  // no tasks.
  InstallTaskTrees();
#endif
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
