#!/usr/bin/env python3
"""The release archives of `make dist` (BUILD_DIR/dist), each unpacked into an empty folder: its files
match its SHA256SUMS and the archives match theirs, its program needs no shared library beyond the
system's own (none at all on Linux, where the programs are static; KERNEL32 and msvcrt on
Windows), and run from that folder it answers the handshake with the endgame-table options,
searches to a fixed depth as the build's Linux program of its width does, and probes tables put
beside it. The Windows programs run under wine (engine32.exe under 32-bit wine; skipped with a
message without it). As root, each Linux archive's programs also run alone in an empty root (a
folder holding only the program, and the tables, entered with chroot): the engine's handshake,
search and table probe, and each tool's usage and a count.

    python3 tests/dist/test_archives.py --build BUILD_DIR --data tests/data
"""

import hashlib
import os
import re
import shutil
import subprocess
import sys
import tarfile
import tempfile
import unittest
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "uci"))
import uci_engine  # noqa: E402
import wine_engine  # noqa: E402

PLATFORMS = {  # archive platform -> program, the build's Linux program of its width
    "linux-x86-64": ("engine64", "engine64"),
    "linux-i386": ("engine32", "engine32"),
    "windows-x64": ("engine64.exe", "engine64"),
    "windows-x86": ("engine32.exe", "engine32"),
}
# The shared libraries the programs of the platform may need: every system of the platform has them.
SYSTEM_LIBRARIES = {
    "linux": set(),
    "windows": {"kernel32.dll", "msvcrt.dll"},
}
FILES = {"README.md", "GUI.txt", "SHA256SUMS", "LICENSES/fathom.txt", "LICENSES/gcc-runtime.txt",
         "LICENSES/GPL-3.txt"}
LINUX_FILES = {"LICENSES/glibc.txt", "LICENSES/LGPL-2.1.txt"}
# What each tool is asked in the empty root, and the first line of its answer.
TOOL_RUNS = {"vexa-perft": (["3", "startpos"], "8902")}
SEARCH = ["setoption name OwnBook value false", "position startpos moves e2e4 e7e5", "go depth 8"]
KRK = "8/8/8/4k3/8/8/8/R3K3 w - - 0 1"

PREFIX = None


def dist_dir():
    return os.path.join(uci_engine.BUILD_DIR, "dist")


def archives():
    found = {}
    for name in sorted(os.listdir(dist_dir())):
        match = re.match(r"^vexa-[\d.]+-(.+?)(\.tar\.gz|\.zip)$", name)
        if match:
            found[match.group(1)] = os.path.join(dist_dir(), name)
    return found


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def without_timing(lines):
    return [re.sub(r" (time|nps|cpuload) \d+", "", line) for line in lines
            if not line.startswith(("info currmove", "info hashfull", "info time"))]


def unpack(path, into):
    """Unpacks an archive into an empty folder and returns the folder of its files."""
    if path.endswith(".zip"):
        with zipfile.ZipFile(path) as archive:
            archive.extractall(into)
    else:
        with tarfile.open(path) as archive:
            archive.extractall(into, filter="tar")
    (top,) = os.listdir(into)
    return os.path.join(into, top)


def tool_names(folder):
    return sorted(name for name in os.listdir(folder) if name.startswith("vexa-"))


def needed_libraries(program):
    if program.endswith(".exe"):
        dump = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", program], capture_output=True, text=True,
                              check=True).stdout
        return {name.lower() for name in re.findall(r"DLL Name: (\S+)", dump)}
    dump = subprocess.run(["readelf", "-d", "-l", program], capture_output=True, text=True, check=True).stdout
    needed = set(re.findall(r"\(NEEDED\)\s+Shared library: \[(\S+)\]", dump))
    # A program with a loader (an INTERP header) needs the system's loader, itself a library.
    return needed | ({"the program loader"} if re.search(r"^\s*INTERP\b", dump, re.M) else set())


def setUpModule():
    global PREFIX
    if not os.path.isdir(dist_dir()) or not archives():
        raise unittest.SkipTest(f"no release archives in {dist_dir()} (make dist)")
    if wine_engine.find_wine() is not None:
        PREFIX = wine_engine.Prefix("wine-dist")
        PREFIX.start()


def tearDownModule():
    if PREFIX is not None:
        PREFIX.stop()


