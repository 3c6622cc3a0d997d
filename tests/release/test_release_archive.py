#!/usr/bin/env python3
"""The release archive as a Windows user gets it: unpacked and checked member by member.

    python3 tests/release/test_release_archive.py        (make test runs it after building the archive)

The archive is $VARNHOLT_ARCHIVE, or dist/varnholt-<VERSION>-win32.zip. It must hold exactly Varnholt.exe,
kelvo.exe, README.txt, LICENSE.txt and THIRD-PARTY-NOTICES.txt:
  - the programs: 32-bit (PE32, i386; an x86_64 archive is PE32+) GUI programs that import only Windows'
    own DLLs, with no link time in their headers; both carry the version of VERSION in their version
    resources and manifests, as the archive's name does; Varnholt carries its icon at 16, 32 and 48
    pixels, kelvo.exe none (its window keeps the system's);
  - README.txt: CRLF line ends, the version in its title, and key tables that say, column by column, what
    README.md's say;
  - LICENSE.txt: the MIT licence of LICENSE;
  - THIRD-PARTY-NOTICES.txt: every licence text kept with every library of scripts/windows-libraries.txt,
    in whole.
Building the programs again from the same sources, in another build folder, gives the same archive, byte
for byte (VARNHOLT_SKIP_REBUILD=1 leaves that out while working on the other checks).

The source archive beside it, dist/varnholt-<VERSION>-source.zip ($VARNHOLT_SOURCE_ARCHIVE), holds what the
notices say: every committed file of HEAD under varnholt-<version>/, and for each library marked `source` in
scripts/windows-libraries.txt Debian's source package (a .dsc whose checksums the tarballs beside it match)
in the folder the notices name. Made again from a clone of the checkout at another path, it is the same bytes.
"""
import hashlib
import io
import json
import os
import re
import shutil
import subprocess
import tempfile
import sys
import tempfile
import unittest
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(ROOT, "tests", "docs"))
sys.path.insert(0, os.path.join(ROOT, "scripts"))
import pe_reader  # noqa: E402
import test_readme_keys  # noqa: E402
import notices  # noqa: E402
import source_archive  # noqa: E402

MEMBERS = ["Varnholt.exe", "kelvo.exe", "README.txt", "LICENSE.txt", "THIRD-PARTY-NOTICES.txt"]
# Windows' own DLLs, which every Windows has: nothing else may be imported.
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "opengl32.dll", "glu32.dll", "ole32.dll",
               "oleaut32.dll", "shell32.dll", "comctl32.dll", "advapi32.dll", "msvcrt.dll", "ws2_32.dll",
               "shlwapi.dll", "version.dll", "imm32.dll", "winmm.dll"}
ARCHES = {"win32": (pe_reader.MACHINE_I386, 0x10B, "x86", "i686"),
          "win64": (pe_reader.MACHINE_AMD64, 0x20B, "amd64", "x86_64")}


def read_version():
    with open(os.path.join(ROOT, "VERSION"), encoding="ascii") as f:
        return f.read().strip()


def archive_path():
    return os.environ.get("VARNHOLT_ARCHIVE") or os.path.join(ROOT, "dist", "varnholt-%s-win32.zip" % read_version())


def normalised(text):
    return " ".join(text.split())


def markdown_key_tables(markdown):
    """README.md's tables with a Key or a Label column: [(header, [column text, ...])], each column's cells
    joined in row order with the markup (backticks, bold) taken out."""
    tables, lines, i = [], markdown.splitlines(), 0
    while i < len(lines):
        if not lines[i].lstrip().startswith("|"):
            i += 1
            continue
        rows = []
        while i < len(lines) and lines[i].lstrip().startswith("|"):
            if not re.fullmatch(r"[\s:|-]*", lines[i]):
                rows.append([cell.replace("`", "").replace("**", "") for cell in test_readme_keys.split_row(lines[i])])
            i += 1
        if "Key" in rows[0] or "Label" in rows[0]:
            columns = [normalised(" ".join(row[n] for row in rows[1:])) for n in range(len(rows[0]))]
            tables.append((rows[0], columns))
    return tables


