"""Phone photos of the HEIF family in the real Varnholt.exe under Wine, beside qimgv in the same run
(scripts/bench-heif.sh makes the pictures and runs this).

    python3 bench/heif_bench.py --with-thumbnails DIR --without-thumbnails DIR [--tiled DIR] [--runs 3]
                                [--before-exe PATH] [--only ROW,...]

Each folder holds 18 HEIC photos of 4032 x 3024, the first with a thumbnail item of 320 beside each picture
(as phones write them), the second without; --tiled names a third, photos stored as phones store them, a grid
of 512 x 512 tiles (tests/pictures/make_tiled_heic.py), without thumbnail items. --before-exe names another build
of Varnholt.exe (the commit a change starts from): every row is then measured for both, runs interleaved
(before, after, before, ...), the other's figures named <row>_before. --only keeps the rows named (heif_... as
printed, without the prefix). Figures, from the shell's own trace as bench/ahead_bench.py reads
it, medians of the runs:
- heif_<set>_t_after_list: T pressed 1 s after the list appeared (the page decoded ahead while the list
  stood), to the first frame presenting the complete page;
- heif_<set>_t_first_frame: T held from the window's first frames (nothing decoded ahead: the cold page);
- heif_preview_first, heif_preview_later: a right-click on the first photo's thumbnail to the first frame of
  its large preview, the first after start-up and a later one (always decoded from the primary picture);
  heif_tiled_preview_first, _later the same in the tiled folder;
- peer_qimgv_heif_<set>_page: qimgv's cold page of the same folder (bench/peers_bench.py's measure, with
  Debian's kimageformat-plugins reading the HEIC files), when qimgv is installed; its runs interleaved with the
  set's cold pages (each run of the shells' T on the first frames, then one of qimgv), so that both see the
  same load on a shared machine.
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
    parser.add_argument("--tiled")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--before-exe", action="append", default=[],
                        help="PATH or LABEL=PATH of a program named Varnholt.exe (figures named <row>_LABEL, default before); "
                             "may repeat")
    parser.add_argument("--only", default="")
    args = parser.parse_args()
    exes = [("_" + other.split("=", 1)[0] if "=" in other else "_before", other.split("=", 1)[-1])
            for other in args.before_exe] + [("", dist("Varnholt.exe"))]
    only = [row for row in args.only.split(",") if row]
    sets = {"thumbs": args.with_thumbnails, "nothumbs": args.without_thumbnails}
    if args.tiled:
        sets["tiled"] = args.tiled

    def wanted(row):
        return not only or row in only

    qimgv = shutil.which("qimgv")

    def measure(row, once, parts, peer=None):
        """Every exe's runs of once(exe) interleaved, then one figure per part (name suffix, unit, pick);
        peer (name, measure) runs after the exes in each run, its median figure named name."""
        peer = peer if peer and wanted(peer[0].replace("peer_qimgv_heif_", "qimgv_")) else None
        if not wanted(row) and not peer:
            return
        results = {suffix: [] for suffix, _ in exes}
        peer_results = []
        for _ in range(args.runs):
            for suffix, exe in exes:
                if wanted(row):
                    results[suffix].append(once(exe))
            if peer:
                peer_results.append(peer[1]())
        for suffix, _ in exes:
            for part, unit, pick in parts:
                if wanted(row):
                    figure("heif_%s%s%s" % (row, part, suffix), median([pick(r) for r in results[suffix] if r]),
                           unit)
        if peer:
            page = median(peer_results)
            figure(peer[0], page * 1000 if page is not None else None, "ms")

    for name, folder in sets.items():
        for row, after_list in (("t_after_list", True), ("t_first_frame", False)):
            # qimgv's cold page beside the shells' cold pages (T on the first frames: nothing decoded ahead).
            peer = None
            if qimgv and not after_list:
                peer = ("peer_qimgv_heif_%s_page" % name,
                        lambda folder=folder: cold_page(["qimgv", folder], timeout=120))
            measure("%s_%s" % (name, row), lambda exe: run_t(exe, folder, after_list),
                    [("", "ms", lambda r: r[0]), ("_frames", "frames", lambda r: r[1])], peer)
    previews = [("preview", args.with_thumbnails)] + ([("tiled_preview", args.tiled)] if args.tiled else [])
    for row, folder in previews:
        measure(row, lambda exe: run_preview(exe, folder),
                [("_first", "ms", lambda p: p[0]), ("_later", "ms", lambda p: p[1])])


if __name__ == "__main__":
    main()
