"""The limited strength seen from outside: the options' declarations, mates and recaptures found
at the lowest level, weaker moves at a lower level by the engine's own full-strength judgement,
truthful info lines and messages, and searches with the limit off that equal the unlimited ones."""

import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import uci_engine  # noqa: E402

SETUP = ["setoption name OwnBook value false"]
MOVE = r"[a-h][1-8][a-h][1-8][nbrq]?"
BESTMOVE = re.compile(rf"^bestmove ({MOVE})")
CLOCKS = "go wtime 10000 btime 10000 winc 100 binc 100"

# Middlegame positions with a real choice (quiet and tactical), fixed for the level comparison.
POSITIONS = [
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
    "r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQ1RK1 w - - 0 7",
    "rnbqk2r/ppp1bppp/4pn2/3p4/2PP4/2N2N2/PP2PPPP/R1BQKB1R w KQkq - 2 5",
    "r2qkb1r/pp2pppp/2n2n2/3p1b2/3P4/2N2N2/PP2PPPP/R1BQKB1R w KQkq - 4 6",
    "r1bqk2r/pp2bppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQK2R w KQkq - 0 7",
    "rn1qkb1r/pp3ppp/2p1pn2/3p1b2/2PP4/1QN1P3/PP3PPP/R1B1KBNR w KQkq - 0 6",
    "r1b2rk1/pp1nqppp/2pbpn2/3p4/2PP4/2NBPN2/PPQ2PPP/R1B2RK1 w - - 0 9",
    "2rq1rk1/pp1bppbp/3p1np1/4n3/3NP3/1BN1BP2/PPPQ2PP/2KR3R w - - 0 12",
    "r3k2r/ppq2ppp/2nbpn2/3p4/3P4/2NBPN2/PPQ2PPP/R3K2R w KQkq - 0 11",
    "r1bqr1k1/pp1n1ppp/2pb1n2/3p4/3P4/2NBPN2/PPQ2PPP/R1B2RK1 w - - 0 10",
    "rnb1k2r/pp2qppp/2pp1n2/4p3/2B1P3/2NP1N2/PPP2PPP/R2QK2R w KQkq - 0 7",
    "r2q1rk1/1b2bppp/p2ppn2/1p6/3NP3/1BN1B3/PPP2PPP/R2Q1RK1 w - - 0 11",
]


def session(program, commands, levels=None, seed=None):
    """Runs the commands (each go to its bestmove) in one engine; returns each go's lines."""
    results = []
    with uci_engine.Engine(program) as engine:
        engine.send(*SETUP)
        if levels is not None:
            engine.send("setoption name UCI_LimitStrength value true", f"setoption name UCI_Elo value {levels}")
        if seed is not None:
            engine.send(f"setoption name Vexa Strength Seed value {seed}")
        for command in commands:
            engine.send(command)
            if command.startswith("go"):
                results.append(engine.read_until(lambda line: line.startswith("bestmove")))
        engine.quit()
    return results


def played(lines):
    return BESTMOVE.match(lines[-1]).group(1)


def last_cp(lines):
    for line in reversed(lines):
        m = re.search(r" score (cp|mate) (-?\d+)", line)
        if m:
            return int(m.group(2)) if m.group(1) == "cp" else (100000 if int(m.group(2)) > 0 else -100000)
    raise AssertionError("no score")


ANNOUNCED = re.compile(rf"^info string UCI_Elo \d+ plays ({MOVE}) instead of ({MOVE})$")
PV_DEPTH = re.compile(r"^info (?:multipv \d+ )?depth (\d+) .* pv (.*)$")
ITERATION_DONE = re.compile(r"^info depth (\d+) seldepth ")


def closing_faults(lines):
    """What is wrong with the end of one limited search: the message names two moves of one
    iteration, the deepest that completed, and the move played; the last line shown is that
    iteration's line of the move played; without a message it is a line of the move played."""
    best = BESTMOVE.match(lines[-1]).group(1)
    pvs = [(int(m.group(1)), m.group(2).split(), line) for m, line in ((PV_DEPTH.match(l), l) for l in lines) if m]
    depth, moves, last = pvs[-1]
    faults = []
    if moves[0] != best:
        faults.append(f"last line {last!r} does not begin with {best}")
    ponder = lines[-1].split()[3:4]
    if ponder and moves[1:2] != ponder:
        faults.append(f"ponder {ponder} is not the second move of {last!r}")
    said = [m for m in (ANNOUNCED.match(l) for l in lines) if m]
    if said:
        played, replaced = said[0].groups()
        completed = max(int(m.group(1)) for m in (ITERATION_DONE.match(l) for l in lines) if m)
        if played == replaced:
            faults.append(f"{said[0].group(0)!r} names one move twice")
        if played != best:
            faults.append(f"{said[0].group(0)!r} but bestmove {best}")
        if depth != completed:
            faults.append(f"last line of depth {depth}, the deepest iteration done is {completed}")
        if not any(d == depth and m[0] == replaced and l.startswith("info multipv 1 ") for d, m, l in pvs[:-1]):
            faults.append(f"{replaced} was not shown first at depth {depth}")
    return faults


