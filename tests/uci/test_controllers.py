#!/usr/bin/env python3
"""What today's controllers send beyond a plain game: node limits, searchmoves, a bare go, the move
overhead, and the line shown before a bestmove that another search thread found."""

import os
import re
import struct
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import uci_engine  # noqa: E402

MOVE = r"[a-h][1-8][a-h][1-8][nbrq]?"
BESTMOVE = re.compile(rf"^bestmove ({MOVE})( ponder ({MOVE}))?$")
PV_LINE = re.compile(r"^info multipv (\d+) depth (\d+) .* pv (.*)$")
CLOSING = re.compile(r"^info time \d+ nodes (\d+) nps \d+ cpuload \d+$")
DEPTH_LINE = re.compile(r"^info depth (\d+)$")
START_KEY = 0x463B96181691FC9C  # the start position's book key

POSITIONS = [
    "position startpos",
    "position fen r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
    "position fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "position startpos moves e2e4 e7e5 g1f3 b8c6 f1b5",
]


def is_bestmove(line):
    return line.startswith("bestmove")


def search(program, setup, go):
    with uci_engine.Engine(program) as engine:
        engine.send("setoption name OwnBook value false", *setup)
        engine.sync()
        engine.send(go)
        out = engine.read_until(is_bestmove)
        if engine.quit() != 0:
            raise AssertionError("quit did not end with status 0")
        return out


class ControllerTest(unittest.TestCase):
    def test_node_limit_ends_the_search_near_the_limit(self):
        for program in uci_engine.programs():
            for threads in (1, 3):
                for nodes in (1000, 50000):
                    for position in POSITIONS:
                        with self.subTest(program=program, threads=threads, nodes=nodes, position=position):
                            setup = [f"setoption name Number of Threads value {threads}", position]
                            out = search(program, setup, f"go nodes {nodes}")
                            total = int(next(CLOSING.match(l).group(1) for l in out if CLOSING.match(l)))
                            self.assertGreaterEqual(total, min(nodes, 1))
                            self.assertLessEqual(total, nodes * 1.05 + 2000 * threads)
                            self.assertTrue(any(PV_LINE.match(l) for l in out), "at least depth 1 is shown")
                            self.assertIsNotNone(BESTMOVE.match(out[-1]))

    def test_searchmoves_restricts_the_root(self):
        cases = [
            # (position, go, setup, the moves the first variations may begin with)
            ("position startpos", "go depth 6 searchmoves a2a3 h2h3", [], {"a2a3", "h2h3"}),
            ("position startpos", "go depth 5 searchmoves zz b1c3 e7e5 e2e9", [], {"b1c3"}),
            ("position startpos", "go searchmoves g1f3 b1c3 depth 5", ["setoption name MultiPV value 3"],
             {"g1f3", "b1c3"}),
        ]
        for program in uci_engine.programs():
            for position, go, setup, allowed in cases:
                with self.subTest(program=program, go=go):
                    out = search(program, [*setup, position], go)
                    firsts = {PV_LINE.match(l).group(3).split()[0] for l in out if PV_LINE.match(l)}
                    self.assertTrue(firsts and firsts <= allowed, firsts)
                    self.assertIn(BESTMOVE.match(out[-1]).group(1), allowed)
                    shown = {int(PV_LINE.match(l).group(1)) for l in out if PV_LINE.match(l)}
                    self.assertLessEqual(max(shown), len(allowed))

    def test_searchmoves_keeps_the_book_out(self):
        # A book whose one move for the start position is e2e4: played for a plain go, not when the
        # root is restricted to other moves.
        with tempfile.TemporaryDirectory() as directory:
            path = os.path.join(directory, "book.bin")
            with open(path, "wb") as book:
                book.write(struct.pack(">QHHHH", START_KEY, (12 << 6) | 28, 1, 0, 0))
            for program in uci_engine.programs():
                with self.subTest(program=program):
                    setup = [f"setoption name BookFile value {path}", "position startpos"]
                    with uci_engine.Engine(program) as engine:
                        engine.send(*setup)
                        engine.sync()
                        engine.send("go depth 4")
                        self.assertEqual(engine.read_until(is_bestmove)[-1], "bestmove e2e4")
                        engine.send("go depth 4 searchmoves d2d4")
                        self.assertTrue(engine.read_until(is_bestmove)[-1].startswith("bestmove d2d4"))
                        self.assertEqual(engine.quit(), 0)

    def test_searchmoves_without_a_legal_move_searches_all(self):
        for program in uci_engine.programs():
            with self.subTest(program=program):
                plain = search(program, ["position startpos"], "go depth 5")
                out = search(program, ["position startpos"], "go depth 5 searchmoves e2e5 a7a6")
                self.assertEqual(out[-1], plain[-1])

    def test_bare_go_waits_for_stop(self):
        for program in uci_engine.programs():
            with self.subTest(program=program):
                with uci_engine.Engine(program) as engine:
                    engine.send("setoption name OwnBook value false", "position startpos", "isready")
                    engine.read_until(lambda line: line == "readyok")
                    engine.send("go")
                    engine.read_until(lambda line: (DEPTH_LINE.match(line) is not None
                                                    and int(DEPTH_LINE.match(line).group(1)) >= 6))
                    engine.send("isready")
                    seen = engine.read_until(lambda line: line == "readyok")
                    self.assertFalse(any(is_bestmove(l) for l in seen), "no bestmove before stop")
                    engine.send("stop")
                    self.assertIsNotNone(BESTMOVE.match(engine.read_until(is_bestmove)[-1]))
                    self.assertEqual(engine.quit(), 0)

    def test_move_overhead_is_the_clock_reserve(self):
        for program in uci_engine.programs():
            with self.subTest(program=program):
                # A one-second clock: the default reserve of 1000 ms leaves no time, so only depth 1.
                out = search(program, ["position startpos"], "go wtime 1000 btime 1000")
                depths = [int(DEPTH_LINE.match(l).group(1)) for l in out if DEPTH_LINE.match(l)]
                self.assertEqual(max(depths), 1)
                out = search(program, ["setoption name Move Overhead value 0", "position startpos"],
                             "go wtime 1000 btime 1000")
                depths = [int(DEPTH_LINE.match(l).group(1)) for l in out if DEPTH_LINE.match(l)]
                self.assertGreater(max(depths), 1)

    def test_last_line_before_bestmove_begins_with_it(self):
        for program in uci_engine.programs():
            for position in POSITIONS:
                with self.subTest(program=program, position=position):
                    out = search(program, ["setoption name Number of Threads value 4", position], "go depth 9")
                    last = [PV_LINE.match(l).group(3) for l in out if PV_LINE.match(l)][-1]
                    self.assertEqual(last.split()[0], BESTMOVE.match(out[-1]).group(1))


if __name__ == "__main__":
    uci_engine.run_tests()
