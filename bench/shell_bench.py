"""Benchmarks of the running shell under Wine, as a user meets it (scripts/bench.sh runs this).

    python3 bench/shell_bench.py --pictures DIR --work DIR [--seconds 10]

Prints "figure NAME VALUE UNIT" lines (bench/report.py reads them) and commentary lines. Every figure comes
from the real Varnholt.exe on a private display (tests/bench/winebench.py):

- processor use, in cores busy: every process of the shell's Wine prefix (the shell, the wineserver and
  Wine's services; all their threads, llvmpipe's included) over a window of --seconds, from
  /proc/<pid>/stat. The display's own X server is measured beside it and printed apart: it does the X
  half of every frame shown.
  - idle: the list of the pictures' folder on the screen, no input;
  - the pointer moving over a list of 2999 entries, and over the large preview of a 1600 x 1200 picture at
    step 0.25 (key 6), against presentation alone (the benchmark program's `present` mode: the shell's
    own PresentFrame of a frame that changes each time, and message dispatch, no drawing) held to the
    frame rate the shell showed meanwhile, under the same sweeping pointer.
    The frame rate is counted on the screen, not asked of the program: the X DAMAGE extension reports each
    area drawn into the display, and the drawn area over the window's area is the number of full frames.
- the latency of keys typed into Wine's Notepad beside the shell in the same prefix (the low-level hooks
  sit in the path of every key): with the shell idle, while it fills a grid page of the 18 pictures, and
  during the pause that follows a right-click on the BRACKETR label.

Nothing here assumes that the shell draws continuously: every wait is for a visible change on the screen.
"""
import argparse
import ctypes
import ctypes.util
import math
import os
import sys
import time

import winebench
from winebench import Bench, cpu_seconds_between, cpu_snapshot, dist, summary

WIDTH, HEIGHT = 1920, 1080          # the desktop; the shell starts at half of it, zoom 2
LOGICAL_W, LOGICAL_H, SCALE = 960, 540, 2
CELL = 140                          # the grid's cell at start-up
BRACKETR_DX = 360                   # the label's x in the status bar (PanX 0)
SHELL_SPOT = (150, 900)             # a resting place for the pointer over the shell, away from Notepad
LIST_ENTRIES = 2999                 # "." and ".." included: the most a folder table held before it grew
REFRESH_HZ = 60.0


def figure(name, value, unit):
    print("figure %s %.6g %s" % (name, value, unit))
    sys.stdout.flush()


def say(text):
    print(text)
    sys.stdout.flush()


def screen_of(x, y):
    """Centre of the screen block that shows frame-buffer pixel (x, y) (row 0 at the bottom)."""
    return x * SCALE + SCALE // 2, (LOGICAL_H - 1 - y) * SCALE + SCALE // 2


# ---------------------------------------------------------------------------------------------------------
# Frames counted on the screen


class _DamageNotify(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("drawable", ctypes.c_ulong), ("damage", ctypes.c_ulong),
                ("level", ctypes.c_int), ("more", ctypes.c_int), ("timestamp", ctypes.c_ulong),
                ("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort),
                ("height", ctypes.c_ushort)]


class DrawnArea:
    """Counts the area drawn into the whole screen (the root window and everything on it) through the X DAMAGE
    extension, on a connection of its own. drawn() / a window's area = the full frames shown."""

    def __init__(self, display_name):
        self.x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        self.xd = ctypes.CDLL(ctypes.util.find_library("Xdamage") or "libXdamage.so.1")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x11.XPending.argtypes = [ctypes.c_void_p]
        self.x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.xd.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                                  ctypes.POINTER(ctypes.c_int)]
        self.xd.XDamageCreate.restype = ctypes.c_ulong
        self.xd.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
        self.xd.XDamageDestroy.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.dpy = self.x11.XOpenDisplay(display_name.encode())
        event_base, error_base = ctypes.c_int(), ctypes.c_int()
        if not self.dpy or not self.xd.XDamageQueryExtension(self.dpy, ctypes.byref(event_base),
                                                             ctypes.byref(error_base)):
            raise RuntimeError("the X server offers no DAMAGE extension")
        self.notify = event_base.value  # XDamageNotify is the first event of the extension
        root = self.x11.XDefaultRootWindow(self.dpy)
        self.damage = self.xd.XDamageCreate(self.dpy, root, 0)  # XDamageReportRawRectangles
        self.x11.XSync(self.dpy, 0)
        self.area = 0
        self._event = (ctypes.c_long * 24)()

    def poll(self):
        """Takes in the events that arrived; returns the area drawn so far, in pixels."""
        while self.x11.XPending(self.dpy):
            self.x11.XNextEvent(self.dpy, ctypes.byref(self._event))
            if self._event[0] & 0x7F == self.notify:
                event = ctypes.cast(ctypes.byref(self._event), ctypes.POINTER(_DamageNotify)).contents
                self.area += event.width * event.height
        return self.area

    def close(self):
        if self.dpy:
            self.xd.XDamageDestroy(self.dpy, self.damage)
            self.x11.XCloseDisplay(self.dpy)
            self.dpy = None


