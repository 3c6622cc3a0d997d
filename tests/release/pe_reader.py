"""Reads what the release tests ask of a Windows program: its PE header, the DLLs it imports and its
resources (the version information, the manifest, the icons). Only what those tests need; no writing."""
import re
import struct

MACHINE_I386, MACHINE_AMD64 = 0x014C, 0x8664
SUBSYSTEM_GUI = 2
RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24


class PeFile:
    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise ValueError("not a Windows program (no MZ header)")
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("no PE header")
        self.machine, sections, self.timestamp = struct.unpack_from("<HHI", data, pe + 4)
        optional_size = struct.unpack_from("<H", data, pe + 20)[0]
        optional = pe + 24
        self.magic = struct.unpack_from("<H", data, optional)[0]          # 0x10B PE32, 0x20B PE32+
        self.subsystem = struct.unpack_from("<H", data, optional + 68)[0]
        directories = optional + (96 if self.magic == 0x10B else 112)
        self.directories = [struct.unpack_from("<II", data, directories + 8 * n) for n in range(16)]
        self.sections = []
        table = optional + optional_size
        for n in range(sections):
            name, virtual_size, address, raw_size, raw_pointer = struct.unpack_from("<8sIIII", data, table + 40 * n)
            self.sections.append((name.rstrip(b"\0").decode(), address, max(virtual_size, raw_size), raw_pointer))

    def offset(self, rva):
        for _, address, size, raw_pointer in self.sections:
            if address <= rva < address + size:
                return rva - address + raw_pointer
        raise ValueError("address %#x lies in no section" % rva)

    def c_string(self, rva):
        at = self.offset(rva)
        return self.data[at:self.data.index(b"\0", at)].decode("ascii")

    def imported_dlls(self):
        rva, size = self.directories[1]
        names, at = [], self.offset(rva) if size else None
        while at is not None:
            descriptor = struct.unpack_from("<IIIII", self.data, at)
            if not any(descriptor):
                break
            names.append(self.c_string(descriptor[3]))
            at += 20
        return names

    def resources(self):
        """{(type, name, language): bytes} of every resource (names of numbered resources are ints)."""
        rva, size = self.directories[2]
        if not size:
            return {}
        base = self.offset(rva)
        found = {}

        def entries(directory):
            named, numbered = struct.unpack_from("<HH", self.data, base + directory + 12)
            for n in range(named + numbered):
                key, target = struct.unpack_from("<II", self.data, base + directory + 16 + 8 * n)
                if key & 0x80000000:
                    length = struct.unpack_from("<H", self.data, base + (key & 0x7FFFFFFF))[0]
                    start = base + (key & 0x7FFFFFFF) + 2
                    key = self.data[start:start + 2 * length].decode("utf-16-le")
                yield key, target

        for kind, names in entries(0):
            for name, languages in entries(names & 0x7FFFFFFF):
                for language, leaf in entries(languages & 0x7FFFFFFF):
                    data_rva, data_size = struct.unpack_from("<II", self.data, base + leaf)
                    at = self.offset(data_rva)
                    found[(kind, name, language)] = self.data[at:at + data_size]
        return found

    def resources_of(self, kind):
        return [data for (k, _, _), data in sorted(self.resources().items(), key=str) if k == kind]


def fixed_version(version_resource):
    """(file version, product version) of VS_FIXEDFILEINFO, each as "a.b.c.d"."""
    at = version_resource.index(struct.pack("<I", 0xFEEF04BD))
    file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<IIII", version_resource, at + 8)

    def dotted(ms, ls):
        return "%d.%d.%d.%d" % (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)
    return dotted(file_ms, file_ls), dotted(product_ms, product_ls)


def version_strings(version_resource):
    """The StringFileInfo values by key ({"FileVersion": "1.1.0.0", ...})."""
    text = version_resource.decode("utf-16-le", errors="replace")
    keys = ("CompanyName", "FileDescription", "FileVersion", "InternalName", "LegalCopyright",
            "OriginalFilename", "ProductName", "ProductVersion")
    found = {}
    for key in keys:
        match = re.search(key + r"\x00+([^\x00]+)", text)
        if match:
            found[key] = match.group(1)
    return found


def icon_sizes(group_resource):
    """The (width, height, bits) of every image a GRPICONDIR lists (a width of 0 means 256)."""
    _, kind, count = struct.unpack_from("<HHH", group_resource, 0)
    sizes = []
    for n in range(count):
        width, height, _, _, _, bits, _, _ = struct.unpack_from("<BBBBHHIH", group_resource, 6 + 14 * n)
        sizes.append((width or 256, height or 256, bits))
    return sizes
