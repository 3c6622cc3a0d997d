"""Prints the benchmark table: the native Google Benchmark figures (JSON), the Windows program's figure
lines and the running shell's figure lines (bench/shell_bench.py), with the targets.

Under Wine the frames are judged by what users feel: the processor use of the running shell idle and while
the pointer moves (against presentation alone at the same frame rate), each screen's drawing time against
the display's frame period, and how long a key typed into another Wine program waits while the shell is
busy. The frame rate of the unpaced loop against presentation alone is still printed, for reference.

    python3 bench/report.py NATIVE.json WINDOWS.txt [SHELL.txt [BEFORE_AFTER.txt]]

Any file may be missing or empty (that side did not run); its rows then say so. $BENCH_WINDOWS_BUILD names
the Windows build that was measured.
"""
import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "win32"))
from grid_fill_report import grid_fill_rows  # noqa: E402
from jpeg_paths_report import jpeg_rows  # noqa: E402
from colour_pages_report import colour_rows  # noqa: E402

# The native figures: Google Benchmark names -> short names. Medians of the repetitions, in milliseconds.
NATIVE = [
    ("BM_ListFrame", "list frame, 960x540, 2999 entries, the pointer moving"),
    ("BM_ListFrameScrolled", "list frame, 960x540, 2999 entries, scrolled each frame"),
    ("BM_ListFrameBigFolder", "list frame, 960x540, 100,000 entries, scrolled each frame"),
    ("BM_ScanBigFolder", "scan of 100,000 entries (fake file system)"),
    ("BM_FillFolderTable", "  the table's share: 100,000 names into a new table"),
    ("BM_PlainCopyOfFrameBytes", "plain copy of a frame's moved bytes (5 x 2,073,600)"),
    ("BM_PreviewFrame/step_x100:400/follow:0", "large preview 4000x3000, step 4, follow 0"),
    ("BM_PreviewFrame/step_x100:100/follow:0", "large preview 4000x3000, step 1, follow 0"),
    ("BM_PreviewFrame/step_x100:25/follow:0", "large preview 4000x3000, step 0.25, follow 0"),
    ("BM_PreviewFrame/step_x100:400/follow:3", "large preview 4000x3000, step 4, follow 3"),
    ("BM_PreviewFrame/step_x100:100/follow:3", "large preview 4000x3000, step 1, follow 3"),
    ("BM_PreviewFrame/step_x100:25/follow:3", "large preview 4000x3000, step 0.25, follow 3"),
    ("BM_GridRebuild", "grid rebuild, 18 BMPs of 1600x1200, cell 140"),
    ("BM_GridDecodeSum", "sum of the 18 bare decodes (fake decoder)"),
    # The same 18 photos of 1600x1200 in each kind, probed and decoded to 140-pixel cells one after another.
    ("BM_CellPageDecode/kind:0", "cell page, 18 JPEG photos 1600x1200 (libjpeg-turbo)"),
    ("BM_CellPageDecode/kind:1", "cell page, 18 WebP photos 1600x1200 (libwebp)"),
    ("BM_CellPageDecode/kind:2", "cell page, 18 AVIF photos 1600x1200 (libheif+dav1d)"),
]

# The Windows program's screens, and two checks of the method that are no screens.
WINDOWS_SCREENS = [("list", "list, 2999 entries"), ("grid", "grid shown from the ViewBuffer"),
                   ("preview_step4", "large preview 1600x1200, step 4"),
                   ("preview_step0.25", "large preview 1600x1200, step 0.25")]
WINDOWS_CHECKS = [("gl_clear", "check: glClear + presentation"),
                  ("present_again", "check: presentation against itself")]

TO_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
# User counters of the native benchmarks, kept as "NAME:COUNTER" beside the times.
NATIVE_COUNTERS = [("BM_ScanBigFolder", "bytes_per_entry", "  the table's storage afterwards, bytes per entry")]


def read_native(path):
    """{benchmark name: median real time in ms} from a Google Benchmark JSON file."""
    try:
        with open(path) as f:
            data = json.load(f)
    except (OSError, ValueError):
        return {}
    figures = {}
    for b in data.get("benchmarks", []):
        if b.get("error_occurred"):
            continue
        name = b.get("run_name") or b.get("name")
        aggregate = b.get("aggregate_name")
        if aggregate not in (None, "median"):
            continue
        ms = b["real_time"] * TO_MS.get(b.get("time_unit", "ns"), 1e-6)
        if aggregate == "median" or name not in figures:
            figures[name] = ms
            for key, counter, _ in NATIVE_COUNTERS:
                if key == name and counter in b:
                    figures["%s:%s" % (name, counter)] = b[counter]
    return figures


