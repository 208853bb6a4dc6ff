#!/usr/bin/env python3
"""dxf_to_primitives: a small hand-made drawing as a table, and real library drawings."""
import os
import struct
import sys
import tempfile
import unittest

sys.path.insert(0, sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "../../../tools"))
import dxf_to_primitives as tool  # noqa: E402

import ezdxf  # noqa: E402

LIBRARY = "/usr/share/librecad/library"


def read_file(path):
    """Reads the primitive file independently of the tool's writer."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"OVXPRIM1"
    count, reserved = struct.unpack_from("<II", data, 8)
    assert reserved == 0
    at, records = 16, []
    for _ in range(count):
        kind, pad, colour, n = struct.unpack_from("<BBHI", data, at)
        assert pad == 0
        at += 8
        points = [struct.unpack_from("<dd", data, at + 16 * i) for i in range(n)]
        at += 16 * n
        records.append((kind, colour, points))
    assert at == len(data)
    return records


def convert(doc):
    with tempfile.TemporaryDirectory() as folder:
        source, output = os.path.join(folder, "in.dxf"), os.path.join(folder, "out.prm")
        doc.saveas(source)
        with open(output, "wb") as f:
            f.write(tool.encode(tool.convert(source, flatten=0.01)))
        return read_file(output)


class HandMadeDrawing(unittest.TestCase):
    def test_each_entity_becomes_its_primitives(self):
        doc = ezdxf.new()
        doc.layers.add("WALLS", color=5)
        msp = doc.modelspace()
        msp.add_line((0, 0), (10, 0), dxfattribs={"color": 1})
        msp.add_lwpolyline([(0, 0), (5, 5), (10, 0)], dxfattribs={"layer": "WALLS"})  # BYLAYER: 5
        msp.add_circle((20, 20), 5, dxfattribs={"color": 3})
        hatch = msp.add_hatch(color=4)
        hatch.paths.add_polyline_path([(0, 0), (4, 0), (4, 4), (0, 4)], is_closed=True)
        block = doc.blocks.new("MARK")
        block.add_line((0, 0), (1, 1), dxfattribs={"color": 0})  # BYBLOCK: the reference's colour
        msp.add_blockref("MARK", (100, 100), dxfattribs={"color": 6, "xscale": 2, "yscale": 2})
        msp.add_text("not drawn")

        records = convert(doc)
        summary = [(kind, colour, len(points)) for kind, colour, points in records]
        circle = records[2][2]
        expected = [
            (tool.LINE, 1, 2),
            (tool.POLYLINE, 5, 3),
            (tool.POLYLINE, 3, len(circle)),
            (tool.POLYGON, 4, 4),
            (tool.LINE, 6, 2),
        ]
        self.assertEqual(summary, expected)
        self.assertGreater(len(circle), 16, "a circle is flattened to many points")
        for x, y in circle:
            self.assertAlmostEqual(((x - 20) ** 2 + (y - 20) ** 2) ** 0.5, 5, delta=0.02)
        self.assertEqual(circle[0], circle[-1], "a circle closes")
        self.assertEqual(sorted(records[3][2]), [(0, 0), (0, 4), (4, 0), (4, 4)])
        self.assertEqual(records[4][2], [(100, 100), (102, 102)], "the block reference is placed and scaled")

    def test_a_damaged_file_is_recovered_or_refused_clearly(self):
        with tempfile.TemporaryDirectory() as folder:
            source = os.path.join(folder, "bad.dxf")
            with open(source, "w") as f:
                f.write("this is not a drawing\n")
            with self.assertRaises(SystemExit) as stop:
                tool.convert(source)
            self.assertIn("cannot read", str(stop.exception))


@unittest.skipUnless(os.path.isdir(LIBRARY), "the drawing library is not installed")
class LibraryDrawings(unittest.TestCase):
    def counts(self, name):
        records = tool.convert(os.path.join(LIBRARY, name))
        return {kind: sum(1 for r in records if r[0] == kind) for kind in (tool.LINE, tool.POLYLINE, tool.POLYGON)}

    def test_a0_sheet(self):
        counts = self.counts("sheets/A0H.dxf")
        self.assertGreater(counts[tool.LINE], 4000)  # frame, grid and title block, blocks exploded

    def test_plan_with_hatches(self):
        counts = self.counts("plan/air_water/aw46.dxf")
        self.assertGreaterEqual(counts[tool.POLYGON], 8)
        self.assertGreater(counts[tool.LINE], 0)

    def test_plan_with_blocks(self):
        counts = self.counts("plan/architect/Complete-Lib-E.dxf")
        self.assertGreater(counts[tool.LINE] + counts[tool.POLYLINE], 100)


if __name__ == "__main__":
    unittest.main()
