#!/usr/bin/env python3
"""Turns the icon's drawing (rows of characters in a text file) into a Windows .ico file.

    python3 scripts/make-icon.py shell/app/win32/varnholt_icon.txt build/.../varnholt.ico

The drawing file holds, in this order:
    colour <character> <rrggbb | transparent>   one line per character used in the rows
    image <size>                                 then <size> rows of <size> characters, top row first
Blank lines and lines starting with '#' are ignored. Every image becomes one 32-bit entry of the .ico
(a BITMAPINFOHEADER, the pixels bottom row first as B, G, R, A, and the 1-bit mask, 1 where transparent).
The output depends on the drawing alone, so the same drawing always gives the same bytes.
"""
import struct
import sys


def fail(path, line_number, text):
    sys.exit("make-icon: %s:%d: %s" % (path, line_number, text))


def read_drawing(path):
    """{character: (r, g, b, a)} and [(size, rows)] in the file's order."""
    colours, images = {}, []
    with open(path, encoding="ascii") as f:
        lines = f.read().splitlines()
    i = 0
    while i < len(lines):
        line = lines[i].strip()
        i += 1
        if not line or line.startswith("#"):
            continue
        words = line.split()
        if words[0] == "colour" and len(words) == 3 and len(words[1]) == 1:
            if words[2] == "transparent":
                colours[words[1]] = (0, 0, 0, 0)
            elif len(words[2]) == 6:
                value = int(words[2], 16)
                colours[words[1]] = (value >> 16, (value >> 8) & 0xFF, value & 0xFF, 255)
            else:
                fail(path, i, "a colour is rrggbb or transparent")
        elif words[0] == "image" and len(words) == 2 and words[1].isdigit():
            size = int(words[1])
            if not 1 <= size <= 256:
                fail(path, i, "an icon image is 1 to 256 pixels square")
            rows = [row.strip() for row in lines[i:i + size]]
            for n, row in enumerate(rows):
                if len(row) != size:
                    fail(path, i + n + 1, "row of %d characters in an image of %d" % (len(row), size))
                unknown = set(row) - set(colours)
                if unknown:
                    fail(path, i + n + 1, "characters without a colour: %s" % "".join(sorted(unknown)))
            if len(rows) != size:
                fail(path, i, "the image has %d rows, not %d" % (len(rows), size))
            images.append((size, rows))
            i += size
        else:
            fail(path, i, "expected 'colour C rrggbb' or 'image SIZE'")
    if not images:
        sys.exit("make-icon: %s holds no image" % path)
    return colours, images


def icon_image(size, rows, colours):
    """One image of the .ico: header, colour pixels and mask, rows bottom-up."""
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = bytearray()
    mask = bytearray()
    mask_row_bytes = (size + 31) // 32 * 4
    for row in reversed(rows):
        bits = bytearray(mask_row_bytes)
        for x, character in enumerate(row):
            r, g, b, a = colours[character]
            pixels += bytes((b, g, r, a))
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + bytes(pixels) + bytes(mask)


def icon_file(colours, images):
    images = sorted(images)  # smallest first, a fixed order
    entries, data = [], []
    offset = 6 + 16 * len(images)
    for size, rows in images:
        image = icon_image(size, rows, colours)
        entries.append(struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), offset))
        data.append(image)
        offset += len(image)
    return struct.pack("<HHH", 0, 1, len(images)) + b"".join(entries) + b"".join(data)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: make-icon.py DRAWING.txt OUTPUT.ico")
    colours, images = read_drawing(sys.argv[1])
    with open(sys.argv[2], "wb") as f:
        f.write(icon_file(colours, images))


if __name__ == "__main__":
    main()
