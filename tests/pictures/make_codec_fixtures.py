#!/usr/bin/env python3
"""Makes the WebP, AVIF and HEIC fixtures of the codec tests with Debian's encoders (cwebp and img2webp of the
webp package, avifenc of libavif-bin, heif-enc of libheif-examples with make_tiled_heic.py for a grid of tiles,
ImageMagick for the sources) and writes them, byte for byte, into one C++
header, so that the native tests and the Windows-side tests under Wine decode the same files.

    make_codec_fixtures.py OUT_HEADER

Every picture is 64 x 48 in four quadrants of known colours (see codec_fixture_checks.h); each fixture says how
its pixels should come out. Broken files (cut, corrupt) are made from these by the tests themselves."""
import os
import struct
import subprocess
import sys
import tempfile
import zlib

WIDTH, HEIGHT = 64, 48
# Top left, top right, bottom left, bottom right (R, G, B): as codec_fixture_checks.h.
QUADRANTS = [(220, 40, 40), (40, 200, 60), (40, 60, 210), (230, 220, 50)]
PART_ALPHA = 96
GREYS = [(40, 40, 40), (120, 120, 120), (200, 200, 200), (250, 250, 250)]


def run(*args):
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def source(path, colours, transparent_left=False):
    """A PNG of four quadrants; with transparent_left the left half is fully transparent."""
    w2, h2 = WIDTH // 2, HEIGHT // 2
    draw = []
    for i, (r, g, b) in enumerate(colours):
        x, y = (i % 2) * w2, (i // 2) * h2
        draw += ["-fill", f"rgb({r},{g},{b})", "-draw", f"rectangle {x},{y} {x + w2 - 1},{y + h2 - 1}"]
    args = ["convert", "-size", f"{WIDTH}x{HEIGHT}", "xc:white"] + draw
    if transparent_left:
        args += ["-alpha", "set", "-region", f"{w2}x{HEIGHT}+0+0", "-alpha", "transparent", "+region"]
    run(*args, "PNG32:" + path)


def solid_png(path, width, height, rgb):
    """A PNG of one colour, written directly: ImageMagick would hold the whole picture in 16-bit channels."""
    row = b"\x00" + bytes(rgb) * width
    packer = zlib.compressobj(6)
    data = b"".join(packer.compress(row) for _ in range(height)) + packer.flush()

    def chunk(tag, body):
        return struct.pack(">I", len(body)) + tag + body + struct.pack(">I", zlib.crc32(tag + body) & 0xFFFFFFFF)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", data) + chunk(b"IEND", b""))


def part_alpha_png(path):
    """The quadrants as R, G, B, A, the left half at PART_ALPHA, written directly so that the alpha is exact."""
    rows = b""
    for y in range(HEIGHT):
        row = bytearray(b"\x00")
        for x in range(WIDTH):
            quadrant = (2 if y >= HEIGHT // 2 else 0) + (1 if x >= WIDTH // 2 else 0)
            row += bytes(QUADRANTS[quadrant]) + bytes([PART_ALPHA if x < WIDTH // 2 else 255])
        rows += row

    def chunk(tag, body):
        return struct.pack(">I", len(body)) + tag + body + struct.pack(">I", zlib.crc32(tag + body) & 0xFFFFFFFF)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 6, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def main():
    out_header = sys.argv[1]
    work = tempfile.mkdtemp(prefix="codec-fixtures-")
    colour, grey, alpha, white = (os.path.join(work, n) for n in ("colour.png", "grey.png", "alpha.png", "white.png"))
    source(colour, QUADRANTS)
    source(grey, GREYS)
    source(alpha, QUADRANTS, transparent_left=True)
    run("convert", "-size", f"{WIDTH}x{HEIGHT}", "xc:white", "PNG32:" + white)

    deep = os.path.join(work, "colour16.png")
    run("convert", colour, "-depth", "16", "PNG48:" + deep)
    # name, kind, command that writes the file, colours, transparent left half, EXIF orientation, tolerance,
    # the longer side of its thumbnail item
    fixtures = []

    def add(name, kind, command, colours="colour", transparent=False, orientation=1, tolerance=8, thumbnail=0):
        path = os.path.join(work, name)
        run(*[path if part == "@" else part for part in command])
        with open(path, "rb") as f:
            fixtures.append((name, kind, f.read(), colours, transparent, orientation, tolerance, thumbnail))

    add("lossy.webp", "Webp", ["cwebp", "-quiet", "-q", "95", colour, "-o", "@"], tolerance=24)
    add("lossless.webp", "Webp", ["cwebp", "-quiet", "-lossless", colour, "-o", "@"], tolerance=0)
    add("alpha.webp", "Webp", ["cwebp", "-quiet", "-lossless", "-exact", alpha, "-o", "@"], transparent=True,
        tolerance=0)
    add("lossy_alpha.webp", "Webp", ["cwebp", "-quiet", "-q", "95", "-alpha_q", "100", alpha, "-o", "@"],
        transparent=True, tolerance=24)
    add("animated.webp", "Webp", ["img2webp", "-lossless", "-d", "100", colour, white, "-o", "@"], tolerance=0)
    avif = ["avifenc", "--speed", "10", "--min", "0", "--max", "4", "--minalpha", "0", "--maxalpha", "0"]
    for depth in (8, 10, 12):
        for yuv in ("420", "422", "444"):
            add(f"d{depth}_{yuv}.avif", "Avif", avif + ["-d", str(depth), "-y", yuv, colour, "-o", "@"],
                tolerance=28 if yuv != "444" else 12)
    add("d8_400.avif", "Avif", avif + ["-d", "8", "-y", "400", grey, "-o", "@"], colours="grey", tolerance=8)
    add("d10_400.avif", "Avif", avif + ["-d", "10", "-y", "400", grey, "-o", "@"], colours="grey", tolerance=8)
    add("alpha.avif", "Avif", avif + ["-d", "8", "-y", "444", alpha, "-o", "@"], transparent=True, tolerance=12)
    add("sequence.avifs", "Avif", avif + ["-d", "8", "-y", "444", colour, white, "-o", "@"], tolerance=12)
    for angle in range(4):
        for mirror in (None, 0, 1):
            if angle == 0 and mirror is None:
                continue
            extra = ["--irot", str(angle)] + (["--imir", str(mirror)] if mirror is not None else [])
            table = [[1, 4, 2], [8, 5, 7], [3, 2, 4], [6, 7, 5]]
            orientation = table[angle][0 if mirror is None else 1 + mirror]
            name = f"irot{angle}" + ("" if mirror is None else f"_imir{mirror}") + ".avif"
            add(name, "Avif", avif + ["-d", "8", "-y", "444"] + extra + [colour, "-o", "@"],
                orientation=orientation, tolerance=12)

    heic = ["heif-enc", "-q", "95", "-p", "chroma=444"]
    add("d8.heic", "Heif", heic + ["-o", "@", colour], tolerance=12)
    add("d10.heic", "Heif", heic + ["-b", "10", "-o", "@", deep], tolerance=12)
    add("alpha.heic", "Heif", heic + ["-o", "@", alpha], transparent=True, tolerance=12)
    add("thumbnail.heic", "Heif", heic + ["--thumb", "48", "-o", "@", colour], tolerance=12, thumbnail=48)
    add("grid.heic", "Heif", ["python3", os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                      "make_tiled_heic.py"), colour, "@", "--tile", "32",
                              "--quality", "95"], tolerance=16)
    # Turned and mirrored grids: the transformations apply to the assembled picture, not to each tile.
    for angle, mirror, orientation in ((1, 0, 5), (3, None, 6), (2, 1, 4)):
        extra = ["--irot", str(angle)] + (["--imir", str(mirror)] if mirror is not None else [])
        name = f"grid_irot{angle}" + ("" if mirror is None else f"_imir{mirror}") + ".heic"
        add(name, "Heif", ["python3", os.path.join(os.path.dirname(os.path.abspath(__file__)), "make_tiled_heic.py"),
                           colour, "@", "--tile", "32", "--quality", "95"] + extra, orientation=orientation,
            tolerance=16)

    lines = ["// Made by tests/pictures/make_codec_fixtures.py when the build is configured; not edited by hand.",
             "#pragma once", "#include <cstddef>", "#include <cstdint>", "",
             "struct CodecFixture {", "  const char* name;", "  int32_t type;  // PictureType",
             "  const uint8_t* bytes;", "  size_t size;", "  bool grey;          // the grey quadrants",
             "  bool transparentLeft;  // the left half is transparent (shown black)",
             "  int32_t orientation;   // the EXIF orientation its rotation and mirror amount to",
             "  int tolerance;         // per channel, at a quadrant's centre",
             "  int32_t thumbnailLonger;  // the longer side of its thumbnail item, 0 without one", "};", ""]
    for i, (name, kind, data, colours, transparent, orientation, tolerance, thumbnail) in enumerate(fixtures):
        body = ",".join(str(b) for b in data)
        lines.append(f"inline constexpr uint8_t CodecFixtureBytes{i}[] = {{{body}}};")
    lines.append("inline constexpr CodecFixture CodecFixtures[] = {")
    for i, (name, kind, data, colours, transparent, orientation, tolerance, thumbnail) in enumerate(fixtures):
        lines.append(f'    {{"{name}", PictureType{kind}, CodecFixtureBytes{i}, sizeof CodecFixtureBytes{i}, '
                     f'{"true" if colours == "grey" else "false"}, {"true" if transparent else "false"}, '
                     f'{orientation}, {tolerance}, {thumbnail}}},')
    lines.append("};")
    # The colour fixture and its transparent twin tagged Display P3 (nclx 12/13/6): kept out of the table,
    # whose checks want the quadrants' own colours.
    for name, picture in (("HeifDisplayP3", colour), ("HeifDisplayP3Alpha", alpha)):
        path = os.path.join(work, name + ".avif")
        run(*avif, "-d", "8", "-y", "444", "--cicp", "12/13/6", picture, "-o", path)
        with open(path, "rb") as f:
            lines.append(f"inline constexpr uint8_t {name}[] = {{{','.join(str(b) for b in f.read())}}};")
    # An animation whose first frame's left half is partly transparent (alpha PART_ALPHA): kept out of the table
    # too, for the colour tests, which tag it and want its colours turned before the alpha is laid on.
    part = os.path.join(work, "part_alpha.png")
    part_alpha_png(part)
    run("img2webp", "-lossless", "-d", "100", part, white, "-o", part + ".webp")
    with open(part + ".webp", "rb") as f:
        body = ",".join(str(b) for b in f.read())
    lines += ["", "// An animation whose first frame's left half has the quadrants' colours at this alpha.",
              f"constexpr int WebpPartAlpha = {PART_ALPHA};",
              f"inline constexpr uint8_t WebpAnimatedPartlyTransparent[] = {{{body}}};"]
    # A whole lossless WebP of 10001 x 10000 pixels, one more row of pixels than the store takes: libwebp
    # decodes it (it is within the format's limits), so only the program's own size check can refuse it.
    big = os.path.join(work, "beyond_the_store.png")
    solid_png(big, 10001, 10000, (200, 30, 30))
    run("cwebp", "-quiet", "-lossless", "-z", "0", big, "-o", big + ".webp")
    with open(big + ".webp", "rb") as f:
        body = ",".join(str(b) for b in f.read())
    lines += ["", "// 10001 x 10000 pixels of one colour, a whole picture that only the store's limit refuses.",
              f"inline constexpr uint8_t WebpBeyondTheStore[] = {{{body}}};"]
    os.makedirs(os.path.dirname(out_header) or ".", exist_ok=True)
    with open(out_header + ".tmp", "w") as f:
        f.write("\n".join(lines) + "\n")
    os.replace(out_header + ".tmp", out_header)
    subprocess.run(["rm", "-rf", work])


if __name__ == "__main__":
    main()
