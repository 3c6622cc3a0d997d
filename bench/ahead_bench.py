"""The grid's work ahead of need, timed by the shell's own trace, for two builds side by side in one run
(scripts/bench-ahead.sh runs this with the build before that work and the current one).

    python3 bench/ahead_bench.py --build before=DIR --build after=DIR --pictures DIR --photos DIR
                                 --work DIR [--runs 3] [--peers FILE] [--webp DIR] [--native FILE]

Every figure is read from the trace (VARNHOLT_TRACE) of the real Varnholt.exe under Wine, not from a clock
outside it: from the line of the key (or the right-button press) the shell took to the first frame it
presented after "grid page complete" (or, for the large preview, the first frame presented with it open).
Every frame between counts. Prints "figure ahead_<build>_<row> <ms> ms" lines, medians of the runs, and a
table with qimgv's cold page of the same files from --peers (bench/peers_bench.py's output), if given.

Rows, for 18 JPEGs of 1600 x 1200 (--pictures) and 18 of 4000 x 3000 (--photos):
- t_after_list: T pressed 1 s after the list appeared (the shell's window was shown);
- t_first_frame: T pressed as soon as the window shows, held until the shell took it: its first frames,
  when nothing could be decoded ahead;
- first_grid_frame_complete: in how many runs of t_after_list the first frame showing the grid held every cell;
and for the 4000 x 3000 photos the large preview (right-click on the first photo's thumbnail to the first
frame presented with it), the first after start-up and a later one; and a page turn (]) in a folder of
30,000 entries and in one of 300 (small JPEGs), each page turn after the one before had settled.
With --webp, the T rows also for 18 WebP photos of 1600 x 1200, for the last build alone (a build from before
the WebP codec shows empty cells); with --native (scripts/bench.sh's bench-native.json), the native decode of the
same page as JPEG, WebP and AVIF beside them (the HEIF family under Wine has rows of its own:
scripts/bench-heif.sh).
"""
import argparse
import os
import statistics
import subprocess
import sys
import time

from report import read_native
from winebench import Bench, TIME_FACTOR

TITLE = "GAME"
PARK = (1900, 1000)
SCALE, HEIGHT, CELL = 2, 540, 140
PAGE_COMPLETE = "grid page complete"


def screen_of(x, y):
    return x * SCALE + SCALE // 2, (HEIGHT - 1 - y) * SCALE + SCALE // 2


def say(text):
    print(text)
    sys.stdout.flush()


def trace(proc):
    with open(proc.trace_path, "r", errors="replace") as f:
        return f.readlines()


def at(line):
    return int(line.split()[0])


def find(lines, text, start=0):
    for index in range(start, len(lines)):
        if text in lines[index]:
            return index
    return None


def key_to_page(lines, key_text, start=0):
    """(ms from the key to the frame that presents the complete page, frames presented in between and that
    one, whether the first grid page drawn after the key was complete), or None."""
    key = find(lines, key_text, start)
    if key is None:
        return None
    complete = find(lines, PAGE_COMPLETE, key)
    shown = find(lines, "presented:", complete) if complete is not None else None
    if shown is None:
        return None
    frames = sum(1 for line in lines[key:shown + 1] if "presented:" in line)
    drawn = find(lines, "grid page drawn", key)
    whole = drawn is not None and "0 still decoding" in lines[drawn]
    return at(lines[shown]) - at(lines[key]), frames, whole


def wait_for_page(bench, proc, pages_before, timeout=60):
    """Until one more page is complete and a frame was presented after it."""
    def shown():
        lines = trace(proc)
        complete = [i for i, line in enumerate(lines) if PAGE_COMPLETE in line]
        return len(complete) > pages_before and find(lines, "presented:", complete[pages_before]) is not None
    if not bench.wait_until(shown, timeout=timeout):
        raise RuntimeError("the page never completed")


def start(bench, exe, folder):
    proc, _ = bench.start_with_window(exe, [], folder, TITLE, timeout=60)
    bench.move(*PARK)
    return proc


def start_on_grid(bench, exe, folder):
    """The shell started, T pressed once its first frames are past, and its first page complete."""
    proc = start(bench, exe, folder)
    proc.wait_past_first_frames(bench)
    bench.tap("t", hold=0.05)
    wait_for_page(bench, proc, 0)
    return proc


def leave(bench, proc):
    bench.tap("Escape", hold=0.05)
    proc.wait(20)


