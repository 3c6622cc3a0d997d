#!/usr/bin/env python3
"""The guide for Windows users (README.txt in the release archive), made from README.md.

    python3 scripts/guide.py [VERSION] > README.txt

The guide is the README's parts between the lines `<!-- guide -->` and `<!-- /guide -->`, in their order,
under a title made of the README's first heading and the version. Markdown becomes plain text: headings
underlined, paragraphs and list items wrapped, code blocks kept, pictures left out, links reduced to their
text, and tables laid out in columns between two rules of dashes, a long cell wrapped within its column
(with a blank line between rows when any row takes more than one line). The text is UTF-8 with a byte-order
mark and CRLF line ends, as Notepad reads it.
"""
import os
import re
import sys
import textwrap

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
START, END = "<!-- guide -->", "<!-- /guide -->"
WIDTH = 100       # the widest line of the guide
INDENT = "  "     # tables and code blocks
GAP = "  "        # between table columns


def guide_blocks(markdown):
    """The lines of every guide part, the parts in order (a blank line between them)."""
    lines, inside, found = [], False, False
    for number, line in enumerate(markdown.splitlines(), start=1):
        if line.strip() == START:
            if inside:
                raise ValueError("README.md:%d: %s inside a guide part" % (number, START))
            inside, found = True, True
            lines.append("")
        elif line.strip() == END:
            if not inside:
                raise ValueError("README.md:%d: %s without %s" % (number, END, START))
            inside = False
        elif inside:
            lines.append(line)
    if inside:
        raise ValueError("README.md: a guide part is not closed with %s" % END)
    if not found:
        raise ValueError("README.md marks no guide part (%s ... %s)" % (START, END))
    return lines


def inline(text):
    """Markdown's inline markup reduced to plain text."""
    text = re.sub(r"!\[[^\]]*\]\([^)]*\)", "", text)          # pictures
    text = re.sub(r"\[([^\]]+)\]\([^)]*\)", r"\1", text)       # links: their text
    text = text.replace("**", "")
    text = re.sub(r"`([^`]*)`", r"\1", text)
    return text.strip()


def with_version(text, version):
    """The README speaks of `<version>`; the guide of one release names it."""
    return text.replace("<version>", version)


def table_cells(line):
    return [cell.strip() for cell in line.strip().strip("|").split("|")]


def column_widths(rows, budget):
    """Widths for the columns: each as wide as its longest cell, the widest cut down first until the table
    fits the budget, none below its longest word."""
    widths = [max(len(row[n]) for row in rows) for n in range(len(rows[0]))]
    floors = [max([len(word) for row in rows for word in row[n].split()] + [1]) for n in range(len(widths))]
    while sum(widths) > budget:
        candidates = [n for n in range(len(widths)) if widths[n] > floors[n]]
        if not candidates:
            break
        widest = max(candidates, key=lambda n: widths[n])
        widths[widest] -= 1
    return widths


def render_table(rows):
    header, body = rows[0], rows[1:]
    budget = WIDTH - len(INDENT) - len(GAP) * (len(header) - 1)
    widths = column_widths(rows, budget)
    rule = INDENT + GAP.join("-" * w for w in widths)

    def lines_of(row):
        wrapped = [textwrap.wrap(cell, w, break_long_words=False, break_on_hyphens=False) or [""]
                   for cell, w in zip(row, widths)]
        height = max(len(cell) for cell in wrapped)
        return [(INDENT + GAP.join((cell[i] if i < len(cell) else "").ljust(w)
                                   for cell, w in zip(wrapped, widths))).rstrip()
                for i in range(height)]

    body_lines = [lines_of(row) for row in body]
    spaced = any(len(lines) > 1 for lines in body_lines)
    out = lines_of(header) + [rule]
    for n, lines in enumerate(body_lines):
        if spaced and n > 0:
            out.append("")
        out += lines
    return out + [rule]


def render(markdown, version):
    title_match = re.search(r"^# (.+)$", markdown, re.M)
    title = "%s %s" % (inline(title_match.group(1)) if title_match else "Varnholt", version)
    out = [title, "=" * len(title)]
    lines = guide_blocks(markdown)
    i = 0
    while i < len(lines):
        line = lines[i]
        stripped = line.strip()
        if not stripped or re.fullmatch(r"!\[[^\]]*\]\([^)]*\)", stripped):
            i += 1
            continue
        out.append("")
        heading = re.match(r"(#{1,6}) (.*)", stripped)
        if heading:
            text = inline(heading.group(2))
            out += [text, ("=" if len(heading.group(1)) <= 2 else "-") * len(text)]
            i += 1
        elif stripped.startswith("|"):
            rows = []
            while i < len(lines) and lines[i].strip().startswith("|"):
                if not re.fullmatch(r"[\s|:-]*", lines[i]):
                    rows.append([inline(cell) for cell in table_cells(lines[i])])
                i += 1
            out += render_table(rows)
        elif line.startswith("    "):
            while i < len(lines) and (lines[i].startswith("    ") or not lines[i].strip()):
                if lines[i].strip():
                    out.append(INDENT + lines[i][4:].rstrip())
                i += 1
        elif stripped.startswith("- "):
            while i < len(lines) and lines[i].strip().startswith("- "):
                item = [lines[i].strip()[2:]]
                i += 1
                while i < len(lines) and lines[i].startswith("  ") and not lines[i].strip().startswith("- "):
                    item.append(lines[i].strip())
                    i += 1
                out += textwrap.wrap(inline(" ".join(item)), WIDTH, initial_indent="  - ",
                                     subsequent_indent="    ", break_long_words=False, break_on_hyphens=False)
        else:
            paragraph = []
            while (i < len(lines) and lines[i].strip() and not lines[i].startswith("    ")
                   and not re.match(r"(#{1,6} |\||- )", lines[i].strip())):
                paragraph.append(lines[i].strip())
                i += 1
            text = inline(" ".join(paragraph))
            if text:
                out += textwrap.wrap(text, WIDTH, break_long_words=False, break_on_hyphens=False)
            else:
                out.pop()  # a paragraph of pictures only: no blank line for it
    return "\ufeff" + with_version("\r\n".join(out), version) + "\r\n"


def read_version():
    with open(os.path.join(ROOT, "VERSION"), encoding="ascii") as f:
        return f.read().strip()


def main():
    version = sys.argv[1] if len(sys.argv) > 1 else read_version()
    with open(os.path.join(ROOT, "README.md"), encoding="utf-8") as f:
        text = render(f.read(), version)
    sys.stdout.buffer.write(text.encode("utf-8"))


if __name__ == "__main__":
    main()
