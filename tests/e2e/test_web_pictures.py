"""Pictures as the web and phones make them, in the real Varnholt.exe under Wine: a folder holding a lossy WebP,
a lossless WebP with transparency, an animated WebP and an AVIF. The grid shows each WebP (the transparent half
black, the animation's first frame) and the AVIF (through the program's own libheif), and a right-click on the
lossy WebP opens it large.

Layout as in test_picture_formats.py: the half-size layout on a 1920x1080 desktop, cells of 140 found by what
they show, not by their place.
"""
import os
import shutil
import subprocess
import tempfile
import unittest

from halfsize_shell import BLACK, PARK, PREVIEW_CENTRE, WHITE, HalfSizeShellTest, cell_corner, rgb, screen_of

# 160 x 120 each: the lossy WebP red over blue; the lossless one transparent on its left half, green on its
# right; the animation orange over purple, then all cyan; the AVIF yellow over teal.
RED, BLUE = (230, 20, 20), (20, 20, 230)
GREEN = (20, 180, 60)
ORANGE, PURPLE, CYAN = (240, 140, 20), (160, 40, 200), (40, 220, 220)
YELLOW, TEAL = (230, 200, 40), (20, 140, 140)


def halves(path, top, bottom, extra=()):
    subprocess.run(["convert", "-size", "160x60", "xc:" + rgb(top), "-size", "160x60", "xc:" + rgb(bottom),
                    "-append", *extra, "PNG32:" + path], check=True)


def make_fixture(folder):
    work = tempfile.mkdtemp(prefix="varnholt-web-src-", dir="/tmp")
    lossy, clear, first, second, avif = (os.path.join(work, n + ".png")
                                         for n in ("lossy", "clear", "first", "second", "avif"))
    halves(lossy, RED, BLUE)
    subprocess.run(["convert", "-size", "160x120", "xc:" + rgb(GREEN), "-alpha", "set", "-region", "80x120+0+0",
                    "-alpha", "transparent", "+region", "PNG32:" + clear], check=True)
    halves(first, ORANGE, PURPLE)
    subprocess.run(["convert", "-size", "160x120", "xc:" + rgb(CYAN), "PNG32:" + second], check=True)
    halves(avif, YELLOW, TEAL)
    quiet = dict(check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    subprocess.run(["cwebp", "-quiet", "-q", "90", lossy, "-o", os.path.join(folder, "lossy.webp")], **quiet)
    subprocess.run(["cwebp", "-quiet", "-lossless", "-exact", clear, "-o", os.path.join(folder, "clear.webp")],
                   **quiet)
    subprocess.run(["img2webp", "-lossless", "-d", "200", first, second, "-o",
                    os.path.join(folder, "moving.webp")], **quiet)
    subprocess.run(["avifenc", "--speed", "10", avif, os.path.join(folder, "phone.avif")], **quiet)
    shutil.rmtree(work, True)


# In a 140 cell a 160 x 120 picture is 140 x 105 from the cell's lower-left corner.
CELL_PROBES = {
    "lossy": [(70, 85, RED), (70, 20, BLUE), (70, 112, BLACK)],
    "clear": [(30, 50, BLACK), (110, 50, GREEN), (110, 112, BLACK)],
    "moving": [(70, 85, ORANGE), (70, 20, PURPLE), (70, 112, BLACK)],
    "avif": [(70, 85, YELLOW), (70, 20, TEAL), (70, 112, BLACK)],
}
PREVIEW_PROBES = [(0, 20, RED), (0, -20, BLUE), (0, 40, BLACK)]


class WebPicturesShow(HalfSizeShellTest):
    tag = "web"

    def make_fixture(self, folder):
        make_fixture(folder)

    def cells(self):
        """{picture: cell} when cells 2 to 5 show the three WebPs and the AVIF, the page complete (a cell still
        decoding shows black)."""
        if self.proc.trace_count("grid page complete") < 1:
            return None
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

    def test_each_webp_shows_in_the_grid_and_the_lossy_one_opens_large(self):
        self.bench.move(*PARK)
        cells = self.bench.hold_key_until("t", self.cells, 20, interval=0.2)
        self.expect(cells, "the grid does not show the three WebPs and the AVIF", "grid")
        x, y = cell_corner(cells["lossy"])
        self.expect(self.right_click_until(screen_of(x + 20, y + 20),
                                           lambda: self.frame_pixel(*cell_corner(0)) == BLACK),
                    "no large preview of the lossy WebP", "preview")
        self.bench.move(960, 540)
        self.expect(self.bench.wait_until(
            lambda: self.shows(PREVIEW_PROBES, PREVIEW_CENTRE[0], PREVIEW_CENTRE[1], self.bench.screen()),
            timeout=10), "the large preview does not show the lossy WebP", "preview")
        self.assertTrue(self.proc.running)


if __name__ == "__main__":
    unittest.main()
