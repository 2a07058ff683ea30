"""The position command seen from outside, in both engines: long move lists, moves that are
not legal, runs of blanks and tabs around its words, and the fatal errors of a bad FEN."""

import os
import re
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import uci_engine  # noqa: E402

KNIGHT_DANCE = " g1f3 g8f6 f3g1 f6g8" * 2500  # 10000 plies, 50000 characters
CLOCK_FIELDS = re.compile(r" (time|nps|cpuload) \d+")

# The position after 1. e4, as a FEN with its en-passant field.
AFTER_E4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"
# (the plain line, the FEN the engine must hold after it, lines with other blanks and tabs that must
# give the same position)
SPACINGS = [
    (f"position fen {AFTER_E4}", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", [
        f"position fen  {AFTER_E4}",
        f"position  fen  {AFTER_E4}",
        f"position fen \t {AFTER_E4}  ",
    ]),
    (f"position fen {AFTER_E4} moves e7e5 g1f3",
     "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 1", [
         f"position fen  {AFTER_E4} moves e7e5 g1f3",
         f"position  fen  {AFTER_E4}  moves  e7e5  g1f3",
         f"position fen {AFTER_E4}   moves   e7e5   g1f3   ",
         "position\tfen\t\t" + AFTER_E4.replace(" ", " \t ") + "\tmoves\t e7e5\tg1f3\t",
     ]),
    ("position startpos moves e2e4 e7e5 g1f3", "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 1", [
        "position  startpos  moves  e2e4  e7e5  g1f3  ",
        "position \tstartpos\tmoves\t\te2e4 e7e5\t g1f3",
    ]),
]


def held_position(program, line):
    """Sends line (raw, so that tabs stay tabs), then d and a fixed-depth search; returns the FEN
    that d shows and the search's lines without their clock fields."""
    with uci_engine.Engine(program) as engine:
        engine.read_line()  # the banner
        engine.send("setoption name OwnBook value false")
        engine.send_raw(line + "\n")
        engine.send("d")
        shown = engine.read_until(lambda text: text.startswith("Checkers:"))
        engine.send("go depth 4")
        searched = engine.read_until(lambda text: text.startswith("bestmove"))
        if engine.quit() != 0 or engine.stderr() != "":
            raise AssertionError(f"{program}: unclean end: {engine.stderr()!r}")
    fens = [text[len("Fen: "):] for text in shown if text.startswith("Fen: ")]
    return fens, [CLOCK_FIELDS.sub("", text) for text in searched if not text.startswith("info currmove ")]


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

    def test_runs_of_blanks_give_the_same_position(self):
        for program in uci_engine.programs():
            for plain, fen, variants in SPACINGS:
                reference = held_position(program, plain)
                self.assertEqual(reference[0], [fen], (program, plain))
                self.assertTrue(reference[1][-1].startswith("bestmove "), reference[1])
                for line in variants:
                    with self.subTest(program=program, line=line):
                        self.assertEqual(held_position(program, line), reference)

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

    def test_chess960_castling_in_the_move_list(self):
        """Castling given as the king taking its own rook with UCI_Chess960 set, the usual e1g1
        without it. Each list ends with a move that is legal only if the castlings put the rooks
        where the variant puts them, so the engine's answer is a move of the side the referee
        has to move only when the whole list was taken."""
        cases = [
            (True, "rk5r/pp4pp/8/8/8/8/PP4PP/RK5R w HAha - 0 1", "b1a1 b8a8 d1d7"),
            (True, "rk5r/pp4pp/8/8/8/8/PP4PP/RK5R w KQkq - 0 1", "b1h1 b8a8 f1f7"),
            (True, "1r4kr/p6p/8/8/8/8/P6P/1R4KR w HBhb - 0 1", "g1h1 g8h8 f1f6"),
            (True, "r3k2r/p6p/8/8/8/8/P6P/R3K2R w KQkq - 0 1", "e1h1 e8a8 f1f7"),
            (False, "r3k2r/p6p/8/8/8/8/P6P/R3K2R w KQkq - 0 1", "e1g1 e8c8 f1f7"),
        ]
        for program in uci_engine.programs():
            for chess960, fen, moves in cases:
                referee = [uci_engine.program_path("vexa-legal")] + (["--chess960"] if chess960 else [])
                answer = subprocess.run(referee, input=f"fen {fen} moves {moves}\n", capture_output=True,
                                        text=True, timeout=60).stdout.split()
                self.assertEqual(answer[0], "ongoing", (fen, moves, answer))
                legal = answer[answer.index("legal") + 1:]
                with uci_engine.Engine(program) as engine:
                    engine.send(f"setoption name UCI_Chess960 value {'true' if chess960 else 'false'}",
                                f"position fen {fen} moves {moves}", "go depth 3")
                    best = engine.read_until(lambda line: line.startswith("bestmove"))[-1].split()[1]
                    self.assertIn(best, legal, (program, fen, moves))
                    self.assertEqual(engine.quit(), 0)


if __name__ == "__main__":
    uci_engine.run_tests()
