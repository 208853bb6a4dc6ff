#!/usr/bin/env python3
"""Generates the tray switcher's icon (icon 101 of m_tshift.dll) into outside/resources/m_tshift.

tshift.ico, 32 x 32 and 16 x 16 in the standard VGA palette: a monitor whose screen shows a small and a large
rectangle joined by an arrow, a change of display size.

Usage: tray_pictures.py [output folder]   (default: outside/resources/m_tshift beside this tools folder)
"""
import os
import sys

from bmp_file import icon_file
from monitor_pictures import PALETTE, Canvas, icon_image, BLACK, TEAL, SILVER, GREY, WHITE, YELLOW, NAVY


def monitor_picture(c, size):
    u = size // 16
    # Bezel, screen and stand.
    c.fill(1 * u, 1 * u, 15 * u, 12 * u, SILVER)
    c.frame(1 * u, 1 * u, 15 * u, 12 * u, BLACK)
    c.fill(2 * u + 1, 2 * u + 1, 14 * u - 1, 11 * u - 1, TEAL)
    c.fill(6 * u, 12 * u, 10 * u, 13 * u, GREY)
    c.fill(4 * u, 13 * u, 12 * u, 15 * u, SILVER)
    c.frame(4 * u, 13 * u, 12 * u, 15 * u, BLACK)
    # A small window and a large one, the arrow between them.
    c.frame(3 * u, 3 * u, 7 * u, 6 * u, WHITE)
    c.frame(7 * u, 5 * u, 13 * u, 10 * u, WHITE)
    c.fill(8 * u, 6 * u, 12 * u, 9 * u, NAVY)
    for step in range(2 * u):
        c.dot(5 * u + step, 7 * u + step, YELLOW)
        c.dot(5 * u + step + 1, 7 * u + step, YELLOW)


def icon(size):
    return icon_image(monitor_picture, size)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "outside", "resources", "m_tshift")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "tshift.ico"), "wb") as out:
        out.write(icon_file([icon(32), icon(16)]))


if __name__ == "__main__":
    main()
