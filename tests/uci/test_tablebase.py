"""The endgame tables seen from outside, judged by the library's own prober (`fathom`) on the
tables of tests/data/syzygy (the five three-man endings), and with those of tests/data/syzygy4
(the four-man endings) beside them where the class says so: the options and who lists them,
loading, games the engine plays against itself from table positions, the root's choice under the
50-move rule and by the distance to the next conversion, probes in the search and their count, and
that without tables nothing changes. One program per run (--program; engine64 by default), the
Windows ones under wine."""

import os
import re
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import build_info  # noqa: E402
import program_target  # noqa: E402
import tablebase_oracle as oracle  # noqa: E402
import uci_engine  # noqa: E402

SETUP = ["setoption name OwnBook value false"]
SCORE_TB_BOUND, SCORE_MATE_BOUND = 29000 - 255, 29744  # the band of table wins (src/search/score.h)
OPTION_LINES = [
    "option name SyzygyPath type string default ",
    "option name SyzygyProbeDepth type spin default 1 min 1 max 100",
    "option name Syzygy50MoveRule type check default true",
    "option name SyzygyProbeLimit type spin default 7 min 0 max 7",
]
# KRvK with DTZ 27: won at clock 0, a win the 50-move rule spoils at clock 80.
KRK = "8/8/8/4k3/8/8/8/R3K3 w - - {clock} 1"
# KQvKR: four men, beyond the test tables; captures lead into them.
KQKR = "8/8/3k4/8/3r4/8/3Q4/3K4 w - - 0 1"
# KPvK, won; the engine without tables pushes the pawn into a draw at depth 5.
KPK_MISJUDGED = "8/8/8/8/1k3P2/8/8/4K3 w - - 0 1"


def tables_dir():
    return os.path.join(uci_engine.DATA_DIR, "syzygy")


def all_tables_dir():
    """The three-man and the four-man tables."""
    return f"{tables_dir()}:{os.path.join(uci_engine.DATA_DIR, 'syzygy4')}"


def engine_path(path):
    return program_target.TARGET.path_value(path)


def score_of(line):
    m = re.search(r" score (cp|mate) (-?\d+)", line)
    return (m.group(1), int(m.group(2))) if m else None


def pv_lines(lines):
    return [line for line in lines if line.startswith("info multipv")]


def without_timing(lines):
    kept = []
    for line in lines:
        if line.startswith(("info currmove", "info hashfull", "info time")):
            continue
        kept.append(re.sub(r" (time|nps|cpuload) \d+", "", line))
    return kept


class Session:
    """One engine with the given set-up; search() runs a go to its bestmove."""

    def __init__(self, setup=(), path=None):
        self.engine = program_target.TARGET.engine()
        self.engine.send(*SETUP)
        if path is not None:
            self.engine.send(f"setoption name SyzygyPath value {engine_path(path)}")
        self.engine.send(*setup)
        self.setup_lines = self.engine.sync()

    def search(self, fen, go="go depth 5", moves=()):
        self.engine.send("ucinewgame", f"position fen {fen}" + (" moves " + " ".join(moves) if moves else ""))
        self.engine.sync()
        self.engine.send(go)
        return self.engine.read_until(lambda line: line.startswith("bestmove"))

    def close(self):
        status = self.engine.quit()
        assert status == 0, f"exit status {status}"
        assert self.engine.stderr() == "", self.engine.stderr()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.engine.kill()
        return False


def last_tbhits(lines):
    """The count of the last line that reports one."""
    return int(re.findall(r" tbhits (\d+)", "\n".join(lines))[-1])


def bestmove(lines):
    return lines[-1].split()[1]


def setUpModule():
    if not build_info.tablebases(uci_engine.BUILD_DIR):
        raise unittest.SkipTest("built without the fathom library: the programs have no endgame tables")
    if oracle.fathom_program() is None:
        raise unittest.SkipTest("the fathom prober is not installed")
    program_target.start(__file__)


def tearDownModule():
    program_target.stop()


