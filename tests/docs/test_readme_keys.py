#!/usr/bin/env python3
"""The README's key tables name every key and every status-bar label the shell handles, and nothing else.

The handled keys are read from the code, not from a list kept here:
  - the enum of virtual-key codes of the command table in shell/app/commands.cpp;
  - the key constants of the click handlers under shell/library/ (the S key that starts a grid page);
  - the label texts of the `Labels[]` table in shell/app/status_bar.cpp.
Each virtual-key code is turned into the name the README uses (219 -> "[", 160 -> "left Shift"). A code
without such a name fails the test, so a newly handled key cannot go undocumented by accident.

The README's key tables are its Markdown tables with a "Key" or a "Label" column; every name in backticks in
those columns counts. Run directly (python3 tests/docs/test_readme_keys.py) or through CTest.
"""
import glob
import os
import re
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
README = os.path.join(ROOT, "README.md")
COMMANDS = os.path.join(ROOT, "shell", "app", "commands.cpp")
STATUS_BAR = os.path.join(ROOT, "shell", "app", "status_bar.cpp")
LIBRARY_SOURCES = os.path.join(ROOT, "shell", "library", "*.cpp")

# Virtual-key codes whose README name is not simply their character or their function-key number.
SPECIAL_KEY_NAMES = {
    27: "Esc",
    160: "left Shift",
    161: "right Shift",
    188: ",",
    189: "-",
    190: ".",
    219: "[",
    221: "]",
}


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def readme_key_name(code):
    """The README's name for a Windows virtual-key code, or None when there is none."""
    if 0x30 <= code <= 0x39 or 0x41 <= code <= 0x5A:  # digits and letters are their own character
        return chr(code)
    if 112 <= code <= 135:  # VK_F1 .. VK_F24
        return "F%d" % (code - 111)
    return SPECIAL_KEY_NAMES.get(code)


def parse_int(text):
    return int(text, 16) if text.lower().startswith("0x") else int(text)


def handled_key_codes(commands_source, library_sources):
    """Virtual-key codes the shell acts on, each with where it was found (for messages)."""
    enum = re.search(r"enum\s*:\s*int\s*\{(.*?)\};", commands_source, re.S)
    if not enum:
        raise AssertionError("no virtual-key enum ('enum : int { ... };') in shell/app/commands.cpp")
    constants = {name: parse_int(value)
                 for name, value in re.findall(r"(\w+)\s*=\s*(0[xX][0-9a-fA-F]+|\d+)\s*,", enum.group(1))}
    if not constants:
        raise AssertionError("the virtual-key enum in shell/app/commands.cpp lists no keys")
    codes = {code: "commands.cpp " + name for name, code in constants.items()}

    for path, source in library_sources:
        for name, value in re.findall(r"constexpr\s+int\s+(Key\w+)\s*=\s*(0[xX][0-9a-fA-F]+|\d+)\s*;", source):
            codes.setdefault(parse_int(value), "%s %s" % (os.path.basename(path), name))
    return codes


def handled_labels(status_bar_source):
    table = re.search(r"Labels\[\]\s*=\s*\{(.*?)\n\};", status_bar_source, re.S)
    if not table:
        raise AssertionError("no 'Labels[] = { ... };' table in shell/app/status_bar.cpp")
    labels = set(re.findall(r'\{\s*"([^"]+)"\s*,', table.group(1)))
    if not labels:
        raise AssertionError("the Labels[] table in shell/app/status_bar.cpp holds no label")
    return labels


def split_row(line):
    cells = line.strip().strip("|").split("|")
    return [cell.strip() for cell in cells]


def backticked(row, columns):
    """The names in backticks in the given cells of a table row."""
    return {name for n in columns if n < len(row) for name in re.findall(r"`([^`]+)`", row[n])}


def readme_table_rows(lines):
    """(line index, keys, labels) of every body row of the tables with a "Key" or a "Label" column."""
    i = 0
    while i < len(lines):
        if not lines[i].lstrip().startswith("|"):
            i += 1
            continue
        header = split_row(lines[i])
        key_columns = [n for n, cell in enumerate(header) if cell == "Key"]
        label_columns = [n for n, cell in enumerate(header) if cell == "Label"]
        i += 1
        while i < len(lines) and lines[i].lstrip().startswith("|"):
            row = split_row(lines[i])
            if (key_columns or label_columns) and not re.fullmatch(r"[\s:|-]*", lines[i]):  # not |---|
                yield i, backticked(row, key_columns), backticked(row, label_columns)
            i += 1


