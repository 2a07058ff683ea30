#!/usr/bin/env python3
"""scripts/sprt.sh: its arguments become the fastchess command they should (NEW first, each option
set on its own engine, the defaults, "Move Overhead" lowered on each engine that does not set it,
the extra arguments last), bad ones are refused, and a tiny
match of very fast games ends with a verdict and an Elo line. The match needs fastchess (FASTCHESS,
or on PATH) and is skipped without it."""

import os
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import uci_engine  # noqa: E402


def script():
    return os.path.join(uci_engine.DATA_DIR, os.pardir, os.pardir, "scripts", "sprt.sh")


def run(*args, fastchess="/nonexistent/fastchess", timeout=60):
    env = dict(os.environ, FASTCHESS=fastchess)
    return subprocess.run(["bash", script(), *args], capture_output=True, text=True, timeout=timeout,
                          stdin=subprocess.DEVNULL, env=env)


LOW_OVERHEAD = "option.Move Overhead=50"


def engine_options(command, name):
    """The option.* arguments of the engine with that name in a fastchess command."""
    start = command.index(f"name={name}")
    options = []
    for word in command[start + 1:]:
        if not word.startswith("option."):
            break
        options.append(word)
    return options


class SprtScript(unittest.TestCase):
    def setUp(self):
        self.engine = uci_engine.program_path("engine64")

    def test_command_built_from_the_arguments(self):
        done = run("--dry-run", "--option", "Hash=16", "--new-option", "Razoring Margin=250", "--base-option",
                   "Material=90", self.engine, os.path.dirname(self.engine), "--", "-sprt", "elo0=-3", "elo1=1")
        self.assertEqual((done.returncode, done.stderr), (0, ""))
        command = done.stdout.splitlines()
        self.assertEqual(command[:4], ["/nonexistent/fastchess", "-engine", f"cmd={self.engine}", "name=new"])
        self.assertEqual(engine_options(command, "new"),
                         ["option.OwnBook=false", LOW_OVERHEAD, "option.Hash=16", "option.Razoring Margin=250"])
        self.assertEqual(engine_options(command, "base"),
                         ["option.OwnBook=false", LOW_OVERHEAD, "option.Hash=16", "option.Material=90"])
        self.assertIn(f"cmd={self.engine}", command[command.index("name=base") - 1])
        sprt = command.index("-sprt")
        self.assertEqual(command[sprt:sprt + 5], ["-sprt", "elo0=0", "elo1=5", "alpha=0.05", "beta=0.05"])
        # One processor is left to the system and to fastchess.
        self.assertEqual(command[command.index("-concurrency") + 1], str(max(1, len(os.sched_getaffinity(0)) - 1)))
        self.assertEqual(command[-3:], ["-sprt", "elo0=-3", "elo1=1"])

    def test_move_overhead_lowered_unless_given(self):
        # (arguments, NEW's options and BASE's after "OwnBook")
        cases = [
            (["--new-option", "move overhead=300"], ["option.move overhead=300"], [LOW_OVERHEAD]),
            (["--base-option", "Move Overhead=0"], [LOW_OVERHEAD], ["option.Move Overhead=0"]),
            (["--option", "Move Overhead=200", "--new-option", "Hash=8"],
             ["option.Move Overhead=200", "option.Hash=8"], ["option.Move Overhead=200"]),
            # Only the option's own name counts.
            (["--option", "Move Overheads=7"], [LOW_OVERHEAD, "option.Move Overheads=7"],
             [LOW_OVERHEAD, "option.Move Overheads=7"]),
        ]
        for args, new, base in cases:
            with self.subTest(args=args):
                done = run("--dry-run", *args, self.engine, self.engine)
                self.assertEqual((done.returncode, done.stderr), (0, ""))
                command = done.stdout.splitlines()
                self.assertEqual(engine_options(command, "new")[1:], new)
                self.assertEqual(engine_options(command, "base")[1:], base)
        usage = run("--help").stdout
        self.assertIn('"Move Overhead" is 50 ms on each engine unless its options set it', usage)
        self.assertIn("the processors less one", usage)

    def test_bad_arguments_are_refused(self):
        engine = self.engine
        # (arguments, exit status, a part of the message on standard error)
        cases = [
            ([], 2, "give two engines"),
            ([engine], 2, "give two engines"),
            ([engine, engine, engine], 2, "give two engines"),
            (["--new-option", "Material", engine, engine], 2, 'NAME=VALUE, not "Material"'),
            (["--option", "=5", engine, engine], 2, 'NAME=VALUE, not "=5"'),
            (["--games", "3", engine, engine], 2, "even number"),
            (["--games", "x", engine, engine], 2, "whole number above 0"),
            (["--concurrency", "0", engine, engine], 2, "whole number above 0"),
            (["--tc"], 2, "--tc needs a value"),
            (["--speed", engine, engine], 2, "unknown option --speed"),
            ([engine, "/no/such/engine"], 1, "no engine program at /no/such/engine"),
            ([engine, engine], 1, "fastchess not found at /nonexistent/fastchess"),
        ]
        for args, status, message in cases:
            with self.subTest(args=args):
                done = run(*args)
                self.assertEqual((done.returncode, done.stdout), (status, ""))
                self.assertIn(message, done.stderr)

    def test_tiny_match_ends_with_a_verdict(self):
        fastchess = os.environ.get("FASTCHESS") or shutil.which("fastchess")
        if not fastchess:
            self.skipTest("fastchess not found (set FASTCHESS or put it on PATH)")
        done = run("--games", "4", "--concurrency", "2", "--tc", "0.5+0.01", "--new-option", "Material=90",
                   self.engine, self.engine, fastchess=fastchess, timeout=600)
        self.assertEqual(done.returncode, 0, done.stderr)
        lines = done.stdout.splitlines()
        self.assertRegex(lines[-2], r"^Verdict: (H1 accepted|H0 accepted|no verdict after 4 games)")
        self.assertRegex(lines[-1], r"^Elo: .*\(4 games, \+\d+ -\d+ =\d+\)$")


if __name__ == "__main__":
    uci_engine.run_tests()
