"""The rows of the grid-fill figures (bench/win32/grid_fill.cpp) for the benchmark table: the page filled
by the decode workers beside the sequential rebuild it replaced, both measured in the same run, and the
memory over a page of 18 pictures of 6000 x 4000 against what a 2 GB address space allows."""

FRAME_MS = 1000.0 / 60  # one refresh at 60 Hz, the rate the paced loop holds to when the display reports none
PAUSE_MS = 150.0        # the page turn's own pause; the figures below start after it
ADDRESS_SPACE_MB = 2048.0


def grid_fill_rows(windows, fmt, verdict):
    def get(name):
        return windows.get(name)

    rows = []
    if get("grid_page_cold") is None:
        return ["  grid fill: no figures (see the Windows program's output)"]
    rows.append("Grid pages, 18 JPEGs of 1600x1200 (%d decode workers; ms after the page turn's pause)"
                % int(get("grid_workers") or 0))
    for label, key in (("sequential rebuild (before)", "grid_page_sequential"),
                       ("cold page, to the last cell drawn", "grid_page_cold"),
                       ("a page shown before ([ back)", "grid_page_shown_before"),
                       ("] after the page was decoded ahead", "grid_page_after_ahead")):
        rows.append("  %-58s %12s" % (label, fmt(get(key), 1)))
    cold, before = get("grid_page_cold"), get("grid_page_sequential")
    if cold and before:
        rows.append("  %-58s %12s" % ("sequential / cold page", fmt(before / cold, 2)))
    bound = FRAME_MS + 10.0
    for label, key in (("shown before: within one frame + 10 ms", "grid_page_shown_before"),
                       ("after decode-ahead: within one frame + 10 ms", "grid_page_after_ahead")):
        value = get(key)
        ratio = value / bound if value is not None else None
        rows.append("  %-58s %8s %8s  %s" % (label, fmt(ratio), "<= 1.00", verdict(ratio, 1.0)))
    if get("large_peak_address_workers") is not None:
        rows.append("  18 pictures of 6000x4000: sequential %s ms, workers %s ms" %
                    (fmt(get("large_page_sequential"), 0), fmt(get("large_page_workers"), 0)))
        rows.append("  %-58s %12s %12s" % ("peak memory, MB", "sequential", "workers"))
        rows.append("  %-58s %12s %12s" % ("  committed (GetProcessMemoryInfo)", fmt(get("large_peak_committed_sequential"), 0),
                                           fmt(get("large_peak_committed_workers"), 0)))
        rows.append("  %-58s %12s %12s" % ("  address space in use", fmt(get("large_peak_address_sequential"), 0),
                                           fmt(get("large_peak_address_workers"), 0)))
        ratio = get("large_peak_address_workers") / (ADDRESS_SPACE_MB * 0.75)
        rows.append("  %-58s %8s %8s  %s" % ("address space used / three quarters of 2 GB", fmt(ratio), "<= 1.00",
                                             verdict(ratio, 1.0)))
    return rows