def run_t(exe, folder, after_list):
    with Bench() as bench:
        proc = start(bench, exe, folder)
        if after_list:
            time.sleep(1.0)
            bench.tap("t", hold=0.05)
        else:
            bench.key_down("t")
            try:
                bench.wait_until(lambda: proc.trace_count("key 84 down") >= 1, timeout=30)
            finally:
                bench.key_up("t")
        wait_for_page(bench, proc, 0)
        result = key_to_page(trace(proc), "key 84 down")
        leave(bench, proc)
        return result


def run_preview(exe, folder):
    """(first, later) ms from the right-button press the shell took to the first frame of the large
    preview of the first photo (entry 3: "." and ".." come first under Wine)."""
    times = []
    with Bench() as bench:
        proc = start_on_grid(bench, exe, folder)
        cell = screen_of(2 * CELL + 10 + 40, HEIGHT - CELL - 31 + 30)
        for _ in range(2):
            time.sleep(1.5)  # the pages on and back decoded ahead, the loop idle
            taken = proc.trace_count("right button down: taken")
            shown = proc.trace_count("preview 1")
            bench.move(*cell)
            bench.right_click(0.05)
            if not bench.wait_until(lambda: proc.trace_count("preview 1") > shown, timeout=30):
                raise RuntimeError("the large preview did not open")
            lines = trace(proc)
            presses = [i for i, line in enumerate(lines) if "right button down: taken" in line]
            press = presses[taken]
            opened = find(lines, "preview 1", press)
            times.append(at(lines[opened]) - at(lines[press]))
            pages = proc.trace_count(PAGE_COMPLETE)
            time.sleep(0.5)
            # Back to the grid (a press within twelve frames of the last one taken is ignored: pressed again).
            if not bench.right_click_until(cell, lambda: proc.trace_count(PAGE_COMPLETE) > pages, tries=5):
                raise RuntimeError("the large preview did not close")
            wait_for_page(bench, proc, pages)
            bench.move(*PARK)
        leave(bench, proc)
    return times[0], times[1]


def run_turns(exe, folder, turns):
    """ms of each page turn (] down to the frame presenting the complete page), each after the last settled."""
    times = []
    with Bench() as bench:
        proc = start_on_grid(bench, exe, folder)
        for turn in range(turns):
            time.sleep(1.0)
            pages = proc.trace_count(PAGE_COMPLETE)
            keys = proc.trace_count("key 221 down")
            bench.tap("bracketright", hold=0.05)
            wait_for_page(bench, proc, pages)
            lines = trace(proc)
            downs = [i for i, line in enumerate(lines) if "key 221 down" in line]
            result = key_to_page(lines, "key 221 down", downs[keys])
            if result:
                times.append(result[0])
        leave(bench, proc)
    return times


def run_idle(exe, folder, seconds):
    """(cores busy of the prefix, frames presented a second) with the list standing, no input, after the
    list's page was decoded ahead."""
    with Bench() as bench:
        proc = start(bench, exe, folder)
        proc.wait_past_first_frames(bench)
        time.sleep(3.0)
        frames = proc.trace_count("presented:")
        began = time.monotonic()
        cores = bench.cores_busy(seconds)
        rate = (proc.trace_count("presented:") - frames) / (time.monotonic() - began)
        leave(bench, proc)
    return cores, rate


def resident_mb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024.0
    return None


def run_memory(exe, folder, turns, marks):
    """The shell process's resident MB after each turn number in marks, paging on (]) page by page."""
    seen = {}
    with Bench() as bench:
        proc = start_on_grid(bench, exe, folder)
        for turn in range(1, turns + 1):
            pages = proc.trace_count(PAGE_COMPLETE)
            bench.tap("bracketright", hold=0.05)
            wait_for_page(bench, proc, pages)
            if turn in marks:
                time.sleep(0.5)
                seen[turn] = resident_mb(proc.pid)
        leave(bench, proc)
    return seen


def make_entries(folder, count):
    """count entries: hard links of one small JPEG (the folder itself and its parent come on top)."""
    os.makedirs(folder, exist_ok=True)
    model = os.path.join(folder, "..", "model_160x120.jpg")
    if not os.path.exists(model):
        subprocess.run(["convert", "-seed", "1", "-size", "160x120", "plasma:fractal", "-quality", "90", model], check=True)
    for i in range(count):
        path = os.path.join(folder, "img_%05d.jpg" % i)
        if not os.path.exists(path):
            os.link(model, path)
    return folder


def read_figures(path):
    figures = {}
    if path and os.path.exists(path):
        with open(path) as f:
            for line in f:
                parts = line.split()
                if len(parts) >= 3 and parts[0] == "figure":
                    figures[parts[1]] = float(parts[2])
    return figures


