#!/usr/bin/env python3
"""The engine under what the system gives it: a book name that is no regular file, a small stack
limit, an address-space limit too small for every search thread, and the hash-fullness figure with
many threads on a small table."""

import os
import re
import resource
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import build_info  # noqa: E402
import uci_engine  # noqa: E402

BESTMOVE = re.compile(r"^bestmove [a-h][1-8][a-h][1-8][nbrq]?( ponder \S+)?$")
HASHFULL = re.compile(r"^info hashfull (\d+)$")


def run(program, lines, cwd=None, limits=()):
    """Sends the lines, waits for the bestmove of the search they start, then quits; returns
    (stdout lines, stderr text, exit status)."""
    def set_limits():
        for which, value in limits:
            resource.setrlimit(which, (value, value))
    with subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          text=True, cwd=cwd, preexec_fn=set_limits) as process:
        process.stdin.write("".join(line + "\n" for line in lines))
        process.stdin.flush()
        out = []
        for line in process.stdout:
            out.append(line.rstrip("\n"))
            if line.startswith("bestmove"):
                break
        process.stdin.write("quit\n")
        process.stdin.close()
        out += [line.rstrip("\n") for line in process.stdout]
        err = process.stderr.read()
        return out, err, process.wait(timeout=120)


class ResourceTest(unittest.TestCase):
    def test_a_fifo_is_no_book_and_does_not_block(self):
        with tempfile.TemporaryDirectory() as directory:
            os.mkfifo(os.path.join(directory, "performance.bin"))
            os.mkfifo(os.path.join(directory, "f"))
            for program in uci_engine.programs():
                for lines in (["isready"], ["setoption name BookFile value f", "isready"],
                              ["setoption name BookFile value .", "isready"]):
                    with self.subTest(program=program, lines=lines):
                        out, err, status = run(program, lines + ["position startpos", "go depth 2"],
                                               cwd=directory)
                        self.assertEqual(status, 0, err)
                        self.assertIn("readyok", out)
                        self.assertTrue(any(BESTMOVE.match(line) for line in out), out)
                        self.assertTrue(any(line.startswith("info multipv") for line in out), "searched, not booked")

    def test_search_threads_do_not_depend_on_the_stack_limit(self):
        lines = ["setoption name Number of Threads value 4", "setoption name OwnBook value false", "isready",
                 "position fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", "go depth 16"]
        for program in uci_engine.programs():
            with self.subTest(program=program):
                out, err, status = run(program, lines, limits=[(resource.RLIMIT_STACK, 256 * 1024)])
                self.assertEqual(status, 0, err)
                self.assertTrue(BESTMOVE.match([line for line in out if line.startswith("bestmove")][0]))

    def test_threads_the_system_refuses_are_reported_and_left_out(self):
        if build_info.sanitizers(uci_engine.BUILD_DIR):
            self.skipTest("a sanitized program reserves more address space than the limit")
        # 64 threads with their 8 MB stacks do not fit in 256 MB of address space.
        lines = ["setoption name Hash value 4", "setoption name OwnBook value false",
                 "setoption name Number of Threads value 64", "isready", "position startpos", "go depth 6"]
        program = uci_engine.program_path("engine64")
        out, err, status = run(program, lines, limits=[(resource.RLIMIT_AS, 256 << 20)])
        self.assertEqual(status, 0, err)
        started = [re.match(r"^info string only (\d+) of 64 search threads could be started$", line)
                   for line in out]
        started = [int(m.group(1)) for m in started if m]
        self.assertEqual(len(started), 1, out[:5])
        self.assertTrue(1 <= started[0] < 64)
        self.assertTrue(any(BESTMOVE.match(line) for line in out))

    def test_hash_fullness_stays_within_one_thousand(self):
        lines = ["setoption name Hash value 4", "setoption name OwnBook value false",
                 "setoption name Number of Threads value 16", "isready", "position startpos", "go depth 14"]
        for program in uci_engine.programs():
            with self.subTest(program=program):
                out, err, status = run(program, lines)
                self.assertEqual(status, 0, err)
                figures = [int(HASHFULL.match(line).group(1)) for line in out if HASHFULL.match(line)]
                self.assertTrue(figures)
                self.assertLessEqual(max(figures), 1000)


if __name__ == "__main__":
    uci_engine.run_tests()
