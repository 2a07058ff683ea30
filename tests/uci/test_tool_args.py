#!/usr/bin/env python3
"""The command lines the tools share: --help and -h (usage on standard output, status 0), usage
errors (usage on standard error, status 2), refused positions (the refused text named on standard
error, status 1), positions as "startpos moves ..." or a FEN quoted or in words (each tool reaching
the same position as the others), and vexa-eval's several positions separated by "--". The i386
tools are checked alike when they are built."""

import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import uci_engine  # noqa: E402

TOOLS = ("vexa-perft", "vexa-eval", "vexa-bench", "vexa-book", "vexa-legal")
KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"
LINE = ["e2e4", "e7e5", "g1f3", "b8c6", "f1b5"]


def run(program, *args, stdin=""):
    done = subprocess.run([program, *args], input=stdin, capture_output=True, text=True, timeout=120)
    return done.returncode, done.stdout, done.stderr


class ToolArgumentsTest(unittest.TestCase):
    def setUp(self):
        self.suffixes = [s for s in ("", "-32") if uci_engine.program_path("vexa-perft" + s)]
        self.assertIn("", self.suffixes, "vexa-perft is not built")

    def tool(self, name, suffix):
        path = uci_engine.program_path(name + suffix)
        self.assertIsNotNone(path, name + suffix)
        return path

    def test_help(self):
        for suffix in self.suffixes:
            for name in TOOLS:
                for flag in ("--help", "-h"):
                    for args in ([flag], ["startpos", flag] if name != "vexa-legal" else [flag]):
                        status, out, err = run(self.tool(name, suffix), *args)
                        self.assertEqual((status, err), (0, ""), (name + suffix, args))
                        self.assertTrue(out.startswith(f"usage: {name}"), (name + suffix, out))

    def test_usage_errors(self):
        cases = [
            ("vexa-perft", [], "no depth given"),
            ("vexa-perft", ["3"], "no position given"),
            ("vexa-perft", ["3x", "startpos"], 'DEPTH takes a number from 0 to 64, not "3x"'),
            ("vexa-perft", ["+3", "startpos"], 'DEPTH takes a number from 0 to 64, not "+3"'),
            ("vexa-perft", ["--divide", "0", "startpos"], "DEPTH takes a number from 1 to 64"),
            ("vexa-perft", ["--deep", "3", "startpos"], 'unknown option "--deep"'),
            ("vexa-eval", [], "no position given"),
            ("vexa-eval", ["startpos", "--"], '"--" without a position on each side'),
            ("vexa-eval", ["--", "startpos"], '"--" without a position on each side'),
            ("vexa-eval", ["--option"], "--option needs a value"),
            ("vexa-eval", ["--option", "Material", "startpos"], '--option takes NAME=VALUE, not "Material"'),
            ("vexa-eval", ["--option", "Matter=3", "startpos"], 'no engine option "Matter"'),
            ("vexa-eval", ["--depth", "3", "startpos"], 'unknown option "--depth"'),
            ("vexa-bench", ["--depth", "0"], "--depth takes a number from 1 to 63"),
            ("vexa-bench", ["--threads", " 2"], '--threads takes a number from 1 to 64, not " 2"'),
            ("vexa-bench", ["--hash"], "--hash needs a value"),
            ("vexa-bench", ["startpos"], 'unknown argument "startpos"'),
            ("vexa-book", ["show"], "no book given"),
            ("vexa-book", ["generate", "5", "-o", "/nonexistent/x.pgn", "--seed", "-1"],
             '--seed takes a number from 0 to 18446744073709551615, not "-1"'),
            ("vexa-legal", ["startpos"], 'no arguments expected, not "startpos"'),
        ]
        for suffix in self.suffixes:
            for name, args, reason in cases:
                status, out, err = run(self.tool(name, suffix), *args)
                self.assertEqual((status, out), (2, ""), (name + suffix, args))
                first, _, rest = err.partition("\n")
                self.assertTrue(first.startswith(f"{name}: {reason}"), (name + suffix, args, first))
                self.assertTrue(rest.startswith(f"usage: {name}"), (name + suffix, args, err))

    def test_refused_positions(self):
        bad_fen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 junk"
        refusals = [
            (["startpos", "moves", "e2e4", "e7e5", "e1e2", "e8e7", "e2e3", "xx"], 'unknown move "xx" (move 6 of the list)'),
            (["startpos", "moves", "e2e4", "e2e4"], 'illegal move "e2e4" (move 2 of the list)'),
            (["startpos", "moves", "e2e4", "e7e5", "e1g1"], 'illegal move "e1g1" (move 3 of the list)'),
            (["8/P6k/8/8/8/8/8/K7 w - - 0 1", "moves", "a7a8"], 'illegal move "a7a8" (move 1 of the list)'),
            ([bad_fen], f'bad FEN "{bad_fen}"'),
            (bad_fen.split(), f'bad FEN "{bad_fen}"'),
            (["4k3/8/8/8/8/8/8/4K2k", "w", "-", "-"], 'bad FEN "4k3/8/8/8/8/8/8/4K2k w - -"'),
            (["4k3/4R3/8/8/8/8/8/4K3 w - - 0 1"], 'bad FEN "4k3/4R3/8/8/8/8/8/4K3 w - - 0 1"'),
            (["startpos", "e2e4"], 'unexpected "e2e4" after startpos'),
        ]
        for suffix in self.suffixes:
            for words, message in refusals:
                runs = [("vexa-perft", ["2", *words]), ("vexa-perft", ["--divide", "2", *words]),
                        ("vexa-eval", [*words]), ("vexa-eval", ["startpos", "--", *words])]
                for name, args in runs:
                    status, out, err = run(self.tool(name, suffix), *args)
                    self.assertEqual((status, out, err), (1, "", f"{name}: {message}\n"), (name + suffix, args))
            # The referee answers a refused move in its own line format and ends on a bad FEN.
            legal = self.tool("vexa-legal", suffix)
            status, out, err = run(legal, stdin="startpos moves e2e4 e2e4\nstartpos e2e4\nbogus\n"
                                                "fen 8/8/8 w - - 0 1\nstartpos\n")
            self.assertEqual(out.splitlines(), ["illegal 1 e2e4", 'error unexpected "e2e4" after startpos',
                                                "error expected startpos or fen"], out)
            self.assertEqual((status, err), (1, 'vexa-legal: bad FEN "8/8/8 w - - 0 1"\n'))

    def referee(self, suffix, line):
        """vexa-legal's answer to one position line: (FEN, legal moves)."""
        status, out, err = run(self.tool("vexa-legal", suffix), stdin=line + "\n")
        self.assertEqual(status, 0, err)
        words = out.split()
        at = words.index("legal")
        return " ".join(words[words.index("fen") + 1:at]), words[at + 1:]

    def test_every_tool_reaches_the_same_position(self):
        for suffix in self.suffixes:
            perft, evaluate = self.tool("vexa-perft", suffix), self.tool("vexa-eval", suffix)
            for start, moves in (("startpos", LINE), (KIWIPETE, ["e1c1", "h3g2", "d5e6"]), ("startpos", [])):
                start_line = "startpos" if start == "startpos" else "fen " + start
                fen, legal = self.referee(suffix, start_line + (" moves " + " ".join(moves) if moves else ""))
                forms = [[start, "moves", *moves], [" ".join([start, "moves", *moves])], [*start.split(), "moves", *moves]]
                reference = run(perft, "--divide", "2", fen)
                self.assertEqual(reference[0], 0, reference[2])
                self.assertEqual([line.split()[0] for line in reference[1].splitlines()[:-1]], legal)
                eval_reference = run(evaluate, fen)[1].splitlines()
                for words in forms:
                    self.assertEqual(run(perft, "--divide", "2", *words), reference, words)
                    status, out, err = run(evaluate, *words)
                    self.assertEqual(status, 0, err)
                    lines = out.splitlines()
                    # The report names the position as given; the rest is that of the FEN reached.
                    given = start if start != "startpos" else "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
                    self.assertEqual(lines[0], "position " + given + (" moves " + " ".join(moves) if moves else ""))
                    self.assertEqual(lines[1:], eval_reference[1:], words)

    def test_several_positions_for_vexa_eval(self):
        positions = [["startpos"], KIWIPETE.split(), ["startpos", "moves", *LINE],
                     ["4k3/8/8/8/8/8/8/4K3 w - - 0 1"]]
        options = ["--option", "King Safety=50"]
        for suffix in self.suffixes:
            evaluate = self.tool("vexa-eval", suffix)
            alone = []
            for words in positions:
                status, out, err = run(evaluate, *options, *words)
                self.assertEqual(status, 0, err)
                alone.append(out)
            args = list(options)
            for words in positions:
                args += (["--"] if len(args) > len(options) else []) + words
            status, out, err = run(evaluate, *args)
            self.assertEqual((status, err), (0, ""))
            self.assertEqual(out, "\n".join(alone))
            # The option reached the evaluation: without it the king safety term differs somewhere.
            self.assertNotEqual(run(evaluate, *[a for a in args if a not in options])[1], out)


if __name__ == "__main__":
    uci_engine.run_tests()
