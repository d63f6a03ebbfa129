#include "services/helpview.h"

#include <windowsx.h>

#include <algorithm>
#include <string>

namespace {

constexpr char kViewClass[] = "DyadexHelpView";
constexpr int kMargin = 8;
constexpr int kIndent = 16;  // own lines that begin with "- "
constexpr COLORREF kLinkColour = RGB(0, 0, 192);

// One word (or blank-free piece) placed in the laid-out text.
struct Box {
  RECT place;  // in the text's own coordinates, from its top
  std::string text;
  bool heading;
  int link;  // ordinal of its link, -1 when plain
};

struct ViewState {
  std::vector<HelpBlock> blocks;
  std::vector<Box> boxes;
  std::vector<std::uint32_t> linkKeys;  // by ordinal
  int textHeight = 0;
  int top = 0;      // the text's line shown at the view's top
  int focus = -1;   // the link Enter opens
  HFONT font = nullptr;
  HFONT headingFont = nullptr;
};

ViewState* StateOf(HWND view) {
  return reinterpret_cast<ViewState*>(GetWindowLongPtrA(view, GWLP_USERDATA));
}

// A scalable sans face reads better at length than the small dialog font,
// whose blanks all but vanish between some words.
void MakeFonts(ViewState* state) {
  LOGFONTA face{};
  face.lfHeight = -13;
  face.lfWeight = FW_NORMAL;
  face.lfCharSet = DEFAULT_CHARSET;
  face.lfQuality = DEFAULT_QUALITY;
  face.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
  lstrcpynA(face.lfFaceName, "Arial", sizeof face.lfFaceName);
  state->font = CreateFontIndirectA(&face);
  face.lfHeight = -17;
  face.lfWeight = FW_BOLD;
  state->headingFont = CreateFontIndirectA(&face);
}

int LineHeight(HDC dc) {
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  return metrics.tmHeight + metrics.tmExternalLeading;
}

// Places the words of every block within `width`.
void Layout(HWND view, ViewState* state) {
  state->boxes.clear();
  state->linkKeys.clear();
  RECT client;
  GetClientRect(view, &client);
  const int right = std::max<int>(client.right - kMargin, kMargin + 40);
  HDC dc = GetDC(view);
  if (dc == nullptr) return;
  const HGDIOBJ old = SelectObject(dc, state->font);
  const int bodyHeight = LineHeight(dc);
  int y = kMargin;
  bool first = true;
  for (const HelpBlock& block : state->blocks) {
    const bool heading = block.Type == HelpBlock::Heading;
    SelectObject(dc, heading ? state->headingFont : state->font);
    const int height = LineHeight(dc);
    if (!first && (block.AfterBlank || heading)) y += bodyHeight / 2;
    first = false;
    int left = kMargin;
    // A list line hangs its wrapped lines under its text, not its dash.
    std::string lead;
    int hang = left;
    if (block.Type == HelpBlock::Line && !block.Spans.empty()) {
      const std::string& text = block.Spans.front().Text;
      std::size_t blanks = 0;
      while (blanks < text.size() &&
             (text[blanks] == ' ' || text[blanks] == '\t'))
        ++blanks;
      left += blanks > 0 ? kIndent : 0;
      hang = left + (text.compare(blanks, 2, "- ") == 0 ? kIndent : 0);
    }
    // Words are placed by the extent of their line so far, blanks and
    // all, so that they stand as the font spaces them.
    int lineLeft = left;
    std::string lineText;
    const auto extent = [dc](const std::string& text) {
      SIZE size{};
      GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()),
                            &size);
      return static_cast<int>(size.cx);
    };
    for (const HelpSpan& span : block.Spans) {
      int link = -1;
      if (span.Link != 0) {
        link = static_cast<int>(state->linkKeys.size());
        state->linkKeys.push_back(span.Link);
      }
      std::size_t at = 0;
      while (at < span.Text.size()) {
        // A word with the blanks after it; leading blanks of a line go.
        std::size_t end = at;
        while (end < span.Text.size() && span.Text[end] != ' ' &&
               span.Text[end] != '\t')
          ++end;
        std::size_t next = end;
        while (next < span.Text.size() &&
               (span.Text[next] == ' ' || span.Text[next] == '\t'))
          ++next;
        const std::string word = span.Text.substr(at, end - at);
        if (!word.empty()) {
          if (!lineText.empty() &&
              lineLeft + extent(lineText + word) > right) {
            lineLeft = hang;
            lineText.clear();
            y += height;
          }
          const int x = lineLeft + extent(lineText);
          state->boxes.push_back(
              {RECT{x, y, x + extent(word), y + height}, word, heading, link});
          lineText += word;
        }
        if (!lineText.empty()) lineText.append(next - end, ' ');
        at = next;
      }
    }
    y += height;
  }
  state->textHeight = y + kMargin;
  SelectObject(dc, old);
  ReleaseDC(view, dc);
}

