#!/usr/bin/env python3
"""Writes the tab icons of the edit task dialog, bitmap 206.

Five 16 x 16 images side by side, one per page, 16 colours, in two rows:
row 0 on the highlight key colour (the current tab), row 1 on the window key
colour (the other tabs). The program replaces the colour of the palette
entry under the bottom-left pixel by the tabs' face colour, and that under
the pixel at x = 3 on the lowest line of row 0 by the highlight colour, so
no picture may use either entry or cover those pixels.
  0  two folders, one behind the other     name and base directories
  1  a page with a green plus              include masks
  2  a page with a red minus               exclude masks
  3  a clock                               date and time window
  4  a ticked check box                    other options

Usage: tools/make_tab_icons.py [output.bmp]
(default app/resources/tabicons.bmp beside this script's parent)
"""
import math
import os
import sys

from bmp4 import bmp4_bytes
from make_list_images import (PALETTE, BLACK, DARK_GREEN, DARK_RED, GREEN,
                              GREY, OLIVE, RED, SILVER, YELLOW, KEYS,
                              HIGHLIGHT_KEY, WINDOW_KEY)

WHITE_INK = 14  # cyan entry, redrawn as the page's paper
CELL = 16
PALETTE = list(PALETTE)
PALETTE[WHITE_INK] = (255, 255, 240)


def folder_at(ox, oy):
    def draw(x, y):
        x, y = x - ox, y - oy
        if 0 <= x <= 10 and 3 <= y <= 10:
            edge = x in (0, 10) or y in (3, 10)
            return BLACK if edge else YELLOW
        if 0 <= x <= 4 and 1 <= y < 3:
            return BLACK if x in (0, 4) or y == 1 else YELLOW
        return None
    return draw


def folders(x, y):
    front = folder_at(4, 5)(x, y)
    if front is not None:
        return front
    back = folder_at(1, 1)(x, y)
    return OLIVE if back == YELLOW else back


def page(x, y):
    if 2 <= x <= 11 and 1 <= y <= 14:
        return BLACK if x in (2, 11) or y in (1, 14) else WHITE_INK
    return None


def page_with(sign_colour, outline, vertical):
    def draw(x, y):
        cx, cy = 11, 11
        across = abs(y - cy) <= 1 and abs(x - cx) <= 4
        down = vertical and abs(x - cx) <= 1 and abs(y - cy) <= 4
        if across or down:
            return sign_colour
        near = (abs(y - cy) <= 2 and abs(x - cx) <= 5) or (
            vertical and abs(x - cx) <= 2 and abs(y - cy) <= 5)
        if near:
            return outline
        colour = page(x, y)
        if colour == WHITE_INK and y in (4, 6, 8) and 4 <= x <= 9:
            return GREY
        return colour
    return draw


def clock(x, y):
    c = 7.5
    r = math.hypot(x - c, y - c)
    if r > 7.2:
        return None
    if r > 6.0:
        return BLACK
    # Hands at ten past two: hour towards 2, minute towards 12.
    if abs(x - 7.5) <= 0.6 and 2.5 <= y <= 7.9:
        return BLACK
    if 7.5 <= x <= 11.0 and abs((y - 7.5) + (x - 7.5) * 0.6) <= 0.7:
        return DARK_RED
    return WHITE_INK


def check_box(x, y):
    if 1 <= x <= 13 and 2 <= y <= 14:
        if x in (1, 13) or y in (2, 14):
            return BLACK
        strokes = [(3.5, 8.0, 6.5, 11.5), (6.5, 11.5, 12.0, 4.0)]
        for ax, ay, bx, by in strokes:
            dx, dy = bx - ax, by - ay
            t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) /
                             (dx * dx + dy * dy)))
            if math.hypot(x - (ax + t * dx), y - (ay + t * dy)) <= 1.0:
                return GREEN if t > 0.05 else DARK_GREEN
        return WHITE_INK
    return None


ICONS = [folders, page_with(GREEN, DARK_GREEN, True),
         page_with(RED, DARK_RED, False), clock, check_box]


def pixels():
    rows = []
    for key in KEYS:
        for y in range(CELL):
            row = []
            for draw in ICONS:
                for x in range(CELL):
                    colour = draw(x, y)
                    assert colour not in KEYS
                    row.append(key if colour is None else colour)
            rows.append(row)
    assert rows[-1][0] == WINDOW_KEY
    assert rows[CELL - 1][3] == HIGHLIGHT_KEY
    assert (len(rows[0]), len(rows)) == (80, 32)
    return rows


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default = os.path.join(here, "..", "app", "resources", "tabicons.bmp")
    out = sys.argv[1] if len(sys.argv) > 1 else default
    with open(out, "wb") as f:
        f.write(bmp4_bytes(pixels(), PALETTE))


if __name__ == "__main__":
    main()
