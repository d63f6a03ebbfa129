// The program's entry: everything it does is RunDyadex's.
#include <windows.h>

#include "shell/startup.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine,
                   int show) {
  return RunDyadex(instance, commandLine, show);
}
