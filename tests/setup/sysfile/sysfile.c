/* A shared file that only carries a version, for installing by version. */
#include <windows.h>

__declspec(dllexport) int SysFileVersion(void) { return SYSFILE_VERSION; }
