#!/usr/bin/env python3
"""Makes the Debian packages of a build (make deb): vexa_VERSION_amd64.deb from engine64 and the
64-bit tools, and vexa_VERSION_i386.deb from engine32 and the i386 tools where they are built, in
OUT_DIR. Each installs, as Debian's chess engines do, the engine as /usr/games/vexa and the tools
beside it (scripts/install.sh), the README and GUI notes, the licence file in Debian's format
(/usr/share/doc/vexa/copyright: Vexa's, and those of what the static programs hold: fathom, the
GNU C library, the GCC runtime) and the manual pages (vexa(6), one per tool). The programs are linked statically,
so the packages depend on nothing; Built-Using names the C library and the compiler whose code
they hold.

    python3 scripts/make-deb.py --build build --out build/deb
"""

import argparse
import email.utils
import gzip
import os
import re
import shutil
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DOCDIR = "/usr/share/doc/vexa"
MAINTAINER = os.environ.get("DEB_MAINTAINER", "Vexa developers <vexa-developers@example.org>")
# Architecture -> the build's engine program and the suffix of its tools.
ARCHITECTURES = {"amd64": ("engine64", ""), "i386": ("engine32", "-32")}
# The development packages whose static libraries the programs of each architecture hold.
STATIC_SOURCES = {"amd64": ["libc6-dev", "libstdc++-12-dev"], "i386": ["libc6-dev-i386", "lib32stdc++-12-dev"]}

VEXA_LICENCE = """\
License: Vexa
 The Vexa developers have not chosen a licence for Vexa yet; until they do,
 all rights are reserved."""

COPYRIGHT = """\
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Vexa

Files: *
Copyright: the Vexa developers
{vexa_licence}

Files: fathom/*
Copyright: 2015 basil00
 2016-2019 Jon Dart
Comment: fathom, the Syzygy probing library, is compiled into the programs.
License: Expat
{fathom_licence}

Files: glibc/*
Copyright: Free Software Foundation, Inc.
Comment: The GNU C library is linked statically into the programs.
License: LGPL-2.1+
 This library is free software; you can redistribute it and/or modify it
 under the terms of the GNU Lesser General Public License as published by
 the Free Software Foundation; either version 2.1 of the License, or (at
 your option) any later version.
 .
 On Debian systems, the complete text of the GNU Lesser General Public
 License version 2.1 can be found in "/usr/share/common-licenses/LGPL-2.1".

Files: gcc-runtime/*
Copyright: Free Software Foundation, Inc.
Comment: The GCC runtime (libstdc++, libgcc) is linked statically into the
 programs, under the GCC Runtime Library Exception, version 3.1.
License: GPL-3+ with GCC-exception-3.1
 This library is free software; you can redistribute it and/or modify it
 under the terms of the GNU General Public License as published by the Free
 Software Foundation; either version 3, or (at your option) any later
 version, with the GCC Runtime Library Exception, version 3.1.
 .
 On Debian systems, the complete text of the GNU General Public License
 version 3 can be found in "/usr/share/common-licenses/GPL-3".
"""

# The programs are static on purpose: so that they run on any Linux of their processor.
OVERRIDES = "vexa: statically-linked-binary [{path}]\n"

DESCRIPTION = """\
Description: UCI chess engine
 Vexa is a chess engine: a program without a window that plays and analyses
 chess for a graphical chess program, a match runner or any other controller
 speaking the Universal Chess Interface (UCI). It searches with alpha-beta on
 1 to 64 threads sharing one transposition table, reports up to 10 principal
 variations, probes Syzygy endgame tables and plays from an opening book.
 .
 Its tools come with it: vexa-book makes opening books, vexa-perft counts
 move trees, vexa-eval shows the evaluation term by term, vexa-bench runs
 the bench."""


def version():
    with open(os.path.join(ROOT, "src", "uci", "command.h")) as header:
        return re.search(r'ENGINE_NAME = "Vexa ([^"]+)"', header.read()).group(1)


def release_time():
    """The time of the last commit (or SOURCE_DATE_EPOCH), so that the package is the same each time."""
    if "SOURCE_DATE_EPOCH" in os.environ:
        return int(os.environ["SOURCE_DATE_EPOCH"])
    done = subprocess.run(["git", "-C", ROOT, "log", "-1", "--format=%ct"], capture_output=True, text=True)
    return int(done.stdout.strip()) if done.returncode == 0 and done.stdout.strip() else int(time.time())


def fathom_licence(build):
    source = os.path.join(ROOT, ".deps", "fathom")
    with open(os.path.join(build, "CMakeCache.txt")) as cache:
        for line in cache:
            if line.startswith("VEXA_FATHOM_SOURCE:"):
                source = line.split("=", 1)[1].strip()
    with open(os.path.join(source, "LICENSE")) as f:
        text = f.read()
    # The licence's own text from its permission notice on, in the file format's indented form.
    body = text[text.index("Permission"):].strip().split("\n")
    return "\n".join(" " + line if line.strip() else " ." for line in body)


