#!/usr/bin/env python3
"""Writes a HEIC whose primary image is a grid of tiles, as phones write their photos: heif-enc writes only
single images, so the picture is cut into tiles, each tile is encoded on its own by heif-enc, and the tiles'
coded data and decoder configurations (hvcC) are put together here under one grid item.

    make_tiled_heic.py SOURCE OUT.heic [--tile N] [--quality Q] [--irot A] [--imir AXIS]

SOURCE is any picture ImageMagick reads. Tiles are N x N (default 512; the right and bottom ones are filled out
with black, and the grid's output size crops that off again). --irot and --imir give the grid a rotation by A
quarter turns and a mirror about AXIS, in that order, as the file's own transformations."""
import argparse
import os
import struct
import subprocess
import tempfile


def box(kind, payload):
    return struct.pack(">I", 8 + len(payload)) + kind + payload


def full_box(kind, version, flags, payload):
    return box(kind, struct.pack(">I", (version << 24) | flags) + payload)


def boxes(data, start=0, end=None):
    """[(type, payload start, box end)] of the boxes in data[start:end]."""
    end = len(data) if end is None else end
    found, at = [], start
    while at + 8 <= end:
        size, kind = struct.unpack(">I4s", data[at:at + 8])
        header = 8
        if size == 1:
            size = struct.unpack(">Q", data[at + 8:at + 16])[0]
            header = 16
        elif size == 0:
            size = end - at
        found.append((kind, at + header, at + size))
        at += size
    return found


def child(data, parent_start, parent_end, kind):
    for k, s, e in boxes(data, parent_start, parent_end):
        if k == kind:
            return s, e
    raise ValueError("no %s box" % kind.decode())


def single_image_parts(path):
    """(hvcC box bytes, colr box bytes or b"", coded data) of the coded image of a file heif-enc wrote."""
    with open(path, "rb") as f:
        data = f.read()
    meta_start, meta_end = child(data, 0, len(data), b"meta")
    meta_start += 4
    ipco = child(data, *child(data, meta_start, meta_end, b"iprp"), b"ipco")
    hvcc = next(data[s - 8:e] for k, s, e in boxes(data, *ipco) if k == b"hvcC")
    # The colour description: without it a reader assumes another matrix than the encoder used.
    colr = next((data[s - 8:e] for k, s, e in boxes(data, *ipco) if k == b"colr"), b"")
    # heif-enc wraps even one image in a grid of one tile: the coded image is the one item of type hvc1.
    iinf_start, iinf_end = child(data, meta_start, meta_end, b"iinf")
    skip = 4 + (2 if data[iinf_start] == 0 else 4)
    primary = None
    for kind, start, _ in boxes(data, iinf_start + skip, iinf_end):
        if kind == b"infe" and data[start] == 2 and data[start + 8:start + 12] == b"hvc1":
            primary = struct.unpack(">H", data[start + 4:start + 6])[0]
    iloc_start, _ = child(data, meta_start, meta_end, b"iloc")
    version = data[iloc_start]
    at = iloc_start + 4
    sizes = data[at]
    offset_size, length_size = sizes >> 4, sizes & 15
    base_size, index_size = data[at + 1] >> 4, (data[at + 1] & 15) if version else 0
    at += 2

    def read(size):
        nonlocal at
        value = int.from_bytes(data[at:at + size], "big") if size else 0
        at += size
        return value

    count = read(2 if version < 2 else 4)
    for _ in range(count):
        item = read(2 if version < 2 else 4)
        if version:
            read(2)  # construction method
        read(2)  # data reference index
        base = read(base_size)
        extents = read(2)
        coded = b""
        for _ in range(extents):
            read(index_size)
            offset, length = read(offset_size), read(length_size)
            coded += data[base + offset:base + offset + length]
        if item == primary:
            return hvcc, colr, coded
    raise ValueError("no location for the coded image")


