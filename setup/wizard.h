// The setup program's two windows and the sequence of its pages.
#pragma once
#include <windows.h>

// Where the program's own file is (null: ask the system); the Init page
// finds "Setup.inf" beside it. Tests point it at their distribution.
extern const char* SetupModulePath;

// The whole program: one instance, the two windows, the pages, the message
// loop. Gives the exit code (2 when another instance runs).
int RunSetupProgram(HINSTANCE instance, int show);

LRESULT CALLBACK MAINWNDPROC(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK DISPLAYWNDPROC(HWND, UINT, WPARAM, LPARAM);
