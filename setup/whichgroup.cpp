// The WhichGroup page: the groups Program Manager reports, one chosen.
#include <dde.h>

#include <cstring>

#include "pages.h"
#include "progman.h"
#include "resource.h"
#include "setupinf.h"
#include "setupmsg.h"

namespace {

constexpr UINT_PTR kSelectTimer = 1;
constexpr char kProgman[] = "PROGMAN";

struct WhichGroupData {
  HWND server = nullptr;
};


// PageExit makes the wizard show its Cancel page next.
void NoProgramManager(HWND page) {
  MessageBoxA(page, LoadText(IDS_NO_PROGMAN), LoadText(IDS_PROGMAN_CAPTION),
              MB_OK | MB_ICONHAND);
  EndDialog(page, PageExit);
}

// Asks for one item as CF_TEXT. The atom travels with the request and is deleted when the reply is
// taken, in TakeGroups or TakeRefusal; a failed post brings no reply, so it is deleted here.
bool Request(HWND page, HWND server, const char* itemName) {
  const ATOM item = GlobalAddAtomA(itemName);
  if (PostMessageA(server, WM_DDE_REQUEST, reinterpret_cast<WPARAM>(page),
                   PackDDElParam(WM_DDE_REQUEST, CF_TEXT, item))) {
    return true;
  }
  GlobalDeleteAtom(item);
  return false;
}

void AskForGroups(HWND page, WhichGroupData* data) {
  data->server = StartProgmanConversation(page);
  // Without a server the request would go nowhere: noticed here, as is a
  // post that fails.
  if (data->server == nullptr || !Request(page, data->server, kProgman)) {
    NoProgramManager(page);
  }
}

// A refused request: no list comes, so there is no Program Manager to set
// the group up with.
void TakeRefusal(HWND page, WhichGroupData* data, LPARAM lParam) {
  UINT_PTR status = 0;
  UINT_PTR item = 0;
  UnpackDDElParam(WM_DDE_ACK, lParam, &status, &item);
  // The packed value may be freed only once status and item have been read out of it; the atom is
  // released separately.
  FreeDDElParam(WM_DDE_ACK, lParam);
  if (item != 0) GlobalDeleteAtom(static_cast<ATOM>(item));
  if (status & 0x8000) return;  // a positive acknowledgement
  EndProgmanConversation(page, data->server);
  data->server = nullptr;
  NoProgramManager(page);
}

void TakeGroups(HWND page, LPARAM lParam) {
  UINT_PTR block = 0;
  UINT_PTR item = 0;
  UnpackDDElParam(WM_DDE_DATA, lParam, &block, &item);
  FreeDDElParam(WM_DDE_DATA, lParam);
  if (item != 0) GlobalDeleteAtom(static_cast<ATOM>(item));
  auto* data = static_cast<DDEDATA*>(GlobalLock(reinterpret_cast<HGLOBAL>(block)));
  if (data != nullptr) {
    const SIZE_T size = GlobalSize(reinterpret_cast<HGLOBAL>(block));
    const std::size_t header = offsetof(DDEDATA, Value);
    // A block no longer than the header carries no text. The length passed to strnlen leaves the
    // header out, as Value starts behind it.
    if (size > header) {
      // The reply need not end with a terminator: copy what the block holds.
      std::string text(reinterpret_cast<const char*>(data->Value),
                       strnlen(reinterpret_cast<const char*>(data->Value), size - header));
      AddGroupNames(GetDlgItem(page, IDC_GROUP_LIST), text.c_str());
    }
    GlobalUnlock(reinterpret_cast<HGLOBAL>(block));
  }
  GlobalFree(reinterpret_cast<HGLOBAL>(block));
  // Set after the names are in the list, as the timer's message selects the first entry and gives
  // the list the focus.
  SetTimer(page, kSelectTimer, 10, nullptr);
}

}  // namespace

INT_PTR CALLBACK WHICHGROUPDLGPROC(HWND page, UINT message, WPARAM wParam,
                                   LPARAM lParam) {
  PAGE_COMMON(page, message, wParam, lParam, false);
  WhichGroupData* data = PageData<WhichGroupData>(page);
  switch (message) {
    case WM_INITDIALOG:
      // The pointer read above dates from before the record was made, and AskForGroups stores the
      // server in it at once.
      data = MakePageData<WhichGroupData>(page);
      AskForGroups(page, data);
      return TRUE;
    case WM_DDE_ACK:
      // Two kinds of answer arrive as WM_DDE_ACK. The one to the initiate carries plain atoms in
      // lParam, not a packed value, so TakeInitiateAck must look first and only the rest may be
      // unpacked.
      if (!TakeInitiateAck(page, wParam, lParam) && data != nullptr) {
        TakeRefusal(page, data, lParam);
      }
      return TRUE;
    case WM_DDE_TERMINATE:
      return TRUE;
    case WM_DDE_DATA:
      if (data != nullptr) TakeGroups(page, lParam);
      return TRUE;
    case WM_TIMER:
      // A window timer repeats until it is killed, and the selection is to be set once, not again
      // under the user's hands.
      KillTimer(page, kSelectTimer);
      if (data == nullptr) return TRUE;
      SendDlgItemMessageA(page, IDC_GROUP_LIST, LB_SETCURSEL, 0, 0);
      SetFocus(GetDlgItem(page, IDC_GROUP_LIST));
      return TRUE;
    case WM_COMMAND:
      if (data == nullptr) return TRUE;
      if (LOWORD(wParam) == IDOK) {
        HWND list = GetDlgItem(page, IDC_GROUP_LIST);
        const LRESULT chosen = SendMessageA(list, LB_GETCURSEL, 0, 0);
        // With nothing selected the page stays open.
        if (chosen == LB_ERR) return TRUE;
        char name[sizeof Setup.Info.GroupName];
        // LB_GETTEXT takes no buffer size, so the length is tested first; an equal length is
        // refused because of the terminator. name is as large as GroupName, so the copy below fits
        // too.
        if (SendMessageA(list, LB_GETTEXTLEN, chosen, 0) >= static_cast<LRESULT>(sizeof name)) {
          return TRUE;
        }
        SendMessageA(list, LB_GETTEXT, chosen, reinterpret_cast<LPARAM>(name));
        std::strcpy(Setup.Info.GroupName, name);
        // The UpdatePM page opens a conversation of its own, so this one is closed here.
        EndProgmanConversation(page, data->server);
        EndDialog(page, PageGoOn);
      } else if (LOWORD(wParam) == IDCANCEL) {
        EndProgmanConversation(page, data->server);
        EndDialog(page, PageExit);
      }
      return TRUE;
    case WM_DESTROY:
      FreePageData<WhichGroupData>(page);
      return FALSE;
    default:
      return FALSE;
  }
}