class StrengthTest(unittest.TestCase):
    def test_options_declared_with_their_limits_and_defaults(self):
        for program in uci_engine.programs():
            out, _, status = uci_engine.run_lines(program, ["uci", "quit"])
            self.assertEqual(status, 0)
            options = [line for line in out if line.startswith("option name ")]
            self.assertIn("option name UCI_LimitStrength type check default false", options)
            self.assertIn("option name UCI_Elo type spin default 1000 min 1000 max 2150", options)
            # The two come after the common rows, right after each other, before any endgame-table
            # row; the seed is settable but not declared.
            first = options.index("option name UCI_LimitStrength type check default false")
            self.assertGreater(first, options.index("option name Number of Threads type spin default 1 min 1 max 64"))
            self.assertEqual(options[first + 1], "option name UCI_Elo type spin default 1000 min 1000 max 2150")
            self.assertFalse(any(line.startswith("option name Syzygy") for line in options[:first]))
            self.assertFalse(any("Strength Seed" in line for line in out))

    def test_lowest_level_still_mates_and_recaptures(self):
        cases = [
            # (position, the move that must be played)
            ("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "d1d8"),  # back-rank mate in one
            ("r1b1kb1r/pppp1ppp/2n2n2/4p3/2B1P2q/5N2/PPPP1PPP/RNBQK2R w KQkq - 0 1", "f3h4"),  # a queen hangs
            ("rnb1kbnr/pppp1ppp/8/4p3/4P2q/5N2/PPPP1PPP/RNBQKB1R w KQkq - 0 1", "f3h4"),
            ("4k3/8/8/3q4/8/2N5/8/4K3 w - - 0 1", "c3d5"),  # a queen for nothing in an ending
        ]
        for program in uci_engine.programs():
            for seed in (1, 2, 3, 4, 5):
                for fen, expected in cases:
                    out = session(program, [f"position fen {fen}", CLOCKS], levels=1000, seed=seed)[0]
                    self.assertEqual(played(out), expected, f"seed {seed}: {fen}")

    def test_lower_level_plays_worse_moves_by_full_strength_judgement(self):
        program = uci_engine.programs()[0]

        def moves_at(level):
            commands = []
            for fen in POSITIONS:
                commands += [f"position fen {fen}", CLOCKS]
            return [played(lines) for lines in session(program, commands, levels=level, seed=7)]

        low, high = moves_at(1000), moves_at(2000)
        # The engine's own full-strength value of each chosen move, by a fixed-depth search of it.
        commands = []
        for fen, a, b in zip(POSITIONS, low, high):
            commands += [f"position fen {fen}", "go depth 7", f"go depth 7 searchmoves {a}",
                         f"go depth 7 searchmoves {b}"]
        results = session(program, commands)
        loss_low = loss_high = 0
        for i in range(len(POSITIONS)):
            best, value_low, value_high = (last_cp(results[3 * i + j]) for j in range(3))
            loss_low += max(0, best - value_low)
            loss_high += max(0, best - value_high)
        self.assertGreater(loss_low, loss_high + 100, (low, high, loss_low, loss_high))
        self.assertNotEqual(low, high)

    def test_same_seed_same_game_and_info_lines_as_shown(self):
        program = uci_engine.programs()[0]
        commands = [f"position fen {POSITIONS[1]}", CLOCKS, f"position fen {POSITIONS[7]}", CLOCKS]
        first = session(program, commands, levels=1200, seed=11)
        second = session(program, commands, levels=1200, seed=11)
        self.assertEqual([played(r) for r in first], [played(r) for r in second])
        for lines in first:
            # Only the variation the user's MultiPV asks for is shown; a move other than its first
            # is announced, and the last line before bestmove begins with the move played.
            numbers = {int(m.group(1)) for m in (re.match(r"^info multipv (\d+)", l) for l in lines) if m}
            self.assertEqual(numbers, {1})
            pvs = [line for line in lines if " pv " in line]
            self.assertTrue(pvs[-1].split(" pv ")[1].startswith(played(lines)))

    def test_the_message_and_the_last_line_agree_with_the_move_played(self):
        program = uci_engine.programs()[0]
        said = 0
        # A budget that ends the search inside its second iteration, whose lines are of two depths.
        for seed in range(1, 9):
            lines = session(program, ["position startpos moves e2e4 e7e5 g1f3", "go wtime 60000 btime 60000"],
                            levels=1000, seed=seed)[0]
            self.assertEqual(closing_faults(lines), [], f"seed {seed}")
            said += any(ANNOUNCED.match(line) for line in lines)
        for level in (1400, 1700):
            commands = []
            for fen in POSITIONS:
                commands += [f"position fen {fen}", CLOCKS]
            for fen, lines in zip(POSITIONS, session(program, commands, levels=level, seed=2)):
                self.assertEqual(closing_faults(lines), [], f"{level}: {fen}")
                said += any(ANNOUNCED.match(line) for line in lines)
        self.assertGreater(said, 3)

    def test_limit_off_or_at_the_top_searches_as_unlimited(self):
        def fixed(lines):
            return [re.sub(r" (time|nps|cpuload) \d+", "", line) for line in lines
                    if not line.startswith(("info currmove", "info hashfull", "info time"))]

        for program in uci_engine.programs():
            commands = [f"position fen {POSITIONS[0]}", "go depth 7", f"position fen {POSITIONS[6]}",
                        "go nodes 30000"]
            unlimited = session(program, commands)
            for setup in (["setoption name UCI_LimitStrength value true", "setoption name UCI_Elo value 1000",
                           "setoption name UCI_LimitStrength value false"],
                          ["setoption name UCI_LimitStrength value true", "setoption name UCI_Elo value 2150"]):
                limited = session(program, setup + commands)
                self.assertEqual([fixed(r) for r in limited], [fixed(r) for r in unlimited], setup)


if __name__ == "__main__":
    uci_engine.run_tests()
