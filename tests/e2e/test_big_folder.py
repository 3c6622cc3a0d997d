"""A folder of 5,000 pictures, as a phone's camera fills one, in the real Varnholt.exe under Wine: its last
picture is reached in the list with Right Shift held, selected there by a right-click with its small preview
shown, and reached again on the grid's last page with ] held, where a right-click on its thumbnail opens the
large preview. (The folder table once stopped at 2999 entries: the list and the grid then ended at
IMG_2996.bmp.)

The pictures IMG_0000.bmp ... IMG_4999.bmp are 8 x 8 BMPs of one colour each, every colour different, so the
screen tells which picture a cell or the small preview shows. Wine lists "." and ".." first and the other
names sorted, as NTFS does, so IMG_4999.bmp is entry 5002, the last one.

The shell starts on a 1920x1080 desktop with the half-size layout: a 960x540 frame enlarged twice, window at
0,0. Frame-buffer pixel (x, y) is the 2x2 screen block whose top-left corner is (2x, 2(539 - y)). A held key
is played as the stream of presses the keyboard's auto-repeat makes of it (the bench's X server does not
repeat a key that XTest holds down), each press held for a few frames.
"""
import time
import os
import shutil
import struct
import tempfile
import unittest

from winebench import Bench, TIME_FACTOR, dist

TITLE = "GAME"
DESKTOP_W, DESKTOP_H = 1920, 1080
HEIGHT, SCALE = 540, 2
PICTURES = 5000
LAST = PICTURES - 1          # IMG_4999.bmp, entry 5002
OLD_LAST = 2996              # IMG_2996.bmp, entry 2999: where the listing used to end
BLACK = (0, 0, 0)
RED = (255, 0, 0)
GREEN = (0, 255, 0)
YELLOW = (255, 255, 0)
WHITE = (255, 255, 255)
PARK = (1900, 1060)          # bottom right, away from rows, cells, labels and the preview box
# CENTERCENTER moves the panel (rows, preview box and status bar) by (320, -180).
PAN_X, PAN_Y = 320, -180
# The moved panel has 36 rows a column: ".", ".." and the first 34 pictures.
FIRST_PICTURE_ROWS = (GREEN,) * 34


# The virtual-key codes the shell's trace names for the keys this test holds.
VIRTUAL_KEYS = {"Shift_R": 161, "Shift_L": 160, "bracketright": 221}

def colour_of(i):
    """The colour of IMG_i: different for every picture, and after the small preview's darkening too."""
    return 16 + (i % 32) * 7, 16 + (i // 32 % 32) * 7, 16 + (i // 1024) * 40


def darkened(colour):
    """A colour as the small preview shows it: each byte times 0.36, truncated."""
    return tuple(int(c * 0.36) for c in colour)


def near(actual, expected, tolerance=2):
    return all(abs(a - e) <= tolerance for a, e in zip(actual, expected))


def bmp_8x8(colour):
    """An uncompressed 24-bit bottom-up BMP of 8 x 8 pixels of one colour (rows of 24 bytes need no pad)."""
    r, g, b = colour
    pixels = bytes((b, g, r)) * 64
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, 8, 8, 1, 24, 0, len(pixels), 3780, 3780, 0, 0)
    return header + info + pixels


def screen_of(x, y):
    """Centre of the screen block showing frame-buffer pixel (x, y)."""
    return x * SCALE + SCALE // 2, (HEIGHT - 1 - y) * SCALE + SCALE // 2


def label_point(dx, pan_x=0, pan_y=0):
    """A point on a status-bar label's identifiers (rows pen - 1 .. pen - 9 below its pen row H - 11)."""
    return screen_of(pan_x + dx + 4, pan_y + HEIGHT - 11 - 5)


def row_pen(r):
    return PAN_Y + HEIGHT - 26 - 8 * r


def row_hit_point(r):
    """On row r's identifiers, over its first character (the panel moved by CENTERCENTER)."""
    return screen_of(PAN_X + 12, row_pen(r) - 4)


def cell_probe(i, j, cell=60):
    """A pixel inside the picture of the cell in column i and row j: an 8 x 8 picture fills its cell. At
    the 60x60 size a page has 15 x 7 cells, so ] needs 48 pages to the end, not 278 of 6 x 3."""
    return cell * i + 10 + cell // 2, HEIGHT - cell * j - cell - 31 + cell // 2


