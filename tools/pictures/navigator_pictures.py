#!/usr/bin/env python3
"""Generates the navigator's own pictures (ovxPVue.EXE) into navigator/resources.

16-colour pictures in the standard VGA palette:
- ovxpvue.ico: the program's icon, a miniature desktop with its visible part framed, 32 x 32 and 16 x 16;
- toolbar_zoom1.bmp (80 x 20), toolbar_zoom2.bmp (40 x 10), toolbar_zoom4.bmp (20 x 5): the four toolbar
  images side by side on the button face (silver): zoom in, zoom out, feature 103 (a padlock), the window list.
  The smaller two are the large pictures reduced, so the toolbar keeps its apparent size under hardware zoom.

Usage: navigator_pictures.py [output folder]   (default: navigator/resources beside this tools folder)
"""
import os
import sys

from bmp_file import bitmap_file, icon_file
from monitor_pictures import PALETTE, Canvas, icon_image, BLACK, NAVY, TEAL, SILVER, GREY, RED, YELLOW, BLUE, CYAN, WHITE, \
    OLIVE

ART = {"K": BLACK, "W": WHITE, "S": SILVER, "G": GREY, "C": CYAN, "B": NAVY, "b": BLUE, "Y": YELLOW, "O": OLIVE,
       "R": RED, "T": TEAL}

MAGNIFIER = [
    "....................",
    "......KKKKK.........",
    "....KKCCCCCKK.......",
    "...KCCWCCCCCCK......",
    "...KCWCCCCCCCK......",
    "..KCCCCCCCCCCCK.....",
    "..KCCCCCCCCCCCK.....",
    "..KCCCCCCCCCCCK.....",
    "..KCCCCCCCCCCCK.....",
    "..KCCCCCCCCCCCK.....",
    "...KCCCCCCCCCK......",
    "...KCCCCCCCCCK......",
    "....KKCCCCCKKOO.....",
    "......KKKKK.OOOO....",
    ".............OOOO...",
    "..............OOOO..",
    "...............OOOO.",
    "................OOO.",
    "....................",
    "....................",
]

PADLOCK = [
    "....................",
    "....................",
    ".......KKKKKK.......",
    "......KGGGGGGK......",
    ".....KGK....KGK.....",
    ".....KGK....KGK.....",
    ".....KGK....KGK.....",
    ".....KGK....KGK.....",
    "...KKKKKKKKKKKKKK...",
    "...KYYYYYYYYYYYOK...",
    "...KYWWWWWWWWWWOK...",
    "...KYYYYYKKYYYYOK...",
    "...KYYYYKKKKYYYOK...",
    "...KYYYYYKKYYYYOK...",
    "...KYYYYYKKYYYYOK...",
    "...KYYYYYYYYYYYOK...",
    "...KOOOOOOOOOOOOK...",
    "...KKKKKKKKKKKKKK...",
    "....................",
    "....................",
]

WINDOWS = [
    "....................",
    ".KKKKKKKKKKKKK......",
    ".KBBBBBBBBBBBK......",
    ".KWWWWWWWWWWWK......",
    ".KWWWWWWWWWWWK......",
    ".KWWWKKKKKKKKKKKKK..",
    ".KWWWKBBBBBBBBBBBK..",
    ".KWWWKWWWWWWWWWWWK..",
    ".KWWWKWGGGGGGGWWWK..",
    ".KKKKKWWWWWWWWWWWK..",
    ".....KWGGGGGWWWWWK..",
    ".....KWWWWWWWWWWWK..",
    ".....KWGGGGGGGGWWK..",
    ".....KWWWWWWWWWWWK..",
    ".....KWGGGGWWWWWWK..",
    ".....KWWWWWWWWWWWK..",
    ".....KKKKKKKKKKKKK..",
    "....................",
    "....................",
    "....................",
]


def zoom_image(plus):
    c = Canvas(20, 20, SILVER)
    c.art(0, 0, MAGNIFIER, ART)
    c.fill(4, 7, 13, 9, BLACK)  # the minus
    if plus:
        c.fill(7, 4, 10, 12, BLACK)  # and the upright of the plus
        c.fill(8, 3, 9, 13, BLACK)
    return c


def art_image(lines):
    c = Canvas(20, 20, SILVER)
    c.art(0, 0, lines, ART)
    return c


def toolbar_strip():
    images = [zoom_image(True), zoom_image(False), art_image(PADLOCK), art_image(WINDOWS)]
    strip = Canvas(80, 20, SILVER)
    for i, image in enumerate(images):
        for y in range(20):
            for x in range(20):
                strip.dot(i * 20 + x, y, image.rows[y][x])
    return strip


def reduce(canvas, factor):
    """Each block of factor x factor pixels becomes its most frequent colour other than the button face, when that
    covers at least a quarter of the block; otherwise the face."""
    out = Canvas(canvas.width // factor, canvas.height // factor, SILVER)
    for y in range(out.height):
        for x in range(out.width):
            counts = {}
            for dy in range(factor):
                for dx in range(factor):
                    colour = canvas.rows[y * factor + dy][x * factor + dx]
                    if colour != SILVER:
                        counts[colour] = counts.get(colour, 0) + 1
            if counts:
                colour, count = max(counts.items(), key=lambda item: (item[1], -item[0]))
                if count * 4 >= factor * factor:
                    out.dot(x, y, colour)
    return out


def desktop_picture(c, size):
    """A desktop in miniature, two windows on it and the visible part framed in red."""
    edge = 1 if size == 16 else 2
    c.fill(edge, edge, size - edge, size - edge, TEAL)
    c.frame(edge - 1, edge - 1, size - edge + 1, size - edge + 1, BLACK)
    unit = size // 16
    c.fill(3 * unit, 3 * unit, 8 * unit, 7 * unit, WHITE)
    c.fill(3 * unit, 3 * unit, 8 * unit, 4 * unit, NAVY)
    c.fill(9 * unit, 8 * unit, 13 * unit, 12 * unit, SILVER)
    c.fill(9 * unit, 8 * unit, 13 * unit, 9 * unit, NAVY)
    c.frame(6 * unit, 5 * unit, 12 * unit, 11 * unit, RED)
    if size == 32:
        c.frame(6 * unit + 1, 5 * unit + 1, 12 * unit - 1, 11 * unit - 1, RED)


def icon(size):
    return icon_image(desktop_picture, size)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "navigator", "resources")
    os.makedirs(folder, exist_ok=True)
    strip = toolbar_strip()
    for name, canvas in (("toolbar_zoom1.bmp", strip), ("toolbar_zoom2.bmp", reduce(strip, 2)),
                         ("toolbar_zoom4.bmp", reduce(strip, 4))):
        with open(os.path.join(folder, name), "wb") as out:
            out.write(bitmap_file(canvas.rows, PALETTE, 4))
    with open(os.path.join(folder, "ovxpvue.ico"), "wb") as out:
        out.write(icon_file([icon(32), icon(16)]))


if __name__ == "__main__":
    main()
