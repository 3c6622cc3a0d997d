"""Work done ahead of the key, in the real Varnholt.exe under Wine, judged by the shell's trace.

1. T pressed after the list of 18 photos has stood for a second: the first frame that shows the grid
   shows the whole page. The list decoded the page T would show while it stood (and drew nothing for it),
   so the rebuild finds every cell in the cache: the trace says "grid page complete" before the first
   frame presented with the list gone.
2. A page turn still shows a file added, removed and renamed between two turns, now that the grid reads
   the folder again only when its change notification says a name changed.

The shell runs on a 1920x1080 desktop with the half-size layout: pages of 6 x 3 cells of 140 pixels.
"""
import os
import shutil
import subprocess
import tempfile
import time
import unittest
from concurrent.futures import ThreadPoolExecutor

from winebench import Bench, TIME_FACTOR, dist

TITLE = "GAME"
PARK = (1900, 1000)
PAGE_COMPLETE = "grid page complete"


def make_pictures(folder, names, size="1600x1200"):
    def one(item):
        seed, name = item
        subprocess.run(["convert", "-seed", str(seed), "-size", size, "plasma:fractal", "-quality", "90",
                        os.path.join(folder, name)], check=True)
    with ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        list(pool.map(one, enumerate(names, 1)))


def trace_lines(proc):
    with open(proc.trace_path, "r", errors="replace") as f:
        return f.readlines()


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

    def test_t_after_a_second_of_the_list_shows_the_whole_page_in_its_first_grid_frame(self):
        make_pictures(self.folder, ["photo_%02d.jpg" % i for i in range(1, 19)])
        with Bench() as b:
            proc, _ = b.start_with_window(dist("Varnholt.exe"), [], self.folder, TITLE, timeout=30)
            b.move(*PARK)
            self.assertTrue(proc.wait_past_first_frames(b), "the shell never got past its first frames")
            # The list asks for its page in its first frames; a second later the decodes are done.
            self.assertTrue(b.wait_until(lambda: proc.trace_count("list: the page from entry") >= 1, timeout=30))
            time.sleep(1.0 * TIME_FACTOR)
            decoded_on_the_list = proc.trace_count("cell decoded: a picture")
            b.tap("t", hold=0.05)
            self.assertTrue(b.wait_until(lambda: proc.trace_count(PAGE_COMPLETE) >= 1, timeout=60),
                            "the page never completed")
            # The frame that drew the page is presented after the page's completion was logged.
            def presented_after_drawn():
                lines = trace_lines(proc)
                drawn = first_index(lines, "grid page drawn")
                return drawn is not None and first_index(lines, "presented:", drawn) is not None
            self.assertTrue(b.wait_until(presented_after_drawn, timeout=30))
            lines = trace_lines(proc)
            key = first_index(lines, "key 84 down")
            self.assertIsNotNone(key)
            # The frame that acts on T still presents the list (its screen was drawn before the key); the
            # next one draws the grid page and presents it.
            drawn = first_index(lines, "grid page drawn", key)
            self.assertIsNotNone(drawn, "the grid was never drawn")
            grid_frame = first_index(lines, "presented: list 0, preview 0", drawn)
            complete = first_index(lines, PAGE_COMPLETE, key)
            self.assertIsNotNone(grid_frame, "no frame showed the grid")
            self.assertIn("0 still decoding", lines[drawn])
            self.assertLess(complete, grid_frame, "the first frame of the grid was not the complete page:\n" +
                            "".join(lines[key:grid_frame + 1]))
            self.assertGreaterEqual(decoded_on_the_list, 16, "the list had not decoded its page ahead")
            b.tap("Escape", hold=0.05)
            self.assertEqual(proc.exit_code(20), 0)

    def test_a_file_added_removed_and_renamed_between_two_page_turns_shows(self):
        names = ["p%02d.jpg" % i for i in range(1, 41)]
        make_pictures(self.folder, names, size="160x120")
        with Bench() as b:
            proc, _ = b.start_with_window(dist("Varnholt.exe"), [], self.folder, TITLE, timeout=30)
            b.move(*PARK)
            self.assertTrue(proc.wait_past_first_frames(b))

            def turn(key, pages_before):
                b.tap(key, hold=0.05)
                self.assertTrue(b.wait_until(lambda: proc.trace_count(PAGE_COMPLETE) > pages_before, timeout=30))

            # The listing enters the trace through the grid's drawn pages: read it from the rebuild's
            # captions would need the glyphs; the selection after each page and the cell count say enough.
            turn("bracketright", 0)   # page 2 from the list: entries 19..36 ("." and ".." first)
            turn("bracketleft", 1)
            os.rename(os.path.join(self.folder, "p20.jpg"), os.path.join(self.folder, "renamed.jpg"))
            os.remove(os.path.join(self.folder, "p30.jpg"))
            make_pictures(self.folder, ["q_added.jpg", "r_added.jpg", "s_added.jpg"], size="160x120")
            turn("bracketright", 2)
            turn("bracketright", 3)   # the last page: 44 entries now (two more), so it starts at 37 and holds 8
            lines = [line for line in trace_lines(proc) if PAGE_COMPLETE in line]
            self.assertIn("from entry 37, 8 cells", lines[-1], "the last page does not show the folder as it is now")
            b.tap("Escape", hold=0.05)
            self.assertEqual(proc.exit_code(20), 0)


if __name__ == "__main__":
    unittest.main()