class Archives(unittest.TestCase):
    def test_one_archive_per_platform_with_its_sums(self):
        self.assertEqual(sorted(archives()), sorted(PLATFORMS))
        with open(os.path.join(dist_dir(), "SHA256SUMS")) as sums:
            listed = dict(reversed(line.split()) for line in sums if line.strip())
        self.assertEqual(listed, {os.path.basename(path): sha256(path) for path in archives().values()})

    def test_each_program_runs_from_its_unpacked_archive(self):
        for platform, path in archives().items():
            program_name, native_name = PLATFORMS[platform]
            with self.subTest(platform=platform), tempfile.TemporaryDirectory() as empty:
                folder = unpack(path, empty)
                system = platform.split("-")[0]
                self.check_files(folder, program_name, system)
                program = os.path.join(folder, program_name)
                for name in [program_name] + tool_names(folder):
                    self.assertLessEqual(needed_libraries(os.path.join(folder, name)), SYSTEM_LIBRARIES[system], name)
                launcher = self.launcher(program)
                native = uci_engine.program_path(native_name)
                if native is None:
                    self.skipTest(f"{native_name} is not built")
                self.check_runs(launcher, native, folder, program_name.endswith(".exe"))

    def test_linux_programs_run_alone_in_an_empty_root(self):
        if os.geteuid() != 0:
            self.skipTest("not root: the Linux programs are not run in an empty root (chroot)")
        for platform, path in archives().items():
            program_name, native_name = PLATFORMS[platform]
            if not platform.startswith("linux"):
                continue
            native = uci_engine.program_path(native_name)
            if native is None:
                self.skipTest(f"{native_name} is not built")
            with self.subTest(platform=platform), tempfile.TemporaryDirectory() as work:
                folder = unpack(path, os.path.join(work, "unpacked"))
                root = os.path.join(work, "root")
                for name in [program_name] + tool_names(folder):
                    # Each program alone in the root (the tables beside the engine).
                    shutil.rmtree(root, ignore_errors=True)
                    os.mkdir(root)
                    shutil.copy2(os.path.join(folder, name), root)
                    if name == program_name:
                        launcher = os.path.join(work, "chroot-engine")
                        with open(launcher, "w") as script:
                            script.write(f"#!/bin/sh\nexec chroot {root} /{name}\n")
                        os.chmod(launcher, 0o755)
                        self.check_runs(launcher, native, root, False)
                        continue
                    done = subprocess.run(["chroot", root, f"/{name}", "--help"], capture_output=True, text=True,
                                          timeout=60)
                    self.assertEqual((done.returncode, done.stdout.split(" ")[:2]), (0, ["usage:", name]), name)
                    if name in TOOL_RUNS:
                        arguments, first = TOOL_RUNS[name]
                        done = subprocess.run(["chroot", root, f"/{name}"] + arguments, capture_output=True,
                                              text=True, timeout=60)
                        self.assertEqual((done.returncode, done.stdout.split("\n")[0]), (0, first), name)

    def check_files(self, folder, program_name, system):
        present = {os.path.relpath(os.path.join(root, name), folder)
                   for root, _, names in os.walk(folder) for name in names}
        self.assertLessEqual(FILES | {program_name} | (LINUX_FILES if system == "linux" else set()), present)
        if system == "linux":
            # The tools of the build, of the archive's width.
            self.assertIn("vexa-book", present)
        with open(os.path.join(folder, "SHA256SUMS")) as sums:
            listed = dict(reversed(line.split()) for line in sums if line.strip())
        self.assertEqual(set(listed), present - {"SHA256SUMS"})
        for name, digest in listed.items():
            self.assertEqual(sha256(os.path.join(folder, name)), digest, name)

    def launcher(self, program):
        if not program.endswith(".exe"):
            return program
        if PREFIX is None:
            self.skipTest("wine is not installed")
        if program.endswith("engine32.exe") and not wine_engine.has_wine32():
            self.skipTest("32-bit wine is not installed (Debian: apt-get install wine32:i386)")
        return PREFIX.launcher(program)

    def check_runs(self, launcher, native, folder, windows):
        # The handshake, with the endgame-table options last.
        with uci_engine.Engine(launcher, cwd=folder, strip_cr=windows) as engine:
            engine.send("uci")
            lines = engine.read_until("uciok")
            self.assertRegex(lines[0], r"^Vexa [\d.]+ by the Vexa developers$")
            self.assertEqual(lines[-5], "option name SyzygyPath type string default ")
            self.assertEqual(engine.quit(), 0)
        # A fixed-depth search, as the build's Linux program of the width searches it.
        searches = {}
        for path, cwd in ((launcher, folder), (native, None)):
            with uci_engine.Engine(path, cwd=cwd, strip_cr=windows) as engine:
                engine.send(*SEARCH)
                searches[path] = without_timing(engine.read_until(lambda line: line.startswith("bestmove")))
                self.assertEqual(engine.quit(), 0)
        self.assertEqual(searches[launcher], searches[native])
        # Tables beside the program, named by a relative path from its working folder.
        tables = os.path.join(folder, "syzygy")
        shutil.copytree(os.path.join(uci_engine.DATA_DIR, "syzygy"), tables)
        with uci_engine.Engine(launcher, cwd=folder, strip_cr=windows) as engine:
            engine.send("setoption name SyzygyPath value syzygy")
            self.assertEqual(engine.sync()[-1],
                             "info string endgame tables: 5 WDL and 5 DTZ tables found, up to 3 men")
            engine.send(f"position fen {KRK}", "go depth 5")
            lines = engine.read_until(lambda line: line.startswith("bestmove"))
            self.assertTrue(any(" tbhits " in line and " tbhits 0 " not in line for line in lines), lines[-3:])
            self.assertEqual(engine.quit(), 0)
            self.assertEqual(engine.stderr(), "")


if __name__ == "__main__":
    uci_engine.run_tests()
