// The help window's text view (class "DyadexHelpView"): a topic's blocks
// laid out to the view's width, headings larger and bold, links underlined.
// A click on a link, or Enter on the link that Tab and Shift+Tab move
// through, asks the parent to open it; the arrow and page keys scroll.
#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

#include "services/help.h"

// Sent to the parent: wParam the key of the link to open.
inline constexpr UINT HelpViewOpenLink = WM_APP + 0x48;
// Sent to the parent: Escape (wParam 0) or Backspace (wParam 1) was pressed.
inline constexpr UINT HelpViewKey = WM_APP + 0x49;

HWND CreateHelpView(HWND parent, int id);

// Shows `blocks` from their top, with no link chosen.
void SetHelpViewBlocks(HWND view, const std::vector<HelpBlock>& blocks);

// Where link `ordinal` (from 0, in reading order) lies in the view's client
// area, its first word when it wraps; false when there is none.
bool HelpViewLinkRect(HWND view, int ordinal, RECT* rect);