int PageHeight(HWND view) {
  RECT client;
  GetClientRect(view, &client);
  return client.bottom;
}

void UpdateScrollBar(HWND view, ViewState* state) {
  const int page = PageHeight(view);
  state->top =
      std::clamp(state->top, 0, std::max(0, state->textHeight - page));
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMin = 0;
  info.nMax = std::max(0, state->textHeight - 1);
  info.nPage = static_cast<UINT>(std::max(page, 0));
  info.nPos = state->top;
  SetScrollInfo(view, SB_VERT, &info, TRUE);
}

void ScrollTo(HWND view, ViewState* state, int top) {
  state->top = top;
  UpdateScrollBar(view, state);
  InvalidateRect(view, nullptr, TRUE);
}

void Paint(HWND view, ViewState* state) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(view, &paint);
  RECT client;
  GetClientRect(view, &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
  SetBkMode(dc, TRANSPARENT);
  const HGDIOBJ old = SelectObject(dc, state->font);
  for (const Box& box : state->boxes) {
    RECT place = box.place;
    OffsetRect(&place, 0, -state->top);
    if (place.bottom < 0 || place.top > client.bottom) continue;
    SelectObject(dc, box.heading ? state->headingFont : state->font);
    SetTextColor(dc, box.link >= 0 ? kLinkColour
                                   : GetSysColor(COLOR_WINDOWTEXT));
    TextOutA(dc, place.left, place.top, box.text.c_str(),
             static_cast<int>(box.text.size()));
    if (box.link >= 0) {
      HPEN pen = CreatePen(PS_SOLID, 1, kLinkColour);
      const HGDIOBJ oldPen = SelectObject(dc, pen);
      MoveToEx(dc, place.left, place.bottom - 2, nullptr);
      LineTo(dc, place.right, place.bottom - 2);
      SelectObject(dc, oldPen);
      DeleteObject(pen);
      if (box.link == state->focus && GetFocus() == view) {
        InflateRect(&place, 1, 0);
        DrawFocusRect(dc, &place);
      }
    }
  }
  SelectObject(dc, old);
  EndPaint(view, &paint);
}

int LinkAt(const ViewState* state, int x, int y) {
  const POINT point = {x, y + state->top};
  for (const Box& box : state->boxes)
    if (box.link >= 0 && PtInRect(&box.place, point)) return box.link;
  return -1;
}

const Box* FirstBoxOf(const ViewState* state, int link) {
  for (const Box& box : state->boxes)
    if (box.link == link) return &box;
  return nullptr;
}

void Open(HWND view, const ViewState* state, int link) {
  if (link < 0 || link >= static_cast<int>(state->linkKeys.size())) return;
  SendMessageA(GetParent(view), HelpViewOpenLink,
               state->linkKeys[static_cast<std::size_t>(link)], 0);
}

// Tab and Shift+Tab: the next or previous link, scrolled into sight.
void MoveFocus(HWND view, ViewState* state, bool back) {
  const int count = static_cast<int>(state->linkKeys.size());
  if (count == 0) return;
  state->focus = back ? (state->focus <= 0 ? count - 1 : state->focus - 1)
                      : (state->focus + 1) % count;
  const Box* box = FirstBoxOf(state, state->focus);
  const int page = PageHeight(view);
  if (box != nullptr &&
      (box->place.top < state->top || box->place.bottom > state->top + page))
    state->top = box->place.top - page / 3;
  ScrollTo(view, state, state->top);
}

void OnKey(HWND view, ViewState* state, WPARAM key) {
  const int page = PageHeight(view);
  const int line = 16;
  switch (key) {
    case VK_TAB:
      MoveFocus(view, state, GetKeyState(VK_SHIFT) < 0);
      break;
    case VK_RETURN:
      Open(view, state, state->focus);
      break;
    case VK_ESCAPE:
      SendMessageA(GetParent(view), HelpViewKey, 0, 0);
      break;
    case VK_BACK:
      SendMessageA(GetParent(view), HelpViewKey, 1, 0);
      break;
    case VK_UP: ScrollTo(view, state, state->top - line); break;
    case VK_DOWN: ScrollTo(view, state, state->top + line); break;
    case VK_PRIOR: ScrollTo(view, state, state->top - page); break;
    case VK_NEXT: ScrollTo(view, state, state->top + page); break;
    case VK_HOME: ScrollTo(view, state, 0); break;
    case VK_END: ScrollTo(view, state, state->textHeight); break;
  }
}

