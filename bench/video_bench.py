"""The cold page of 18 phone clips (1920 x 1080 H.264, 10 s) in the real Varnholt.exe under Wine, beside
qimgv's, and the shell's way out while a read of a slow source is still open (scripts/bench.sh runs this).

    python3 bench/video_bench.py --clips DIR [--slow DIR] [--runs 3]

The first page's 18 cells are ".", ".." and 16 clips. Each run starts a fresh shell in the clips' folder (the first video of a process also loads and starts
Media Foundation, and no cell is cached between processes), waits past its first frames and holds T until
its trace says the page is complete: the figure is the trace's time from the key to the complete page,
with how many of the clips got a frame. Esc then ends it: the way out is timed from the key to the
process's end. With --slow, the same in a folder whose one clip reads slowly (each read after its first
kilobytes waits; see slow_reads.c), so that its read is still open when Esc comes: the page completes
with that cell empty once the decode gives up, and the way out must not wait for the read.

Prints "figure <name> <value> <unit>" lines and a line of text for each measurement.
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import time

from winebench import Bench, dist

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from peers_bench import cold_page  # noqa: E402

TITLE = "GAME"
PARK = (1700, 950)
KEY_T = 84
_TIMED = re.compile(r"^\s*(\d+) ms\s")


def figure(name, value, unit):
    print("figure %s %.6g %s" % (name, value, unit))
    sys.stdout.flush()


def trace_time(path, text):
    """The trace's time (ms) of the first line holding text, or None."""
    with open(path, "r", errors="replace") as f:
        for line in f:
            if text in line:
                found = _TIMED.match(line)
                return int(found.group(1)) if found else None
    return None


def shell_page(folder, run_extra=None):
    """(key to complete page in s, cells with a frame, key to exit in s, exit code) for a fresh shell."""
    with Bench(width=1920, height=1080) as bench:
        if run_extra:
            run_extra(bench)
        proc = bench.start(dist("Varnholt.exe"), [], cwd=folder)
        bench.wait_for_window(TITLE, timeout=60, predicate=lambda w: w.shown)
        bench.move(*PARK)
        if not proc.wait_past_first_frames(bench):
            return None
        if not bench.hold_key_until("t", lambda: proc.trace_count("grid page complete") > 0, 120, interval=0.05):
            return None
        key = trace_time(proc.trace_path, "key %d down" % KEY_T)
        done = trace_time(proc.trace_path, "grid page complete")
        frames = proc.trace_count("cell decoded: a picture")
        start = time.monotonic()
        bench.tap("Escape", hold=0.05)
        code = proc.exit_code(60)
        out = time.monotonic() - start
        return (done - key) / 1000.0, frames, out, code


def qimgv_has_video():
    """Whether Debian's qimgv carries its video player plugin (through libmpv)."""
    listing = subprocess.run(["dpkg", "-L", "qimgv"], capture_output=True, text=True).stdout
    return any("mpv" in line for line in listing.splitlines())


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--clips", required=True)
    parser.add_argument("--slow", help="a folder of clips whose one slow clip the preload slows down")
    parser.add_argument("--preload", help="the slow-reads library for --slow (LD_PRELOAD into Wine)")
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    clips = os.path.abspath(args.clips)

    pages, outs = [], []
    for _ in range(args.runs):
        result = shell_page(clips)
        if result is None:
            print("video: the page did not complete")
            continue
        page, frames, out, code = result
        print("video: cold page %.3f s, %d of its 16 clips with a frame; Esc to exit %.3f s, exit code %s"
              % (page, frames, out, code))
        pages.append(page)
        outs.append(out)
    if pages:
        figure("video_cold_page", statistics.median(pages), "s")
        figure("video_exit", statistics.median(outs), "s")

    if shutil.which("qimgv") is None:
        print("qimgv: not installed, not measured")
    elif not qimgv_has_video():
        # Its video support (a player plugin on libmpv) is optional, and Debian builds it without: the folder
        # view of the clips stays empty, not even their names are listed.
        print("qimgv: Debian's build has no video support (no libmpv player plugin): its folder view lists "
              "no video at all, not measured")
    else:
        times = [cold_page(["qimgv", clips]) for _ in range(args.runs)]
        measured = [t for t in times if t is not None]
        print("qimgv: cold video page %s" % " ".join("-" if t is None else "%.3f s" % t for t in times))
        if measured:
            figure("peer_qimgv_video_page", statistics.median(measured), "s")

    if args.slow and args.preload:
        def slow_environment(bench):
            bench.env["LD_PRELOAD"] = " ".join(os.path.abspath(p) for p in args.preload.split())
            bench.env["SLOW_READS_MATCH"] = "slow source"
        result = shell_page(os.path.abspath(args.slow), slow_environment)
        if result is None:
            print("video: the page with a slow source did not complete")
        else:
            page, frames, out, code = result
            print("video: with a slow source the page completed in %.3f s, %d of its 16 clips with a frame; Esc "
                  "to exit %.3f s with its read still open, exit code %s" % (page, frames, out, code))
            figure("video_slow_page", page, "s")
            figure("video_slow_exit", out, "s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
