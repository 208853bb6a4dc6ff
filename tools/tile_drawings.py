#!/usr/bin/env python3
"""Tiles many DXF drawings into one large primitive file for the CAD benchmarks.

Every DXF file under the given folders (sorted by path, so the result is the
same on every run) is converted with dxf_to_primitives.py, scaled to fit a
square cell and placed on a grid, row by row, until the tiled drawing holds
about --vectors vectors (a line is one, a polyline of n points n - 1, a filled
polygon of n points n). Files are used again from the first when the folders
run out before the target. Drawings that cannot be read or hold nothing are
skipped. Colours are kept.

    tile_drawings.py OUT.PRM FOLDER... [--vectors 200000] [--cell 100]
"""
import argparse
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import dxf_to_primitives as dxf  # noqa: E402

GAP = 0.1  # a tenth of a cell between neighbours


def vectors(records):
    total = 0
    for kind, _colour, points in records:
        total += 1 if kind == dxf.LINE else len(points) - 1 if kind == dxf.POLYLINE else len(points)
    return total


def bounds(records):
    xs = [x for _k, _c, points in records for x, _y in points]
    ys = [y for _k, _c, points in records for _x, y in points]
    return min(xs), min(ys), max(xs), max(ys)


def sources(folders):
    files = []
    for folder in folders:
        for root, _dirs, names in os.walk(folder):
            files += [os.path.join(root, n) for n in names if n.lower().endswith(".dxf")]
    return sorted(files)


def place(records, column, row, cell):
    """The drawing scaled into the cell at (column, row), centred, its aspect kept."""
    x0, y0, x1, y1 = bounds(records)
    size = max(x1 - x0, y1 - y0, 1e-9)
    scale = cell * (1 - GAP) / size
    ox = column * cell + (cell - (x1 - x0) * scale) / 2
    oy = -row * cell + (cell - (y1 - y0) * scale) / 2
    return [(kind, colour, [(ox + (x - x0) * scale, oy + (y - y0) * scale) for x, y in points])
            for kind, colour, points in records]


def tile(files, target, cell, log=sys.stderr):
    converted = {}
    tiles = []
    total = 0
    index = 0
    failures = 0
    while total < target and failures < len(files):
        path = files[index % len(files)]
        index += 1
        if path not in converted:
            try:
                records = dxf.convert(path)
            except Exception as error:  # noqa: BLE001 - an unreadable library drawing is skipped
                print(f"tile_drawings: skipped {path}: {error}", file=log)
                records = []
            converted[path] = records if records and math.isfinite(sum(bounds(records))) else []
        if not converted[path]:
            failures += 1
            continue
        failures = 0
        tiles.append(converted[path])
        total += vectors(converted[path])
    columns = max(1, math.ceil(math.sqrt(len(tiles))))
    out = []
    for n, records in enumerate(tiles):
        out += place(records, n % columns, n // columns, cell)
    return out, len(tiles), total


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("output")
    parser.add_argument("folders", nargs="+")
    parser.add_argument("--vectors", type=int, default=200000, help="about how many vectors the result holds")
    parser.add_argument("--cell", type=float, default=100.0, help="the side of a grid cell in world units")
    args = parser.parse_args()
    files = sources(args.folders)
    if not files:
        sys.exit("tile_drawings: no DXF files in " + " ".join(args.folders))
    records, count, total = tile(files, args.vectors, args.cell)
    if not records:
        sys.exit("tile_drawings: none of the drawings could be converted")
    with open(args.output, "wb") as out:
        out.write(dxf.encode(records))
    print(f"tiled {count} drawings: {len(records)} primitives, {total} vectors")


if __name__ == "__main__":
    main()
