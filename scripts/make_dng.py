#!/usr/bin/env python3
"""Writes a small DNG as cameras do: a TIFF whose first directory (IFD0) is a JPEG preview and whose raw image,
a Bayer mosaic of 16-bit samples (RGGB), lies in a SubIFD; or, with no preview, a TIFF whose IFD0 is the raw
image itself. The tests, the sample folder and the benchmarks make their DNG files with it.

    make_dng.py OUT.dng --sensor WxH [--preview WxH | --preview-jpeg FILE] [--preview-profile ICC]
                [--orientation N]

The raw image holds four quadrants: top left bright red, top right bright green, bottom left dark blue,
bottom right mid grey (as sensor values; the half-size decode shows the left half brighter at the top). The
preview, when asked for by size, is a JPEG of the same four quadrants in the colours of QUADRANTS, drawn by
ImageMagick. --preview-profile tags the preview with an ICC profile (APP2 chunks), as a camera set to a wide
colour space does.
"""
import argparse
import struct
import subprocess

# Top left, top right, bottom left, bottom right (R, G, B) of the preview.
QUADRANTS = [(220, 40, 40), (40, 200, 60), (40, 60, 210), (230, 220, 50)]
WHITE_LEVEL = 4095
# Sensor values (R, G, B) of each quadrant's photosites.
SENSOR = [(4000, 600, 600), (600, 4000, 600), (100, 100, 1200), (2000, 2000, 2000)]

BYTE, ASCII, SHORT, LONG, RATIONAL, SRATIONAL = 1, 2, 3, 4, 5, 10
SIZES = {BYTE: 1, ASCII: 1, SHORT: 2, LONG: 4, RATIONAL: 8, SRATIONAL: 8}


