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

# The toolbar bitmap: 8 cells of 22 x 22 pixels a row, six rows; each
# 21 x 21 picture a plain mark of its own colour.
def tools(x, y):
    cell, cx, cy = (y // 22) * 8 + x // 22, x % 22, y % 22
    if cx == 0 or cy == 21: return (204, 216, 255, 255)
    hue = (cell * 47) % 255
    inside = 4 <= cx <= 17 and 4 <= cy <= 17
    if inside and (cx in (4, 17) or cy in (4, 17)): return (40, 40, 40, 255)
    if inside: return (hue, 255 - hue, (hue * 3) % 255, 255)
    return (204, 216, 255, 255)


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
