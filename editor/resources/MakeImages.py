#!/usr/bin/env python3
# Draws the editor's small pictures (icon, pointers, toolbar cells) as PNG
# files beside this script: python3 MakeImages.py
import struct, zlib, os

def png(path, w, h, pixel):
    rows = b''.join(b'\0' + b''.join(bytes(pixel(x, y)) for x in range(w)) for y in range(h))
    def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
    data = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0))
    data += chunk(b'IDAT', zlib.compress(rows, 9)) + chunk(b'IEND', b'')
    open(os.path.join(os.path.dirname(os.path.abspath(__file__)), path), 'wb').write(data)

CLEAR = (0, 0, 0, 0)

def icon(x, y):
    if 4 <= x <= 27 and 2 <= y <= 29:
        if x in (4, 27) or y in (2, 29): return (40, 40, 90, 255)
        if y >= 8 and y % 4 == 0 and 8 <= x <= 23: return (60, 60, 160, 255)
        if y < 7: return (90, 130, 210, 255)
        return (250, 250, 240, 255)
    return CLEAR

def xhair(x, y):
    if (x == 15 and y != 15) or (y == 15 and x != 15): return (0, 0, 0, 255)
    return CLEAR

def drag(x, y):
    if 6 <= x <= 22 and 6 <= y <= 26:
        if x in (6, 22) or y in (6, 26): return (0, 0, 0, 255)
        if y % 4 == 2 and 9 <= x <= 19: return (0, 0, 0, 255)
        return (255, 255, 255, 255)
    return CLEAR

# The toolbar bitmap: 8 cells of 22 x 22 pixels a row, six rows; cell n
# holds the picture of the commands whose picture index is n (the command
# table names them), drawn on a 21 x 21 canvas from a few shapes.
BACK = (204, 216, 255, 255)
INK, WHITE, GREY = (30, 30, 30, 255), (255, 255, 255, 255), (120, 120, 120, 255)
RED, GREEN, BLUE, YELLOW = (200, 30, 30, 255), (20, 150, 40, 255), (30, 70, 200, 255), (230, 190, 30, 255)

# 3 x 5 letters for the pictures that are words.
FONT = {'A': '010101111101101', 'B': '110101110101110', 'C': '011100100100011', 'D': '110101101101110',
        'E': '111100110100111', 'F': '111100110100100', 'H': '101101111101101', 'I': '111010010010111',
        'L': '100100100100111', 'M': '101111111101101', 'N': '110101101101101', 'O': '010101101101010',
        'P': '110101110100100', 'R': '110101110101101', 'S': '011100010001110', 'T': '111010010010010',
        'U': '101101101101111', 'V': '101101101101010', 'W': '101101111111101', 'X': '101101010101101',
        '0': '111101101101111', '1': '010110010010111', 'a': '000011101101011', 'b': '100110101101110',
        '+': '000010111010000', '-': '000000111000000', '>': '100010001010100', '<': '001010100010001'}

