#!/usr/bin/env python3
"""Converts a DXF drawing into the CAD host's primitive file.

The CAD host (outside/cad_host) keeps its drawing as world-coordinate lines,
polylines and filled polygons with colour numbers; this tool flattens a DXF
drawing into that form with python3-ezdxf:

- the file is read in recover mode, so damaged or old drawings still load;
- block references are exploded recursively (nested blocks, their transforms);
- arcs, circles, ellipses, splines and curved polyline segments become
  polylines within the flattening distance (a 1/2000 of the drawing's size
  unless --flatten is given);
- hatches and solids become filled polygons, one per boundary path;
- text, dimensions' text, points and images are left out.

Colours are the CAD program's colour numbers 1..255: BYLAYER takes the layer's colour,
BYBLOCK the colour of the inserting block reference (7 at the top level).

The file layout (little-endian) is described in outside/cad_host/README.md:
    header   "OVXPRIM1", u32 count, u32 0
    record   u8 kind (1 line, 2 polyline, 3 polygon), u8 0, u16 colour,
             u32 points, points x (f64 x, f64 y)
"""
import argparse
import math
import struct
import sys

LINE, POLYLINE, POLYGON = 1, 2, 3
MAX_POINTS = 65535  # a longer flattened curve is cut into several polylines


def resolve_colour(entity, doc, inherited=7):
    colour = entity.dxf.get("color", 256)
    if colour == 256:  # BYLAYER
        layer_name = entity.dxf.get("layer", "0")
        layer = doc.layers.get(layer_name) if layer_name in doc.layers else None
        colour = abs(layer.dxf.get("color", 7)) if layer is not None else 7
    elif colour == 0:  # BYBLOCK
        colour = inherited
    colour = abs(colour)
    return colour if 1 <= colour <= 255 else 7


def finite(points):
    return all(math.isfinite(x) and math.isfinite(y) for x, y in points)


class Collector:
    def __init__(self, doc, flatten):
        self.doc = doc
        self.flatten = flatten
        self.records = []

    def add(self, kind, colour, points):
        points = [(float(p[0]), float(p[1])) for p in points]
        # Consecutive duplicates draw nothing and would confuse polygon splitting.
        cleaned = [p for i, p in enumerate(points) if i == 0 or p != points[i - 1]]
        if kind == POLYGON and len(cleaned) > 1 and cleaned[0] == cleaned[-1]:
            cleaned.pop()
        if not finite(cleaned):
            return
        if kind == LINE:
            if len(cleaned) == 2:
                self.records.append((LINE, colour, cleaned))
            return
        if kind == POLYGON:
            if len(cleaned) >= 3 and len(cleaned) <= MAX_POINTS:
                self.records.append((POLYGON, colour, cleaned))
            elif len(cleaned) >= 2:
                self.add_polyline(colour, cleaned + [cleaned[0]])
            return
        self.add_polyline(colour, cleaned)

    def add_polyline(self, colour, points):
        if len(points) < 2:
            return
        start = 0
        while start < len(points) - 1:
            piece = points[start:start + MAX_POINTS]
            self.records.append((POLYLINE, colour, piece))
            start += MAX_POINTS - 1

    def path_points(self, path):
        return [(v.x, v.y) for v in path.flattening(self.flatten)]

    def entity(self, entity, inherited):
        kind = entity.dxftype()
        colour = resolve_colour(entity, self.doc, inherited)
        if kind == "INSERT":
            for child in entity.virtual_entities():
                self.entity(child, colour)
            return
        if kind == "LINE":
            self.add(LINE, colour, [entity.dxf.start, entity.dxf.end])
            return
        if kind in ("HATCH", "MPOLYGON"):
            from ezdxf import path as pathlib

            for boundary in pathlib.from_hatch(entity):
                for sub in boundary.sub_paths():
                    self.add(POLYGON, colour, self.path_points(sub))
            return
        if kind in ("SOLID", "TRACE", "3DFACE"):
            corners = [entity.dxf.vtx0, entity.dxf.vtx1, entity.dxf.vtx3, entity.dxf.vtx2]
            if kind == "3DFACE":
                corners = [entity.dxf.vtx0, entity.dxf.vtx1, entity.dxf.vtx2, entity.dxf.vtx3]
            self.add(POLYGON, colour, corners)
            return
        if kind in ("LWPOLYLINE", "POLYLINE", "ARC", "CIRCLE", "ELLIPSE", "SPLINE"):
            from ezdxf import path as pathlib

            try:
                path = pathlib.make_path(entity)
            except (TypeError, ValueError, ezdxf_error()):
                return
            for sub in path.sub_paths():
                self.add(POLYLINE, colour, self.path_points(sub))
            return
        # TEXT, MTEXT, DIMENSION text, POINT, IMAGE ...: not part of the vector drawing.
        if kind == "DIMENSION":
            for child in entity.virtual_entities():
                self.entity(child, colour)


def ezdxf_error():
    import ezdxf

    return ezdxf.DXFError


def drawing_size(doc, msp):
    from ezdxf import bbox

    try:
        box = bbox.extents(msp, fast=True)
        if box.has_data:
            return max(box.size.x, box.size.y)
    except Exception:  # noqa: BLE001 - a broken entity must not stop the conversion
        pass
    return 1000.0


def convert(source, flatten=None):
    import ezdxf
    from ezdxf import recover

    try:
        doc, _auditor = recover.readfile(source)
    except (IOError, ezdxf.DXFStructureError) as error:
        raise SystemExit(f"dxf_to_primitives: cannot read {source}: {error}")
    msp = doc.modelspace()
    if flatten is None:
        flatten = max(drawing_size(doc, msp) / 2000.0, 1e-6)
    collector = Collector(doc, flatten)
    for entity in msp:
        try:
            collector.entity(entity, 7)
        except Exception as error:  # noqa: BLE001 - skip one broken entity, keep the rest
            print(f"dxf_to_primitives: skipped {entity.dxftype()}: {error}", file=sys.stderr)
    return collector.records


def encode(records):
    out = bytearray(b"OVXPRIM1")
    out += struct.pack("<II", len(records), 0)
    for kind, colour, points in records:
        out += struct.pack("<BBHI", kind, 0, colour, len(points))
        for x, y in points:
            out += struct.pack("<dd", x, y)
    return bytes(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("dxf")
    parser.add_argument("output")
    parser.add_argument("--flatten", type=float, help="largest distance of a flattened curve from the true one")
    parser.add_argument("--summary", action="store_true", help="print the counts of lines, polylines and polygons")
    args = parser.parse_args()
    records = convert(args.dxf, args.flatten)
    with open(args.output, "wb") as out:
        out.write(encode(records))
    if args.summary:
        counts = {LINE: 0, POLYLINE: 0, POLYGON: 0}
        for kind, _colour, _points in records:
            counts[kind] += 1
        print(f"lines {counts[LINE]} polylines {counts[POLYLINE]} polygons {counts[POLYGON]}")


if __name__ == "__main__":
    main()