def text_tables(text):
    """The plain-text tables of README.txt: a header line, an indented rule of dash runs, rows, the same rule
    again.
    [(header, [column text, ...])], the columns cut where the rule's dash runs lie."""
    tables, lines, i = [], text.splitlines(), 0
    rule = re.compile(r"^  -+(  +-+)*$")   # indented, unlike a heading's underline
    while i < len(lines):
        if i > 0 and rule.match(lines[i]):
            spans = [m.span() for m in re.finditer(r"-+", lines[i])]
            spans[-1] = (spans[-1][0], None)
            header = [lines[i - 1][a:b].strip() for a, b in spans]
            end = lines.index(lines[i], i + 1)
            body = lines[i + 1:end]
            columns = [normalised(" ".join(line[a:b] for line in body)) for a, b in spans]
            tables.append((header, columns))
            i = end + 1
        else:
            i += 1
    return tables


class ReleaseArchive(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.version = read_version()
        cls.path = archive_path()
        if not os.path.isfile(cls.path):
            raise unittest.SkipTest("no archive at %s (make dist)" % cls.path)
        name = os.path.basename(cls.path)
        match = re.fullmatch(r"varnholt-(.+)-(win32|win64)\.zip", name)
        if not match:
            raise AssertionError("the archive's name %s is not varnholt-<version>-win32.zip" % name)
        cls.name_version, cls.suffix = match.groups()
        with open(cls.path, "rb") as f:
            cls.bytes = f.read()
        with zipfile.ZipFile(io.BytesIO(cls.bytes)) as archive:
            cls.infos = archive.infolist()
            cls.files = {info.filename: archive.read(info) for info in cls.infos}

    def test_the_archive_holds_the_five_files_in_order_with_one_time(self):
        self.assertEqual([info.filename for info in self.infos], MEMBERS)
        self.assertEqual(len({info.date_time for info in self.infos}), 1, [info.date_time for info in self.infos])

    def test_the_programs_are_gui_programs_of_the_archives_processor_importing_only_system_dlls(self):
        machine, magic, _, _ = ARCHES[self.suffix]
        for program in MEMBERS[:2]:
            with self.subTest(program=program):
                pe = pe_reader.PeFile(self.files[program])
                self.assertEqual((hex(pe.machine), hex(pe.magic)), (hex(machine), hex(magic)))
                self.assertEqual(pe.subsystem, pe_reader.SUBSYSTEM_GUI)
                self.assertEqual(pe.timestamp, 0, "a link time in the PE header makes every build differ")
                dlls = pe.imported_dlls()
                self.assertIn("kernel32.dll", [dll.lower() for dll in dlls])
                self.assertEqual([dll for dll in dlls if dll.lower() not in SYSTEM_DLLS], [])

    def test_the_name_the_version_resources_and_the_manifests_read_the_one_version(self):
        self.assertEqual(self.name_version, self.version)
        quad = self.version + ".0"
        arch = ARCHES[self.suffix][2]
        for program, name in (("Varnholt.exe", "Varnholt"), ("kelvo.exe", "Kelvo")):
            with self.subTest(program=program):
                pe = pe_reader.PeFile(self.files[program])
                (resource,) = pe.resources_of(pe_reader.RT_VERSION)
                self.assertEqual(pe_reader.fixed_version(resource), (quad, quad))
                strings = pe_reader.version_strings(resource)
                self.assertEqual((strings.get("FileVersion"), strings.get("ProductVersion")), (quad, quad))
                self.assertEqual(strings.get("OriginalFilename"), program)
                (manifest,) = pe.resources_of(pe_reader.RT_MANIFEST)
                identity = re.search(rb"<assemblyIdentity[^>]*>", manifest).group(0).decode()
                self.assertIn('name="%s"' % name, identity)
                self.assertIn('version="%s"' % quad, identity)
                self.assertIn('processorArchitecture="%s"' % arch, identity)

    def test_varnholt_carries_its_icon_and_kelvo_none(self):
        varnholt = pe_reader.PeFile(self.files["Varnholt.exe"])
        (group,) = varnholt.resources_of(pe_reader.RT_GROUP_ICON)
        sizes = pe_reader.icon_sizes(group)
        self.assertTrue({(16, 16), (32, 32), (48, 48)} <= {(w, h) for w, h, _ in sizes}, sizes)
        self.assertEqual(len(varnholt.resources_of(pe_reader.RT_ICON)), len(sizes))
        kelvo = pe_reader.PeFile(self.files["kelvo.exe"])
        self.assertEqual(kelvo.resources_of(pe_reader.RT_GROUP_ICON) + kelvo.resources_of(pe_reader.RT_ICON), [])

    def test_the_text_files_have_crlf_line_ends(self):
        for name in MEMBERS[2:]:
            with self.subTest(file=name):
                data = self.files[name]
                self.assertGreater(data.count(b"\r\n"), 10)
                self.assertEqual(data.count(b"\n"), data.count(b"\r\n"), "a line ends without CR")
                data.decode("utf-8")

    def test_the_guide_names_the_version_and_its_key_tables_say_what_the_readmes_say(self):
        guide = self.files["README.txt"].decode("utf-8-sig")
        self.assertIn(self.version, guide.splitlines()[0])
        with open(os.path.join(ROOT, "README.md"), encoding="utf-8") as f:
            readme = markdown_key_tables(f.read())
        guide_tables = {tuple(header): columns for header, columns in text_tables(guide)}
        self.assertGreaterEqual(len(readme), 7)
        for header, columns in readme:
            with self.subTest(table=columns[0][:40]):
                # A table of the guide with the same header whose every column holds the same words.
                matching = [c for h, c in text_tables(guide) if h == header and c == columns]
                self.assertEqual(len(matching), 1, "README.txt has no table %r with the columns %r; its tables "
                                 "with that header: %r" % (header, columns, guide_tables.get(tuple(header))))

    def test_the_licence_is_mit_for_the_varnholt_developers(self):
        with open(os.path.join(ROOT, "LICENSE"), "rb") as f:
            licence = f.read()
        self.assertEqual(self.files["LICENSE.txt"].replace(b"\r\n", b"\n"), licence)
        self.assertIn(b"MIT License", licence)
        self.assertRegex(licence.decode(), r"Copyright \(c\) \d{4} The Varnholt developers")

    def test_every_linked_librarys_licence_texts_are_in_the_notices(self):
        text = self.files["THIRD-PARTY-NOTICES.txt"].decode("utf-8-sig").replace("\r\n", "\n")
        arch = ARCHES[self.suffix][3]
        libraries = notices.libraries()
        self.assertTrue(libraries)
        for name, version, script in libraries:
            with self.subTest(library=name):
                self.assertIn("%s %s" % (name, version), text)
                files = notices.licence_files(notices.library_prefix(script, arch))
                for file, path in files:
                    with open(path, encoding="utf-8", errors="replace") as f:
                        self.assertIn(f.read().replace("\r\n", "\n").strip(), text, "%s of %s" % (file, name))
        for archive, what in notices.RUNTIME:
            self.assertIn(what, text)

    @unittest.skipIf(os.environ.get("VARNHOLT_SKIP_REBUILD") == "1", "VARNHOLT_SKIP_REBUILD=1")
    def test_building_again_from_the_same_sources_gives_the_same_archive(self):
        preset = self.suffix   # the configure presets are named as the archives are
        with open(os.path.join(ROOT, "CMakePresets.json"), encoding="utf-8") as f:
            (settings,) = [p for p in json.load(f)["configurePresets"] if p["name"] == preset]
        # The second build is made as someone else would make it: from a copy of the sources at another
        # path, and a day later (libfaketime), so that neither a path nor the build's date can reach the
        # programs.
        elsewhere = tempfile.mkdtemp(prefix="varnholt-rebuild-elsewhere-")
        self.addCleanup(shutil.rmtree, elsewhere, True)
        source = os.path.join(elsewhere, "another", "source")
        tracked = subprocess.run(["git", "-C", ROOT, "ls-files", "-z"], capture_output=True, check=True).stdout
        for name in (n.decode() for n in tracked.split(b"\0") if n):
            if os.path.isfile(os.path.join(ROOT, name)):
                os.makedirs(os.path.dirname(os.path.join(source, name)), exist_ok=True)
                shutil.copy2(os.path.join(ROOT, name), os.path.join(source, name))
        folder = os.path.join(source, "build", "release-rebuild-" + preset)
        configure = ["cmake", "-S", source, "-B", folder,
                     "-DCMAKE_TOOLCHAIN_FILE=" + settings["toolchainFile"].replace("${sourceDir}", source)]
        configure += ["-D%s=%s" % item for item in settings["cacheVariables"].items()]
        jobs = os.environ.get("VARNHOLT_REBUILD_JOBS", str(os.cpu_count() or 2))
        later = ["faketime", "-f", "+1d"] if shutil.which("faketime") else []
        self.assertTrue(later, "faketime is missing (scripts/install-deps.sh installs it)")
        for command in (configure, ["cmake", "--build", folder, "-j", jobs, "--target", "Varnholt", "kelvo"]):
            result = subprocess.run(later + command, capture_output=True, text=True)
            self.assertEqual(result.returncode, 0, result.stdout[-3000:] + result.stderr[-3000:])
        out = os.path.join(folder, "dist")
        # The copy is no checkout: the archive's time comes from the commit, as for any such folder.
        commit_time = subprocess.run(["git", "-C", ROOT, "log", "-1", "--format=%ct"], capture_output=True,
                                     text=True, check=True).stdout.strip()
        made = subprocess.run([sys.executable, os.path.join(source, "scripts", "dist.py"), folder, out],
                              capture_output=True, text=True, check=True,
                              env={**os.environ, "SOURCE_DATE_EPOCH": commit_time}).stdout.strip()
        with open(made, "rb") as f:
            again = f.read()
        if again != self.bytes:
            with zipfile.ZipFile(io.BytesIO(again)) as archive:
                differ = [info.filename for info in archive.infolist()
                          if archive.read(info) != self.files.get(info.filename)]
            self.fail("the second build's archive differs from %s in %r (kept in %s)" % (self.path, differ, made))


def source_archive_path():
    return os.environ.get("VARNHOLT_SOURCE_ARCHIVE") or os.path.join(
        ROOT, "dist", notices.source_archive_name(read_version()))


def dsc_checksums(text):
    """{file name: (size, sha256)} from a .dsc's Checksums-Sha256 field."""
    found, inside = {}, False
    for line in text.splitlines():
        if line.startswith("Checksums-Sha256:"):
            inside = True
        elif inside and line.startswith(" "):
            digest, size, name = line.split()
            found[name] = (int(size), digest)
        elif inside:
            break
    return found


class SourceArchive(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.version = read_version()
        cls.path = source_archive_path()
        if not os.path.isfile(cls.path):
            raise unittest.SkipTest("no source archive at %s (make dist)" % cls.path)
        with open(cls.path, "rb") as f:
            cls.bytes = f.read()
        with zipfile.ZipFile(io.BytesIO(cls.bytes)) as archive:
            cls.infos = archive.infolist()
            cls.files = {info.filename: archive.read(info) for info in cls.infos}
        cls.top = "varnholt-%s/" % cls.version

    def test_members_lie_in_one_folder_in_name_order_with_one_time(self):
        names = [info.filename for info in self.infos]
        self.assertEqual(names, sorted(names))
        self.assertEqual([n for n in names if not n.startswith(self.top)], [])
        self.assertEqual(len({info.date_time for info in self.infos}), 1)

    def test_it_holds_every_committed_file_of_head_as_committed(self):
        listed = subprocess.run(["git", "-C", ROOT, "ls-tree", "-r", "-z", "--name-only", "HEAD"], check=True,
                                capture_output=True).stdout.decode("utf-8").split("\0")
        committed = sorted(name for name in listed if name)
        held = sorted(n[len(self.top):] for n in self.files
                      if not n.startswith(self.top + "debian-sources/") or n[len(self.top):] in committed)
        self.assertEqual(held, committed)
        for name in ("VERSION", "scripts/windows-libraries.txt", "shell/pictures/raw_codec.cpp"):
            shown = subprocess.run(["git", "-C", ROOT, "show", "HEAD:" + name], check=True,
                                   capture_output=True).stdout
            self.assertEqual(self.files[self.top + name], shown, name)

    def test_each_library_offered_in_source_has_its_debian_source_package_where_the_notices_say(self):
        libraries = notices.source_libraries()
        self.assertIn("libraw", [name for name, _, _ in libraries])
        text = notices.render("i686", self.version)
        for name, version, script in libraries:
            with self.subTest(library=name):
                folder = notices.source_folder(self.version, name)
                self.assertIn(folder, text)
                self.assertIn(notices.source_archive_name(self.version), text)
                held = {n[len(folder):]: data for n, data in self.files.items() if n.startswith(folder)}
                (dsc,) = [n for n in held if n.endswith(".dsc")]
                revision = notices.debian_revision(notices.library_prefix(script, "i686"))
                self.assertEqual(dsc, "%s_%s.dsc" % (name, revision.split(":")[-1]))
                sums = dsc_checksums(held[dsc].decode("utf-8"))
                self.assertTrue(any(".orig." in n for n in sums), sums)
                self.assertTrue(any(".debian." in n or n.endswith(".diff.gz") for n in sums), sums)
                self.assertEqual(sorted(sums), sorted(n for n in held if n != dsc))
                for file, (size, digest) in sums.items():
                    self.assertEqual((len(held[file]), hashlib.sha256(held[file]).hexdigest()), (size, digest), file)
                # A library the build changes says so, and the change is in the archive where it says.
                for patch in notices.patches_of(name):
                    self.assertIn(patch, text)
                    self.assertIn(self.top + patch, self.files)
        self.assertTrue(notices.patches_of("libde265"), "libde265's Windows build is patched")

    @unittest.skipIf(os.environ.get("VARNHOLT_SKIP_REBUILD") == "1", "VARNHOLT_SKIP_REBUILD=1")
    def test_made_again_from_a_clone_at_another_path_it_is_the_same_bytes(self):
        work = tempfile.mkdtemp(prefix="varnholt-source-again-")
        try:
            clone = os.path.join(work, "elsewhere", "checkout")
            subprocess.run(["git", "clone", "--quiet", "--no-checkout", ROOT, clone], check=True, capture_output=True)
            head = subprocess.run(["git", "-C", ROOT, "rev-parse", "HEAD"], check=True, capture_output=True,
                                  text=True).stdout.strip()
            subprocess.run(["git", "-C", clone, "checkout", "--quiet", head], check=True, capture_output=True)
            made = subprocess.run([sys.executable, os.path.join(clone, "scripts", "source_archive.py"),
                                   os.path.join(work, "out")], check=True, capture_output=True, text=True)
            with open(made.stdout.strip(), "rb") as f:
                again = f.read()
            if again != self.bytes:
                with zipfile.ZipFile(io.BytesIO(again)) as archive:
                    differ = sorted(info.filename for info in archive.infolist()
                                    if archive.read(info) != self.files.get(info.filename))
                self.fail("the source archive made from %s differs from %s in %r" % (clone, self.path, differ[:10]))
        finally:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    unittest.main(verbosity=2)
