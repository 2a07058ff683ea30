"""What setoption does beyond storing a value, in both engines: the "Clear Hash" button, and the info
strings for an unknown option name and for a book file that cannot be opened."""

import os
import re
import struct
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import uci_engine  # noqa: E402

BANNER = "Vexa 4.01 by the Vexa developers"
CLOCK_FIELDS = re.compile(r" (time|nps|cpuload) \d+")
POSITION = "position startpos moves e2e4"
START_KEY = 0x463B96181691FC9C  # the start position's book key


PERIODIC = re.compile(r"^info (currmove |hashfull |time \d+ nodes \d+ nps \d+ cpuload )")


def search(engine):
    """The lines of one search that repeat exactly: the once-a-second reports (which a slow build
    sends more often than a fast one) left out, the closing ones kept without their clock fields."""
    engine.send(POSITION, "go depth 7")
    lines = engine.read_until(lambda line: line.startswith("bestmove"))
    body = [line for line in lines[:-3] if not PERIODIC.match(line)]
    return [CLOCK_FIELDS.sub("", line) for line in body + lines[-3:]]


def run_in(program, folder, lines):
    """Runs the program in folder on the lines, waiting for the bestmove after each go; returns the
    lines after the banner (stderr must stay empty and the status 0)."""
    with uci_engine.Engine(program, cwd=folder) as engine:
        if engine.read_line() != BANNER:
            raise AssertionError(f"{program}: no banner")
        out = []
        for line in lines:
            engine.send(line)
            if line.startswith("go "):
                out += engine.read_until(lambda answer: answer.startswith("bestmove"))
        engine.send("isready")
        for _ in range(lines.count("isready") - out.count("readyok") + 1):
            out += engine.read_until("readyok")
        if engine.quit() != 0 or engine.stderr() != "":
            raise AssertionError(f"{program}: unclean end: {engine.stderr()!r}")
    return out[:-1]


class ClearHash(unittest.TestCase):
    def test_button_empties_the_table_as_ucinewgame_does(self):
        # A second search of the same position finds the first one's entries; after emptying the
        # table it repeats the first search exactly.
        # (label, lines between the two searches, whether the second repeats the first)
        cases = [
            ("nothing", [], False),
            ("ucinewgame", ["ucinewgame"], True),
            ("button", ["setoption name Clear Hash"], True),
            ("any case", ["setoption name clear hash"], True),
            ("with a value part", ["setoption name Clear Hash value now"], True),
            ("another row without value", ["setoption name Hash"], False),
            ("before the initialisation", None, False),
        ]
        for program in uci_engine.programs():
            for label, between, repeats in cases:
                with self.subTest(program=program, case=label), uci_engine.Engine(program) as engine:
                    self.assertEqual(engine.read_line(), BANNER)
                    engine.send("setoption name OwnBook value false")
                    if between is None:
                        # Pressed before the first isready, it leaves nothing to be emptied later.
                        engine.send("setoption name Clear Hash")
                        between = []
                    first = search(engine)
                    engine.send(*between)
                    second = search(engine)
                    self.assertEqual(second == first, repeats)
                    self.assertEqual(first[-1], "bestmove d7d5 ponder e4d5")
                    self.assertEqual(engine.quit(), 0)
                    self.assertEqual(engine.stderr(), "")
                    self.assertFalse([line for line in engine.transcript if line.startswith("info string")])


class InfoStrings(unittest.TestCase):
    def test_unknown_option_names(self):
        # (setoption line, its answer)
        cases = [
            ("setoption name Foo value 1", ['info string unknown option "Foo"']),
            ("setoption name No Such Option", ['info string unknown option "No Such Option"']),
            ("setoption\tname\tFoo\tvalue\t1\r", ['info string unknown option "Foo"']),
            ("setoption name Threads value 2", []),
            ("setoption name THREADS value 2", []),
            ("setoption name Number of Threads", []),
            ("setoption value 1 name Foo", []),
        ]
        for program in uci_engine.programs():
            for line, answer in cases:
                with self.subTest(program=program, line=line):
                    out, err, status = uci_engine.run_lines(program, [line, "isready", line, "isready"])
                    self.assertEqual((err, status), ("", 0))
                    self.assertEqual(out[1:], answer + ["readyok"] + answer + ["readyok"])

    def test_book_that_cannot_be_opened(self):
        # Run in a folder that holds one good book, "real.bin", and no "performance.bin".
        # (label, lines, answers)
        missing = 'info string cannot open book file "{}"'
        cases = [
            ("options never set", ["isready", "position startpos", "go depth 1"], None),
            ("missing file", ["setoption name BookFile value missing.bin", "isready", "ucinewgame", "isready"],
             [missing.format("missing.bin"), "readyok", "readyok"]),
            ("after the initialisation", ["isready", "setoption name BookFile value no such.bin", "isready"],
             ["readyok", missing.format("no such.bin"), "readyok"]),
            ("once per setting", ["setoption name BookFile value missing.bin",
                                  "setoption name BookFile value missing.bin", "isready"],
             [missing.format("missing.bin")] * 2 + ["readyok"]),
            ("book switched on", ["setoption name OwnBook value false", "setoption name OwnBook value true",
                                  "isready"],
             [missing.format("performance.bin"), "readyok"]),
            ("book off", ["setoption name OwnBook value false", "setoption name BookFile value missing.bin",
                          "isready", "setoption name BookFile value real.bin", "isready"],
             ["readyok", "readyok"]),
            ("good book", ["setoption name BookFile value real.bin", "isready", "position startpos",
                           "go wtime 1000 btime 1000"], None),
        ]
        with tempfile.TemporaryDirectory() as folder:
            with open(os.path.join(folder, "real.bin"), "wb") as book:
                book.write(struct.pack(">QHHHH", START_KEY, 12 << 6 | 28, 1, 0, 0))  # e2e4
            for program in uci_engine.programs():
                for label, lines, answers in cases:
                    with self.subTest(program=program, case=label):
                        out = run_in(program, folder, lines)
                        if answers is None:  # a search: only its bestmove and the readyok lines count
                            self.assertFalse([line for line in out if line.startswith("info string")], out)
                            self.assertEqual(out[0], "readyok")
                            self.assertTrue(out[-1].startswith("bestmove"))
                        else:
                            self.assertEqual(out, answers)
                self.assertIn("bestmove e2e4", run_in(program, folder, cases[-1][1]))


if __name__ == "__main__":
    uci_engine.run_tests()
