// The paths the program keeps: fixed at start by SetProgramPaths (the
// settings file's), or read from the settings file, and used by every
// layer above. Lower case.
#pragma once
#include "core/platform.h"

// ProgramDir has no backslash at the end unless it is a drive root.
extern char ProgramDir[MAX_PATH];
extern char HelpFile[MAX_PATH];
extern char IniFile[MAX_PATH];
extern char StartupDir[MAX_PATH];
extern char ScriptDir[MAX_PATH];    // first directory of the script choosers
extern char LogBrowseDir[MAX_PATH]; // first directory of the log chooser
extern char LogViewerPath[MAX_PATH];
