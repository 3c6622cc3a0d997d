"""The status bar of the real Varnholt.exe under Wine: what it draws on the screen and what its labels do.

The shell starts on a 1920x1080 desktop with the half-size layout: a 960x540 frame enlarged twice, window at
0,0. One frame-buffer pixel (x, y) is then the 2x2 screen block whose top-left corner is (2x, 2(539 - y)):
frame-buffer rows count up from the bottom, screen rows down from the top.

The expected ink of a label is computed here from the font's sheet of dots in shell/render/glyph_sheet.cpp,
so a changed glyph changes what this test looks for, not whether it passes.
"""
import os
import re
import shutil
import tempfile
import unittest

from winebench import Bench, dist

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
YELLOW = (255, 255, 0)
TITLE = "GAME"
DESKTOP_W, DESKTOP_H = 1920, 1080


def load_glyphs():
    """{code: (width, [row 1 .. row 9])} of codes 0 to 127 from the sheet's blocks of dots: a header line of
    names (the letter itself, or U+XXXX), then nine lines of '#' and '.' tokens, one per name. Codes the
    sheet does not draw are blanks of width 2."""
    path = os.path.join(SOURCE_DIR, "shell", "render", "glyph_sheet.cpp")
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    glyphs = {code: (2, [0] * 9) for code in range(128)}
    dots = re.compile(r"^[.#]+$")
    i = 0
    while i < len(lines):
        names = lines[i].split()
        block = [line.split() for line in lines[i + 1:i + 10]]
        is_block = (names and not names[0].startswith("//") and "=" not in lines[i] and len(block) == 9
                    and all(len(row) == len(names) and all(dots.match(t) for t in row) for row in block))
        if not is_block:
            i += 1
            continue
        for column, name in enumerate(names):
            code = int(name[2:], 16) if name.startswith("U+") else ord(name) if len(name) == 1 else None
            if code is not None and code < 128:
                rows = [sum(0x80 >> k for k, c in enumerate(row[column]) if c == "#") for row in block]
                glyphs[code] = (len(block[0][column]), rows)
        i += 10
    if sum(1 for width, rows in glyphs.values() if any(rows)) != 90:
        raise RuntimeError("expected the 90 inked ASCII glyphs (33 to 122) in %s" % path)
    return glyphs


GLYPHS = load_glyphs()


def text_ink(text, x, y):
    """Frame-buffer pixels inked by text at pen (x, y): glyph row i lands on row y - i + 2."""
    ink, pen = [], x
    for ch in text.encode("latin-1"):
        width, rows = GLYPHS[ch if ch < 128 else 120]
        for i, row in enumerate(rows, start=1):
            for k in range(width):
                if row & (0x80 >> k):
                    ink.append((pen + k, y - i + 2))
        pen += width + 1
    return ink


def text_width(text):
    return sum(GLYPHS[ch if ch < 128 else 120][0] + 1 for ch in text.encode("latin-1"))


class Layout:
    """Frame-buffer geometry of the shell window at 0,0: size and scale."""

    def __init__(self, width, height, scale):
        self.width, self.height, self.scale = width, height, scale

    def screen_of(self, x, y):
        """Centre of the screen block showing frame-buffer pixel (x, y)."""
        s = self.scale
        return x * s + s // 2, (self.height - 1 - y) * s + s // 2

    def label_pen_row(self):
        return self.height - 11  # PanX = PanY = 0 at start

    def label_hit_point(self, dx, text):
        """A screen point whose cursor cell lies in the middle of a label's hit strip (rows H-12 .. H-20)."""
        x = dx + text_width(text) // 2
        y = self.height - 16
        return self.screen_of(x, y)


HALF = Layout(960, 540, 2)
FIXED = Layout(1280, 960, 1)


def missing_ink(shot, layout, ink):
    """The ink pixels whose screen block centre is not yellow."""
    return [p for p in ink if shot.pixel(*layout.screen_of(*p)) != YELLOW]


