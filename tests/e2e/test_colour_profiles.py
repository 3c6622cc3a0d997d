"""Photos that carry a colour profile, in the real Varnholt.exe under Wine: a folder holding a JPEG tagged
Display P3 (left half one colour, right half another) and the same colours untagged (top and bottom halves, so
that the two cells tell themselves apart by their layout). The P3 photo's thumbnail and its large preview show
what Little CMS computes for the untagged photo's colours taken as P3 into sRGB, within 2 levels; the untagged
photo is shown as it stands. Wine names no monitor profile the prefix holds, so the display is sRGB.

The profile is written here through Little CMS itself (ctypes), and the expected colours come from it too.
The JPEGs are 4:4:4 at quality 100 with the probes well inside their flat halves, where every block holds its
DC term alone: the reduced decode of a cell and the full decode of the preview give the same colour.

Layout as in test_picture_formats.py: the half-size layout on a 1920x1080 desktop, cells of 140 found by what
they show, not by their place.
"""
import ctypes
import os
import struct
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from little_cms import display_p3_profile, lcms  # noqa: E402
from halfsize_shell import BLACK, PARK, PREVIEW_CENTRE, WHITE, HalfSizeShellTest, cell_corner, near, rgb, screen_of

FIRST, SECOND = (200, 70, 40), (60, 160, 90)

def p3_in_srgb(profile, colour):
    """What Little CMS makes of colour, taken as P3, in sRGB (8 bits, perceptual intent as the shell asks)."""
    source = lcms.cmsOpenProfileFromMem(profile, len(profile))
    srgb = lcms.cmsCreate_sRGBProfile()
    rgb_8 = (4 << 16) | (3 << 3) | 1  # TYPE_RGB_8: COLORSPACE_SH(PT_RGB) | CHANNELS_SH(3) | BYTES_SH(1)
    transform = lcms.cmsCreateTransform(ctypes.c_void_p(source), rgb_8, ctypes.c_void_p(srgb), rgb_8, 0, 0)
    into = (ctypes.c_uint8 * 3)()
    lcms.cmsDoTransform(ctypes.c_void_p(transform), (ctypes.c_uint8 * 3)(*colour), into, 1)
    for handle, free in ((transform, lcms.cmsDeleteTransform), (source, lcms.cmsCloseProfile),
                         (srgb, lcms.cmsCloseProfile)):
        free(ctypes.c_void_p(handle))
    return tuple(into)


def jpeg(path, first, second, arrange, profile=None):
    subprocess.run(["convert", "-size", "80x120" if arrange == "+append" else "160x60", "xc:" + rgb(first),
                    "-size", "80x120" if arrange == "+append" else "160x60", "xc:" + rgb(second), arrange,
                    "-sampling-factor", "1x1", "-quality", "100", "-strip", path], check=True)
    if profile is None:
        return
    with open(path, "rb") as f:
        data = f.read()
    chunk = b"ICC_PROFILE\0" + bytes([1, 1]) + profile
    with open(path, "wb") as f:
        f.write(data[:2] + b"\xff\xe2" + struct.pack(">H", len(chunk) + 2) + chunk + data[2:])


PROFILE = display_p3_profile()
WANTED = {FIRST: p3_in_srgb(PROFILE, FIRST), SECOND: p3_in_srgb(PROFILE, SECOND)}

# In a 140 cell a 160 x 120 picture is 140 x 105 from the cell's lower-left corner: the untagged one's halves
# on top of each other, the P3 one's side by side.
PLAIN_PROBES = {FIRST: (70, 80), SECOND: (70, 25)}
P3_PROBES = {FIRST: (35, 52), SECOND: (105, 52)}
PREVIEW_PROBES = {FIRST: (-35, 0), SECOND: (35, 0)}


def within(seen, wanted, levels):
    return all(abs(a - b) <= levels for a, b in zip(seen, wanted))


class ColourProfilesShow(HalfSizeShellTest):
    tag = "colour"

    def make_fixture(self, folder):
        jpeg(os.path.join(folder, "plain.jpg"), FIRST, SECOND, "-append")
        jpeg(os.path.join(folder, "phone.jpg"), FIRST, SECOND, "+append", PROFILE)

    def cells(self):
        """{'plain': (cell, shot), 'p3': (cell, shot)} once cells 2 and 3 show the two photos by their layout."""
        shot = self.bench.screen()
        if any(self.frame_pixel(*cell_corner(k), shot=shot) != WHITE for k in range(4)):
            return None
        found = {}
        for k in (2, 3):
            x, y = cell_corner(k)
            if all(near(self.frame_pixel(x + dx, y + dy, shot), c) for c, (dx, dy) in PLAIN_PROBES.items()):
                found["plain"] = k
            if all(near(self.frame_pixel(x + dx, y + dy, shot), WANTED[c]) for c, (dx, dy) in P3_PROBES.items()):
                found["p3"] = k
        return (found, shot) if len(found) == 2 else None

    def test_the_p3_photo_shows_little_cms_colours_in_the_grid_and_the_large_preview(self):
        self.bench.move(*PARK)
        seen = self.bench.hold_key_until("t", self.cells, 20, interval=0.2)
        self.expect(seen, "the grid does not show the untagged and the P3 photo", "grid")
        cells, shot = seen
        # The untagged photo as it decoded, and the P3 one: its colours taken as P3 and turned into sRGB.
        px, py = cell_corner(cells["plain"])
        shown = {c: self.frame_pixel(px + dx, py + dy, shot) for c, (dx, dy) in PLAIN_PROBES.items()}
        wanted = {c: p3_in_srgb(PROFILE, shown[c]) for c in shown}
        for c in (FIRST, SECOND):
            self.assertGreaterEqual(max(abs(a - b) for a, b in zip(wanted[c], shown[c])), 8,
                                    "the fixture's colours hardly change from P3 to sRGB")
        x, y = cell_corner(cells["p3"])
        for c, (dx, dy) in P3_PROBES.items():
            thumb = self.frame_pixel(x + dx, y + dy, shot)
            self.expect(within(thumb, wanted[c], 2), "the P3 cell shows %s for %s, Little CMS %s" %
                        (thumb, shown[c], wanted[c]), "grid")
        # The large preview of the P3 photo.
        self.expect(self.right_click_until(screen_of(x + 35, y + 52),
                                           lambda: self.frame_pixel(*cell_corner(0)) == BLACK),
                    "no large preview of the P3 photo", "preview")
        self.bench.move(960, 540)

        def preview_shows():
            frame = self.bench.screen()
            pixels = {c: self.frame_pixel(PREVIEW_CENTRE[0] + dx, PREVIEW_CENTRE[1] + dy, frame)
                      for c, (dx, dy) in PREVIEW_PROBES.items()}
            return pixels if all(near(pixels[c], wanted[c]) for c in pixels) else None

        pixels = self.bench.wait_until(preview_shows, timeout=10)
        self.expect(pixels, "the large preview does not show the P3 photo", "preview")
        for c in (FIRST, SECOND):
            self.expect(within(pixels[c], wanted[c], 2), "the P3 preview shows %s for %s, Little CMS %s" %
                        (pixels[c], shown[c], wanted[c]), "preview")
        self.assertTrue(self.proc.running)


if __name__ == "__main__":
    unittest.main()
