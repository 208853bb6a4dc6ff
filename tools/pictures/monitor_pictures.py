#!/usr/bin/env python3
"""Generates the pictures of M_MON.DLL, the Monitor page's resource module, into outside/resources/m_mon.

All are 16-colour pictures in the standard VGA palette:
- monitor.ico: the page's icon, a monitor, 32 x 32 and 16 x 16;
- tree_*.bmp: the tree's 16 x 16 images on white (the page masks them by white): root (a computer), manufacturer
  (a folder), model (a monitor), resolution (a screen with its corners marked), colour depth (three colour
  bars), zoom (a magnifier);
- radio_*.bmp: the transparent radio button's 13 x 13 pictures, pure blue where the page shows through;
- adjust_*.bmp: the timing panel's 20 x 20 arrow buttons, normal and disabled (the first pixel's colour is the
  background the button routine replaces by the button face);
- leave_customisation.bmp: the 24 x 24 picture of the button that leaves customisation mode (a return arrow).

Usage: monitor_pictures.py [output folder]   (default: outside/resources/m_mon beside this tools folder)
"""
import os
import sys

from bmp_file import bitmap_file, icon_file

PALETTE = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
           (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255), (255, 0, 255),
           (0, 255, 255), (255, 255, 255)]
BLACK, MAROON, GREEN, OLIVE, NAVY, PURPLE, TEAL, SILVER = range(8)
GREY, RED, LIME, YELLOW, BLUE, FUCHSIA, CYAN, WHITE = range(8, 16)


