"""Pictures of the HEIF family as phones and the web make them, in the real Varnholt.exe under Wine (which has no
HEIF or AV1 decoder of its own: everything here goes through the program's libheif): a HEIC with a thumbnail
item, a HEIC whose picture is a grid of tiles, an AVIF with transparency and a 10-bit AVIF stored turned a
quarter (irot). Each gets its thumbnail in the grid, and each opens large with its upright size on the status
line: the turned one upright once, not twice.

Layout as in test_picture_formats.py: the half-size layout on a 1920x1080 desktop, cells of 140 found by what
they show, not by their place.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from halfsize_shell import BLACK, PARK, PREVIEW_CENTRE, WHITE, HalfSizeShellTest, cell_corner, rgb, screen_of
from test_status_bar import HALF, text_ink, text_width

HERE = os.path.dirname(os.path.abspath(__file__))
TILER = os.path.join(os.path.dirname(HERE), "pictures", "make_tiled_heic.py")

RED, BLUE = (230, 30, 30), (30, 30, 230)            # phone.heic, 800 x 600 with a 160 thumbnail item
ORANGE, GREEN = (240, 140, 20), (20, 170, 60)       # tiled.heic, 1000 x 700 in tiles of 512
CYAN = (40, 210, 210)                               # clear.avif, 160 x 120, its left half transparent
YELLOW, PURPLE = (230, 210, 40), (150, 40, 190)     # deep.avif, 160 x 120 stored, 10 bits, turned a quarter
YELLOW_INK = (255, 255, 0)
SIZES = {"phone": "800x600", "tiled": "1000x700", "clear": "160x120", "deep": "120x160"}


def halves(path, width, height, top, bottom, depth=8):
    subprocess.run(["convert", "-size", "%dx%d" % (width, height // 2), "xc:" + rgb(top), "-size",
                    "%dx%d" % (width, height - height // 2), "xc:" + rgb(bottom), "-append", "-depth", str(depth),
                    ("PNG48:" if depth == 16 else "PNG24:") + path], check=True)


def make_fixture(folder):
    work = tempfile.mkdtemp(prefix="varnholt-heif-src-", dir="/tmp")
    quiet = dict(check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    phone, tiled, clear, deep = (os.path.join(work, n + ".png") for n in ("phone", "tiled", "clear", "deep"))
    halves(phone, 800, 600, RED, BLUE)
    subprocess.run(["heif-enc", "-q", "80", "--thumb", "160", "-o", os.path.join(folder, "phone.heic"), phone],
                   **quiet)
    halves(tiled, 1000, 700, ORANGE, GREEN)
    subprocess.run([sys.executable, TILER, tiled, os.path.join(folder, "tiled.heic"), "--tile", "512"], **quiet)
    subprocess.run(["convert", "-size", "160x120", "xc:" + rgb(CYAN), "-alpha", "set", "-region", "80x120+0+0",
                    "-alpha", "transparent", "+region", "PNG32:" + clear], check=True)
    subprocess.run(["avifenc", "--speed", "10", clear, os.path.join(folder, "clear.avif")], **quiet)
    halves(deep, 160, 120, YELLOW, PURPLE, depth=16)
    subprocess.run(["avifenc", "--speed", "10", "-d", "10", "--irot", "1", deep, os.path.join(folder, "deep.avif")],
                   **quiet)
    shutil.rmtree(work, True)


# In a 140 cell the upright picture's longer side fills the cell from its lower-left corner: phone 140 x 105,
# tiled 140 x 98, clear 140 x 105, deep (upright 120 x 160, the top half turned to the left) 105 x 140.
CELL_PROBES = {
    "phone": [(70, 85, RED), (70, 20, BLUE), (70, 112, BLACK)],
    "tiled": [(70, 80, ORANGE), (70, 20, GREEN), (70, 110, BLACK)],
    "clear": [(30, 50, BLACK), (110, 50, CYAN), (110, 112, BLACK)],
    "deep": [(26, 70, YELLOW), (79, 70, PURPLE), (120, 70, BLACK)],
}
# In the large preview at step 4 a picture is half its size in frame pixels, centred near PREVIEW_CENTRE.
PREVIEW_PROBES = {
    "phone": [(0, 50, RED), (0, -50, BLUE), (0, 165, BLACK)],
    "tiled": [(0, 60, ORANGE), (0, -60, GREEN), (0, 190, BLACK)],
    "clear": [(-20, 0, BLACK), (20, 0, CYAN), (0, 40, BLACK)],
    "deep": [(-15, 0, YELLOW), (15, 0, PURPLE), (45, 0, BLACK)],
}
SIZE_PEN = (12, HALF.height - 30)  # the status line of the picture's size in the large preview


class HeifPicturesShow(HalfSizeShellTest):
    tag = "heif"

    def make_fixture(self, folder):
        make_fixture(folder)

    def cells(self):
        """{picture: cell} when cells 2 to 5 show the four pictures."""
        shot = self.bench.screen()
        if any(self.frame_pixel(*cell_corner(k), shot=shot) != WHITE for k in range(6)):
            return None
        found = {}
        for k in (2, 3, 4, 5):
            x, y = cell_corner(k)
            for name, probes in CELL_PROBES.items():
                if self.shows(probes, x + 1, y + 1, shot) or self.shows(probes, x, y, shot):
                    found[name] = k
        return found if len(found) == 4 else None

    def size_shown(self, text):
        """Whether the size line shows exactly text: its ink yellow, and nothing else yellow along the line."""
        shot = self.bench.screen()
        ink = set(text_ink(text, *SIZE_PEN))
        x0, y0 = SIZE_PEN
        for x in range(x0 - 1, x0 + text_width(text) + 6):
            for y in range(y0 - 7, y0 + 2):
                if ((x, y) in ink) != (self.frame_pixel(x, y, shot) == YELLOW_INK):
                    return False
        return True

    def test_each_picture_gets_its_thumbnail_and_opens_large_upright_with_its_size(self):
        self.bench.move(*PARK)
        cells = self.bench.hold_key_until("t", self.cells, 30, interval=0.2)
        self.expect(cells, "the grid does not show the two HEICs and the two AVIFs", "grid")
        for name in ("phone", "tiled", "clear", "deep"):
            x, y = cell_corner(cells[name])
            self.expect(self.right_click_until(screen_of(x + 20, y + 20),
                                               lambda: self.frame_pixel(*cell_corner(0)) == BLACK),
                        "no large preview of %s" % name, "preview-" + name)
            self.bench.move(960, 540)
            self.expect(self.bench.wait_until(
                lambda: self.shows(PREVIEW_PROBES[name], PREVIEW_CENTRE[0], PREVIEW_CENTRE[1], self.bench.screen()),
                timeout=10), "the large preview does not show %s upright" % name, "preview-" + name)
            self.expect(self.bench.wait_until(lambda: self.size_shown(SIZES[name]), timeout=5),
                        "the status line does not give %s as %s" % (name, SIZES[name]), "size-" + name)
            self.expect(self.right_click_until((960, 540), self.cells),
                        "the grid did not come back after %s" % name, "grid-after-" + name)
        self.assertTrue(self.proc.running)


if __name__ == "__main__":
    unittest.main()