def preview_jpeg(width, height, quality=90):
    """A baseline JPEG of the four quadrants."""
    w2, h2 = width // 2, height // 2
    draw = []
    for i, (r, g, b) in enumerate(QUADRANTS):
        x, y = (i % 2) * w2, (i // 2) * h2
        x1 = width - 1 if i % 2 else w2 - 1
        y1 = height - 1 if i // 2 else h2 - 1
        draw += ["-fill", f"rgb({r},{g},{b})", "-draw", f"rectangle {x},{y} {x1},{y1}"]
    return subprocess.run(["convert", "-size", f"{width}x{height}", "xc:white"] + draw +
                          ["-quality", str(quality), "-sampling-factor", "2x2", "-strip", "jpg:-"],
                          check=True, capture_output=True).stdout


def with_icc_profile(jpeg, profile):
    """jpeg with profile in APP2 "ICC_PROFILE" chunks of at most 65,519 bytes, right after its APP0 segment
    (or its SOI when it has none)."""
    step = 65519
    pieces = [profile[i:i + step] for i in range(0, len(profile), step)]
    chunks = b"".join(b"\xff\xe2" + struct.pack(">H", 2 + 14 + len(piece)) + b"ICC_PROFILE\0" +
                      bytes([number, len(pieces)]) + piece for number, piece in enumerate(pieces, 1))
    at = 2
    if jpeg[2:4] == b"\xff\xe0":
        at = 4 + struct.unpack(">H", jpeg[4:6])[0]
    return jpeg[:at] + chunks + jpeg[at:]


def mosaic(width, height):
    """The raw samples, little-endian, row by row: an RGGB mosaic of the four quadrants. Four rows differ (even
    and odd, top and bottom half); each is made once."""
    def row(y):
        out = bytearray()
        for x in range(width):
            r, g, b = SENSOR[(2 if y >= height // 2 else 0) + (1 if x >= width // 2 else 0)]
            value = (r if x % 2 == 0 else g) if y % 2 == 0 else (g if x % 2 == 0 else b)
            out += struct.pack("<H", value)
        return bytes(out)
    kinds = {}
    rows = []
    for y in range(height):
        key = (y % 2, y >= height // 2)
        if key not in kinds:
            kinds[key] = row(y)
        rows.append(kinds[key])
    return b"".join(rows)


class Tiff:
    """A little-endian TIFF laid out as it is written: directories and their data in order."""

    def __init__(self):
        self.data = bytearray(b"II*\0\0\0\0\0")

    def blob(self, payload):
        """Appends payload (word-aligned) and returns its offset."""
        if len(self.data) % 2:
            self.data += b"\0"
        offset = len(self.data)
        self.data += payload
        return offset

    def directory(self, entries):
        """Writes one IFD of entries [(tag, type, values)] (values a list of numbers, bytes or text) and its
        out-of-line values after it; returns the IFD's offset. The next-IFD link is 0."""
        entries = sorted(entries)
        if len(self.data) % 2:
            self.data += b"\0"
        start = len(self.data)
        extra_at = start + 2 + 12 * len(entries) + 4
        head, extra = bytearray(struct.pack("<H", len(entries))), bytearray()
        for tag, kind, values in entries:
            if kind == ASCII:
                payload = values.encode("ascii") + b"\0"
                count = len(payload)
            elif kind == BYTE:
                payload, count = bytes(values), len(values)
            elif kind in (RATIONAL, SRATIONAL):
                form = "<II" if kind == RATIONAL else "<ii"
                payload = b"".join(struct.pack(form, n, d) for n, d in values)
                count = len(values)
            else:
                payload = b"".join(struct.pack("<H" if kind == SHORT else "<I", v) for v in values)
                count = len(values)
            if len(payload) <= 4:
                field = payload.ljust(4, b"\0")
            else:
                field = struct.pack("<I", extra_at + len(extra))
                extra += payload
                if len(extra) % 2:
                    extra += b"\0"
            head += struct.pack("<HHI", tag, kind, count) + field
        head += struct.pack("<I", 0)
        self.data += head + extra
        return start

    def point_header_at(self, offset):
        self.data[4:8] = struct.pack("<I", offset)


def dng_tags(orientation):
    identity = [(1, 1), (0, 1), (0, 1), (0, 1), (1, 1), (0, 1), (0, 1), (0, 1), (1, 1)]
    return [(271, ASCII, "Varnholt"), (272, ASCII, "Test Camera"), (274, SHORT, [orientation]),
            (50706, BYTE, [1, 4, 0, 0]), (50707, BYTE, [1, 1, 0, 0]), (50708, ASCII, "Varnholt Test Camera"),
            (50721, SRATIONAL, identity), (50728, RATIONAL, [(1, 1), (1, 1), (1, 1)]), (50778, SHORT, [21])]


def raw_tags(width, height, strip):
    return [(254, LONG, [0]), (256, LONG, [width]), (257, LONG, [height]), (258, SHORT, [16]),
            (259, SHORT, [1]), (262, SHORT, [32803]), (273, LONG, [strip]), (277, SHORT, [1]),
            (278, LONG, [height]), (279, LONG, [width * height * 2]), (284, SHORT, [1]),
            (33421, SHORT, [2, 2]), (33422, BYTE, [0, 1, 1, 2]), (50717, LONG, [WHITE_LEVEL])]


def dng(sensor, preview=None, orientation=1, claimed_sensor=None, preview_at=None):
    """The bytes of a DNG: sensor (width, height) of raw samples; preview, when given, (width, height, JPEG
    bytes) in IFD0 and the raw image in a SubIFD; orientation, the TIFF tag 274 of IFD0. The tests' hostile
    files lie with claimed_sensor (the size the raw image's directory claims, its samples still those of
    sensor) and preview_at (the offset IFD0 gives for the preview)."""
    width, height = sensor
    tiff = Tiff()
    strip = tiff.blob(mosaic(width, height))
    claimed_width, claimed_height = claimed_sensor or sensor
    if preview is None:
        tiff.point_header_at(tiff.directory(raw_tags(claimed_width, claimed_height, strip) + dng_tags(orientation)))
        return bytes(tiff.data)
    preview_width, preview_height, jpeg = preview
    raw = tiff.directory(raw_tags(claimed_width, claimed_height, strip))
    jpeg_at = tiff.blob(jpeg)
    if preview_at is not None:
        jpeg_at = preview_at
    ifd0 = tiff.directory([(254, LONG, [1]), (256, LONG, [preview_width]), (257, LONG, [preview_height]),
                           (258, SHORT, [8, 8, 8]), (259, SHORT, [7]), (262, SHORT, [6]), (273, LONG, [jpeg_at]),
                           (277, SHORT, [3]), (278, LONG, [preview_height]), (279, LONG, [len(jpeg)]),
                           (330, LONG, [raw])] + dng_tags(orientation))
    tiff.point_header_at(ifd0)
    return bytes(tiff.data)


def size(text):
    width, height = text.lower().split("x")
    return int(width), int(height)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("out")
    parser.add_argument("--sensor", type=size, required=True)
    parser.add_argument("--preview", type=size)
    parser.add_argument("--preview-jpeg", help="a JPEG file to embed as it is, with its size given by --preview")
    parser.add_argument("--preview-profile", help="an ICC profile to tag the preview with")
    parser.add_argument("--orientation", type=int, default=1)
    args = parser.parse_args()
    preview = None
    if args.preview:
        if args.preview_jpeg:
            with open(args.preview_jpeg, "rb") as f:
                jpeg = f.read()
        else:
            jpeg = preview_jpeg(*args.preview)
        if args.preview_profile:
            with open(args.preview_profile, "rb") as f:
                jpeg = with_icc_profile(jpeg, f.read())
        preview = (args.preview[0], args.preview[1], jpeg)
    with open(args.out, "wb") as f:
        f.write(dng(args.sensor, preview, args.orientation))


if __name__ == "__main__":
    main()
