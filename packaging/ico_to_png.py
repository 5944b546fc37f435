#!/usr/bin/env python3
"""Turns the largest image of a 16-colour .ico into a PNG for the desktop.

    python3 packaging/ico_to_png.py IN.ico OUT.png

The programs' icons are drawn as Windows .ico files (appframe/icons); Linux
desktops want PNG. Handles the 4-bit palette images with an AND mask that
draw_icons.py writes.
"""
import struct
import sys
import zlib


def read_ico(path):
    data = open(path, 'rb').read()
    _, _, count = struct.unpack_from('<HHH', data, 0)
    best = None
    for i in range(count):
        w, h, _, _, _, bpp, size, offset = struct.unpack_from('<BBBBHHII', data, 6 + 16 * i)
        w, h = w or 256, h or 256
        if best is None or w > best[0]:
            best = (w, h, offset)
    w, h, offset = best
    header_size, _, _, _, bpp = struct.unpack_from('<IiiHH', data, offset)
    assert bpp == 4, 'only 16-colour icons'
    palette_at = offset + header_size
    palette = [struct.unpack_from('<BBBB', data, palette_at + 4 * k)[:3][::-1] for k in range(16)]
    xor_at = palette_at + 64
    xor_row = ((w * 4 + 31) // 32) * 4
    and_at = xor_at + xor_row * h
    and_row = ((w + 31) // 32) * 4
    rows = []
    for y in range(h):
        src = h - 1 - y  # bottom-up
        row = bytearray()
        for x in range(w):
            byte = data[xor_at + src * xor_row + x // 2]
            index = (byte >> 4) if x % 2 == 0 else (byte & 15)
            transparent = (data[and_at + src * and_row + x // 8] >> (7 - x % 8)) & 1
            row += bytes(palette[index]) + (b'\x00' if transparent else b'\xff')
        rows.append(bytes(row))
    return w, h, rows


def write_png(path, w, h, rows):
    def chunk(kind, body):
        return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))
    raw = b''.join(b'\x00' + r for r in rows)
    png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0))
    png += chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
    open(path, 'wb').write(png)


if __name__ == '__main__':
    write_png(sys.argv[2], *read_ico(sys.argv[1]))
