#!/usr/bin/env python3
"""The tuning build (CMake option VEXA_TUNING_NAMES), as a tuning branch turns it on: its engine
lists every option the default engine lists, in the same order, and then each tunable option whose
name has a blank once more under its tuning name (blanks as underscores); `spsa` prints names
without blanks, each of which setoption takes, setting the one value both names show; and the
search is the default engine's. Built once per build folder (engine64 only, without link-time
optimisation, which takes seconds), in BUILD_DIR/tuning-names."""

import os
import re
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import uci_engine  # noqa: E402

BENCH_DEPTH = "5"
SPIN = re.compile(r"^option name (.+) type spin default (-?\d+) min (-?\d+) max (-?\d+)$")


def build_tuning_engine():
    source = os.path.normpath(os.path.join(uci_engine.DATA_DIR, os.pardir, os.pardir))
    folder = os.path.join(uci_engine.BUILD_DIR, "tuning-names")
    env = {k: v for k, v in os.environ.items() if k not in ("MAKEFLAGS", "MFLAGS", "MAKELEVEL")}
    for command in (["cmake", "-S", source, "-B", folder, "-DCMAKE_BUILD_TYPE=Release", "-DVEXA_TUNING_NAMES=ON",
                     "-DVEXA_BUILD_TESTS=OFF", "-DVEXA_BUILD_32=OFF", "-DVEXA_LTO=OFF"],
                    ["cmake", "--build", folder, "-j", "2", "--target", "engine64"]):
        done = subprocess.run(command, capture_output=True, text=True, timeout=600, stdin=subprocess.DEVNULL,
                              env=env)
        if done.returncode != 0:
            raise AssertionError(f"{' '.join(command)} failed: {done.stdout[-1500:]}{done.stderr[-1500:]}")
    return os.path.join(folder, "engine64")


def listing(program, setup=()):
    out, err, status = uci_engine.run_lines(program, [*setup, "uci", "quit"])
    assert (err, status) == ("", 0), (err, status)
    return [line for line in out if line.startswith("option name ")]


def bench(program):
    done = subprocess.run([program, "bench", BENCH_DEPTH], capture_output=True, text=True, timeout=300,
                          stdin=subprocess.DEVNULL)
    return [line for line in done.stdout.splitlines() if " bestmove " in line or line.startswith("nodes ")]


class TuningNames(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.default = uci_engine.program_path("engine64")
        cls.tuning = build_tuning_engine()

    def test_listing_adds_the_tuning_names_after_the_others(self):
        default, tuning = listing(self.default), listing(self.tuning)
        self.assertEqual(tuning[:len(default)], default)
        added = tuning[len(default):]
        spins = {m.group(1): m.group(2, 3, 4) for m in map(SPIN.match, default) if m}
        self.assertEqual(len(added), 17)
        for line in added:
            m = SPIN.match(line)
            self.assertTrue(m and " " not in m.group(1), line)
            self.assertEqual(spins[m.group(1).replace("_", " ")], m.group(2, 3, 4), line)

    def test_spsa_names_set_the_options(self):
        done = subprocess.run([self.tuning, "spsa"], capture_output=True, text=True, timeout=60,
                              stdin=subprocess.DEVNULL)
        self.assertEqual((done.returncode, done.stderr), (0, ""))
        names = [line.split(",")[0] for line in done.stdout.splitlines()]
        self.assertEqual(len(names), 18)
        self.assertFalse([name for name in names if " " in name])
        # Each name set to its minimum plus one (then the other name of the row shows it as well),
        # written as an OpenBench worker's fastchess sends it.
        setup = []
        expected = {}
        for line in done.stdout.splitlines():
            name, _, value, low, high, *_ = [word.strip() for word in line.split(",")]
            setup.append(f"setoption name {name} value {int(low) + 1}")
            expected[name] = expected[name.replace("_", " ")] = int(low) + 1
        shown = {m.group(1): int(m.group(2)) for m in map(SPIN.match, listing(self.tuning, setup)) if m}
        self.assertEqual({name: shown[name] for name in expected}, expected)

    def test_search_is_the_default_engines(self):
        self.assertEqual(bench(self.tuning), bench(self.default))


if __name__ == "__main__":
    uci_engine.run_tests()
