"""The desktop's input never waits on the real Varnholt.exe under Wine.

Wine's Notepad runs in the shell's prefix, moved to the lower right so that the status bar stays clear.
Keys typed into it pass the shell's low-level hooks like every key of the desktop. The test judges by order,
from the shell's own trace (read the moment a typed key's glyph shows in Notepad), never by a time:

1. While a grid page fills: a thumbnail-size label asks for a page of a size never shown before, so no cell
   of it can come from the cell cache or from a page decoded ahead; its pictures are large progressive
   JPEGs, seconds of decoding each. A key typed into Notepad then shows before the page is complete, and
   the trace shows cells of that page still arriving after the shell saw the key.
2. While the shell's main thread sleeps in a command's pause: the 0 key, typed into Notepad, hides the
   status bar and pauses the shell for 450 ms; a key typed once the pause has begun shows in Notepad while
   the trace still shows the shell inside it (the sleeping thread writes nothing until the pause ends).

Afterwards the shell still acts on its own keys: Esc ends it with 0. The keys' latencies are printed, for
the record only (make bench measures them).
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from winebench import Bench, NotepadTyping, dist, summary

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from test_status_bar import HALF  # noqa: E402  (the half-size layout's label geometry)

TITLE = "GAME"
# Names of one file, each a cell of its own: at 60 x 60 (a page of 15 x 7 cells at the start layout) all of
# them on one page, which takes seconds to fill.
PICTURES = 30
# The thumbnail-size label "60x60" (its left edge on the grid's status bar) and its button identifier: a
# size the shell has not shown before in this run (it starts at 140), so nothing of it is decoded ahead.
FILL_SIZE, FILL_LABEL_DX, FILL_BUTTON = 60, 410, 1200004
PAUSE_ATTEMPTS = 3       # a pause round whose key only showed after the pause is tried again this often
# The shell's trace lines.
PAGE_COMPLETE = "grid page complete"
CELL_DECODED = "cell decoded"
PRESENTED = "presented:"
PROBE_KEY_DOWN = "key 87 down"   # the probe types "w" (virtual key 87)
PAUSE_KEY_DOWN = "key 48 down"   # "0": the status bar off or on, then 450 ms of pause


def make_pictures(folder):
    """One 4000 x 3000 progressive JPEG full of grain (even reduced in the DCT libjpeg-turbo must read every
    coefficient of every scan), under PICTURES names."""
    seed = os.path.join(folder, "seed.jpg")
    first = os.path.join(folder, "p001.jpg")
    subprocess.run(["convert", "-size", "1000x750", "plasma:fractal", seed], check=True)
    subprocess.run(["convert", seed, "-resize", "4000x3000!", "-attenuate", "1.0", "+noise", "Gaussian",
                    "-interlace", "JPEG", "-quality", "95", first], check=True)
    os.remove(seed)
    for i in range(2, PICTURES + 1):
        os.link(first, os.path.join(folder, "p%03d.jpg" % i))


def trace_lines(proc):
    with open(proc.trace_path, "r", errors="replace") as f:
        return f.readlines()


def frame_of(line):
    """The frame counter of a trace line ("   1234 ms  frame     56  ...")."""
    return int(line.split()[3])


def first_at(lines, text, start, end=None):
    """Index of the first line from start (to end) that holds text, or None."""
    for i in range(start, len(lines) if end is None else end):
        if text in lines[i]:
            return i
    return None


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
        self.assertTrue(bench.wait_for_focus(notepad.window), "Notepad did not take the keyboard focus")
        # Wine hands keys to its own active window, whatever the X focus: wait until Notepad's caption shows
        # it active. A click that came before the shell's window had taken its own activation is undone by
        # it: click again.
        for _ in range(3):
            bench._xtst.XTestFakeButtonEvent(bench._dpy, 1, True, 0)
            bench._xtst.XTestFakeButtonEvent(bench._dpy, 1, False, 0)
            bench._sync()
            if bench.wait_until(lambda: self.notepad_active(bench, notepad), timeout=3, may_time_out=True):
                break
        self.assertTrue(self.notepad_active(bench, notepad), "Notepad did not become the active window")
        time.sleep(0.1)  # the click has moved the caret to the end of the text

    def notepad_active(self, bench, notepad):
        """Whether Notepad's caption is drawn in the active colour (blue; grey when another window is active)."""
        w = notepad.window
        r, g, b = bench.region(w.x + w.width // 2, w.y + 12, 1, 1).pixel(0, 0)
        return b > r + 60

    def key_while_a_page_fills(self, bench, proc, notepad):
        """The size label, then a key typed into Notepad while the new page fills; its latency."""
        size = FILL_SIZE
        taken = "click on the status bar's band or empty space: id %d" % FILL_BUTTON
        before = proc.trace_count(taken)
        self.assertTrue(bench.right_click_until(HALF.label_hit_point(FILL_LABEL_DX, "%dx%d" % (size, size)),
                                                lambda: proc.trace_count(taken) > before),
                        "the %dx%d label was not taken" % (size, size))
        lines = trace_lines(proc)
        click_at = [i for i, line in enumerate(lines) if taken in line][before]
        # The click makes the shell's window the active one when its main thread takes the button's window
        # messages, at the end of the frame that saw the button go up; Notepad can take the keys back after.
        up_at = first_at(lines, "right button up", click_at)
        if up_at is None:
            self.assertTrue(bench.wait_until(lambda: first_at(trace_lines(proc), "right button up", click_at),
                                             timeout=30), "the shell did not see the button go up")
            up_at = first_at(trace_lines(proc), "right button up", click_at)
        up_frame = frame_of(trace_lines(proc)[up_at])
        self.assertTrue(bench.wait_until(lambda: any(frame_of(line) > up_frame for line in trace_lines(proc)[up_at:]),
                                         timeout=30), "the shell drew no frame after the click")
        self.focus_notepad(bench, notepad)
        typed_from = len(trace_lines(proc))
        self.assertIsNone(first_at(trace_lines(proc), PAGE_COMPLETE, click_at),
                          "the %dx%d page was complete before a key could be typed: nothing filled" % (size, size))

        latency = notepad.latency()
        lines = trace_lines(proc)  # read the moment the key's glyph showed
        self.assertIsNotNone(latency, "a key typed while the %dx%d page filled never showed" % (size, size))
        self.assertIsNone(first_at(lines, PAGE_COMPLETE, click_at),
                          "a key typed while the %dx%d page filled showed only once the page was complete"
                          % (size, size))

        # The shell's account of the page: cells of it arrived after the shell saw the key.
        self.assertTrue(bench.wait_until(lambda: first_at(trace_lines(proc), PAGE_COMPLETE, click_at) is not None,
                                         timeout=300), "the %dx%d page never completed" % (size, size))
        lines = trace_lines(proc)
        complete_at = first_at(lines, PAGE_COMPLETE, click_at)
        key_at = first_at(lines, PROBE_KEY_DOWN, typed_from, complete_at)
        self.assertIsNotNone(key_at, "the key typed while the page filled reached the shell's hooks only once the "
                                     "page was complete")
        self.assertIsNotNone(first_at(lines, CELL_DECODED, key_at, complete_at),
                             "no cell of the %dx%d page arrived after the key" % (size, size))
        return latency

    def settle(self, bench, notepad):
        """Waits until Notepad's text line reads the same twice, 30 ms apart."""
        last = [notepad._read().rgb]

        def same():
            time.sleep(0.03)
            now = notepad._read().rgb
            unchanged, last[0] = now == last[0], now
            return unchanged
        bench.wait_until(same, timeout=1, interval=0, may_time_out=True)

    def key_during_a_pause(self, bench, proc, notepad):
        """The 0 key typed into Notepad, then a key typed once the shell sleeps in the pause after it; the
        latency of a key that showed within the pause, or None when none of the attempts did."""
        for _ in range(PAUSE_ATTEMPTS):
            mark = len(trace_lines(proc))
            # Typed like the probe's keys, so that its own glyph has shown, and been drawn whole, before the
            # probe looks: a glyph still being drawn would pass for the probe's.
            self.assertIsNotNone(notepad.latency("0"), "the 0 key did not show in Notepad")
            self.settle(bench, notepad)

            def pause_begun():
                """Index of the line the shell wrote last before its pause: the frame that took the 0 key
                presents and then sleeps."""
                lines = trace_lines(proc)
                key_at = first_at(lines, PAUSE_KEY_DOWN, mark)
                return None if key_at is None else first_at(lines, PRESENTED, key_at + 1)

            last = bench.wait_until(pause_begun, timeout=30, interval=0.002)
            self.assertIsNotNone(last, "the shell did not take the 0 key")
            latency = notepad.latency()
            lines = trace_lines(proc)  # read the moment the key's glyph showed
            self.assertIsNotNone(latency, "a key typed during the shell's pause never showed")
            if len(lines) == last + 1:
                return latency  # nothing written since: the shell still slept when the key showed
            # The pause had ended before the glyph showed: a slow machine, or a key that waited for the pause.
            # Only the first can let a later attempt show it inside the pause.
            print("pause attempt: the key showed after the pause (%.3f s): %r" % (latency, lines[last + 1].strip()))
        return None

    def test_keys_typed_into_another_program_pass_while_the_shell_is_busy(self):
        with Bench() as b:
            proc = b.start(dist("Varnholt.exe"), [], cwd=self.folder)
            self.assertIsNotNone(b.wait_for_window(TITLE, timeout=30))
            # The hooks listen from the shell's first frame on.
            self.assertTrue(proc.wait_past_first_frames(b), "the shell did not draw its first frames")
            notepad = b.start_notepad()
            self.move_notepad(b, notepad, 1200, 700, 700, 300)
            notepad.calibrate()

            # The grid, with the T key typed into Notepad (which keeps the keyboard): its labels are on the screen
            # once a frame of the grid is presented.
            mark = len(trace_lines(proc))
            notepad.point_at()
            self.assertTrue(b.hold_key_until("t", lambda: first_at(trace_lines(proc), "key 84 down", mark) is not None,
                                             timeout=30), "the shell never took the T key")
            notepad.typed_elsewhere(1)
            self.assertTrue(b.wait_until(lambda: first_at(trace_lines(proc), "presented: list 0", mark) is not None,
                                         timeout=30), "T did not show the grid")

            fill = self.key_while_a_page_fills(b, proc, notepad)
            notepad.point_at()
            pauses = [self.key_during_a_pause(b, proc, notepad) for _ in range(2)]  # status bar off, then on
            self.assertNotIn(None, pauses, "in %d attempts no key typed during the shell's pause showed before "
                             "the pause ended" % PAUSE_ATTEMPTS)

            print("key into Notepad, while a page fills: %.3f s" % fill)
            print("key into Notepad, during the shell's pause: %s" % summary(pauses))

            # Still the shell's own keys: Esc ends it with 0.
            b.move(600, 900)
            self.assertTrue(b.hold_key_until("Escape", lambda: not proc.running, timeout=30), "Esc did not end the shell")
            self.assertEqual(proc.exit_code(10), 0)


if __name__ == "__main__":
    unittest.main()