# ---------------------------------------------------------------------------------------------------------
# Folders and the shell


def make_list_folder(path):
    """A folder of LIST_ENTRIES - 2 empty text files: with "." and ".." a full folder table."""
    os.makedirs(path, exist_ok=True)
    for i in range(1, LIST_ENTRIES - 1):
        name = os.path.join(path, "entry_%04d.txt" % i)
        if not os.path.exists(name):
            open(name, "w").close()
    return path


def start_shell(bench, folder):
    process, window = bench.start_with_window(dist("Varnholt.exe"), [], folder, "GAME", timeout=60)
    bench.move(*SHELL_SPOT)
    return process, window


def screen_settles(bench, region, quiet=1.0, timeout=30):
    """Waits until a screen region stays unchanged for `quiet` seconds; returns its last read, or None."""
    last, since = None, time.monotonic()
    deadline = time.monotonic() + timeout * winebench.TIME_FACTOR
    while time.monotonic() < deadline:
        shot = bench.region(*region)
        if shot.rgb != (last.rgb if last else None):
            last, since = shot, time.monotonic()
        elif time.monotonic() - since >= quiet:
            return last
        time.sleep(0.1)
    return None


# The screen below the status bar and above the clock, left of where Notepad stands: what the shell's
# screens change.
BODY = (0, 80, 300, HEIGHT - 200)

# Notepad stands with the empty end of its menu bar over the shell's BRACKETR label. Clicking a window in
# Wine makes it the foreground window, and keys go to the foreground window whatever lies under the
# pointer; a right-click there reaches the shell's hook (and the shell acts on the label under the
# pointer) while Notepad keeps the keyboard, and a right-click on an empty menu bar does nothing in it.
BRACKETR_POINT = screen_of(BRACKETR_DX + 3, LOGICAL_H - 11 - 4)
NOTEPAD_MENU_ROW = 32               # from the window's top: below the caption, in the menu bar
NOTEPAD_MENU_EMPTY = 400            # from the window's left: past the last menu title
NOTEPAD_AT = (BRACKETR_POINT[0] - NOTEPAD_MENU_EMPTY, BRACKETR_POINT[1] - NOTEPAD_MENU_ROW)


def changes_from(bench, before, region=BODY):
    return lambda: bench.region(*region).rgb != before.rgb


