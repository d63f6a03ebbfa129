#!/usr/bin/env python3
"""Writes the frame's artwork into app/resources:

  dyadex.ico   icon 101, the program: two trees side by side, an arrow
               each way between them
  dyatask.ico  icon 102, a task: one folder over another
  dyatask.cur  cursor 101 of the task windows: a pointer, hot spot at its tip
  banner.bmp   bitmap 204, the about box's 600 x 100 banner: the name in
               block letters over a blue band, a tree pair at each side

Everything is drawn here from shapes; no outside image is used.
Usage: tools/make_frame_art.py [output-dir]
"""
import os
import struct
import sys

# Colours (r, g, b).
NAVY, BLUE, SKY = (0, 0, 128), (0, 64, 192), (96, 160, 240)
GREEN, DARK_GREEN = (0, 160, 64), (0, 96, 32)
YELLOW, OCHRE = (255, 224, 64), (176, 128, 0)
WHITE, BLACK, SILVER = (255, 255, 255), (0, 0, 0), (192, 192, 192)


def bmp_rows_32(pixels, size):
    """Bottom-up BGRA rows of a size x size picture (None = transparent)."""
    out = bytearray()
    for y in range(size - 1, -1, -1):
        for x in range(size):
            p = pixels[y][x]
            if p is None:
                out += bytes((0, 0, 0, 0))
            else:
                out += bytes((p[2], p[1], p[0], 255))
    return bytes(out)


