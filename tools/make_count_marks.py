#!/usr/bin/env python3
"""Writes the marks of the file counts dialog, bitmap 205.

One row of five 18 x 14 images, 16 colours, the pictures of the file list
for the five kinds of outcome a file counter counts:
  0  a yellow double arrow                 copied or updated
  1  a grey square                         excluded
  2  a yellow double arrow crossed in red  excluded by user
  3  a red square                          errored
  4  a green double arrow                  up to date

The background is the palette entry under the bottom-left pixel, which the
program replaces by light grey when it loads the marks, so no picture may
use it.

Usage: tools/make_count_marks.py [output.bmp]
(default app/resources/countmrk.bmp beside this script's parent)
"""
import os
import sys

from bmp4 import bmp4_bytes
from make_list_images import (PALETTE, DARK_GREEN, GREEN, GREY, OLIVE, RED,
                              SILVER, YELLOW, WINDOW_KEY, FILE_W, FILE_H,
                              arrow, crossed, square)

BLACK = 0


def grey_square(x, y):
    """Like the red square of an error, in the greys of an excluded file."""
    colour = square(x, y)
    if colour is None:
        return None
    return GREY if colour != RED else SILVER


MARKS = [
    arrow(True, True, YELLOW, OLIVE),
    grey_square,
    crossed(arrow(True, True, YELLOW, OLIVE)),
    square,
    arrow(True, True, GREEN, DARK_GREEN),
]


def pixels():
    rows = []
    for y in range(FILE_H):
        row = []
        for draw in MARKS:
            for x in range(FILE_W):
                colour = draw(x, y)
                assert colour != WINDOW_KEY
                row.append(WINDOW_KEY if colour is None else colour)
        rows.append(row)
    assert rows[-1][0] == WINDOW_KEY
    assert (len(rows[0]), len(rows)) == (90, 14)
    return rows


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default = os.path.join(here, "..", "app", "resources", "countmrk.bmp")
    out = sys.argv[1] if len(sys.argv) > 1 else default
    with open(out, "wb") as f:
        f.write(bmp4_bytes(pixels(), PALETTE))


if __name__ == "__main__":
    main()
