/*
 * Turns record facts into text and puts text into dialog controls. ShowInfoPath builds and
 * shortens a path, then hands it to SetInfoText, which leaves a control alone if it already shows
 * that text.
 */
#include "shell/infotexts.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "resources/resource.h"
#include "services/datetime.h"
#include "services/messages.h"
#include "services/paths.h"

namespace {

// These equal the Windows file attribute bits.
constexpr std::uint8_t kArchive = 32;
constexpr std::uint8_t kReadOnly = 1;
constexpr std::uint8_t kHidden = 2;
constexpr std::uint8_t kSystem = 4;

}  // namespace

std::string AttributeText(std::uint8_t attr) {
  // The table's order is the order of the words: attr 33 (32 + 1) gives the archive text, then the
  // read-only text.
  const struct {
    std::uint8_t Bit;
    int Text;
  } words[] = {{kArchive, IDS_ATTR_ARCHIVE},
               {kReadOnly, IDS_ATTR_READ_ONLY},
               {kHidden, IDS_ATTR_HIDDEN},
               {kSystem, IDS_ATTR_SYSTEM}};
  std::string text;
  for (const auto& word : words)
    if ((attr & word.Bit) != 0) text += LoadText(word.Text);
  return text;
}

std::string InfoDateText(int format, PackedDateTime time) {
  DateRecord date;
  TimeRecord clock;
  UnpackDate(time, &date);
  UnpackTime(time, &clock);
  char text[128];
  // The string-table format must take these six values in this order and with these types; a
  // longer result is cut at 127 characters.
  std::snprintf(text, sizeof text, LoadText(format), date.Day,
                MonthName(date.Month), date.Year, clock.Hours,
                clock.Minutes, clock.Seconds);
  return text;
}

void ShowInfoPath(HWND dialog, HDC dc, int id, const char* dir,
                  const char* below, const char* name) {
  char path[MAX_PATH];
  // A path that does not fit is shown empty rather than cut.
  if (!JoinPath(path, sizeof path, dir, below, name)) path[0] = '\0';
  HWND control = GetDlgItem(dialog, id);
  // Without a DC the path cannot be measured and is set at full length.
  if (control != nullptr && dc != nullptr) {
    RECT box;
    GetClientRect(control, &box);
    // Measuring needs the control's own font, since another font would give other widths.
    HGDIOBJ old = SelectObject(
        dc, reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0)));
    ShortenPath(dc, box.right - box.left, path);
    SelectObject(dc, old);
  }
  SetInfoText(dialog, id, path);
}

void SetInfoText(HWND dialog, int id, const char* text) {
  HWND control = GetDlgItem(dialog, id);
  if (control == nullptr) return;
  const int length = GetWindowTextLengthA(control);
  // One extra byte holds the terminator, so an empty control reads as an empty string.
  std::vector<char> shown(static_cast<std::size_t>(length) + 1);
  GetWindowTextA(control, shown.data(), length + 1);
  if (std::strcmp(shown.data(), text) != 0) SetWindowTextA(control, text);
}
