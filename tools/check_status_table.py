#!/usr/bin/env python3
"""check_status_table.py [--root DIR]: the statuses of every language against
the one source.

vetsi/vetsi.h's `vetsi_status` enum is the single definition of the status
names and numbers; docs/bindings.md's table "The one table of statuses" says
which error class each status maps to in each language. Every binding keeps
its status constants in one block of its source, between a line that holds
`statuses: begin` and a line that holds `statuses: end`, one status a line:
its C name without `VETSI_`, in the language's case (OVERFLOW, Overflow),
then its number after `=`, `:` or `(`, and on the same line the error class
it maps to, where the table names one.

This checks, and fails with a line for each difference:
- the table: one row for every status of the enum, with the enum's number;
- each block: every status but VETSI_OK, each once, with the enum's number,
  and no other name; the class the table names for its language written on
  the status's line, and no other class of that language's column (so that a
  2 raised as an invalid operation fails); a block whose language has no
  column in the table fails.
Blocks are looked for in the sources of bindings/, web/, tools/ and src/ (C#,
Python, JavaScript, TypeScript, Java, C and C++ files), build trees and
installed packages left out.
"""

import argparse
import os
import re
import sys

# A source file's language, by its folder under bindings/ first, else by its
# extension: the table's column names.
FOLDERS = {"dotnet": "C#", "python": "Python", "js": "JavaScript", "java": "Java"}
EXTENSIONS = {".cs": "C#", ".py": "Python", ".pyi": "Python", ".js": "JavaScript",
              ".mjs": "JavaScript", ".cjs": "JavaScript", ".ts": "JavaScript",
              ".java": "Java", ".c": "C", ".h": "C", ".cpp": "C++"}
SEARCHED = ("bindings", "web", "tools", "src")
SKIPPED_FOLDERS = {"node_modules", "__pycache__", ".git", "dist", "target", "venv"}
# The markers, written here in two pieces so that this file holds no block.
BEGIN, END = "statuses: " + "begin", "statuses: " + "end"
TABLE_HEADING = "## The one table of statuses"
NONE = "—"


def fail(errors, text):
    errors.append(text)


def read_enum(root):
    """The enum's statuses, {NAME: number}, NAME without VETSI_, in order."""
    with open(os.path.join(root, "include", "vetsi", "vetsi.h"), encoding="utf-8") as f:
        header = f.read()
    body = re.search(r"typedef\s+enum\s+vetsi_status\s*\{(.*?)\}\s*vetsi_status\s*;", header, re.S)
    if body is None:
        raise SystemExit("vetsi.h: no typedef enum vetsi_status")
    text = re.sub(r"/\*.*?\*/", "", body.group(1), flags=re.S)
    statuses = {}
    for name, value in re.findall(r"\bVETSI_([A-Z0-9_]+)\s*=\s*(\d+)", text):
        statuses[name] = int(value)
    if not statuses:
        raise SystemExit("vetsi.h: the vetsi_status enum holds no VETSI_NAME = number")
    return statuses


def cells(line):
    return [cell.strip().strip("`").strip() for cell in line.strip().strip("|").split("|")]


def read_table(root, errors):
    """docs/bindings.md's table: ({NAME: number}, {language: {NAME: class or None}})."""
    path = os.path.join(root, "docs", "bindings.md")
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    try:
        start = next(i for i, line in enumerate(lines) if line.strip() == TABLE_HEADING)
    except StopIteration:
        raise SystemExit(f"{path}: no heading '{TABLE_HEADING}'")
    rows = []
    for line in lines[start + 1:]:
        if line.startswith("#"):
            break
        if line.lstrip().startswith("|"):
            rows.append(cells(line))
        elif rows:
            break
    if len(rows) < 3:
        raise SystemExit(f"{path}: no table after '{TABLE_HEADING}'")
    header = rows[0]
    if header[:2] != ["status", "value"]:
        raise SystemExit(f"{path}: the table's columns start with 'status | value': {header}")
    languages = [column for column in header[2:] if column in set(FOLDERS.values())]
    numbers, classes = {}, {language: {} for language in languages}
    for row in rows[2:]:
        if len(row) != len(header):
            fail(errors, f"{path}: a row of {len(row)} cells, not {len(header)}: {row}")
            continue
        name = row[0]
        if name in numbers:
            fail(errors, f"{path}: {name} twice in the table")
        try:
            numbers[name] = int(row[1])
        except ValueError:
            fail(errors, f"{path}: {name}'s value '{row[1]}' is no number")
            continue
        for language in languages:
            value = row[header.index(language)]
            classes[language][name] = None if value in (NONE, "-", "") else value
    return numbers, classes


def normalized(name):
    """OVERFLOW, Overflow, overflow, RESULT_OUT_OF_RANGE, ResultOutOfRange: one key."""
    return name.replace("_", "").lower()


def language_of(root, path):
    parts = os.path.relpath(path, root).split(os.sep)
    if len(parts) > 1 and parts[0] == "bindings" and parts[1] in FOLDERS:
        return FOLDERS[parts[1]]
    return EXTENSIONS.get(os.path.splitext(path)[1])


