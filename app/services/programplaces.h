// Where the program is and where the user's platform keeps things: the
// program file's own path, the system's Windows directory, the user's local
// application-data folder; and the number of the running process.
#pragma once
#include <cstddef>

// Each fails, with dest empty, when the platform gives no such place or the
// path does not fit.
bool GetProgramFilePath(char* dest, std::size_t destSize);
bool GetWindowsDirectoryPath(char* dest, std::size_t destSize);
// Made when it is missing.
bool GetLocalAppDataPath(char* dest, std::size_t destSize);

unsigned CurrentProcessNumber();