def read_windows(path):
    """{figure name: value} from the Windows program's "figure NAME VALUE UNIT" lines."""
    figures = {}
    try:
        with open(path, errors="replace") as f:
            for line in f:
                parts = line.split()
                if len(parts) >= 3 and parts[0] == "figure":
                    try:
                        figures[parts[1]] = float(parts[2])
                    except ValueError:
                        pass
    except OSError:
        pass
    return figures


def verdict(ratio, bound, higher_is_better=False):
    if ratio is None:
        return "not measured"
    ok = ratio >= bound if higher_is_better else ratio <= bound
    return "met" if ok else "MISSED"


def ratio_of(a, b):
    return a / b if a is not None and b else None


def fmt(value, digits=2):
    return "-" if value is None else "%.*f" % (digits, value)


FRAME_PERIOD_MS = 1000.0 / 60.0  # the display's refresh (60 Hz where it reports none, as under Xvfb)


def row(out, label, value, bound, verdict_text):
    out.append("  %-64s %9s %9s  %s" % (label, value, bound, verdict_text))


# The frames measured before and after in one run (scripts/bench.sh step 4b): the commit this tree started
# from against this tree. Lower is better in every row.
BEFORE_AFTER = [
    ("native_BM_ListFrame", "native: list frame, the pointer moving (ms)"),
    ("native_BM_ListFrameScrolled", "native: list frame, scrolled each frame (ms)"),
    ("native_BM_PreviewFrame/step_x100:400/follow:0", "native: large preview, step 4, follow 0 (ms)"),
    ("native_BM_PreviewFrame/step_x100:25/follow:0", "native: large preview, step 0.25, follow 0 (ms)"),
    ("native_BM_PreviewFrame/step_x100:400/follow:3", "native: large preview, step 4, follow 3 (ms)"),
    ("native_BM_PreviewFrame/step_x100:25/follow:3", "native: large preview, step 0.25, follow 3 (ms)"),
]
# The running shell under Wine, two rounds of each side.
BEFORE_AFTER_WINE = [("list_pointer", "Wine: pointer moving over the list of 2999"),
                     ("preview_pointer", "Wine: pointer moving over the large preview, 0.25")]


def before_after_rows(path):
    figures = read_windows(path) if path else {}
    commit = None
    try:
        with open(path) as f:
            for line in f:
                parts = line.split()
                if len(parts) >= 4 and parts[:2] == ["figure", "base_commit"]:
                    commit = parts[3]
    except OSError:
        pass
    if not commit:
        return ["Before and after: not measured (no commit to compare with; see BENCH_BASE)"]
    out = ["Before and after, in this run: %s (the commit this tree started from) against this tree" % commit,
           "  %-58s %10s %10s %8s" % ("figure", "before", "after", "after/b")]
    for key, label in BEFORE_AFTER:
        before, after = figures.get("before_" + key), figures.get("after_" + key)
        out.append("  %-58s %10s %10s %8s" % (label, fmt(before, 3), fmt(after, 3), fmt(ratio_of(after, before))))
    for key, label in BEFORE_AFTER_WINE:
        for round_ in (1, 2):
            got = {}
            for side in ("before", "after"):
                cores = figures.get("%s_r%d_%s_cores" % (side, round_, key))
                fps = figures.get("%s_r%d_%s_fps_shown" % (side, round_, key))
                got[side] = (cores, fps, cores * 1000.0 / fps if cores is not None and fps else None)
            for index, what in ((0, "cores"), (1, "frames/s shown"), (2, "core-ms per frame shown")):
                before, after = got["before"][index], got["after"][index]
                name = "%s, round %d: %s" % (label, round_, what) if index == 0 else "  %s" % what
                out.append("  %-58s %10s %10s %8s" % (name, fmt(before, 3), fmt(after, 3),
                                                      fmt(ratio_of(after, before))))
    return out


