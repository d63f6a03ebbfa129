// The CopyFiles page: copies every file with a progress bar; Exit stops
// before the next file.
#include <cstdio>

#include "install.h"
#include "pages.h"
#include "resource.h"
#include "setupmsg.h"

namespace {

// Posted to itself so that copying starts once the page is shown.
constexpr UINT kStartCopying = WM_APP + 1;

// State shared by the page procedure, the copy and the drawing. `cancelled` is handed to the copy
// by address, so a press of Exit handled during a progress report reaches the running copy;
// `copying` tells the Exit handler whether that copy will end the page.
struct CopyFilesData {
  int percent = 0;
  bool cancelled = false;
  bool copying = false;
  bool failed = false;
};


// The bar lies under the page's first text, in its left half.
RECT BarRect(HWND page) {
  RECT text;
  HWND control = GetDlgItem(page, IDC_COPY_TEXT);
  GetWindowRect(control, &text);
  // Treats the rectangle as two points, turning screen coordinates into the page's client
  // coordinates.
  MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&text), 2);
  // Top and bottom are in dialog units, so the bar's offset and height scale with the dialog's
  // font.
  RECT units = {0, 25, 0, 60};
  MapDialogRect(page, &units);
  return RECT{text.left, text.top + units.top,
              text.left + (text.right - text.left) / 2, text.top + units.bottom};
}

void DrawBar(HWND page, HDC dc, int percent) {
  RECT bar = BarRect(page);
  FrameRect(dc, &bar, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  RECT edge = bar;
  InflateRect(&edge, -1, -1);
  HPEN grey = CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
  HPEN white = static_cast<HPEN>(GetStockObject(WHITE_PEN));
  HGDIOBJ old = SelectObject(dc, grey);
  MoveToEx(dc, edge.left, edge.bottom - 1, nullptr);
  LineTo(dc, edge.left, edge.top);
  LineTo(dc, edge.right, edge.top);
  SelectObject(dc, white);
  MoveToEx(dc, edge.right - 1, edge.top + 1, nullptr);
  LineTo(dc, edge.right - 1, edge.bottom - 1);
  LineTo(dc, edge.left, edge.bottom - 1);
  // The grey pen must leave the DC before it is deleted; the stock pens and brushes are not
  // deleted at all.
  SelectObject(dc, old);
  DeleteObject(grey);
  InflateRect(&edge, -1, -1);
  // Repainting the inside also wipes the previous label, which is drawn with a transparent
  // background.
  FillRect(dc, &edge, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));

  RECT inner = bar;
  InflateRect(&inner, -4, -4);
  RECT done = inner;
  // Multiplies before dividing, since percent / 100 alone would be 0 below 100: at 50 percent an
  // inner width of 200 gives 50 * 200 / 100 = 100 pixels of red.
  done.right = inner.left + percent * (inner.right - inner.left) / 100;
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(dc, &done, red);
  DeleteObject(red);

  char label[8];
  std::snprintf(label, sizeof label, LoadText(IDS_PERCENT), percent);
  SetBkMode(dc, TRANSPARENT);
  RECT rest = inner;
  rest.left = done.right;
  // The same centred label is drawn twice, white clipped to the red part and black clipped to the
  // rest, so a digit crossing the edge changes colour there. SelectClipRgn copies the region, so
  // each one can be deleted after its text is drawn.
  HRGN clip = CreateRectRgnIndirect(&done);
  SelectClipRgn(dc, clip);
  SetTextColor(dc, RGB(255, 255, 255));
  DrawTextA(dc, label, -1, &inner, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  DeleteObject(clip);
  clip = CreateRectRgnIndirect(&rest);
  SelectClipRgn(dc, clip);
  SetTextColor(dc, RGB(0, 0, 0));
  DrawTextA(dc, label, -1, &inner, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  SelectClipRgn(dc, nullptr);
  DeleteObject(clip);
}

// Each step redraws the bar and lets the page answer Exit Setup.
void ReportPercent(void* context, int percent) {
  HWND page = static_cast<HWND>(context);
  CopyFilesData* data = PageData<CopyFilesData>(page);
  data->percent = percent;
  HDC dc = GetDC(page);
  DrawBar(page, dc, percent);
  ReleaseDC(page, dc);
  // The copy runs inside a message handler, so the dialog's own loop is stalled; without this loop
  // clicks and repaints would wait until the copy ended.
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (!IsDialogMessageA(page, &message)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
}

void CopyAll(HWND page, CopyFilesData* data) {
  CopyProgress progress;
  progress.Report = ReportPercent;
  progress.Context = page;
  // Set before the first report, which already handles messages: an Exit pressed there must only
  // raise the flag, not end the page under the copy.
  data->copying = true;
  ReportPercent(page, 0);
  const SetupResult result = CopyAllFiles(page, &progress, &data->cancelled);
  data->copying = false;
  if (result == SetupOk) {
    EndDialog(page, PageGoOn);
  } else if (result == SetupCancel || data->cancelled) {
    // Exit was pressed while the failed file's message was up.
    EndDialog(page, PageExit);
  } else {
    data->failed = true;  // the page waits for Exit Setup
  }
}

}  // namespace

INT_PTR CALLBACK COPYFILESDLGPROC(HWND page, UINT message, WPARAM wParam,
                                  LPARAM lParam) {
  PAGE_COMMON(page, message, wParam, lParam, false);
  CopyFilesData* data = PageData<CopyFilesData>(page);
  switch (message) {
    case WM_INITDIALOG:
      MakePageData<CopyFilesData>(page);
      PostMessageA(page, kStartCopying, 0, 0);
      return TRUE;
    case kStartCopying:
      if (!data->cancelled) CopyAll(page, data);
      else EndDialog(page, PageExit);
      return TRUE;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(page, &paint);
      // A paint can find no page data yet, and then shows 0 percent.
      DrawBar(page, dc, data != nullptr ? data->percent : 0);
      EndPaint(page, &paint);
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDCANCEL) {
        // While copying, the copy stops before its next file and ends the
        // page itself.
        data->cancelled = true;
        if (!data->copying) EndDialog(page, PageExit);
      }
      return TRUE;
    case WM_DESTROY:
      // EndDialog only marks the dialog for closing, so the data stays valid for the handler that
      // called it and is released here.
      FreePageData<CopyFilesData>(page);
      return FALSE;
    default:
      return FALSE;
  }
}
