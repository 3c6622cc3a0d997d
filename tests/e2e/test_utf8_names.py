"""End to end: names in other scripts, with UTF-8 as both programs' ANSI code page.

The shell starts in a folder holding kelvo.exe and a folder named Ünïcödé, which holds café.jpg, 日本.bmp
and "mañana song.wav". From the list the folder is entered by its row, the WAV's row opens the player, and
the thumbnail grid shows both pictures. Driven like the bad-input suite (its ShellDriver): a 640 x 480
display, the list at 320 x 240 shown at scale 2, rows told apart by which one is red. Wine lists "." and
".." first and the other names in sorted order, which the row numbers below rely on.
"""
import os
import shutil
import subprocess
import tempfile
import unittest

import winebench
from winebench import Bench, dist

import test_bad_input as driven
from test_bad_input import ShellDriver, expect, grid_region, grid_shown, red_row, start_shell

FOLDER = "\u00dcn\u00efc\u00f6d\u00e9"
CAFE = "caf\u00e9.jpg"
JAPAN = "\u65e5\u672c.bmp"
SONG = "ma\u00f1ana song.wav"
CAFE_RGB = (200, 40, 40)
JAPAN_RGB = (40, 40, 200)


def picture(path, rgb, kind):
    subprocess.run(["convert", "-size", "64x48", "xc:rgb(%d,%d,%d)" % rgb, "%s:%s" % (kind, path)], check=True)


def tone(path):
    import wave
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(8000)
        w.writeframes(b"\x00\x10" * 4000)


def near(pixel, rgb, tolerance=40):
    return all(abs(a - b) <= tolerance for a, b in zip(pixel, rgb))


def shows_colour(screen, rgb):
    region = grid_region(screen)
    for i in range(0, len(region) - 2, 3 * 4):
        if near(region[i:i + 3], rgb):
            return True
    return False


class Utf8NamesEndToEnd(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="varnholt-utf8-")
        shutil.copy(dist("kelvo.exe"), self.root)
        inner = os.path.join(self.root, FOLDER)
        os.mkdir(inner)
        picture(os.path.join(inner, CAFE), CAFE_RGB, "jpg")
        picture(os.path.join(inner, JAPAN), JAPAN_RGB, "bmp3")
        tone(os.path.join(inner, SONG))

    def tearDown(self):
        shutil.rmtree(self.root, ignore_errors=True)

    def test_folder_entered_player_opened_and_thumbnails_shown(self):
        with Bench(width=driven.SCREEN_W, height=driven.SCREEN_H) as bench:
            shell = start_shell(bench, self.root)
            # ".", "..", "kelvo.exe", "Ünïcödé": the folder is row 4.
            expect(shell.enter(4), "entering the folder named %s" % FOLDER)
            # ".", "..", "café.jpg", "mañana song.wav", "日本.bmp": the WAV is row 4.
            expect(shell.select(4), "selecting %s" % SONG)
            # The second click opens the player, whose window is placed over the list on this small
            # display: hold the click until the window is there, then close it and wait until it is gone.
            shell.frames(13, 4)
            opened = bench.hold_right_until(lambda: bench.window(driven.PLAYER_TITLE), driven.STEP_TIMEOUT)
            expect(opened, "the player's window for %s" % SONG)
            bench.close_window(opened)
            expect(bench.wait_until(lambda: bench.window(driven.PLAYER_TITLE) is None, driven.STEP_TIMEOUT),
                   "the player closed")

            # The grid's page starts at the selection and holds 2 cells at 320 x 240: T shows entries 4
            # and 5 (the WAV and 日本.bmp), then [ pages back to entries 2 and 3 (".." and café.jpg).
            expect(shell.key_until("t", grid_shown), "the thumbnail grid")
            expect(bench.wait_until(lambda: shows_colour(bench.screen(), JAPAN_RGB), driven.STEP_TIMEOUT),
                   "the thumbnail of %s" % JAPAN)
            expect(shell.key_until("bracketleft", lambda s: shows_colour(s, CAFE_RGB)),
                   "the thumbnail of %s" % CAFE)
            expect(shell.key_until("t", lambda screen: red_row(screen) is not None), "back to the list")
            self.assertEqual(shell.escape(), 0)


if __name__ == "__main__":
    if winebench.running_under_emulation() and not os.environ.get("VARNHOLT_E2E_UNDER_EMULATION"):
        print("skipped: frames take seconds when 32-bit Wine runs through an emulator")
        raise SystemExit(77)
    unittest.main(verbosity=2)
