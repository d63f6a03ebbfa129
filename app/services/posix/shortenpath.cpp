// A console has no device context: there is no width to fit a path to.
#include "services/paths.h"

void ShortenPath(HDC, int, char*) {}
