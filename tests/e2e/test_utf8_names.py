"""End to end: names in other scripts, with UTF-8 as both programs' ANSI code page.

The shell starts in a folder holding kelvo.exe and a folder named Ünïcödé, which holds café.jpg, 日本.bmp
and "mañana song.wav". From the list the folder is entered by its row, the WAV's row opens the player, and
the thumbnail grid shows both pictures. Driven like the bad-input suite (its ShellDriver): a 640 x 480
display, the list at 320 x 240 shown at scale 2, rows told apart by which one is red. Wine lists "." and
".." first and the other names in sorted order, which the row numbers below rely on.

The shell's own font draws such names letter by letter: in a folder holding "Café.bmp" and "Мир.bmp" the
row of "Café.bmp" is, pixel for pixel, the row "Cafe.bmp" draws in the same place in a folder holding
"Cafe.bmp" and "Мир.bmp", but for the accent's dots above the e; "Мир.bmp" shows three glyphs (three runs of
inked columns) before ".bmp", where each byte once drew an x.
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


def list_row(screen, row):
    """The ink of list row `row` as logical (x, y) -> RGB, y counted up from the bottom as the shell draws:
    the row's pen is at x 10, y H - 26 - 8 row, and its glyphs span rows pen + 1 down to pen - 7. Each
    logical pixel is the top-left screen pixel of its 2 x 2 block."""
    pen = driven.LOGICAL_H - 26 - 8 * row
    ink = {}
    for y in range(pen - 7, pen + 2):
        for x in range(0, 160):
            rgb = screen.pixel(x * driven.SCALE, (driven.LOGICAL_H - 1 - y) * driven.SCALE)
            if rgb != (0, 0, 0):
                ink[(x, y)] = rgb
    return pen, ink


def inked_runs(ink, before_x):
    """Runs of columns holding ink, left of before_x, as (first, last) pairs."""
    columns = sorted({x for x, _ in ink if x < before_x})
    runs = []
    for x in columns:
        if runs and runs[-1][1] == x - 1:
            runs[-1][1] = x
        else:
            runs.append([x, x])
    return [tuple(run) for run in runs]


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
            # The second click starts the player on the WAV's full path (its spaces sent as '*'), whose
            # window shows over the list on this small display; then it is closed and the list drawn again.
            row_point = (ShellDriver.COLUMNS[0], driven.row_screen_y(4))
            expect(bench.right_click_until(row_point, lambda: bench.processes_of("kelvo.exe"),
                                           timeout=driven.STEP_TIMEOUT, look_early=True),
                   "the player started for %s" % SONG)
            (arguments,) = bench.processes_of("kelvo.exe").values()
            song_path = winebench.windows_path(os.path.join(self.root, FOLDER, SONG)).replace(" ", "*")
            self.assertEqual(arguments, ["kelvonow", song_path, "0"])
            opened = bench.wait_for_window(driven.PLAYER_TITLE, timeout=driven.STEP_TIMEOUT, predicate=lambda w: w.shown)
            bench.close_window(opened)
            expect(bench.wait_until(lambda: bench.window(driven.PLAYER_TITLE) is None, driven.STEP_TIMEOUT),
                   "the player closed")
            expect(bench.wait_for_fresh_frames(), "the shell drew nothing after the player closed")

            # The grid's page starts at the selection and holds 2 cells at 320 x 240: T shows entries 4
            # and 5 (the WAV and 日本.bmp), then [ pages back to entries 2 and 3 (".." and café.jpg).
            expect(shell.key_until("t", grid_shown), "the thumbnail grid")
            expect(bench.wait_until(lambda: shows_colour(bench.screen(), JAPAN_RGB), driven.STEP_TIMEOUT),
                   "the thumbnail of %s" % JAPAN)
            expect(shell.key_until("bracketleft", lambda s: shows_colour(s, CAFE_RGB)),
                   "the thumbnail of %s" % CAFE)
            expect(shell.key_until("t", lambda screen: red_row(screen) is not None), "back to the list")
            self.assertEqual(shell.escape(), 0)


class LettersInTheList(unittest.TestCase):
    """The list rows of "Café.bmp" and "Мир.bmp" against "Cafe.bmp", each folder shown by its own shell."""

    def setUp(self):
        self.roots = []
        for first in ("Caf\u00e9.bmp", "Cafe.bmp"):
            root = tempfile.mkdtemp(prefix="varnholt-letters-")
            self.roots.append(root)
            for name, rgb in ((first, CAFE_RGB), ("\u041c\u0438\u0440.bmp", JAPAN_RGB)):
                picture(os.path.join(root, name), rgb, "bmp3")

    def tearDown(self):
        for root in self.roots:
            shutil.rmtree(root, ignore_errors=True)

    def rows_of(self, bench, root):
        """Rows 3 and 4 (".", "..", then the two pictures in Wine's sorted order) of a shell in `root`."""
        # The pointer away from the list: the cursor cross would cover row 1's "." that tells the start.
        bench.move(driven.SCREEN_W - 40, driven.SCREEN_H - 40)
        shell = start_shell(bench, root)
        shell.frames(2, row=1)   # the pointer rests on row 1, away from the rows read
        screen = bench.screen()
        rows = (list_row(screen, 3), list_row(screen, 4))
        self.assertEqual(shell.escape(), 0)
        return rows

    def test_accented_and_cyrillic_names_draw_letter_by_letter(self):
        with Bench(width=driven.SCREEN_W, height=driven.SCREEN_H) as bench:
            cafe_accented, cyrillic = self.rows_of(bench, self.roots[0])
            cafe_plain, cyrillic_again = self.rows_of(bench, self.roots[1])
        pen, accented = cafe_accented
        _, plain = cafe_plain
        self.assertTrue(plain, "the row of Cafe.bmp is drawn")
        self.assertTrue(all(rgb == (0, 255, 0) for rgb in accented.values()), "file rows are green")

        # "Caf" is C (3 + 1), a (4 + 1) and f (2 + 1): the e spans columns 22 to 24, its top ink on glyph row
        # 5 (pen - 3). Everything else is the same pixel for pixel.
        differing = {p for p in set(accented) | set(plain) if accented.get(p) != plain.get(p)}
        self.assertTrue(differing, "the accent is drawn")
        for x, y in differing:
            self.assertIn(x, (22, 23, 24), "only the e's columns differ: %r" % sorted(differing))
            self.assertGreater(y, pen - 3, "only above the e: %r" % sorted(differing))
            self.assertIn((x, y), accented, "the difference is ink added, none taken away")

        # "Мир.bmp": М (5 columns), и (4) and р (3), each with its empty column, then ".bmp" from column 25.
        _, cyrillic_ink = cyrillic
        self.assertEqual(inked_runs(cyrillic_ink, 25), [(10, 14), (16, 19), (21, 23)])
        self.assertEqual(cyrillic, cyrillic_again, "the same name draws the same in both folders")


if __name__ == "__main__":
    if winebench.running_under_emulation() and not os.environ.get("VARNHOLT_E2E_UNDER_EMULATION"):
        print("skipped: frames take seconds when 32-bit Wine runs through an emulator")
        raise SystemExit(77)
    unittest.main(verbosity=2)
