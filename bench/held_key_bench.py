"""A camera folder flipped through with a held key, for two builds side by side in one run
(scripts/bench-held-key.sh runs this with the build main is at and the current one).

    python3 bench/held_key_bench.py --build before=DIR --build after=DIR --folder thumbnails=DIR --folder plain=DIR
                                    [--cpus 15,4,2] [--seconds 3] [--stop-seconds 1.2] [--runs 1]

The grid is opened on the folder (T, the page complete, what it decodes ahead done), then `]` is held for
--seconds with the keyboard's auto-repeat at 250 ms and 30 a second, then let go. The shell runs held to N
processors (taskset on it and every Wine process it starts; the X server and this reader are kept on the
others); N = all processors runs it free. Every figure is read from the shell's trace (VARNHOLT_TRACE):
- each page's first frame ("grid page drawn: from entry E, C cells, W still decoding"): C - W of C cells drawn,
  and whether the page was complete (W = 0), for every page the key showed, each counted at its first drawing;
- from the key's release ("key 221 up") to the first frame presented after the page it stopped on was
  complete ("grid page complete": every cell from its picture), in a run of its own where the key is held for
  --stop-seconds: held for 3 s the key reaches the folder's last page, which holds one photo.
Prints "figure held_<build>_<folder>_<cpus>_<name> <value>" lines and a table. Builds, folders and processor
counts alternate inside each round, so that the machine's load falls on both builds alike.
"""
import argparse
import ctypes
import os
import re
import sys
import time

from winebench import Bench

TITLE = "GAME"
PARK = (1900, 1000)
DRAWN = re.compile(r"grid page drawn: from entry (\d+), (\d+) cells, (\d+) still decoding")
COMPLETE = re.compile(r"grid page complete: from entry (\d+)")


def say(text):
    print(text)
    sys.stdout.flush()


def trace(proc):
    with open(proc.trace_path, "r", errors="replace") as f:
        return f.readlines()


def at(line):
    return int(line.split()[0])


def settle(bench, proc, quiet=1.5, timeout=60):
    """Until no cell has been decoded for quiet seconds: the page and what it decodes ahead are done. (The
    trace itself never rests: the clock's second presents a frame.)"""
    last, since = -1, time.monotonic()
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        count = proc.trace_count("cell decoded")
        if count != last:
            last, since = count, time.monotonic()
        elif time.monotonic() - since >= quiet:
            return
        time.sleep(0.1)


def pin(pids, cpus):
    for pid in pids:
        try:
            for task in os.listdir("/proc/%d/task" % pid):
                os.sched_setaffinity(int(task), cpus)
        except OSError:
            pass


