#!/usr/bin/env python3
"""Writes the drive-space marks, bitmap 203 of the program's resources.

Two images side by side, each CELL_W x CELL_H pixels, 16 colours:
  image 0  a drive that lacks space: a red no-entry disc with a silver bar
  image 1  a drive where everything fits: a green tick

The background is palette entry BACKGROUND. The program replaces the colour
of that entry (the one the bottom-left pixel uses) by the window colour when
it loads the marks, so no other pixel may use it.

Usage: tools/make_space_marks.py [output.bmp]
(default app/resources/spacemrk.bmp beside this script's parent)
"""
import math
import os
import sys

from bmp4 import bmp4_bytes

CELL_W, CELL_H = 16, 15

# The sixteen standard colours; index = palette entry.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, DARK_RED, DARK_GREEN, SILVER, RED, GREEN = 0, 1, 2, 7, 9, 10
BACKGROUND = 15


def no_entry(x, y):
    """Image 0: a red disc outlined in dark red, a silver bar across it."""
    cx, cy = (CELL_W - 1) / 2, (CELL_H - 1) / 2
    r = math.hypot(x - cx, y - cy)
    if r > 7.0:
        return BACKGROUND
    if r > 5.9:
        return DARK_RED
    if abs(y - cy) <= 1.0 and abs(x - cx) <= 4.0:
        return SILVER
    return RED


def distance_to_segment(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    along = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)
    t = max(0.0, min(1.0, along))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def tick(x, y):
    """Image 1: a green tick outlined in dark green."""
    strokes = [(2.5, 7.5, 6.0, 11.0), (6.0, 11.0, 13.0, 2.5)]
    d = min(distance_to_segment(x, y, *s) for s in strokes)
    if d <= 1.3:
        return GREEN
    if d <= 2.1:
        return DARK_GREEN
    return BACKGROUND


def pixels():
    """Rows top to bottom, each a list of palette indices."""
    images = [no_entry, tick]
    rows = []
    for y in range(CELL_H):
        row = []
        for draw in images:
            row.extend(draw(x, y) for x in range(CELL_W))
        rows.append(row)
    return rows


def bmp_bytes(rows):
    return bmp4_bytes(rows, PALETTE)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default = os.path.join(here, "..", "app", "resources", "spacemrk.bmp")
    out = sys.argv[1] if len(sys.argv) > 1 else default
    rows = pixels()
    # Both images must leave the bottom-left pixel to the background, and
    # the two must differ, or the marks tell nothing.
    assert rows[-1][0] == BACKGROUND
    assert [r[:CELL_W] for r in rows] != [r[CELL_W:] for r in rows]
    with open(out, "wb") as f:
        f.write(bmp_bytes(rows))


if __name__ == "__main__":
    main()
