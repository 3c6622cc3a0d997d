"""End to end: the real Varnholt.exe under Wine on a private display, driven with real key presses.

The shell's window appears at 0,0 at twice its logical size, the layout keys recreate it at their sizes,
D minimises it (as the shell itself sees its window) and Esc ends the program with exit code 0 after its one-second message drain.
"""
import os
import re
import subprocess
import tempfile
import time
import unittest

import winebench
from winebench import Bench, dist

SOURCE_DIR = winebench.SOURCE_DIR
START_TIMEOUT = 30   # native seconds; the bench scales them under emulation
ACT_TIMEOUT = 10
# After Esc the shell leaves within its one-second drain; Wine's teardown of the process after that can take
# many seconds on a loaded machine. A deadline for the exit code, not a measure of its speed.
EXIT_TIMEOUT = 60
CLICK_LINE = " click at screen "  # the shell's trace line for a click it acts on


def make_sample_folder():
    folder = os.path.join(tempfile.mkdtemp(prefix="varnholt-spine-"), "sample")
    subprocess.run(["bash", os.path.join(SOURCE_DIR, "scripts", "make-sample-folder.sh"), folder],
                   check=True, stdout=subprocess.DEVNULL)
    return folder


class ShellSession:
    """One Varnholt process on a bench, with key presses that hold until their effect shows."""

    def __init__(self, bench, folder):
        self.bench = bench
        self.process, self.window = bench.start_with_window(dist("Varnholt.exe"), [], folder, "GAME",
                                                            timeout=START_TIMEOUT)
        # Keyboard focus follows the pointer (no window manager): keep it over the shell's window.
        bench.move(self.window.x + 20, self.window.y + 20)

    def press_until(self, key, condition, timeout=ACT_TIMEOUT):
        """Presses key once and holds it until condition(window or None) holds. A key-down is seen by one
        frame only (auto-repeat is off), so holding is one press however slow the frames are. The shell's
        trace judges the press: one it recorded is never made again (a layout key's new window can take
        seconds to appear under load), one it never recorded is made again (Bench.hold_key_until).

        The pointer goes over the window's corner first: with no window manager the keyboard focus follows
        the pointer, and a click elsewhere, or a window made smaller by the last key, can leave it over no
        window of the shell, where no key reaches the hooks."""
        self.bench.move(20, 20)
        return bool(self.bench.hold_key_until(key, lambda: condition(self.bench.window("GAME")), timeout))


def window_seen_by_click(bench, process):
    """Right-clicks where nothing clickable lies (id 0: it only puts the list panel back) and returns the
    window rectangle (left, top, right, bottom) in the shell's trace line for that click: what the shell
    itself reads of its window."""
    seen = process.trace_count(CLICK_LINE)
    found = bench.right_click_until((1500, 1000), lambda: process.trace_count(CLICK_LINE) > seen)
    assert found, "the shell took no right-click"
    with open(process.trace_path, "r", errors="replace") as f:
        clicks = [line for line in f if CLICK_LINE in line]
    window = re.search(r" in window (-?\d+),(-?\d+)-(-?\d+),(-?\d+),.*: id 0 under", clicks[seen])
    assert window, clicks[seen]
    return tuple(int(v) for v in window.groups())


def size_is(width, height):
    return lambda w: w is not None and w.shown and (w.x, w.y, w.width, w.height) == (0, 0, width, height)


class SpineOnFullHdDesktop(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = make_sample_folder()
        cls.bench = Bench(width=1920, height=1080).__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.bench.close()

    def test_layout_keys_recreate_the_window_and_escape_ends_the_program(self):
        shell = ShellSession(self.bench, self.folder)
        self.addCleanup(shell.process.kill)  # a failed step leaves no window for the next test to find
        w = shell.window
        self.assertEqual((w.x, w.y, w.width, w.height), (0, 0, 1920, 1080))  # 960x540 at scale 2

        self.assertTrue(shell.press_until("F6", size_is(1280, 960)), self.bench.window("GAME"))
        before_f8 = self.bench.window("GAME").xid
        # 1920x1080 at scale 1: the window is made anew (a new X window) at the full desktop size.
        self.assertTrue(shell.press_until("F8", lambda w: size_is(1920, 1080)(w) and w.xid != before_f8),
                        self.bench.window("GAME"))
        before_f5 = self.bench.window("GAME").xid
        self.assertTrue(shell.press_until("F5", lambda w: size_is(1920, 1080)(w) and w.xid != before_f5),
                        self.bench.window("GAME"))

        self.bench.key_down("Escape")
        pressed = time.monotonic()
        code = shell.process.exit_code(EXIT_TIMEOUT)
        ended = time.monotonic()
        self.bench.key_up("Escape")
        self.assertEqual(code, 0)
        # Ten passes of a 100 ms sleep and a message drain come after the loop ends.
        self.assertGreaterEqual(ended - pressed, 1.0)

    def test_d_minimises_the_window(self):
        # With no window manager on the bench's display an X window cannot be iconified: Wine marks the
        # window minimised but the X window stays mapped. The shell's own view of its window shows it: a
        # right-click's trace line gives the window rectangle the shell reads for the cursor's mapping, and
        # a minimised window has left the desktop (Windows parks it at -32000, -32000).
        shell = ShellSession(self.bench, self.folder)
        self.addCleanup(shell.process.kill)
        self.assertTrue(shell.process.wait_past_first_frames(self.bench), "the shell did not draw its first frames")
        self.assertEqual(window_seen_by_click(self.bench, shell.process), (0, 0, 1920, 1080))
        self.assertTrue(self.bench.hold_key_until("d", lambda: shell.process.trace_count("key 68 down") > 0,
                                                  ACT_TIMEOUT), "the shell never took the D key")
        left, top, right, bottom = window_seen_by_click(self.bench, shell.process)
        self.assertTrue(right <= 0 and bottom <= 0,
                        "after D the shell's window is still at %d,%d-%d,%d" % (left, top, right, bottom))
        # The shell goes on running and answering keys: F6 makes the window anew at 1280 x 960.
        self.assertTrue(shell.process.running)
        self.assertTrue(shell.press_until("F6", size_is(1280, 960)), self.bench.window("GAME"))
        shell.process.kill()


class SpineOnOddDesktop(unittest.TestCase):
    def test_odd_desktop_halves_down_to_even_logical_size(self):
        folder = make_sample_folder()
        with Bench(width=1365, height=767) as bench:
            shell = ShellSession(bench, folder)
            w = shell.window
            # 1365x767 gives a logical 681x382, and twice that.
            self.assertEqual((w.x, w.y, w.width, w.height), (0, 0, 1362, 764))
            bench.key_down("Escape")
            code = shell.process.exit_code(EXIT_TIMEOUT)
            bench.key_up("Escape")
            self.assertEqual(code, 0)


# CTest reports this exit code as "skipped" (tests/win32.cmake).
SKIPPED = 77

if __name__ == "__main__":
    if winebench.running_under_emulation() and not os.environ.get("VARNHOLT_E2E_UNDER_EMULATION"):
        # Under qemu-user the GL rasteriser that works there needs minutes for one full-screen frame, so
        # the shell cannot react to keys within any useful time. Set VARNHOLT_E2E_UNDER_EMULATION=1 to run
        # it anyway.
        print("e2e spine: skipped: 32-bit Wine runs under qemu-user on this kernel; frames take minutes")
        raise SystemExit(SKIPPED)
    unittest.main(verbosity=2)