void OnScroll(HWND view, ViewState* state, int code) {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_TRACKPOS;
  GetScrollInfo(view, SB_VERT, &info);
  const int page = PageHeight(view);
  switch (code) {
    case SB_LINEUP: ScrollTo(view, state, state->top - 16); break;
    case SB_LINEDOWN: ScrollTo(view, state, state->top + 16); break;
    case SB_PAGEUP: ScrollTo(view, state, state->top - page); break;
    case SB_PAGEDOWN: ScrollTo(view, state, state->top + page); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: ScrollTo(view, state, info.nTrackPos); break;
    case SB_TOP: ScrollTo(view, state, 0); break;
    case SB_BOTTOM: ScrollTo(view, state, state->textHeight); break;
  }
}

LRESULT CALLBACK HelpViewProc(HWND view, UINT message, WPARAM wParam,
                              LPARAM lParam) {
  ViewState* state = StateOf(view);
  switch (message) {
    case WM_CREATE: {
      auto* made = new ViewState;
      MakeFonts(made);
      SetWindowLongPtrA(view, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(made));
      return 0;
    }
    case WM_DESTROY:
      if (state != nullptr) {
        DeleteObject(state->font);
        DeleteObject(state->headingFont);
        delete state;
        SetWindowLongPtrA(view, GWLP_USERDATA, 0);
      }
      return 0;
    case WM_SIZE:
      if (state == nullptr) break;
      Layout(view, state);
      UpdateScrollBar(view, state);
      InvalidateRect(view, nullptr, TRUE);
      return 0;
    case WM_PAINT:
      if (state == nullptr) break;
      Paint(view, state);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_GETDLGCODE:
      return DLGC_WANTALLKEYS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      InvalidateRect(view, nullptr, TRUE);
      return 0;
    case WM_KEYDOWN:
      if (state != nullptr) OnKey(view, state, wParam);
      return 0;
    case WM_VSCROLL:
      if (state != nullptr) OnScroll(view, state, LOWORD(wParam));
      return 0;
    case WM_MOUSEWHEEL:
      if (state != nullptr)
        ScrollTo(view, state,
                 state->top - GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * 48);
      return 0;
    case WM_LBUTTONDOWN:
      SetFocus(view);
      return 0;
    case WM_LBUTTONUP:
      if (state != nullptr)
        Open(view, state, LinkAt(state, GET_X_LPARAM(lParam),
                                 GET_Y_LPARAM(lParam)));
      return 0;
    case WM_SETCURSOR:
      if (state != nullptr && LOWORD(lParam) == HTCLIENT) {
        POINT point;
        GetCursorPos(&point);
        ScreenToClient(view, &point);
        const bool onLink = LinkAt(state, point.x, point.y) >= 0;
        SetCursor(LoadCursorA(nullptr, onLink ? IDC_HAND : IDC_ARROW));
        return TRUE;
      }
      break;
  }
  return DefWindowProcA(view, message, wParam, lParam);
}

bool RegisterViewClass(HINSTANCE instance) {
  WNDCLASSA existing;
  if (GetClassInfoA(instance, kViewClass, &existing)) return true;
  WNDCLASSA viewClass{};
  viewClass.lpfnWndProc = HelpViewProc;
  viewClass.hInstance = instance;
  viewClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  viewClass.lpszClassName = kViewClass;
  return RegisterClassA(&viewClass) != 0;
}

}  // namespace

HWND CreateHelpView(HWND parent, int id) {
  const HINSTANCE instance = GetModuleHandleA(nullptr);
  if (!RegisterViewClass(instance)) return nullptr;
  return CreateWindowExA(WS_EX_CLIENTEDGE, kViewClass, "",
                         WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP, 0, 0,
                         0, 0, parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                         instance, nullptr);
}

void SetHelpViewBlocks(HWND view, const std::vector<HelpBlock>& blocks) {
  ViewState* state = StateOf(view);
  if (state == nullptr) return;
  state->blocks = blocks;
  state->focus = -1;
  state->top = 0;
  Layout(view, state);
  UpdateScrollBar(view, state);
  InvalidateRect(view, nullptr, TRUE);
}

bool HelpViewLinkRect(HWND view, int ordinal, RECT* rect) {
  const ViewState* state = StateOf(view);
  if (state == nullptr) return false;
  const Box* box = FirstBoxOf(state, ordinal);
  if (box == nullptr) return false;
  *rect = box->place;
  OffsetRect(rect, 0, -state->top);
  return true;
}
