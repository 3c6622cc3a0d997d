"""The rows of the colour figures (bench/win32/colour_pages.cpp) for the benchmark table: 18 photos of
4000 x 3000 tagged Display P3, with their profile ignored (before: no colour management) and applied (after),
measured alternately in the same run, against the targets: the page within 5 %, the large preview within 10 %."""

BOUNDS = (("page", "cold page, 18 P3 photos of 4000x3000", 1.05),
          ("preview", "large preview of one, from the click", 1.10))


def colour_rows(windows, fmt, verdict):
    if windows.get("colour_page_p3_after") is None:
        return ["  Colour profiles: no figures (see the Windows program's output)"]
    rows = ["Colour profiles: P3 photos with the profile ignored (before) and applied (after), one run",
            "  %-58s %9s %9s %9s %9s  %s" % ("figure, s", "before", "after", "after/b", "bound", "verdict")]
    for key, label, bound in BOUNDS:
        before, after = windows.get("colour_%s_p3_before" % key), windows.get("colour_%s_p3_after" % key)
        ratio = after / before if before and after is not None else None
        rows.append("  %-58s %9s %9s %9s %9s  %s" % (label, fmt(before / 1000.0 if before else None, 3),
                                                    fmt(after / 1000.0 if after is not None else None, 3),
                                                    fmt(ratio), "<= %.2f" % bound, verdict(ratio, bound)))
    return rows