def open_large_preview(bench):
    """From the list of the pictures' folder: T to the grid, wait for its page, right-click the first
    picture's cell (the third: "." and ".." come first), then the step 0.25 (key 6)."""
    listed = screen_settles(bench, BODY)
    bench.hold_key_until("t", changes_from(bench, listed), timeout=10)
    grid = screen_settles(bench, BODY, quiet=1.5, timeout=60)
    corner_x, corner_y = CELL * 2 + 10, LOGICAL_H - CELL - 31
    cell = screen_of(corner_x + 40, corner_y + 30)
    if not bench.right_click_until(cell, changes_from(bench, grid), tries=5, wait=3):
        raise RuntimeError("the large preview did not open")
    bench.move(WIDTH // 2, HEIGHT // 2)
    bench.tap("6", hold=0.1)
    time.sleep(0.5)


def sweep_pointer(bench, end, centre=(WIDTH // 2, HEIGHT // 2), radius=(500, 300)):
    """Moves the pointer along an ellipse at the display's rate until end (time.monotonic())."""
    t0 = time.monotonic()
    while True:
        now = time.monotonic()
        if now >= end:
            return
        phase = (now - t0) * 2 * math.pi / 3.0  # one turn in 3 s
        bench.move(int(centre[0] + radius[0] * math.cos(phase)), int(centre[1] + radius[1] * math.sin(phase)))
        time.sleep(1.0 / REFRESH_HZ)


def measure_use(bench, seconds, during=None):
    """(prefix cores, X server cores, full frames per second drawn on the screen) over seconds."""
    damage = DrawnArea(bench.display_name)
    try:
        xvfb = [bench._xvfb.pid]
        before_prefix, before_x = cpu_snapshot(bench.prefix_pids()), cpu_snapshot(xvfb)
        damage.poll()
        area_before = damage.area
        start = time.monotonic()
        end = start + seconds
        while time.monotonic() < end:
            if during is not None:
                during(min(end, time.monotonic() + 0.25))
            else:
                time.sleep(min(0.25, max(0.0, end - time.monotonic())))
            damage.poll()
        elapsed = time.monotonic() - start
        after_prefix, after_x = cpu_snapshot(bench.prefix_pids()), cpu_snapshot(xvfb)
        frames = (damage.poll() - area_before) / float(WIDTH * HEIGHT)
        return (cpu_seconds_between(before_prefix, after_prefix) / elapsed,
                cpu_seconds_between(before_x, after_x) / elapsed, frames / elapsed)
    finally:
        damage.close()


def presentation_alone(pictures, fps, seconds):
    """Cores busy while the benchmark program presents alone at fps, measured like the shell, with the
    pointer sweeping over its window as it swept over the shell's: the X server and Wine turn every motion
    into events and window messages whatever program is under the pointer, so what the comparison leaves
    is what the shell adds (its drawing, its hooks)."""
    with Bench(width=WIDTH, height=HEIGHT) as bench:
        bench.start(dist("varnholt_bench.exe"), ["present", "%.3f" % fps, "%.1f" % (seconds + 10)], cwd=pictures)
        bench.wait_for_window("GAME", timeout=60, predicate=lambda w: w.shown)
        time.sleep(2)
        return measure_use(bench, seconds, during=lambda end: sweep_pointer(bench, end))


# ---------------------------------------------------------------------------------------------------------
# The scenarios


def idle_use(args):
    with Bench(width=WIDTH, height=HEIGHT) as bench:
        start_shell(bench, args.pictures)
        time.sleep(3)  # start-up done, the first picture decoded
        prefix, xserver, fps = measure_use(bench, args.seconds)
    say("idle shell: %.3f cores in its prefix, %.3f in the X server, %.1f frames/s shown" % (prefix, xserver, fps))
    figure("idle_cores", prefix, "cores")
    figure("idle_cores_xserver", xserver, "cores")
    figure("idle_fps_shown", fps, "frames/s")


def moving_use(args, name, folder, prepare):
    with Bench(width=WIDTH, height=HEIGHT) as bench:
        start_shell(bench, folder)
        time.sleep(3)
        prepare(bench)
        prefix, xserver, fps = measure_use(bench, args.seconds, during=lambda end: sweep_pointer(bench, end))
    say("%s: %.3f cores in the prefix, %.3f in the X server, %.1f frames/s shown" % (name, prefix, xserver, fps))
    if args.shell_only:
        figure("%s_cores" % name, prefix, "cores")
        figure("%s_cores_xserver" % name, xserver, "cores")
        figure("%s_fps_shown" % name, fps, "frames/s")
        return
    # At least one frame a second: a rate of 0 would ask the reference for frames as fast as they go.
    alone_prefix, alone_x, alone_fps = presentation_alone(args.pictures, max(fps, 1.0), args.seconds)
    say("  presentation alone at %.1f frames/s: %.3f cores in the prefix, %.3f in the X server, %.1f frames/s shown"
        % (fps, alone_prefix, alone_x, alone_fps))
    figure("%s_cores" % name, prefix, "cores")
    figure("%s_cores_xserver" % name, xserver, "cores")
    figure("%s_fps_shown" % name, fps, "frames/s")
    figure("%s_present_cores" % name, alone_prefix, "cores")
    figure("%s_present_cores_xserver" % name, alone_x, "cores")
    figure("%s_present_fps_shown" % name, alone_fps, "frames/s")


def key_latencies(args):
    """Keys typed into Notepad: shell idle, while a grid page fills, during the BRACKETR label's pause."""
    rounds = args.rounds
    with Bench(width=WIDTH, height=HEIGHT) as bench:
        start_shell(bench, args.pictures)
        notepad = bench.start_notepad()
        notepad.move_to(*NOTEPAD_AT)
        notepad.calibrate()
        time.sleep(1)

        idle = notepad.latencies(8)
        report_latency("idle", idle)

        # The grid page: T (list to grid: a sleep of 180 ms, then the page of 18 pictures is decoded), then
        # a key into Notepad while the page fills; T again back to the list. Notepad keeps the keyboard, so
        # it gets the shell's keys too: the shell hears them through its hook.
        filling = []
        for _ in range(rounds):
            bench.move(*SHELL_SPOT)
            listed = screen_settles(bench, BODY, quiet=0.5)
            bench.tap("t", hold=0.1)
            notepad.typed_elsewhere(1)
            time.sleep(0.25)  # past the command's own pause of 180 ms: the page is being built
            filling.append(notepad.latency(timeout=30))
            notepad.typed_elsewhere(back_to_list(bench, listed))
        report_latency("grid_fill", filling)

        # BRACKETR from the list: 180 ms, the page turn's 150 ms and 480 ms, one pause of 810 ms before the
        # next frame. A key into Notepad 200 ms into it.
        pausing = []
        for _ in range(rounds):
            bench.move(*SHELL_SPOT)
            listed = screen_settles(bench, BODY, quiet=0.5)
            bench.move(*BRACKETR_POINT)
            bench.right_down()
            time.sleep(0.05)
            bench.right_up()
            time.sleep(0.2)
            pausing.append(notepad.latency(timeout=30))
            notepad.typed_elsewhere(back_to_list(bench, listed))
        report_latency("bracketr_pause", pausing)


def back_to_list(bench, listed):
    """Waits for the grid page that a command asked for, then T back to the list (whose screen was listed)."""
    bench.move(*SHELL_SPOT)
    bench.wait_until(changes_from(bench, listed), timeout=30)
    grid = screen_settles(bench, BODY, quiet=1.0, timeout=60)
    if grid is None:
        return 0
    bench.hold_key_until("t", changes_from(bench, grid), timeout=20)
    return 1  # the T, which Notepad got too


def report_latency(name, values):
    s = summary(values)
    say("key into Notepad, %s: %s" % (name, " ".join("-" if v is None else "%.3f" % v for v in values)))
    if s["count"]:
        figure("key_%s_median" % name, s["median"], "s")
        figure("key_%s_max" % name, s["max"], "s")
    figure("key_%s_timeouts" % name, s["timeouts"], "keys")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--pictures", required=True, help="the folder of the 18 JPEGs of 1600 x 1200")
    parser.add_argument("--work", required=True, help="a folder for the list of 2999 entries")
    parser.add_argument("--seconds", type=float, default=10.0, help="length of each processor-use window")
    parser.add_argument("--rounds", type=int, default=5, help="keys typed during fills and pauses")
    parser.add_argument("--only", default="", help="comma-separated: idle, list, preview, keys")
    parser.add_argument("--shell-only", action="store_true",
                        help="measure the shell alone, without the presentation-alone reference")
    args = parser.parse_args()
    args.pictures = os.path.abspath(args.pictures)
    chosen = set(filter(None, args.only.split(","))) or {"idle", "list", "preview", "keys"}
    status = 0
    steps = [("idle", lambda: idle_use(args)),
             ("list", lambda: moving_use(args, "list_pointer", make_list_folder(os.path.join(args.work, "list")),
                                         lambda bench: None)),
             ("preview", lambda: moving_use(args, "preview_pointer", args.pictures, open_large_preview)),
             ("keys", lambda: key_latencies(args))]
    for name, step in steps:
        if name not in chosen:
            continue
        try:
            step()
        except Exception as error:  # one scenario's failure leaves the others' figures
            say("error: %s: %s" % (name, error))
            status = 1
    return status


if __name__ == "__main__":
    sys.exit(main())