def find_blocks(root, skip):
    """(path, first line number, [(line number, text)]) of every block."""
    blocks = []
    for top in SEARCHED:
        for folder, subfolders, files in os.walk(os.path.join(root, top)):
            subfolders[:] = sorted(d for d in subfolders
                                   if d not in SKIPPED_FOLDERS and not d.startswith("build"))
            for name in sorted(files):
                path = os.path.join(folder, name)
                if os.path.splitext(name)[1] not in EXTENSIONS or os.path.abspath(path) in skip:
                    continue
                try:
                    with open(path, encoding="utf-8") as f:
                        lines = f.read().splitlines()
                except (UnicodeDecodeError, OSError):
                    continue
                block = None
                for number, line in enumerate(lines, 1):
                    if BEGIN in line:
                        block = (path, number, [])
                    elif END in line and block is not None:
                        blocks.append(block)
                        block = None
                    elif block is not None:
                        block[2].append((number, line))
                if block is not None:
                    blocks.append((path, block[1], None))
    return blocks


COMMENTS = ("//", "#", "/*", "*", "--")
STATUS_LINE = re.compile(r"\b([A-Za-z_][A-Za-z0-9_]*)\s*(?:=|:|\()\s*(\d+)\b(.*)$")


def has_word(text, word):
    return re.search(r"(?<![\w])" + re.escape(word) + r"(?![\w])", text) is not None


def check_block(path, first, lines, language, statuses, classes, errors):
    where = f"{path}:{first}"
    if lines is None:
        fail(errors, f"{where}: '{BEGIN}' with no '{END}' after it")
        return
    column = classes.get(language)
    if column is None and language not in ("C", "C++"):
        fail(errors, f"{where}: a block of {language}, which has no column in docs/bindings.md")
    by_key = {normalized(name): name for name in statuses}
    seen = {}
    for number, line in lines:
        match = STATUS_LINE.search(line)
        if match is None:
            # Blank lines and comments may sit between the statuses; nothing else.
            if line.strip() and not line.strip().startswith(COMMENTS):
                fail(errors, f"{path}:{number}: no status and its number: {line.strip()}")
            continue
        written, value, rest = match.group(1), int(match.group(2)), match.group(3)
        name = by_key.get(normalized(written))
        if name is None:
            fail(errors, f"{path}:{number}: {written} is no status of vetsi.h")
            continue
        if name in seen:
            fail(errors, f"{path}:{number}: {written} again (line {seen[name]})")
        seen[name] = number
        if value != statuses[name]:
            fail(errors, f"{path}:{number}: {written} = {value}, but vetsi.h has "
                         f"VETSI_{name} = {statuses[name]}")
        if column is None:
            continue
        expected = column.get(name)
        if expected is not None and not has_word(rest, expected):
            fail(errors, f"{path}:{number}: {written} maps to {expected} in docs/bindings.md, "
                         f"not written on its line")
        for other in set(column.values()) - {None, expected}:
            if has_word(rest, other):
                fail(errors, f"{path}:{number}: {written} written with {other}; docs/bindings.md "
                             f"maps it to {expected or 'no class'}")
    for name in statuses:
        if name != "OK" and name not in seen:
            fail(errors, f"{where}: no line for VETSI_{name} = {statuses[name]}")


# The bindings that cannot read vetsi.h's macros at run time (P/Invoke, Java)
# write the writing's longest text again; each copy must say what vetsi.h says.
LIMIT_COPIES = {
    "bindings/dotnet/Vetsi.cs": r"FormatMaxLength\s*=\s*(\d+)",
    "bindings/java/src/main/java/org/vetsi/RealText.java": r"FORMAT_MAX_LENGTH\s*=\s*(\d+)",
}


def check_limits(root, errors):
    with open(os.path.join(root, "include", "vetsi", "vetsi.h"), encoding="utf-8") as f:
        limit = re.search(r"#define VETSI_FORMAT_MAX_LENGTH (\d+)", f.read())
    if limit is None:
        fail(errors, "include/vetsi/vetsi.h: no VETSI_FORMAT_MAX_LENGTH")
        return
    for path, pattern in LIMIT_COPIES.items():
        try:
            with open(os.path.join(root, path), encoding="utf-8") as f:
                copy = re.search(pattern, f.read())
        except FileNotFoundError:
            continue
        if copy is None:
            fail(errors, f"{path}: no copy of VETSI_FORMAT_MAX_LENGTH found")
        elif copy.group(1) != limit.group(1):
            fail(errors, f"{path}: the longest text is {copy.group(1)}, but vetsi.h has "
                 f"VETSI_FORMAT_MAX_LENGTH {limit.group(1)}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(__file__), os.pardir),
                        help="the source tree (default: this tool's)")
    root = os.path.abspath(parser.parse_args().root)
    errors = []
    statuses = read_enum(root)
    numbers, classes = read_table(root, errors)
    for name, value in statuses.items():
        if name not in numbers:
            fail(errors, f"docs/bindings.md: no row for VETSI_{name} = {value}")
        elif numbers[name] != value:
            fail(errors, f"docs/bindings.md: {name} = {numbers[name]}, but vetsi.h has {value}")
    for name in numbers:
        if name not in statuses:
            fail(errors, f"docs/bindings.md: {name} is no status of vetsi.h")

    check_limits(root, errors)
    skip = {os.path.abspath(__file__)}
    blocks = find_blocks(root, skip)
    for path, first, lines in blocks:
        check_block(os.path.relpath(path, root), first, lines, language_of(root, path),
                    statuses, classes, errors)
    for error in errors:
        print(error)
    names = ", ".join(sorted({os.path.relpath(path, root) for path, _, _ in blocks})) or "none"
    print(f"{len(statuses)} statuses of vetsi.h; the table's columns: {', '.join(classes)}; "
          f"{len(blocks)} blocks ({names}): {len(errors)} differences")
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
