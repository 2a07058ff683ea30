"""How command lines are read, in both engines: a CR-LF line end, tabs between words, runs of blanks
between the fields of a FEN and a FEN of four fields. Each variant of a session must give exactly
the answers of the plain session (clock fields aside); the FEN texts the position command still
refuses are in test_fatal.py."""

import os
import re
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import uci_engine  # noqa: E402

CLOCK_FIELDS = re.compile(r" (time|nps|cpuload) \d+")
# White to move wins with the queen, unless the half-move clock stands at 99: then every quiet move
# draws by the fifty-move rule, which the search sees at once.
QUEEN = "8/8/8/4k3/8/8/3QK3/8"

SESSION = [
    "uci",
    "setoption name Hash value 32",
    "setoption name MultiPV value 2",
    "setoption name OwnBook value false",
    "uci",
    "position fen " + QUEEN + " w - - 99 1",
    "go depth 4",
    "position startpos moves e2e4 e7e5 g1f3",
    "go depth 3",
]


def session(program, lines):
    """Sends each raw text of lines (line end included), waiting for the bestmove after each go;
    returns the answers without their clock fields and the periodic "info currmove" lines."""
    with uci_engine.Engine(program) as engine:
        engine.read_line()  # the banner
        answers = []
        for text in lines:
            engine.send_raw(text)
            if re.match(r"go\s", text):
                answers += engine.read_until(lambda line: line.startswith("bestmove"))
        engine.send("isready")
        answers += engine.read_until("readyok")
        if engine.quit() != 0 or engine.stderr() != "":
            raise AssertionError(f"{program}: unclean end: {engine.stderr()!r}")
    return [CLOCK_FIELDS.sub("", line) for line in answers if not line.startswith("info currmove ")]


def fen_lines(fen, blanks):
    """The position line for the queen position with the FEN fields joined by blanks."""
    return "position fen " + blanks.join(fen.split(" ")) + "\n"


class LineReading(unittest.TestCase):
    def test_line_ends_and_tabs_read_as_the_plain_session(self):
        variants = [
            ("CR-LF", lambda line: line + "\r\n"),
            ("tabs", lambda line: line.replace(" ", "\t") + "\n"),
            ("tabs and CR-LF", lambda line: line.replace(" ", "\t") + "\r\n"),
        ]
        for program in uci_engine.programs():
            plain = session(program, [line + "\n" for line in SESSION])
            self.assertEqual(plain.count("uciok"), 2)
            self.assertIn("option name Hash type spin default 32 min 4 max "
                          + ("1024" if os.path.basename(program).startswith("engine32") else "16384"), plain)
            self.assertEqual(len([line for line in plain if line.startswith("bestmove")]), 2)
            for label, form in variants:
                with self.subTest(program=program, variant=label):
                    self.assertEqual(session(program, [form(line) for line in SESSION]), plain)

    def test_fen_blanks_and_missing_clocks(self):
        # (label, FEN as sent, blanks between its fields, the FEN it must read as)
        cases = [
            ("runs of blanks", QUEEN + " w - - 99 1", "  ", QUEEN + " w - - 99 1"),
            ("blanks and tabs", QUEEN + " w - - 99 1", " \t \t", QUEEN + " w - - 99 1"),
            ("four fields", QUEEN + " w - -", " ", QUEEN + " w - - 0 1"),
            ("four fields, runs", QUEEN + " w - -", "\t  ", QUEEN + " w - - 0 1"),
            ("four fields, trailing blanks", QUEEN + " w - -  ", " ", QUEEN + " w - - 0 1"),
        ]
        go = "go depth 4\n"
        for program in uci_engine.programs():
            # The clock decides the search: the reference runs tell the two readings apart.
            references = {fen: session(program, [fen_lines(fen, " "), go])
                          for fen in (QUEEN + " w - - 99 1", QUEEN + " w - - 0 1")}
            self.assertNotEqual(*references.values())
            for label, fen, blanks, reading in cases:
                with self.subTest(program=program, case=label):
                    self.assertEqual(session(program, [fen_lines(fen, blanks), go]), references[reading])

    def test_moves_after_a_fen_of_four_fields(self):
        for program in uci_engine.programs():
            with self.subTest(program=program):
                played = session(program, ["position fen " + QUEEN + " w - - \t moves e2e3 e5e6\n", "go depth 3\n"])
                full = session(program, ["position fen " + QUEEN + " w - - 0 1 moves e2e3 e5e6\n", "go depth 3\n"])
                other = session(program, ["position fen " + QUEEN + " w - - 0 1\n", "go depth 3\n"])
                self.assertEqual(played, full)
                self.assertNotEqual(played, other)


class TrailingBlanks(unittest.TestCase):
    def test_blanks_and_tabs_that_end_a_line_are_ignored(self):
        """Each command with blanks or tabs after its last word does what it does without them."""
        def bestmove(line):
            return line is not None and line.startswith("bestmove")

        def bestmove_within_seconds(engine):
            # A search that goes on prints lines for ever: the wait has a deadline of its own.
            deadline = time.monotonic() + 10
            while time.monotonic() < deadline:
                line = engine.read_line()
                if bestmove(line):
                    return line
            return None

        def fresh_table(engine, end):
            engine.send("go depth 6")
            first = engine.read_until(bestmove)
            engine.send("ucinewgame" + end, "go depth 6")
            return [CLOCK_FIELDS.sub("", line) for line in engine.read_until(bestmove)], first

        def stopped(engine, end):
            engine.send("go infinite")
            engine.read_until("info depth 2")
            engine.send("stop" + end)
            return bestmove_within_seconds(engine)

        def ponder_released(engine, end):
            engine.send("go ponder depth 2")
            engine.read_until(lambda line: line.startswith("info depth 2 seldepth"))
            engine.send("ponderhit" + end)
            return bestmove_within_seconds(engine)

        # (command, what it does: a function of the engine and the line end, and its check)
        cases = [
            ("isready", lambda engine, end: engine.send("isready" + end) or engine.read_line(),
             lambda answer: answer == "readyok"),
            ("uci", lambda engine, end: engine.send("uci" + end) or engine.read_until("uciok")[-1],
             lambda answer: answer == "uciok"),
            ("position and d", lambda engine, end: engine.send("position startpos moves e2e4" + end, "d" + end)
             or [line for line in engine.sync() if line.startswith("Fen: ")],
             lambda answer: answer == ["Fen: rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"]),
            ("setoption", lambda engine, end: engine.send("setoption name Clear Hash" + end) or engine.sync(),
             lambda answer: answer == []),
            ("ucinewgame", fresh_table,
             lambda answer: answer[0] == [CLOCK_FIELDS.sub("", line) for line in answer[1]]),
            ("stop", stopped, bestmove),
            ("ponderhit", ponder_released, bestmove),
            ("quit", lambda engine, end: engine.send("quit" + end) or engine.wait(), lambda answer: answer == 0),
        ]
        for end in (" ", "\t", " \t "):
            for command, action, check in cases:
                with self.subTest(command=command, end=repr(end)), \
                        uci_engine.Engine(uci_engine.programs()[0], timeout=10) as engine:
                    engine.send("setoption name OwnBook value false")
                    engine.sync()
                    answer = action(engine, end)
                    self.assertTrue(check(answer), answer)


if __name__ == "__main__":
    uci_engine.run_tests()