class BigFolder(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="varnholt-big-", dir="/tmp")
        for i in range(PICTURES):
            with open(os.path.join(self.folder, "IMG_%04d.bmp" % i), "wb") as f:
                f.write(bmp_8x8(colour_of(i)))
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
            shot = self.bench.save_screen(os.path.join(tempfile.gettempdir(), "varnholt-big-%s.png" % tag))
            self.fail("%s; see %s" % (what, shot))

    def frame_pixel(self, x, y, shot=None):
        return (shot or self.bench.screen()).pixel(*screen_of(x, y))

    def row_colour(self, r, shot):
        """The colour of row r's first inked pixel (ink spans pen + 1 down to pen - 7), black for no row.
        White is skipped: it is the cursor cross, drawn over the row while a click on it is held."""
        for y in range(row_pen(r) + 1, row_pen(r) - 8, -1):
            for x in range(PAN_X + 10, PAN_X + 40):
                colour = shot.pixel(*screen_of(x, y))
                if colour not in (BLACK, WHITE):
                    return colour
        return BLACK

    def rows_are(self, *colours):
        """Rows 1, 2, ... of the moved panel show these colours, and the row after them is empty."""
        def check():
            shot = self.bench.screen()
            return all(self.row_colour(r + 1, shot) == c for r, c in enumerate(list(colours) + [BLACK]))
        return check

    def small_preview_shows(self, i):
        """The preview box (100 x 100 at (PAN_X - 120, PAN_Y + H - 100)) is filled with IMG_i, darkened."""
        return lambda: near(self.frame_pixel(PAN_X - 120 + 50, PAN_Y + HEIGHT - 100 + 50), darkened(colour_of(i)))

    def cell_shows(self, i, j, picture, cell=60):
        return lambda: near(self.frame_pixel(*cell_probe(i, j, cell)), colour_of(picture))

    # -- acting -----------------------------------------------------------------------------------------

    def right_click_until(self, point, condition):
        """Right-clicks at point until the shell takes the press (a press its debounce ignored is repeated),
        then waits for condition() with the pointer parked, since the cursor cross is drawn where the
        pointer is."""
        return self.bench.right_click_until(point, condition, park=PARK, interval=0.2)

    def hold_until(self, key, condition, timeout, presses_between_looks=8):
        """Presses a key again and again, as a held key repeats, until condition() holds. Each press waits
        until the shell's trace shows it taken, as a held key's repeats are taken once a frame: presses
        sent faster than the shell takes them would queue up and go on acting after the condition held.
        The screen is looked at every few presses (reading it back costs more than a press)."""
        self.bench.move(*PARK)
        taken = "key %d down" % VIRTUAL_KEYS[key]
        deadline = time.monotonic() + timeout * TIME_FACTOR
        while time.monotonic() < deadline:
            for _ in range(presses_between_looks):
                before = self.proc.trace_count(taken)
                self.bench.tap(key, hold=0.05)
                self.bench.wait_until(lambda: self.proc.trace_count(taken) > before, timeout=5, interval=0.01)
            if self.bench.wait_until(condition, timeout=0.5, interval=0.25):
                return True
        return False

    # -- the test ---------------------------------------------------------------------------------------

    def test_the_last_picture_is_reached_in_the_list_and_on_the_grids_last_page(self):
        # CENTERCENTER brings the small preview's box into view; "." (selected), ".." and the pictures.
        self.expect(self.right_click_until(label_point(402), self.rows_are(RED, YELLOW, *FIRST_PICTURE_ROWS)),
                    "the folder is not listed in the moved panel", "start")

        # Right Shift held scrolls 24 rows at a time up to the last entry, which then stands alone.
        self.expect(self.hold_until("Shift_R", self.rows_are(GREEN), timeout=120),
                    "Right Shift did not scroll to the last entry", "list-end")
        # A right-click selects it and its picture fills the small preview: IMG_4999, not IMG_2996.
        self.expect(self.right_click_until(row_hit_point(1), self.rows_are(RED)), "the last entry was not selected",
                    "select-last")
        self.expect(self.bench.wait_until(self.small_preview_shows(LAST), timeout=10),
                    "the small preview does not show IMG_%04d (IMG_%04d would be the old end: %s)"
                    % (LAST, OLD_LAST, self.small_preview_shows(OLD_LAST)()), "small-preview")

        # Back to the top with Left Shift held, and entry 1 selected again, so that the grid starts there.
        self.expect(self.hold_until("Shift_L", self.rows_are(YELLOW, YELLOW, *FIRST_PICTURE_ROWS), timeout=120),
                    "Left Shift did not scroll back to the top", "list-top")
        self.expect(self.right_click_until(row_hit_point(1), self.rows_are(RED, YELLOW, *FIRST_PICTURE_ROWS)),
                    "entry 1 was not selected", "select-first")

        # THUMBNAILS (in the moved status bar) shows the grid from entry 1; 60x60 makes the cells small.
        self.expect(self.right_click_until(label_point(268, PAN_X, PAN_Y), self.cell_shows(2, 0, 0, cell=140)),
                    "the grid does not show IMG_0000 in its third cell", "grid")
        self.expect(self.right_click_until(label_point(410), self.cell_shows(13, 0, 13 - 2)),
                    "the grid did not change to 60x60 cells", "cells-60")

        # ] held turns page after page up to the last, where the last entry stands alone.
        self.expect(self.hold_until("bracketright", self.cell_shows(0, 0, LAST), timeout=300),
                    "] did not reach the page of IMG_%04d" % LAST, "grid-end")
        self.expect(self.frame_pixel(*cell_probe(1, 0)) == BLACK, "the last page holds more than the last entry",
                    "grid-end-alone")

        # A right-click on its thumbnail opens the large preview: the grid and its frames are gone.
        self.expect(self.right_click_until(screen_of(*cell_probe(0, 0)),
                                           lambda: self.frame_pixel(10, HEIGHT - 60 - 31) == BLACK),
                    "the last picture's thumbnail did not open the large preview", "preview")
        self.assertTrue(self.proc.running)
        self.assertTrue(self.bench.hold_key_until("Escape", lambda: not self.proc.running, timeout=30),
                        "Esc did not end the shell")


if __name__ == "__main__":
    unittest.main()
