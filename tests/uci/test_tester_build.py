#!/usr/bin/env python3
"""The build a distributed tester's worker runs: `make -j EXE=NAME CXX=COMPILER` at the top of a copy
of the source tree leaves the engine program at ./NAME, built by that compiler alone (no tests, no
tools), and the program searches as build/engine64 does. Both compilers build in the same copy, each
in a folder of its own; a compiler that is not installed is skipped."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import uci_engine  # noqa: E402

BENCH_DEPTH = "5"
# Clang names itself in the program's .comment section; GCC's runtime objects name GCC in every program.
COMPILERS = [("g++", False), ("clang++", True)]


def source_root():
    return os.path.normpath(os.path.join(uci_engine.DATA_DIR, os.pardir, os.pardir))


def copy_tree(target):
    """The source tree without its build folders, as a fresh clone has it."""
    root = source_root()
    skip_top = lambda names: [n for n in names if n == ".git" or n.startswith("build")]
    shutil.copytree(root, target, ignore=lambda folder, names: (
        skip_top(names) if os.path.samefile(folder, root) else
        [n for n in names if n in ("__pycache__", "node_modules")]))


def fresh_environment():
    """This environment without what an enclosing make hands down (its variables, such as BUILD_DIR
    of `make check BUILD_DIR=...`, and its job slots), as a worker's shell has it."""
    return {k: v for k, v in os.environ.items() if k not in ("MAKEFLAGS", "MFLAGS", "MAKELEVEL")}


def bench_results(program):
    done = subprocess.run([program, "bench", BENCH_DEPTH], capture_output=True, text=True, timeout=300,
                          stdin=subprocess.DEVNULL)
    if done.returncode != 0:
        raise AssertionError(f"{program} bench failed ({done.returncode}): {done.stderr!r}")
    return [line for line in done.stdout.splitlines() if " bestmove " in line or line.startswith("nodes ")]


class TesterBuildTest(unittest.TestCase):
    def test_exe_build_with_each_compiler(self):
        expected = bench_results(uci_engine.program_path("engine64"))
        with tempfile.TemporaryDirectory() as scratch:
            tree = os.path.join(scratch, "vexa")
            copy_tree(tree)
            for compiler, names_clang in COMPILERS:
                with self.subTest(compiler=compiler):
                    if shutil.which(compiler) is None:
                        self.skipTest(f"{compiler} is not installed")
                    name = f"Vexa-{compiler}"
                    done = subprocess.run(["make", "-j", f"EXE={name}", f"CXX={compiler}", "JOBS=4"], cwd=tree,
                                          capture_output=True, text=True, timeout=900, stdin=subprocess.DEVNULL,
                                          env=fresh_environment())
                    self.assertEqual(done.returncode, 0, done.stderr[-2000:])
                    program = os.path.join(tree, name)
                    self.assertTrue(os.access(program, os.X_OK), f"no program {name}: {done.stdout[-1000:]}")
                    with open(program, "rb") as f:
                        self.assertEqual(b"clang version" in f.read(), names_clang)
                    folder = os.path.join(tree, "build", f"exe-{compiler}")
                    built = {n for n in os.listdir(folder) if os.access(os.path.join(folder, n), os.X_OK)
                             and os.path.isfile(os.path.join(folder, n))}
                    self.assertEqual(built, {"engine64"})
                    self.assertEqual(bench_results(program), expected)


if __name__ == "__main__":
    uci_engine.run_tests()