def and_mask(pixels, size):
    """Bottom-up 1-bit mask rows, padded to 32 bits: 1 = transparent."""
    out = bytearray()
    for y in range(size - 1, -1, -1):
        row = 0
        for x in range(size):
            row = (row << 1) | (1 if pixels[y][x] is None else 0)
        out += row.to_bytes(size // 8, "big")
        out += bytes((-(size // 8)) % 4)
    return bytes(out)


def icon_image(pixels, size):
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0,
                         0, 0, 0)
    return header + bmp_rows_32(pixels, size) + and_mask(pixels, size)


def icon_file(pixels, size, cursor=None):
    """An .ico, or with cursor=(x, y) a .cur with that hot spot."""
    image = icon_image(pixels, size)
    kind = 2 if cursor else 1
    a, b = cursor if cursor else (1, 32)
    return (struct.pack("<HHH", 0, kind, 1) +
            struct.pack("<BBBBHHII", size, size, 0, 0, a, b, len(image), 22) +
            image)


def canvas(size):
    return [[None] * size for _ in range(size)]


def rect(px, x0, y0, x1, y1, colour):
    for y in range(max(y0, 0), min(y1, len(px))):
        for x in range(max(x0, 0), min(x1, len(px[0]))):
            px[y][x] = colour


def outline(px, x0, y0, x1, y1, colour):
    rect(px, x0, y0, x1, y0 + 1, colour)
    rect(px, x0, y1 - 1, x1, y1, colour)
    rect(px, x0, y0, x0 + 1, y1, colour)
    rect(px, x1 - 1, y0, x1, y1, colour)


def tree(px, x, y, colour, dark):
    """A small directory tree: a root box and two leaves under it."""
    rect(px, x, y, x + 8, y + 5, colour)
    outline(px, x, y, x + 8, y + 5, dark)
    rect(px, x + 2, y + 5, x + 3, y + 19, dark)
    for leaf_y in (y + 10, y + 17):
        rect(px, x + 2, leaf_y, x + 6, leaf_y + 1, dark)
        rect(px, x + 6, leaf_y - 2, x + 12, leaf_y + 3, colour)
        outline(px, x + 6, leaf_y - 2, x + 12, leaf_y + 3, dark)


def arrow(px, x0, x1, y, colour, rightwards):
    rect(px, x0, y, x1, y + 1, colour)
    tip = x1 - 1 if rightwards else x0
    step = -1 if rightwards else 1
    for i in range(1, 3):
        rect(px, tip + step * i, y - i, tip + step * i + 1, y + i + 1, colour)


def program_icon():
    px = canvas(32)
    tree(px, 1, 5, SKY, NAVY)
    tree(px, 18, 5, GREEN, DARK_GREEN)
    arrow(px, 12, 19, 9, BLACK, True)
    arrow(px, 12, 19, 25, BLACK, False)
    return px


def folder(px, x, y, w, h, colour, dark):
    rect(px, x, y, x + w // 2, y + 3, colour)
    outline(px, x, y, x + w // 2, y + 3, dark)
    rect(px, x, y + 2, x + w, y + h, colour)
    outline(px, x, y + 2, x + w, y + h, dark)


def task_icon():
    px = canvas(32)
    folder(px, 2, 3, 22, 14, YELLOW, OCHRE)
    folder(px, 8, 15, 22, 14, SKY, NAVY)
    return px


def pointer_cursor():
    px = canvas(32)
    # An arrow head pointing up and left, outlined in black, and its tail.
    for y in range(16):
        for x in range(y + 1):
            edge = x == 0 or x == y or y == 15
            px[y][x] = BLACK if edge else WHITE
    for y in range(12, 22):
        for x in range(y - 9, y - 5):
            if x < 32:
                px[y][x] = WHITE
        px[y][y - 10] = BLACK
        if y - 5 < 32:
            px[y][y - 5] = BLACK
    rect(px, 11, 21, 17, 22, BLACK)
    return px


# Block letters, five wide and seven high.
LETTERS = {
    "D": ["1110.", "1..1.", "1...1", "1...1", "1...1", "1..1.", "1110."],
    "Y": ["1...1", "1...1", ".1.1.", "..1..", "..1..", "..1..", "..1.."],
    "A": [".111.", "1...1", "1...1", "11111", "1...1", "1...1", "1...1"],
    "E": ["11111", "1....", "1....", "1111.", "1....", "1....", "11111"],
    "X": ["1...1", "1...1", ".1.1.", "..1..", ".1.1.", "1...1", "1...1"],
}


def banner():
    width, height = 600, 100
    px = [[None] * width for _ in range(height)]
    for y in range(height):
        # A band that darkens towards its edges.
        shade = abs(y - height / 2) / (height / 2)
        colour = (int(0 + 40 * (1 - shade)), int(40 + 80 * (1 - shade)),
                  int(128 + 100 * (1 - shade)))
        for x in range(width):
            px[y][x] = colour
    scale, gap = 8, 2
    word = "DYADEX"
    text_w = len(word) * (5 + gap) * scale - gap * scale
    x = (width - text_w) // 2
    y = (height - 7 * scale) // 2
    for letter in word:
        for row, line in enumerate(LETTERS[letter]):
            for col, bit in enumerate(line):
                if bit == "1":
                    rect(px, x + col * scale + 2, y + row * scale + 2,
                         x + (col + 1) * scale + 2, y + (row + 1) * scale + 2,
                         NAVY)
                    rect(px, x + col * scale, y + row * scale,
                         x + (col + 1) * scale, y + (row + 1) * scale, WHITE)
        x += (5 + gap) * scale
    for left in (20, 520):
        pair = canvas(32)
        tree(pair, 1, 5, SKY, NAVY)
        tree(pair, 18, 5, GREEN, DARK_GREEN)
        arrow(pair, 12, 19, 9, WHITE, True)
        arrow(pair, 12, 19, 25, WHITE, False)
        for yy in range(32):
            for xx in range(32):
                p = pair[yy][xx]
                if p is not None:
                    rect(px, left + xx * 2, 18 + yy * 2, left + xx * 2 + 2,
                         18 + yy * 2 + 2, p)
    return px, width, height


def bmp_file_8bit(px, width, height):
    """An 8-bit bitmap: the palette is the picture's own colours."""
    colours = sorted({p for row in px for p in row})
    assert len(colours) <= 256
    index = {c: i for i, c in enumerate(colours)}
    palette = b"".join(bytes((c[2], c[1], c[0], 0)) for c in colours)
    palette += bytes(4 * (256 - len(colours)))
    stride = (width + 3) & ~3
    rows = bytearray()
    for y in range(height - 1, -1, -1):
        rows += bytes(index[p] for p in px[y]) + bytes(stride - width)
    offset = 14 + 40 + len(palette)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(rows),
                       2835, 2835, 256, 0)
    head = struct.pack("<2sIHHI", b"BM", offset + len(rows), 0, 0, offset)
    return head + info + palette + bytes(rows)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        here, "..", "app", "resources")
    files = {
        "dyadex.ico": icon_file(program_icon(), 32),
        "dyatask.ico": icon_file(task_icon(), 32),
        "dyatask.cur": icon_file(pointer_cursor(), 32, cursor=(0, 0)),
        "banner.bmp": bmp_file_8bit(*banner()),
    }
    for name, data in files.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
