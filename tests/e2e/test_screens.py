"""The three screens of the real Varnholt.exe under Wine, read back from the X screen: the folder list with
its selection, entering and leaving a folder with right-clicks, the thumbnail grid with the pictures in their
cells, the large preview that follows the pointer, and paging through a folder of more than one page.

The shell starts on a 1920x1080 desktop with the half-size layout: a 960x540 frame enlarged twice, window at
0,0. Frame-buffer pixel (x, y) is the 2x2 screen block whose top-left corner is (2x, 2(539 - y)).

The fixture folder holds a sub-folder and 20 solid-colour pictures (BMP and JPEG), so Wine lists
".", "..", "a_folder", "pic01.bmp" ... "pic20.jpg" as entries 1 to 23: a grid page of 6 x 3 cells of 140
shows entries 1 to 18, the next page 19 to 23. One shell process runs the whole walk: starting one costs
about a minute under emulation.
"""
import os
import shutil
import subprocess
import tempfile
import unittest

from winebench import Bench, TIME_FACTOR, dist

TITLE = "GAME"
DESKTOP_W, DESKTOP_H = 1920, 1080
WIDTH, HEIGHT, SCALE = 960, 540, 2
BLACK = (0, 0, 0)
RED = (255, 0, 0)
GREEN = (0, 255, 0)
YELLOW = (255, 255, 0)
WHITE = (255, 255, 255)
PARK = (1700, 950)  # below the grid's lowest row and right of the list rows: the cursor cross lands on nothing
PICTURES = 20
CELL = 140
# Small pictures keep the grid's decodes quick under emulation. At the preview's start-up step 4 one is
# 50 x 37 samples of 2 x 2 pixels.
PICTURE_W, PICTURE_H = 200, 150


def colour_of(i):
    """The solid colour of picture i (1-based): far from black, white and from each other."""
    return (40 + (i * 53) % 200, 40 + (i * 97) % 200, 40 + (i * 151) % 200)


def near(actual, expected, tolerance=12):
    """JPEG keeps a solid colour within a few steps; BMP keeps it exactly."""
    return all(abs(a - e) <= tolerance for a, e in zip(actual, expected))


def screen_of(x, y):
    """Centre of the screen block showing frame-buffer pixel (x, y)."""
    return x * SCALE + SCALE // 2, (HEIGHT - 1 - y) * SCALE + SCALE // 2


def row_pen(r):
    return HEIGHT - 26 - 8 * r


def row_hit_point(r):
    """A screen point whose cursor cell lies on row r's identifiers, over its first character."""
    return screen_of(12, row_pen(r) - 4)


