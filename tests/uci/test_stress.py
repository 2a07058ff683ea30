"""Stress: a controller that sends anything at any moment. Thousands of go and stop at random
moments on 1 to 64 threads, isready floods during searches, option and new-game changes between
searches, quit and end of input in the middle of a search, lines of a megabyte, ten thousand plies
of moves, positions with the most moves the board holds and half-move clocks near 2^31. After each,
the engine still answers and a fixed-depth search gives exactly what it gives in a fresh process.

The random choices are seeded, and the loops are bounded; on a sanitized build (much slower) every
loop is cut to a tenth."""

import os
import random
import re
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import build_info  # noqa: E402
import uci_engine  # noqa: E402

SEED = 20261222
START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"
# A king and fifteen queens with 241 legal moves, for White and in the mirror image for Black, and
# the classic position with 218.
MOST_MOVES = [
    "2QQ1Qrk/Q4Qpp/2Q4Q/4Q3/1Q4Q1/3Q4/Q4Q2/K1Q4Q w - - 0 1",
    "k1q4q/q4q2/3q4/1q4q1/4q3/2q4q/q4qPP/2qq1qRK b - - 0 1",
    "R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1",
]
POSITIONS = [
    START,
    KIWIPETE,
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "4k3/1P6/8/8/8/8/6p1/4K3 b - - 0 1",
] + MOST_MOVES
# The positions along the knights' out-and-back cycle, by ply modulo 4.
KNIGHT_CYCLE = [
    START,
    "rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R b KQkq - 1 1",
    "rnbqkb1r/pppppppp/5n2/8/8/5N2/PPPPPPPP/RNBQKB1R w KQkq - 2 2",
    "rnbqkb1r/pppppppp/5n2/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 3 2",
]
THREAD_COUNTS = [1, 1, 2, 3, 4, 7, 8, 16, 33, 64]
HASH_SIZES = [1, 2, 4, 8, 16, 64, 128]
REFERENCE = ["ucinewgame", "position fen " + KIWIPETE, "go depth 6"]
MOVE = re.compile(r"^[a-h][1-8][a-h][1-8][qrbn]?\b")
BESTMOVE = re.compile(r"^bestmove [a-h][1-8][a-h][1-8][qrbn]?( ponder [a-h][1-8][a-h][1-8][qrbn]?)?$")

SANITIZED = False
THREAD_SANITIZER = False