class Canvas:
    def __init__(self, width, height, background):
        self.width, self.height = width, height
        self.rows = [[background] * width for _ in range(height)]

    def dot(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.rows[y][x] = colour

    def fill(self, left, top, right, bottom, colour):
        """Fills the pixels left..right-1, top..bottom-1."""
        for y in range(top, bottom):
            for x in range(left, right):
                self.dot(x, y, colour)

    def frame(self, left, top, right, bottom, colour):
        self.fill(left, top, right, top + 1, colour)
        self.fill(left, bottom - 1, right, bottom, colour)
        self.fill(left, top, left + 1, bottom, colour)
        self.fill(right - 1, top, right, bottom, colour)

    def bevel(self, left, top, right, bottom, light, dark):
        """A raised one-pixel edge: light along the top and left, dark along the bottom and right."""
        self.fill(left, top, right, top + 1, light)
        self.fill(left, top, left + 1, bottom, light)
        self.fill(left, bottom - 1, right, bottom, dark)
        self.fill(right - 1, top, right, bottom, dark)

    def art(self, left, top, lines, colours):
        """Draws character art: each character maps to a colour; '.' leaves the pixel."""
        for y, line in enumerate(lines):
            for x, ch in enumerate(line):
                if ch != ".":
                    self.dot(left + x, top + y, colours[ch])


def monitor(c, left, top, width, height, stand=True):
    """A front view of a monitor in the box (left, top, width, height): bezel, teal screen with a highlight."""
    right, bottom = left + width, top + height
    screen_bottom = bottom - (4 if stand and height >= 24 else 3 if stand else 0)
    c.fill(left, top, right, screen_bottom, SILVER)
    c.bevel(left, top, right, screen_bottom, WHITE, GREY)
    c.frame(left - 1, top - 1, right + 1, screen_bottom + 1, BLACK)
    inset = 3 if width >= 24 else 2
    c.fill(left + inset, top + inset, right - inset, screen_bottom - inset - (1 if width >= 24 else 0), TEAL)
    c.frame(left + inset - 1, top + inset - 1, right - inset + 1, screen_bottom - inset + 1 - (1 if width >= 24 else 0),
            GREY)
    if width >= 24:  # the glare of a curved screen
        c.fill(left + inset + 2, top + inset + 2, left + inset + 7, top + inset + 3, CYAN)
        c.fill(left + inset + 2, top + inset + 2, left + inset + 3, top + inset + 6, CYAN)
        c.fill(right - 7, screen_bottom - 3, right - 5, screen_bottom - 2, LIME)  # power light
    else:
        c.dot(left + inset + 1, top + inset + 1, CYAN)
    if stand:
        middle = (left + right) // 2
        neck = 2 if width >= 24 else 1
        c.fill(middle - neck - 1, screen_bottom + 1, middle + neck + 1, bottom - 1, GREY)
        foot = width // 3
        c.fill(middle - foot, bottom - 1, middle + foot, bottom, BLACK)
        c.fill(middle - foot + 1, bottom - 2, middle + foot - 1, bottom - 1, GREY)


# --- Tree images (16 x 16, white background) ---

def tree_root():
    """A desktop computer: a monitor standing on the system unit."""
    c = Canvas(16, 16, WHITE)
    monitor(c, 3, 1, 10, 9, stand=False)
    c.fill(1, 11, 15, 15, SILVER)
    c.frame(0, 10, 16, 16, BLACK)
    c.bevel(1, 11, 15, 15, WHITE, GREY)
    c.fill(3, 13, 7, 14, GREY)   # the floppy slot
    c.dot(12, 13, LIME)           # power light
    c.fill(7, 10, 9, 11, GREY)    # the monitor's foot
    return c


def tree_manufacturer():
    """A yellow folder."""
    c = Canvas(16, 16, WHITE)
    c.art(0, 2, [
        "..KKKKK.........",
        ".KYWYWYK........",
        "KYYYYYYYKKKKKKK.",
        "KWWWWWWWWWWWWWYK",
        "KWYYYYYYYYYYYYOK",
        "KWYYYYYYYYYYYYOK",
        "KWYYYYYYYYYYYYOK",
        "KWYYYYYYYYYYYYOK",
        "KWYYYYYYYYYYYYOK",
        "KWYYYYYYYYYYYYOK",
        "KWYYYYYYYYYYYYOK",
        "KOOOOOOOOOOOOOOK",
        ".KKKKKKKKKKKKKK.",
    ], {"K": BLACK, "Y": YELLOW, "W": WHITE, "O": OLIVE})
    return c


def tree_model():
    c = Canvas(16, 16, WHITE)
    monitor(c, 2, 2, 12, 13)
    return c


def tree_resolution():
    """A screen with its corners marked, as a size."""
    c = Canvas(16, 16, WHITE)
    c.fill(1, 2, 15, 13, NAVY)
    c.frame(1, 2, 15, 13, BLACK)
    for x, y, dx, dy in [(3, 4, 1, 1), (12, 4, -1, 1), (3, 10, 1, -1), (12, 10, -1, -1)]:
        c.fill(min(x, x + 2 * dx), y, max(x, x + 2 * dx) + 1, y + 1, WHITE)
        c.fill(x, min(y, y + 2 * dy), x + 1, max(y, y + 2 * dy) + 1, WHITE)
    c.fill(6, 13, 10, 14, GREY)
    c.fill(4, 14, 12, 15, BLACK)
    return c


def tree_depth():
    """Three colour bars: red, green and blue."""
    c = Canvas(16, 16, WHITE)
    for i, colour in enumerate([RED, LIME, BLUE]):
        left = 1 + i * 5
        c.fill(left, 2, left + 4, 14, colour)
        c.frame(left, 2, left + 4, 14, BLACK)
    return c


def tree_zoom():
    """A magnifying glass."""
    c = Canvas(16, 16, WHITE)
    c.art(0, 0, [
        "....KKKK........",
        "..KKCCWWKK......",
        ".KCCCCCCWWK.....",
        ".KCCCCCCCWK.....",
        "KCCCCCCCCCCK....",
        "KCCCCCCCCCCK....",
        "KCCCCCCCCCCK....",
        "KCCCCCCCCCCK....",
        ".KCCCCCCCCK.....",
        ".KCCCCCCCCK.....",
        "..KKCCCCKKK.....",
        "....KKKK.KOK....",
        "..........KOK...",
        "...........KOOK.",
        "............KOOK",
        ".............KK.",
    ], {"K": BLACK, "C": CYAN, "W": WHITE, "O": OLIVE})
    return c


# --- Radio buttons (13 x 13, pure blue shows the page) ---

def radio(enabled, checked):
    c = Canvas(13, 13, BLUE)
    centre = 6.0
    inside = WHITE if enabled else SILVER
    for y in range(13):
        for x in range(13):
            d = ((x - centre) ** 2 + (y - centre) ** 2) ** 0.5
            upper_left = x + y < 12
            if d <= 4.5:
                c.dot(x, y, inside)
            elif d <= 5.5:
                c.dot(x, y, BLACK if upper_left else SILVER)
            elif d <= 6.5:
                c.dot(x, y, GREY if upper_left else WHITE)
            if checked and d <= 2.0:
                c.dot(x, y, BLACK if enabled else GREY)
    return c


# --- Adjustment buttons (20 x 20, silver background) ---

def arrow_shape(direction, length, at, tip):
    """Pixels of a solid arrow pointing `direction` ('up', 'down', 'left', 'right'), its tip at `tip` on the
    line through `at`: a head widening over 4 rows, then a shaft 3 pixels wide, `length` rows in all."""
    pixels = set()
    for step in range(length):
        half = step if step < 4 else 1
        for side in range(-half, half + 1):
            if direction == "up":
                pixels.add((at + side, tip + step))
            elif direction == "down":
                pixels.add((at + side, tip - step))
            elif direction == "left":
                pixels.add((tip + step, at + side))
            else:
                pixels.add((tip - step, at + side))
    return pixels


def adjustment(kind, enabled):
    """Move arrows point where the picture moves; size arrows point outwards (bigger) or inwards (smaller)
    towards the picture's edge bars."""
    c = Canvas(20, 20, SILVER)
    shapes = set()
    bars = []
    if kind in ("up", "down", "left", "right"):
        tips = {"up": 3, "down": 16, "left": 3, "right": 16}
        shapes = arrow_shape(kind, 14, 9, tips[kind])
    elif kind == "wider":
        shapes = arrow_shape("left", 7, 9, 1) | arrow_shape("right", 7, 9, 18)
        bars = [(9, 4, 11, 16)]
    elif kind == "narrower":
        bars = [(1, 4, 2, 16), (18, 4, 19, 16)]
        shapes = arrow_shape("right", 6, 9, 8) | arrow_shape("left", 6, 9, 11)
    elif kind == "taller":
        shapes = arrow_shape("up", 7, 9, 1) | arrow_shape("down", 7, 9, 18)
        bars = [(4, 9, 16, 11)]
    elif kind == "shorter":
        bars = [(4, 1, 16, 2), (4, 18, 16, 19)]
        shapes = arrow_shape("down", 6, 9, 8) | arrow_shape("up", 6, 9, 11)
    ink = NAVY if kind in ("up", "down", "left", "right") else BLACK
    if enabled:
        for x, y in shapes:
            c.dot(x, y, ink)
        for bar in bars:
            c.fill(*bar, ink)
    else:  # embossed grey, as Windows draws disabled pictures
        for x, y in shapes:
            c.dot(x + 1, y + 1, WHITE)
        for left, top, right, bottom in bars:
            c.fill(left + 1, top + 1, right + 1, bottom + 1, WHITE)
        for x, y in shapes:
            c.dot(x, y, GREY)
        for bar in bars:
            c.fill(*bar, GREY)
    return c


def leave_customisation():
    """A return arrow: a shaft running right, bending down and back to a head pointing left."""
    c = Canvas(24, 24, SILVER)
    c.art(0, 0, [
        "........................",
        "........................",
        "........................",
        "........................",
        "......KKKKKKKKKKKK......",
        ".....KGGGGGGGGGGGGKK....",
        ".....KGGGGGGGGGGGGGGK...",
        "......KKKKKKKKKKKKGGGK..",
        "..................KGGK..",
        "...................KGGK.",
        ".......K...........KGGK.",
        "......KK...........KGGK.",
        ".....KGK...........KGGK.",
        "....KGGKKKKKKKKKKKKGGK..",
        "...KGGGGGGGGGGGGGGGGGK..",
        "..KGGGGGGGGGGGGGGGGGK...",
        "...KGGGGGGGGGGGGGGKK....",
        "....KGGKKKKKKKKKKK......",
        ".....KGK................",
        "......KK................",
        ".......K................",
        "........................",
        "........................",
        "........................",
    ], {"K": BLACK, "G": GREEN})
    return c


# --- The icon ---

def icon_image(draw, size):
    """An icon image of `draw(canvas, size)`, drawn once on black and once on white: a pixel belongs to the
    picture when either drawing changed it; the rest shows the desktop."""
    on_black, on_white = Canvas(size, size, BLACK), Canvas(size, size, WHITE)
    draw(on_black, size)
    draw(on_white, size)
    opaque = [[on_black.rows[y][x] != BLACK or on_white.rows[y][x] != WHITE for x in range(size)]
              for y in range(size)]
    return on_white.rows, PALETTE, opaque


def icon(size):
    box = (3, 3, 26, 27) if size == 32 else (1, 1, 14, 14)
    return icon_image(lambda c, _: monitor(c, *box), size)


def write_bitmap(folder, name, canvas):
    with open(os.path.join(folder, name), "wb") as out:
        out.write(bitmap_file(canvas.rows, PALETTE, 4))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "outside", "resources", "m_mon")
    pictures = {
        "tree_root.bmp": tree_root(),
        "tree_manufacturer.bmp": tree_manufacturer(),
        "tree_model.bmp": tree_model(),
        "tree_resolution.bmp": tree_resolution(),
        "tree_depth.bmp": tree_depth(),
        "tree_zoom.bmp": tree_zoom(),
        "radio_checked.bmp": radio(True, True),
        "radio_unchecked.bmp": radio(True, False),
        "radio_disabled_checked.bmp": radio(False, True),
        "radio_disabled_unchecked.bmp": radio(False, False),
        "leave_customisation.bmp": leave_customisation(),
    }
    for kind in ("up", "down", "left", "right", "wider", "narrower", "taller", "shorter"):
        pictures["adjust_%s.bmp" % kind] = adjustment(kind, True)
        pictures["adjust_%s_disabled.bmp" % kind] = adjustment(kind, False)
    for name, canvas in pictures.items():
        write_bitmap(folder, name, canvas)
    with open(os.path.join(folder, "monitor.ico"), "wb") as out:
        out.write(icon_file([icon(32), icon(16)]))


if __name__ == "__main__":
    main()
