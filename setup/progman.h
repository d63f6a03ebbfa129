// Program Manager's DDE command interface (application and topic
// "PROGMAN"), and the registry entry of the script extension.
#pragma once
#include <windows.h>

#include <cstddef>
#include <string>

// Starts a conversation from `page`: the server that acknowledged, or null
// when no Program Manager answered.
HWND StartProgmanConversation(HWND page);

// Ends the conversation with `server`, if there is one.
void EndProgmanConversation(HWND page, HWND server);

// The acknowledgement of the initiate, while StartProgmanConversation's
// send runs: the page's procedure passes WM_DDE_ACK here first; false for
// any other acknowledgement.
bool TakeInitiateAck(HWND page, WPARAM wParam, LPARAM lParam);

// The three commands of an item in a group, each argument in double quotes
// so that a path with blanks stays one argument. False when a name holds a
// double quote (it would end its argument early) or a command is too long.
bool FormatGroupCommands(const char* groupName, const char* groupFile,
                         const char* destDir, const char* execName,
                         const char* caption, std::string commands[3]);

// Posts one command in a shared block sized to it; the block is freed when
// its acknowledgement comes (FreeCommandAck). False when nothing was posted.
bool PostProgmanCommand(HWND page, HWND server, const std::string& command);

// Frees the block an acknowledgement of WM_DDE_EXECUTE gives back.
void FreeCommandAck(LPARAM lParam);

// Adds the group names of a group-list reply to a list box, one per line;
// a name longer than GroupName's room is left out.
void AddGroupNames(HWND list, const char* reply);

// The command the association runs: the program in quotes, then "%1" in
// quotes, so that blanks in either path keep it one word.
std::string AssociationCommand(const char* destDir, const char* appName);

// Writes HKEY_CLASSES_ROOT\.<ext>\shell\open\command; 1 when every call
// succeeded, else 0.
int RegisterAssociation();
