/*
 * Storage for the shared path table; each path is empty until something fills it.
 */
#include "services/programpaths.h"

char ProgramDir[MAX_PATH] = "";
char HelpFile[MAX_PATH] = "";
char IniFile[MAX_PATH] = "";
char StartupDir[MAX_PATH] = "";
char ScriptDir[MAX_PATH] = "";
char LogBrowseDir[MAX_PATH] = "";
char LogViewerPath[MAX_PATH] = "";