class Options(unittest.TestCase):
    def test_listed_after_the_other_options(self):
        out, err, status = program_target.TARGET.run_lines(["uci"])
        self.assertEqual(status, 0)
        self.assertEqual([line for line in out if line.startswith("option name Syzygy")], OPTION_LINES)
        self.assertEqual(out[out.index("uciok") - 4:out.index("uciok")], OPTION_LINES)

    def test_loading_says_what_was_found(self):
        names = os.listdir(tables_dir())
        wdl = sum(name.endswith(".rtbw") for name in names)
        dtz = sum(name.endswith(".rtbz") for name in names)
        with tempfile.TemporaryDirectory() as empty:
            cases = [
                (tables_dir(), f"info string endgame tables: {wdl} WDL and {dtz} DTZ tables found, up to 3 men"),
                (f"{empty}:{tables_dir()}",
                 f"info string endgame tables: {wdl} WDL and {dtz} DTZ tables found, up to 3 men"),
                (empty, f"info string no endgame tables found in {engine_path(empty)}"),
                ("/no/such/directory",
                 f"info string no endgame tables found in {engine_path('/no/such/directory')}"),
                ("", "info string no endgame tables: SyzygyPath is empty"),
                ("<empty>", "info string no endgame tables: SyzygyPath is empty"),
            ]
            for path, message in cases:
                with self.subTest(path=path), Session() as session:
                    session.engine.send(f"setoption name SyzygyPath value {engine_path(path)}")
                    self.assertEqual(session.engine.sync(), [message])
                    session.close()

    def test_reloading_replaces_the_tables(self):
        with tempfile.TemporaryDirectory() as copy, Session(path=tables_dir()) as session:
            for name in os.listdir(tables_dir()):
                if name.startswith(("KRvK", "KQvK")):
                    shutil.copy(os.path.join(tables_dir(), name), copy)
            fen = KRK.format(clock=70)
            for path, in_tables in (("/no/such/directory", False), ("", False), (tables_dir(), True),
                                    (copy, True), (tables_dir(), True), (tables_dir(), True), (copy, True)):
                session.engine.send(f"setoption name SyzygyPath value {engine_path(path)}")
                session.engine.sync()
                out = session.search(fen, "go depth 3")
                self.assertEqual(any(" tbhits " in line for line in out), in_tables, path)
                if in_tables:
                    after = oracle.probe(tables_dir(), oracle.Position(fen).play(bestmove(out)).fen())
                    self.assertEqual(after["WDL"], "Loss", path)
            session.close()

    def test_only_a_dtz_table_missing_falls_back_to_wdl(self):
        with tempfile.TemporaryDirectory() as only_wdl:
            for name in os.listdir(tables_dir()):
                if name.endswith(".rtbw"):
                    shutil.copy(os.path.join(tables_dir(), name), only_wdl)
            with Session(path=only_wdl) as session:
                self.assertEqual([line for line in session.setup_lines if line.startswith("info")],
                                 ["info string endgame tables: 5 WDL and 0 DTZ tables found, up to 3 men"])
                # Black draws only by taking the rook; the king moves lose.
                fen = "8/8/8/8/8/8/1kR5/7K b - - 0 1"
                self.assertEqual(oracle.probe(tables_dir(), fen)["WDL"], "Draw")
                out = session.search(fen, "go depth 4")
                self.assertEqual(bestmove(out), "b2c2")
                self.assertEqual(score_of(pv_lines(out)[-1]), ("cp", 0))
                session.close()


class WithoutTables(unittest.TestCase):
    """An empty or missing path leaves every search as it is without the option."""

    def test_same_output_node_for_node(self):
        positions = ["rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", KRK.format(clock=0), KQKR,
                     KPK_MISJUDGED]
        runs = {}
        for label, setup in (("none", []), ("empty", ["setoption name SyzygyPath value "]),
                             ("missing", [f"setoption name SyzygyPath value {engine_path('/no/such/directory')}"])):
            with Session(setup) as session:
                runs[label] = [without_timing(session.search(fen, "go depth 7")) for fen in positions]
                session.close()
        self.assertEqual(runs["empty"], runs["none"])
        self.assertEqual(runs["missing"], runs["none"])
        for out in runs["none"]:
            self.assertFalse(any("tbhits" in line for line in out))


