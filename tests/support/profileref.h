// The platform's own section-and-key calls, the reference the program's
// writers and readers are held to: under Wine its profile functions,
// natively the services' implementation of them.
#pragma once
#include <cstddef>
#include <string>

bool PlatformWriteProfile(const char* section, const char* key, const char* value,
                          const char* file);
// The value, or `defaultValue` when the key is missing.
std::string PlatformReadProfile(const char* section, const char* key,
                                const char* defaultValue, const char* file);
