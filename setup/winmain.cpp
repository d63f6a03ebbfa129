// The setup program's entry.
#include <windows.h>

#include "wizard.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  return RunSetupProgram(instance, show);
}
