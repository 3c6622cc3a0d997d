"""An idle Varnholt.exe costs next to nothing under Wine, and still answers at once.

Left alone on the list, the shell draws a frame only when its clock turns: every process of its prefix
together keeps a small fraction of one core busy (an unpaced loop kept more than one busy). Yet it wakes
for input, not only for its clock: a right-click and a key typed just after the clock turned show their
effect before the clock turns again. The figures are printed, for the record.
"""
import os
import shutil
import sys
import tempfile
import time
import unittest

from winebench import Bench, dist

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from test_status_bar import HALF  # noqa: E402  (the half-size layout's label geometry)

TITLE = "GAME"
IDLE_CORES = 0.15      # an unpaced loop: 1.2 to 3.8
CLOCK = (1780, 1030, 140, 30)  # the clock's place on the screen: its seconds turn once a second


class IdleShell(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="varnholt-idle-")
        for name in ("notes.txt", "song.wav"):
            with open(os.path.join(self.folder, name), "wb") as f:
                f.write(b"x")
        os.makedirs(os.path.join(self.folder, "holiday"))

    def tearDown(self):
        shutil.rmtree(self.folder, True)

    def seconds_until_changed(self, bench, box, act, timeout=5):
        """Does act() and returns the seconds until the screen box (x, y, width, height) changes, or None."""
        before = bench.region(*box).rgb
        start = time.monotonic()
        act()
        changed = bench.wait_until(lambda: bench.region(*box).rgb != before, timeout=timeout, interval=0.005)
        return time.monotonic() - start if changed else None

    def answers_before_the_clock_turns(self, bench, box, act, what):
        """Waits for the clock to turn, does act() at once and waits until the screen box changes; fails
        unless the clock still shows the same second then. A loop that waited for its clock's next turn
        before it looked at the input would show both changes together. Returns the seconds it took."""
        shown = bench.region(*CLOCK).rgb
        self.assertTrue(bench.wait_until(lambda: bench.region(*CLOCK).rgb != shown, timeout=3, interval=0.005),
                        "the clock did not turn")
        second = bench.region(*CLOCK).rgb
        took = self.seconds_until_changed(bench, box, act)
        self.assertIsNotNone(took, "%s showed no effect" % what)
        # Read after the box changed: the clock had not turned yet when the effect was already shown.
        self.assertTrue(bench.region(*CLOCK).rgb == second,
                        "%s showed its effect only with the clock's next turn (after %.2f s)" % (what, took))
        return took

    def test_idle_shell_costs_nothing_and_answers_at_once(self):
        with Bench() as b:
            proc = b.start(dist("Varnholt.exe"), [], cwd=self.folder)
            self.assertIsNotNone(b.wait_for_window(TITLE, timeout=30))
            b.move(1500, 700)
            self.assertTrue(proc.wait_past_first_frames(b), "the shell did not draw its first frames")
            time.sleep(1)  # the frames that the pointer's move asked for

            cores = b.cores_busy(6)
            print("idle shell, cores busy (every process of its prefix, 6 s): %.4f" % cores)
            self.assertLess(cores, IDLE_CORES, "the idle shell keeps drawing")

            # THUMBNAILS first: the list is still where it starts, and its rows fill the box.
            point = HALF.label_hit_point(268, "THUMBNAILS")

            def right_click():
                b.move(*point)
                b.right_down()
                time.sleep(0.05)
                b.right_up()

            rows = (0, 100, 400, 400)
            click = self.answers_before_the_clock_turns(b, rows, right_click, "a right-click on THUMBNAILS")
            print("right-click on THUMBNAILS to the grid shown: %.3f s" % click)

            # T back to the list (its pause passes), then N, which has none: the list panel moves to the pointer.
            b.move(1500, 700)
            self.assertIsNotNone(self.seconds_until_changed(b, rows, lambda: b.tap("t", hold=0.05)),
                                 "T did not go back to the list")
            time.sleep(0.5)
            key = self.answers_before_the_clock_turns(b, rows, lambda: b.tap("n", hold=0.05), "the key N")
            print("key N to the list moved: %.3f s" % key)

            b.move(1500, 700)
            self.assertTrue(b.hold_key_until("Escape", lambda: not proc.running, timeout=30), "Esc did not end it")
            self.assertEqual(proc.exit_code(10), 0)


if __name__ == "__main__":
    unittest.main()
