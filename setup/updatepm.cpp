// The UpdatePM page: the group and the program item, sent to Program
// Manager as three commands.
#include <dde.h>

#include <string>

#include "pages.h"
#include "progman.h"
#include "setupinf.h"

namespace {

// Should an acknowledgement never come, the page ends anyway.
constexpr UINT_PTR kGiveUpTimer = 1;
constexpr UINT kGiveUpMilliseconds = 10000;
constexpr UINT kSendCommands = WM_APP + 1;

struct UpdatePMData {
  HWND server = nullptr;
  int pending = 0;
};


// Reached when the last acknowledgement is in, when the timer runs out, or at once when no command
// was posted. The conversation is closed before the page ends, while its window still exists.
void Finish(HWND page, UpdatePMData* data) {
  KillTimer(page, kGiveUpTimer);
  EndProgmanConversation(page, data->server);
  EndDialog(page, PageGoOn);
}

void SendCommands(HWND page, UpdatePMData* data) {
  data->server = StartProgmanConversation(page);
  std::string commands[3];
  const SetupInfo& info = Setup.Info;
  if (data->server != nullptr &&
      FormatGroupCommands(info.GroupName, info.GroupFile, info.DestDir,
                          info.AppExecName, info.GroupCaption, commands)) {
    for (const std::string& command : commands) {
      // Only successful posts are counted, as just these can be acknowledged: if one of three
      // fails, pending is 2 and the second acknowledgement ends the page.
      if (PostProgmanCommand(page, data->server, command)) ++data->pending;
    }
  }
  // No server, no formatted commands or no successful post: nothing will be acknowledged, so the
  // page does not wait for the timer.
  if (data->pending == 0) {
    Finish(page, data);
    return;
  }
  SetTimer(page, kGiveUpTimer, kGiveUpMilliseconds, nullptr);
}

}  // namespace

INT_PTR CALLBACK UPDATEPMDLGPROC(HWND page, UINT message, WPARAM wParam,
                                 LPARAM lParam) {
  PAGE_COMMON(page, message, wParam, lParam, false);
  UpdatePMData* data = PageData<UpdatePMData>(page);
  switch (message) {
    case WM_INITDIALOG:
      MakePageData<UpdatePMData>(page);
      // data was read before the record was made, so the work waits for a posted message, whose
      // own call reads it anew.
      PostMessageA(page, kSendCommands, 0, 0);
      return TRUE;
    case kSendCommands:
      SendCommands(page, data);
      return TRUE;
    case WM_DDE_ACK:
      // The answer to opening the conversation is a WM_DDE_ACK as well and must not be counted as
      // a command's.
      if (TakeInitiateAck(page, wParam, lParam)) return TRUE;
      FreeCommandAck(lParam);
      if (--data->pending == 0) Finish(page, data);
      return TRUE;
    case WM_TIMER:
      Finish(page, data);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDCANCEL) {
        KillTimer(page, kGiveUpTimer);
        EndProgmanConversation(page, data->server);
        EndDialog(page, PageExit);
      }
      return TRUE;
    case WM_DESTROY:
      FreePageData<UpdatePMData>(page);
      return FALSE;
    default:
      return FALSE;
  }
}
