"""The rows of the JPEG-path figures (bench/win32/jpeg_paths.cpp) for the benchmark table: each figure through
the platform's picture loader (before) and through libjpeg-turbo (after), measured alternately in the same run,
beside qimgv's cold page of the same pictures (bench/peers_bench.py, from its start), and the worker counts."""

PREVIEW_BOUND_S = 0.35


def jpeg_rows(windows, shell, fmt, verdict):
    def get(name):
        return windows.get(name)

    if get("jpeg_page_1600_turbo") is None:
        return ["  JPEG paths: no figures (see the Windows program's output)"]
    rows = ["JPEGs before (platform loader) and after (libjpeg-turbo), one run; pages after the page turn's pause",
            "  %-58s %9s %9s %9s" % ("figure, s", "before", "after", "qimgv")]

    def seconds(name):
        value = get(name)
        return value / 1000.0 if value is not None else None

    pages = (("1600", "cold page, 18 JPEGs of 1600x1200", "peer_qimgv_page"),
             ("4000", "cold page, 18 JPEGs of 4000x3000", "peer_qimgv_4000_page"))
    for size, label, peer in pages:
        rows.append("  %-58s %9s %9s %9s" % (label, fmt(seconds("jpeg_page_%s_platform" % size), 3),
                                             fmt(seconds("jpeg_page_%s_turbo" % size), 3), fmt(shell.get(peer), 3)))
    for key, label in (("large", "large preview of a 4000x3000 photo, from the click"),
                       ("small", "small preview of it, from the click on its row")):
        rows.append("  %-58s %9s %9s" % (label, fmt(seconds("jpeg_%s_preview_platform" % key), 3),
                                         fmt(seconds("jpeg_%s_preview_turbo" % key), 3)))
    most = get("jpeg_workers_most")
    rows.append("  %-58s %9s %9s" % ("decode workers (libjpeg-turbo), cold page in s", "1600x1200", "4000x3000"))
    for key, label in (("4", "4"), ("6", "6"), ("most", "%d (all logical processors but one)" % int(most or 0))):
        rows.append("  %-58s %9s %9s" % ("  " + label, fmt(seconds("jpeg_workers_%s_1600" % key), 3),
                                         fmt(seconds("jpeg_workers_%s_4000" % key), 3)))
    rows.append("  %-58s %9s %9s  %s" % ("target", "figure", "bound", "verdict"))
    for size, bound, peer in (("1600", 0.75, "peer_qimgv_page"), ("4000", 1.0, "peer_qimgv_4000_page")):
        for side, when in (("platform", "before"), ("turbo", "after")):
            page, qimgv = seconds("jpeg_page_%s_%s" % (size, side)), shell.get(peer)
            ratio = page / qimgv if page is not None and qimgv else None
            rows.append("  %-58s %9s %9s  %s" % ("cold page %s / qimgv, %s" % ("1600x1200" if size == "1600" else
                                                                              "4000x3000", when),
                                                 fmt(ratio), "<= %.2f" % bound,
                                                 verdict(ratio, bound) if side == "turbo" else "(before)"))
    for key, label in (("large", "large preview 4000x3000 from the click, s"), ("small", "small preview 4000x3000 from the click, s")):
        for side, when in (("platform", "before"), ("turbo", "after")):
            value = seconds("jpeg_%s_preview_%s" % (key, side))
            rows.append("  %-58s %9s %9s  %s" % ("%s, %s" % (label, when), fmt(value, 3), "<= %.2f" % PREVIEW_BOUND_S,
                                                 verdict(value, PREVIEW_BOUND_S) if side == "turbo" else "(before)"))
    return rows
