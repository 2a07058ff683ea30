#!/usr/bin/env python3
"""The options tables of README.md against the engine's own option list.

README.md's tables are read the way a Markdown renderer reads them: a table is a header row, a
delimiter row (cells of dashes, with optional colons) with as many cells, then the rows that follow
it up to the first blank line or line without a pipe; fenced code blocks hold no tables. The tables
of the "Options" section whose header is "Option | Type | Default | Range | Meaning", taken in order,
must list exactly the options that build/engine64 lists in its `uci` reply, in the same order, each
with the engine's type, default and range: one first table every option up to the endgame tables'
ones (named Syzygy...), the later tables those, when the engine lists them.

    test_readme.py --build BUILD_DIR --readme README.md
"""
import argparse
import re
import subprocess
import sys
import unittest

ARGS = None
OPTION_HEADER = ["Option", "Type", "Default", "Range", "Meaning"]
DELIMITER_CELL = re.compile(r"^:?-+:?$")
FENCE = re.compile(r"^ {0,3}(```+|~~~+)")


def split_row(line):
    """The cells of a table row: split at the pipes that are not escaped, without the outer ones."""
    text = line.strip()
    if text.startswith("|"):
        text = text[1:]
    if text.endswith("|") and not text.endswith("\\|"):
        text = text[:-1]
    return [cell.strip().replace("\\|", "|") for cell in re.split(r"(?<!\\)\|", text)]


def tables(text):
    """The tables of the Markdown text: a list of (line number of the header, header cells, rows)."""
    found = []
    lines = text.split("\n")
    fence = None
    i = 0
    while i < len(lines):
        line = lines[i]
        opening = FENCE.match(line)
        if fence is not None:
            if opening and opening.group(1)[0] == fence[0] and len(opening.group(1)) >= len(fence):
                fence = None
            i += 1
            continue
        if opening:
            fence = opening.group(1)
            i += 1
            continue
        if ("|" in line and i + 1 < len(lines) and "|" in lines[i + 1]
                and all(DELIMITER_CELL.match(cell) for cell in split_row(lines[i + 1]))
                and len(split_row(lines[i + 1])) == len(split_row(line))):
            header = split_row(line)
            rows = []
            i += 2
            while i < len(lines) and lines[i].strip() and "|" in lines[i]:
                rows.append(split_row(lines[i]))
                i += 1
            found.append((i, header, rows))
            continue
        i += 1
    return found


def section(text, title):
    """The text under the level-2 heading of that title, up to the next level-2 heading."""
    match = re.search(rf"^## {re.escape(title)}\n(.*?)(?=^## |\Z)", text, re.M | re.S)
    return match.group(1) if match else ""


def engine_options(engine):
    """The options of the engine's `uci` reply, in order: (name, type, default, range) each, the range
    written as the README writes it ("4 to 16384", "Always, Fail High, Never", or empty)."""
    done = subprocess.run([engine], input=b"uci\nquit\n", capture_output=True, timeout=60)
    if done.returncode != 0:
        raise AssertionError(f"{engine} ended with status {done.returncode}: {done.stderr!r}")
    options = []
    for line in done.stdout.decode("latin-1").splitlines():
        match = re.match(r"^option name (.+?) type (\S+)(?: default (.*?))?((?: min \S+ max \S+)|(?: var .*))?$",
                         line.rstrip("\r"))
        if not match:
            continue
        name, kind, default, bounds = match.groups()
        default = default or ""
        if kind == "string" and default == "":
            default = "empty"
        if bounds and bounds.startswith(" min "):
            low, high = bounds.split()[1::2]
            bounds = f"{low} to {high}"
        elif bounds:
            bounds = ", ".join(value.strip() for value in bounds.split(" var ")[1:])
        options.append((name, kind, default, bounds or ""))
    return options


class MarkdownTables(unittest.TestCase):
    """The table reader, on small texts made up for the purpose."""

    def test_cases(self):
        cases = [
            ("one table", "| A | B |\n|---|---|\n| 1 | 2 |\n| 3 | 4 |\n", [(["A", "B"], ["1", "3"])]),
            ("a blank line ends it; the rows after it are no table",
             "| A | B |\n|---|---|\n| 1 | 2 |\n\n| 3 | 4 |\n| 5 | 6 |\n", [(["A", "B"], ["1"])]),
            ("a second header makes a second table",
             "| A |\n|---|\n| 1 |\n\n| B |\n|:--:|\n| 2 |\n", [(["A"], ["1"]), (["B"], ["2"])]),
            ("a line without a pipe ends it", "| A |\n|---|\n| 1 |\ntext\n| 2 |\n", [(["A"], ["1"])]),
            ("no delimiter row, no table", "| A | B |\n| 1 | 2 |\n", []),
            ("a delimiter row of another width, no table", "| A | B |\n|---|\n| 1 | 2 |\n", []),
            ("no table in a fenced block", "```\n| A |\n|---|\n| 1 |\n```\n", []),
            ("outer pipes may be left out, pipes may be escaped",
             "A | B\n--- | ---\n`a\\|b` | 2\n", [(["A", "B"], ["`a|b`"])]),
        ]
        for label, text, expected in cases:
            with self.subTest(label):
                self.assertEqual([(header, [row[0] for row in rows]) for _, header, rows in tables(text)],
                                 expected)


class OptionsTables(unittest.TestCase):
    """The README's options tables list what the engine lists."""

    maxDiff = None

    def test_tables_list_the_engine_options_in_order(self):
        with open(ARGS.readme, encoding="utf-8") as readme:
            text = readme.read()
        option_tables = [rows for _, header, rows in tables(section(text, "Options")) if header == OPTION_HEADER]
        self.assertTrue(option_tables, "no options table in the Options section")
        listed = engine_options(ARGS.build + "/engine64")
        self.assertTrue(listed, "engine64 lists no options")

        # The first table holds every option of every build, up to the endgame tables' options; the
        # later tables hold those, when the engine lists them.
        first_table_option = next((i for i, option in enumerate(listed) if option[0].startswith("Syzygy")),
                                  len(listed))
        names = [[row[0] for row in rows] for rows in option_tables]
        self.assertEqual(names[0], [option[0] for option in listed[:first_table_option]],
                         "the first options table against the engine's list")
        if first_table_option < len(listed):
            self.assertEqual(sum(names[1:], []), [option[0] for option in listed[first_table_option:]],
                             "the endgame tables' options against the engine's list")

        rows = [row for table in option_tables for row in table]
        for option, row in zip(listed, rows):
            with self.subTest(option=option[0]):
                name, kind, default, bounds = option
                self.assertEqual(len(row), len(OPTION_HEADER), row)
                self.assertEqual(row[1], kind)
                self.assertEqual(row[2], default)
                # A spin's range may go on with a remark ("4 to 16384 (1024 in engine32)").
                self.assertTrue(row[3] == bounds or bounds and row[3].startswith(bounds + " "),
                                f"range {row[3]!r}, the engine's {bounds!r}")


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--readme", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=1)


if __name__ == "__main__":
    main()
