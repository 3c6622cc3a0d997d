#!/usr/bin/env python3
"""Makes the camera RAW fixtures of the codec tests with scripts/make_dng.py (the DNG files cameras write: a JPEG
preview in IFD0 and the raw mosaic in a SubIFD, or the mosaic alone) and writes them, byte for byte, into one
C++ header, so that the native tests and the Windows-side tests under Wine decode the same files.

    make_raw_fixtures.py OUT_HEADER

The sensor is 128 x 96 and the preview 64 x 48, so the preview and the half-size decode give the same size
and the status bar's size (the sensor's) differs from both. The preview's quadrants have the colours of
codec_fixture_checks.h.

Beside them, the same preview tagged Display P3 (the profile written by Little CMS, as tests/support/
test_profiles.h writes it) in a DNG of its own, and the preview JPEG alone: the colour tests compare the two."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
import make_dng  # noqa: E402
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from little_cms import display_p3_profile  # noqa: E402

SENSOR = (128, 96)
PREVIEW = (64, 48)


def byte_array(name, data):
    return f"inline constexpr uint8_t {name}[] = {{{','.join(str(b) for b in data)}}};"


def main():
    jpeg = make_dng.preview_jpeg(*PREVIEW)
    preview = (PREVIEW[0], PREVIEW[1], jpeg)
    plain = make_dng.dng(SENSOR, preview)
    # name, bytes, orientation, has a usable preview
    fixtures = [
        ("preview.dng", plain, 1, True),
        ("preview_turned.dng", make_dng.dng(SENSOR, preview, orientation=6), 6, True),
        ("preview_mirrored.dng", make_dng.dng(SENSOR, preview, orientation=2), 2, True),
        ("no_preview.dng", make_dng.dng(SENSOR), 1, False),
        ("no_preview_turned.dng", make_dng.dng(SENSOR, orientation=8), 8, False),
        # The preview's offset lies past the end of the file: the sensor data still decodes.
        ("lying_preview.dng", make_dng.dng(SENSOR, preview, preview_at=len(plain) + 4096), 1, False),
    ]
    # A raw image claiming 40000 x 30000 samples, with the samples of 128 x 96 behind it.
    huge = make_dng.dng(SENSOR, claimed_sensor=(40000, 30000))

    lines = ["// Made by tests/pictures/make_raw_fixtures.py when the build is configured; not edited by hand.",
             "#pragma once", "#include <cstddef>", "#include <cstdint>", "",
             "struct RawFixture {", "  const char* name;", "  const uint8_t* bytes;", "  size_t size;",
             "  int32_t orientation;  // IFD0's orientation tag", "  bool preview;         // a usable JPEG preview",
             "};", "",
             f"constexpr int32_t RawSensorWidth = {SENSOR[0]}, RawSensorHeight = {SENSOR[1]};",
             f"constexpr int32_t RawPreviewWidth = {PREVIEW[0]}, RawPreviewHeight = {PREVIEW[1]};", ""]
    for i, (name, data, orientation, has_preview) in enumerate(fixtures):
        lines.append(f"inline constexpr uint8_t RawFixtureBytes{i}[] = {{{','.join(str(b) for b in data)}}};")
    lines.append(f"inline constexpr uint8_t RawHugeSensorBytes[] = {{{','.join(str(b) for b in huge)}}};")
    tagged = (PREVIEW[0], PREVIEW[1], make_dng.with_icc_profile(jpeg, display_p3_profile()))
    lines.append("// preview.dng's preview JPEG as a file of its own, and preview.dng with it tagged Display P3.")
    lines.append(byte_array("RawPreviewJpegBytes", jpeg))
    lines.append(byte_array("RawDisplayP3Bytes", make_dng.dng(SENSOR, tagged)))
    lines.append("inline constexpr RawFixture RawFixtures[] = {")
    for i, (name, data, orientation, has_preview) in enumerate(fixtures):
        lines.append(f'    {{"{name}", RawFixtureBytes{i}, sizeof RawFixtureBytes{i}, {orientation}, '
                     f'{"true" if has_preview else "false"}}},')
    lines.append("};")
    out_header = sys.argv[1]
    os.makedirs(os.path.dirname(out_header) or ".", exist_ok=True)
    with open(out_header + ".tmp", "w") as f:
        f.write("\n".join(lines) + "\n")
    os.replace(out_header + ".tmp", out_header)


if __name__ == "__main__":
    main()
