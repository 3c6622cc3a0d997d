"""Pictures as people have them, in the real Varnholt.exe under Wine: a folder holding a photo stored sideways
with the EXIF orientation tag of a phone held upright, a PNG and an animated GIF. The grid shows all three
upright (the photo as a tall picture, the PNG and the GIF with their top halves on top, the GIF's first
frame), and so does the large preview of each.

The shell starts on a 1920x1080 desktop with the half-size layout: a 960x540 frame enlarged twice, window at
0,0. Frame-buffer pixel (x, y) is the 2x2 screen block whose top-left corner is (2x, 2(539 - y)). The entries
are ".", "..", then the three pictures in the order the file system lists them; the test finds each picture's
cell by what it shows, not by its place.
"""
import os
import struct
import subprocess
import unittest

from halfsize_shell import BLACK, PARK, PREVIEW_CENTRE, WHITE, HalfSizeShellTest, cell_corner, rgb, screen_of

# The photo: stored 200 x 100, its left half red and its right half blue, tagged "turn a quarter clockwise".
# Upright it is 100 x 200 with red on top.
RED, BLUE = (230, 20, 20), (20, 20, 230)
# The PNG, 160 x 120: orange over green. The GIF, 120 x 90: purple over yellow, then a second frame all cyan.
ORANGE, GREEN = (240, 140, 20), (20, 160, 60)
PURPLE, YELLOW, CYAN = (160, 40, 200), (230, 200, 40), (40, 220, 220)


def exif_orientation_segment(value):
    """An APP1 segment holding a big-endian TIFF block whose first directory has the orientation tag."""
    tiff = b"MM\x00\x2a" + struct.pack(">IH", 8, 1) + struct.pack(">HHIHH", 0x0112, 3, 1, value, 0) + b"\0\0\0\0"
    block = b"Exif\0\0" + tiff
    return b"\xff\xe1" + struct.pack(">H", len(block) + 2) + block


def make_fixture(folder):
    photo = os.path.join(folder, "photo.jpg")
    subprocess.run(["convert", "-size", "100x100", "xc:" + rgb(RED), "-size", "100x100", "xc:" + rgb(BLUE),
                    "+append", "-quality", "95", "-strip", photo], check=True)
    with open(photo, "rb") as f:
        jpeg = f.read()
    with open(photo, "wb") as f:
        f.write(jpeg[:2] + exif_orientation_segment(6) + jpeg[2:])
    subprocess.run(["convert", "-size", "160x60", "xc:" + rgb(ORANGE), "-size", "160x60", "xc:" + rgb(GREEN),
                    "-append", "PNG24:" + os.path.join(folder, "screenshot.png")], check=True)
    first = os.path.join(folder, "first.png")
    second = os.path.join(folder, "second.png")
    subprocess.run(["convert", "-size", "120x45", "xc:" + rgb(PURPLE), "-size", "120x45", "xc:" + rgb(YELLOW),
                    "-append", first], check=True)
    subprocess.run(["convert", "-size", "120x90", "xc:" + rgb(CYAN), second], check=True)
    subprocess.run(["convert", "-delay", "50", first, second, "-loop", "0",
                    os.path.join(folder, "wave.gif")], check=True)
    os.remove(first)
    os.remove(second)


# What each picture shows, as probes (dx, dy, colour) from a corner: in a 140 cell the longer side of the
# upright picture fills the cell from its lower-left corner, so the photo is 70 x 140, the PNG 140 x 105 and
# the GIF 140 x 105. A sideways photo would be 140 x 70 instead: blue at (110, 20) and nothing at (30, 120).
CELL_PROBES = {
    "photo": [(30, 120, RED), (30, 20, BLUE), (110, 20, BLACK)],
    "png": [(70, 85, ORANGE), (70, 20, GREEN), (70, 112, BLACK)],
    "gif": [(70, 85, PURPLE), (70, 20, YELLOW), (70, 112, BLACK)],
}
# In the large preview at the start-up step 4 (every 4th pixel as a 2 x 2 block) with the pointer in the middle
# of the screen, each picture is centred near frame pixel (477, 267): the photo 50 x 100, the PNG 80 x 60, the
# GIF 60 x 46. Probes relative to that centre.
PREVIEW_PROBES = {
    "photo": [(0, 38, RED), (0, -38, BLUE), (38, 0, BLACK), (-38, 0, BLACK)],
    "png": [(0, 20, ORANGE), (0, -20, GREEN), (0, 40, BLACK)],
    "gif": [(0, 15, PURPLE), (0, -15, YELLOW), (0, 30, BLACK)],
}


class PicturesShowUpright(HalfSizeShellTest):
    tag = "formats"

    def make_fixture(self, folder):
        make_fixture(folder)

    def cells_of_pictures(self):
        """{picture: cell} when cells 2 to 4 show the three pictures upright (and cells 0, 1 are framed)."""
        shot = self.bench.screen()
        if any(self.frame_pixel(*cell_corner(k), shot=shot) != WHITE for k in range(5)):
            return None
        found = {}
        for k in (2, 3, 4):
            x, y = cell_corner(k)
            for name, probes in CELL_PROBES.items():
                if self.shows(probes, x, y, shot):
                    found[name] = k
        return found if len(found) == 3 else None

    def test_a_sideways_photo_a_png_and_a_gif_show_upright_in_the_grid_and_the_large_preview(self):
        # T shows the grid from entry 1.
        self.bench.move(*PARK)
        cells = self.bench.hold_key_until("t", self.cells_of_pictures, 20, interval=0.2)
        self.expect(cells, "the grid does not show the three pictures upright", "grid")

        for name in ("photo", "png", "gif"):
            # A right-click on the picture's thumbnail opens its large preview: the grid's frames are gone.
            x, y = cell_corner(cells[name])
            self.expect(self.right_click_until(screen_of(x + 20, y + 20),
                                               lambda: self.frame_pixel(*cell_corner(0)) == BLACK),
                        "no large preview of the %s" % name, "preview-" + name)
            self.bench.move(960, 540)
            self.expect(self.bench.wait_until(
                lambda: self.shows(PREVIEW_PROBES[name], PREVIEW_CENTRE[0], PREVIEW_CENTRE[1], self.bench.screen()),
                timeout=10), "the large preview does not show the %s upright" % name, "preview-" + name)
            # Any right-click closes it: back to the same grid.
            self.expect(self.right_click_until((960, 540), self.cells_of_pictures),
                        "the grid did not come back after the %s" % name, "grid-after-" + name)
        self.assertTrue(self.proc.running)


if __name__ == "__main__":
    unittest.main()
