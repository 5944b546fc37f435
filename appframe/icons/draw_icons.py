#!/usr/bin/env python3
"""Draws the programs' icons as 16-colour .ico files.

    python3 appframe/icons/draw_icons.py      # from the repository's top folder

qvBurn (eprom/qvBurn.ico, 107): an EEPROM chip, 32x32 and 16x16.
qvBurn (eprom/small.ico, 108): a lightning bolt striking a chip, 16x16.
qvProbe (demo/qvProbe.ico, 107): a magnifying glass, 32x32 and 16x16.
"""
import math
import os
import struct

# The Windows 16-colour palette, as RGB.
PALETTE = [
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]
BLACK, MAROON, NAVY, SILVER, GRAY, RED, YELLOW, AQUA, WHITE = 0, 1, 4, 7, 8, 9, 11, 14, 15
CLEAR = None  # transparent

# 3x5 letters for the chip labels.
FONT = {
    'E': ['###', '#..', '##.', '#..', '###'],
    'P': ['##.', '#.#', '##.', '#..', '#..'],
    'R': ['##.', '#.#', '##.', '#.#', '#.#'],
    'O': ['.#.', '#.#', '#.#', '#.#', '.#.'],
    'M': ['#.#', '###', '###', '#.#', '#.#'],
}


class Canvas:
    def __init__(self, size):
        self.size = size
        self.px = [[CLEAR] * size for _ in range(size)]

    def set(self, x, y, colour):
        if 0 <= x < self.size and 0 <= y < self.size:
            self.px[y][x] = colour

    def rect(self, x0, y0, x1, y1, fill, outline=None):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                edge = x in (x0, x1) or y in (y0, y1)
                self.set(x, y, outline if edge and outline is not None else fill)

    def text(self, x, y, word, colour):
        for letter in word:
            for row, bits in enumerate(FONT[letter]):
                for col, bit in enumerate(bits):
                    if bit == '#':
                        self.set(x + col, y + row, colour)
            x += 4

    def art(self, rows, colours):
        for y, row in enumerate(rows):
            for x, key in enumerate(row):
                if key in colours:
                    self.set(x, y, colours[key])


def chip(size):
    """A DIP EEPROM seen from above: pins along the long edges, a label."""
    c = Canvas(size)
    if size == 32:
        for x in range(5, 28, 4):
            c.rect(x, 5, x + 1, 27, SILVER)  # pins, under the body
        c.rect(2, 8, 29, 23, GRAY, BLACK)
        c.text(5, 12, 'EEPROM', WHITE)
        c.rect(4, 19, 5, 20, SILVER)  # pin 1 mark
    else:
        for x in range(3, 13, 3):
            c.rect(x, 2, x, 13, SILVER)
        c.rect(1, 4, 14, 11, GRAY, BLACK)
        c.text(4, 6, 'EE', WHITE)
    return c


def bolt_on_chip():
    """The small icon: a lightning bolt striking a chip, for 'burning' it."""
    c = Canvas(16)
    for x in range(3, 13, 3):
        c.rect(x, 10, x, 15, SILVER)
    c.rect(1, 10, 14, 14, GRAY, BLACK)
    c.art([
        '..........kkkk..',
        '.........kyyk...',
        '........kyyk....',
        '.......kyyk.....',
        '......kyyykkk...',
        '.....kyyyyyyk...',
        '.....kkkkyyk....',
        '........kyk.....',
        '.......kyk......',
        '....r.kkk.r.....',
        '.....r...r......',
    ], {'k': BLACK, 'y': YELLOW, 'r': RED})
    return c


def magnifier(size):
    """A magnifying glass: a lens in a dark rim and a handle to the lower right."""
    c = Canvas(size)
    scale = size / 32.0
    cx = cy = 12.5 * scale
    outer, rim = 10.5 * scale, 8.0 * scale
    if size == 16:
        rim = 3.6
    # Handle: a thick diagonal bar from the rim to the corner.
    width = 2.2 * scale if size == 32 else 1.3
    for y in range(size):
        for x in range(size):
            px, py = x + 0.5, y + 0.5
            along = (px + py - 2 * cx) / math.sqrt(2)
            across = abs(px - py) / math.sqrt(2)
            end = 26.0 * scale
            if along > outer - 1 and along < end and across <= width + 0.8:
                edge = across > width - 0.2 or along > end - 1.0
                c.set(x, y, BLACK if edge else MAROON)
    for y in range(size):
        for x in range(size):
            d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
            if d <= rim:
                c.set(x, y, AQUA)
            elif d <= outer:
                c.set(x, y, NAVY if d < outer - 0.9 else BLACK)
    # A glint on the glass.
    if size == 32:
        for x, y in [(8, 7), (9, 7), (7, 8), (7, 9), (8, 8), (10, 6), (6, 10)]:
            c.set(x, y, WHITE)
    else:
        for x, y in [(4, 4), (5, 4), (4, 5)]:
            c.set(x, y, WHITE)
    return c


def dib(canvas):
    """One icon image: the header, palette, 4-bit colour rows and 1-bit mask, bottom row first."""
    n = canvas.size
    header = struct.pack('<IiiHHIIiiII', 40, n, 2 * n, 1, 4, 0, 0, 0, 0, 16, 0)
    palette = b''.join(struct.pack('BBBB', b, g, r, 0) for r, g, b in PALETTE)
    xor_stride = ((n * 4 + 31) // 32) * 4
    and_stride = ((n + 31) // 32) * 4
    xor, mask = b'', b''
    for row in reversed(canvas.px):
        line = bytearray(xor_stride)
        bits = bytearray(and_stride)
        for x, colour in enumerate(row):
            if colour is None:
                bits[x // 8] |= 0x80 >> (x % 8)
            else:
                line[x // 2] |= colour << (4 if x % 2 == 0 else 0)
        xor += bytes(line)
        mask += bytes(bits)
    return header + palette + xor + mask


def write_ico(path, canvases):
    images = [dib(c) for c in canvases]
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for canvas, image in zip(canvases, images):
        out += struct.pack('<BBBBHHII', canvas.size, canvas.size, 16, 0, 1, 4, len(image), offset)
        offset += len(image)
    with open(path, 'wb') as f:
        f.write(out + b''.join(images))


if __name__ == '__main__':
    top = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
    write_ico(os.path.join(top, 'eprom', 'qvBurn.ico'), [chip(32), chip(16)])
    write_ico(os.path.join(top, 'eprom', 'small.ico'), [bolt_on_chip()])
    write_ico(os.path.join(top, 'demo', 'qvProbe.ico'), [magnifier(32), magnifier(16)])
