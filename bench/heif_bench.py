"""Phone photos of the HEIF family in the real Varnholt.exe under Wine, beside qimgv in the same run
(scripts/bench-heif.sh makes the pictures and runs this).

    python3 bench/heif_bench.py --with-thumbnails DIR --without-thumbnails DIR [--runs 3]

Each folder holds 18 HEIC photos of 4032 x 3024, the first with a thumbnail item of 320 beside each picture
(as phones write them), the second without. Figures, from the shell's own trace as bench/ahead_bench.py reads
it, medians of the runs:
- heif_<set>_t_after_list: T pressed 1 s after the list appeared (the page decoded ahead while the list
  stood), to the first frame presenting the complete page;
- heif_<set>_t_first_frame: T held from the window's first frames (nothing decoded ahead: the cold page);
- heif_preview_first, heif_preview_later: a right-click on the first photo's thumbnail to the first frame of
  its large preview, the first after start-up and a later one (always decoded from the primary picture);
- peer_qimgv_heif_<set>_page: qimgv's cold page of the same folder (bench/peers_bench.py's measure, with
  Debian's kimageformat-plugins reading the HEIC files), when qimgv is installed.
"""
import argparse
import os
import shutil
import statistics
import sys

from ahead_bench import run_preview, run_t
from peers_bench import cold_page
from winebench import dist


def figure(name, value, unit):
    if value is not None:
        print("figure %s %.6g %s" % (name, value, unit))
        sys.stdout.flush()


def median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--with-thumbnails", required=True)
    parser.add_argument("--without-thumbnails", required=True)
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    exe = dist("Varnholt.exe")
    sets = {"thumbs": args.with_thumbnails, "nothumbs": args.without_thumbnails}
    for name, folder in sets.items():
        for row, after_list in (("t_after_list", True), ("t_first_frame", False)):
            results = [run_t(exe, folder, after_list) for _ in range(args.runs)]
            figure("heif_%s_%s" % (name, row), median([r[0] for r in results if r]), "ms")
            figure("heif_%s_%s_frames" % (name, row), median([r[1] for r in results if r]), "frames")
    previews = [run_preview(exe, args.with_thumbnails) for _ in range(args.runs)]
    figure("heif_preview_first", median([p[0] for p in previews]), "ms")
    figure("heif_preview_later", median([p[1] for p in previews]), "ms")
    if shutil.which("qimgv"):
        for name, folder in sets.items():
            pages = [cold_page(["qimgv", folder], timeout=120) for _ in range(args.runs)]
            page = median(pages)
            figure("peer_qimgv_heif_%s_page" % name, page * 1000 if page is not None else None, "ms")


if __name__ == "__main__":
    main()
