#!/usr/bin/env python3
"""THIRD-PARTY-NOTICES.txt of the release: the licence texts of everything linked into the programs.

    python3 scripts/notices.py ARCH VERSION > THIRD-PARTY-NOTICES.txt      (ARCH: i686 or x86_64)

Two kinds of code are linked in, both statically:
  - the libraries of scripts/windows-libraries.txt, each built from its Debian source package by its script,
    whose folder (`SCRIPT --prefix ARCH`) keeps the source package's licence texts in licenses/: every file
    there is copied in whole, in name order;
  - the compiler's runtime: the mingw-w64 runtime (start-up code, the C runtime glue, winpthreads) and GCC's
    (libgcc, libstdc++). Their licence texts are the Debian copyright files of the toolchain packages that
    hold the linked archives.
A library marked `source` in the list is offered in source form: its notice says where in the release's source
archive (scripts/source_archive.py) Debian's source package of it lies, and the notices end with what
relinking the programs with a changed library takes.
The text is UTF-8 with a byte-order mark and CRLF line ends, as Notepad reads it.
"""
import os
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LIBRARIES = os.path.join(ROOT, "scripts", "windows-libraries.txt")
RULE = "=" * 100

# The compiler's runtime: an archive that every program links, and what the notice calls it.
RUNTIME = [("libwinpthread.a", "the mingw-w64 runtime (start-up code, C runtime glue, winpthreads)"),
           ("libstdc++.a", "the GCC runtime (libgcc, libstdc++; under the GCC Runtime Library Exception)")]


def library_lines(path=LIBRARIES):
    """[(name, version, script, offered in source)] from the list, in its order."""
    found = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, start=1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            words = line.split()
            if len(words) not in (3, 4) or (len(words) == 4 and words[3] != "source"):
                raise ValueError("%s:%d: expected '<name> <version> <script> [source]'" % (path, number))
            found.append((words[0], words[1], words[2], len(words) == 4))
    return found


def libraries(path=LIBRARIES):
    """[(name, version, script)] from the list, in its order."""
    return [(name, version, script) for name, version, script, _ in library_lines(path)]


def source_libraries(path=LIBRARIES):
    """[(name, version, script)] of the libraries whose source the release offers."""
    return [(name, version, script) for name, version, script, source in library_lines(path) if source]


def source_archive_name(version):
    return "varnholt-%s-source.zip" % version


def source_folder(version, name):
    """Where in the source archive Debian's source package of library name lies."""
    return "varnholt-%s/debian-sources/%s/" % (version, name)


def library_prefix(script, arch):
    result = subprocess.run(["bash", os.path.join(ROOT, script), "--prefix", arch], check=True,
                            capture_output=True, text=True)
    return result.stdout.strip()


def licence_files(prefix):
    """The licence texts kept with a built library: [(file name, path)], in name order."""
    folder = os.path.join(prefix, "licenses")
    names = sorted(os.listdir(folder)) if os.path.isdir(folder) else []
    files = [(name, os.path.join(folder, name)) for name in names if os.path.isfile(os.path.join(folder, name))]
    if not files:
        raise FileNotFoundError("no licence texts in %s (build the library again: make deps)" % folder)
    return files


def debian_revision(prefix):
    with open(os.path.join(prefix, ".complete"), encoding="utf-8") as f:
        return f.read().strip()


def runtime_package(archive, arch):
    """(package, version, copyright file) of the toolchain package holding a runtime archive."""
    compiler = "%s-w64-mingw32-g++-posix" % arch
    path = subprocess.run([compiler, "-print-file-name=" + archive], check=True, capture_output=True,
                          text=True).stdout.strip()
    owner = subprocess.run(["dpkg", "-S", os.path.realpath(path)], check=True, capture_output=True, text=True)
    package = owner.stdout.split(":")[0].strip()
    version = subprocess.run(["dpkg-query", "-W", "-f=${Version}", package], check=True, capture_output=True,
                             text=True).stdout.strip()
    return package, version, os.path.join("/usr/share/doc", package, "copyright")


