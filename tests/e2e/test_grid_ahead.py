"""Work done ahead of the key, in the real Varnholt.exe under Wine, judged by the shell's trace.

1. T pressed once the list of 18 photos has decoded the page T would show (and drawn nothing for it): the
   first frame that shows the grid shows the whole page, since the rebuild finds every cell in the cache:
   the trace says "grid page complete" before the first frame presented with the list gone.
2. The grid's pages show the folder as it is after a file is added, one removed and one renamed, each
   change made and checked on its own, now that the grid reads the folder again only when its change
   notification says a name changed.

The shell runs on a 1920x1080 desktop with the half-size layout: pages of 6 x 3 cells of 140 pixels.
"""
import os
import re
import shutil
import subprocess
import tempfile
import unittest
from concurrent.futures import ThreadPoolExecutor

from winebench import Bench, dist

TITLE = "GAME"
PARK = (1900, 1000)
PAGE_COMPLETE = "grid page complete"
PAGE_DRAWN = re.compile(r"grid page drawn: from entry (\d+), (\d+) cells, (\d+) still decoding$")
CELL_NAME = re.compile(r"grid cell: entry \d+, (.*)$")
LIST_AHEAD = re.compile(r"list: the page from entry \d+ decoded ahead, (\d+) cells to decode$")
VIRTUAL_KEYS = {"t": 84, "bracketleft": 219, "bracketright": 221}


def make_pictures(folder, names, size="1600x1200"):
    def one(item):
        seed, name = item
        subprocess.run(["convert", "-seed", str(seed), "-size", size, "plasma:fractal", "-quality", "90",
                        os.path.join(folder, name)], check=True)
    with ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        list(pool.map(one, enumerate(names, 1)))


def first_index(lines, text, start=0):
    for index in range(start, len(lines)):
        if text in lines[index]:
            return index
    return None


class GridAhead(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="varnholt-ahead-")

    def tearDown(self):
        shutil.rmtree(self.folder, True)

    def press(self, b, proc, key):
        """Holds key until the shell's trace shows it taken (a held key is one key-down, so it acts once
        however slow the frames are); the trace's length before the press."""
        before = len(proc.trace_lines())
        down = "key %d down" % VIRTUAL_KEYS[key]
        self.assertTrue(b.hold_key_until(key, lambda: first_index(proc.trace_lines(), down, before) is not None,
                                         timeout=30), "the shell did not take the key %s" % key)
        return before

    def escape(self, b, proc):
        self.assertTrue(b.hold_key_until("Escape", lambda: not proc.running, timeout=30), "Esc did not end it")
        self.assertEqual(proc.exit_code(20), 0)

    def test_t_after_the_list_decoded_ahead_shows_the_whole_page_in_its_first_grid_frame(self):
        make_pictures(self.folder, ["photo_%02d.jpg" % i for i in range(1, 19)])
        with Bench() as b:
            proc, _ = b.start_with_window(dist("Varnholt.exe"), [], self.folder, TITLE, timeout=30)
            b.move(*PARK)
            self.assertTrue(proc.wait_past_first_frames(b), "the shell never got past its first frames")

            # The list asks for its page in its first frames; T waits until every cell it asked for has
            # been decoded (the decodes run behind all other work, so this takes what it takes).
            def asked_ahead():
                found = [LIST_AHEAD.search(line) for line in proc.trace_lines()]
                found = [m for m in found if m]
                return found and int(found[0].group(1))
            asked = b.wait_until(asked_ahead, timeout=30)
            self.assertGreaterEqual(asked or 0, 16, "the list did not ask for its page's 16 photos ahead")
            self.assertTrue(b.wait_until(lambda: proc.trace_count("cell decoded: a picture") >= asked, timeout=60),
                            "the list's page was not decoded ahead")
            key = self.press(b, proc, "t")
            self.assertTrue(b.wait_until(lambda: proc.trace_count(PAGE_COMPLETE) >= 1, timeout=60),
                            "the page never completed")

            # The frame that acts on T still presents the list (its screen was drawn before the key); the
            # next one draws the grid page and presents it.
            def grid_presented():
                lines = proc.trace_lines()
                drawn = first_index(lines, "grid page drawn", key)
                return drawn is not None and first_index(lines, "presented: list 0, preview 0", drawn) is not None
            self.assertTrue(b.wait_until(grid_presented, timeout=30), "no frame showed the grid")
            lines = proc.trace_lines()
            drawn = first_index(lines, "grid page drawn", key)
            grid_frame = first_index(lines, "presented: list 0, preview 0", drawn)
            complete = first_index(lines, PAGE_COMPLETE, key)
            waiting = PAGE_DRAWN.search(lines[drawn])
            self.assertIsNotNone(waiting, lines[drawn])
            self.assertEqual(waiting.group(3), "0", "cells still decoding when the grid was first drawn")
            self.assertLess(complete, grid_frame, "the first frame of the grid was not the complete page:\n" +
                            "\n".join(lines[key:grid_frame + 1]))
            self.escape(b, proc)

    def test_a_file_added_removed_and_renamed_shows_on_the_pages(self):
        names = ["p%02d.jpg" % i for i in range(1, 41)]
        make_pictures(self.folder, names, size="160x120")
        with Bench() as b:
            proc, _ = b.start_with_window(dist("Varnholt.exe"), [], self.folder, TITLE, timeout=30)
            b.move(*PARK)
            self.assertTrue(proc.wait_past_first_frames(b))

            def turn(key):
                """A page key; the page it drew: (first entry, the names of its cells). Each key waits for
                the page of the one before, so the first page drawn after it is its own."""
                before = self.press(b, proc, key)
                self.assertTrue(b.wait_until(lambda: first_index(proc.trace_lines(), "grid page drawn", before)
                                             is not None, timeout=30), "%s drew no page" % key)
                lines = proc.trace_lines()
                at = first_index(lines, "grid page drawn", before)
                first, count = (int(g) for g in PAGE_DRAWN.search(lines[at]).groups()[:2])
                shown = [m.group(1) for m in (CELL_NAME.search(line) for line in lines[at + 1:]) if m][:count]
                self.assertEqual(len(shown), count, "the trace names fewer cells than the page holds")
                return first, shown

            def listing_on_the_pages():
                """Every name the pages show, from the first page to the last."""
                first, shown = turn("bracketleft")
                while first != 1:
                    first, shown = turn("bracketleft")
                seen = list(shown)
                while first + len(shown) - 1 < len(os.listdir(self.folder)) + 2:
                    first, shown = turn("bracketright")
                    seen += shown
                return sorted(seen)

            def folder_now():
                return sorted([".", ".."] + os.listdir(self.folder))

            self.assertEqual(turn("t")[0], 1, "T did not show the page from entry 1")
            self.assertEqual(listing_on_the_pages(), folder_now(), "the pages before any change")
            changes = (
                ("a file added", lambda: make_pictures(self.folder, ["q_added.jpg"], size="160x120")),
                ("a file removed", lambda: os.remove(os.path.join(self.folder, "p30.jpg"))),
                ("a file renamed", lambda: os.rename(os.path.join(self.folder, "p20.jpg"),
                                                     os.path.join(self.folder, "renamed.jpg"))),
            )
            for what, change in changes:
                change()
                self.assertEqual(listing_on_the_pages(), folder_now(), "the pages after %s" % what)
            self.escape(b, proc)


if __name__ == "__main__":
    unittest.main()