def run(exe, folder, cpus, seconds):
    everything = set(range(os.cpu_count()))
    shell_cpus = set(sorted(everything)[:cpus]) if cpus < len(everything) else everything
    others = everything - shell_cpus or everything
    mine = os.sched_getaffinity(0)
    with Bench(key_repeat=True) as bench:
        x11 = ctypes.CDLL("libX11.so.6")
        x11.XkbSetAutoRepeatRate.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_uint, ctypes.c_uint]
        x11.XkbSetAutoRepeatRate(bench._dpy, 0x100, 250, 33)  # the core keyboard: 250 ms, then 30 a second
        bench._x11.XSync(bench._dpy, 0)
        pin([bench._xvfb.pid], others)
        # The shell and the wineserver it starts inherit the processors of the process that starts them.
        os.sched_setaffinity(0, shell_cpus)
        try:
            proc, _ = bench.start_with_window(exe, [], folder, TITLE, timeout=90)
        finally:
            os.sched_setaffinity(0, others if cpus < len(everything) else mine)
        pin(bench.prefix_pids(), shell_cpus)
        bench.move(*PARK)
        proc.wait_past_first_frames(bench)
        bench.tap("t", hold=0.05)
        if not bench.wait_until(lambda: proc.trace_count("grid page complete") >= 1, timeout=120):
            raise RuntimeError("the first page never completed")
        settle(bench, proc)
        mark = len(trace(proc))
        bench.key_down("bracketright")
        time.sleep(seconds)
        bench.key_up("bracketright")

        def stopped():
            lines = trace(proc)[mark:]
            up = next((i for i, line in enumerate(lines) if "key 221 up" in line), None)
            if up is None:
                return None
            drawn = [DRAWN.search(line) for line in lines]
            last = [m.group(1) for m in drawn if m][-1]
            for i in range(up, len(lines)):
                m = COMPLETE.search(lines[i])
                if m and m.group(1) == last and i > max(j for j, d in enumerate(drawn) if d):
                    shown = next((k for k in range(i, len(lines)) if "presented:" in lines[k]), None)
                    if shown is not None:
                        return at(lines[shown]) - at(lines[up])
            return None
        release = None
        if bench.wait_until(lambda: stopped() is not None, timeout=120):
            release = stopped()
        lines = trace(proc)[mark:]
        bench.tap("Escape", hold=0.05)
        proc.wait(30)
    pages, seen = [], set()
    for line in lines:
        m = DRAWN.search(line)
        if m and m.group(1) not in seen:
            seen.add(m.group(1))
            pages.append((int(m.group(2)), int(m.group(3))))
    return pages, release


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", action="append", required=True, help="NAME=DIR holding Varnholt.exe")
    parser.add_argument("--folder", action="append", required=True, help="NAME=DIR of photos")
    parser.add_argument("--cpus", default="15,4,2")
    parser.add_argument("--seconds", type=float, default=3.0)
    parser.add_argument("--stop-seconds", type=float, default=1.2)
    parser.add_argument("--runs", type=int, default=1)
    args = parser.parse_args()
    builds = [b.split("=", 1) for b in args.build]
    folders = [f.split("=", 1) for f in args.folder]
    total = os.cpu_count()
    cpu_counts = [min(int(c), total) for c in args.cpus.split(",")]
    rows = []
    for round_ in range(args.runs):
        for cpus in cpu_counts:
            for folder_name, folder in folders:
                for name, build in (builds if round_ % 2 == 0 else list(reversed(builds))):
                    exe = os.path.join(build, "Varnholt.exe")
                    try:
                        pages, _ = run(exe, folder, cpus, args.seconds)
                        stop_pages, release = run(exe, folder, cpus, args.stop_seconds)
                    except Exception as error:  # a failed run is a missing figure, not the end of the bench
                        say("held: %s %s %d processors: %s" % (name, folder_name, cpus, error))
                        continue
                    stopped_cells = stop_pages[-1][0] if stop_pages else 0
                    cells = sum(c for c, _ in pages)
                    drawn = sum(c - w for c, w in pages)
                    complete = sum(1 for _, w in pages if w == 0)
                    tag = "held_%s_%s_%d" % (name, folder_name, cpus)
                    say("figure %s_pages %d" % (tag, len(pages)))
                    say("figure %s_complete_pages %d" % (tag, complete))
                    say("figure %s_cells_share %.3f" % (tag, drawn / cells if cells else 0))
                    if release is not None:
                        say("figure %s_release_ms %d ms" % (tag, release))
                    rows.append((cpus, folder_name, name, len(pages), complete, drawn, cells, release, stopped_cells))
    say("")
    say("Held ] for %.1f s (auto-repeat 250 ms, 30 a second), each page's first frame; release to the page "
        "complete and sharp" % args.seconds)
    say("| processors | folder | build | pages complete on their first frame | cells on their page's first frame "
        "| held %.1f s: release to the page stopped on complete (ms), its cells |" % args.stop_seconds)
    say("|---|---|---|---|---|---|")
    for cpus, folder_name, name, pages, complete, drawn, cells, release, stopped_cells in rows:
        say("| %d | %s | %s | %d of %d | %d of %d (%.0f %%) | %s, %d |" % (
            cpus, folder_name, name, complete, pages, drawn, cells, 100.0 * drawn / cells if cells else 0,
            release if release is not None else "-", stopped_cells))


if __name__ == "__main__":
    main()
