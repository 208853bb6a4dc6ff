#!/usr/bin/env python3
"""Generates the CAD driver's cursor and icons into cad_driver/resources (ADIRES32.DLL).

cross.cur   32 x 32 monochrome, the SpyGlass's cross-hair (hot spot in its centre), black with a white edge;
orvane.ico  the maker's mark: a blue ring around a yellow bar;
ovx.ico     the adapter: a green board with a chip and a gold edge connector;
spy3d.ico   the SpyGlass: a magnifying glass over a drawing.
Icons are 32 x 32 and 16 x 16 in the standard VGA palette.

Usage: cad_pictures.py [output folder]   (default: cad_driver/resources beside this tools folder)
"""
import os
import sys

from bmp_file import cursor_file, icon_file
from monitor_pictures import PALETTE, Canvas, icon_image, BLACK, GREEN, GREY, NAVY, SILVER, TEAL, WHITE, YELLOW, BLUE, OLIVE


def cross_cursor():
    size, centre = 32, 15
    black = [[False] * size for _ in range(size)]
    white = [[False] * size for _ in range(size)]
    for i in range(4, 27):
        if abs(i - centre) < 2:
            continue  # an open centre, so the point under it stays visible
        black[centre][i] = black[i][centre] = True
    for y in range(size):
        for x in range(size):
            if black[y][x]:
                continue
            near = any(0 <= y + dy < size and 0 <= x + dx < size and black[y + dy][x + dx]
                       for dy in (-1, 0, 1) for dx in (-1, 0, 1))
            white[y][x] = near
    return cursor_file(size, size, (centre, centre), black, white)


def orvane(c, size):
    u = size / 16
    r_out, r_in = 7.5 * u, 5 * u
    cx = cy = size / 2 - 0.5
    for y in range(size):
        for x in range(size):
            d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
            if r_in <= d <= r_out:
                c.dot(x, y, BLUE if d < r_out - u else NAVY)
    c.fill(int(4 * u), int(7 * u), int(12 * u), int(9 * u), YELLOW)


def ovx(c, size):
    u = size // 16
    c.fill(1 * u, 3 * u, 15 * u, 12 * u, GREEN)
    c.frame(1 * u, 3 * u, 15 * u, 12 * u, BLACK)
    c.fill(4 * u, 5 * u, 9 * u, 10 * u, BLACK)
    c.fill(5 * u, 6 * u, 8 * u, 9 * u, GREY)
    c.fill(10 * u, 5 * u, 13 * u, 7 * u, SILVER)
    c.fill(3 * u, 12 * u, 13 * u, 14 * u, OLIVE)
    for x in range(3 * u, 13 * u, 2):
        c.fill(x, 12 * u, x + 1, 14 * u, YELLOW)


def spy3d(c, size):
    u = size // 16
    c.fill(0, 0, 12 * u, 12 * u, WHITE)
    c.frame(0, 0, 12 * u, 12 * u, GREY)
    for x in range(2 * u, 11 * u):
        c.dot(x, 9 * u - (x - 2 * u) // 2, NAVY)
    c.frame(2 * u, 2 * u, 6 * u, 5 * u, NAVY)
    cx = cy = 6 * u
    r = 4 * u
    for y in range(size):
        for x in range(size):
            d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
            if r - max(1, u // 2) <= d <= r:
                c.dot(x, y, BLACK)
            elif d < r - max(1, u // 2):
                c.dot(x, y, TEAL if c.rows[y][x] == WHITE else c.rows[y][x])
    for step in range(5 * u):
        for w in range(max(2, u)):
            c.dot(9 * u + step + w // 2, 9 * u + step - w // 2 + w % 2, BLACK)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "cad_driver", "resources")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "cross.cur"), "wb") as out:
        out.write(cross_cursor())
    for name, draw in (("orvane", orvane), ("ovx", ovx), ("spy3d", spy3d)):
        with open(os.path.join(folder, name + ".ico"), "wb") as out:
            out.write(icon_file([icon_image(draw, 32), icon_image(draw, 16)]))


if __name__ == "__main__":
    main()
