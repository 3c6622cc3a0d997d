#!/usr/bin/env python3
"""Writes the hand-made seed inputs of the fuzz targets into fuzz/corpus/<target>/seed-*.

The targets read their inputs through libFuzzer's FuzzedDataProvider, which takes whole-number choices from
the END of the input (the first choice from the last byte, a multi-byte number most significant byte first)
and strings and byte runs from the FRONT. ConsumeRandomLengthString reads a backslash followed by another
backslash as one backslash, and a backslash followed by anything else as the end of the string. The seeds
below are built with those rules so that the fuzzers start from realistic paths and command lines.

Files named other than seed-* in the corpus folders are regression inputs of fixed bugs; keep them. The JPEG
decoder's starting files (fuzz_jpeg_decode/fixture-*) are real JPEGs, written by libjpeg's compressor in the
decoder's tests: VARNHOLT_UPDATE_SEEDS=1 build/native/test_pictures --gtest_filter='JpegFuzzSeeds*'. The
profile reader's (fuzz_icc_profile/profile-*) are the colour tests' profiles (tests/support/test_profiles.h:
Display P3, Adobe RGB, a linear grey, and P3 in two APP2 chunks of a JPEG head), written once with Little CMS.
Run: python3 fuzz/make_seeds.py
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def text(value):
    """A string for ConsumeRandomLengthString, with its end marker."""
    return value.replace("\\", "\\\\").encode("latin-1") + b"\\E"


def tail(*choices):
    """Whole-number choices (each a list of bytes, most significant first) in the order they are consumed."""
    consumed = [byte for choice in choices for byte in choice]
    return bytes(reversed(consumed))


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "seed-" + name), "wb") as f:
        f.write(data)


def launch_arguments():
    # Text from the front; then byte_wide, whole_command_line from the end (the last byte is consumed first).
    cases = {
        "shell-command-line": (b'"C:\\Program Files\\kelvo.exe" kelvonow D:\\My*Music\\a*b.mp3 0 ', True),
        "replay-on": (b" KelvoNow C:\\clip.wav 1 ", False),
        "flag-overflow": (b" kelvonow x 99999999999999999999 ", False),
        "many-tokens": (b" ".join([b"kelvonow"] + [b"t%d" % k for k in range(25)]), False),
        "long-path-token": (b" kelvonow C:\\" + b"a" * 300 + b" 0", False),
    }
    for name, (line, whole) in cases.items():
        write("fuzz_launch_arguments", name, line + tail([1], [1 if whole else 0]))


def picture_name():
    # Depth and folder-name length from the end, the name from the front.
    for label, name, depth, length in [("upper-case", "photo.JPG", 2, 5), ("dot-first", ".bmp", 0, 1),
                                       ("long-extension", "a.bmpbmpbmpbmpbmpbmp", 3, 3),
                                       ("deep-folder", "holiday 2019.jpeg", 19, 12),
                                       ("long-name", "x" * 250 + ".bmp", 1, 1)]:
        write("fuzz_picture_name", label, name.encode() + tail([depth], [length - 1]))


def navigation():
    def seed(browsed, entries, steps):
        """entries: (name, is_file); steps: ('up',) or ('enter', k). No folder-browser answers."""
        front = text(browsed) + b"".join(text(name) for name, _ in entries)
        choices = [[len(entries)]]
        for _, is_file in entries:
            choices.append([1 if is_file else 0])
        choices.append([0])                # no scripted browser answers: it is cancelled
        choices.append([len(steps) - 1])   # steps: 1 + value
        for step in steps:
            if step[0] == "up":
                choices.append([1])
            else:
                choices += [[0], [1], [step[1] + 1]]   # enter, not far, entry (range starts at -1)
        return front + tail(*choices)

    deep = "C:\\" + "\\".join(["d" * 50] * 5)
    write("fuzz_navigation", "photos", seed("D:\\photos\\2019", [(".", 0), ("..", 0), ("holiday", 0)],
                                          [("enter", 3), ("up",), ("up",), ("up",)]))
    write("fuzz_navigation", "near-limit", seed(deep, [("ab", 0), ("c" * 200, 0)], [("enter", 1), ("up",)]))
    write("fuzz_navigation", "very-long", seed("C:\\" + "e" * 2990, [("f", 0)], [("up",), ("enter", 1)]))
    write("fuzz_navigation", "drive-root", seed("D:\\", [("holiday", 0)], [("enter", 1), ("up",), ("up",)]))


def text_drawing():
    # width, height, variant, near_frame, x, y, limit, id (4 bytes each), red, as_letters (0: the bytes as
    # they come); then the text.
    def seed(text_bytes, variant, x, y, limit):
        def int32(v):
            u = (v + 2**31) % 2**32
            return list(u.to_bytes(4, "big"))
        return text_bytes + tail([63], [31], [variant], [0], int32(x), int32(y), int32(limit), int32(7), [255], [0])
    write("fuzz_text_drawing", "label", seed(b"THUMBNAILS", 2, 2, 20, 0))
    write("fuzz_text_drawing", "clipped-row", seed(b"holiday 2019.jpg", 3, -5, 12, 40))
    write("fuzz_text_drawing", "every-byte", seed(bytes(range(1, 256)), 1, 0, 8, 30))
    names = "Café Größe Łódź Příliš İstanbul Ελλάδα Москва 北京 \U0001F600 ‘’“”–—…€°×".encode("utf-8")
    write("fuzz_text_drawing", "names-utf8", seed(names + b" \xc3( \xe2\x82 \xff\xc0\xaf", 3, 1, 12, 50))
    write("fuzz_text_drawing", "cut-inside-a-letter", seed(b"n" * 254 + "é€".encode("utf-8"), 2, -900, 12, 0))


def launch_round_trip():
    for name, folder, entry in [("songs", "D:\\songs", "my song.mp3"), ("root", "D:\\", "a b.wav"),
                                ("trailing", "D:\\old films\\", " two  spaces .avi"),
                                ("at-limit", "C:\\" + "m" * 240, "n" * 15)]:
        write("fuzz_launch_round_trip", name, text(folder) + text(entry))


def picture_header():
    import struct
    fixtures = os.path.join(HERE, "..", "tests", "fixtures", "library")
    for name in ("baseline_16x8.jpg", "progressive_16x8.jpg"):
        with open(os.path.join(fixtures, name), "rb") as f:
            write("fuzz_picture_header", name.split(".")[0], f.read())
    write("fuzz_picture_header", "bmp", b"BM" + struct.pack("<IHHIIiiHH", 54, 0, 0, 54, 40, 300, -200, 1, 24))
    write("fuzz_picture_header", "bmp-core", b"BM" + struct.pack("<IHHIIHHHH", 26, 0, 0, 26, 12, 640, 480, 1, 24))
    write("fuzz_picture_header", "gif", b"GIF89a" + struct.pack("<HH", 640, 480) + b"\x00\x00\x00;")
    write("fuzz_picture_header", "png", png_header(640, 480))
    write("fuzz_picture_header", "png-huge", png_header(70000, 70000))
    write("fuzz_picture_header", "tiff-le", tiff(True, [(256, 3, 640), (257, 3, 480)]))
    write("fuzz_picture_header", "tiff-be", tiff(False, [(256, 4, 70000), (257, 4, 70000)]))
    # A GIF with a global table of 4 colours, a comment and a first image reaching past its 10 x 10 screen.
    write("fuzz_picture_header", "gif-big-image",
          b"GIF89a" + struct.pack("<HHBBB", 10, 10, 0x81, 0, 0) + bytes(12) + b"\x21\xfe\x02hi\x00"
          + b"\x2c" + struct.pack("<HHHHB", 3, 0, 65535, 65535, 0) + b"\x02\x01\x2c\x00\x3b")


def png_header(width, height):
    import struct
    import zlib
    body = b"IHDR" + struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + struct.pack(">I", 13) + body + struct.pack(">I", zlib.crc32(body))


def tiff(little_endian, entries):
    """A TIFF header and IFD0 of (tag, type, value) entries, each one value, SHORT (3) or LONG (4)."""
    import struct
    order = "<" if little_endian else ">"
    out = (b"II*\x00" if little_endian else b"MM\x00*") + struct.pack(order + "IH", 8, len(entries))
    for tag, kind, value in entries:
        packed = struct.pack(order + "HH", value, 0) if kind == 3 else struct.pack(order + "I", value)
        out += struct.pack(order + "HHI", tag, kind, 1) + packed
    return out + struct.pack(order + "I", 0)


def exif_orientation():
    import struct
    with open(os.path.join(HERE, "..", "tests", "fixtures", "library", "baseline_16x8.jpg"), "rb") as f:
        jpeg = f.read()
    for value, little_endian in [(6, False), (8, True), (3, False)]:
        block = b"Exif\x00\x00" + tiff(little_endian, [(0x010F, 3, 0), (0x0112, 3, value)])
        segment = b"\xff\xe1" + struct.pack(">H", len(block) + 2) + block
        write("fuzz_exif_orientation", "jpeg-%d" % value, jpeg[:2] + segment + jpeg[2:])
    write("fuzz_exif_orientation", "tiff-5", tiff(True, [(256, 3, 4), (257, 3, 3), (0x0112, 3, 5)]))


def raw_decode():
    # Small DNG files as cameras write them (scripts/make_dng.py): a JPEG preview in IFD0 and the mosaic in a
    # SubIFD, turned; and the mosaic alone, which LibRaw decodes at half size.
    import sys
    sys.path.insert(0, os.path.join(HERE, "..", "scripts"))
    import make_dng
    preview = (8, 6, make_dng.preview_jpeg(8, 6))
    write("fuzz_raw_decode", "preview.dng", make_dng.dng((16, 12), preview))
    write("fuzz_raw_decode", "preview-turned.dng", make_dng.dng((16, 12), preview, orientation=6))
    write("fuzz_raw_decode", "no-preview.dng", make_dng.dng((16, 12)))


if __name__ == "__main__":
    launch_arguments()
    picture_name()
    navigation()
    text_drawing()
    launch_round_trip()
    picture_header()
    exif_orientation()
    raw_decode()
