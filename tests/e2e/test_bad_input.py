"""End to end: both real programs under Wine fed with hostile input, with the real picture loader.

Five shells, each started in a folder built for one kind of trouble, and five players, all at once (every
Wine start is slow, and more so under emulation), each on its own bench:
- broken pictures (truncated and corrupt BMP and JPEG, zero bytes, headers claiming huge sizes, a complete
  10001 x 10000 picture past the 100,000,000 pixels the picture store holds), loaded by the thumbnail grid
  and then hit by a storm of keys and right-clicks;
- good pictures under names with '%', commas, spaces, leading dots, a tab and characters outside the ANSI
  code page, and a 255-character name;
- a folder of 5000 entries, scrolled and shown as a grid;
- a path just under 259 characters whose only folder would take it past the limit;
- a folder and a picture deleted after the shell listed them, then clicked;
- the player on a missing file, on a file that is no media, on a folder, with over-long arguments (a 400
  character path token, 40 tokens, a 20,000-character command line), and with a wrong keyword.

Every case must show: no crash and no hang (the frame loop keeps presenting frames - the cursor cross
follows the pointer - and Esc ends the shell with exit code 0; the player's window closes on Alt+F4 with
exit code 0, and the wrong keyword ends it at once with 0), no window other than the programs' own (no
message box), and not one byte, size or time changed anywhere in the folders they browse or play from.
The odd names that Windows can open must also load: each of their pictures makes a cell with its picture,
as the shell's trace tells.

How a shell is driven: on a 640 x 480 display (small, so that frames stay quick under emulation) the list
screen is 320 x 240 at scale 2; row r's text has its pen row at H - 26 - 8r and is red when it is the
selection. A right-click is taken at most once per 12 frames. Frames are counted by moving the pointer a
little within a row and waiting for the cursor cross to be drawn at the new place; a click is held for 3
frames and what it did is read back from the screen (which row is red), and one that did nothing because
it fell inside the 12 frames is pressed again.
Wine lists "." and ".." first and the other names sorted without regard to case; the row numbers below
rely on that order.
"""
import concurrent.futures
import hashlib
import os
import random
import shutil
import struct
import sys
import tempfile
import time
import unittest

import winebench
from winebench import Bench, dist

FIXTURES = os.path.join(winebench.SOURCE_DIR, "tests", "fixtures", "library")
PLAYER_TITLE = "Kelvo video and audio player"
SHELL_TITLE = "GAME"
START_TIMEOUT = 40   # native seconds; the bench scales every time-out under emulation
STEP_TIMEOUT = 10

# The start layout on the bench's 640 x 480 display: logical 320 x 240 shown at scale 2 from 0,0.
SCREEN_W, SCREEN_H = 640, 480
LOGICAL_W, LOGICAL_H, SCALE = 320, 240, 2

RED, GREEN, YELLOW, WHITE = b"\xff\x00\x00", b"\x00\xff\x00", b"\xff\xff\x00", b"\xff\xff\xff"

# ---------------------------------------------------------------------------------------------------------
# The hostile tree


