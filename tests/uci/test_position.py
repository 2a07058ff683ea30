"""The position command seen from outside, in both engines: long move lists, moves that are
not legal, and the fatal errors of a bad FEN."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import uci_engine  # noqa: E402

KNIGHT_DANCE = " g1f3 g8f6 f3g1 f6g8" * 2500  # 10000 plies, 50000 characters


class Position(unittest.TestCase):
    def test_lines_are_taken_silently(self):
        lines = [
            "position startpos moves" + KNIGHT_DANCE,
            "position startpos moves e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5c6 d7c6 e1g1",
            "position startpos moves e2e5 e7e5 d2d4",           # not legal: the rest is not read
            "position startpos moves e2e4 e7e5x 0000 e7",       # malformed and truncated
            "position fen 8/P6k/8/8/8/8/8/K7 w - - 0 1 moves a7a8q h7g6 a8a1",
            "position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1 moves e1c1 e8g8",
            "position startpos moves ",
            "isready",
        ]
        for program in uci_engine.programs():
            out, err, status = uci_engine.run_lines(program, lines)
            self.assertEqual(out[1:], ["readyok"], program)
            self.assertEqual(err, "", program)
            self.assertEqual(status, 0, program)

    def test_bad_positions_end_the_program(self):
        cases = [
            ("position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1 moves e2e4",
             "board_from_fen(): bad FEN (pos=44)\n"),
            ("position fen moves e2e4", "board_from_fen(): bad FEN (pos=0)\n"),
            ("position fen 4k3/8/8/8/8/8/8/4K2k w - - 0 1", "board_init_list(): illegal position\n"),
        ]
        for program in uci_engine.programs():
            for line, message in cases:
                out, err, status = uci_engine.run_lines(program, [line, "isready"])
                self.assertEqual(err, message, (program, line))
                self.assertEqual(status, 1, (program, line))
                self.assertNotIn("readyok", out, (program, line))


if __name__ == "__main__":
    uci_engine.run_tests()