def built_using(architecture):
    done = subprocess.run(["dpkg-query", "-W", "-f", "${source:Package} (= ${source:Version})\n"]
                          + STATIC_SOURCES[architecture], capture_output=True, text=True)
    return sorted(set(done.stdout.split("\n")) - {""}) if done.returncode == 0 else []


def program_view(build, architecture, view):
    """A folder that looks like a build of the architecture's programs to scripts/install.sh."""
    engine, suffix = ARCHITECTURES[architecture]
    os.makedirs(view)
    os.symlink(os.path.join(build, engine), os.path.join(view, "engine64"))
    for name in sorted(os.listdir(build)):
        match = re.fullmatch(r"(vexa-[a-z0-9]+)" + re.escape(suffix), name)
        if match and not (suffix == "" and name.endswith("-32")) and os.access(os.path.join(build, name), os.X_OK):
            os.symlink(os.path.join(build, name), os.path.join(view, match.group(1)))


def write(path, text, mode=0o644):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)
    os.chmod(path, mode)


def gzip_file(path, mtime):
    with open(path, "rb") as f:
        data = f.read()
    with open(path + ".gz", "wb") as out, gzip.GzipFile(filename="", mode="wb", compresslevel=9, fileobj=out,
                                                        mtime=mtime) as packed:
        packed.write(data)
    os.chmod(path + ".gz", 0o644)
    os.remove(path)


def make_package(build, architecture, out, work):
    stage = os.path.join(work, architecture)
    view = os.path.join(work, architecture + "-programs")
    program_view(build, architecture, view)
    subprocess.run(["bash", os.path.join(ROOT, "scripts", "install.sh"), "install", view, stage, "/usr/games",
                    "/usr/share/man", DOCDIR], check=True, stdout=subprocess.DEVNULL)
    doc = stage + DOCDIR
    os.remove(os.path.join(doc, "installed-files"))
    when = release_time()
    man6 = os.path.join(stage, "usr/share/man/man6")
    for page in os.listdir(man6):
        gzip_file(os.path.join(man6, page), when)
    gzip_file(os.path.join(doc, "README.md"), when)
    write(os.path.join(doc, "copyright"),
          COPYRIGHT.format(vexa_licence=VEXA_LICENCE, fathom_licence=fathom_licence(build)))
    stamp = email.utils.formatdate(when)
    write(os.path.join(doc, "changelog"),
          f"vexa ({version()}) unstable; urgency=medium\n\n  * Vexa {version()}.\n\n -- {MAINTAINER}  {stamp}\n")
    gzip_file(os.path.join(doc, "changelog"), when)
    programs = sorted(os.listdir(os.path.join(stage, "usr/games")))
    write(os.path.join(stage, "usr/share/lintian/overrides/vexa"),
          "".join(OVERRIDES.format(path=f"usr/games/{name}") for name in programs))
    size = sum(os.path.getsize(os.path.join(root, name)) for root, _, names in os.walk(stage) for name in names)
    fields = ["Package: vexa", f"Version: {version()}", f"Architecture: {architecture}", f"Maintainer: {MAINTAINER}",
              f"Installed-Size: {(size + 1023) // 1024}",
              "Section: games", "Priority: optional"]
    using = built_using(architecture)
    if using:
        fields.append("Built-Using: " + ", ".join(using))
    write(os.path.join(stage, "DEBIAN", "control"), "\n".join(fields) + "\n" + DESCRIPTION + "\n")
    for root, dirs, _ in os.walk(stage):
        for name in dirs:
            os.chmod(os.path.join(root, name), 0o755)
    package = os.path.join(out, f"vexa_{version()}_{architecture}.deb")
    subprocess.run(["dpkg-deb", "--root-owner-group", "-Zxz", "--build", stage, package], check=True,
                   stdout=subprocess.DEVNULL, env=dict(os.environ, SOURCE_DATE_EPOCH=str(when)))
    return package


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build")
    parser.add_argument("--out", default=None)
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    out = os.path.abspath(args.out or os.path.join(build, "deb"))
    if shutil.which("dpkg-deb") is None:
        sys.exit("make-deb: dpkg-deb not found (Debian's dpkg)")
    if not os.path.exists(os.path.join(build, "engine64")):
        sys.exit(f"make-deb: no {build}/engine64 (make build)")
    work = os.path.join(out, "work")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    for architecture, (engine, _) in ARCHITECTURES.items():
        if os.path.exists(os.path.join(build, engine)):
            package = make_package(build, architecture, out, work)
            print(f"{os.path.relpath(package)}: {os.path.getsize(package)} bytes")
    shutil.rmtree(work)


if __name__ == "__main__":
    main()
