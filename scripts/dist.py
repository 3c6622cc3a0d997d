#!/usr/bin/env python3
"""The release archive: the two programs of a build folder, the guide, the licence and the notices in one zip.

    python3 scripts/dist.py BUILD_FOLDER OUT_FOLDER      prints the archive's path

The archive is OUT_FOLDER/varnholt-<VERSION>-win32.zip for an i686 build (the shipped one) and
...-win64.zip for an x86_64 build (the same recipe, for the tests under 64-bit Wine). It holds, in this
order: Varnholt.exe, kelvo.exe, README.txt (scripts/guide.py), LICENSE.txt (LICENSE) and
THIRD-PARTY-NOTICES.txt (scripts/notices.py). The text files have CRLF line ends.

The same sources give the same bytes: the members are in a fixed order with fixed attributes, and every
member carries one time, SOURCE_DATE_EPOCH when it is set, else the time of the checkout's last commit
(a folder that is not a git checkout needs SOURCE_DATE_EPOCH).
"""
import os
import struct
import subprocess
import sys
import time
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)
import guide    # noqa: E402
import notices  # noqa: E402

PROGRAMS = ("Varnholt.exe", "kelvo.exe")
# PE machine field: the build's processor, its name in the toolchain and in the archive's name.
MACHINES = {0x014C: ("i686", "win32"), 0x8664: ("x86_64", "win64")}


def read_version():
    with open(os.path.join(ROOT, "VERSION"), encoding="ascii") as f:
        return f.read().strip()


def pe_machine(path):
    with open(path, "rb") as f:
        head = f.read(4096)
    if head[:2] != b"MZ":
        raise ValueError("%s is not a Windows program" % path)
    pe = struct.unpack_from("<I", head, 0x3C)[0]
    if head[pe:pe + 4] != b"PE\0\0":
        raise ValueError("%s has no PE header" % path)
    return struct.unpack_from("<H", head, pe + 4)[0]


def build_arch(build_folder):
    """(toolchain arch, archive suffix) of the build's programs, which must agree."""
    machines = {pe_machine(os.path.join(build_folder, program)) for program in PROGRAMS}
    if len(machines) != 1 or next(iter(machines)) not in MACHINES:
        raise ValueError("the programs in %s are not one build for i686 or x86_64" % build_folder)
    return MACHINES[machines.pop()]


def archive_name(version, suffix):
    return "varnholt-%s-%s.zip" % (version, suffix)


def source_date():
    if os.environ.get("SOURCE_DATE_EPOCH"):
        return int(os.environ["SOURCE_DATE_EPOCH"])
    result = subprocess.run(["git", "-C", ROOT, "log", "-1", "--format=%ct"], capture_output=True, text=True)
    if result.returncode != 0 or not result.stdout.strip():
        raise RuntimeError("no commit to date the archive by: set SOURCE_DATE_EPOCH")
    return int(result.stdout.strip())


def crlf(data):
    return data.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")


def members(build_folder, arch, version):
    """[(name, bytes)] in the archive's order."""
    found = []
    for program in PROGRAMS:
        with open(os.path.join(build_folder, program), "rb") as f:
            found.append((program, f.read()))
    with open(os.path.join(ROOT, "README.md"), encoding="utf-8") as f:
        found.append(("README.txt", guide.render(f.read(), version).encode("utf-8")))
    with open(os.path.join(ROOT, "LICENSE"), "rb") as f:
        found.append(("LICENSE.txt", crlf(f.read())))
    found.append(("THIRD-PARTY-NOTICES.txt", notices.render(arch, version).encode("utf-8")))
    return found


def write_archive(path, files, epoch):
    # A zip stores local time to two seconds, from 1980 on; the epoch's UTC fields are written as they are.
    stamp = max(time.gmtime(epoch)[:6], (1980, 1, 1, 0, 0, 0))
    temporary = path + ".part"
    with zipfile.ZipFile(temporary, "w") as archive:
        for name, data in files:
            info = zipfile.ZipInfo(name, date_time=stamp)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 0            # made on "MS-DOS": no Unix permissions to vary
            info.external_attr = 0x20         # the archive attribute, as Windows writes it
            archive.writestr(info, data, compress_type=zipfile.ZIP_DEFLATED, compresslevel=9)
    os.replace(temporary, path)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: dist.py BUILD_FOLDER OUT_FOLDER")
    build_folder, out_folder = sys.argv[1], sys.argv[2]
    version = read_version()
    arch, suffix = build_arch(build_folder)
    os.makedirs(out_folder, exist_ok=True)
    path = os.path.join(out_folder, archive_name(version, suffix))
    write_archive(path, members(build_folder, arch, version), source_date())
    print(path)


if __name__ == "__main__":
    main()
