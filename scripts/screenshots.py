#!/usr/bin/env python3
"""Regenerates docs/screenshots/*.png from the real programs under Wine (called by `make screenshots`).

    python3 scripts/screenshots.py [--programs DIR] [--out DIR]

The programs (Varnholt.exe, kelvo.exe; default dist/) are copied into a fresh sample folder
(scripts/make-sample-folder.sh) and the shell is started there on the test bench's private 1920x1080
display. The script then walks the screens a user would and saves each, scaled to 960 pixels wide:

    list-with-preview.png   the list moved by CENTERCENTER, a picture selected, its small preview showing
    thumbnail-grid.png      the grid of thumbnails (T)
    large-preview.png       one picture large (a right-click on a thumbnail)
    player-beside-list.png  the player's window placed beside the list (P on the sound)
    names-in-many-scripts.png  the list of a folder whose names are written in several scripts, with
                            accents, quotes and dashes (its top left quarter, at the window's scale 2)

Geometry as in the end-to-end tests: frame pixel (x, y), rows counted from the bottom, is the 2x2 screen block
whose top-left corner is (2x, 2(539 - y)).
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "bench"))
from winebench import Bench, TIME_FACTOR  # noqa: E402

HEIGHT, SCALE = 540, 2
PAN_X, PAN_Y = 320, -180            # where CENTERCENTER puts the list panel
PLAYER_TITLE = "Kelvo video and audio player"
PLAYER_PLACE = (PAN_X * SCALE, -PAN_Y * SCALE, 600, 600)
RED = (255, 0, 0)
REST = (1880, 40)


def screen_of(x, y):
    return x * SCALE + SCALE // 2, (HEIGHT - 1 - y) * SCALE + SCALE // 2


def row_point(r, pan_x=PAN_X, pan_y=PAN_Y):
    return screen_of(pan_x + 14, pan_y + HEIGHT - 26 - 8 * r - 4)


class Session:
    def __init__(self, bench, out_dir):
        self.bench = bench
        self.out_dir = out_dir

    def log(self, text):
        print("screenshots: " + text, flush=True)

    def click_until(self, point, condition, tries=10, wait=2):
        return self.bench.right_click_until(point, condition, tries, wait)

    def press_until(self, key, condition, timeout=10):
        self.bench.move(*REST)
        return self.bench.hold_key_until(key, condition, timeout)

    def row_is_red(self, r, pan_x=PAN_X, pan_y=PAN_Y):
        """Whether list row r (from 1) is drawn in the selection's red."""
        shot = self.bench.screen()
        pen = pan_y + HEIGHT - 26 - 8 * r
        return any(shot.pixel(*screen_of(x, y)) == RED for y in range(pen - 8, pen) for x in range(pan_x + 10, pan_x + 70))

    def settled(self, quiet=1.0):
        """Waits until the screen stops changing for quiet*TIME_FACTOR seconds (pictures decode slowly).
        The bottom 60 rows, where the clock ticks, are left out of the comparison."""
        last, since = None, time.monotonic()
        deadline = time.monotonic() + 20 * TIME_FACTOR
        while time.monotonic() < deadline:
            shot = self.bench.screen()
            upper = shot.rgb[:shot.width * 3 * (shot.height - 60)]
            if upper != last:
                last, since = upper, time.monotonic()
            elif time.monotonic() - since >= quiet * TIME_FACTOR:
                return
            time.sleep(0.5)

    def close(self, window):
        """Alt+F4 on a window (keyboard focus follows the pointer); waits until it is gone."""
        self.bench.move(window.x + window.width // 2, window.y + window.height // 2)
        self.bench.key_down("Alt_L")
        self.bench.tap("F4")
        self.bench.key_up("Alt_L")
        self.bench.wait_until(lambda: all(w.xid != window.xid for w in self.bench.visible_windows()), timeout=20)

    def save(self, name, rest=REST, crop=None):
        """Saves the screen scaled to 960 pixels wide, or `crop` ("WxH+X+Y") of it at full size."""
        self.bench.move(*rest)
        self.settled()
        raw = os.path.join(self.bench.folder, name)
        self.bench.save_screen(raw)
        target = os.path.join(self.out_dir, name)
        shape = ["-crop", crop, "+repage"] if crop else ["-resize", "960x"]
        subprocess.run(["convert", raw] + shape + ["-strip", "-define", "png:compression-level=9", target],
                       check=True)
        self.log("wrote " + os.path.relpath(target, ROOT))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--programs", default=os.path.join(ROOT, "dist"))
    parser.add_argument("--out", default=os.path.join(ROOT, "docs", "screenshots"))
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)

    work = tempfile.mkdtemp(prefix="varnholt-screenshots-")
    try:
        sample = os.path.join(work, "sample")
        subprocess.run(["bash", os.path.join(ROOT, "scripts", "make-sample-folder.sh"), sample], check=True,
                       stdout=subprocess.DEVNULL)
        for program in ("Varnholt.exe", "kelvo.exe"):
            shutil.copy(os.path.join(args.programs, program), sample)
        with Bench(1920, 1080) as bench:
            run(Session(bench, args.out), bench, sample)
        names = os.path.join(work, "Photos – été 2024")
        make_names_folder(names)
        with Bench(1920, 1080) as bench:
            run_names(Session(bench, args.out), bench, names, os.path.join(args.programs, "Varnholt.exe"))
    finally:
        shutil.rmtree(work, True)


