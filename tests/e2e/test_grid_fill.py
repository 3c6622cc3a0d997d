"""Grid pages filled by the decode workers, in the real Varnholt.exe under Wine.

1. Paging forward and back through a folder of 38 large pictures (three pages of 6 x 3 cells at the
   start layout, "." and ".." first): every page, once complete, shows the same screen whichever way it
   was reached - built cold from the files, decoded ahead before `]` came, or from the cell cache after
   `[` - and every picture cell shows a thumbnail. (The Windows-side tests compare the workers' cells
   with the sequential rebuild's pixel for pixel; here the pages must agree with each other.)
2. Esc while a page of eighteen 6000 x 4000 pictures fills ends the shell with 0, and the shell's trace
   shows that its shutdown let the running decodes go rather than wait for them. The pictures are
   progressive and full of grain, so that even reduced in the DCT each takes seconds: libjpeg-turbo must
   still read every coefficient of every scan.

The shell runs on a 1920x1080 desktop with the half-size layout: a 960x540 frame enlarged twice at 0,0.
Cell (i, j) of 140 pixels has its lower-left frame corner at (140 i + 10, 369 - 140 j) in the frame.
"""
import os
import re
import shutil
import subprocess
import tempfile
import time
import unittest
from concurrent.futures import ThreadPoolExecutor

from winebench import Bench, TIME_FACTOR, dist

TITLE = "GAME"
HEIGHT, SCALE = 540, 2
PARK = (1900, 1000)  # the pointer (and the cursor cross) rest over the bottom right, outside the cells
PICTURES = 36
PAGE_COMPLETE = "grid page complete"  # the shell's trace line for a page whose every cell is drawn


def screen_of(x, y):
    return x * SCALE + SCALE // 2, (HEIGHT - 1 - y) * SCALE + SCALE // 2


def make_pictures(folder, count, size, prefix):
    def one(i):
        subprocess.run(["convert", "-seed", str(i), "-size", size, "plasma:fractal", "-quality", "90",
                        os.path.join(folder, "%s%02d.jpg" % (prefix, i))], check=True)
    with ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        list(pool.map(one, range(1, count + 1)))


def grid_area(b):
    """The cells, without the status bar above them and the credit lines and clock below them."""
    return b.region(0, 62, 1920, 900).rgb


def cell_has_picture(b, i, j):
    """The middle of the cell's lower-left quarter is not black: a 1600 x 1200 picture fills the lower
    three quarters of its cell."""
    x, y = screen_of(140 * i + 10 + 35, 369 - 140 * j + 35)
    return b.region(x, y, 1, 1).rgb != b"\0\0\0"


def shell_trace(proc):
    with open(proc.trace_path, "r", errors="replace") as f:
        return f.readlines()


def trace_time(trace, text):
    """(milliseconds, line index) of the first trace line holding text, or None."""
    for index, line in enumerate(trace):
        if text in line:
            return int(line.split()[0]), index
    return None


