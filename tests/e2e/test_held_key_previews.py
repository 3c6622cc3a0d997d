"""A held ] flies through a camera folder on the photos' embedded thumbnails, and the page it stops on is
drawn again from the photos once the key is let go, in the real Varnholt.exe under Wine.

The folder holds 214 photos of 4000 x 3000 with grain, each with the 160 x 120 EXIF thumbnail a camera writes,
and the shell is held to one processor (taskset), so that however fast the machine its photos decode far
slower than the key turns the pages (five a second) while their thumbnails keep up. With the keyboard's
auto-repeat on (250 ms, then 30 a second), ] is held until the shell's trace shows a page drawn from previews
while the key was held, then let go. The trace must then show that page staying, asking for its
pictures, and complete; and the page on the screen must be the very page a single press shows ([ and ] again,
each waited for by the trace), pixel for pixel. Every wait is for a line of the shell's trace.
"""
import ctypes
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

from winebench import Bench, dist

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bench"))
import camera_folder  # noqa: E402  (the bench's folder of camera photos, made the same way here)

TITLE = "GAME"
PARK = (1900, 1000)  # the pointer rests below the cells
DRAWN = re.compile(r"grid page drawn: from entry (\d+)")
HELD_PREVIEWS = re.compile(r"grid page previews: from entry (\d+), \d+ cells from previews, the key held")


def grid_area(b):
    """The cells, without the status bar above them and the credit lines and clock below them."""
    return b.region(0, 62, 1920, 900).rgb


class HeldKeyPreviewsTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="varnholt-held-", dir="/tmp")
        sources = os.path.join(self.folder, "sources")
        os.makedirs(sources)
        makers = [subprocess.Popen(["convert", "-seed", str(i), "-size", "1000x750", "plasma:fractal", "-resize",
                                    "4000x3000!", "-attenuate", "0.4", "+noise", "Gaussian", "-quality", "90",
                                    os.path.join(sources, "s%d.jpg" % i)]) for i in range(1, 5)]
        self.assertEqual([m.wait() for m in makers], [0, 0, 0, 0])
        self.photos = os.path.join(self.folder, "card")
        camera_folder.make(sources, self.photos, 214, with_thumbnails=True)

    def tearDown(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def lines(self, proc):
        with open(proc.trace_path, "r", errors="replace") as f:
            return f.readlines()

    def first_after(self, proc, start, pattern):
        """(index, match) of the first line from start that matches pattern, or None."""
        lines = self.lines(proc)
        for i in range(start, len(lines)):
            m = re.search(pattern, lines[i])
            if m:
                return i, m
        return None

    def complete_and_shown(self, proc, start, entry):
        """The index of the first frame presented after "grid page complete: from entry <entry>" from start."""
        done = self.first_after(proc, start, r"grid page complete: from entry %d," % entry)
        return self.first_after(proc, done[0], r"presented:") if done else None

    def test_the_page_stopped_on_is_drawn_again_from_its_photos(self):
        with Bench(key_repeat=True) as b:
            x11 = ctypes.CDLL("libX11.so.6")
            x11.XkbSetAutoRepeatRate.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_uint, ctypes.c_uint]
            self.assertTrue(x11.XkbSetAutoRepeatRate(b._dpy, 0x100, 250, 33))
            b._x11.XSync(b._dpy, 0)
            # The shell (and the wineserver it starts) inherit the processor of the process that starts them.
            mine = os.sched_getaffinity(0)
            os.sched_setaffinity(0, {min(mine)})
            try:
                proc, _ = b.start_with_window(dist("Varnholt.exe"), [], self.photos, TITLE, timeout=60)
            finally:
                os.sched_setaffinity(0, mine)
            b.move(*PARK)
            self.assertTrue(proc.wait_past_first_frames(b))
            b.tap("t", hold=0.05)
            self.assertTrue(b.wait_until(lambda: proc.trace_count("grid page complete") >= 1, timeout=120))

            # 1. ] held until a page is drawn from previews under the held key; then let go.
            mark = len(self.lines(proc))
            self.assertTrue(b.hold_key_until("bracketright", lambda: self.first_after(proc, mark, HELD_PREVIEWS),
                                             timeout=60), "no page was drawn from previews while ] was held")
            up = b.wait_until(lambda: self.first_after(proc, mark, r"key 221 up"), timeout=30)
            self.assertTrue(up)

            # 2. The page the key stopped on (the last drawn once the key's last repeat is taken) stays, asks for
            #    its pictures, and is complete.
            def stays():
                found = self.first_after(proc, up[0], r"grid page stays: from entry (\d+)")
                return found if found and self.complete_and_shown(proc, found[0], int(found[1].group(1))) else None
            stayed = b.wait_until(stays, timeout=120)
            self.assertTrue(stayed, "the page stopped on never stayed and completed")
            entry = int(stayed[1].group(1))
            drawn = [int(m.group(1)) for m in map(DRAWN.search, self.lines(proc)[mark:]) if m]
            self.assertEqual(drawn[-1], entry, "the page that stayed is not the last page drawn")
            settled = grid_area(b)

            # 3. The same page by single presses: [ and then ], each waited for until complete.
            for key, expected in (("bracketleft", None), ("bracketright", entry)):
                start = len(self.lines(proc))
                b.tap(key, hold=0.05)

                def turned():
                    found = self.first_after(proc, start, DRAWN.pattern)
                    if not found:
                        return None
                    page = int(found[1].group(1))
                    return self.complete_and_shown(proc, found[0], page) and page
                page = b.wait_until(turned, timeout=120)
                self.assertTrue(page)
                if expected is not None:
                    self.assertEqual(page, expected)
            self.assertTrue(grid_area(b) == settled,
                            "the page drawn again after the key was let go differs from the page a single press shows")
            b.tap("Escape", hold=0.05)
            self.assertEqual(proc.exit_code(30), 0)


if __name__ == "__main__":
    unittest.main()
