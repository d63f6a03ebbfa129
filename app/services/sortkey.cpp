#include "services/sortkey.h"

#include <windows.h>

#include <new>

bool MakeNameSortKey(const char* name, std::string* key) {
  // The locale, code page and case rule lstrcmpiA compares with, so that the
  // keys give its order.
  const LCID locale = GetThreadLocale();
  const DWORD flags = LCMAP_SORTKEY | NORM_IGNORECASE | LOCALE_USE_CP_ACP;
  try {
    char room[256];
    int length = LCMapStringA(locale, flags, name, -1, room, sizeof room);
    if (length > 0) {
      key->assign(room, static_cast<std::size_t>(length));
      return true;
    }
    length = LCMapStringA(locale, flags, name, -1, nullptr, 0);
    if (length <= 0) return false;
    key->resize(static_cast<std::size_t>(length));
    length = LCMapStringA(locale, flags, name, -1, key->data(), length);
    if (length <= 0) return false;
    key->resize(static_cast<std::size_t>(length));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}