def read_text(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read().replace("\r\n", "\n").rstrip("\n")


def source_offer(version, name, revision):
    return ("Source: Debian's source package %s %s (its .dsc, .orig and .debian files, as `apt-get source` "
            "fetches them) is in %s, the release's source archive, in the folder %s" %
            (name, revision, source_archive_name(version), source_folder(version, name)))


def patches_of(name):
    """The project's own changes to library name's source, as the source archive holds them:
    [path inside varnholt-<version>/], in name order (scripts/patches/<name>-*.patch)."""
    folder = os.path.join(ROOT, "scripts", "patches")
    names = sorted(os.listdir(folder)) if os.path.isdir(folder) else []
    return ["scripts/patches/" + n for n in names if n.startswith(name + "-") and n.endswith(".patch")]


def patch_note(version, patches):
    return ("Changed: the programs are built with this library's source changed by %s, in the programs' own "
            "source in %s (the folder varnholt-%s/), applied by the library's build script before it is "
            "compiled" % (", ".join(patches), source_archive_name(version), version))


def relinking(arch):
    return "\n".join([
        "Relinking",
        "",
        "The libraries above are linked statically. To run the programs with a changed version of one of them,",
        "link them again; the source archive holds what that takes. Its varnholt-<version>/ folder is the",
        "programs' own source, and `make dist` there (on Debian 12, with the mingw-w64 compilers) builds every",
        "library into a static archive and links the programs. To build a library from a changed source, unpack",
        "its package from debian-sources/ (`dpkg-source -x <name>_<version>.dsc`), change it, move the folder to",
        "~/.cache/varnholt/src/<name>-<upstream version>/ with an empty file .unpacked in it, delete",
        "~/.cache/varnholt/<name>-<upstream version>-%s/ and run `make dist` again." % arch,
        "Relinking needs the programs' object files (build/win32/CMakeFiles/*.dir/, made by that build from the",
        "same source), the static archives of the other libraries (~/.cache/varnholt/<name>-<version>-%s/lib/),"
        % arch,
        "the mingw-w64 runtime and the changed library, linked with %s-w64-mingw32-g++-posix -static." % arch])


def render(arch, version):
    sections = []   # (heading, [(file name, text)])
    offered = {name for name, _, _ in source_libraries()}
    for name, library_version, script in libraries():
        prefix = library_prefix(script, arch)
        revision = debian_revision(prefix)
        heading = "%s %s (Debian source package %s)" % (name, library_version, revision)
        files = [(file, read_text(path)) for file, path in licence_files(prefix)]
        if name in offered:
            patches = patches_of(name)
            if patches:
                files.insert(0, ("changes", patch_note(version, patches)))
            files.insert(0, ("source", source_offer(version, name, revision)))
        sections.append((heading, files))
    for archive, what in RUNTIME:
        package, package_version, copyright_file = runtime_package(archive, arch)
        heading = "%s: Debian package %s %s" % (what, package, package_version)
        sections.append((heading, [("copyright", read_text(copyright_file))]))

    out = ["Third-party notices for Varnholt and Kelvo %s" % version, "",
           "Varnholt.exe and kelvo.exe are built with the following code of others linked into them. Its",
           "licences ask that their texts come with every copy of the programs; they follow in full, as found",
           "in the source packages the code was built from.", ""]
    out += ["  - " + heading for heading, _ in sections]
    for heading, files in sections:
        out += ["", RULE, heading, RULE]
        for file, text in files:
            out += ["", "---- %s ----" % file, "", text]
    if offered:
        out += ["", RULE, relinking(arch)]
    return "\ufeff" + "\n".join(out).replace("\n", "\r\n") + "\r\n"


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("i686", "x86_64"):
        sys.exit("usage: notices.py i686|x86_64 VERSION")
    sys.stdout.buffer.write(render(sys.argv[1], sys.argv[2]).encode("utf-8"))


if __name__ == "__main__":
    main()