def readme_table_names(readme_text):
    """Names in backticks in the README tables' "Key" and "Label" columns: (keys, labels)."""
    keys, labels = set(), set()
    for _, row_keys, row_labels in readme_table_rows(readme_text.splitlines()):
        keys |= row_keys
        labels |= row_labels
    return keys, labels


def code_names():
    """(key names the shell handles, labels it draws), both as the README must spell them."""
    library = [(path, read(path)) for path in sorted(glob.glob(LIBRARY_SOURCES))]
    codes = handled_key_codes(read(COMMANDS), library)
    unnamed = sorted("%d (%s)" % (code, where) for code, where in codes.items() if readme_key_name(code) is None)
    if unnamed:
        raise AssertionError("virtual-key codes with no README name (add them to SPECIAL_KEY_NAMES): "
                             + ", ".join(unnamed))
    return {readme_key_name(code) for code in codes}, handled_labels(read(STATUS_BAR))


def missing_from(readme_text, keys, labels):
    """Sorted names of the keys and labels that the README's key tables leave out."""
    readme_keys, readme_labels = readme_table_names(readme_text)
    return sorted(keys - readme_keys), sorted(labels - readme_labels)


def without_row_naming(readme_text, name):
    """The README with the first key-table row whose Key or Label cell holds `name` removed."""
    lines = readme_text.splitlines(keepends=True)
    for n, keys, labels in readme_table_rows(lines):
        if name in keys or name in labels:
            return "".join(lines[:n] + lines[n + 1:])
    raise AssertionError("no key-table row names " + name)


class ReadmeKeyTables(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.readme = read(README)
        cls.keys, cls.labels = code_names()

    def test_every_handled_key_and_label_is_in_the_readme(self):
        missing_keys, missing_labels = missing_from(self.readme, self.keys, self.labels)
        self.assertEqual(missing_keys, [], "keys the shell handles but README.md's key tables lack")
        self.assertEqual(missing_labels, [], "status-bar labels missing from README.md's key tables")

    def test_the_readme_names_no_key_or_label_the_shell_does_not_have(self):
        readme_keys, readme_labels = readme_table_names(self.readme)
        self.assertEqual(sorted(readme_keys - self.keys), [], "README.md lists keys the shell does not handle")
        self.assertEqual(sorted(readme_labels - self.labels), [], "README.md lists labels the shell does not draw")

    def test_a_deleted_row_is_reported_by_name(self):
        # One row of each kind: a punctuation key with its label, a named key, the click handler's key, an
        # digit, a label-only row and a row holding a key and a label of the same name.
        cases = [("[", ["["], ["BRACKETL"]), ("left Shift", ["left Shift"], []), ("S", ["S"], []), ("4", ["4"], []),
                 ("CENTERCENTER", [], ["CENTERCENTER"]), ("F7", ["F7"], ["F7"])]
        for name, keys, labels in cases:
            with self.subTest(row=name):
                self.assertEqual(missing_from(without_row_naming(self.readme, name), self.keys, self.labels),
                                 (keys, labels))


class KeyNames(unittest.TestCase):
    def test_virtual_key_codes_map_to_the_readme_names(self):
        for code, name in [(0x30, "0"), (0x39, "9"), (0x41, "A"), (0x53, "S"), (0x5A, "Z"), (116, "F5"),
                           (119, "F8"), (27, "Esc"), (160, "left Shift"), (161, "right Shift"), (188, ","),
                           (189, "-"), (190, "."), (219, "["), (221, "]"), (186, None), (13, None)]:
            with self.subTest(code=code):
                self.assertEqual(readme_key_name(code), name)

    def test_the_enum_and_the_click_handlers_keys_are_read(self):
        source = "enum : int {\n  KeyDigit1 = 49,\n  KeyQ = 0x51,\n};\n"
        codes = handled_key_codes(source, [("click.cpp", "constexpr int KeyS = 0x53;")])
        self.assertEqual(sorted(codes), [49, 0x51, 0x53])

if __name__ == "__main__":
    unittest.main()