class Canvas:
    def __init__(self):
        self.p = [[BACK] * 21 for _ in range(21)]
    def dot(self, x, y, c):
        if 0 <= x < 21 and 0 <= y < 21: self.p[y][x] = c
    def rect(self, x0, y0, x1, y1, c, fill=None):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                edge = x in (x0, x1) or y in (y0, y1)
                if edge: self.dot(x, y, c)
                elif fill: self.dot(x, y, fill)
    def line(self, x0, y0, x1, y1, c):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1): self.dot(round(x0 + (x1 - x0) * i / n), round(y0 + (y1 - y0) * i / n), c)
    def disc(self, cx, cy, r, c, ring=False):
        for y in range(21):
            for x in range(21):
                d = (x - cx) ** 2 + (y - cy) ** 2
                if (ring and r * r - 2 * r <= d <= r * r) or (not ring and d <= r * r): self.dot(x, y, c)
    def text(self, x, y, word, c, scale=1):
        for ch in word:
            bits = FONT.get(ch, '0' * 15)
            for i, b in enumerate(bits):
                if b == '1':
                    for dy in range(scale):
                        for dx in range(scale): self.dot(x + (i % 3) * scale + dx, y + (i // 3) * scale + dy, c)
            x += 4 * scale
    def page(self, x0=4, y0=2, x1=15, y1=18, lines=True):
        self.rect(x0, y0, x1, y1, INK, WHITE)
        for k in range(3): self.dot(x1 - k, y0 + 2 - k, BACK if k else INK)
        self.line(x1 - 3, y0, x1, y0 + 3, INK)
        if lines:
            for y in range(y0 + 5, y1 - 1, 3): self.line(x0 + 2, y, x1 - 2, y, GREY)
    def arrow(self, direction, c, y=10):
        if direction in ('<', '>'):
            self.line(4, y, 16, y, c); self.line(4, y + 1, 16, y + 1, c)
            tip = 2 if direction == '<' else 18
            s = 1 if direction == '<' else -1
            for k in range(5): self.line(tip + s * k, y - k, tip + s * k, y + 1 + k, c)
        else:
            x = 10
            self.line(x, 4, x, 16, c); self.line(x + 1, 4, x + 1, 16, c)
            tip = 2 if direction == '^' else 18
            s = 1 if direction == '^' else -1
            for k in range(5): self.line(x - k, tip + s * k, x + 1 + k, tip + s * k, c)

def floppy(c, extra=None):
    c.rect(3, 3, 17, 17, INK, BLUE)
    c.rect(6, 3, 14, 8, INK, WHITE)
    c.rect(6, 12, 14, 17, INK, GREY)
    if extra: c.text(13, 13, extra, RED)

def magnifier(c):
    c.disc(8, 8, 5, INK, ring=True)
    c.disc(8, 8, 3, WHITE)
    c.line(12, 12, 17, 17, INK); c.line(13, 12, 18, 17, INK)

PICTURES = {
    0: lambda c: c.page(),
    1: lambda c: (c.rect(2, 6, 18, 16, INK, YELLOW), c.rect(2, 4, 8, 6, INK, YELLOW)),
    2: lambda c: floppy(c),
    3: lambda c: floppy(c, 'a'),
    4: lambda c: (c.rect(5, 2, 15, 8, INK, WHITE), c.rect(2, 8, 18, 15, INK, GREY), c.rect(5, 13, 15, 18, INK, WHITE)),
    5: magnifier,
    6: lambda c: (magnifier(c), c.text(14, 2, 'R', RED)),
    7: lambda c: (magnifier(c), c.text(14, 2, '>', GREEN)),
    8: lambda c: (c.disc(6, 15, 3, INK, ring=True), c.disc(14, 15, 3, INK, ring=True), c.line(7, 12, 14, 2, INK), c.line(13, 12, 6, 2, INK)),
    9: lambda c: (c.page(2, 2, 12, 14, False), c.page(7, 6, 17, 18, True)),
    10: lambda c: (c.disc(6, 15, 3, INK, ring=True), c.disc(14, 15, 3, INK, ring=True), c.line(7, 12, 14, 2, INK), c.line(13, 12, 6, 2, INK), c.text(15, 1, '+', GREEN)),
    11: lambda c: (c.page(), c.text(14, 12, '+', GREEN, 1), c.rect(13, 11, 17, 17, GREEN)),
    12: lambda c: (c.rect(3, 3, 16, 18, INK, YELLOW), c.rect(7, 1, 12, 4, INK, GREY), c.rect(6, 7, 13, 16, INK, WHITE)),
    13: lambda c: (c.text(3, 3, '0F', INK, 2) if False else c.text(2, 6, '0', BLUE, 2), c.text(11, 6, 'F', BLUE, 2)),
    14: lambda c: (c.disc(11, 11, 6, INK, ring=True), c.rect(3, 2, 10, 10, BACK, BACK), c.line(4, 4, 8, 4, INK), c.line(4, 4, 4, 8, INK), c.line(4, 4, 9, 9, INK)),
    15: lambda c: (c.disc(9, 11, 6, INK, ring=True), c.rect(10, 2, 17, 10, BACK, BACK), c.line(12, 4, 16, 4, INK), c.line(16, 4, 16, 8, INK), c.line(16, 4, 11, 9, INK)),
    16: lambda c: c.text(3, 7, 'P', INK, 2) or c.text(11, 7, '>', INK, 2),
    17: lambda c: c.text(3, 7, 'L', INK, 2) or c.text(11, 7, '>', INK, 2),
    18: lambda c: [c.line(3, y, 17 if y < 14 else 11, y, INK) for y in (4, 7, 10, 13, 16)],
    19: lambda c: ([c.line(3, y, 17, y, INK) for y in (4, 7, 10)], c.rect(2, 12, 18, 18, BLUE)),
    20: lambda c: c.text(2, 5, 'Aa', INK, 2),
    21: lambda c: c.text(6, 5, 'A', INK, 2),
    22: lambda c: c.text(6, 5, 'a', INK, 2),
    23: lambda c: ([c.line(8, y, 17, y, INK) for y in (4, 8, 12, 16)], c.text(2, 8, '>', BLUE)),
    24: lambda c: ([c.line(8, y, 17, y, INK) for y in (4, 8, 12, 16)], c.text(2, 8, '<', BLUE)),
    25: lambda c: c.disc(10, 10, 6, RED),
    26: lambda c: [c.line(6, 4 + k, 6 + k, 4 + k, GREEN) or c.line(6, 16 - k, 6 + k, 16 - k, GREEN) for k in range(7)],
    27: lambda c: c.rect(5, 5, 15, 15, INK, GREY),
    28: lambda c: (c.page(), c.arrow('>', RED, 14)),
    29: lambda c: (c.page(), c.arrow('<', GREEN, 14)),
    30: lambda c: c.text(2, 7, 'EOL', INK),
    31: lambda c: (c.rect(4, 6, 16, 14, BLUE), c.arrow('v', INK)),
    32: lambda c: (c.rect(4, 6, 16, 14, BLUE), c.line(4, 6, 16, 14, RED), c.line(4, 14, 16, 6, RED)),
    33: lambda c: c.text(3, 7, 'SP', INK) or c.text(11, 7, 'T', BLUE),
    34: lambda c: c.text(3, 7, 'T', BLUE) or c.text(9, 7, 'SP', INK),
    35: lambda c: (c.rect(2, 3, 18, 17, INK, WHITE), c.rect(2, 3, 18, 6, INK, BLUE)),
    36: lambda c: (c.disc(10, 10, 6, INK, ring=True), c.disc(10, 10, 2, INK)),
    37: lambda c: (c.disc(10, 10, 6, INK, ring=True), c.disc(10, 10, 2, INK), c.line(3, 17, 17, 3, RED)),
    38: lambda c: c.text(3, 7, 'ML', INK, 1),
    39: lambda c: ([c.line(3, 4, 17, 4, INK), c.line(7, 8, 17, 8, INK), c.line(7, 12, 17, 12, INK)], c.text(2, 14, 'AI', GREY)),
    40: lambda c: (magnifier(c), c.text(14, 2, '<', GREEN)),
    41: lambda c: c.arrow('^', BLUE),
    42: lambda c: c.arrow('v', BLUE),
    43: lambda c: (c.rect(2, 2, 18, 18, INK, (0, 128, 128, 255)), c.text(5, 5, 'T', WHITE, 3)),
    44: lambda c: ([c.line(3, 4, 17, 4, INK), c.line(7, 8, 17, 8, INK), c.line(7, 12, 17, 12, INK)], c.text(2, 14, 'AI', GREEN)),
    45: lambda c: (c.rect(2, 2, 18, 18, INK, (200, 200, 200, 255)), c.text(5, 5, 'T', GREY, 3)),
    46: lambda c: c.page(),
    47: lambda c: c.page(),
}

CELLS = {}
for n in range(48):
    c = Canvas()
    PICTURES.get(n, lambda c: c.rect(5, 5, 15, 15, GREY))(c)
    CELLS[n] = c.p

def tools(x, y):
    # The drawing code takes cell rows 111 - (n / 8) * 22 and up, counted
    # from the bottom of the 133 rows: one row down from the top here.
    yy = y - 1
    if yy < 0: return BACK
    cell, cx, cy = (yy // 22) * 8 + x // 22, x % 22, yy % 22
    if cx == 0 or cy == 21 or cell >= 48: return BACK
    return CELLS[cell][cy][cx - 1]


# The about box: a page with lines and a quill (10008), and the face of its
# close button (10004).
def aboutpage(x, y):
    if 10 <= x <= 53 and 4 <= y <= 59:
        if x in (10, 53) or y in (4, 59): return (40, 40, 90, 255)
        if y >= 14 and y % 6 == 2 and 16 <= x <= 47: return (60, 60, 160, 255)
        return (250, 250, 240, 255)
    # the quill: a slanted feather from the upper right to the page
    d = (x - 30) - (60 - y) * 0.55
    if 0 <= 60 - y <= 58 and abs(d) <= max(1, 6 - abs(60 - y - 34) / 5): return (150, 90, 30, 255)
    return CLEAR

def aboutbutton(x, y):
    if x in (0, 39) or y in (0, 23): return (60, 60, 60, 255)
    if (abs(x - 20) - abs(y - 12)) in (0, 1) and 6 <= y <= 18 and 14 <= x <= 26: return (160, 20, 20, 255)
    return (214, 214, 214, 255)

png('Quillpad.png', 32, 32, icon)
png('XHair.png', 32, 32, xhair)
png('Drag.png', 32, 32, drag)
png('Toolbar.png', 176, 133, tools)
png('About.png', 64, 64, aboutpage)
png('AboutClose.png', 40, 24, aboutbutton)