def main(argv):
    native = read_native(argv[1]) if len(argv) > 1 else {}
    windows = read_windows(argv[2]) if len(argv) > 2 else {}
    shell = read_windows(argv[3]) if len(argv) > 3 and argv[3] else {}
    build = os.environ.get("BENCH_WINDOWS_BUILD", "the win32 preset's build")
    out = []

    out.append("Native (g++, fake platform; medians of the repetitions)")
    out.append("  %-58s %12s" % ("figure", "ms"))
    for key, label in NATIVE:
        out.append("  %-58s %12s" % (label, fmt(native.get(key), 3)))
        for counted, counter, counter_label in NATIVE_COUNTERS:
            if counted == key:
                out.append("  %-58s %12s" % (counter_label, fmt(native.get("%s:%s" % (key, counter)), 1)))
    # Benchmarks added beside these (primitives, the overlay) are listed under their own names.
    known = set(key for key, _ in NATIVE) | set("%s:%s" % (key, counter) for key, counter, _ in NATIVE_COUNTERS)
    for key in sorted(k for k in native if k not in known):
        out.append("  %-58s %12s" % (key, fmt(native[key], 4)))
    out.append("")

    out.append("Windows under Wine: %s" % build)
    out.append("varnholt_bench.exe: each screen's frames alternate with presentation alone; the loop unpaced")
    out.append("  %-44s %9s %11s %11s %11s" % ("frames", "frames/s", "vs present", "drawing ms", "/ period"))
    for key, label in WINDOWS_SCREENS + WINDOWS_CHECKS:
        draw = windows.get("draw_" + key)
        out.append("  %-44s %9s %11s %11s %11s" % (label, fmt(windows.get("fps_" + key), 2),
                                                  fmt(windows.get("ratio_" + key)), fmt(draw, 2),
                                                  fmt(ratio_of(draw, FRAME_PERIOD_MS))))
    out.append("  %-44s %9s" % ("presentation alone (glDrawPixels + swap)", fmt(windows.get("fps_present_only"), 2)))
    out.append("  %-44s %9s %11s" % ("grid rebuild, %d JPEGs of 1600x1200" % int(windows.get("grid_pictures", 0)),
                                     "elapsed ms", "processor ms"))
    out.append("  %-44s %9s %11s" % ("  the rebuild", fmt(windows.get("grid_rebuild"), 0),
                                     fmt(windows.get("grid_rebuild_cpu"), 0)))
    out.append("  %-44s %9s %11s" % ("  sum of the bare decodes", fmt(windows.get("grid_decode_sum"), 0),
                                     fmt(windows.get("grid_decode_sum_cpu"), 0)))
    out.append("")

    out.append("The running shell (Varnholt.exe; cores busy of every process of its Wine prefix; the X server apart)")
    out.append("  %-44s %9s %11s %11s" % ("processor use", "cores", "X server", "frames/s"))
    for key, label in (("idle", "idle, the list on the screen, no input"),
                       ("list_pointer", "pointer moving over a list of 2999"),
                       ("list_pointer_present", "  presentation alone at that frame rate"),
                       ("preview_pointer", "pointer moving over the large preview, 0.25"),
                       ("preview_pointer_present", "  presentation alone at that frame rate")):
        out.append("  %-44s %9s %11s %11s" % (label, fmt(shell.get(key + "_cores"), 3),
                                              fmt(shell.get(key + "_cores_xserver"), 3),
                                              fmt(shell.get(key + "_fps_shown"), 1)))
    out.append("  %-44s %9s %11s %11s" % ("key typed into Notepad beside it", "median s", "max s", "lost"))
    for key, label in (("idle", "shell idle"), ("grid_fill", "while it fills a page of 18 JPEGs"),
                       ("bracketr_pause", "during the pause after the BRACKETR label")):
        out.append("  %-44s %9s %11s %11s" % (label, fmt(shell.get("key_%s_median" % key), 3),
                                              fmt(shell.get("key_%s_max" % key), 3),
                                              fmt(shell.get("key_%s_timeouts" % key), 0)))
    out.append("  %-44s %9s" % ("cold grid page of the same 18 JPEGs", "s"))
    rebuild = windows.get("grid_rebuild")
    out.append("  %-44s %9s" % ("  Varnholt (the grid rebuild above)", fmt(rebuild / 1000.0 if rebuild else None, 3)))
    for peer in ("qimgv", "nsxiv", "feh"):
        out.append("  %-44s %9s" % ("  %s, empty cache, from its start" % peer, fmt(shell.get("peer_%s_page" % peer), 3)))
    out.append("  %-44s %9s %11s" % ("grid page of 18 DNG from T (bench/raw_bench.py)", "s", "frames"))
    for key, label in (("raw_t_after_list", "  Varnholt, decoded ahead on the list"),
                       ("raw_t_first_frame", "  Varnholt, cold (T at the first frame)")):
        ms = shell.get(key)
        out.append("  %-44s %9s %11s" % (label, fmt(ms / 1000.0 if ms else None, 3), fmt(shell.get(key + "_frames"), 0)))
    out.append("  %-44s %9s" % ("  qimgv (kimageformat-plugins), empty cache", fmt(shell.get("peer_qimgv_raw_page"), 3)))
    out.append("")

    out.append("Targets")
    row(out, "target", "figure", "bound", "verdict")
    idle = shell.get("idle_cores")
    row(out, "idle shell, cores busy (its prefix, no input; peers 0.000-0.004)", fmt(idle, 3), "<= 0.02",
        verdict(idle, 0.02))
    for key, label in (("preview_pointer", "large preview at 0.25"), ("list_pointer", "list of 2999")):
        r = ratio_of(shell.get(key + "_cores"), shell.get(key + "_present_cores"))
        row(out, "pointer moving, %s: cores / presentation alone" % label, fmt(r), "<= 1.20", verdict(r, 1.2))
    for key, label in (("list", "list of 2999"), ("preview_step0.25", "large preview, step 0.25")):
        r = ratio_of(windows.get("draw_" + key), FRAME_PERIOD_MS)
        row(out, "drawing time / frame period (16.7 ms), %s" % label, fmt(r), "<= 0.25", verdict(r, 0.25))
    idle_max = shell.get("key_idle_max")
    for key, label in (("grid_fill", "while a page fills"), ("bracketr_pause", "during the BRACKETR pause")):
        late = shell.get("key_%s_max" % key)
        bound = idle_max + 0.1 if idle_max is not None else None
        lost = shell.get("key_%s_timeouts" % key)
        text = verdict(late, bound) if bound is not None and late is not None else "not measured"
        if lost:
            text = "MISSED (%d keys never showed)" % int(lost)
        row(out, "key into Notepad %s, worst (s)" % label, fmt(late, 3),
            "<= %s" % fmt(bound, 3) if bound is not None else "-", text)
    r = ratio_of(rebuild / 1000.0 if rebuild else None, shell.get("peer_qimgv_page"))
    row(out, "cold grid page of 18 JPEGs, Varnholt / qimgv", fmt(r), "<= 1.00", verdict(r, 1.0))
    frames = shell.get("raw_t_after_list_frames")
    row(out, "page of 18 DNG decoded ahead: frames from T (pause + 2)", fmt(frames, 0), "<= 2", verdict(frames, 2))
    cold = shell.get("raw_t_first_frame")
    r = ratio_of(cold / 1000.0 if cold else None, shell.get("peer_qimgv_raw_page"))
    row(out, "cold page of 18 DNG, Varnholt / qimgv", fmt(r), "<= 1.00", verdict(r, 1.0))
    row(out, "fresh clone make test, no 32-bit kernel support (min)", "-", "<= 8", "not run by make bench: "
        "see docs/PERFORMANCE.md")
    r = ratio_of(native.get("BM_ListFrameScrolled"), native.get("BM_PlainCopyOfFrameBytes"))
    row(out, "native: list frame drawing the list / plain copy", fmt(r), "<= 2.00", verdict(r, 2.0))
    r = ratio_of(native.get("BM_ListFrameBigFolder"), native.get("BM_ListFrameScrolled"))
    row(out, "native: list frame, 100,000 entries / 2999 entries", fmt(r), "<= 1.10", verdict(r, 1.1))
    for follow in (0, 3):
        r = ratio_of(native.get("BM_PreviewFrame/step_x100:25/follow:%d" % follow),
                     native.get("BM_PreviewFrame/step_x100:400/follow:%d" % follow))
        row(out, "native: preview step 0.25 / step 4, follow %d" % follow, fmt(r), "<= 1.50", verdict(r, 1.5))
    r = ratio_of(windows.get("grid_rebuild_cpu"), windows.get("grid_decode_sum_cpu"))
    row(out, "Wine: grid rebuild / sum of decodes (processor time)", fmt(r), "<= 1.10", verdict(r, 1.1))
    r = ratio_of(windows.get("grid_rebuild"), windows.get("grid_decode_sum"))
    row(out, "Wine: grid rebuild / sum of decodes (elapsed, for reference)", fmt(r), "", "")
    r = ratio_of(native.get("BM_GridRebuild"), native.get("BM_GridDecodeSum"))
    row(out, "native: grid rebuild / sum of decodes", fmt(r), "<= 1.10", verdict(r, 1.1))
    if windows.get("grid_decode_failures"):
        out.append("  note: %d Windows decodes failed; the grid figures are not comparable" %
                   int(windows["grid_decode_failures"]))
    out.append("")
    out.extend(grid_fill_rows(windows, fmt, verdict))
    out.append("")
    out.extend(jpeg_rows(windows, shell, fmt, verdict))
    out.append("")
    out.extend(colour_rows(windows, fmt, verdict))
    out.append("")
    out.extend(before_after_rows(argv[4] if len(argv) > 4 else ""))
    print("\n".join(out))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
