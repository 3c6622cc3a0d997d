"""End-to-end tests of kelvo.exe under Wine: the launch keyword, the window the shell looks for, the menu
commands and the ways the program ends.

Each start of the player costs a Wine process start (about a second natively, about a minute under a
user-mode emulator), so the cases share one bench and start as few players as the checks need.
"""
import math
import os
import signal
import struct
import time
import unittest
import wave

from winebench import Bench, dist, running_under_emulation, windows_path

TITLE = "Kelvo video and audio player"
KEYWORD = "kelvonow"


def write_tone(path, seconds=0.5, rate=8000):
    """A short mono 16-bit PCM tone."""
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        frames = int(seconds * rate)
        w.writeframes(b"".join(struct.pack("<h", int(6000 * math.sin(i * 0.35))) for i in range(frames)))


class PlayerEndToEnd(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.exe = dist("kelvo.exe")
        cls.bench = Bench()
        cls.bench.__enter__()
        cls.media_dir = os.path.join(cls.bench.folder, "my media")
        os.makedirs(cls.media_dir)
        cls.tone = os.path.join(cls.media_dir, "a tone.wav")
        write_tone(cls.tone)

    @classmethod
    def tearDownClass(cls):
        cls.bench.close()

    def encoded_tone_path(self):
        """The media path as the shell writes it: every space as '*'."""
        return windows_path(self.tone).replace(" ", "*")

    def media_arguments(self):
        """Path and replay flag for a player that must keep running.

        Under a user-mode emulator (qemu-user, a kernel without 32-bit support) Wine's media pipeline
        crashes the player process once it opens a file, so there the player gets the keyword alone: an
        empty path gives the control an empty URL and nothing is opened. The window and its commands do
        not depend on playback; the decoding of the path is covered by the native tests and playback by
        the Windows-side tests where Wine runs natively.
        """
        return [] if running_under_emulation() else [self.encoded_tone_path(), "0"]

    def wait_for_start_position(self, proc):
        """The player's window once it stands at its start position; fails early if the player ended."""
        def probe():
            if not proc.running:
                return "ended"
            w = self.bench.window(TITLE)
            return w if w is not None and w.shown and (w.x, w.y) == (100, 100) else None
        found = self.bench.wait_until(probe, timeout=30, interval=0.2)
        self.assertNotIn(found, (None, "ended"), "no player window at 100,100 (player %s)" %
                         ("ended with %r" % proc.returncode if not proc.running else "still running"))
        return found

    def assert_ended_with_code_zero(self, proc):
        """The player ends within the time-out with exit code 0.

        Under the emulator a Wine process that hosted the media control is killed by SIGSEGV in its exit
        path after the program itself has finished (the Windows-side tests see the same after all their
        cases pass); there that one signal is accepted as the end. A player that keeps running, or ends
        any other way, still fails.
        """
        code = proc.wait(30)
        if running_under_emulation() and code == -signal.SIGSEGV:
            return
        self.assertEqual(code, 0)

    def test_refused_without_the_keyword(self):
        # Started side by side: a different keyword, the keyword with a suffix, and no arguments at all.
        runs = [self.bench.start(self.exe, args) for args in (
            ["kelvonot", self.encoded_tone_path(), "0"],
            [KEYWORD + "s", self.encoded_tone_path(), "0"],
            [],
        )]
        seen_window = False
        while any(p.running for p in runs) and not seen_window:
            seen_window = bool(self.bench.find_windows(TITLE))
            time.sleep(0.2)
        codes = [p.wait(60) for p in runs]
        self.assertFalse(seen_window, "a refused player showed its window")
        self.assertEqual(codes, [0, 0, 0])

    def test_window_about_box_and_exit_command(self):
        # The keyword in capitals. (Empty arguments would not give extra spaces: Wine quotes them as "".)
        proc = self.bench.start(self.exe, ["KELVONOW"] + self.media_arguments())
        w = self.wait_for_start_position(proc)
        self.assertEqual((w.x, w.y, w.width, w.height), (100, 100, 400, 400))
        self.assertEqual(self.bench.find_windows(TITLE), [w.xid])

        # "About" through the keyboard: F10 enters the menu bar on "Program", Right moves to "Copyright",
        # Down opens it and Return picks its only item. Keys go to the window under the pointer.
        self.bench.move(w.x + 200, w.y + 200)
        for key in ("F10", "Right", "Down", "Return"):
            self.bench.tap(key)
        # Wine makes the box's X window before it maps it: wait for it shown, not merely made.
        box = self.bench.wait_for_window("Copyright", timeout=20, predicate=lambda w: w.shown)
        self.assertTrue(proc.running)
        self.bench.move(box.x + box.width // 2, box.y + box.height // 2)
        self.bench.tap("Return")   # OK, the box's only button
        self.assertTrue(self.bench.wait_until(lambda: not self.bench.find_windows("Copyright"), timeout=20))
        self.assertTrue(proc.running)

        # "E&xit": F10, Down opens "Program", Return picks "E&xit".
        self.bench.move(w.x + 200, w.y + 200)
        for key in ("F10", "Down", "Return"):
            self.bench.tap(key)
        self.assert_ended_with_code_zero(proc)
        self.assertFalse(self.bench.find_windows(TITLE))

    def test_closing_the_window_ends_the_program(self):
        proc = self.bench.start(self.exe, [KEYWORD] + self.media_arguments())
        w = self.wait_for_start_position(proc)
        self.bench.move(w.x + 200, w.y + 200)
        self.bench.key_down("Alt_L")
        self.bench.tap("F4")
        self.bench.key_up("Alt_L")
        self.assert_ended_with_code_zero(proc)
        self.assertFalse(self.bench.find_windows(TITLE))


if __name__ == "__main__":
    unittest.main()