def median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", action="append", required=True, help="NAME=DIR of a build with Varnholt.exe")
    parser.add_argument("--pictures", required=True)
    parser.add_argument("--photos", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--peers", help="peers_bench.py's output, for qimgv's cold pages")
    parser.add_argument("--webp", help="a folder of 18 WebP photos of 1600 x 1200: the T rows for the last build")
    parser.add_argument("--native", help="bench_native's JSON output, for the page decoded natively per kind")
    parser.add_argument("--figures", help="measure nothing: print the table of this earlier output")
    parser.add_argument("--rows", default="t,preview,turns,idle,memory", help="which rows to measure")
    args = parser.parse_args()
    builds = [entry.split("=", 1) for entry in args.build]
    if args.figures:
        table(read_figures(args.figures), read_figures(args.peers), [name for name, _ in builds], args.runs,
              read_native(args.native) if args.native else {})
        return 0
    big = make_entries(os.path.join(args.work, "entries-30000"), 30000 - 2)
    small = make_entries(os.path.join(args.work, "entries-300"), 300 - 2)
    sets = (("1600", os.path.abspath(args.pictures)), ("4000", os.path.abspath(args.photos)))
    t_sets = [(tag, folder, builds) for tag, folder in sets]
    if args.webp:
        t_sets.append(("webp", os.path.abspath(args.webp), builds[-1:]))
    figures = {}

    def figure(name, value, unit="ms"):
        if value is None:
            return
        figures[name] = value
        say("figure %s %.6g %s" % (name, value, unit))

    rows = args.rows.split(",")
    # The builds alternate run by run, so that the machine's load falls on both alike.
    for tag, folder, measured in t_sets if "t" in rows else ():
        for scenario, after_list in (("t_after_list", True), ("t_first_frame", False)):
            results = {name: [] for name, _ in measured}
            for _ in range(args.runs):
                for name, build in measured:
                    results[name].append(run_t(os.path.join(build, "Varnholt.exe"), folder, after_list))
            for name, _ in measured:
                got = [r for r in results[name] if r]
                say("%s %s %s: %s" % (name, tag, scenario, ", ".join("%d ms in %d frames%s" % (
                    r[0], r[1], ", whole at once" if r[2] else "") for r in got)))
                figure("ahead_%s_%s_%s" % (name, tag, scenario), median([r[0] for r in got]))
                figure("ahead_%s_%s_%s_frames" % (name, tag, scenario), median([r[1] for r in got]), "frames")
                if after_list:
                    figure("ahead_%s_%s_first_grid_frame_complete" % (name, tag), sum(1 for r in got if r[2]), "runs")
    for name, build in builds if "preview" in rows else ():
        firsts, laters = [], []
        for _ in range(max(1, args.runs - 1)):
            try:
                first, later = run_preview(os.path.join(build, "Varnholt.exe"), sets[1][1])
            except RuntimeError as error:  # a run the loaded machine spoilt; the others count
                say("%s large preview: %s" % (name, error))
                continue
            firsts.append(first)
            laters.append(later)
        say("%s large preview 4000: first %s ms, later %s ms" % (name, firsts, laters))
        figure("ahead_%s_preview_first" % name, median(firsts))
        figure("ahead_%s_preview_later" % name, median(laters))
    for name, build in builds if "turns" in rows else ():
        for tag, folder in (("30000", big), ("300", small)):
            turns = run_turns(os.path.join(build, "Varnholt.exe"), folder, 4)
            say("%s page turns in %s entries: %s ms" % (name, tag, turns))
            figure("ahead_%s_turn_%s" % (name, tag), median(turns))
    for name, build in builds if "idle" in rows else ():
        cores, rate = run_idle(os.path.join(build, "Varnholt.exe"), sets[1][1], 10)
        say("%s idle on the list of 18 photos: %.3f cores, %.2f frames/s" % (name, cores, rate))
        figure("ahead_%s_idle_cores" % name, cores, "cores")
        figure("ahead_%s_idle_fps" % name, rate, "frames/s")
    marks = (10, 120, 240)
    for name, build in builds if "memory" in rows else ():
        seen = run_memory(os.path.join(build, "Varnholt.exe"), big, 240, marks)
        say("%s resident MB after page turns %s" % (name, ", ".join("%d: %.0f" % (t, seen[t]) for t in sorted(seen))))
        for turn, mb in seen.items():
            figure("ahead_%s_memory_turn_%d" % (name, turn), mb, "MB")

    table(figures, read_figures(args.peers), [name for name, _ in builds], args.runs,
          read_native(args.native) if args.native else {})
    return 0


SET_LABELS = {"1600": "1600x1200 x 18 JPEGs", "4000": "4000x3000 x 18 JPEGs", "webp": "1600x1200 x 18 WebPs"}


def table(figures, peers, names, runs, native=None):
    say("")
    say("Work ahead of need (from the shell's trace: key -> the frame presenting the complete page; ms, medians)")
    say("  %-58s" % "row" + "".join("%12s" % n for n in names) + "%12s" % "qimgv")
    for tag in ("1600", "4000", "webp"):
        if tag == "webp" and not any(k.startswith("ahead_") and "_webp_" in k for k in figures):
            continue
        qimgv = peers.get("peer_qimgv_page" if tag == "1600" else "peer_qimgv_%s_page" % tag)
        for scenario, label in (("t_after_list", "T 1 s after the list appeared"),
                                ("t_first_frame", "T on the first frame after start-up")):
            cells = "".join("%12s" % ("%.0f" % figures[k] if k in figures else "-")
                            for k in ("ahead_%s_%s_%s" % (n, tag, scenario) for n in names))
            say("  %-58s%s%12s" % ("%s: %s" % (SET_LABELS[tag], label), cells,
                                   "%.0f" % (qimgv * 1000) if qimgv else "-"))
            cells = "".join("%12s" % ("%.0f" % figures[k] if k in figures else "-")
                            for k in ("ahead_%s_%s_%s_frames" % (n, tag, scenario) for n in names))
            say("  %-58s%s" % ("  frames presented from the key to that one", cells))
        cells = "".join("%12s" % ("%d/%d" % (figures["ahead_%s_%s_first_grid_frame_complete" % (n, tag)], runs)
                                  if "ahead_%s_%s_first_grid_frame_complete" % (n, tag) in figures else "-")
                        for n in names)
        say("  %-58s%s" % ("  runs whose first grid frame held the whole page", cells))
        if qimgv:
            after = figures.get("ahead_%s_%s_t_after_list" % (names[-1], tag))
            say("  %-58s%12s%12s" % ("  %s / qimgv (target <= 0.80)" % names[-1], "",
                                     "%.2f" % (after / (qimgv * 1000)) if after else "-"))
            first = figures.get("ahead_%s_%s_t_first_frame" % (names[-1], tag))
            say("  %-58s%12s%12s" % ("  %s / qimgv, T on the first frame" % names[-1], "",
                                     "%.2f" % (first / (qimgv * 1000)) if first else "-"))
    if native:
        say("  %-58s" % "the same 18 photos of 1600x1200 decoded to 140-pixel cells natively, one thread (ms):")
        for kind, label in ((0, "JPEG (libjpeg-turbo)"), (1, "WebP (libwebp)"), (2, "AVIF (libheif + dav1d)")):
            value = native.get("BM_CellPageDecode/kind:%d" % kind)
            say("  %-58s%12s" % ("  " + label, "%.0f" % value if value is not None else "-"))
    for key, label in (("preview_first", "large preview 4000x3000, first after start-up"),
                       ("preview_later", "large preview 4000x3000, a later one")):
        say("  %-58s%s" % (label, "".join("%12s" % ("%.0f" % figures[k] if k in figures else "-")
                                          for k in ("ahead_%s_%s" % (n, key) for n in names))))
    for tag in ("30000", "300"):
        say("  %-58s%s" % ("page turn (]) in a folder of %s entries" % tag, "".join(
            "%12s" % ("%.0f" % figures[k] if k in figures else "-") for k in ("ahead_%s_turn_%s" % (n, tag) for n in names))))
    for key, label, digits in (("idle_cores", "idle list, cores busy (its prefix)", 3),
                               ("idle_fps", "idle list, frames a second", 2),
                               ("memory_turn_10", "resident MB after 10 page turns (30,000 entries)", 0),
                               ("memory_turn_120", "  after 120", 0), ("memory_turn_240", "  after 240", 0)):
        say("  %-58s%s" % (label, "".join("%12s" % ("%.*f" % (digits, figures[k]) if k in figures else "-")
                                          for k in ("ahead_%s_%s" % (n, key) for n in names))))
    for n in names:
        big_turn, small_turn = figures.get("ahead_%s_turn_30000" % n), figures.get("ahead_%s_turn_300" % n)
        if big_turn and small_turn:
            say("  %-58s%12.2f" % ("  %s: 30,000 / 300 (target <= 1.5)" % n, big_turn / small_turn))


if __name__ == "__main__":
    sys.exit(main())
