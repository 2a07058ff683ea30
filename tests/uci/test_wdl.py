#!/usr/bin/env python3
"""UCI_ShowWDL: off by default, and then every line is as without the option; on, every info line
with a score carries "wdl W D L" right after it (before a bound), the only change to any line: the
chances sum to 1000, never fall (the win) or rise (the loss) as the score of a position rises, and
a mate score is a sure win or loss."""

import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import uci_engine  # noqa: E402

POSITIONS = [
    "position startpos",
    "position fen r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
    "position fen 8/5pk1/6p1/8/3R4/6P1/5PKP/2r5 b - - 0 40",  # a rook ending, one pawn down
    "position fen 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1",  # mate in one
    "position fen k7/8/1K6/8/8/8/8/7R b - - 0 1",  # mated in one
]
SEARCH = ["setoption name MultiPV value 3", "go depth 9"]
SCORED = re.compile(r"^info .*\bscore (cp|mate) (-?\d+)( wdl (\d+) (\d+) (\d+))?( lowerbound| upperbound)? "
                    r"(time|nodes) ")
WDL = re.compile(r" wdl \d+ \d+ \d+")


def session(program, setup):
    """Each position's lines, timing words removed."""
    found = []
    with uci_engine.Engine(program) as engine:
        engine.send("setoption name OwnBook value false", *setup)
        for position in POSITIONS:
            engine.send("ucinewgame", position, *SEARCH)
            lines = engine.read_until(lambda line: line.startswith("bestmove "))
            found.append([re.sub(r" (time|nps|cpuload) \d+", "", line) for line in lines
                          if not line.startswith(("info currmove", "info hashfull"))])
        assert engine.quit() == 0
    return found


class ShowWdl(unittest.TestCase):
    def test_lines_with_and_without(self):
        for program in uci_engine.programs():
            with self.subTest(program=program):
                plain = session(program, [])
                self.assertEqual(session(program, ["setoption name UCI_ShowWDL value false"]), plain)
                self.assertEqual(session(program, ["setoption name UCI_ShowWDL value true",
                                                   "setoption name UCI_ShowWDL value false"]), plain)
                self.assertFalse([line for lines in plain for line in lines if " wdl " in line])
                shown = session(program, ["setoption name uci_showwdl value true"])
                self.assertEqual([[WDL.sub("", line) for line in lines] for lines in shown], plain)
                for position, lines in zip(POSITIONS, shown):
                    scored = [SCORED.match(line) for line in lines if " score " in line]
                    self.assertTrue(scored and all(m and m.group(3) for m in scored), (position, lines))
                    chances = []
                    for m in scored:
                        win, draw, loss = map(int, m.group(4, 5, 6))
                        self.assertEqual(win + draw + loss, 1000, m.group(0))
                        value = int(m.group(2))
                        if m.group(1) == "mate":
                            self.assertEqual((win, draw, loss), (1000, 0, 0) if value > 0 else (0, 0, 1000))
                        else:
                            chances.append((value, win, loss))
                    chances.sort()
                    for (_, win, loss), (_, next_win, next_loss) in zip(chances, chances[1:]):
                        self.assertTrue(next_win >= win and next_loss <= loss, (position, chances))
                # The mates, both ways.
                self.assertIn(" score mate 1 wdl 1000 0 0 ", "\n".join(shown[3]))
                self.assertIn(" score mate -1 wdl 0 0 1000 ", "\n".join(shown[4]))


if __name__ == "__main__":
    uci_engine.run_tests()
