"""A page of camera RAW files from the key, in the real Varnholt.exe under Wine, beside qimgv (with Debian's
kimageformat-plugins, whose RAW reader is LibRaw) on the same files in the same run (scripts/bench.sh runs it).

    python3 bench/raw_bench.py --build DIR --photos DIR --work DIR [--runs 3]

The page: 18 DNG files as cameras write them (scripts/make_dng.py), made once in WORK/raw-dng from the bench's
18 JPEG photos of 1600 x 1200 (--photos, photo_NN.jpg), each the JPEG preview in front of a 3200 x 2400 mosaic
of 16-bit samples (15 MB a file, about what a camera's 24-megapixel RAW file weighs compressed).
Rows, medians of the runs:
- raw_t_after_list: T pressed 1 s after the list appeared (the page decoded ahead while the list showed), to
  the first frame presented after "grid page complete", read from the shell's trace (bench/ahead_bench.py's
  way), with the frames presented between;
- raw_t_first_frame: T pressed as soon as the window shows, when nothing could be decoded ahead (cold);
- peer_qimgv_raw_page: qimgv's cold page of the same folder, timed from its start to the last change of the
  screen (bench/peers_bench.py's way).
Prints "figure <row> <value> <unit>" lines and a line per run.
"""
import argparse
import os
import shutil
import statistics
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "scripts"))
import ahead_bench  # noqa: E402
import make_dng  # noqa: E402
import peers_bench  # noqa: E402

SENSOR = (3200, 2400)
PREVIEW = (1600, 1200)


def make_page(photos, folder):
    os.makedirs(folder, exist_ok=True)
    for i in range(1, 19):
        path = os.path.join(folder, "camera_%02d.dng" % i)
        if os.path.isfile(path):
            continue
        with open(os.path.join(photos, "photo_%02d.jpg" % i), "rb") as f:
            jpeg = f.read()
        with open(path + ".part", "wb") as f:
            f.write(make_dng.dng(SENSOR, (PREVIEW[0], PREVIEW[1], jpeg)))
        os.replace(path + ".part", path)
    return folder


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", required=True, help="a build folder holding Varnholt.exe")
    parser.add_argument("--photos", required=True, help="the folder of the 18 JPEGs of 1600 x 1200")
    parser.add_argument("--work", required=True)
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    folder = make_page(args.photos, os.path.join(args.work, "raw-dng"))
    exe = os.path.join(args.build, "Varnholt.exe")

    for row, after_list in (("raw_t_after_list", True), ("raw_t_first_frame", False)):
        times, frames = [], []
        for run in range(args.runs):
            result = ahead_bench.run_t(exe, folder, after_list=after_list)
            if result is None:
                ahead_bench.say("%s: run %d: no complete page in the trace" % (row, run))
                continue
            ms, presented, whole = result
            times.append(ms)
            frames.append(presented)
            ahead_bench.say("%s: T to the complete page of 18 DNG: %d ms, %d frames%s" %
                            (row, ms, presented, ", the first grid frame complete" if whole else ""))
        if times:
            ahead_bench.say("figure %s %d ms" % (row, statistics.median(times)))
            ahead_bench.say("figure %s_frames %d frames" % (row, statistics.median(frames)))

    if shutil.which("qimgv") is None:
        ahead_bench.say("qimgv: not installed, not measured")
        return 0
    peer = [peers_bench.cold_page(["qimgv", os.path.abspath(folder)]) for _ in range(args.runs)]
    ahead_bench.say("qimgv: cold page (raw) %s" % " ".join("-" if t is None else "%.3f s" % t for t in peer))
    measured = [t for t in peer if t is not None]
    if measured:
        ahead_bench.say("figure peer_qimgv_raw_page %.6g s" % statistics.median(measured))
    return 0


if __name__ == "__main__":
    sys.exit(main())
