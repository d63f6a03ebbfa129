// Section-and-key files (the settings file, scripts, the log, Setup.inf,
// WIN.INI) through the platform's profile-string reader and writer. Files are
// named by their full paths.
#pragma once
#include <cstddef>

// Reads a value into dest: the default when the file, the section or the key
// is missing, so reading never fails. At most destSize - 1 characters come
// back, always terminated; nothing is written past dest. Gives the length of
// the text stored.
std::size_t ReadProfileText(const char* section, const char* key,
                            const char* defaultValue, char* dest,
                            std::size_t destSize, const char* file);

// The same for the system's WIN.INI.
std::size_t ReadWinIniText(const char* section, const char* key,
                           const char* defaultValue, char* dest,
                           std::size_t destSize);

// Writes a value. A missing file or section is created; an existing key gets
// its new value in place; a new key goes to the end of its section. The value
// reads back exactly as written. False when the file cannot be written (the
// extended error tells why) or the value cannot be kept on one line.
// As with the platform's writer, no key removes the whole section and no
// value removes the key.
bool WriteProfileText(const char* section, const char* key, const char* value,
                      const char* file);

// Removes a section and all its keys; a missing section is no failure.
bool RemoveProfileSection(const char* section, const char* file);

// Removes one key; a missing key is no failure.
bool RemoveProfileKey(const char* section, const char* key, const char* file);

// The keys of a section in their order, each terminated, the list ended by an
// empty one (so dest holds "a\0b\0\0"). A key that would not fit whole is left
// out with all that follow. Gives the number of keys stored.
std::size_t ReadProfileKeys(const char* section, char* dest,
                            std::size_t destSize, const char* file);

// The platform's writer with the value as given (no quotes added), after
// the platform has let go of any copy of the file it keeps: for a writer of
// its own that leaves lines to the platform.
bool WriteProfileTextAsGiven(const char* section, const char* key,
                             const char* value, const char* file);

// The platform's reader lets go of any copy of the file it keeps, so that
// its next call reads the file anew.
void ForgetProfileFile(const char* file);

// Replaces a section's keys with `pairs` ("key=value" strings one after
// another, the list ended by an empty one) in one write, so that a write
// that fails leaves the old section whole.
bool WriteProfileSection(const char* section, const char* pairs,
                         const char* file);
