// The script a command line names, read without windows: the part of the
// command-line open that the program and the console runner share.
#pragma once
#include "core/platform.h"

#include <cstddef>

#include "core/results.h"

// The words of a command line: split at blanks and tabs, a pair of double
// quotes keeping blanks inside one word (the quotes are not part of it).
// Gives the number of words; the first is copied into `first`, which is
// left empty when it does not fit (*fits false) or there is none.
int SplitCommandLine(const char* commandLine, char* first,
                     std::size_t firstSize, bool* fits);

// Reads the script the command line names: ResultNoArgument for an empty
// command line; ResultTooManyArguments after message 218 for more than one
// word; ResultNoScript after message 370 when the word or its full path
// does not fit a path buffer (a path is never cut). The word is made a full
// path against StartupDir and lower-cased; CheckScriptVersion and the
// reader follow, and any result of theirs but ResultOk is given back with
// nothing else done. On ResultOk the script is current and named
// (CurrentScript, ScriptHasName, ScriptDir); the recent list is left alone.
// The task list must hold only the first task, with its standard settings.
Result ReadCommandLineScript(HWND owner, const char* commandLine);
