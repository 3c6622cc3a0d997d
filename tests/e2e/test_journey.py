"""The whole journey on the real Varnholt.exe and kelvo.exe under Wine, both in one prefix and one folder:
walk into a folder of sounds, open Explorer on it with F7 and with the "F7" label, open a sound with two
right-clicks and again with P, see the player's window put at the list panel's place, select another row
without opening anything, and enter a folder without starting anything.

The desktop is 1024x768, so the shell's frame is 512x384 enlarged twice at 0,0 (a small frame keeps frames
quick under an emulator, where every right-click must wait out the shell's 12-frame debounce). Frame pixel
(x, y), rows counted from the bottom, is the 2x2 screen block whose top-left corner is (2x, 2(383 - y)).
List row r (from 1) has its pen row at PanY + 384 - 26 - 8r, its name starting at x = PanX + 10, and its
RowId in the eight rows under the pen; rows are red when selected, green for files and yellow for folders.
The panel stays at PanX = PanY = 0 (moving it would cost another debounced click), so the player's window
goes to left (PanX + WindowX) x 2 = 0 and top -PanY x 2 = 0, 600 x 600; the native tests cover the
arithmetic for other offsets.

Under a user-mode emulator a program needs far longer than the shell's 340 ms pause to show its window, so
the first player usually keeps the place it chose itself; the P key's launch then finds that first player
by its title and moves it. Either way, after the P key a player window stands at the computed place.
Players are counted as kelvo.exe processes of the bench's prefix, which exist as soon as the shell's start
request returns, so "started nothing" is checked without waiting for a window.
"""
import contextlib
import math
import os
import shutil
import signal
import struct
import tempfile
import unittest
import wave

from winebench import Bench, TIME_FACTOR, dist, windows_path

SHELL_TITLE = "GAME"
PLAYER_TITLE = "Kelvo video and audio player"
KEYWORD = "kelvonow"
DESKTOP_W, DESKTOP_H = 1024, 768
WIDTH, HEIGHT, SCALE = 512, 384, 2
PAN_X, PAN_Y = 0, 0
PLAYER_PLACE = ((PAN_X + 0) * SCALE, min(-PAN_Y * SCALE, HEIGHT * SCALE - 600) + 0, 600, 600)
RED, GREEN, YELLOW = (255, 0, 0), (0, 255, 0), (255, 255, 0)
MEDIA_FOLDER = "my songs, vol 1"   # a space and a comma: Explorer must still get one folder
# Two sounds whose names draw rows of clearly different lengths: which row holds which is read from the
# screen, whatever order the file system lists them in.
SHORT_TONE, LONG_TONE = "a tone.wav", "b much longer tone.wav"
F7_LIST_DX = 494
REST = (1000, 700)                 # a resting place for the pointer over the shell, away from every window


def screen_of(x, y):
    """Centre of the screen block showing frame-buffer pixel (x, y)."""
    return x * SCALE + SCALE // 2, (HEIGHT - 1 - y) * SCALE + SCALE // 2


def row_pen(r, pan_y=PAN_Y):
    return pan_y + HEIGHT - 26 - 8 * r


def row_point(r, pan_x=PAN_X, pan_y=PAN_Y):
    """A screen point whose cursor cell lies on row r's identifiers, a few characters into its name."""
    return screen_of(pan_x + 14, row_pen(r, pan_y) - 4)


def label_point(dx, pan_x=0, pan_y=0):
    """A screen point on a status-bar label drawn at PanX + dx (its pen row is PanY + 384 - 11)."""
    return screen_of(pan_x + dx + 3, pan_y + HEIGHT - 11 - 4)


def write_tone(path, seconds=0.4, rate=8000):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(b"".join(struct.pack("<h", int(5000 * math.sin(i * 0.3))) for i in range(int(seconds * rate))))


