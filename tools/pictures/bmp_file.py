"""Writes uncompressed Windows bitmap files ("BM" file header, 40-byte BITMAPINFOHEADER), field by field."""
import struct


def row_bytes(width, bit_count):
    return (width * bit_count + 31) // 32 * 4


def pack_row(indices, bit_count):
    """Packs colour indices (1, 4 or 8 bits each, leftmost pixel in the high bits) and pads to 4 bytes."""
    out = bytearray()
    per_byte = 8 // bit_count
    for start in range(0, len(indices), per_byte):
        value = 0
        for i, index in enumerate(indices[start:start + per_byte]):
            value |= index << (8 - bit_count * (i + 1))
        out.append(value)
    out.extend(b"\0" * (row_bytes(len(indices), bit_count) - len(out)))
    return bytes(out)


def bitmap_file(rows, colours, bit_count):
    """rows: top row first, each a list of colour indices; colours: (r, g, b) tuples."""
    height, width = len(rows), len(rows[0])
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in colours)
    bits = b"".join(pack_row(row, bit_count) for row in reversed(rows))  # bottom-up
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bit_count, 0, len(bits), 0, 0, len(colours), 0)
    offset = 14 + len(info) + len(table)
    header = b"BM" + struct.pack("<IHHI", offset + len(bits), 0, 0, offset)
    return header + info + table + bits


def icon_file(images):
    """An .ico file of 16-colour images. images: (rows, colours, opaque rows), each rows a list of colour-index
    rows, top first; opaque rows hold True where the picture covers the background (the AND mask is clear)."""
    entries, bodies = b"", b""
    offset = 6 + 16 * len(images)
    for rows, colours, opaque in images:
        height, width = len(rows), len(rows[0])
        table = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in colours)
        xor = b"".join(pack_row([index if opaque[y][x] else 0 for x, index in enumerate(rows[y])], 4)
                       for y in reversed(range(height)))
        mask = b"".join(pack_row([0 if covered else 1 for covered in row], 1) for row in reversed(opaque))
        info = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 4, 0, len(xor) + len(mask), 0, 0, 0, 0)
        body = info + table + xor + mask
        entries += struct.pack("<BBBBHHII", width, height, 16, 0, 1, 4, len(body), offset)
        bodies += body
        offset += len(body)
    return struct.pack("<HHH", 0, 1, len(images)) + entries + bodies


def cursor_file(width, height, hot_spot, black, white):
    """A .cur file of one monochrome image. black, white: rows (top first) of True where the cursor shows
    black or white; elsewhere the screen shows through. hot_spot: (x, y)."""
    table = struct.pack("<BBBBBBBB", 0, 0, 0, 0, 255, 255, 255, 0)
    xor = b"".join(pack_row([1 if white[y][x] else 0 for x in range(width)], 1) for y in reversed(range(height)))
    mask = b"".join(pack_row([0 if black[y][x] or white[y][x] else 1 for x in range(width)], 1)
                    for y in reversed(range(height)))
    info = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 1, 0, len(xor) + len(mask), 0, 0, 2, 0)
    body = info + table + xor + mask
    entry = struct.pack("<BBBBHHII", width, height, 0, 0, hot_spot[0], hot_spot[1], len(body), 6 + 16)
    return struct.pack("<HHH", 0, 2, 1) + entry + body