class Probes(unittest.TestCase):
    def test_tbhits_on_every_line_with_nodes(self):
        with Session(path=tables_dir()) as session:
            out = session.search(KQKR, "go depth 7")
            with_nodes = [line for line in out if " nodes " in line]
            self.assertTrue(with_nodes)
            for line in with_nodes:
                self.assertRegex(line, r" nodes \d+ tbhits \d+ ")
            counts = [int(re.search(r" tbhits (\d+)", line).group(1)) for line in with_nodes]
            self.assertGreater(counts[-1], 0)
            session.close()

    def test_limit_and_depth_hold_the_probes_back(self):
        cases = [  # set-up, whether probes answered in a depth-7 search of KQvKR
            ([], True),
            (["setoption name SyzygyProbeLimit value 3"], True),
            (["setoption name SyzygyProbeLimit value 2"], False),
            (["setoption name SyzygyProbeLimit value 0"], False),
            (["setoption name SyzygyProbeDepth value 100"], False),
        ]
        for setup, probed in cases:
            with self.subTest(setup=setup), Session(setup, path=tables_dir()) as session:
                out = session.search(KQKR, "go depth 7")
                self.assertEqual(last_tbhits(out) > 0, probed, out[-4:])
                # Qxd4 leaves KQvK: a table win one ply from the root when probed, else the
                # evaluation's view.
                self.assertEqual(bestmove(out), "d2d4")
                kind, value = score_of(pv_lines(out)[-1])
                self.assertEqual(kind, "cp")
                self.assertEqual(value, 29000 - 1 if probed else value)
                if not probed:
                    self.assertLess(value, SCORE_TB_BOUND)
                session.close()

    def test_search_scores_the_tables_results(self):
        # Four men, beyond the tables: the probes come after captures, for either side to move.
        cases = [
            (KQKR, 1),  # Qxd4 leaves Black lost in KQvK
            ("8/8/8/8/8/2k5/2R5/K6Q b - - 0 1", -1),  # every line leads to KQvK or KRvK with White winning
        ]
        for fen, sign in cases:
            with self.subTest(fen=fen), Session(path=tables_dir()) as session:
                kind, value = score_of(pv_lines(session.search(fen, "go depth 6"))[-1])
                self.assertEqual(kind, "cp")
                self.assertTrue(SCORE_TB_BOUND < sign * value < 29000, value)
                session.close()

    def test_several_threads(self):
        with Session(["setoption name Number of Threads value 4"], path=tables_dir()) as session:
            out = session.search(KQKR, "go depth 9")
            self.assertGreater(last_tbhits(out), 0)
            fen = KRK.format(clock=70)
            out = session.search(fen, "go depth 9")
            after = oracle.probe(tables_dir(), oracle.Position(fen).play(bestmove(out)).fen())
            self.assertEqual(after["WDL"], "Loss")
            session.close()


class Root(unittest.TestCase):
    def check_keeps_result(self, session, fen, go):
        """The move played keeps the prober's verdict on the position; returns the search's lines."""
        out = session.search(fen, go)
        before = oracle.probe(tables_dir(), fen)["WDL"]
        after = oracle.probe(tables_dir(), oracle.Position(fen).play(bestmove(out)).fen())["WDL"]
        self.assertEqual(oracle.WDL_RANK[after], -oracle.WDL_RANK[before], f"{fen}: {bestmove(out)}")
        return out

    def test_root_never_changes_the_result(self):
        positions = [
            KRK.format(clock=70),  # Rb1 and Rc1 spoil the win by the 50-move rule
            KRK.format(clock=0),
            KPK_MISJUDGED,
            "8/8/8/8/8/8/1kR5/7K b - - 0 1",  # only the capture draws
            "8/8/8/8/8/1k6/2R5/7K w - - 0 1",  # the rook must be saved
            "8/8/8/3k4/8/8/2Q5/K7 w - - 0 1",
            "8/8/8/8/8/3k4/1q6/K7 w - - 0 1",  # White draws by taking the queen
            "8/8/4k3/8/8/8/4PK2/8 w - - 0 1",
            "8/8/8/8/4k3/8/4P3/4K3 w - - 0 1",
            "8/8/8/8/3B4/2k5/8/K7 b - - 0 1",
            "8/8/8/8/3N4/2k5/8/K7 w - - 0 1",
        ]
        with Session(path=tables_dir()) as session:
            for fen in positions:
                for go in ("go depth 1", "go depth 6", "go nodes 3000"):
                    with self.subTest(fen=fen, go=go):
                        self.check_keeps_result(session, fen, go)
            session.close()

    def test_minor_piece_endings_are_drawn(self):
        with Session(path=tables_dir()) as session:
            for fen in ("8/8/8/3k4/8/3B4/8/K7 w - - 0 1", "8/8/8/3k4/8/3N4/8/K7 w - - 0 1",
                        "8/8/8/3k4/8/3N4/8/K7 b - - 0 1"):
                with self.subTest(fen=fen):
                    self.assertEqual(oracle.probe(tables_dir(), fen)["WDL"], "Draw")
                    out = self.check_keeps_result(session, fen, "go depth 8")
                    self.assertEqual(score_of(pv_lines(out)[-1]), ("cp", 0))
            session.close()

    def test_misjudged_pawn_ending_is_judged_right(self):
        self.assertEqual(oracle.probe(tables_dir(), KPK_MISJUDGED)["WDL"], "Win")
        with Session() as plain:
            out = plain.search(KPK_MISJUDGED, "go depth 5")
            after = oracle.Position(KPK_MISJUDGED).play(bestmove(out)).fen()
            self.assertEqual(oracle.probe(tables_dir(), after)["WDL"], "Draw")  # the engine's own fault
            plain.close()
        with Session(path=tables_dir()) as session:
            out = self.check_keeps_result(session, KPK_MISJUDGED, "go depth 5")
            kind, value = score_of(pv_lines(out)[-1])
            self.assertTrue(kind == "mate" or SCORE_TB_BOUND < value < SCORE_MATE_BOUND, out[-3:])
            session.close()

    def test_a_win_beyond_the_clock(self):
        late = KRK.format(clock=80)
        self.assertEqual(oracle.probe(tables_dir(), late)["WDL"], "CursedWin")
        self.assertEqual(oracle.probe(tables_dir(), KRK.format(clock=0))["WDL"], "Win")
        for rule, drawn in (("true", True), ("false", False)):
            with self.subTest(rule=rule), Session([f"setoption name Syzygy50MoveRule value {rule}"],
                                                  path=tables_dir()) as session:
                out = session.search(late, "go depth 8")
                kind, value = score_of(pv_lines(out)[-1])
                if drawn:
                    self.assertEqual((kind, value), ("cp", 0))
                else:
                    self.assertEqual(kind, "cp")
                    self.assertTrue(SCORE_TB_BOUND < value < SCORE_MATE_BOUND, value)
                session.close()