def scaled(count):
    return max(2, count // 10) if SANITIZED else count


def normalized(lines):
    """What must not depend on the process's history: the variations and depths reported (without
    times), the closing node count, the fullness line and the bestmove. Lines that depend on the
    clock (currmove, the periodic statistics) are dropped."""
    body, closing, hashfull, bestmove = lines[:-3], lines[-3], lines[-2], lines[-1]
    kept = [re.sub(r" (time|nps) \d+", "", line) for line in body
            if line.startswith("info multipv ") or line.startswith("info depth ")]
    return kept + [closing.split(" nps ")[0].split(" nodes ")[1], hashfull, bestmove]


_legal_cache = {}


def legal_moves(fen):
    """The legal moves of a FEN position, as the move generator lists them (the perft tool)."""
    if fen not in _legal_cache:
        tool = uci_engine.program_path("vexa-perft")
        out = subprocess.run([tool, "--divide", "1", fen], capture_output=True, text=True, check=True).stdout
        _legal_cache[fen] = {line.split()[0] for line in out.splitlines() if MOVE.match(line)}
    return _legal_cache[fen]


class StressTest(unittest.TestCase):
    references = {}

    @classmethod
    def setUpClass(cls):
        for program in uci_engine.programs():
            with uci_engine.Engine(program) as engine:
                cls.references[program] = normalized(cls.search(engine, REFERENCE))
                engine.quit()

    @staticmethod
    def search(engine, lines):
        engine.send(*lines)
        return engine.read_until(lambda line: line.startswith("bestmove"))

    def start(self, program):
        engine = uci_engine.Engine(program)
        self.addCleanup(engine.kill)
        self.assertEqual(engine.read_line(), "Vexa 4.01 by the Vexa developers")
        engine.sync()
        engine.baseline_threads = uci_engine.process_threads(engine.process.pid)
        return engine

    def assertBestmove(self, lines, fen=None):
        """The lines of one search end with one well-formed bestmove, legal in fen when given."""
        self.assertRegex(lines[-1], BESTMOVE)
        self.assertFalse([line for line in lines[:-1] if line.startswith("bestmove")])
        if fen is not None:
            self.assertIn(lines[-1].split()[1], legal_moves(fen), fen)

    def assertSound(self, engine, program):
        """Nothing stray is waiting, the engine answers, and the reference search after resetting
        the changed options gives the fresh process's result."""
        self.assertEqual(engine.sync(), [])
        engine.send("setoption name Number of Threads value 1", "setoption name Hash value 64")
        self.assertEqual(normalized(self.search(engine, REFERENCE)), self.references[program])
        self.assertEqual(engine.sync(), [])
        # Every extra search thread of the earlier thread counts has ended. (The thread sanitizer
        # starts a thread of its own along the way.) A thread that has said it is done leaves the
        # process a moment later, which on a loaded machine can take a while.
        if not THREAD_SANITIZER:
            deadline = time.monotonic() + 10
            threads = lambda: uci_engine.process_threads(engine.process.pid)  # noqa: E731
            while threads() != engine.baseline_threads and time.monotonic() < deadline:
                time.sleep(0.01)
            self.assertEqual(threads(), engine.baseline_threads)
        self.assertEqual(engine.quit(), 0)
        self.assertEqual(engine.stderr(), "")

    def test_go_and_stop_at_random_moments(self):
        rng = random.Random(SEED)
        for program in uci_engine.programs():
            with self.subTest(program=program):
                engine = self.start(program)
                # The i386 program shares the code: fewer rounds there. Every thread must notice
                # a stop at its own next check, so a phase with many threads has fewer rounds.
                rounds = scaled(500 if "engine32" in os.path.basename(program) else 1500)
                phase_left = 0
                for _ in range(rounds):
                    if phase_left == 0:
                        threads = rng.choice(THREAD_COUNTS)
                        engine.send(f"setoption name Number of Threads value {threads}")
                        phase_left = max(3, 60 // threads)
                    phase_left -= 1
                    fen = rng.choice(POSITIONS)
                    engine.send("position fen " + fen)
                    kind = rng.randrange(6)
                    if kind == 0:
                        engine.send("go infinite")
                        time.sleep(rng.random() * 0.02)
                        engine.send("stop")
                    elif kind == 1:
                        engine.send(f"go depth {rng.randint(1, 5)}")
                        if rng.random() < 0.5:
                            time.sleep(rng.random() * 0.01)
                            engine.send("stop")
                    elif kind == 2:
                        # A released ponder search ends at once: its clock leaves no time.
                        engine.send("go ponder wtime 200 btime 200")
                        time.sleep(rng.random() * 0.01)
                        engine.send("ponderhit")
                    elif kind == 3:
                        engine.send(f"go movetime {rng.randint(0, 5)}")
                    elif kind == 4:
                        engine.send("go wtime 1500 btime 1500 winc 10 binc 10")
                    else:
                        engine.send("go ponder", "stop", "stop", "ponderhit")
                    lines = engine.read_until(lambda line: line.startswith("bestmove"))
                    self.assertBestmove(lines, fen)
                self.assertSound(engine, program)

    def test_isready_floods_during_searches(self):
        for program in uci_engine.programs():
            for threads in (1, 4, 64):
                with self.subTest(program=program, threads=threads):
                    engine = self.start(program)
                    engine.send(f"setoption name Number of Threads value {threads}", "position fen " + KIWIPETE,
                                "go infinite")
                    count = scaled(500)
                    engine.send_raw("isready\n" * count)
                    for _ in range(scaled(50)):
                        engine.send("isready")
                        time.sleep(0.001)
                    count += scaled(50)
                    engine.send("uci")
                    answered = 0
                    while answered < count:
                        line = engine.read_line()
                        self.assertFalse(line.startswith("bestmove"), "the search goes on")
                        answered += line == "readyok"
                    engine.read_until("uciok")
                    engine.send("stop")
                    self.assertBestmove(engine.read_until(lambda line: line.startswith("bestmove")), KIWIPETE)
                    self.assertSound(engine, program)

    def test_changes_between_and_during_searches(self):
        rng = random.Random(SEED + 1)
        for program in uci_engine.programs():
            with self.subTest(program=program):
                engine = self.start(program)
                for _ in range(scaled(60)):
                    change = rng.randrange(3)
                    if change == 0:
                        engine.send(f"setoption name Hash value {rng.choice(HASH_SIZES)}")
                    elif change == 1:
                        # Out of the declared range too: below 1 runs one thread, above 64 runs 64.
                        threads = rng.choice(THREAD_COUNTS + [0, -3, 100])
                        engine.send(f"setoption name Number of Threads value {threads}")
                    else:
                        engine.send("ucinewgame")
                    fen = rng.choice(POSITIONS)
                    self.assertBestmove(self.search(engine, ["position fen " + fen, "go depth 3"]), fen)
                    # During a search these are all ignored: the search and its position stay.
                    engine.send("position fen " + START, "go infinite")
                    time.sleep(rng.random() * 0.01)
                    engine.send("position fen " + KIWIPETE, "setoption name Hash value 1",
                                "setoption name Number of Threads value 5", "ucinewgame", "go depth 1",
                                "stop")
                    self.assertBestmove(engine.read_until(lambda line: line.startswith("bestmove")), START)
                self.assertSound(engine, program)

    def test_quit_and_end_of_input_during_a_search(self):
        rng = random.Random(SEED + 2)
        for program in uci_engine.programs():
            for attempt in range(scaled(15)):
                ending = ("quit", "end of input", "a cut line and end of input")[attempt % 3]
                with self.subTest(program=program, attempt=attempt, ending=ending):
                    engine = self.start(program)
                    engine.send(f"setoption name Number of Threads value {rng.choice(THREAD_COUNTS)}",
                                "position fen " + rng.choice(POSITIONS), "go infinite")
                    time.sleep(rng.random() * 0.05)
                    if ending == "quit":
                        engine.send("quit")
                    else:
                        if ending != "end of input":
                            engine.send_raw("isre")
                        engine.close_input()
                    self.assertEqual(engine.wait(), 0)
                    self.assertFalse([line for line in engine.read_rest() if line.startswith("bestmove")])
                    self.assertEqual(engine.stderr(), "")

    def test_megabyte_lines(self):
        megabyte = 1 << 20
        # Binary junk with line feeds, NUL bytes and carriage returns, but no letters, so that no
        # line can be a command.
        rng = random.Random(SEED + 3)
        alphabet = bytes(range(0, 32)) + b" 0123456789/-+" + bytes(range(128, 256))
        junk = bytes(rng.choice(alphabet) for _ in range(scaled(1 << 16))).decode("latin-1")
        for program in uci_engine.programs():
            with self.subTest(program=program):
                engine = self.start(program)
                engine.send_raw(junk + "\n")
                engine.send("y" * megabyte,
                            # One position piece, then pieces that are no command.
                            ("position startpos moves " + "e2e4 " * (megabyte // 5))[:megabyte],
                            "setoption name BookFile value " + "b" * megabyte)
                # The book named by the first piece cannot be opened: said in one line, cut short.
                said = engine.sync()
                self.assertEqual(len(said), 1, said[:1])
                self.assertTrue(said[0].startswith('info string cannot open book file "bbbb'), said[0][:60])
                self.assertEqual(len(said[0]), 4095)
                engine.send("setoption name BookFile value performance.bin", "position fen " + KIWIPETE,
                            "go infinite", "z" * megabyte, junk, "isready")
                engine.read_until("readyok")
                engine.send("stop")
                self.assertBestmove(engine.read_until(lambda line: line.startswith("bestmove")), KIWIPETE)
                self.assertSound(engine, program)

    def test_ten_thousand_plies(self):
        # The knights go out and back: 10000 plies later the start position stands again, with a
        # half-move clock of 10000 and a key history far longer than its ring.
        moves = " ".join(["g1f3 g8f6 f3g1 f6g8"] * 2500)
        for program in uci_engine.programs():
            with self.subTest(program=program):
                engine = self.start(program)
                for prefix in ("position startpos", "position fen " + START.replace(" 0 1", " 2147483647 1")):
                    self.assertBestmove(self.search(engine, [prefix + " moves " + moves, "go depth 5"]), START)
                    engine.send(prefix + " moves " + moves, "go infinite")
                    time.sleep(0.02)
                    engine.send("stop")
                    self.assertBestmove(engine.read_until(lambda line: line.startswith("bestmove")), START)
                # 14000 plies do not fit one line: the first piece is played up to its last whole
                # move, the rest of the list comes as pieces that are no command.
                prefix = "position startpos moves "
                text = prefix + " ".join(["g1f3 g8f6 f3g1 f6g8"] * 3500)
                words = text[:65535][len(prefix):].split(" ")
                played = len(words) if len(words[-1]) == 4 else len(words) - 1
                after = KNIGHT_CYCLE[played % 4]
                self.assertBestmove(self.search(engine, [text, "go depth 3"]), after)
                self.assertSound(engine, program)

    def test_positions_with_the_most_moves(self):
        for program in uci_engine.programs():
            with self.subTest(program=program):
                engine = self.start(program)
                for fen in MOST_MOVES:
                    self.assertGreater(len(legal_moves(fen)), 200)
                    for threads in (1, 8):
                        engine.send(f"setoption name Number of Threads value {threads}")
                        self.assertBestmove(self.search(engine, ["position fen " + fen, "go depth 4"]), fen)
                        engine.send("position fen " + fen, "go infinite")
                        time.sleep(0.02)
                        engine.send("stop")
                        self.assertBestmove(engine.read_until(lambda line: line.startswith("bestmove")), fen)
                self.assertSound(engine, program)

    def test_few_moves_and_many_variations(self):
        # Mated, stalemated, one reply and two replies, under variation counts in and out of range.
        cases = [
            ("rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", 0),
            ("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 0),
            ("7k/8/8/8/8/8/6R1/K5R1 b - - 0 1", 1),
            ("k7/8/2Q5/8/8/8/8/7K b - - 0 1", 2),
        ]
        for program in uci_engine.programs():
            with self.subTest(program=program):
                engine = self.start(program)
                for fen, count in cases:
                    self.assertEqual(len(legal_moves(fen)), count)
                    for multipv in ("0", "1", "2", "10", "99", "-7"):
                        for threads in (1, 4):
                            engine.send(f"setoption name MultiPV value {multipv}",
                                        f"setoption name Number of Threads value {threads}", "position fen " + fen)
                            for go in (["go depth 4"], ["go infinite", "stop"], ["go movetime 10"],
                                       ["go ponder", "ponderhit", "stop"]):
                                lines = self.search(engine, go)
                                if count == 0:
                                    self.assertEqual(lines[-1], "bestmove a1a1")
                                else:
                                    self.assertBestmove(lines, fen)
                    # A forced move is searched to a small depth only, so an analysis of it ends by
                    # itself and holds its bestmove: until stop, these are all ignored.
                    if count == 1:
                        engine.send("go infinite")
                        time.sleep(0.2)
                        engine.send("position startpos", "go depth 1", "setoption name MultiPV value 3",
                                    "ucinewgame", "go infinite", "stop")
                        self.assertBestmove(engine.read_until(lambda line: line.startswith("bestmove")), fen)
                        self.assertEqual(engine.sync(), [])
                engine.send("setoption name MultiPV value 1")
                self.assertSound(engine, program)

    def test_half_move_clocks_near_the_limit(self):
        for program in uci_engine.programs():
            with self.subTest(program=program):
                engine = self.start(program)
                for clock in ("2147483646", "2147483647", "2147483648", "4294967296", "9" * 30):
                    fen = KIWIPETE.replace(" 0 1", f" {clock} 1")
                    for moves in ("", " moves e1g1 e8c8 a1b1 h8g8"):
                        lines = self.search(engine, ["position fen " + fen + moves, "go depth 4"])
                        self.assertBestmove(lines, None if moves else fen)
                self.assertSound(engine, program)


if __name__ == "__main__":
    uci_engine.parse_args()
    SANITIZED = bool(build_info.sanitizers(uci_engine.BUILD_DIR))
    THREAD_SANITIZER = "thread" in build_info.sanitizers(uci_engine.BUILD_DIR)
    uci_engine.run_tests()
