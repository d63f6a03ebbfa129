// What the directory bar and the status bar draw alike: their grey, the
// one-pixel lines of their edges, and the sunken boxes of their texts.
#pragma once
#include <windows.h>

inline constexpr COLORREF kBarLightGrey = RGB(192, 192, 192);
inline constexpr COLORREF kBarDarkGrey = RGB(128, 128, 128);
inline constexpr COLORREF kBarWhite = RGB(255, 255, 255);

// A one-pixel line from (x1, y1) up to, not including, (x2, y2).
void DrawBarLine(HDC dc, COLORREF colour, int x1, int y1, int x2, int y2);

// Dark grey top and left edges, white bottom and right ones.
void DrawSunkenBox(HDC dc, const RECT& box);