def cell_corner(k):
    """Lower-left frame pixel of grid cell k (0-based, left to right, then down)."""
    return CELL * (k % 6) + 10, HEIGHT - CELL * (k // 6) - CELL - 31


def cell_probe(k):
    """A frame pixel inside the picture of cell k (pictures are wider than tall: they fill the cell's
    lower part) and away from the frames and the caption."""
    x, y = cell_corner(k)
    return x + 40, y + 30


def make_fixture(folder):
    os.makedirs(os.path.join(folder, "a_folder"))
    subprocess.run(["convert", "-size", "64x48", "xc:rgb(10,200,10)", "BMP3:" + os.path.join(folder, "a_folder",
                                                                                               "inner.bmp")],
                   check=True)
    for i in range(1, PICTURES + 1):
        r, g, b = colour_of(i)
        # Odd pictures are BMP (classic header), even ones baseline JPEG.
        target = ("BMP3:" + os.path.join(folder, "pic%02d.bmp" % i) if i % 2
                  else os.path.join(folder, "pic%02d.jpg" % i))
        subprocess.run(["convert", "-size", "%dx%d" % (PICTURE_W, PICTURE_H), "xc:rgb(%d,%d,%d)" % (r, g, b),
                        "-quality", "95", "-strip", target], check=True)


class ScreensOnHalfSizeLayout(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="varnholt-screens-", dir="/tmp")
        make_fixture(self.folder)
        self.bench = Bench(DESKTOP_W, DESKTOP_H).__enter__()
        self.proc = self.bench.start(dist("Varnholt.exe"), [], cwd=self.folder)
        self.bench.wait_for_window(TITLE, timeout=30, predicate=lambda w: w.shown)
        self.bench.move(*PARK)

    def tearDown(self):
        self.bench.close()
        shutil.rmtree(self.folder, True)

    # -- reading the screen ---------------------------------------------------------------------------

    def expect(self, ok, what, tag):
        """Fails with what, pointing at a screenshot taken now, unless ok."""
        if not ok:
            shot = self.bench.save_screen(os.path.join(tempfile.gettempdir(), "varnholt-screens-%s.png" % tag))
            self.fail("%s; see %s" % (what, shot))

    def frame_pixel(self, x, y, shot=None):
        return (shot or self.bench.screen()).pixel(*screen_of(x, y))

    def row_colour(self, r, shot=None):
        """The colour of row r's first inked pixel (ink spans pen + 1 down to pen - 7), black for no row.
        White is skipped: it is the cursor cross, drawn over the row while a click on it is held."""
        shot = shot or self.bench.screen()
        for y in range(row_pen(r) + 1, row_pen(r) - 8, -1):
            for x in range(10, 40):
                colour = shot.pixel(*screen_of(x, y))
                if colour not in (BLACK, WHITE):
                    return colour
        return BLACK

    def rows_are(self, *colours):
        """Rows 1, 2, ... show these colours (and the row after them is empty)."""
        def check():
            shot = self.bench.screen()
            wanted = list(colours) + [BLACK]
            return all(self.row_colour(r + 1, shot) == c for r, c in enumerate(wanted))
        return check

    def grid_cells_are(self, first_entry):
        """The grid page starting at first_entry: every picture cell shows its picture's colour and every
        cell of the page is framed."""
        def check():
            shot = self.bench.screen()
            for k in range(18):
                n = first_entry + k
                if n > PICTURES + 3:
                    break
                if self.frame_pixel(*cell_corner(k), shot=shot) != WHITE:
                    return False
                inside = self.frame_pixel(*cell_probe(k), shot=shot)
                if n >= 4 and not near(inside, colour_of(n - 3)):
                    return False
                if n < 4 and inside != BLACK:
                    return False
            return True
        return check

    # -- acting -----------------------------------------------------------------------------------------

    def right_click_until(self, point, condition):
        """Right-clicks at point until the shell's trace shows the press taken (one before the shell's 13th
        frame, or within 12 frames of the last one taken, is ignored and pressed again), then waits for
        condition() with the pointer parked: the cursor cross is drawn where the pointer is and can cover
        what the condition reads."""
        return self.bench.right_click_until(point, condition, park=PARK, interval=0.2)

    def press_until(self, key, condition, timeout=10):
        self.bench.move(*PARK)
        return self.bench.hold_key_until(key, condition, timeout, interval=0.2)

    # -- the test ---------------------------------------------------------------------------------------

    def test_list_grid_preview_and_paging(self):
        listing = (RED, YELLOW, YELLOW) + (GREEN,) * PICTURES
        self.expect(self.bench.wait_until(self.rows_are(*listing), timeout=30),
                    "the start folder is not listed with entry 1 selected", "start")

        # A right-click on another row selects it; a second one on the selected folder enters it.
        self.expect(self.right_click_until(row_hit_point(3), self.rows_are(YELLOW, YELLOW, RED, *listing[3:])),
                    "a_folder was not selected", "select")
        self.expect(self.right_click_until(row_hit_point(3), self.rows_are(RED, YELLOW, GREEN)),
                    "a_folder was not entered", "enter")

        # ".." goes up again: the first click selects it, the second opens it.
        self.expect(self.right_click_until(row_hit_point(2), self.rows_are(YELLOW, RED, GREEN)),
                    "'..' was not selected", "select-up")
        self.expect(self.right_click_until(row_hit_point(2), self.rows_are(*listing)),
                    "'..' did not go up", "up")

        # T shows the grid from entry 1: the dots and the folder as framed empty cells, then the pictures.
        self.expect(self.press_until("t", self.grid_cells_are(1), timeout=20),
                    "the grid does not show the pictures", "grid")

        # A right-click on pic01's thumbnail (cell 3) opens the large preview: the grid is gone.
        self.expect(self.right_click_until(screen_of(*cell_probe(3)),
                                           lambda: self.frame_pixel(*cell_corner(0)) == BLACK),
                    "no large preview", "preview")

        # The picture follows the pointer at three times its distance from the middle of the screen
        # (480, 270): with the cursor at (479, 269) it is centred on (477, 267) and spans x 427 to 526 and
        # y 229 to 302; with the cursor at (519, 269) it is centred on (597, 267) and spans x 547 to 646.
        pic01 = colour_of(1)
        self.bench.move(960, 540)
        self.expect(self.bench.wait_until(lambda: near(self.frame_pixel(450, 260), pic01)
                                          and self.frame_pixel(600, 260) == BLACK, timeout=10),
                    "the preview is not about the middle", "preview-middle")
        self.bench.move(1040, 540)
        self.expect(self.bench.wait_until(lambda: self.frame_pixel(450, 260) == BLACK
                                          and near(self.frame_pixel(600, 260), pic01), timeout=10),
                    "the preview did not move with the pointer", "preview-moved")

        # Any right-click closes it: back to the same grid page.
        self.expect(self.right_click_until((1040, 540), self.grid_cells_are(1)),
                    "the grid did not come back", "grid-again")

        # ] shows the next page from entry 19, [ the first again.
        self.expect(self.press_until("bracketright", self.grid_cells_are(19), timeout=20),
                    "] did not page forward", "page-2")
        self.expect(self.press_until("bracketleft", self.grid_cells_are(1), timeout=20),
                    "[ did not page back", "page-1")
        self.assertTrue(self.proc.running)


if __name__ == "__main__":
    unittest.main()