class GridFill(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="varnholt-fill-")

    def tearDown(self):
        shutil.rmtree(self.folder, True)

    def press(self, b, proc, key, vk):
        """Presses a key and holds it until the shell's trace shows it taken. The hooks listen from the
        shell's first frame on: a key pressed before then is lost (start-up can take seconds on a loaded
        machine), and so is a press that Wine drops; such a press is made again."""
        self.assertTrue(b.wait_until(lambda: proc.trace_count("presented:") > 0, timeout=60),
                        "the shell presented no frame")
        seen = proc.trace_count("key %d down" % vk)
        for _ in range(6):
            if b.hold_key_until(key, lambda: proc.trace_count("key %d down" % vk) > seen, timeout=5):
                return
        self.fail("the shell never took the key %s" % key)

    def settled(self, b, timeout, proc=None, pages_before=0):
        """Waits until the grid stops changing and returns it. With proc, first until the shell's trace
        says that one more page than pages_before is complete: on a loaded machine a second can pass
        between two cells of a page, which would look settled."""
        if proc is not None:
            self.assertTrue(b.wait_until(lambda: proc.trace_count(PAGE_COMPLETE) > pages_before, timeout=timeout),
                            "the shell never completed the page")
        last = grid_area(b)
        deadline = time.time() + timeout
        while time.time() < deadline:
            time.sleep(1.0)
            now = grid_area(b)
            if now == last:
                return now
            last = now
        self.fail("the grid page did not settle")

    def test_pages_reached_any_way_show_the_same_screen(self):
        make_pictures(self.folder, PICTURES, "1600x1200", "p")
        with Bench() as b:
            proc = b.start(dist("Varnholt.exe"), [], cwd=self.folder)
            self.assertIsNotNone(b.wait_for_window(TITLE, timeout=30))
            b.move(*PARK)
            list_screen = self.settled(b, 60 * TIME_FACTOR)
            completed = proc.trace_count(PAGE_COMPLETE)
            self.press(b, proc, "t", 84)
            self.assertTrue(b.wait_until(lambda: grid_area(b) != list_screen, timeout=30), "T did not show the grid")
            pages = {1: self.settled(b, 60 * TIME_FACTOR, proc, completed)}
            # Page 1: "." and ".." first, then 16 pictures.
            for n in range(2, 18):
                self.assertTrue(cell_has_picture(b, n % 6, n // 6), "cell %d of page 1 shows no picture" % n)
            # ] twice (the second page was decoded ahead while the first stood), then [ twice, from the cache.
            for page in (2, 3, 2, 1):
                before = grid_area(b)
                completed = proc.trace_count(PAGE_COMPLETE)
                if page > 1 and page not in pages:
                    self.press(b, proc, "bracketright", 221)
                else:
                    self.press(b, proc, "bracketleft", 219)
                self.assertTrue(b.wait_until(lambda: grid_area(b) != before, timeout=30), "page %d did not show" % page)
                screen = self.settled(b, 60 * TIME_FACTOR, proc, completed)
                if page in pages:
                    self.assertEqual(screen, pages[page], "page %d differs when shown again" % page)
                else:
                    pages[page] = screen
                if page == 2:
                    for n in range(18):
                        self.assertTrue(cell_has_picture(b, n % 6, n // 6), "cell %d of page 2 shows no picture" % n)
            b.move(*PARK)
            self.assertTrue(b.hold_key_until("Escape", lambda: not proc.running, timeout=30), "Esc did not end the shell")
            self.assertEqual(proc.exit_code(10), 0)

    def test_escape_during_a_fill_ends_at_once(self):
        make_pictures(self.folder, 1, "1500x1000", "seed")
        seed = os.path.join(self.folder, "seed01.jpg")
        subprocess.run(["convert", seed, "-resize", "6000x4000!", "-attenuate", "1.0", "+noise", "Gaussian",
                        "-interlace", "JPEG", "-quality", "95", os.path.join(self.folder, "big01.jpg")], check=True)
        os.remove(seed)
        # Eighteen names of one file (about 30 MB): each is a cell of its own.
        for i in range(2, 19):
            os.link(os.path.join(self.folder, "big01.jpg"), os.path.join(self.folder, "big%02d.jpg" % i))
        with Bench() as b:
            proc = b.start(dist("Varnholt.exe"), [], cwd=self.folder)
            self.assertIsNotNone(b.wait_for_window(TITLE, timeout=30))
            b.move(*PARK)
            # Start-up decodes the first picture (seconds at this size) before the hooks listen.
            list_screen = self.settled(b, 60 * TIME_FACTOR)
            self.press(b, proc, "t", 84)
            # The page's frames come at once; its pictures take seconds each.
            self.assertTrue(b.wait_until(lambda: grid_area(b) != list_screen, timeout=30), "T did not show the grid")
            time.sleep(0.5)
            self.assertTrue(any(not cell_has_picture(b, n % 6, n // 6) for n in range(2, 18)),
                            "the page was complete before Esc: nothing was left to wait for")
            start = time.monotonic()
            self.assertTrue(b.hold_key_until("Escape", lambda: not proc.running, timeout=60), "Esc did not end the shell")
            took = time.monotonic() - start
            self.assertEqual(proc.exit_code(10), 0)
            # The shell's own account of its way out: the page still waited for cells when Esc was taken,
            # and its shutdown ended while decodes were still running: it let them go instead of waiting
            # for them (a decode of 6000 x 4000 outlasts the shutdown's message drain of about a second).
            trace = shell_trace(proc)
            quit_at = trace_time(trace, "quit requested")
            shut_down_at = trace_time(trace, "shut down")
            self.assertIsNotNone(quit_at, "the shell's trace has no quit")
            self.assertIsNotNone(shut_down_at, "the shell's trace has no end of its shutdown")
            self.assertFalse(any(PAGE_COMPLETE in line for line in trace[:quit_at[1]]),
                             "the page was complete before Esc: nothing was left to wait for")
            let_go = re.search(r"decodes still running let go: (\d+)", trace[shut_down_at[1]])
            self.assertIsNotNone(let_go, trace[shut_down_at[1]])
            self.assertGreater(int(let_go.group(1)), 0, "the shutdown waited until no decode was running")
            # For the record only: how long the way out took (Wine's teardown of the process included).
            print("Esc during a fill: the shell's shutdown took %.2f s, the process ended after %.2f s; "
                  "decodes let go: %s" % ((shut_down_at[0] - quit_at[0]) / 1000.0, took, let_go.group(1)))


if __name__ == "__main__":
    unittest.main()