def tiled_heic(width, height, tile, tiles, irot=None, imir=None):
    """The file: tiles is a row-major list of (hvcC box, colr box, coded data) of rows x columns tiles of
    tile x tile; the first tile's colr describes them all."""
    columns, rows = (width + tile - 1) // tile, (height + tile - 1) // tile
    count = len(tiles)
    assert count == rows * columns
    wide = count + 3 > 127  # property indices past 7 bits

    def meta(mdat_data_start):
        hdlr = full_box(b"hdlr", 0, 0, b"\0" * 4 + b"pict" + b"\0" * 12 + b"\0")
        pitm = full_box(b"pitm", 0, 0, struct.pack(">H", 1))
        entries = [full_box(b"infe", 2, 0, struct.pack(">HH", 1, 0) + b"grid" + b"\0")]
        entries += [full_box(b"infe", 2, 1, struct.pack(">HH", 2 + i, 0) + b"hvc1" + b"\0") for i in range(count)]
        iinf = full_box(b"iinf", 0, 0, struct.pack(">H", len(entries)) + b"".join(entries))
        # Grid item from idat (construction method 1); tiles from mdat, one after the other.
        locations = struct.pack(">HHHH", 1, 1, 0, 1) + struct.pack(">II", 0, 8)
        at = mdat_data_start
        for i, (_, _, coded) in enumerate(tiles):
            locations += struct.pack(">HHHH", 2 + i, 0, 0, 1) + struct.pack(">II", at, len(coded))
            at += len(coded)
        iloc = full_box(b"iloc", 1, 0, bytes([0x44, 0x00]) + struct.pack(">H", 1 + count) + locations)
        iref = full_box(b"iref", 0, 0, box(b"dimg", struct.pack(">HH", 1, count) +
                                           b"".join(struct.pack(">H", 2 + i) for i in range(count))))
        ispe_grid = full_box(b"ispe", 0, 0, struct.pack(">II", width, height))
        ispe_tile = full_box(b"ispe", 0, 0, struct.pack(">II", tile, tile))
        colr = tiles[0][1]
        turns = (box(b"irot", bytes([irot])) if irot is not None else b"") + \
            (box(b"imir", bytes([imir])) if imir is not None else b"")
        ipco = box(b"ipco", ispe_grid + ispe_tile + b"".join(hvcc for hvcc, _, _ in tiles) + colr + turns)
        colr_index = 3 + count
        turn_indices = [colr_index + (1 if colr else 0) + i for i in range((irot is not None) + (imir is not None))]

        def association(index, essential):
            if wide:
                return struct.pack(">H", (0x8000 if essential else 0) | index)
            return bytes([(0x80 if essential else 0) | index])

        with_colr = [association(colr_index, False)] if colr else []
        grid = [association(1, False)] + with_colr + [association(i, True) for i in turn_indices]
        associations = struct.pack(">H", 1) + bytes([len(grid)]) + b"".join(grid)
        for i in range(count):
            own = [association(3 + i, True), association(2, False)] + with_colr
            associations += struct.pack(">H", 2 + i) + bytes([len(own)]) + b"".join(own)
        ipma = full_box(b"ipma", 0, 1 if wide else 0, struct.pack(">I", 1 + count) + associations)
        iprp = box(b"iprp", ipco + ipma)
        idat = box(b"idat", struct.pack(">BBBBHH", 0, 0, rows - 1, columns - 1, width, height))
        return full_box(b"meta", 0, 0, hdlr + pitm + iinf + iloc + iref + iprp + idat)

    ftyp = box(b"ftyp", b"heic" + struct.pack(">I", 0) + b"mif1heic")
    start = len(ftyp) + len(meta(0)) + 8
    mdat = box(b"mdat", b"".join(coded for _, _, coded in tiles))
    return ftyp + meta(start) + mdat


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("source")
    parser.add_argument("out")
    parser.add_argument("--tile", type=int, default=512)
    parser.add_argument("--quality", type=int, default=90)
    parser.add_argument("--irot", type=int, choices=range(4))
    parser.add_argument("--imir", type=int, choices=range(2))
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="tiled-heic-")
    size = subprocess.run(["identify", "-format", "%w %h", args.source + "[0]"], check=True, capture_output=True,
                          text=True).stdout.split()
    width, height = int(size[0]), int(size[1])
    columns, rows = (width + args.tile - 1) // args.tile, (height + args.tile - 1) // args.tile
    # The tiles go to heif-enc as JPEGs of the highest quality without chroma subsampling: ImageMagick writes
    # a tile of few colours as a palette PNG, whose indices heif-enc reads as colours.
    # +repage drops the source's virtual canvas (as -append leaves it), which -crop would cut instead.
    subprocess.run(["convert", args.source + "[0]", "+repage", "-background", "black", "-gravity", "NorthWest",
                    "-extent", "%dx%d" % (columns * args.tile, rows * args.tile), "+repage", "+gravity", "-crop",
                    "%dx%d" % (args.tile, args.tile), "+repage", "-quality", "100", "-sampling-factor", "1x1",
                    os.path.join(work, "tile_%04d.jpg")], check=True)
    tiles = []
    for i in range(rows * columns):
        jpg = os.path.join(work, "tile_%04d.jpg" % i)
        heic = os.path.join(work, "tile_%04d.heic" % i)
        subprocess.run(["heif-enc", "-q", str(args.quality), "-o", heic, jpg], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        tiles.append(single_image_parts(heic))
    with open(args.out + ".tmp", "wb") as f:
        f.write(tiled_heic(width, height, args.tile, tiles, args.irot, args.imir))
    os.replace(args.out + ".tmp", args.out)
    subprocess.run(["rm", "-rf", work])


if __name__ == "__main__":
    main()
