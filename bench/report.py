"""Prints the benchmark table: the native Google Benchmark figures (JSON) and the Windows program's figure
lines, each target as a ratio of two figures measured in the same run.

Under Wine the frame-rate target is judged from its parts: the median presentation frame against the same
plus the median time of our drawing alone (its GL work finished with glFinish). The direct ratio of the
two frame series ("vs present") is printed beside it, with the presentation measured against itself as
the method's noise floor: on a shared machine that runs 32-bit Wine through an emulator, a series of a
few dozen frames of ~0.4 s each moves by more than the 10 % the target allows.

    python3 bench/report.py NATIVE.json WINDOWS.txt

Either file may be missing or empty (that side did not run); its rows then say so.
"""
import json
import sys

# The native figures: Google Benchmark names -> short names. Medians of the repetitions, in milliseconds.
NATIVE = [
    ("BM_ListFrame", "list frame, 960x540, 2999 entries"),
    ("BM_PlainCopyOfFrameBytes", "plain copy of a frame's moved bytes (5 x 2,073,600)"),
    ("BM_PreviewFrame/step_x100:400/follow:0", "large preview 4000x3000, step 4, follow 0"),
    ("BM_PreviewFrame/step_x100:100/follow:0", "large preview 4000x3000, step 1, follow 0"),
    ("BM_PreviewFrame/step_x100:25/follow:0", "large preview 4000x3000, step 0.25, follow 0"),
    ("BM_PreviewFrame/step_x100:400/follow:3", "large preview 4000x3000, step 4, follow 3"),
    ("BM_PreviewFrame/step_x100:100/follow:3", "large preview 4000x3000, step 1, follow 3"),
    ("BM_PreviewFrame/step_x100:25/follow:3", "large preview 4000x3000, step 0.25, follow 3"),
    ("BM_GridRebuild", "grid rebuild, 18 BMPs of 1600x1200, cell 140"),
    ("BM_GridDecodeSum", "sum of the 18 bare decodes (fake decoder)"),
]

# The Windows program's screens, and two checks of the method that are no screens.
WINDOWS_SCREENS = [("list", "list, 2999 entries"), ("grid", "grid shown from the ViewBuffer"),
                   ("preview_step4", "large preview 1600x1200, step 4"),
                   ("preview_step0.25", "large preview 1600x1200, step 0.25")]
WINDOWS_CHECKS = [("gl_clear", "check: glClear + presentation"),
                  ("present_again", "check: presentation against itself")]

TO_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}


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


def main(argv):
    native = read_native(argv[1]) if len(argv) > 1 else {}
    windows = read_windows(argv[2]) if len(argv) > 2 else {}
    out = []

    out.append("Native (g++, fake platform; medians of the repetitions)")
    out.append("  %-58s %12s" % ("figure", "ms"))
    for key, label in NATIVE:
        out.append("  %-58s %12s" % (label, fmt(native.get(key), 3)))
    # Benchmarks added beside these (primitives, the overlay) are listed under their own names.
    known = set(key for key, _ in NATIVE)
    for key in sorted(k for k in native if k not in known):
        out.append("  %-58s %12s" % (key, fmt(native[key], 4)))
    out.append("")

    out.append("Windows under Wine (varnholt_bench.exe: each screen's frames alternate with presentation alone)")
    out.append("  %-44s %9s %11s %11s %11s" % ("frames", "frames/s", "vs present", "drawing ms", "share"))
    for key, label in WINDOWS_SCREENS + WINDOWS_CHECKS:
        draw = windows.get("draw_" + key)
        share = None
        parts = windows.get("ratio_parts_" + key)
        if parts:
            share = 1.0 - parts
        out.append("  %-44s %9s %11s %11s %11s" % (label, fmt(windows.get("fps_" + key), 2),
                                                  fmt(windows.get("ratio_" + key)), fmt(draw, 2),
                                                  "-" if share is None else "%.1f%%" % (100 * share)))
    out.append("  %-44s %9s" % ("presentation alone (glDrawPixels + swap)", fmt(windows.get("fps_present_only"), 2)))
    out.append("  %-44s %9s %11s" % ("grid rebuild, %d JPEGs of 1600x1200" % int(windows.get("grid_pictures", 0)),
                                     "elapsed ms", "processor ms"))
    out.append("  %-44s %9s %11s" % ("  the rebuild", fmt(windows.get("grid_rebuild"), 0),
                                     fmt(windows.get("grid_rebuild_cpu"), 0)))
    out.append("  %-44s %9s %11s" % ("  sum of the bare decodes", fmt(windows.get("grid_decode_sum"), 0),
                                     fmt(windows.get("grid_decode_sum_cpu"), 0)))
    out.append("")

    out.append("Targets (each a ratio of two figures from this run)")
    out.append("  %-58s %8s %8s  %s" % ("target", "ratio", "bound", "verdict"))
    for key, label in WINDOWS_SCREENS:
        r = windows.get("ratio_parts_" + key)
        out.append("  %-58s %8s %8s  %s" % ("Wine: %s frame rate / presentation rate" % key, fmt(r), ">= 0.90",
                                           verdict(r, 0.9, higher_is_better=True)))
    r = ratio_of(native.get("BM_ListFrame"), native.get("BM_PlainCopyOfFrameBytes"))
    out.append("  %-58s %8s %8s  %s" % ("native: list frame / plain copy", fmt(r), "<= 2.00", verdict(r, 2.0)))
    for follow in (0, 3):
        r = ratio_of(native.get("BM_PreviewFrame/step_x100:25/follow:%d" % follow),
                     native.get("BM_PreviewFrame/step_x100:400/follow:%d" % follow))
        out.append("  %-58s %8s %8s  %s" % ("native: preview step 0.25 / step 4, follow %d" % follow, fmt(r),
                                           "<= 1.50", verdict(r, 1.5)))
    r = ratio_of(windows.get("grid_rebuild_cpu"), windows.get("grid_decode_sum_cpu"))
    out.append("  %-58s %8s %8s  %s" % ("Wine: grid rebuild / sum of decodes (processor time)", fmt(r), "<= 1.10",
                                       verdict(r, 1.1)))
    r = ratio_of(windows.get("grid_rebuild"), windows.get("grid_decode_sum"))
    out.append("  %-58s %8s %8s  %s" % ("Wine: grid rebuild / sum of decodes (elapsed, for reference)", fmt(r),
                                       "", ""))
    r = ratio_of(native.get("BM_GridRebuild"), native.get("BM_GridDecodeSum"))
    out.append("  %-58s %8s %8s  %s" % ("native: grid rebuild / sum of decodes", fmt(r), "<= 1.10", verdict(r, 1.1)))
    if windows.get("grid_decode_failures"):
        out.append("  note: %d Windows decodes failed; the grid figures are not comparable" %
                   int(windows["grid_decode_failures"]))
    print("\n".join(out))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
