#!/usr/bin/env python3
"""Writes the manual page vexa(6) from scripts/dist/vexa.6.in, with the engine's version and an
OPTIONS section made from README.md's options tables (whose rows the docs test holds to the engine's
own list), so that the page names every option the engine lists without a copy to keep up to date.
With --tool PROGRAM it writes the page of a tool instead: its usage as the program prints it
(--help), and its line of the README's tools table.

    python3 scripts/make-manpage.py --readme README.md --template scripts/dist/vexa.6.in --out vexa.6
    python3 scripts/make-manpage.py --readme README.md --tool build/vexa-book --out vexa-book.6
"""

import argparse
import os
import re
import subprocess

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

HEADER = ["Option", "Type", "Default", "Range", "Meaning"]


def cells(line):
    text = line.strip().strip("|")
    return [cell.strip().replace("\\|", "|") for cell in re.split(r"(?<!\\)\|", text)]


def option_rows(readme):
    """The rows of the options tables of the README's "Options" section, in order."""
    match = re.search(r"^## Options\n(.*?)(?=^## )", readme, re.M | re.S)
    rows = []
    lines = match.group(1).split("\n") if match else []
    for i, line in enumerate(lines):
        if line.startswith("|") and cells(line) == HEADER:
            for row in lines[i + 2:]:
                if not row.startswith("|"):
                    break
                rows.append(cells(row))
    return rows


def roff(text):
    """Markdown of a table cell as roff: code in bold, links as their text, escapes for roff."""
    text = re.sub(r"\[([^\]]+)\]\([^)]*\)", r"\1", text)
    text = text.replace("\\", "\\e").replace("-", "\\-")
    text = re.sub(r"\*\*([^*]+)\*\*", r"\\fB\1\\fR", text)
    text = re.sub(r"`([^`]+)`", r"\\fB\1\\fR", text)
    return text.replace("×", "x")


def options_section(rows):
    out = []
    for name, kind, default, span, meaning in rows:
        facts = [kind]
        if default:
            facts.append(f"default {default}")
        if span:
            facts.append(span if kind == "combo" else f"range {span}")
        out += [".TP", f'.B "{roff(name)}"', f"({roff(', '.join(facts))}) {roff(meaning)}."]
    return "\n".join(out)


def tool_page(readme, program):
    """The manual page of a tool: its README line as the description, its --help as the usage."""
    name = os.path.basename(program)
    usage = subprocess.run([program, "--help"], capture_output=True, text=True, check=True).stdout
    what = "a tool of the Vexa chess engine"
    for line in readme.split("\n"):
        row = cells(line) if line.startswith("| `" + name + " ") or line.startswith("| `" + name + "`") else None
        if row and len(row) >= 2:
            what = row[1]
    lines = [f'.TH {name.upper()} 6 "" "Vexa {version()}" "Games"', ".SH NAME", f"{roff(name)} \\- {roff(what)}",
             ".SH SYNOPSIS", ".nf"] + [roff(line) for line in usage.rstrip("\n").split("\n")] + [".fi"]
    lines += [".SH DESCRIPTION", f".B {roff(name)}", f"{roff(what)}.",
              "It prints its usage with \\fB\\-\\-help\\fR; a wrong argument gives the usage on standard error",
              "and exit status 2, a position it cannot set up exit status 1.",
              ".SH SEE ALSO", ".BR vexa (6),", "and the README in", ".IR /usr/share/doc/vexa ."]
    return "\n".join(lines) + "\n"


def version():
    with open(os.path.join(ROOT, "src", "uci", "command.h")) as header:
        return re.search(r'ENGINE_NAME = "Vexa ([^"]+)"', header.read()).group(1)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--readme", required=True)
    parser.add_argument("--template")
    parser.add_argument("--tool")
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    with open(args.readme, encoding="utf-8") as f:
        readme = f.read()
    if args.tool:
        with open(args.out, "w", encoding="utf-8") as f:
            f.write(tool_page(readme, args.tool))
        return
    rows = option_rows(readme)
    if not rows:
        raise SystemExit("make-manpage: no options tables in " + args.readme)
    with open(args.template, encoding="utf-8") as f:
        page = f.read().replace("@OPTIONS@", options_section(rows)).replace("@VERSION@", version())
    with open(args.out, "w", encoding="utf-8") as f:
        f.write(page)


if __name__ == "__main__":
    main()
