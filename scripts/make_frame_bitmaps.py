#!/usr/bin/env python3
"""Writes the main window's small bitmaps under resources/Bitmap: the object types' toolbar
images (16 by 15) and the status panes' images (16 by 15), 24-bit BMP files whose top-left
pixel is the mask colour. A developer's tool: the files are kept in the repository."""
import os
import struct
import sys

W, H = 16, 15
MASK = (192, 192, 192)


def write_bmp(path, pixels):
    row = (W * 3 + 3) & ~3
    data = bytearray()
    for y in range(H - 1, -1, -1):
        line = bytearray()
        for x in range(W):
            r, g, b = pixels[y][x]
            line += bytes((b, g, r))
        line += b"\0" * (row - len(line))
        data += line
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as out:
        out.write(header + info + data)


def canvas():
    return [[MASK for _ in range(W)] for _ in range(H)]


def box(p, x0, y0, x1, y1, colour):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            p[y][x] = colour


def frame(p, x0, y0, x1, y1, colour):
    for x in range(x0, x1 + 1):
        p[y0][x] = p[y1][x] = colour
    for y in range(y0, y1 + 1):
        p[y][x0] = p[y][x1] = colour


def letter_tile(colour, glyph):
    """A coloured tile with a 3x5 glyph in white."""
    p = canvas()
    box(p, 1, 1, 14, 13, colour)
    frame(p, 1, 1, 14, 13, (0, 0, 0))
    for gy, line in enumerate(glyph):
        for gx, c in enumerate(line):
            if c == "#":
                box(p, 5 + gx * 2, 3 + gy * 2, 6 + gx * 2, 4 + gy * 2, (255, 255, 255))
    return p


GLYPHS = {
    "C": ["###", "#..", "#..", "#..", "###"], "S": ["###", "#..", "###", "..#", "###"],
    "M": ["#.#", "###", "#.#", "#.#", "#.#"], "O": ["###", "#.#", "#.#", "#.#", "###"],
    "R": ["##.", "#.#", "##.", "#.#", "#.#"], "P": ["##.", "#.#", "##.", "#..", "#.."],
    "V": ["#.#", "#.#", "#.#", "#.#", ".#."], "L": ["#..", "#..", "#..", "#..", "###"],
    "K": ["#.#", "##.", "#..", "##.", "#.#"], "A": [".#.", "#.#", "###", "#.#", "#.#"],
    "T": ["###", ".#.", ".#.", ".#.", ".#."],
}

TYPES = {
    "bit_cli.bmp": ((40, 110, 200), "C"), "bit_soi.bmp": ((140, 90, 40), "S"),
    "bit_man.bmp": ((40, 150, 60), "M"), "bit_ope.bmp": ((200, 120, 20), "O"),
    "bit_rsd.bmp": ((170, 150, 60), "R"), "bit_pro.bmp": ((110, 110, 110), "P"),
    "bit_veg.bmp": ((20, 130, 20), "V"), "bit_lim.bmp": ((160, 40, 40), "L"),
    "bit_coe.bmp": ((90, 60, 150), "K"),
}


def database(body, lock):
    p = canvas()
    box(p, 3, 3, 12, 12, body)
    box(p, 4, 2, 11, 2, body)
    box(p, 4, 13, 11, 13, body)
    for x in range(3, 13):
        p[5][x] = p[8][x] = (255, 255, 255)
    frame(p, 3, 3, 12, 12, (0, 0, 0))
    if lock:
        box(p, 10, 9, 15, 14, (220, 40, 40))
        frame(p, 10, 9, 15, 14, (0, 0, 0))
    return p


def main(folder):
    os.makedirs(folder, exist_ok=True)
    for name, (colour, glyph) in TYPES.items():
        write_bmp(os.path.join(folder, name), letter_tile(colour, GLYPHS[glyph]))
    # The toolbar's own image of an object type's button, until the type's bitmap replaces it.
    generic = canvas()
    box(generic, 2, 2, 13, 12, (230, 230, 230))
    frame(generic, 2, 2, 13, 12, (80, 80, 80))
    box(generic, 5, 5, 10, 9, (90, 120, 160))
    write_bmp(os.path.join(folder, "toolbar_object.bmp"), generic)
    empty = canvas()
    frame(empty, 3, 2, 12, 13, (128, 128, 128))
    write_bmp(os.path.join(folder, "6520.bmp"), empty)
    write_bmp(os.path.join(folder, "6521.bmp"), database((60, 90, 200), True))
    write_bmp(os.path.join(folder, "6522.bmp"), database((60, 90, 200), False))
    write_bmp(os.path.join(folder, "6523.bmp"), database((40, 150, 60), True))
    write_bmp(os.path.join(folder, "6524.bmp"), database((40, 150, 60), False))
    write_bmp(os.path.join(folder, "6526.bmp"), letter_tile((200, 160, 20), GLYPHS["A"]))
    write_bmp(os.path.join(folder, "6528.bmp"), letter_tile((60, 140, 180), GLYPHS["T"]))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "resources", "Bitmap"))