def bmp(width, height, bits=24, colour=(160, 80, 40), data_bytes=None):
    """A bottom-up BI_RGB BMP. data_bytes cuts (or pads) the pixel data; 1-bit pictures get a 2-colour
    palette. Colours are B, G, R."""
    palette = b"\x40\x00\x00\x00\x80\x40\x00\x00" if bits == 1 else b""
    stride = ((width * bits + 31) // 32) * 4
    full = stride * height
    offset = 14 + 40 + len(palette)
    header = b"BM" + struct.pack("<IHHI", offset + full, 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, full, 2835, 2835, 0, 0)
    if data_bytes is None:
        row = bytes(colour) * width if bits == 24 else b"\x00" * stride
        pixels = (row + b"\x00" * (stride - len(row))) * height
    else:
        pixels = b"\x00" * data_bytes
    return header + info + palette + pixels


def jpeg_with_size(data, width, height):
    """The JPEG with the size in its first start-of-frame segment replaced."""
    at = 2
    while at + 4 <= len(data):
        marker, length = data[at + 1], struct.unpack(">H", data[at + 2:at + 4])[0]
        if marker in (0xC0, 0xC1, 0xC2):
            return data[:at + 5] + struct.pack(">HH", height, width) + data[at + 9:]
        at += 2 + length
    raise ValueError("no start-of-frame segment")


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


# Good pictures under names a formatting or parsing mistake would trip over. Windows opens the first
# ones; the last two no Windows program can open: a control character is no part of a Windows file name,
# and the long name takes its path past the 259 characters of the ANSI calls.
OPENABLE_NAMES = ["100% sure.bmp", "%s%n%x%p%%.jpg", "a,b,,c.bmp", ".leading-dot.bmp", "..two-dots.jpg",
                  "  spaces  around  .bmp", "omega-\u03a9-\u0416-\u65e5\u672c.bmp", "latin-\u00e9\u00e8.jpg"]
UNOPENABLE_NAMES = ["tab\tin name.bmp", "x" * 251 + ".bmp"]
ODD_NAMES = OPENABLE_NAMES + UNOPENABLE_NAMES
# The shell's trace lines for a grid page whose every cell is drawn, and for a cell's decode.
PAGE_COMPLETE = "grid page complete"
CELL_PICTURE, CELL_EMPTY = "cell decoded: a picture", "cell decoded: no picture"


def windows_length(path):
    return len(winebench.windows_path(path))


def build_tree(root):
    """Fills root with one start folder per shell and the player's media; returns their paths."""
    with open(os.path.join(FIXTURES, "baseline_16x8.jpg"), "rb") as f:
        jpeg = f.read()
    good = bmp(16, 8)
    folders = {}

    # Every way a picture file can be broken, and two good ones among them.
    pictures = folders["pictures"] = os.path.join(root, "pictures")
    write(os.path.join(pictures, "bmp-good.bmp"), good)
    write(os.path.join(pictures, "bmp-truncated.bmp"), bmp(64, 64)[:54 + 64 * 64 * 3 // 2])
    write(os.path.join(pictures, "bmp-header-only.bmp"), bmp(64, 64)[:54])
    write(os.path.join(pictures, "bmp-corrupt.bmp"), bmp(16, 8)[:28] + b"\x0d\x00" + bytes(range(256)) * 2)
    write(os.path.join(pictures, "bmp-zero.bmp"), b"")
    write(os.path.join(pictures, "bmp-huge-header.bmp"), bmp(30000, 30000, data_bytes=4096))
    # 10001 x 10000 pixels is more than the 100,000,000 the picture store holds; at 1 bit per pixel the
    # file is a complete, valid picture of 12.5 MB, so the platform loader really decodes it.
    write(os.path.join(pictures, "bmp-over-limit.bmp"), bmp(10001, 10000, bits=1))
    write(os.path.join(pictures, "jpg-good.jpg"), jpeg)
    write(os.path.join(pictures, "jpg-truncated.jpg"), jpeg[:len(jpeg) // 2])
    write(os.path.join(pictures, "jpg-corrupt.jpg"),
          jpeg[:20] + bytes(random.Random(9).randrange(256) for _ in range(600)))
    # Wine's own picture loader dies on this one (a page fault in OleLoadPicturePath); the shell must refuse
    # it from its header before the loader sees it.
    write(os.path.join(pictures, "jpg-huge-header.jpg"), jpeg_with_size(jpeg, 65000, 65000))
    write(os.path.join(pictures, "jpg-is-huge-gif.jpg"), b"GIF89a\xff\xff\xff\xff\x00\x00\x00;")
    write(os.path.join(pictures, "jpg-text.jpg"), b"this is not a picture\n" * 10)
    write(os.path.join(pictures, "jpg-zero.jpg"), b"")
    write(os.path.join(pictures, "jpeg-is-bmp.jpeg"), good)

    names = folders["names"] = os.path.join(root, "names")
    for name in ODD_NAMES:
        write(os.path.join(names, name), jpeg if name.endswith(".jpg") else good)

    # More entries than the listing holds.
    many = folders["many"] = os.path.join(root, "many")
    os.makedirs(many)
    for n in range(5000):
        open(os.path.join(many, "f%04d.txt" % n), "wb").close()

    # The start folder's path ends just under 259 characters (with its backslash); entering its one
    # folder would pass the limit. That folder is not empty, so entering it by mistake would show.
    deep = os.path.join(root, "deep")
    near_length = 250 - windows_length(deep) - 2
    assert 1 <= near_length <= 255, "the temporary folder's path is too long for this test"
    folders["deep"] = os.path.join(deep, "n" * near_length)
    write(os.path.join(folders["deep"], "p" * 30, "child", "file.txt"), b"x")

    # A folder and a picture that the test deletes after the shell has listed them.
    vanish = folders["vanish"] = os.path.join(root, "vanish")
    write(os.path.join(vanish, "gone", "inside.txt"), b"x")
    write(os.path.join(vanish, "gone.bmp"), good)

    media = folders["media"] = os.path.join(root, "media")
    write(os.path.join(media, "not media.wav"), bytes(random.Random(3).randrange(256) for _ in range(4000)))
    os.makedirs(os.path.join(media, "folder.wav"))
    return folders


def snapshot(root):
    """Every folder's listing and time, and every file's size, time and contents."""
    state = {}
    for folder, dirs, files in os.walk(root):
        st = os.stat(folder)
        state[os.path.relpath(folder, root)] = ("folder", sorted(dirs + files), st.st_mtime_ns)
        for name in files:
            path = os.path.join(folder, name)
            st = os.stat(path)
            with open(path, "rb") as f:
                digest = hashlib.sha256(f.read()).hexdigest()
            state[os.path.relpath(path, root)] = ("file", st.st_size, st.st_mtime_ns, digest)
    return state


def changes(before, after):
    return sorted(key for key in set(before) | set(after) if before.get(key) != after.get(key))


# ---------------------------------------------------------------------------------------------------------
# Reading the shell's screen


def row_screen_y(row):
    """Screen y at the middle of list row `row`'s clickable strip (its HitMap rows y - 1 .. y - 9)."""
    return (30 + 8 * row) * SCALE + 1


def find_colour(data, colour):
    """True when the RGB byte string holds the colour at a pixel boundary."""
    at = data.find(colour)
    while at >= 0:
        if at % 3 == 0:
            return True
        at = data.find(colour, at + 1)
    return False


def row_band(screen, row, colour):
    """True when the capital-height band of list row `row` (glyph rows 3-7: pen row - 1 .. - 5) holds
    the colour in the first column's width."""
    top = (26 + 8 * row) * SCALE
    for y in range(top, top + 5 * SCALE):
        start = (y * screen.width + 10 * SCALE) * 3
        if find_colour(screen.rgb[start:start + 170 * SCALE * 3], colour):
            return True
    return False


def red_row(screen, rows=21):
    for row in range(1, rows + 1):
        if row_band(screen, row, RED):
            return row
    return None


def row_shown(screen, row):
    return any(row_band(screen, row, colour) for colour in (RED, GREEN, YELLOW))


def cross_column_at(screen, pointer_x, pointer_y):
    """True when the cursor cross's vertical line is drawn at the logical column the pointer maps to."""
    lx = int(pointer_x / SCREEN_W * (LOGICAL_W - 1))
    ly = int((SCREEN_H - pointer_y) / SCREEN_H * (LOGICAL_H - 1))
    # Rows 3 above and below the cross's centre lie on the vertical line only.
    return all(screen.pixel(lx * SCALE, (LOGICAL_H - 1 - (ly + dy)) * SCALE) == (255, 255, 255)
               for dy in (-3, 3))


class ShellDriver:
    """Clicks, keys and frame counting on the running shell."""

    # Two pointer columns inside every row's clickable strip (logical columns 11 and 13).
    COLUMNS = (23, 27)

    def __init__(self, bench, process):
        self.bench = bench
        self.process = process
        self.row = 1
        self.column = 0

    def frames(self, count, row=None):
        """Waits until `count` more frames have been presented: each moves the pointer between the two
        columns of `row` (so it stays on the row) and waits for the cross to follow."""
        if row is not None:
            self.row = row
        y = row_screen_y(self.row)
        for _ in range(count):
            self.column ^= 1
            x = self.COLUMNS[self.column]
            self.bench.move(x, y)
            if not self.bench.wait_until(lambda: cross_column_at(self.bench.screen(), x, y), STEP_TIMEOUT, 0.05):
                raise AssertionError("the shell stopped presenting frames (no cursor cross at %d,%d)" % (x, y))

    def click(self, row, until):
        """A right-click on list row `row` that must make until(screen) hold; returns whether it did.
        The press is judged by the shell's trace: one the 12-frame debounce ignored is pressed again once
        the debounce has passed, one that was taken never is, so nothing acts twice."""
        self.row = row
        return self.bench.right_click_until((self.COLUMNS[self.column], row_screen_y(row)),
                                            lambda: until(self.bench.screen()), timeout=STEP_TIMEOUT)

    def click_expecting_nothing(self, row):
        """A right-click on list row `row` that the shell takes (its trace says so), and the frames after
        it: what the caller then reads of the screen is what the click left."""
        expect(self.click(row, lambda screen: True), "the shell took no press on row %d" % row)
        self.frames(2)

    def key(self, name, frames=2):
        """A key held for a few frames (auto-repeat is off, so it is one key-down)."""
        self.bench.key_down(name)
        try:
            self.frames(frames)
        finally:
            self.bench.key_up(name)

    def key_until(self, name, until, timeout=STEP_TIMEOUT):
        """Holds a key until until(screen) holds (auto-repeat is off, so it acts once); returns whether it
        did. Frames alone cannot tell that the key has arrived: the cross follows the pointer directly,
        while the key reaches the shell's hook through its message queue."""
        return self.bench.hold_key_until(name, lambda: until(self.bench.screen()), timeout)

    def select(self, row):
        return self.click(row, lambda s: red_row(s) == row)

    def open_selected(self, row):
        """The second click on a selected folder row enters it (or goes up): the listing starts again with
        entry 1 selected."""
        return self.click(row, lambda s: red_row(s) == 1)

    def enter(self, row):
        return self.select(row) and self.open_selected(row)


    def escape(self):
        """Esc ends the shell: its exit code (None if it did not end)."""
        self.bench.key_down("Escape")
        try:
            return self.process.exit_code(STEP_TIMEOUT + 5)
        finally:
            self.bench.key_up("Escape")


def expect(condition, what):
    if not condition:
        raise AssertionError(what)


def unexpected_windows(bench, allowed):
    return [w for w in bench.visible_windows() if w.title not in allowed]


# ---------------------------------------------------------------------------------------------------------
# The scenarios. Each runs on its own bench in its own thread, ends its program, and returns what it saw;
# a failed expectation raises, and the test of that scenario reports it.


def start_shell(bench, folder):
    process = bench.start(dist("Varnholt.exe"), [], cwd=folder)
    bench.wait_for_window(SHELL_TITLE, timeout=START_TIMEOUT, predicate=lambda w: w.shown)
    shell = ShellDriver(bench, process)
    # The first frame follows the first listing; entry 1 is the selection.
    expect(bench.wait_until(lambda: red_row(bench.screen()) == 1, START_TIMEOUT), "entry 1 selected after start")
    return shell


def finish_shell(bench, shell, seen):
    """The cross still follows the pointer, no other window is open, and Esc ends the shell with 0."""
    shell.frames(2, row=1)
    seen["unexpected windows"] = unexpected_windows(bench, {SHELL_TITLE})
    seen["exit code"] = shell.escape()
    return seen


def grid_region(screen):
    """The screen right of the first list column's names and below the status bar, as RGB bytes."""
    rows = []
    for y in range(40 * SCALE, LOGICAL_H * SCALE, SCALE):
        start = (y * screen.width + 60 * SCALE) * 3
        rows.append(screen.rgb[start:(y + 1) * screen.width * 3])
    return b"".join(rows)


def grid_shown(screen):
    # The thumbnail cells are framed in white; in the list nothing there is white.
    return find_colour(grid_region(screen), WHITE)


def through_the_grid(shell, pages, complete=False):
    """T to the thumbnail grid, ] through up to `pages` further pages (each loads every picture on it),
    and T back to the list. With complete, each page is left only once the shell's trace says that its
    every cell is drawn."""
    process = shell.process

    def completed(before):
        expect(shell.bench.wait_until(lambda: process.trace_count(PAGE_COMPLETE) > before, 3 * STEP_TIMEOUT),
               "a grid page that never completed")

    pages_done = process.trace_count(PAGE_COMPLETE)
    expect(shell.key_until("t", grid_shown, timeout=3 * STEP_TIMEOUT), "the thumbnail grid")
    if complete:
        completed(pages_done)
    for _ in range(pages):
        before = grid_region(shell.bench.screen())
        pages_done = process.trace_count(PAGE_COMPLETE)
        # The last page does not change any more: a short wait ends the paging there.
        if not shell.key_until("bracketright", lambda screen: grid_region(screen) != before, timeout=3):
            break
        if complete:
            completed(pages_done)
    # Back on the list the selection is the first cell of the grid's last page, which may lie beyond the
    # first column: the list is recognised by its first row being drawn in a list colour.
    # Going back loads the selected entry, which may be one of the broken or oversized pictures: allow it
    # the time a slow decode takes while the other scenarios load theirs.
    expect(shell.key_until("t", lambda screen: row_shown(screen, 1), timeout=3 * STEP_TIMEOUT),
           "back to the list from the grid")


def broken_pictures(bench, folders):
    shell = start_shell(bench, folders["pictures"])
    through_the_grid(shell, pages=16)
    # Keys that change views, scrolling, columns, clock and preview settings, and right-clicks right of
    # the names and below the status bar (thumbnails, previews of broken pictures, empty space); not Esc,
    # D (minimise), F5-F8 (layouts, Explorer), M, N (move the panel and its buttons), P (player) or 0
    # (overlay off).
    keys = ["t", "bracketright", "bracketleft", "f", "comma", "period", "Shift_L", "Shift_R", "minus", "r",
            "1", "2", "3", "4", "5", "6", "7", "8", "9"]
    rng = random.Random(7)
    for _ in range(40):
        if rng.random() < 0.4:
            bench.move(rng.randrange(150, LOGICAL_W) * SCALE, rng.randrange(40, LOGICAL_H) * SCALE)
            bench.right_click(hold=rng.choice((0.0, 0.02, 0.1)))
        else:
            bench.tap(rng.choice(keys), hold=rng.choice((0.0, 0.02, 0.1)))
    return finish_shell(bench, shell, {})


def odd_names(bench, folders):
    shell = start_shell(bench, folders["names"])
    through_the_grid(shell, pages=12, complete=True)   # every picture under its odd name, every name a caption
    # Each picture is decoded once into a cell (the cache keeps it): a name mangled on its way to the file
    # gives an empty cell instead.
    seen = {"cells": {"picture": shell.process.trace_count(CELL_PICTURE),
                      "empty": shell.process.trace_count(CELL_EMPTY)}}
    return finish_shell(bench, shell, seen)


def many_entries(bench, folders):
    shell = start_shell(bench, folders["many"])
    through_the_grid(shell, pages=2)
    # Right Shift scrolls by 24 rows (the red selection leaves the screen); then more scrolling.
    expect(shell.key_until("Shift_R", lambda screen: red_row(screen) is None), "scrolled by Right Shift")
    for key in ("period", "Shift_R", "comma", "Shift_L"):
        shell.key(key)
    return finish_shell(bench, shell, {})


def deep_path(bench, folders):
    shell = start_shell(bench, folders["deep"])
    expect(shell.select(3), "selecting the folder that would pass 259 characters")
    shell.click_expecting_nothing(3)
    screen = bench.screen()
    expect(red_row(screen) == 3 and not row_shown(screen, 4), "the refused folder left the listing as it was")
    return finish_shell(bench, shell, {})


def vanishing_entries(bench, folders):
    shell = start_shell(bench, folders["vanish"])
    # Listed: ".", "..", "gone", "gone.bmp". Both go before anything rescans the folder.
    shutil.rmtree(os.path.join(folders["vanish"], "gone"))
    os.remove(os.path.join(folders["vanish"], "gone.bmp"))
    expect(shell.select(4), "selecting the vanished picture (its load fails)")
    expect(shell.select(3), "selecting the vanished folder")
    expect(shell.click(3, lambda screen: not row_shown(screen, 1)), "entering it lists nothing")
    shell.key("r")   # a rescan of the vanished folder
    return finish_shell(bench, shell, {})


def players(bench, folders):
    media = folders["media"]
    kelvo = dist("kelvo.exe")

    def encoded(name):
        return winebench.windows_path(os.path.join(media, name)).replace(" ", "*")

    refused = bench.start(kelvo, ["kelvonot", encoded("not media.wav"), "0"], cwd=media)
    started = [
        bench.start(kelvo, ["kelvonow", encoded("missing file.wav"), "0"], cwd=media),
        bench.start(kelvo, ["KELVONOW", encoded("not media.wav"), "1"], cwd=media),
        bench.start(kelvo, ["kelvonow", encoded("folder.wav"), "1"], cwd=media),
        # A path token past 259 characters, 40 tokens, and a command line of about 20,000 characters.
        bench.start(kelvo, ["kelvonow", "Z:\\" + "q" * 400 + ".wav", "99999999999999999999"] +
                    ["t%d" % k for k in range(37)] + ["w" * 19000], cwd=media),
    ]
    seen = {"refused exit code": refused.wait(START_TIMEOUT)}

    def player_windows():
        return [w for w in bench.visible_windows() if w.title == PLAYER_TITLE]
    expect(bench.wait_until(lambda: len(player_windows()) == len(started), START_TIMEOUT),
           "a window for every accepted start; exit codes %r" % [p.returncode for p in started])
    time.sleep(1)
    seen["unexpected windows"] = unexpected_windows(bench, {PLAYER_TITLE})
    # Each window is closed as a window manager's close button would (keyboard focus plays no part).
    for window in player_windows():
        bench.close_window(window)
    expect(bench.wait_until(lambda: not any(p.running for p in started), STEP_TIMEOUT),
           "closing the windows ended every player (missing, not media, folder, over-long: %r)" %
           [p.returncode for p in started])
    seen["exit codes"] = [p.wait(STEP_TIMEOUT) for p in started]
    return seen


SCENARIOS = {"broken_pictures": broken_pictures, "odd_names": odd_names, "many_entries": many_entries,
             "deep_path": deep_path, "vanishing_entries": vanishing_entries, "players": players}


def setUpModule():
    global ROOT, FOLDERS, BEFORE, AFTER, RESULTS
    ROOT = tempfile.mkdtemp(prefix="varnholt-bad-input-")
    FOLDERS = build_tree(ROOT)
    BEFORE = snapshot(ROOT)

    def run(scenario):
        began = time.monotonic()
        try:
            with Bench(width=SCREEN_W, height=SCREEN_H) as bench:
                return scenario(bench, FOLDERS)
        finally:
            # Progress for whoever watches a slow (emulated) run; the verdicts come from the tests.
            sys.stderr.write("%s: %.0f s\n" % (scenario.__name__, time.monotonic() - began))
    # All at once: the benches are independent (own display, prefix and wineserver).
    with concurrent.futures.ThreadPoolExecutor(max_workers=len(SCENARIOS)) as pool:
        futures = {name: pool.submit(run, scenario) for name, scenario in SCENARIOS.items()}
        RESULTS = {name: future.exception() or future.result() for name, future in futures.items()}
    AFTER = snapshot(ROOT)


def tearDownModule():
    shutil.rmtree(globals().get("ROOT") or "", ignore_errors=True)


class ShellUnderBadInput(unittest.TestCase):
    def check_shell(self, name):
        seen = RESULTS[name]
        if isinstance(seen, BaseException):
            raise seen
        self.assertEqual(seen["unexpected windows"], [])
        self.assertEqual(seen["exit code"], 0, "Esc ends the shell with exit code 0")

    def test_broken_and_oversized_pictures_then_a_storm_of_keys_and_clicks(self):
        self.check_shell("broken_pictures")

    def test_names_with_format_characters_commas_dots_and_other_scripts(self):
        self.check_shell("odd_names")
        cells = RESULTS["odd_names"]["cells"]
        self.assertEqual(cells["picture"], len(OPENABLE_NAMES),
                         "every picture under an odd name that Windows opens makes a cell with its picture: %r" % cells)
        self.assertLessEqual(cells["empty"], len(UNOPENABLE_NAMES), cells)

    def test_folder_of_5000_entries(self):
        self.check_shell("many_entries")

    def test_path_past_259_characters_is_refused(self):
        self.check_shell("deep_path")

    def test_folder_and_picture_that_vanish_after_the_listing(self):
        self.check_shell("vanishing_entries")


class PlayerUnderBadInput(unittest.TestCase):
    def test_bad_media_and_overlong_arguments(self):
        seen = RESULTS["players"]
        if isinstance(seen, BaseException):
            raise seen
        self.assertEqual(seen["refused exit code"], 0, "a wrong keyword ends the player at once with 0")
        self.assertEqual(seen["unexpected windows"], [])
        self.assertEqual(seen["exit codes"], [0, 0, 0, 0], "every player window closes with exit code 0")


class NothingChangedOnDisk(unittest.TestCase):
    def test_no_file_or_folder_changed(self):
        # The vanish scenario deleted "gone" and "gone.bmp" itself; everything else must be as it was,
        # and nothing may have appeared in that folder.
        vanish = os.path.relpath(FOLDERS["vanish"], ROOT)
        expected = {key: value for key, value in BEFORE.items()
                    if not (key == vanish or key.startswith(vanish + os.sep))}
        observed = {key: value for key, value in AFTER.items()
                    if not (key == vanish or key.startswith(vanish + os.sep))}
        self.assertEqual(changes(expected, observed), [])
        self.assertEqual(AFTER[vanish][1], [])


# CTest reports this exit code as "skipped" (tests/win32.cmake).
SKIPPED = 77

if __name__ == "__main__":
    if winebench.running_under_emulation() and not os.environ.get("VARNHOLT_E2E_UNDER_EMULATION"):
        # Under qemu-user frames take seconds and a click here up to 15 frames. Set
        # VARNHOLT_E2E_UNDER_EMULATION=1 to run it anyway (about five minutes on a quiet machine; there the
        # players ended by Alt+F4 have been seen to die with SIGSEGV inside the emulator).
        print("e2e bad input: skipped: 32-bit Wine runs under qemu-user on this kernel; frames take minutes")
        raise SystemExit(SKIPPED)
    unittest.main(verbosity=2)
