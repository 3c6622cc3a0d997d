"""The programs as a Windows user gets them, under Wine: the release archive made from this build, unpacked
into a fresh folder with pictures beside it; Varnholt starts there, shows the pictures in the grid, walks into
a folder and opens a sound in Kelvo, and Esc ends it.

The archive is made by the release's own recipe (scripts/dist.py) from the build the Wine tests run: the
shipped i686 build gives varnholt-<VERSION>-win32.zip; where the kernel runs no 32-bit programs the tests
run the x86_64 build, and the same recipe gives ...-win64.zip from it. The steps and the screen reading are
the journey test's (tests/e2e/test_journey.py), whose helpers this test inherits; its own journey, with
Explorer, is left to that test.

The three photos are named to come right after "." and ".." (Wine lists entries sorted, as NTFS returns
them), so the first grid page, started at ".", holds them; their one colour, which nothing else on the
screen has, shows where a thumbnail was drawn.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import zipfile

import test_journey
from test_journey import GREEN, MEDIA_FOLDER, PLAYER_TITLE, RED, REST, SHELL_TITLE, YELLOW, write_tone
from winebench import Bench, dist

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PHOTO = (0x30, 0x70, 0xD0)
PHOTOS = ["0 photo %d.jpg" % n for n in (1, 2, 3)]
ARCHIVE_MEMBERS = ["Varnholt.exe", "kelvo.exe", "README.txt", "LICENSE.txt", "THIRD-PARTY-NOTICES.txt"]


def near(colour, target, tolerance=24):
    """The window has 16 colour bits, and a JPEG of one colour decodes within a few steps of it."""
    return all(abs(a - b) <= tolerance for a, b in zip(colour, target))


class ReleaseArchiveUnderWine(test_journey.JourneyThroughShellAndPlayer):
    # The inherited journey (Explorer included) runs in its own test; this class keeps only its helpers.
    test_open_a_sound_from_the_list_and_explorer_on_its_folder = None

    def setUp(self):
        work = tempfile.mkdtemp(prefix="varnholt-release-")
        self.addCleanup(shutil.rmtree, work, True)
        made = subprocess.run([sys.executable, os.path.join(ROOT, "scripts", "dist.py"),
                               os.path.dirname(dist("Varnholt.exe")), os.path.join(work, "archive")],
                              capture_output=True, text=True)
        self.assertEqual(made.returncode, 0, made.stderr)
        self.archive = made.stdout.strip()
        self.folder = os.path.join(work, "Varnholt")
        with zipfile.ZipFile(self.archive) as archive:
            self.assertEqual(archive.namelist(), ARCHIVE_MEMBERS)
            archive.extractall(self.folder)
        for name in PHOTOS:
            subprocess.run(["convert", "-size", "320x240", "xc:rgb(%d,%d,%d)" % PHOTO, "-quality", "95",
                            os.path.join(self.folder, name)], check=True)
        media = os.path.join(self.folder, MEDIA_FOLDER)
        os.makedirs(os.path.join(media, "live"))
        write_tone(os.path.join(media, "a tone.wav"))
        write_tone(os.path.join(media, "b tone.wav"))

    def photo_pixels(self):
        self.close_late_explorer_windows()
        shot = self.bench.screen()
        return sum(1 for y in range(0, shot.height, 4) for x in range(0, shot.width, 4)
                   if near(shot.pixel(x, y), PHOTO))

    def test_the_unpacked_programs_show_pictures_open_a_folder_and_play_a_sound(self):
        with Bench(test_journey.DESKTOP_W, test_journey.DESKTOP_H) as bench:
            self.bench = bench
            self.shell = bench.start(os.path.join(self.folder, "Varnholt.exe"), [], cwd=self.folder)
            self.walk(bench)

    def walk(self, bench):
        bench.wait_for_window(SHELL_TITLE, timeout=30, predicate=lambda w: w.shown)
        bench.move(*REST)

        def row_is(r, colour):
            return lambda: self.row_colours()[r - 1] == colour

        # 1. The unpacked folder is listed with "." selected; no picture is on the screen yet (the small
        #    preview lies off the screen at the start).
        self.ensure(bench.wait_until(row_is(1, RED), timeout=30), "start", "the start folder is not listed")
        self.assertEqual(self.photo_pixels(), 0)

        # 2. T: the grid from ".", its cells showing the photos, decoded by the unpacked Varnholt.exe; T again
        #    goes back to the list.
        self.ensure(self.press_until("t", lambda: self.photo_pixels() > 1000, timeout=30), "grid",
                    "the grid showed no photo")
        self.ensure(self.press_until("t", lambda: self.photo_pixels() == 0 and row_is(1, RED)(), timeout=30),
                    "back-to-list", "T did not bring the list back")

        # 3. Into the media folder (the one folder row besides "." and ".."), then a sound opened with two
        #    right-clicks: kelvo.exe from the archive starts with the launch protocol's three tokens and shows
        #    its window.
        folders = self.rows_of(YELLOW)
        self.ensure(len(folders) == 1, "start-rows", "expected one folder row, found rows %r" % folders)
        media_row = folders[0]
        point = test_journey.row_point(media_row)
        self.ensure(self.right_click_until(point, row_is(media_row, RED)), "select-media",
                    "the media folder was not selected")
        self.ensure(self.right_click_until(point, row_is(1, RED)), "enter-media", "the media folder was not entered")
        files = self.rows_of(GREEN)
        self.ensure(len(files) == 2, "media-rows", "expected two sounds, found rows %r" % files)
        tone = test_journey.row_point(files[0])
        self.ensure(self.right_click_until(tone, row_is(files[0], RED)), "select-sound", "the sound was not selected")
        self.assertEqual(self.players(), {}, "selecting a file started the player")
        self.ensure(self.right_click_until(tone, lambda: len(self.players()) == 1, look_early=True), "open-sound",
                    "the second click started no player")
        (arguments,) = self.players().values()
        self.assertIn(arguments, [[test_journey.KEYWORD, self.encoded(name), "0"] for name in ("a tone.wav", "b tone.wav")])
        bench.wait_for_window(PLAYER_TITLE, timeout=30, predicate=lambda w: w.shown)
        self.end_processes(self.players(), PLAYER_TITLE)

        # 4. Esc ends the shell with exit code 0.
        bench.move(*REST)
        bench.key_down("Escape")
        try:
            self.assertEqual(self.shell.exit_code(30), 0)
        finally:
            bench.key_up("Escape")


if __name__ == "__main__":
    unittest.main()
