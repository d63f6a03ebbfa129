#!/usr/bin/env python3
"""Writes the directory bar's edit button, bitmaps 207 (up) and 208 (pressed).

Each is SIZE x SIZE pixels, 16 colours: a silver button with a sheet of paper
and a pen on it. The up image is raised (white top and left edges, dark grey
and black bottom and right edges); the pressed image is sunken (black and
dark grey top and left edges, white bottom and right) with the picture one
pixel right and down, as a pushed button looks.

Usage: tools/make_edit_button.py [up.bmp pressed.bmp]
(default app/resources/editup.bmp and editdn.bmp beside this script's parent)
"""
import math
import os
import sys

from bmp4 import bmp4_bytes

SIZE = 21

PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, DARK_YELLOW, NAVY, SILVER, GREY, YELLOW, WHITE = 0, 3, 4, 7, 8, 11, 15


def distance_to_segment(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    along = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)
    t = max(0.0, min(1.0, along))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def picture(x, y):
    """The sheet and pen on the button face, or None for the face colour."""
    # Pen: a yellow shaft from the upper right down to a black point that
    # rests on the sheet.
    tip, end = (10.0, 14.0), (16.5, 3.5)
    d = distance_to_segment(x, y, *tip, *end)
    near_tip = math.hypot(x - tip[0], y - tip[1]) <= 2.0
    if near_tip and d <= 0.9:
        return BLACK
    if not near_tip and d <= 1.0:
        return YELLOW
    if not near_tip and d <= 1.8:
        return BLACK
    # Sheet: white with a black outline, a folded top-right corner and lines.
    left, top, right, bottom = 3, 3, 11, 17
    if left <= x <= right and top <= y <= bottom:
        corner = (right - x) + (y - top)
        if corner < 3:
            return None
        if corner == 3 or x in (left, right) or y in (top, bottom):
            return BLACK
        if y % 2 == 1 and left + 2 <= x <= right - 2 and 5 <= y < bottom - 1:
            return NAVY
        return WHITE
    return None


def button(pressed):
    rows = []
    last = SIZE - 1
    shift = 1 if pressed else 0
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            if pressed:
                if x == 0 or y == 0:
                    colour = BLACK
                elif x == last or y == last:
                    colour = WHITE
                elif x == 1 or y == 1:
                    colour = GREY
                else:
                    colour = None
            else:
                if x == last or y == last:
                    colour = BLACK
                elif x == 0 or y == 0:
                    colour = WHITE
                elif x == last - 1 or y == last - 1:
                    colour = GREY
                else:
                    colour = None
            if colour is None:
                colour = picture(x - shift, y - shift)
            if colour is None:
                colour = SILVER
            row.append(colour)
        rows.append(row)
    return rows


def bmp_bytes(rows):
    return bmp4_bytes(rows, PALETTE)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    resources = os.path.join(here, "..", "app", "resources")
    if len(sys.argv) == 3:
        outs = sys.argv[1:]
    else:
        names = ("editup.bmp", "editdn.bmp")
        outs = [os.path.join(resources, n) for n in names]
    up, pressed = button(False), button(True)
    # The two states must look different at their edges, or a press shows
    # nothing.
    assert up[0][0] != pressed[0][0] and up != pressed
    for rows, out in zip((up, pressed), outs):
        with open(out, "wb") as f:
            f.write(bmp_bytes(rows))


if __name__ == "__main__":
    main()
