"""The peer viewers' cold page of the same pictures (scripts/bench.sh runs this after install-peers.sh).

    python3 bench/peers_bench.py --pictures DIR [--runs 3] [--only NAME] [--tag TAG]

Each peer starts on a private display of the bench's size with an empty cache and configuration (a fresh
HOME and XDG folders every run) on the benchmark's 18 JPEGs (or WebPs) in its thumbnail view: qimgv on the folder (it
opens in its folder view), nsxiv -t and feh -t on the files. The page counts as shown at the last change
of the screen before it stays still for 2 s, timed from the start of the program; the figure is the median
of the runs. Prints "figure peer_<name>_page <seconds> s" lines (peer_<name>_<tag>_page with --tag, for
another set of pictures); a peer that is not installed is skipped.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from winebench import Bench

WIDTH, HEIGHT = 1920, 1080
QUIET = 2.0


def commands(pictures):
    files = sorted(os.path.join(pictures, name) for name in os.listdir(pictures) if name.endswith((".jpg", ".webp")))
    return [("qimgv", ["qimgv", pictures]), ("nsxiv", ["nsxiv", "-t"] + files), ("feh", ["feh", "-t"] + files)]


def cold_page(argv, timeout=30.0):
    """Seconds from the start of argv to the last change of the screen before it stays still, or None."""
    with Bench(width=WIDTH, height=HEIGHT) as bench:
        home = tempfile.mkdtemp(prefix="varnholt-peer-")
        env = {**os.environ, "DISPLAY": bench.display_name, "HOME": home,
               "XDG_CACHE_HOME": os.path.join(home, "cache"), "XDG_CONFIG_HOME": os.path.join(home, "config"),
               "XDG_DATA_HOME": os.path.join(home, "data")}
        blank = bench.screen().rgb
        start = time.monotonic()
        process = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            last, changed = blank, None
            while time.monotonic() - start < timeout:
                shot = bench.screen().rgb
                now = time.monotonic()
                if shot != last:
                    last, changed = shot, now
                elif changed is not None and now - changed >= QUIET:
                    return changed - start
                time.sleep(0.01)
            return None
        finally:
            process.kill()
            process.wait(10)
            shutil.rmtree(home, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--pictures", required=True)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--only", help="measure this peer alone")
    parser.add_argument("--tag", help="a word put into the figure names (another set of pictures)")
    args = parser.parse_args()
    figure_name = "peer_%s_" + (args.tag + "_" if args.tag else "") + "page"
    for name, argv in commands(os.path.abspath(args.pictures)):
        if args.only and name != args.only:
            continue
        if shutil.which(argv[0]) is None:
            print("%s: not installed, not measured" % name)
            continue
        times = [cold_page(argv) for _ in range(args.runs)]
        print("%s: cold page%s %s" % (name, " (%s)" % args.tag if args.tag else "",
                                        " ".join("-" if t is None else "%.3f s" % t for t in times)))
        measured = [t for t in times if t is not None]
        if measured:
            print("figure %s %.6g s" % (figure_name % name, statistics.median(measured)))
        sys.stdout.flush()
    return 0


if __name__ == "__main__":
    sys.exit(main())
