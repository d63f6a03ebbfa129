#!/usr/bin/env python3
"""Writes the image strips of the task windows' lists, bitmaps 201 and 202.

Both are 16-colour bitmaps of two rows: row 0 holds every image on the
highlight key colour (the item with the focus), row 1 on the window key
colour (all other items). The program replaces the colour of the palette
entry under the bottom-left pixel by the window colour, and that under the
pixel at x = 3 on the lowest line of row 0 by the highlight colour, so no
picture may use either entry or cover those pixels.

dirimage.bmp (201), 16 x 13 cells, 16 columns: a folder cut by a diagonal
from its lower left to its upper right; the upper-left part shows tree 1's
state, the lower-right part tree 2's: green there, yellow to be created,
grey excluded, red cannot be created. Image n shows the pair of states that
DIR_IMAGE_TABLE maps to n.

fileimg.bmp (202), 18 x 14 cells, 6 columns: 0 green double arrow, 1 yellow
arrow left, 2 yellow arrow right, 3 grey double arrow, 4 yellow double arrow
crossed out by a red diagonal, 5 red square.

Usage: tools/make_list_images.py [output directory]
(default app/resources beside this script's parent)
"""
import os
import sys

from bmp4 import bmp4_bytes

PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, DARK_RED, DARK_GREEN, OLIVE = 0, 1, 2, 3
SILVER, GREY, RED, GREEN, YELLOW = 7, 8, 9, 10, 11
HIGHLIGHT_KEY, WINDOW_KEY = 4, 15
KEYS = (HIGHLIGHT_KEY, WINDOW_KEY)

# Folder fill of a state; its outline stays black.
STATE_COLOURS = [GREEN, YELLOW, SILVER, RED]

# Image of (state of tree 1, state of tree 2), as the program chooses it.
DIR_IMAGE_TABLE = [
    [0, 6, 2, 8],
    [7, 15, 4, 10],
    [3, 5, 1, 12],
    [9, 11, 13, 14],
]

DIR_W, DIR_H = 16, 13
FILE_W, FILE_H = 18, 14

# The folder: a tab on the upper left over a body.
BODY_L, BODY_T, BODY_R, BODY_B = 1, 3, 14, 11
TAB_L, TAB_R, TAB_T = 1, 6, 1


def folder(state1, state2):
    def draw(x, y):
        in_body = BODY_L <= x <= BODY_R and BODY_T <= y <= BODY_B
        in_tab = TAB_L <= x <= TAB_R and TAB_T <= y < BODY_T
        if not (in_body or in_tab):
            return None
        if in_tab:
            edge = x in (TAB_L, TAB_R) or y == TAB_T
            return BLACK if edge else STATE_COLOURS[state1]
        if x in (BODY_L, BODY_R) or y in (BODY_T, BODY_B):
            return BLACK
        # Upper-left of the diagonal from the body's lower left to its
        # upper right belongs to tree 1.
        across = (x - BODY_L) / (BODY_R - BODY_L)
        down = (y - BODY_T) / (BODY_B - BODY_T)
        return STATE_COLOURS[state1 if across + down < 1.0 else state2]
    return draw


def arrow(left, right, fill, outline):
    """A horizontal arrow with heads on the chosen ends, outlined."""
    mid = FILE_H / 2 - 0.5  # between the two middle rows
    head = 6

    def inside(x, y):
        if not (1 <= x <= FILE_W - 2 and 1 <= y <= FILE_H - 3):
            return False
        dy = abs(y - mid)
        if left and x < 1 + head and dy <= x - 0.5:
            return True
        if right and x > FILE_W - 2 - head and dy <= FILE_W - 1.5 - x:
            return True
        return dy <= 1.5

    def draw(x, y):
        if not inside(x, y):
            return None
        edge = not all(inside(x + dx, y + dy)
                       for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
        return outline if edge else fill
    return draw


def crossed(draw_arrow):
    def draw(x, y):
        # A red line from the cell's lower left to its upper right.
        line_y = (FILE_H - 3) - (x - 1) * (FILE_H - 5) / (FILE_W - 3)
        if 1 <= x <= FILE_W - 2 and abs(y - line_y) <= 0.8:
            return RED
        return draw_arrow(x, y)
    return draw


def square(x, y):
    if 4 <= x <= 13 and 2 <= y <= 11:
        return DARK_RED if x in (4, 13) or y in (2, 11) else RED
    return None


FILE_IMAGES = [
    arrow(True, True, GREEN, DARK_GREEN),
    arrow(True, False, YELLOW, OLIVE),
    arrow(False, True, YELLOW, OLIVE),
    arrow(True, True, SILVER, GREY),
    crossed(arrow(True, True, YELLOW, OLIVE)),
    square,
]


def dir_images():
    states = {}
    for s1, row in enumerate(DIR_IMAGE_TABLE):
        for s2, image in enumerate(row):
            states[image] = (s1, s2)
    assert sorted(states) == list(range(16))
    return [folder(*states[n]) for n in range(16)]


def strip(images, cell_w, cell_h):
    """Rows top to bottom: the images on the highlight key, then again on
    the window key."""
    rows = []
    for key in KEYS:
        for y in range(cell_h):
            row = []
            for draw in images:
                for x in range(cell_w):
                    colour = draw(x, y)
                    assert colour not in KEYS
                    row.append(key if colour is None else colour)
            rows.append(row)
    # The pixels the program reads its key colours from.
    assert rows[-1][0] == WINDOW_KEY
    assert rows[cell_h - 1][3] == HIGHLIGHT_KEY
    return rows


def bmp_bytes(rows):
    return bmp4_bytes(rows, PALETTE)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default = os.path.join(here, "..", "app", "resources")
    out = sys.argv[1] if len(sys.argv) > 1 else default
    dirs = strip(dir_images(), DIR_W, DIR_H)
    files = strip(FILE_IMAGES, FILE_W, FILE_H)
    assert (len(dirs[0]), len(dirs)) == (256, 26)
    assert (len(files[0]), len(files)) == (108, 28)
    with open(os.path.join(out, "dirimage.bmp"), "wb") as f:
        f.write(bmp_bytes(dirs))
    with open(os.path.join(out, "fileimg.bmp"), "wb") as f:
        f.write(bmp_bytes(files))


if __name__ == "__main__":
    main()
