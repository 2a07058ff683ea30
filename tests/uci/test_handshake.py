"""The UCI handshake, the option table seen from outside, setoption's cutting rules, silence for
lines that are no command, long lines, and the ways the process ends."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import build_info  # noqa: E402
import uci_engine  # noqa: E402

BANNER = "Vexa 4.01 by the Vexa developers"

# The declared options in table order, as the GUI sees them with default values. The Hash line is
# completed per program; "Vexa Exchange Bonus" is settable but never declared.
OPTION_LINES = [
    "option name Hash type spin default 64 min 4 max {hash_max}",
    "option name Search Time type spin default 0 min 0 max 3600",
    "option name Search Depth type spin default 0 min 0 max 20",
    "option name Ponder type check default false",
    "option name OwnBook type check default true",
    "option name BookFile type string default performance.bin",
    "option name MultiPV type spin default 1 min 1 max 10",
    "option name Hash Pruning type check default true",
    "option name Hash Pruning Depth type spin default 1 min 0 max 6",
    "option name Hash Pruning Margin type spin default 100 min 0 max 1000",
    "option name NullMove Pruning type combo default Always var Always var Fail High var Never",
    "option name NullMove Reduction type spin default 3 min 1 max 4",
    "option name Razoring type check default true",
    "option name Razoring Depth type spin default 4 min 0 max 6",
    "option name Razoring Margin type spin default 300 min 0 max 1000",
    "option name Evaluation Pruning type check default true",
    "option name Evaluation Pruning Depth type spin default 5 min 0 max 6",
    "option name History Pruning type check default true",
    "option name History Threshold type spin default 70 min 0 max 100",
    "option name Delta Pruning type check default true",
    "option name Delta Margin type spin default 50 min 0 max 500",
    "option name Quiescence Check Plies type spin default 1 min 0 max 2",
    "option name Material type spin default 100 min 0 max 400",
    "option name Piece Activity type spin default 100 min 0 max 400",
    "option name Piece Square Activity type spin default 100 min 0 max 400",
    "option name King Safety type spin default 100 min 0 max 400",
    "option name Pawn Structure type spin default 100 min 0 max 400",
    "option name Passed Pawns type spin default 100 min 0 max 400",
    "option name Vexa Lazy Eval type check default true",
    "option name Vexa Lazy Eval Margin type spin default 200 min 0 max 900",
    "option name Vexa Lazy Eval Mobility Margin type spin default 125 min 0 max 900",
    "option name Vexa King Pawn Endgame Bonus type spin default 30 min 0 max 100",
    "option name Vexa Rook Pawn Endgame Penalty type spin default 10 min 0 max 100",
    "option name Number of Threads type spin default 1 min 1 max 64",
]

# The options beyond the common set, listed after it.
EXTRA_OPTION_LINES = [
    "option name Threads type spin default 1 min 1 max 64",  # the value of "Number of Threads"
    "option name Move Overhead type spin default 1000 min 0 max 5000",
    "option name Clear Hash type button",
    "option name UCI_Chess960 type check default false",
    "option name UCI_LimitStrength type check default false",
    "option name UCI_Elo type spin default 1000 min 1000 max 2150",
    "option name UCI_ShowWDL type check default false",
]


def hash_max(program):
    return 1024 if os.path.basename(program).startswith("engine32") else 16384


# The endgame-table options, listed by every program when the build found the fathom library, after
# the others.
TABLEBASE_OPTION_LINES = [
    "option name SyzygyPath type string default ",
    "option name SyzygyProbeDepth type spin default 1 min 1 max 100",
    "option name Syzygy50MoveRule type check default true",
    "option name SyzygyProbeLimit type spin default 7 min 0 max 7",
]


def has_tablebases(program):
    return build_info.tablebases(uci_engine.BUILD_DIR)


def handshake(program):
    tables = TABLEBASE_OPTION_LINES if has_tablebases(program) else []
    return (["id name Vexa 4.01", "id author the Vexa developers"]
            + [line.format(hash_max=hash_max(program)) for line in OPTION_LINES] + EXTRA_OPTION_LINES + tables
            + ["uciok"])


def option_line(lines, name):
    prefix = f"option name {name} type "
    found = [line for line in lines if line.startswith(prefix)]
    return found[0] if len(found) == 1 else None


class HandshakeTest(unittest.TestCase):
    def run_engine(self, program, lines):
        out, err, status = uci_engine.run_lines(program, lines)
        self.assertEqual(err, "", "nothing may appear on standard error")
        self.assertEqual(status, 0)
        self.assertEqual(out[:1], [BANNER])
        return out[1:]

    def test_handshake_is_exact(self):
        for program in uci_engine.programs():
            with self.subTest(program=program):
                out = self.run_engine(program, ["uci", "isready", "uci", "quit"])
                expected = handshake(program)
                self.assertEqual(out, expected + ["readyok"] + expected)
                self.assertIsNone(option_line(out, "Vexa Exchange Bonus"))

    def test_setoption_before_initialisation(self):
        # (setoption line, option name, expected option line after it, in a later uci)
        cases = [
            ("setoption name hash value 128", "Hash", "option name Hash type spin default 128 min 4 max {m}"),
            # Two blanks: the name is "Hash " and matches nothing, so 128 stays (and the name is
            # reported as unknown).
            ("setoption name Hash  value 256", "Hash", "option name Hash type spin default 128 min 4 max {m}"),
            ("setoption value 5 name Hash", "Hash", "option name Hash type spin default 128 min 4 max {m}"),
            ("setoption name Hash", "Hash", "option name Hash type spin default 128 min 4 max {m}"),
            ("SETOPTION name Hash value 8", "Hash", "option name Hash type spin default 128 min 4 max {m}"),
            ("setoption name BookFile value my book.bin", "BookFile",
             "option name BookFile type string default my book.bin"),
            ("setoption name Ponder value yes", "Ponder", "option name Ponder type check default yes"),
            # Values are stored unchanged, whatever the declared range.
            ("setoption name MultiPV value 99", "MultiPV", "option name MultiPV type spin default 99 min 1 max 10"),
            ("setoption name NULLMOVE PRUNING value Fail High", "NullMove Pruning",
             "option name NullMove Pruning type combo default Fail High var Always var Fail High var Never"),
            # Either name of the thread count sets the one value that both show.
            ("setoption name threads value 3", "Number of Threads",
             "option name Number of Threads type spin default 3 min 1 max 64"),
            ("setoption name Number of Threads value 5", "Threads",
             "option name Threads type spin default 5 min 1 max 64"),
            ("setoption name Number of Threads", "Number of Threads",
             "option name Number of Threads type spin default 5 min 1 max 64"),
            ("setoption name Clear Hash value 5", "Clear Hash", "option name Clear Hash type button"),
        ]
        for program in uci_engine.programs():
            m = hash_max(program)
            lines = []
            for setoption, _, _ in cases:
                lines += [setoption, "uci"]
            out = self.run_engine(program, lines + ["quit"])
            size = len(handshake(program))
            answers = [out[i:i + size] for i in range(0, len(out) - size + 1)
                       if out[i] == "id name Vexa 4.01"]
            self.assertEqual(len(answers), len(cases))
            said = [line for line in out if line.startswith("info string ")]
            self.assertEqual(said, ['info string unknown option "Hash "', 'info string cannot open book file "my book.bin"'])
            self.assertEqual(len(out), len(cases) * size + len(said))
            for (setoption, name, expected), answer in zip(cases, answers):
                with self.subTest(program=program, setoption=setoption):
                    self.assertEqual(answer[-1], "uciok")
                    self.assertEqual(option_line(answer, name), expected.format(m=m))

    def test_setoption_quiet_cases(self):
        lines = [
            "setoption name Vexa Exchange Bonus value 30",  # unlisted, still accepted
            "setoption name OwnBook value false",
            "setoption name BookFile value ",  # empty string value; no book is wanted
            "uci",
        ]
        for program in uci_engine.programs():
            with self.subTest(program=program):
                out = self.run_engine(program, lines + ["quit"])
                self.assertEqual(out[0], "id name Vexa 4.01")
                self.assertEqual(option_line(out, "BookFile"), "option name BookFile type string default ")
                self.assertIsNone(option_line(out, "Vexa Exchange Bonus"))

    def test_setoption_after_initialisation(self):
        lines = [
            "isready",
            "setoption name Hash value 2",  # stored, the table is kept
            "setoption name Hash value 32",
            "setoption name Number of Threads value 100",
            "setoption name Number of Threads value 100",
            "setoption name Number of Threads value 2",
            "setoption name Number of Threads value 2",
            "ucinewgame",
            "isready",
            "setoption name Hash value 2",
            "uci",
        ]
        for program in uci_engine.programs():
            with self.subTest(program=program):
                out = self.run_engine(program, lines + ["quit"])
                self.assertEqual(out[:3], ["readyok", "readyok", "id name Vexa 4.01"])
                self.assertEqual(option_line(out, "Hash"), f"option name Hash type spin default 2 min 4 max {hash_max(program)}")
                self.assertEqual(option_line(out, "Number of Threads"),
                                 "option name Number of Threads type spin default 2 min 1 max 64")

    def test_lines_that_are_no_command_are_silent(self):
        lines = ["", "debug", "debug on", "debug uci", "Uci", " uci", "ISREADY", "position", "setoption", "stop",
                 "ponderhit", "ucinewgame", "\tuci", "uci\r\r", "uci\ruci", "setoption ", "debug \t"]
        for program in uci_engine.programs():
            with self.subTest(program=program):
                out = self.run_engine(program, lines + ["isready", "quit"])
                self.assertEqual(out, ["readyok"])

    def test_long_lines_come_in_pieces(self):
        lines = [
            "y" * 70000,  # two pieces, both no command
            "x" * 65534 + "uci",  # pieces "x...xu" and "ci": silent
            "x" * 65535 + "isready",  # the second piece is exactly "isready"
        ]
        for program in uci_engine.programs():
            with self.subTest(program=program):
                self.assertEqual(self.run_engine(program, lines + ["quit"]), ["readyok"])

    def test_exit_status(self):
        cases = [
            ("quit ends at once", ["isready", "quit", "uci", "isready"], ["readyok"]),
            ("end of input", ["isready"], ["readyok"]),
            ("end of input before any command", [], []),
        ]
        for program in uci_engine.programs():
            for label, lines, expected in cases:
                with self.subTest(program=program, case=label):
                    self.assertEqual(self.run_engine(program, lines), expected)

    def test_last_line_without_line_feed(self):
        for program in uci_engine.programs():
            with self.subTest(program=program), uci_engine.Engine(program) as engine:
                self.assertEqual(engine.read_line(), BANNER)
                engine.send_raw("isready")
                engine.close_input()
                self.assertEqual(engine.read_rest(), ["readyok"])
                self.assertEqual(engine.wait(), 0)
                self.assertEqual(engine.stderr(), "")

    def test_interactive_answers_arrive_without_end_of_input(self):
        # Output is unbuffered: each answer arrives while the input stays open.
        for program in uci_engine.programs():
            with self.subTest(program=program), uci_engine.Engine(program) as engine:
                engine.send("uci")
                self.assertEqual(engine.read_until("uciok")[1:], handshake(program))
                engine.send("isready")
                self.assertEqual(engine.read_line(), "readyok")
                self.assertEqual(engine.quit(), 0)
                self.assertEqual(engine.stderr(), "")


if __name__ == "__main__":
    uci_engine.run_tests()
