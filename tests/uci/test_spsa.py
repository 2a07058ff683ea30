#!/usr/bin/env python3
"""`engine spsa`: the input of an SPSA tune, one "name, int, value, min, max, c_end, r_end" line
for each option that tunes the evaluation or the search, each as the engine declares it to uci,
and none for the settings of resources, limits and the like."""

import os
import re
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import uci_engine  # noqa: E402

SPSA_LINE = re.compile(r"^(\S.*\S), int, (-?\d+), (-?\d+), (-?\d+), (\d+), (\d+(?:\.\d+)?)$")
SPIN_LINE = re.compile(r"^option name (.+) type spin default (-?\d+) min (-?\d+) max (-?\d+)$")
# The declared spins that are not tuned: resources, limits, the clock, the strength limit, the
# endgame tables, and one value that no evaluation term reads.
NOT_TUNED = {"Hash", "Number of Threads", "Threads", "Search Time", "Search Depth", "MultiPV", "Move Overhead",
             "UCI_Elo", "SyzygyProbeDepth", "SyzygyProbeLimit", "Vexa King Pawn Endgame Bonus"}


def declared_spins(program):
    with uci_engine.Engine(program) as engine:
        engine.send("uci")
        lines = engine.read_until("uciok")
        engine.quit()
    return {m.group(1): tuple(map(int, m.group(2, 3, 4))) for m in map(SPIN_LINE.match, lines) if m}


class SpsaInput(unittest.TestCase):
    def test_one_line_per_tunable_option_as_declared(self):
        for program in uci_engine.programs():
            with self.subTest(program=program):
                done = subprocess.run([program, "spsa"], capture_output=True, text=True, timeout=60,
                                      stdin=subprocess.DEVNULL)
                self.assertEqual((done.returncode, done.stderr), (0, ""))
                lines = done.stdout.splitlines()
                matches = [SPSA_LINE.match(line) for line in lines]
                self.assertTrue(lines and all(matches), lines)
                spins = declared_spins(program)
                names = [m.group(1) for m in matches]
                self.assertEqual(len(names), len(set(names)), names)
                self.assertEqual(set(names), set(spins) - NOT_TUNED)
                for m in matches:
                    value, low, high, c_end, r_end = *map(int, m.group(2, 3, 4, 5)), float(m.group(6))
                    self.assertEqual((value, low, high), spins[m.group(1)], m.group(0))
                    self.assertTrue(low < high and low <= value <= high, m.group(0))
                    # A step that fits the range, and a learning rate above 0.
                    self.assertTrue(0 < c_end <= (high - low) / 2 and r_end > 0, m.group(0))
                done = subprocess.run([program, "spsa", "x"], capture_output=True, text=True, timeout=60,
                                      stdin=subprocess.DEVNULL)
                self.assertEqual((done.returncode, done.stdout), (2, ""))
                self.assertTrue(done.stderr.startswith("usage: "), done.stderr)


if __name__ == "__main__":
    uci_engine.run_tests()