class Games(unittest.TestCase):
    def play_out(self, fen, go="go depth 6"):
        """The engine plays both sides from fen; every move keeps the prober's verdict and the game
        ends in mate before the 50-move rule ends it. Returns the number of plies."""
        position = oracle.Position(fen)
        moves = []
        with Session(path=tables_dir()) as session:
            for _ in range(200):
                verdict = oracle.probe(tables_dir(), position.fen())
                out = session.search(fen, go, moves)
                move = bestmove(out)
                if move == "a1a1":  # no legal move
                    self.assertIn(verdict["Result"], ("1-0", "0-1"), position.fen())
                    self.assertEqual(verdict["WinningMoves"] + verdict["DrawingMoves"] + verdict["LosingMoves"], [])
                    session.close()
                    return len(moves)
                self.assertEqual(verdict["WDL"], "Win" if position.side == "w" else "Loss", position.fen())
                self.assertLess(position.clock, 100)
                moves.append(move)
                position = position.play(move)
        self.fail(f"no mate from {fen}: {' '.join(moves)}")

    def test_queen_and_rook_endings_are_won_and_mated(self):
        for fen in ("8/8/8/3k4/8/8/8/KQ6 w - - 0 1", "7k/8/8/8/8/8/8/Q3K3 b - - 0 1",
                    KRK.format(clock=0), "8/8/8/8/8/2k5/8/K6R b - - 0 1"):
            with self.subTest(fen=fen):
                self.assertGreater(self.play_out(fen), 0)


