#include "progman.h"

#include <dde.h>

#include <cstring>

#include "setupinf.h"

namespace {

constexpr char kProgman[] = "PROGMAN";

// The server found while the initiate is sent, and whether it is.
HWND InitiateServer = nullptr;
bool Initiating = false;

bool HasQuote(const char* text) { return std::strchr(text, '"') != nullptr; }

std::string Quoted(const char* text) { return std::string("\"") + text + "\""; }

std::string JoinDir(const char* dir, const char* name) {
  std::string path = dir;
  if (!path.empty() && path.back() != '\\') path += '\\';
  return path + name;
}

}  // namespace

HWND StartProgmanConversation(HWND page) {
  InitiateServer = nullptr;
  Initiating = true;
  const ATOM app = GlobalAddAtomA(kProgman);
  const ATOM topic = GlobalAddAtomA(kProgman);
  SendMessageA(HWND_BROADCAST, WM_DDE_INITIATE, reinterpret_cast<WPARAM>(page),
               MAKELPARAM(app, topic));
  Initiating = false;
  GlobalDeleteAtom(app);
  GlobalDeleteAtom(topic);
  return InitiateServer;
}

void EndProgmanConversation(HWND page, HWND server) {
  if (server != nullptr)
    PostMessageA(server, WM_DDE_TERMINATE, reinterpret_cast<WPARAM>(page), 0);
}

bool TakeInitiateAck(HWND, WPARAM wParam, LPARAM lParam) {
  if (!Initiating) return false;
  if (InitiateServer != nullptr) {
    // A second server answering: only the first is talked to.
    PostMessageA(reinterpret_cast<HWND>(wParam), WM_DDE_TERMINATE, 0, 0);
  } else {
    InitiateServer = reinterpret_cast<HWND>(wParam);
  }
  GlobalDeleteAtom(LOWORD(lParam));
  GlobalDeleteAtom(HIWORD(lParam));
  return true;
}

bool FormatGroupCommands(const char* groupName, const char* groupFile,
                         const char* destDir, const char* execName,
                         const char* caption, std::string commands[3]) {
  const std::string program = JoinDir(destDir, execName);
  if (HasQuote(groupName) || HasQuote(groupFile) || HasQuote(program.c_str()) ||
      HasQuote(caption)) {
    return false;
  }
  commands[0] = "[CreateGroup(" + Quoted(groupName) + "," + Quoted(groupFile) + ")]";
  commands[1] = "[ShowGroup(" + Quoted(groupName) + ",1)]";
  commands[2] = "[AddItem(" + Quoted(program.c_str()) + ", " + Quoted(caption) + ")]";
  return true;
}

bool PostProgmanCommand(HWND page, HWND server, const std::string& command) {
  HGLOBAL block = GlobalAlloc(GMEM_DDESHARE | GMEM_MOVEABLE, command.size() + 1);
  if (block == nullptr) return false;
  char* text = static_cast<char*>(GlobalLock(block));
  if (text == nullptr) {
    GlobalFree(block);
    return false;
  }
  std::memcpy(text, command.c_str(), command.size() + 1);
  GlobalUnlock(block);
  if (!PostMessageA(server, WM_DDE_EXECUTE, reinterpret_cast<WPARAM>(page),
                    PackDDElParam(WM_DDE_EXECUTE, 0,
                                  reinterpret_cast<UINT_PTR>(block)))) {
    GlobalFree(block);
    return false;
  }
  return true;
}

void FreeCommandAck(LPARAM lParam) {
  UINT_PTR status = 0;
  UINT_PTR block = 0;
  if (UnpackDDElParam(WM_DDE_ACK, lParam, &status, &block)) {
    if (block != 0) GlobalFree(reinterpret_cast<HGLOBAL>(block));
  }
  FreeDDElParam(WM_DDE_ACK, lParam);
}

void AddGroupNames(HWND list, const char* reply) {
  const char* p = reply;
  while (*p != '\0') {
    const char* end = std::strstr(p, "\r\n");
    const std::size_t length = end == nullptr ? std::strlen(p)
                                              : static_cast<std::size_t>(end - p);
    if (length > 0 && length < sizeof Setup.Info.GroupName) {
      const std::string name(p, length);
      SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    }
    if (end == nullptr) break;
    p = end + 2;
  }
}

std::string AssociationCommand(const char* destDir, const char* appName) {
  return Quoted(JoinDir(destDir, appName).c_str()) + " \"%1\"";
}

int RegisterAssociation() {
  const std::string key = std::string(".") + Setup.Info.AssocExt + "\\shell\\open";
  const std::string command =
      AssociationCommand(Setup.Info.DestDir, Setup.Info.AppName);
  if (HasQuote(Setup.Info.DestDir)) return 0;
  HKEY open = nullptr;
  if (RegCreateKeyA(HKEY_CLASSES_ROOT, key.c_str(), &open) != ERROR_SUCCESS) return 0;
  const LONG set = RegSetValueA(open, "command", REG_SZ, command.c_str(),
                                static_cast<DWORD>(command.size()));
  const LONG closed = RegCloseKey(open);
  return set == ERROR_SUCCESS && closed == ERROR_SUCCESS ? 1 : 0;
}
