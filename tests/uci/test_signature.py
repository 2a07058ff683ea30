#!/usr/bin/env python3
"""The search's signature: the bench on one thread at its default depth over bench/positions.txt
gives the node total written in bench/signature.txt, in the 64-bit and in the i386 build. A change
that alters the total changes the search's work, and the file changes with it, on purpose."""

import os
import re
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import uci_engine  # noqa: E402

# The closing lines: "nodes <total>", "time <ms>", "nps <n>".
TOTAL_LINES = re.compile(r"^nodes (\d+)\ntime \d+\nnps \d+$")


def source_file(*parts):
    return os.path.join(uci_engine.DATA_DIR, os.pardir, os.pardir, *parts)


def expected_signature():
    with open(source_file("bench", "signature.txt")) as f:
        text = f.read().strip()
    if not text.isdigit():
        raise AssertionError(f"bench/signature.txt holds {text!r}, not a node count")
    return int(text)


def bench_total(program):
    """The node total of the closing lines of a default bench run."""
    done = subprocess.run([program, "--file", source_file("bench", "positions.txt")], capture_output=True,
                          text=True, timeout=900, stdin=subprocess.DEVNULL)
    if done.returncode != 0:
        raise AssertionError(f"{program} failed ({done.returncode}): {done.stderr!r}")
    match = TOTAL_LINES.match("\n".join(done.stdout.splitlines()[-3:]))
    if match is None:
        raise AssertionError(f"{program}: no total line in {done.stdout[-500:]!r}")
    return int(match.group(1))


class SignatureTest(unittest.TestCase):
    def check(self, name, required):
        program = uci_engine.program_path(name)
        if program is None:
            if required:
                self.fail(f"{name} is not built in {uci_engine.BUILD_DIR}")
            self.skipTest(f"{name} is not built")
        self.assertEqual(bench_total(program), expected_signature(), f"{name}: the bench signature changed")

    def test_64_bit(self):
        self.check("vexa-bench", required=True)

    def test_i386(self):
        self.check("vexa-bench-32", required=False)


if __name__ == "__main__":
    uci_engine.run_tests()
