#!/usr/bin/env python3
"""The release's source archive: the programs' source at this version and Debian's source packages of the
libraries whose licence asks that their source be offered with the programs (LGPL, CDDL).

    python3 scripts/source_archive.py OUT_FOLDER      prints the archive's path

The archive is OUT_FOLDER/varnholt-<VERSION>-source.zip. Everything in it lies in varnholt-<VERSION>/:
  - the checkout's committed files (git archive of HEAD), as they are at that commit;
  - debian-sources/<name>/: for every library of scripts/windows-libraries.txt marked `source`, the files of
    Debian's source package of the revision its build used (the .dsc, the .orig tarball and the .debian
    tarball, as `apt-get source` fetched them; scripts/debian-source.sh keeps them beside the unpacked source,
    and fetches them again where an older build did not keep them).
The same commit gives the same bytes, wherever the checkout lies: members in name order, each with one time
(SOURCE_DATE_EPOCH, else the commit's time, as the programs' archive) and fixed attributes.
"""
import io
import os
import subprocess
import sys
import tarfile
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)
import dist     # noqa: E402
import notices  # noqa: E402

# Already compressed: stored as they are.
COMPRESSED = (".gz", ".xz", ".bz2", ".zst", ".zip")


def committed_files(root=ROOT):
    """[(path, bytes, executable)] of the files of HEAD, from git's own archive of it."""
    tar = subprocess.run(["git", "-C", root, "archive", "--format=tar", "HEAD"], check=True,
                         capture_output=True).stdout
    found = []
    with tarfile.open(fileobj=io.BytesIO(tar)) as archive:
        for member in archive.getmembers():
            if member.isfile():
                found.append((member.name, archive.extractfile(member).read(), bool(member.mode & 0o100)))
            elif member.issym():
                found.append((member.name, member.linkname.encode("utf-8"), False))
    return found


def debian_source_files(name, version, revision):
    """[(file name, path)] of Debian's source package of name at revision, in name order."""
    command = 'source "%s/debian-source.sh" && debian_source_files "$0" "$1" "$2"' % HERE
    folder = subprocess.run(["bash", "-c", command, name, version, revision], check=True, capture_output=True,
                            text=True).stdout.strip()
    names = sorted(n for n in os.listdir(folder) if os.path.isfile(os.path.join(folder, n)))
    if not any(n.endswith(".dsc") for n in names):
        raise FileNotFoundError("no .dsc of %s in %s" % (name, folder))
    return [(n, os.path.join(folder, n)) for n in names]


def members(version):
    """[(name, bytes, executable)] in the archive's order."""
    top = "varnholt-%s/" % version
    found = [(top + path, data, executable) for path, data, executable in committed_files()]
    for name, library_version, script in notices.source_libraries():
        revision = notices.debian_revision(notices.library_prefix(script, "i686"))
        for file, path in debian_source_files(name, library_version, revision):
            with open(path, "rb") as f:
                found.append((notices.source_folder(version, name) + file, f.read(), False))
    return sorted(found)


def write_archive(path, files, epoch):
    stamp = max(dist.time.gmtime(epoch)[:6], (1980, 1, 1, 0, 0, 0))
    temporary = path + ".part"
    with zipfile.ZipFile(temporary, "w") as archive:
        for name, data, executable in files:
            info = zipfile.ZipInfo(name, date_time=stamp)
            info.create_system = 3   # Unix: the permissions below are the only ones written
            info.external_attr = (0o100755 if executable else 0o100644) << 16
            compress = zipfile.ZIP_STORED if name.endswith(COMPRESSED) else zipfile.ZIP_DEFLATED
            info.compress_type = compress
            archive.writestr(info, data, compress_type=compress, compresslevel=9 if compress else None)
    os.replace(temporary, path)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: source_archive.py OUT_FOLDER")
    out_folder = sys.argv[1]
    version = dist.read_version()
    os.makedirs(out_folder, exist_ok=True)
    path = os.path.join(out_folder, notices.source_archive_name(version))
    write_archive(path, members(version), dist.source_date())
    print(path)


if __name__ == "__main__":
    main()