class Conversion(unittest.TestCase):
    """With the three- and four-man tables: a won root keeps only the moves nearest to the next
    capture, pawn move or mate, a lost one those farthest from it, so that self-play converts
    every win as the tables say it can be, within the 50-move rule."""

    # Positions won for the side to move at the clock given, with the rule on (True) or off; the DTZ
    # is the prober's.
    GAMES = [
        ("8/8/B5K1/8/5B2/8/8/3k4 w - - 0 1", True),  # KBBvK, DTZ 20
        ("8/8/8/8/K7/B7/N7/6k1 w - - 0 1", True),  # KBNvK, DTZ 56
        ("8/8/2BN4/8/8/6K1/k7/8 w - - 0 1", True),  # KBNvK, DTZ 52
        ("3B4/1k6/8/8/4K3/4N3/8/8 w - - 0 1", True),  # KBNvK, DTZ 48
        ("8/8/8/8/K7/B7/N7/6k1 w - - 40 1", True),  # DTZ 56 at clock 40: the mate at clock 97
        ("5K2/8/1k6/8/1B6/8/8/7N w - - 43 1", True),  # DTZ 56 at clock 43: no ply to spare
        ("8/8/K7/8/4r3/5k2/8/6Q1 w - - 0 1", True),  # KQvKR, DTZ 47: the rook falls first
        ("8/8/1K6/8/n2k4/8/4Q3/8 w - - 0 1", True),  # KQvKN, DTZ 23
        ("8/8/8/8/K7/B7/N7/6k1 w - - 60 1", False),  # a cursed win: mated all the same
    ]
    GO = "go depth 6"

    def play_out(self, fen, rule50):
        """The engine plays both sides from fen; the game is adjudicated here: three times the same
        position, or the clock at 100 without mate with the rule on, is a draw. Every move keeps
        the prober's verdict, and from every position where the clock is reset (and the first) the
        next reset or the mate comes within the DTZ the prober gives there, plus the one ply by
        which the tables may round it. Returns the number of plies."""
        position = oracle.Position(fen)
        winner, moves, seen, deadline = position.side, [], {}, None
        with Session([f"setoption name Syzygy50MoveRule value {str(rule50).lower()}"],
                     path=all_tables_dir()) as session:
            for _ in range(300):
                key = position.fen().rsplit(" ", 2)[0]
                seen[key] = seen.get(key, 0) + 1
                self.assertLess(seen[key], 3, f"drawn by repetition: {' '.join(moves)}")
                verdict = oracle.probe(all_tables_dir(), position.fen())
                if deadline is None or position.clock == 0:
                    deadline = position.clock + int(verdict["DTZ"]) + 1
                self.assertLessEqual(position.clock, deadline, f"no progress: {' '.join(moves)}")
                move = bestmove(session.search(fen, self.GO, moves))
                if move == "a1a1":  # no legal move: the side that lost is mated, not stalemated
                    self.assertNotEqual(position.side, winner, position.fen())
                    self.assertNotEqual(verdict["Result"], "1/2-1/2", position.fen())
                    session.close()
                    return len(moves)
                if rule50:
                    self.assertLess(position.clock, 100, f"drawn by the 50-move rule: {' '.join(moves)}")
                expected = ("Win", "CursedWin") if position.side == winner else ("Loss", "BlessedLoss")
                self.assertIn(verdict["WDL"], expected[:1] if rule50 else expected, position.fen())
                moves.append(move)
                position = position.play(move)
        self.fail(f"no mate from {fen}: {' '.join(moves)}")

    def test_self_play_mates_within_the_rule(self):
        for fen, rule50 in self.GAMES:
            with self.subTest(fen=fen, rule50=rule50):
                self.assertGreater(self.play_out(fen, rule50), 0)

    def test_root_keeps_the_nearest_conversion(self):
        positions = [
            "8/8/B5K1/8/5B2/8/8/3k4 w - - 0 1",  # won: only Bd3 is as near as DTZ 20 (the others 24 to 30)
            "8/8/8/8/K7/B7/N7/6k1 w - - 0 1",  # six moves to DTZ 56 (the others 58)
            "8/8/8/8/K7/B7/N7/6k1 b - - 0 1",  # lost: the king's moves that hold out longest
            "8/8/8/3r4/8/2k5/8/K2Q4 w - - 0 1",  # Qxd5 zeroes the clock
            "8/8/8/4k3/8/8/8/R3K3 w - - 80 1",  # a cursed win
            "8/8/8/8/8/2k5/8/K6R b - - 75 1",  # a blessed loss for the moves that hold out, else lost
            "8/8/8/8/8/k7/4P3/4K3 w - - 0 1",  # e3 wins and zeroes the clock (e4 draws)
        ]
        perft = uci_engine.program_path("vexa-perft")
        with Session(["setoption name MultiPV value 10"], path=all_tables_dir()) as session:
            for fen in positions:
                with self.subTest(fen=fen):
                    wanted = oracle.nearest_moves(oracle.move_verdicts(all_tables_dir(), perft, fen))
                    self.assertLessEqual(len(wanted), 10)  # every kept move is shown
                    lines = pv_lines(session.search(fen, "go depth 1"))
                    kept = sorted({line.split(" pv ")[1].split()[0] for line in lines})
                    self.assertEqual(kept, wanted)
            session.close()


if __name__ == "__main__":
    uci_engine.run_tests()
