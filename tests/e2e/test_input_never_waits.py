"""The desktop's input never waits on the real Varnholt.exe under Wine.

Wine's Notepad runs in the shell's prefix, moved to the lower right so that the status bar stays clear.
Keys typed into it pass the shell's low-level hooks like every key of the desktop; the time each takes to
show in Notepad is measured with the shell idle (the baseline), while the shell fills a grid page of large
pictures, and during the 810 ms pause of the BRACKETR label. Both busy figures must stay within the idle
baseline plus 100 ms; afterwards the shell still acts on its own keys, T and Esc.

The figures are printed, for the record.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
from concurrent.futures import ThreadPoolExecutor

from winebench import Bench, NotepadTyping, TIME_FACTOR, dist, summary

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from test_status_bar import HALF  # noqa: E402  (the half-size layout's label geometry)

TITLE = "GAME"
PICTURES = 36            # two pages of 6 x 3 cells at the start layout
PICTURE_SIZE = "1600x1200"
MARGIN = 0.100           # seconds over the idle baseline that a key may take while the shell is busy
ROUNDS = 3


def make_pictures(folder):
    def one(i):
        subprocess.run(["convert", "-size", PICTURE_SIZE, "plasma:fractal", "-quality", "90",
                        os.path.join(folder, "p%02d.jpg" % i)], check=True)
    with ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        list(pool.map(one, range(1, PICTURES + 1)))


class InputNeverWaits(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="varnholt-input-")
        make_pictures(self.folder)

    def tearDown(self):
        shutil.rmtree(self.folder, True)

    def move_notepad(self, bench, notepad, x, y, width, height):
        env = dict(os.environ, DISPLAY=bench.display_name)
        for command in (["windowsize", str(notepad.window.xid), str(width), str(height)],
                        ["windowmove", str(notepad.window.xid), str(x), str(y)]):
            subprocess.run(["xdotool"] + command, env=env, check=True, capture_output=True)
        notepad.window = bench.wait_for_window(NotepadTyping.TITLE, predicate=lambda w: (w.x, w.y) == (x, y))
        self.assertIsNotNone(notepad.window, "Notepad could not be moved")

    def focus_notepad(self, bench, notepad):
        """A left click into Notepad's text, below its one line: after a click on the shell's window the keys
        go there again, with the caret at the end of the text."""
        w = notepad.window
        bench.move(w.x + w.width * 2 // 3, w.y + w.height * 2 // 3)
        bench._xtst.XTestFakeButtonEvent(bench._dpy, 1, True, 0)
        bench._xtst.XTestFakeButtonEvent(bench._dpy, 1, False, 0)
        bench._sync()
        # Notepad takes the focus from the shell's window: keys typed before it has are read by the shell's
        # thread, which sleeps through the label's 810 ms of pauses.
        self.assertTrue(bench.wait_for_focus(notepad.window), "Notepad did not take the keyboard focus")
        # Wine hands keys to its own active window, whatever the X focus: wait until Notepad's caption shows
        # it active (the shell's window, clicked a moment ago, is active until Notepad has handled its click).
        self.assertTrue(bench.wait_until(lambda: self.notepad_active(bench, notepad), timeout=10),
                        "Notepad did not become the active window")
        time.sleep(0.1)  # the click has moved the caret to the end of the text

    def notepad_active(self, bench, notepad):
        """Whether Notepad's caption is drawn in the active colour (blue; grey when another window is active)."""
        w = notepad.window
        r, g, b = bench.region(w.x + w.width // 2, w.y + 12, 1, 1).pixel(0, 0)
        return b > r + 60

    def shell_screen(self, bench):
        """The left half of the list column and grid: what T and BRACKETR change."""
        return bench.region(0, 100, 900, 600).rgb

    def test_keys_typed_into_another_program_pass_while_the_shell_is_busy(self):
        with Bench() as b:
            proc = b.start(dist("Varnholt.exe"), [], cwd=self.folder)
            self.assertIsNotNone(b.wait_for_window(TITLE, timeout=30))
            notepad = b.start_notepad()
            self.move_notepad(b, notepad, 1200, 700, 700, 300)
            notepad.calibrate()
            idle = notepad.latencies(6)
            self.assertNotIn(None, idle, "keys typed into Notepad did not show with the shell idle")
            allowed = max(idle) + MARGIN
            parked = (600, 900)  # over the shell, off Notepad: keys for the shell reach no text

            # A grid page of large pictures: T, then a key typed while the page fills.
            list_screen = self.shell_screen(b)
            fills = []
            for _ in range(ROUNDS):
                b.move(*parked)
                b.tap("t", hold=0.05)
                time.sleep(0.25)  # the switch's own 180 ms pause: the page starts after it
                fills.append(notepad.latency())
                b.move(*parked)
                self.assertTrue(b.wait_until(lambda: self.shell_screen(b) != list_screen, timeout=30),
                                "T did not show the grid")
                grid_screen = self.shell_screen(b)
                time.sleep(3 * TIME_FACTOR)  # the page is complete
                b.tap("t", hold=0.05)
                self.assertTrue(b.wait_until(lambda: self.shell_screen(b) != grid_screen, timeout=30),
                                "T did not go back to the list")
                time.sleep(0.5)

            # The BRACKETR label: 180 + 150 + 480 ms of pauses (and a page after them), a key typed at once.
            pauses = []
            label = HALF.label_hit_point(360, "BRACKETR")
            for _ in range(ROUNDS):
                list_screen = self.shell_screen(b)
                b.move(*label)
                b.right_down()
                time.sleep(0.05)
                b.right_up()
                self.focus_notepad(b, notepad)
                pauses.append(notepad.latency())
                b.move(*parked)
                self.assertTrue(b.wait_until(lambda: self.shell_screen(b) != list_screen, timeout=30),
                                "BRACKETR did not page on")
                grid_screen = self.shell_screen(b)
                time.sleep(3 * TIME_FACTOR)
                b.tap("t", hold=0.05)
                self.assertTrue(b.wait_until(lambda: self.shell_screen(b) != grid_screen, timeout=30),
                                "T did not go back to the list")
                time.sleep(0.5)

            print("key into Notepad, idle: %s" % summary(idle))
            print("key into Notepad, while a page fills: %s" % summary(fills))
            print("key into Notepad, during the BRACKETR pause: %s" % summary(pauses))
            for what, values in (("while a page fills", fills), ("during the BRACKETR pause", pauses)):
                self.assertNotIn(None, values, "a key typed %s never showed" % what)
                self.assertLessEqual(max(values), allowed,
                                     "a key typed %s took %.3f s; idle baseline %.3f s" % (what, max(values), max(idle)))

            # Still the shell's own keys: Esc ends it with 0.
            b.move(*parked)
            self.assertTrue(b.hold_key_until("Escape", lambda: not proc.running, timeout=30), "Esc did not end the shell")
            self.assertEqual(proc.exit_code(10), 0)


if __name__ == "__main__":
    unittest.main()
