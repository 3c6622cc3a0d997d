"""A folder of camera photos as a card holds them: copies of a few JPEGs under camera names, each given the
EXIF block a camera writes, with its 160 x 120 thumbnail in IFD1 (or none, for the run without thumbnails).

    python3 bench/camera_folder.py SOURCES OUT COUNT [--no-thumbnails]

SOURCES holds the JPEGs (made by scripts/bench.sh); OUT gets IMG_0001.JPG ... The thumbnails are made by
ImageMagick from each source, fitted to 160 x 120 with black bars where the proportions differ, as cameras do.
"""
import os
import struct
import subprocess
import sys


def exif_segment(thumbnail, orientation=1):
    """An APP1 segment: "Exif\\0\\0", a little-endian TIFF block with IFD0 (the orientation) and IFD1 (the JPEG
    thumbnail: compression 6, its offset and length), the thumbnail after it."""
    ifd0 = 8
    ifd0_size = 2 + 1 * 12 + 4
    ifd1 = ifd0 + ifd0_size
    ifd1_size = 2 + 3 * 12 + 4
    data = ifd1 + ifd1_size
    tiff = b"II*\x00" + struct.pack("<I", ifd0)
    tiff += struct.pack("<H", 1) + struct.pack("<HHIHH", 0x0112, 3, 1, orientation, 0) + struct.pack("<I", ifd1)
    tiff += struct.pack("<H", 3)
    tiff += struct.pack("<HHIHH", 0x0103, 3, 1, 6, 0)
    tiff += struct.pack("<HHII", 0x0201, 4, 1, data)
    tiff += struct.pack("<HHII", 0x0202, 4, 1, len(thumbnail))
    tiff += struct.pack("<I", 0)
    assert len(tiff) == data
    payload = b"Exif\x00\x00" + tiff + thumbnail
    return b"\xff\xe1" + struct.pack(">H", len(payload) + 2) + payload


def thumbnail_of(path):
    return subprocess.run(["convert", path, "-resize", "160x120", "-background", "black", "-gravity", "center",
                           "-extent", "160x120", "-quality", "85", "jpeg:-"],
                          check=True, capture_output=True).stdout


def make(sources_dir, out, count, with_thumbnails=True):
    """COUNT photos in OUT made from the JPEGs of SOURCES_DIR (those already there are kept)."""
    sources = sorted(os.path.join(sources_dir, n) for n in os.listdir(sources_dir) if n.lower().endswith(".jpg"))
    os.makedirs(out, exist_ok=True)
    made = {}
    for i in range(count):
        target = os.path.join(out, "IMG_%04d.JPG" % (i + 1))
        if os.path.exists(target):
            made.setdefault(sources[i % len(sources)], target)
            continue
        source = sources[i % len(sources)]
        if source not in made:
            with open(source, "rb") as f:
                photo = f.read()
            assert photo[:2] == b"\xff\xd8", source
            segment = exif_segment(thumbnail_of(source)) if with_thumbnails else b""
            with open(target + ".part", "wb") as f:
                f.write(photo[:2] + segment + photo[2:])
            os.replace(target + ".part", target)
            made[source] = target
        else:
            # The same bytes under another name: another cell to the shell (its key holds the path), no more disk.
            os.link(made[source], target)


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    make(args[0], args[1], int(args[2]), with_thumbnails="--no-thumbnails" not in sys.argv)


if __name__ == "__main__":
    main()
