// The File menu's script commands: Reset, Open script, Save script, Save
// script as and the recent-script entries, and the script a command line
// names. They keep CurrentScript, ScriptHasName, ScriptModified, ScriptDir
// and RecentScripts, and keep the frame's caption, menu and task windows in
// step with them.
#pragma once
#include <windows.h>

#include <cstddef>

#include "core/results.h"
#include "script/commandline.h"

// The frame's caption while the task set has no script.
inline constexpr char kFrameTitle[] = "Dyadex";

// The frame's caption: kFrameTitle, or "Dyadex - " and CurrentScript lower
// case, shortened to the room the caption has.
void SetFrameTitle(HWND frame);

// Empties the task set: every task but the first goes, the first takes the
// standard settings, the script is unnamed and unmodified, logging is off,
// the run state is none, and the frame's caption, menu items and the first
// task's window follow. ResultOk or ResultFatal.
Result ScriptNew(HWND frame);

// Asks message 192 when the task set has unsaved changes. ResultOk: go on
// (nothing to save, No, or Yes and the save succeeded). ResultCancel:
// Cancel, or Yes and the save was cancelled or failed, so that the pending
// command stops and nothing unsaved is thrown away. ResultFatal.
Result QuerySaveChanges(HWND frame);

// The open chooser, started in ScriptChooserStart's folder, until a script
// passes the version check (Cancel gives ResultCancel with the task set as
// it was); then the task set is emptied (ScriptNew) and the script read
// into it. ResultOk, ResultCancel or ResultFatal; a reader's other answers
// have been told and the script is current all the same.
Result OpenScriptCommand(HWND frame);

// Where the open chooser starts: the current script's folder, else the
// folder of the newest recent script, else the user's documents folder,
// else the user's profile folder; empty when none is known.
void ScriptChooserStart(char* dir, std::size_t dirSize);

// Opens the script `path` as the open command does, without a chooser: a
// failed version check is given back with the task set left as it was.
// ResultOk, ResultFatal, or the version check's result.
Result OpenNamedScript(HWND frame, const char* path);

// Opens the script the command line names (ReadCommandLineScript); on
// ResultOk the frame (when there is one: `frame` may be nullptr) shows it
// as after Open script; the recent list is left alone.
Result OpenCommandLineScript(HWND frame, const char* commandLine);

// Save script (103): writes the task set to CurrentScript when the script
// has a name, otherwise to the file the save chooser names (its first save
// adds it to the recent list). Save script as (104) always asks and always
// puts the file at the top of the recent list. ResultOk, ResultCancel, the
// writer's ResultDriveError (nothing changed) or ResultFatal.
Result SaveScriptCommand(HWND frame);
Result SaveScriptAsCommand(HWND frame);

// Puts `path`, lower case, at the top of RecentScripts: an entry already
// there moves up, otherwise the oldest is dropped. A path that does not fit
// an entry is not kept.
void AddRecentScript(const char* path);

// Rebuilds the recent entries of the frame's File menu: after a separator,
// "&k path" with command 105 + k for each entry, the path shortened to 150
// pixels in the system font; nothing after Exit when the list is empty.
void BuildRecentMenu(HWND frame);

// Commands 106 to 111: recent entry k (1 to 6). The current script is
// reloaded only when it has changes and the user agrees to revert (message
// 193); another script is opened after QuerySaveChanges. ResultOk,
// ResultCancel, ResultFatal or the open's result.
Result OpenRecentScript(HWND frame, int k);