def listed_row(sample, name):
    """The list row of name: Wine lists "." and ".." first and then the names sorted without regard to case."""
    entries = [".", ".."] + sorted(os.listdir(sample), key=str.lower)
    return entries.index(name) + 1


def run(s, bench, sample):
    picture_row = listed_row(sample, "aurora 1600x1200.jpg")
    sound_row = listed_row(sample, "tone 440Hz.wav")
    bench.start(os.path.join(sample, "Varnholt.exe"), [], cwd=sample)
    bench.wait_for_window("GAME", timeout=30, predicate=lambda w: w.shown)
    bench.move(*REST)
    if not bench.wait_until(lambda: s.row_is_red(1, 0, 0), timeout=30):
        raise SystemExit("screenshots: the shell shows no list")

    # 1. The list moved to the middle by CENTERCENTER, a picture selected: its small preview shows.
    if not s.click_until(screen_of(405, HEIGHT - 15), lambda: s.row_is_red(1)):
        raise SystemExit("screenshots: CENTERCENTER did not move the list")
    if not s.click_until(row_point(picture_row), lambda: s.row_is_red(picture_row)):
        raise SystemExit("screenshots: the picture row was not selected")
    s.save("list-with-preview.png")

    # 2. The sound selected and P pressed. Under a slow emulator the first player shows its window only
    #    after the shell has looked for it; the second P then finds and places that window, and whichever
    #    player window is not at the computed place is closed again.
    if not s.click_until(row_point(sound_row), lambda: s.row_is_red(sound_row)):
        raise SystemExit("screenshots: the sound row was not selected")

    def player_windows():
        return [w for w in bench.visible_windows() if w.title == PLAYER_TITLE]

    def placed():
        return [w for w in player_windows() if (w.x, w.y, w.width, w.height) == PLAYER_PLACE]

    s.press_until("p", lambda: player_windows(), timeout=60)
    if not placed():
        s.press_until("p", placed, timeout=60)
        bench.wait_until(lambda: len(player_windows()) >= 2, timeout=60)
    if not placed():
        raise SystemExit("screenshots: no player window was placed beside the list")
    keep = placed()[0].xid
    for w in player_windows():
        if w.xid != keep:
            s.close(w)
    s.save("player-beside-list.png")
    for w in player_windows():
        s.close(w)

    # 3. The thumbnail grid, from the selected picture on (T).
    if not s.click_until(row_point(picture_row), lambda: s.row_is_red(picture_row)):
        raise SystemExit("screenshots: the picture row was not selected again")
    if not s.press_until("t", lambda: not s.row_is_red(picture_row)):
        raise SystemExit("screenshots: T did not show the grid")
    s.save("thumbnail-grid.png")

    # 4. A right-click on the first thumbnail opens it large; the picture follows the cursor.
    def upper():   # the screen above the clock's line, which changes every second anyway
        shot = bench.screen()
        return shot.rgb[:shot.width * 3 * (shot.height - 60)]

    before = upper()
    if not s.click_until(screen_of(80, 420), lambda: upper() != before):
        raise SystemExit("screenshots: the thumbnail did not open")
    s.save("large-preview.png", rest=(960, 540))


# Names as people write them, in the shell's own font: accented Latin, Greek, Cyrillic, typographic quotes
# and dashes, and a name in a script the font does not draw (one small box a letter).
NAMES = ["Café Crème à la plage.jpg", "Größe Übung Straße.bmp", "Łódź – Żółw.jpg", "Příliš žluťoučký kůň.bmp",
         "İstanbul Ağaç Şişli.jpg", "Ελλάδα – Αθήνα.jpg", "Москва, Мир.bmp", "Noël “2024” … 5 €.jpg",
         "北京 2024.jpg"]
NAMES_FOLDER = "Vacances été"


def make_names_folder(folder):
    os.makedirs(os.path.join(folder, NAMES_FOLDER))
    for i, name in enumerate(NAMES):
        kind = "BMP3" if name.endswith(".bmp") else "jpg"
        subprocess.run(["convert", "-size", "64x48", "gradient:navy-gold", "-rotate", str(40 * i), "-strip",
                        "%s:%s" % (kind, os.path.join(folder, name))], check=True)


def run_names(s, bench, folder, program):
    bench.start(program, [], cwd=folder)
    bench.wait_for_window("GAME", timeout=30, predicate=lambda w: w.shown)
    bench.move(*REST)
    if not bench.wait_until(lambda: s.row_is_red(1, 0, 0), timeout=30):
        raise SystemExit("screenshots: the shell shows no list of the names")
    # The list's first column and the status bar, at the window's own scale: every dot of every letter shows.
    s.save("names-in-many-scripts.png", crop="640x272+0+0")


if __name__ == "__main__":
    main()
