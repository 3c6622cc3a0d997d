"""What the end-to-end picture tests share: the shell started in a fixture folder on a 1920x1080 desktop with
the half-size layout (a 960x540 frame enlarged twice, window at 0,0), the frame's pixels read back from the
screen, and a right-click pressed until the shell takes it.

Frame-buffer pixel (x, y) is the 2x2 screen block whose top-left corner is (2x, 2(539 - y)). Grid cells are
140 pixels, six to a row.
"""
import os
import shutil
import tempfile
import unittest

from winebench import Bench, dist

TITLE = "GAME"
DESKTOP_W, DESKTOP_H = 1920, 1080
WIDTH, HEIGHT, SCALE = 960, 540, 2
CELL = 140
BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
PARK = (1700, 950)  # below the grid's lowest row and right of the list rows: the cursor cross lands on nothing
# In the large preview at the start-up step 4 with the pointer in the middle of the screen, a picture is
# centred near this frame pixel.
PREVIEW_CENTRE = (477, 267)


def near(actual, expected, tolerance=30):
    return all(abs(a - e) <= tolerance for a, e in zip(actual, expected))


def screen_of(x, y):
    """Centre of the screen block showing frame-buffer pixel (x, y)."""
    return x * SCALE + SCALE // 2, (HEIGHT - 1 - y) * SCALE + SCALE // 2


def cell_corner(k):
    """Lower-left frame pixel of grid cell k (0-based, left to right, then down)."""
    return CELL * (k % 6) + 10, HEIGHT - CELL * (k // 6) - CELL - 31


def rgb(colour):
    return "rgb(%d,%d,%d)" % colour


class HalfSizeShellTest(unittest.TestCase):
    """Starts Varnholt.exe in a folder that make_fixture(folder) fills; tag names the folder and screenshots."""

    tag = "shell"

    def make_fixture(self, folder):
        raise NotImplementedError

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="varnholt-%s-" % self.tag, dir="/tmp")
        self.make_fixture(self.folder)
        self.bench = Bench(DESKTOP_W, DESKTOP_H).__enter__()
        self.proc = self.bench.start(dist("Varnholt.exe"), [], cwd=self.folder)
        self.bench.wait_for_window(TITLE, timeout=30, predicate=lambda w: w.shown)
        self.bench.move(*PARK)
        # The window shows before the input hooks are installed: a key pressed in between is lost, and a
        # held key is pressed only once.
        if not self.proc.wait_past_first_frames(self.bench):
            self.fail("the shell did not draw its first frames")

    def tearDown(self):
        self.bench.close()
        shutil.rmtree(self.folder, True)

    def expect(self, ok, what, shot_tag):
        """Fails with what, pointing at a screenshot taken now, unless ok."""
        if not ok:
            shot = self.bench.save_screen(os.path.join(tempfile.gettempdir(),
                                                       "varnholt-%s-%s.png" % (self.tag, shot_tag)))
            self.fail("%s; see %s" % (what, shot))

    def frame_pixel(self, x, y, shot=None):
        return (shot or self.bench.screen()).pixel(*screen_of(x, y))

    def shows(self, probes, x0, y0, shot):
        """Whether every probe (dx, dy, colour) from (x0, y0) shows its colour: black exactly, others near."""
        return all(near(self.frame_pixel(x0 + dx, y0 + dy, shot), colour) if colour != BLACK
                   else self.frame_pixel(x0 + dx, y0 + dy, shot) == BLACK for dx, dy, colour in probes)

    def right_click_until(self, point, condition):
        """Right-clicks at point until the shell takes the press, then waits for condition() with the
        pointer parked (the cursor cross is drawn where the pointer is)."""
        return self.bench.right_click_until(point, condition, park=PARK, interval=0.2)