class StatusBarOnScreen(unittest.TestCase):
    """One shell run serves all three tests (a Wine start costs a minute under emulation). They run in name
    order, and only the last one changes the layout and ends the program."""

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="varnholt-status-")
        os.makedirs(os.path.join(cls.folder, "holiday"))
        for name in ("notes.txt", "song.wav"):
            with open(os.path.join(cls.folder, name), "wb") as f:
                f.write(b"x")
        cls.bench = Bench(DESKTOP_W, DESKTOP_H).__enter__()
        try:
            cls.proc = cls.bench.start(dist("Varnholt.exe"), [], cwd=cls.folder)
            cls.bench.wait_for_window(TITLE, timeout=30)
        except BaseException:
            cls.tearDownClass()
            raise
        cls.banner = text_ink("Varnholt", 12, HALF.label_pen_row())

    @classmethod
    def tearDownClass(cls):
        cls.bench.close()
        shutil.rmtree(cls.folder, True)

    def setUp(self):
        # Park the pointer over the window, away from the bar: keys go to the window under the pointer, and
        # the cursor cross must not cover the pixels under test.
        self.bench.move(DESKTOP_W // 2, DESKTOP_H - 100)
        if self.proc.running and self.bench.wait_until(
                lambda: not missing_ink(self.bench.screen(), HALF, self.banner), timeout=30, interval=0.5) is None:
            self.check(False, "no-banner", "the banner is not shown")

    def save(self, tag):
        path = os.path.join(tempfile.gettempdir(), "varnholt-status-%s.png" % tag)
        return self.bench.save_screen(path)

    def check(self, ok, tag, what):
        """Fails with what, keeping a screenshot (in the temporary folder) only when ok is false."""
        if not ok:
            self.fail("%s; screenshot in %s" % (what, self.save(tag)))

    def right_click_until(self, point, condition):
        """Right-clicks at point until the shell's trace shows the press taken (it ignores one in its
        first 12 frames and within 12 frames of the last one taken), then waits for condition()."""
        return self.bench.right_click_until(point, condition, interval=0.5)

    def test_banner_and_list_labels_are_drawn_in_yellow_at_their_places(self):
        shot = self.bench.screen()
        row = HALF.label_pen_row()
        labels = [("ESC", 228), ("LF", 251), ("THUMBNAILS", 268), ("BRACKETL", 320), ("BRACKETR", 360),
                  ("CENTERCENTER", 402), ("F5", 464), ("F6", 479), ("F7", 494), ("F8", 509)]
        for text, dx in labels:
            with self.subTest(label=text):
                missing = missing_ink(shot, HALF, text_ink(text, dx, row))
                self.check(not missing, "labels", "not yellow: %r" % missing[:10])
        # The grid's size labels are not on the list screen: where "400x400" would be inked nothing is yellow.
        grid_only = text_ink("400x400", 615, row)
        self.assertEqual(len(missing_ink(shot, HALF, grid_only)), len(grid_only))

    def test_key_0_hides_the_overlay_and_shows_it_again(self):
        def banner_hidden():
            return all(self.bench.screen().pixel(*HALF.screen_of(*p)) != YELLOW for p in self.banner)

        # Held until the screen shows it (a held key is one key-down): a tap could fall before the hooks.
        self.check(self.bench.hold_key_until("0", banner_hidden, timeout=10, interval=0.5), "overlay-off",
                   "the banner stayed")
        self.check(self.bench.hold_key_until("0", lambda: not missing_ink(self.bench.screen(), HALF, self.banner),
                                             timeout=10, interval=0.5), "overlay-on", "the banner did not come back")

    def test_right_click_on_f6_switches_to_1280x960_and_on_esc_ends_the_program(self):
        def fixed_layout():
            w = self.bench.window(TITLE)
            return w is not None and (w.width, w.height) == (1280, 960)

        self.check(self.right_click_until(HALF.label_hit_point(479, "F6"), fixed_layout), "f6",
                   "window still %r" % self.bench.window(TITLE))
        # The new frame draws the bar at scale 1 at the top of the 960-row frame.
        banner = text_ink("Varnholt", 12, FIXED.label_pen_row())
        self.bench.move(640, 700)
        self.check(self.bench.wait_until(lambda: not missing_ink(self.bench.screen(), FIXED, banner), timeout=20,
                                         interval=0.5),
                   "f6-banner", "no banner at scale 1")

        self.check(self.right_click_until(FIXED.label_hit_point(228, "ESC"), lambda: not self.proc.running),
                   "esc", "the shell is still running")
        self.assertEqual(self.proc.exit_code(30), 0)


if __name__ == "__main__":
    unittest.main()
