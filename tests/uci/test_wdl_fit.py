#!/usr/bin/env python3
"""scripts/wdl-fit.py's reading of self-play games: each scored move gives the score for the side to
move, the material of the position it was played in (after en passant captures, castling and
promotions) and the game's result for that side; mate scores, unfinished games, games lost on time
and moves without a score are left out (such moves still played); the counts file it writes reads
back the same. And the engine's constants are the fit of the counts kept in the repository."""

import importlib.machinery
import os
import re
import sys
import tempfile
import types
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import uci_engine  # noqa: E402

GAMES = """[Event "Fastchess Tournament"]
[White "vexa-a"]
[Black "vexa-b"]
[Result "1-0"]
[FEN "r3k2r/1P6/8/3pP3/8/8/8/R3K2R w KQkq d6 0 1"]

1. e5d6 {+1.00/5 0.101s} e8g8 {-0.50/5 0.090s} 2. b7b8q {+M3/5 0.020s}
f8f7 {0.00/3 0.004s} 3. b8c8 a8a1 {-2.25/7, 0.010s} 1-0

[Event "Fastchess Tournament"]
[White "vexa-b"]
[Black "vexa-a"]
[Result "*"]
[FEN "4k3/8/8/8/8/8/8/4K2Q w - - 0 1"]

1. h1h8 {+9.00/5 0.101s} *

[Event "Fastchess Tournament"]
[White "vexa-b"]
[Black "vexa-a"]
[Result "0-1"]
[FEN "4k3/8/8/8/8/8/8/4K2Q w - - 0 1"]
[Termination "time forfeit"]

1. h1h8 {+9.00/5 0.101s} 0-1
"""


def load_script():
    path = os.path.join(uci_engine.DATA_DIR, os.pardir, os.pardir, "scripts", "wdl-fit.py")
    loader = importlib.machinery.SourceFileLoader("wdl_fit", path)
    module = types.ModuleType(loader.name)
    module.__file__ = path
    loader.exec_module(module)
    return module


class WdlFitReading(unittest.TestCase):
    def test_games_give_their_positions(self):
        script = load_script()
        with tempfile.TemporaryDirectory() as folder:
            pgn = os.path.join(folder, "games.pgn")
            with open(pgn, "w") as out:
                out.write(GAMES)
            # Start: rooks and pawns, 23; d5 taken en passant, 22; b7 made a queen, 30. The unscored
            # b8c8 is played all the same, so a8a1 is Black's.
            self.assertEqual(list(script.read_games(pgn)), [(100, 23, 1), (-50, 22, -1), (0, 30, -1), (-225, 30, -1)])
            games, counts = script.count_games(pgn)
            self.assertEqual(games, 1)
            # Counted to the nearest 10 centipawns.
            self.assertEqual(dict(counts), {(100, 23): [1, 0, 0], (-50, 22): [0, 0, 1], (0, 30): [0, 0, 1],
                                            (-220, 30): [0, 0, 1]})
            written = os.path.join(folder, "counts.csv")
            script.write_counts(written, games, counts)
            self.assertEqual(script.read_counts(written), (games, dict(counts)))


class WdlFitConstants(unittest.TestCase):
    def test_engine_constants_are_the_fit_of_the_kept_counts(self):
        script = load_script()
        root = os.path.join(uci_engine.DATA_DIR, os.pardir, os.pardir)
        games, counts = script.read_counts(os.path.join(root, "scripts", "data", "wdl-counts.csv"))
        self.assertGreater(games, 1000)
        params, _ = script.fit(script.Cells(counts), 2)
        with open(os.path.join(root, "src", "search", "wdl.cpp")) as source:
            text = source.read()
        engine = [float(v) for name in ("WDL_MARGIN", "WDL_SPREAD")
                  for v in re.search(name + r"\[3\] = \{([^}]*)\}", text).group(1).split(",")]
        for fitted, kept in zip(params, engine):
            self.assertAlmostEqual(fitted, kept, delta=0.01)
        self.assertEqual((script.MATERIAL_LOW, script.MATERIAL_HIGH, script.SCORE_LIMIT),
                         tuple(int(re.search(name + r" = (\d+);", text).group(1))
                               for name in ("WDL_MATERIAL_LOW", "WDL_MATERIAL_HIGH", "WDL_SCORE_LIMIT")))


if __name__ == "__main__":
    uci_engine.run_tests()
