#!/usr/bin/env python3
"""The inspection commands in both engines: d (the diagram, the FEN, the book key and the checkers),
eval (the terms vexa-eval prints) and go perft (a divide whose counts are those of the perft files
and of vexa-perft), what they do during a search and with a bad depth, and that a search after them
is the search without them."""

import os
import re
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import uci_engine  # noqa: E402

CLOCK_FIELDS = re.compile(r" (time|nps|cpuload) \d+")
DIVIDE_LINE = re.compile(r"^([a-h][1-8][a-h][1-8][nbrq]?): (\d+)$")


def perft_file(name):
    """{FEN: {depth: count}} of a perft file ("FEN ; name ; D1 n ..." or "FEN ;D1 n ;D2 n ...")."""
    positions = {}
    with open(os.path.join(uci_engine.DATA_DIR, name)) as f:
        for line in f:
            if not line.strip() or line.startswith("#"):
                continue
            fen, rest = line.split(";", 1)
            words = rest.replace(";", " ").split()
            positions[fen.strip()] = {int(w[1:]): int(n) for w, n in zip(words, words[1:])
                                      if re.fullmatch(r"D\d+", w)}
    return positions


def tool(name, *args):
    done = subprocess.run([uci_engine.program_path(name), *args], capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, (name, args, done.stderr)
    return done.stdout.splitlines()


def session(program, lines, until):
    """Sends the lines and reads up to the line until() accepts; then isready, quit and a clean
    end. Returns the lines read before readyok."""
    with uci_engine.Engine(program) as engine:
        engine.read_line()  # the banner
        engine.send(*lines)
        out = engine.read_until(until)
        out += engine.sync()
        if engine.quit() != 0 or engine.stderr() != "":
            raise AssertionError(f"{program}: unclean end: {engine.stderr()!r}")
    return out


def divide(program, setup, depth):
    """The go perft lines of the position set up: [(move, count)], the closing total, every line."""
    out = session(program, setup + [f"go perft {depth}"], lambda line: line.startswith("Nodes searched: "))
    moves = [DIVIDE_LINE.match(line) for line in out[:-2]]
    assert all(moves) and out[-2] == "", out
    return [(m.group(1), int(m.group(2))) for m in moves], int(out[-1].split()[2]), out


def searched(lines):
    return [CLOCK_FIELDS.sub("", line) for line in lines if not line.startswith("info currmove ")]


class Perft(unittest.TestCase):
    def test_counts_of_the_perft_files(self):
        standard = perft_file("perft.txt")
        chess960 = perft_file("perft960.txt")
        cases = [
            # (UCI_Chess960, FEN, depth); FENs of the files, so their counts are the oracle
            (False, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 4),
            (False, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 3),
            (False, "8/8/1k6/2b5/2pP4/8/5K2/8 b - d3 0 1", 4),
            (False, "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1", 3),
            (True, "bbrq1knr/1p1pppp1/5n1p/p1p5/4PP2/5N1N/PPPP2PP/BBRQ1K1R w HChc - 0 5", 3),
        ]
        for program in uci_engine.programs():
            for variant, fen, depth in cases:
                with self.subTest(program=program, fen=fen):
                    count = (chess960 if variant else standard)[fen][depth]
                    setup = [f"setoption name UCI_Chess960 value {'true' if variant else 'false'}", f"position fen {fen}"]
                    moves, total, out = divide(program, setup, depth)
                    self.assertEqual(total, count)
                    self.assertEqual(sum(n for _, n in moves), count)
                    # The same moves, written alike (castling as the king taking its rook in
                    # chess960), with the same counts as the tool's divide.
                    reference = tool("vexa-perft", "--divide", *(["--chess960"] if variant else []), str(depth), fen)
                    self.assertEqual([f"{m} {n}" for m, n in moves] + [f"total {count}"], reference)
                    self.assertFalse(any(line.startswith(("bestmove", "info")) for line in out), out)
                    if variant:
                        self.assertIn("f1h1", [m for m, _ in moves])  # castling, the king taking its rook

    def test_after_moves_of_a_position(self):
        for program in uci_engine.programs():
            with self.subTest(program=program):
                moves, total, _ = divide(program, ["position startpos moves e2e4 e7e5"], 2)
                reference = tool("vexa-perft", "--divide", "2", "startpos", "moves", "e2e4", "e7e5")
                self.assertEqual([f"{m} {n}" for m, n in moves] + [f"total {total}"], reference)
                self.assertEqual(len(moves), 29)

    def test_bad_depths_are_refused_without_a_search(self):
        lines = ["go perft 0", "go perft -3", "go perft x", "go perft 11", "go perft 99999999999", "go perft 1"]
        for program in uci_engine.programs():
            with self.subTest(program=program):
                out = session(program, ["position startpos"] + lines,
                              lambda line: line.startswith("Nodes searched: "))
                self.assertEqual(out[:5], [f"info string perft depth {n} is outside 1 to 10"
                                           for n in (0, -3, 0, 11, 2147483647)])
                self.assertEqual(out[-1], "Nodes searched: 20")
                self.assertEqual(len(out), 5 + 20 + 2)


class Board(unittest.TestCase):
    def test_diagram_fen_key_and_checkers(self):
        # (position line, FEN, book key, checkers); the keys are the opening-book format's own
        # published examples.
        cases = [
            ("position startpos", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
             "463B96181691FC9C", ""),
            ("position startpos moves e2e4 d7d5 e4e5 f7f5",
             "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 1", "22A48B5A8E47FF78", ""),
            ("position startpos moves e2e4 d7d5 e4e5 f7f5 e1e2 e8f7",
             "rnbq1bnr/ppp1pkpp/8/3pPp2/8/8/PPPPKPPP/RNBQ1BNR w - - 2 1", "00FDD303C946BDD9", ""),
            ("position startpos moves a2a4 b7b5 h2h4 b5b4 c2c4 b4c3 a1a3",
             "rnbqkbnr/p1pppppp/8/8/P6P/R1p5/1P1PPPP1/1NBQKBNR b Kkq - 1 1", "5C3F9B829B279560", ""),
            ("position startpos moves f2f3 e7e5 g2g4 d8h4",
             "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 1", None, "h4"),
            ("position fen 4k3/8/8/8/1b6/3n4/8/4K3 w - - 0 1", "4k3/8/8/8/1b6/3n4/8/4K3 w - - 0 1", None, "b4 d3"),
        ]
        for program in uci_engine.programs():
            for line, fen, key, checkers in cases:
                with self.subTest(program=program, line=line):
                    out = session(program, [line, "d"], lambda text: text.startswith("Checkers:"))
                    rows = out[1:17:2]
                    self.assertEqual(out[0:17:2], [" +---+---+---+---+---+---+---+---+"] * 9)
                    self.assertEqual(out[17:19], ["   a   b   c   d   e   f   g   h", ""])
                    # The diagram is the FEN's placement, rank 8 at the top.
                    placement = "/".join(re.sub(r" +", lambda run: str(len(run.group(0))), row[3:32:4])
                                         for row in rows)
                    self.assertEqual(placement, fen.split()[0])
                    self.assertEqual([row[-3:] for row in rows], [f"| {r}" for r in range(8, 0, -1)])
                    self.assertEqual(out[19], f"Fen: {fen}")
                    self.assertRegex(out[20], r"^Key: [0-9A-F]{16}$")
                    if key is not None:
                        self.assertEqual(out[20], f"Key: {key}")
                    self.assertEqual(sorted(out[21][len("Checkers:"):].split()), checkers.split())
                    self.assertEqual(len(out), 22)

    def test_chess960_fen_reads_back(self):
        fen = "bqnb1rkr/pppppppp/8/8/8/8/PPPPPPPP/BQNB1RKR w HFhf - 0 1"
        for program in uci_engine.programs():
            with self.subTest(program=program):
                out = session(program, ["setoption name UCI_Chess960 value true", f"position fen {fen}", "d"],
                              lambda text: text.startswith("Checkers:"))
                shown = out[19][len("Fen: "):]
                again = session(program, ["setoption name UCI_Chess960 value true", f"position fen {shown}", "d"],
                                lambda text: text.startswith("Checkers:"))
                self.assertEqual(again[19:21], out[19:21])


class Eval(unittest.TestCase):
    def test_terms_are_those_of_vexa_eval(self):
        cases = [
            # (setoption lines, the matching vexa-eval options, position line, vexa-eval position)
            ([], [], "position startpos moves e2e4 e7e5 g1f3", ["startpos", "moves", "e2e4", "e7e5", "g1f3"]),
            ([], [], "position fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
             ["8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"]),
            ([], [], "position fen 4kb2/8/8/8/8/8/8/2B1K3 w - - 0 1", ["4kb2/8/8/8/8/8/8/2B1K3 w - - 0 1"]),
            (["setoption name King Safety value 250", "setoption name material value 150"],
             ["--option", "King Safety=250", "--option", "Material=150"],
             "position fen r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
             ["r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10"]),
        ]
        for program in uci_engine.programs():
            suffix = "-32" if os.path.basename(program).startswith("engine32") else ""
            for options, tool_options, line, position in cases:
                with self.subTest(program=program, line=line):
                    expected = tool("vexa-eval" + suffix, *tool_options, *position)[1:]
                    self.assertTrue(expected[-1].startswith("eval "), expected)
                    out = session(program, options + [line, "eval"], lambda text: text.startswith("eval "))
                    self.assertEqual(out, expected)


class Undisturbed(unittest.TestCase):
    SETUP = ["setoption name OwnBook value false", "setoption name MultiPV value 2",
             "position startpos moves d2d4 g8f6 c2c4 e7e6"]

    def test_a_search_after_them_is_the_search_without_them(self):
        for program in uci_engine.programs():
            with self.subTest(program=program):
                plain = session(program, self.SETUP + ["go depth 6"], lambda line: line.startswith("bestmove"))
                out = session(program, self.SETUP + ["d", "eval", "go perft 3", "d", "go depth 6"],
                              lambda line: line.startswith("bestmove"))
                total = [i for i, line in enumerate(out) if line.startswith("Nodes searched: ")]
                self.assertEqual(len(total), 1, out[:80])
                after = out[out.index("Checkers:", total[0]) + 1:]
                self.assertEqual(searched(after), searched(plain))

    def test_during_a_search(self):
        """d and eval are answered at once, as isready is; go perft, as every go during a search,
        is ignored, then and after the search."""
        for program in uci_engine.programs():
            with self.subTest(program=program):
                with uci_engine.Engine(program) as engine:
                    engine.read_line()  # the banner
                    engine.send(*self.SETUP)
                    engine.sync()
                    engine.send("go infinite")
                    engine.read_until("info depth 3")
                    engine.send("go perft 2", "d", "eval", "isready")
                    during = engine.read_until("readyok")
                    engine.send("stop")
                    during += engine.read_until(lambda line: line.startswith("bestmove"))
                    during += engine.sync()
                    self.assertEqual(engine.quit(), 0)
                fens = [line for line in during if line.startswith("Fen: ")]
                self.assertEqual(fens, ["Fen: rnbqkb1r/pppp1ppp/4pn2/8/2PP4/8/PP2PPPP/RNBQKBNR w KQkq - 0 1"])
                self.assertEqual(len([line for line in during if line.startswith("eval ")]), 1)
                self.assertFalse(any(line.startswith("Nodes searched") for line in during), during)
                self.assertEqual(len([line for line in during if line.startswith("bestmove")]), 1)


if __name__ == "__main__":
    uci_engine.run_tests()
