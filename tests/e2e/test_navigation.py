"""Folder navigation in the real Varnholt.exe under Wine: going up through ".." with right-clicks from a folder
just below the drive root shows the shell's folder browser instead of the root; Escape on the browser lists
the fallback folder, which is the start folder while no folder has been chosen, and does not end the shell.

The shell starts in Z:\tmp. Going up from deeper folders (which only cuts the path) is covered by the native
tests; each right-click costs many seconds under emulation, and the whole test must stay within CTest's
time-out.

The shell starts on a 1920x1080 desktop with the half-size layout: a 960x540 frame enlarged twice, window at
0,0. Frame-buffer pixel (x, y) is the 2x2 screen block whose top-left corner is (2x, 2(539 - y)). List row r
(from 1, top first) has its pen row at 540 - 26 - 8r; a name starts at x = 10. The list colours a folder
yellow, a file green and the selected entry red; "." and ".." are entries 1 and 2 (Wine lists them first).
"""
import os
import subprocess
import tempfile
import time
import unittest

from winebench import Bench, TIME_FACTOR, dist

TITLE = "GAME"
DESKTOP_W, DESKTOP_H = 1920, 1080
HEIGHT, SCALE = 540, 2
RED = (255, 0, 0)
YELLOW = (255, 255, 0)
PARK = (1700, 950)  # where the pointer (and so the cursor cross) rests while screens are compared
START_FOLDER = "/tmp"  # Z:\tmp, one level below the drive root
# The status bar's banner, labels and the browsed folder's path line (frame rows 539 down to 510), in
# screen pixels. The list rows below are left out: other programs may change what /tmp holds meanwhile.
REGION_W, REGION_H = 800, 60


def screen_of(x, y):
    """Centre of the screen block showing frame-buffer pixel (x, y)."""
    return x * SCALE + SCALE // 2, (HEIGHT - 1 - y) * SCALE + SCALE // 2


def row_pen(r):
    return HEIGHT - 26 - 8 * r


def first_dot(r):
    """The ink pixel of the first '.' of row r: the glyph's only dot is row 7, column 1."""
    return screen_of(10 + 1, row_pen(r) - 7 + 2)


def row_hit_point(r):
    """A screen point whose cursor cell is inside row r's identifiers (rows pen-1 .. pen-8) on its first
    character, placed so that the cursor cross drawn there leaves the first dot of rows 1 and 2 visible."""
    return screen_of(13, row_pen(r) - 7)


def region(shot):
    return b"".join(shot.rgb[y * shot.width * 3:(y * shot.width + REGION_W) * 3] for y in range(REGION_H))


class NavigationUpToTheFolderBrowser(unittest.TestCase):
    def setUp(self):
        self.bench = Bench(DESKTOP_W, DESKTOP_H).__enter__()
        self.proc = self.bench.start(dist("Varnholt.exe"), [], cwd=START_FOLDER)

    def tearDown(self):
        self.bench.close()

    def save(self, tag):
        return self.bench.save_screen(os.path.join(tempfile.gettempdir(), "varnholt-nav-%s.png" % tag))

    def pixel(self, point):
        return self.bench.screen().pixel(*point)

    def other_windows(self):
        """Visible top-level windows other than the shell's: (id, title)."""
        env = {**os.environ, "DISPLAY": self.bench.display_name}
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "."], env=env,
                               capture_output=True, text=True, timeout=30, check=False).stdout.split()
        windows = []
        for xid in found:
            title = subprocess.run(["xdotool", "getwindowname", xid], env=env, capture_output=True, text=True,
                                   timeout=30, check=False).stdout.strip()
            if title and title != TITLE:
                windows.append((xid, title))
        return windows

    def right_click_until(self, point, condition):
        return self.bench.right_click_until(point, condition, interval=0.5)

    def expect(self, holds, tag, text):
        """Fails with text and a screenshot (taken only then: a saved screen costs seconds)."""
        if not holds:
            self.fail("%s; see %s" % (text, self.save(tag)))

    def parked_region(self):
        self.bench.move(*PARK)
        time.sleep(0.2 * TIME_FACTOR)  # a few frames, so the cross is drawn where the pointer now is
        return region(self.bench.screen())

    def test_going_up_to_the_drive_top_level_shows_the_browser_and_escape_lists_the_start_folder(self):
        self.bench.wait_for_window(TITLE, timeout=30, predicate=lambda w: w.shown)
        dot1, dot2 = first_dot(1), first_dot(2)

        def listed_with_first_entry_selected():
            shot = self.bench.screen()
            return shot.pixel(*dot1) == RED and shot.pixel(*dot2) == YELLOW

        self.bench.move(*PARK)
        self.expect(self.bench.wait_until(listed_with_first_entry_selected, timeout=30), "start",
                    "the start folder is not listed")
        start = self.parked_region()

        # Select "..", then open it: from Z:\tmp the way up ends at the drive's top level, so the folder
        # browser appears instead of a listing of Z:\.
        self.assertEqual(self.other_windows(), [])
        self.expect(self.right_click_until(row_hit_point(2), lambda: self.pixel(dot2) == RED), "select",
                    "'..' was not selected")
        dialogs = []

        def browser_shown():
            dialogs[:] = self.other_windows()
            return bool(dialogs)

        self.expect(self.right_click_until(row_hit_point(2), browser_shown), "browser", "no folder browser")

        # Escape reaches the dialog once it has the X focus.
        env = {**os.environ, "DISPLAY": self.bench.display_name}
        dialog = dialogs[0][0]
        cancelled = False
        for _ in range(3):
            subprocess.run(["xdotool", "windowfocus", "--sync", dialog], env=env, timeout=60, check=False,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            self.bench.tap("Escape")
            if self.bench.wait_until(lambda: not self.other_windows(), timeout=5):
                cancelled = True
                break
        self.expect(cancelled, "escape", "the browser %r is still open" % dialogs)

        # The fallback, the start folder, is listed again from entry 1 with the path line as at the start,
        # and the Escape that the dialog consumed did not end the shell.
        self.bench.move(*PARK)
        same = self.bench.wait_until(
            lambda: region(self.bench.screen()) == start and listed_with_first_entry_selected(), timeout=15)
        self.expect(same, "fallback", "the start folder is not listed again")
        self.assertTrue(self.proc.running)


if __name__ == "__main__":
    unittest.main()
