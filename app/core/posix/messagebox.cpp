#include "core/messagebox.h"

#include <cstdio>

// Natively there is no box to show: the message goes to the error output
// and takes the answer of the style's default button, as a box's Enter.
int ShowPlatformMessageBox(HWND, const char* text, const char* caption,
                           UINT style) {
  std::fprintf(stderr, "%s: %s\n", caption, text);
  static constexpr int kButtons[][3] = {
      {IDOK, IDOK, IDOK},          {IDOK, IDCANCEL, IDCANCEL},
      {IDABORT, IDRETRY, IDIGNORE}, {IDYES, IDNO, IDCANCEL},
      {IDYES, IDNO, IDNO},         {IDRETRY, IDCANCEL, IDCANCEL}};
  const UINT type = style & MB_TYPEMASK;
  const UINT button = (style & MB_DEFMASK) >> 8;
  if (type >= sizeof kButtons / sizeof kButtons[0] || button > 2) return IDOK;
  return kButtons[type][button];
}
