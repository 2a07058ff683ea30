#!/usr/bin/env python3
"""The bench tool: the same nodes and best moves on every run, in the 64-bit and the i386 build,
and the same as the engine itself gives for the same commands through its protocol."""

import importlib.util
import os
import re
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import uci_engine  # noqa: E402

DEPTH = "6"
POSITION_LINE = re.compile(r"^(\d+) nodes (\d+) bestmove (\S+) ; (.*)$")
TOTAL_LINES = [re.compile(r"^nodes (\d+)$"), re.compile(r"^time (\d+)$"), re.compile(r"^nps (\d+)$")]
CLOSING = re.compile(r"^info time \d+ nodes (\d+) nps \d+ cpuload \d+$")


def source_file(*parts):
    return os.path.join(uci_engine.DATA_DIR, os.pardir, os.pardir, *parts)


def bench_file():
    return source_file("bench", "positions.txt")


def read_totals(lines):
    """The nodes, time and nps of the bench's three closing lines, or None."""
    matches = [pattern.match(line) for pattern, line in zip(TOTAL_LINES, lines[-3:])]
    return [int(m.group(1)) for m in matches] if len(matches) == 3 and all(matches) else None


def tester_parser():
    """parse_bench of scripts/openbench-bench.py: the bench's output read as a distributed tester's
    worker reads it."""
    found = importlib.util.spec_from_file_location("openbench_bench", source_file("scripts", "openbench-bench.py"))
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module.parse_bench


def run_bench(program, *args):
    done = subprocess.run([program, "--file", bench_file(), *args], capture_output=True, text=True,
                          timeout=600, stdin=subprocess.DEVNULL)
    if done.returncode != 0:
        raise AssertionError(f"{program} failed ({done.returncode}): {done.stderr!r}")
    lines = done.stdout.splitlines()
    positions = [POSITION_LINE.match(line) for line in lines[:-3]]
    totals = read_totals(lines)
    if totals is None or not all(positions):
        raise AssertionError(f"{program}: unexpected output {done.stdout!r}")
    return [(int(m.group(2)), m.group(3)) for m in positions], totals[0]


def read_fens():
    fens = []
    with open(bench_file()) as f:
        for line in f:
            line = line.strip()
            if line and not line.startswith("#"):
                fens.append(line.split(";")[0].strip())
    return fens


class BenchTest(unittest.TestCase):
    def setUp(self):
        self.bench = uci_engine.program_path("vexa-bench")
        if self.bench is None:
            self.fail("build/vexa-bench is missing")

    def test_repeats_exactly_in_both_builds(self):
        first, first_total = run_bench(self.bench, "--depth", DEPTH)
        self.assertEqual(len(first), len(read_fens()))
        self.assertEqual(first_total, sum(nodes for nodes, _ in first))
        self.assertEqual(run_bench(self.bench, "--depth", DEPTH), (first, first_total))
        bench32 = uci_engine.program_path("vexa-bench-32")
        if bench32 is not None:
            self.assertEqual(run_bench(bench32, "--depth", DEPTH), (first, first_total))

    def test_matches_the_engine_driven_through_its_commands(self):
        results, _ = run_bench(self.bench, "--depth", DEPTH)
        with uci_engine.Engine(uci_engine.program_path("engine64")) as engine:
            engine.send("setoption name OwnBook value false")
            engine.sync()
            for fen, (nodes, best) in zip(read_fens(), results):
                engine.send("ucinewgame", "position fen " + fen, "go depth " + DEPTH)
                lines = engine.read_until(lambda line: line.startswith("bestmove"))
                closing = [CLOSING.match(line) for line in lines if CLOSING.match(line)]
                self.assertEqual((int(closing[-1].group(1)), lines[-1].split()[1]), (nodes, best), fen)
            self.assertEqual(engine.quit(), 0)

    def test_several_threads_complete(self):
        results, total = run_bench(self.bench, "--depth", "4", "--threads", "3", "--hash", "8")
        self.assertEqual(total, sum(nodes for nodes, _ in results))
        self.assertTrue(all(nodes > 0 and best != "0000" for nodes, best in results))

    def test_engine_bench_argument_runs_the_same_bench(self):
        results, total = run_bench(self.bench, "--depth", DEPTH)
        for program in uci_engine.programs():
            with self.subTest(program=program):
                done = subprocess.run([program, "bench", DEPTH], capture_output=True, text=True, timeout=600,
                                      stdin=subprocess.DEVNULL)
                self.assertEqual((done.returncode, done.stderr), (0, ""))
                lines = done.stdout.splitlines()
                self.assertEqual(lines[0], "Vexa 4.01 by the Vexa developers")
                positions = [POSITION_LINE.match(line) for line in lines[1:-3]]
                self.assertTrue(all(positions), lines)
                self.assertEqual([(int(m.group(2)), m.group(3)) for m in positions], results)
                self.assertEqual(read_totals(lines)[0], total)
                for args in (["foo"], ["bench", "0"], ["bench", "64"], ["bench", "x"], ["bench", "6", "7"],
                             ["bench", "+6"], ["bench", ""]):
                    done = subprocess.run([program, *args], capture_output=True, text=True, timeout=60,
                                          stdin=subprocess.DEVNULL)
                    self.assertEqual((done.returncode, done.stdout), (2, ""), args)
                    self.assertTrue(done.stderr.startswith("usage: "), args)

    def test_totals_read_right_from_the_last_line_up(self):
        """A tester's worker takes the first number beside "nodes" and beside "nps" from the last
        line up: it must get the node total and a speed that agrees with the time, never the time."""
        parse = tester_parser()
        for program in [[self.bench, "--file", bench_file(), "--depth", DEPTH]] + [
                [engine, "bench", DEPTH] for engine in uci_engine.programs()]:
            with self.subTest(program=program[0]):
                done = subprocess.run(program, capture_output=True, text=True, timeout=600, stdin=subprocess.DEVNULL)
                lines = done.stdout.splitlines()
                nodes = sum(int(m.group(2)) for m in map(POSITION_LINE.match, lines) if m)
                time = int(next(m.group(1) for m in map(re.compile(r"\btime (\d+)").search, reversed(lines)) if m))
                read_nodes, read_nps = parse(done.stdout)
                self.assertEqual(read_nodes, nodes)
                # The time is whole milliseconds, cut from the microseconds the speed is figured from.
                self.assertGreater(read_nps, nodes * 1000 // (time + 1), (time, read_nps))
                if time > 0:
                    self.assertLessEqual(read_nps, nodes * 1000 // time, (time, read_nps))

    def test_bad_arguments_are_refused(self):
        for args in (["--depth"], ["--depth", "0"], ["--depth", "64"], ["--threads", "65"], ["--hash", "x"],
                     ["--hash", "3"], ["--speed"], ["6"]):
            done = subprocess.run([self.bench, *args], capture_output=True, text=True, timeout=60)
            self.assertEqual((done.returncode, done.stdout), (2, ""), args)
            self.assertIn("usage: vexa-bench", done.stderr, args)
        done = subprocess.run([self.bench, "--file", os.path.join(os.sep, "no", "such", "file")],
                              capture_output=True, text=True, timeout=60)
        self.assertEqual((done.returncode, done.stdout), (1, ""))
        self.assertIn("/no/such/file", done.stderr)


if __name__ == "__main__":
    uci_engine.run_tests()
