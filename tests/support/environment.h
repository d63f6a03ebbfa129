// The process's environment variables, for tests that hand a child process
// its part or change what the code under test reads.
#pragma once
#include <string>

// The value, or "" with *set false when the variable is not set.
std::string TestEnvironment(const char* name, bool* set = nullptr);
// A null value removes the variable.
bool SetTestEnvironment(const char* name, const char* value);
