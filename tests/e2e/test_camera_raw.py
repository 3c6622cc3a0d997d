"""Camera RAW in the real Varnholt.exe under Wine, through the LibRaw the program carries: a folder holding two
DNG files as cameras write them (scripts/make_dng.py). One has a JPEG preview of 160 x 120 in front of a sensor
of 400 x 300 and was taken with the camera turned a quarter clockwise; the other has the raw mosaic alone
(320 x 240), which the shell decodes at half size. Each gets its thumbnail (the turned one upright), each opens
large, and the status line of the large preview shows the sensor's size, upright: 300x400 and 320x240.

Layout as in test_picture_formats.py: the half-size layout on a 1920x1080 desktop, cells of 140 found by what
they show, not by their place.
"""
import os
import subprocess
import sys
import unittest

from halfsize_shell import BLACK, HEIGHT, PARK, PREVIEW_CENTRE, WHITE, HalfSizeShellTest, cell_corner, near, screen_of

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from test_status_bar import YELLOW, text_ink  # noqa: E402

MAKE_DNG = os.path.join(os.path.dirname(os.path.dirname(HERE)), "scripts", "make_dng.py")
# The preview's quadrants (scripts/make_dng.py): top left, top right, bottom left, bottom right.
RED, GREEN, BLUE, YELLOWISH = (220, 40, 40), (40, 200, 60), (40, 60, 210), (230, 220, 50)
# The half-size decode of the mosaic's quadrants, as LibRaw renders them (camera white balance, no profile).
HALF_TL, HALF_TR, HALF_BL, HALF_BR = (255, 0, 109), (0, 255, 0), (0, 38, 148), (180, 180, 180)


def make_fixture(folder):
    subprocess.run([sys.executable, MAKE_DNG, os.path.join(folder, "camera.dng"), "--sensor", "400x300",
                    "--preview", "160x120", "--orientation", "6"], check=True)
    subprocess.run([sys.executable, MAKE_DNG, os.path.join(folder, "mosaic.dng"), "--sensor", "320x240"],
                   check=True)


# In a 140 cell the camera's preview, upright 120 x 160, is 105 x 140 from the cell's lower-left corner: the
# stored top row on the right, so its top-left quadrant shows at the top right. The mosaic's half-size picture,
# 160 x 120, is 140 x 105.
CELL_PROBES = {
    "camera": [(79, 105, RED), (79, 35, GREEN), (26, 105, BLUE), (26, 35, YELLOWISH), (125, 70, BLACK)],
    "mosaic": [(35, 79, HALF_TL), (105, 79, HALF_TR), (35, 26, HALF_BL), (105, 26, HALF_BR), (70, 112, BLACK)],
}
# The large preview at step 4 around its centre: the camera's 30 x 40 picture, the mosaic's 40 x 30.
PREVIEW_PROBES = {
    "camera": [(7, 10, RED), (7, -10, GREEN), (-7, 10, BLUE), (-7, -10, YELLOWISH), (30, 0, BLACK)],
    "mosaic": [(-10, 7, HALF_TL), (10, 7, HALF_TR), (-10, -7, HALF_BL), (10, -7, HALF_BR), (0, 30, BLACK)],
}
SENSOR_TEXT = {"camera": "300x400", "mosaic": "320x240"}
# The size's line of the large preview's status bar: pen at frame pixel (12, height - 30).
SIZE_PEN = (12, HEIGHT - 30)


class CameraRawShows(HalfSizeShellTest):
    tag = "raw"

    def make_fixture(self, folder):
        make_fixture(folder)

    def cells(self):
        """{picture: cell} when cells 2 and 3 show the two DNG files (and cells 0 to 3 are framed)."""
        shot = self.bench.screen()
        if any(self.frame_pixel(*cell_corner(k), shot=shot) != WHITE for k in range(4)):
            return None
        found = {}
        for k in (2, 3):
            x, y = cell_corner(k)
            for name, probes in CELL_PROBES.items():
                if self.shows(probes, x + 1, y + 1, shot) or self.shows(probes, x, y, shot):
                    found[name] = k
        return found if len(found) == 2 else None

    def status_shows(self, text, shot):
        return all(shot.pixel(*screen_of(*p)) == YELLOW for p in text_ink(text, *SIZE_PEN))

    def test_a_dng_with_a_preview_and_one_without_get_thumbnails_and_open_large_with_the_sensors_size(self):
        self.bench.move(*PARK)
        cells = self.bench.hold_key_until("t", self.cells, 20, interval=0.2)
        self.expect(cells, "the grid does not show both DNG files", "grid")
        for name in ("camera", "mosaic"):
            x, y = cell_corner(cells[name])
            self.expect(self.right_click_until(screen_of(x + 20, y + 20),
                                               lambda: self.frame_pixel(*cell_corner(0)) == BLACK),
                        "no large preview of %s.dng" % name, "preview-" + name)
            self.bench.move(960, 540)

            def shown():
                shot = self.bench.screen()
                return (self.shows(PREVIEW_PROBES[name], PREVIEW_CENTRE[0], PREVIEW_CENTRE[1], shot) and
                        self.status_shows(SENSOR_TEXT[name], shot))
            self.expect(self.bench.wait_until(shown, timeout=10),
                        "the large preview of %s.dng does not show it upright with %s on the status line" %
                        (name, SENSOR_TEXT[name]), "preview-" + name)
            self.expect(self.right_click_until((960, 540), self.cells),
                        "the grid did not come back after %s.dng" % name, "grid-after-" + name)
        self.assertTrue(self.proc.running)


if __name__ == "__main__":
    unittest.main()