class JourneyThroughShellAndPlayer(unittest.TestCase):
    def setUp(self):
        # The programs sit together in the start folder: the shell looks for kelvo.exe in ProgramFolder.
        self.folder = tempfile.mkdtemp(prefix="varnholt-journey-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        for program in ("Varnholt.exe", "kelvo.exe"):
            shutil.copy(dist(program), self.folder)
        media = os.path.join(self.folder, MEDIA_FOLDER)
        os.makedirs(os.path.join(media, "live"))
        write_tone(os.path.join(media, SHORT_TONE))
        write_tone(os.path.join(media, LONG_TONE))

    # -- looking -------------------------------------------------------------------------------------------

    def save(self, tag):
        return self.bench.save_screen(os.path.join(tempfile.gettempdir(), "varnholt-journey-%s.png" % tag))

    def ensure(self, ok, tag, what):
        """Fails with what and a screenshot (saved only then) unless ok."""
        if not ok:
            self.fail("%s; see %s" % (what, self.save(tag)))

    def close_late_explorer_windows(self):
        """Wine's file manager can show the window that F7 asked for seconds later, after the test has
        ended the process it started, and in front of the list: the folder may be opened by the prefix's
        desktop process instead, which the test leaves running. A user would close such a window before
        looking at the list again; so does the test (any window but the shell's and the player's)."""
        def foreign():
            return [w for w in self.bench.visible_windows() if w.title not in (SHELL_TITLE, PLAYER_TITLE)]
        late = foreign()
        for window in late:
            self.bench.log("closing a late file-manager window %r at %d,%d" % (window.title, window.x, window.y))
            self.bench.close_window(window)
        if late:
            self.bench.wait_until(lambda: not foreign(), timeout=10)
            self.bench.wait_for_fresh_frames()

    def row_colours(self, pan_x=PAN_X, pan_y=PAN_Y, rows=8):
        """The colour of each list row from the top (RED, GREEN, YELLOW or None), read from the screen."""
        self.close_late_explorer_windows()
        shot = self.bench.screen()
        colours = []
        for r in range(1, rows + 1):
            counts = {RED: 0, GREEN: 0, YELLOW: 0}
            pen = row_pen(r, pan_y)
            for y in range(pen - 8, pen):
                for x in range(pan_x + 10, pan_x + 10 + 60):
                    colour = shot.pixel(*screen_of(x, y))
                    if colour in counts:
                        counts[colour] += 1
            best = max(counts, key=counts.get)
            colours.append(best if counts[best] > 0 else None)
        return colours

    def row_end(self, r, colour, pan_x=PAN_X, pan_y=PAN_Y):
        """The rightmost frame column of list row r drawn in colour: where its name ends."""
        shot = self.bench.screen()
        pen = row_pen(r, pan_y)
        inked = [x for x in range(pan_x + 10, pan_x + 10 + 170)
                 if any(shot.pixel(*screen_of(x, y)) == colour for y in range(pen - 8, pen))]
        return inked[-1] if inked else None

    def rows_of(self, colour):
        """Row numbers (from 1) shown in colour, "." and ".." (rows 1 and 2) left out."""
        return [r for r, c in enumerate(self.row_colours(), start=1) if c == colour and r > 2]

    def wine_processes(self, *programs):
        return self.bench.processes_of(*programs)

    def players(self):
        """The running kelvo.exe processes: {pid: arguments}. A process exists as soon as the shell's start
        request returns, long before its window under an emulator."""
        return self.wine_processes("kelvo.exe")

    def explorers(self):
        """Pids of the Explorer processes started on the media folder (not the prefix's desktop)."""
        # The shell starts it as "explorer"; the folder arrives as one argument, unquoted by the parser.
        return {pid for pid, args in self.wine_processes("\\explorer.exe", "explorer").items()
                if args and args[0].endswith("\\" + MEDIA_FOLDER)}

    def encoded(self, name):
        """The media path token the shell sends for name in the media folder."""
        return windows_path(os.path.join(self.folder, MEDIA_FOLDER, name)).replace(" ", "*")

    def explorer_windows(self):
        """The shown windows titled with the media folder's name (Explorer's title for it)."""
        return [w for w in self.bench.visible_windows() if w.title == MEDIA_FOLDER]

    # -- acting --------------------------------------------------------------------------------------------

    def right_click_until(self, point, condition, look_early=False):
        """Right-clicks at point until the shell takes the press (its trace says so), then waits for
        condition(); a press taken is never repeated."""
        return self.bench.right_click_until(point, condition, tries=10, timeout=20, look_early=look_early)

    def press_until(self, key, condition, timeout=10):
        self.bench.move(*REST)
        return self.bench.hold_key_until(key, condition, timeout)

    def end_processes(self, pids, title):
        """Ends the given Wine processes and waits until no window titled title is shown. Ending them is
        the bench's business, not the journey's: a key such as Alt+F4 would go to whichever window is
        under the pointer, and reaching the shell it would close the shell instead."""
        for pid in pids:
            with contextlib.suppress(OSError):
                os.kill(pid, signal.SIGKILL)
        gone = self.bench.wait_until(
            lambda: not [w for w in self.bench.visible_windows() if w.title == title], timeout=30)
        self.assertTrue(gone, "%r is still shown" % title)
        # Until the shell draws again the screen still holds the ended windows' last pixels (the media
        # control's red placeholder read as a red, selected row).
        self.assertTrue(self.bench.wait_for_fresh_frames(), "the shell drew nothing after %r closed" % title)

    # -- the journey ---------------------------------------------------------------------------------------

    def test_open_a_sound_from_the_list_and_explorer_on_its_folder(self):
        # The bench is a `with` block: on a time-out CTest's SIGTERM becomes KeyboardInterrupt, which skips
        # tearDown but still leaves the block and ends every program it started.
        with Bench(DESKTOP_W, DESKTOP_H) as bench:
            self.bench = bench
            self.shell = bench.start(os.path.join(self.folder, "Varnholt.exe"), [], cwd=self.folder)
            self.journey(bench)

    def journey(self, bench):
        bench.wait_for_window(SHELL_TITLE, timeout=30, predicate=lambda w: w.shown)
        bench.move(*REST)

        def row_is(r, colour):
            return lambda: self.row_colours()[r - 1] == colour

        # 1. The start folder is listed with "." selected. Into the media folder, the only folder there
        #    besides "." and "..".
        self.ensure(bench.wait_until(row_is(1, RED), timeout=30), "start", "the start folder is not listed")
        folders = self.rows_of(YELLOW)
        self.ensure(len(folders) == 1, "start-rows", "expected one folder row, found rows %r" % folders)
        media_row = folders[0]
        self.ensure(self.right_click_until(row_point(media_row), row_is(media_row, RED)), "select-media",
                    "the media folder was not selected")
        self.ensure(self.right_click_until(row_point(media_row), row_is(1, RED)), "enter-media",
                    "the media folder was not entered")
        files, folders = self.rows_of(GREEN), self.rows_of(YELLOW)
        self.ensure((len(files), len(folders)) == (2, 1), "media-rows", "expected two sounds and a folder")
        tone_row, live_row = files[0], folders[0]
        ends = {r: self.row_end(r, GREEN) for r in files}
        self.ensure(None not in ends.values() and len(set(ends.values())) == 2, "tone-rows",
                    "the two sounds' rows do not end at different columns: %r" % ends)
        tone_name = LONG_TONE if ends[tone_row] == max(ends.values()) else SHORT_TONE
        self.assertEqual(self.players(), {})

        # 2. F7 and the "F7" label: Explorer on the browsed folder, whose name (a space and a comma in it)
        #    arrives whole as its window's title. Each window is closed before the next.
        self.ensure(self.press_until("F7", self.explorers, timeout=20), "f7-key", "F7 started no Explorer")
        self.ensure(bench.wait_until(self.explorer_windows, timeout=60), "f7-window",
                    "no Explorer window on %r; shown: %r" % (MEDIA_FOLDER, [w.title for w in bench.visible_windows()]))
        self.end_processes(self.explorers(), MEDIA_FOLDER)
        # The label starts Explorer the same way, with the folder as its one argument, as the shell's trace
        # says. Neither its process nor its window is looked for here: a second Wine file manager started
        # right after the first was killed may hand the folder to the prefix's desktop process and end at
        # once, or open no window of its own, which says nothing about the shell.
        started = 'explorer started with "%s"' % windows_path(os.path.join(self.folder, MEDIA_FOLDER))
        self.assertEqual(self.shell.trace_count(started), 1, "the F7 key's start was traced otherwise")
        self.ensure(self.right_click_until(label_point(F7_LIST_DX), lambda: self.shell.trace_count(started) == 2),
                    "f7-label", "the F7 label started no Explorer on the media folder")
        self.close_late_explorer_windows()

        # 3. The first click on a sound only selects it; the second starts the player with the launch
        #    protocol's three tokens: the keyword, the path with its spaces as '*', and the flag 0.
        self.ensure(self.right_click_until(row_point(tone_row), row_is(tone_row, RED)), "select-sound",
                    "the sound was not selected")
        self.assertEqual(self.players(), {}, "selecting a file started the player")
        self.ensure(self.right_click_until(row_point(tone_row), lambda: len(self.players()) == 1, look_early=True),
                    "open-sound", "the second click started no player")
        first_player = self.players()
        (arguments,) = first_player.values()
        self.assertEqual(arguments, [KEYWORD, self.encoded(tone_name), "0"], "the player got another file than the row shows")
        bench.wait_for_window(PLAYER_TITLE, timeout=30, predicate=lambda w: w.shown)

        # 4. P on the still selected sound starts another player on the same file, and a player window
        #    stands at the computed place, 600 x 600.
        self.ensure(self.press_until("p", lambda: len(self.players()) == 2, timeout=20), "key-p",
                    "P started no player")
        players = self.players()
        self.assertTrue(set(first_player) < set(players))
        self.assertEqual([players[pid] for pid in players if pid not in first_player], [arguments])

        def player_windows():
            return [w for w in bench.visible_windows() if w.title == PLAYER_TITLE]

        def placed():
            return any((w.x, w.y, w.width, w.height) == PLAYER_PLACE for w in player_windows())

        self.ensure(bench.wait_until(placed, timeout=30), "placed",
                    "no player window at %r: %r" % (PLAYER_PLACE, player_windows()))
        # Both players show their windows in the end; closing them uncovers the list again.
        self.assertTrue(bench.wait_until(lambda: len(player_windows()) == 2, timeout=30), player_windows())
        self.end_processes(self.players(), PLAYER_TITLE)
        self.assertTrue(bench.wait_until(lambda: not self.players(), timeout=30), "an ended player kept running")

        # 5. A click on another row (the folder) only selects it; a click on the selected folder enters it
        #    and starts nothing.
        self.ensure(self.right_click_until(row_point(live_row), row_is(live_row, RED)), "select-folder",
                    "the folder was not selected")
        # Read until it shows rather than once: under load, one read taken just as the folder's row turned red
        # still showed the sound's row red from the frame before.
        self.assertTrue(bench.wait_until(row_is(tone_row, GREEN), timeout=5), self.row_colours())
        self.assertEqual(self.players(), {}, "selecting another row started the player")
        self.ensure(self.right_click_until(row_point(live_row), lambda: self.row_colours()[:3] == [RED, YELLOW, None]),
                    "enter-folder", "the folder was not entered")
        self.assertEqual(self.players(), {}, "entering a folder started the player")

        # 6. The shell kept drawing and answering keys throughout: Escape ends it.
        bench.move(*REST)
        bench.key_down("Escape")
        try:
            self.assertEqual(self.shell.exit_code(30), 0)
        finally:
            bench.key_up("Escape")


if __name__ == "__main__":
    unittest.main()
