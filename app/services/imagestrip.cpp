#include "services/imagestrip.h"

#include <cstddef>
#include <vector>

namespace {

// Colour-table entry of pixel (x, yFromTop) of a 4- or 8-bit DIB, or -1.
int PaletteEntryAt(const BITMAPINFOHEADER& header, const BYTE* bits, int x,
                   int yFromTop) {
  const int width = header.biWidth;
  const int height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
  if (x < 0 || x >= width || yFromTop < 0 || yFromTop >= height) return -1;
  const int stride = ((width * header.biBitCount + 31) / 32) * 4;
  const int line = header.biHeight < 0 ? yFromTop : height - 1 - yFromTop;
  const BYTE* row = bits + static_cast<std::size_t>(line) * stride;
  if (header.biBitCount == 8) return row[x];
  const BYTE pair = row[x / 2];
  return (x % 2 == 0) ? (pair >> 4) : (pair & 0x0F);
}

void SetEntry(RGBQUAD* colours, int count, int entry, COLORREF colour) {
  if (entry < 0 || entry >= count) return;
  colours[entry].rgbRed = GetRValue(colour);
  colours[entry].rgbGreen = GetGValue(colour);
  colours[entry].rgbBlue = GetBValue(colour);
}

// The resource copied out (its memory is read-only), key colours set, made
// into a bitmap for the screen. nullptr when it is missing or unusable.
HBITMAP MakeStripBitmap(int bitmapNumber, COLORREF background, int rows,
                        int* width, int* height) {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  HRSRC found = FindResourceA(instance, MAKEINTRESOURCEA(bitmapNumber),
                              RT_BITMAP);
  if (found == nullptr) return nullptr;
  const DWORD size = SizeofResource(instance, found);
  HGLOBAL loaded = LoadResource(instance, found);
  const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
  if (data == nullptr || size < sizeof(BITMAPINFOHEADER)) return nullptr;
  std::vector<BYTE> copy(static_cast<const BYTE*>(data),
                         static_cast<const BYTE*>(data) + size);
  auto* info = reinterpret_cast<BITMAPINFO*>(copy.data());
  const BITMAPINFOHEADER& header = info->bmiHeader;
  if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biCompression != BI_RGB ||
      (header.biBitCount != 4 && header.biBitCount != 8) || header.biWidth <= 0 ||
      header.biHeight == 0) {
    return nullptr;
  }
  const int entries =
      header.biClrUsed != 0 ? static_cast<int>(header.biClrUsed)
                            : 1 << header.biBitCount;
  const std::size_t bitsOffset = header.biSize + entries * sizeof(RGBQUAD);
  const int absHeight = header.biHeight < 0 ? -header.biHeight : header.biHeight;
  const std::size_t stride = ((header.biWidth * header.biBitCount + 31) / 32) * 4;
  if (bitsOffset + stride * absHeight > copy.size()) return nullptr;
  BYTE* bits = copy.data() + bitsOffset;
  auto* colours = reinterpret_cast<RGBQUAD*>(copy.data() + header.biSize);

  // Read both keys before changing either: they may share an entry.
  const int backEntry = PaletteEntryAt(header, bits, 0, absHeight - 1);
  const int highlightEntry =
      rows > 1 ? PaletteEntryAt(header, bits, 3, absHeight / rows - 1) : -1;
  SetEntry(colours, entries, backEntry, background);
  SetEntry(colours, entries, highlightEntry, GetSysColor(COLOR_HIGHLIGHT));

  HDC screen = GetDC(nullptr);
  if (screen == nullptr) return nullptr;
  HBITMAP bitmap =
      CreateDIBitmap(screen, &info->bmiHeader, CBM_INIT, bits, info,
                     DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  *width = header.biWidth;
  *height = absHeight;
  return bitmap;
}

}  // namespace

int LoadImageStrip(ImageStrip* strip, COLORREF background, int bitmapNumber,
                   int rows, int columns) {
  if (rows < 1 || columns < 1) return 0;
  if (strip->Dc == nullptr) {
    HDC screen = GetDC(nullptr);
    strip->Dc = screen != nullptr ? CreateCompatibleDC(screen) : nullptr;
    if (screen != nullptr) ReleaseDC(nullptr, screen);
    if (strip->Dc == nullptr) return 0;
    strip->OldBitmap = nullptr;
  }
  int width = 0;
  int height = 0;
  HBITMAP bitmap =
      MakeStripBitmap(bitmapNumber, background, rows, &width, &height);
  if (bitmap == nullptr) return 0;
  HGDIOBJ previous = SelectObject(strip->Dc, bitmap);
  if (previous == nullptr || previous == HGDI_ERROR) {
    DeleteObject(bitmap);
    return 0;
  }
  if (strip->OldBitmap == nullptr) {
    strip->OldBitmap = previous;  // the context's own
  } else if (previous == strip->Bitmap) {
    DeleteObject(previous);  // the strip's earlier colours
  }
  strip->BitmapNumber = bitmapNumber;
  strip->Rows = rows;
  strip->Columns = columns;
  strip->Bitmap = bitmap;
  strip->CellHeight = height / rows;
  strip->CellWidth = width / columns;
  return 1;
}

void FreeImageStrip(ImageStrip* strip) {
  if (strip->Dc != nullptr) {
    if (strip->OldBitmap != nullptr) SelectObject(strip->Dc, strip->OldBitmap);
    DeleteDC(strip->Dc);
  }
  if (strip->Bitmap != nullptr) DeleteObject(strip->Bitmap);
  *strip = {};
}

bool DrawStripImage(const ImageStrip* strip, HDC dc, int x, int y, int column,
                    int row) {
  if (strip->Dc == nullptr || strip->Bitmap == nullptr) return false;
  if (column < 0 || column >= strip->Columns || row < 0 || row >= strip->Rows) {
    return false;
  }
  return BitBlt(dc, x, y, strip->CellWidth, strip->CellHeight, strip->Dc,
                column * strip->CellWidth, row * strip->CellHeight,
                SRCCOPY) != FALSE;
}
