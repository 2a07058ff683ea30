"""The search seen from outside: fixed-depth searches that repeat exactly, mate scores, positions
without a choice, several principal variations, held and released bestmoves, commands during a
search, the ways a search ends, and several search threads."""

import os
import re
import struct
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import uci_engine  # noqa: E402

START = "position startpos"
MIDDLEGAME = "position fen r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4"
# Two rooks against a bare king: mate in 2 (1. Rb7 or Ra7, then the other rook on the 8th rank).
MATE_IN_2 = "position fen 7k/8/8/8/8/8/R7/1R4K1 w - - 0 1"
# Black's only move is Kb8, and Rh8 mates: one legal move, and Black is mated in 1.
FORCED_AND_MATED = "position fen k7/8/1K6/8/8/8/8/7R b - - 0 1"
CHECKMATED = "position fen 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1"
STALEMATED = "position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1"
# A recognised draw: every iteration is trivial, so an infinite search ends by itself at once.
BARE_KINGS = "position fen 8/8/3k4/8/8/3K4/8/8 w - - 0 1"

SETUP = ["setoption name OwnBook value false"]  # no book file takes part

MOVE = r"[a-h][1-8][a-h][1-8][nbrq]?"
BESTMOVE = re.compile(rf"^bestmove ({MOVE})( ponder ({MOVE}))?$")
PV_LINE = re.compile(r"^info multipv (\d+) depth (\d+) seldepth (\d+) score (cp|mate) (-?\d+)"
                     r"( lowerbound| upperbound)? time (\d+) nodes (\d+) pv (.*)$")
DEPTH_DONE = re.compile(r"^info depth (\d+) seldepth (\d+) time (\d+) nodes (\d+) nps (\d+)$")
CLOSING = re.compile(r"^info time (\d+) nodes (\d+) nps (\d+) cpuload (\d+)$")


def is_bestmove(line):
    return line.startswith("bestmove")


def search(program, lines, go, extra_setup=()):
    """Runs one search to its bestmove and returns every line it printed, bestmove last."""
    with uci_engine.Engine(program) as engine:
        engine.send(*SETUP, *extra_setup, *lines)
        engine.sync()
        engine.send(go)
        out = engine.read_until(is_bestmove)
        if engine.quit() != 0:
            raise AssertionError("quit did not end with status 0")
        return out


def without_timing(lines):
    """The lines that must repeat exactly: timing words removed, timing-driven lines dropped."""
    kept = []
    for line in lines:
        if line.startswith(("info currmove", "info hashfull")) or CLOSING.match(line):
            continue
        line = re.sub(r" (time|nps|cpuload) \d+", "", line)
        kept.append(line)
    return kept


def pv_lines(lines):
    return [PV_LINE.match(line) for line in lines if PV_LINE.match(line)]


def completed_depths(lines):
    """The depths of the per-depth statistics lines (also after without_timing)."""
    found = [re.match(r"^info depth (\d+) seldepth", line) for line in lines]
    return [int(m.group(1)) for m in found if m]


class FixedDepth(unittest.TestCase):
    def test_same_search_twice_and_in_both_programs(self):
        for setup in (START, MIDDLEGAME):
            results = []
            for program in uci_engine.programs():
                for _ in range(2):
                    results.append(without_timing(search(program, [setup], "go depth 6")))
                # The same search again in one process, after the table is emptied.
                with uci_engine.Engine(program) as engine:
                    engine.send(*SETUP, setup)
                    engine.sync()
                    engine.send("go depth 6")
                    first = without_timing(engine.read_until(is_bestmove))
                    engine.send("ucinewgame", "go depth 6")
                    second = without_timing(engine.read_until(is_bestmove))
                    self.assertEqual(engine.quit(), 0)
                self.assertEqual(first, results[0], setup)
                self.assertEqual(second, results[0], setup)
            for other in results[1:]:
                self.assertEqual(other, results[0], setup)
            lines = results[0]
            self.assertEqual(completed_depths(lines), [1, 2, 3, 4, 5, 6])
            # Every iteration announces itself before its lines.
            self.assertEqual([l for l in lines if re.match(r"^info depth \d+$", l)],
                             [f"info depth {d}" for d in range(1, 7)])
            self.assertTrue(BESTMOVE.match(lines[-1]), lines[-1])

    def test_closing_lines(self):
        for program in uci_engine.programs():
            out = search(program, [START], "go depth 3")
            self.assertTrue(CLOSING.match(out[-3]), out[-3])
            self.assertTrue(re.match(r"^info hashfull \d+$", out[-2]), out[-2])
            final = BESTMOVE.match(out[-1])
            self.assertTrue(final, out[-1])
            # The best move and the ponder move are the first two moves of the last shown variation.
            last_pv = pv_lines(out)[-1].group(9).split()
            self.assertEqual(final.group(1), last_pv[0])
            if len(last_pv) > 1:
                self.assertEqual(final.group(3), last_pv[1])
            # The closing node count is at least what the last depth line reported.
            depth_nodes = [int(DEPTH_DONE.match(l).group(4)) for l in out if DEPTH_DONE.match(l)]
            self.assertEqual(int(CLOSING.match(out[-3]).group(2)), depth_nodes[-1])


class Mates(unittest.TestCase):
    def test_mate_in_two(self):
        for program in uci_engine.programs():
            for go in ("go depth 5", "go mate 2"):
                out = search(program, [MATE_IN_2], go)
                last = pv_lines(out)[-1]
                self.assertEqual((last.group(4), last.group(5)), ("mate", "2"), go)
                self.assertIn(BESTMOVE.match(out[-1]).group(1), ("a2a7", "b1b7"), go)
            # go mate 2 searches 3 plies.
            self.assertEqual(completed_depths(out), [1, 2, 3])

    def test_forced_move_and_being_mated(self):
        for program in uci_engine.programs():
            # A single legal move is searched to depth 4 only, whatever the clock allows.
            out = search(program, [FORCED_AND_MATED], "go wtime 600000 btime 600000")
            self.assertEqual(completed_depths(out), [1, 2, 3, 4])
            last = pv_lines(out)[-1]
            self.assertEqual((last.group(4), last.group(5)), ("mate", "-1"))
            self.assertEqual(out[-1], "bestmove a8b8 ponder h1h8")

    def test_no_legal_move(self):
        for program in uci_engine.programs():
            for setup in (CHECKMATED, STALEMATED):
                out = search(program, [setup], "go depth 5")
                self.assertEqual(pv_lines(out), [], setup)
                self.assertFalse(any(l.startswith("info depth") for l in out), setup)
                self.assertEqual(out[-1], "bestmove a1a1", setup)


class MultiPV(unittest.TestCase):
    def test_three_sorted_lines(self):
        for program in uci_engine.programs():
            out = search(program, [MIDDLEGAME], "go depth 4", ["setoption name MultiPV value 3"])
            lines = pv_lines(out)
            # Depth 1 shows nothing until the third variation is known, then all three at once.
            self.assertEqual([int(m.group(2)) for m in lines[:3]], [1, 1, 1])
            self.assertEqual([int(m.group(1)) for m in lines[:3]], [1, 2, 3])
            final = lines[-3:]
            self.assertEqual([int(m.group(1)) for m in final], [1, 2, 3])
            self.assertEqual({int(m.group(2)) for m in final}, {4})
            values = [int(m.group(5)) for m in final]
            self.assertEqual(values, sorted(values, reverse=True))
            first_moves = [m.group(9).split()[0] for m in final]
            self.assertEqual(len(set(first_moves)), 3)
            self.assertEqual(BESTMOVE.match(out[-1]).group(1), first_moves[0])

    def test_more_variations_than_moves(self):
        for program in uci_engine.programs():
            out = search(program, [FORCED_AND_MATED], "go depth 2", ["setoption name MultiPV value 5"])
            self.assertEqual({int(m.group(1)) for m in pv_lines(out)}, {1})

    def test_every_set_printed_names_each_move_once(self):
        # While an iteration runs, its variations' lines replace one another's places, and a line
        # kept from the iteration before gives way when its move is shown higher. Each set of
        # lines 1..4 is full and repeats no move, on one thread and on four.
        with open(os.path.join(uci_engine.DATA_DIR, os.pardir, os.pardir, "bench", "positions.txt")) as f:
            fens = [line.split(" ; ")[0] for line in f if line.strip() and not line.startswith("#")][:40]
        for threads in (1, 4):
            with uci_engine.Engine(uci_engine.programs()[0]) as engine:
                engine.send(*SETUP, "setoption name MultiPV value 4", f"setoption name Threads value {threads}")
                count = 0
                for i, fen in enumerate(fens):
                    engine.send(f"position fen {fen}", f"go depth {8 + i % 3}")
                    sets = []
                    for m in pv_lines(engine.read_until(is_bestmove)):
                        if m.group(1) == "1":
                            sets.append([])
                        sets[-1].append((int(m.group(1)), m.group(9).split()[0]))
                    for number, shown in enumerate(sets):
                        what = f"{threads} threads, {fen}: {shown}"
                        # Several threads may close with a deeper line of the move shown first.
                        full = len(shown) == 4 or (threads > 1 and number == len(sets) - 1 and len(shown) == 1)
                        self.assertTrue(full, what)
                        self.assertEqual([n for n, _ in shown], list(range(1, len(shown) + 1)), what)
                        self.assertEqual(len({first for _, first in shown}), len(shown), what)
                    count += len(sets)
                self.assertGreater(count, 40 * 8)
                self.assertEqual(engine.quit(), 0)


class HeldBestmove(unittest.TestCase):
    def test_infinite_waits_for_stop(self):
        for program in uci_engine.programs():
            with uci_engine.Engine(program) as engine:
                engine.send(*SETUP, START)
                engine.sync()
                engine.send("go infinite")
                engine.read_until("info depth 3")
                # isready is answered during the search, which goes on.
                engine.send("isready")
                before = engine.read_until("readyok")
                engine.send("stop")
                after = engine.read_until(is_bestmove)
                self.assertFalse(any(is_bestmove(l) for l in before))
                self.assertTrue(BESTMOVE.match(after[-1]))
                # Waiting lines are served in order: isready then stop in one burst...
                engine.send("go infinite")
                engine.read_until("info depth 2")
                engine.send_raw("isready\nstop\n")
                out = engine.read_until(is_bestmove)
                self.assertIn("readyok", out)
                # ...while after a stop the rest waits for the command loop, after bestmove.
                engine.send("go infinite")
                engine.read_until("info depth 2")
                engine.send_raw("stop\nisready\n")
                out = engine.read_until(is_bestmove)
                self.assertNotIn("readyok", out)
                self.assertEqual(engine.read_line(), "readyok")
                self.assertEqual(engine.quit(), 0)

    def test_infinite_search_that_ends_by_itself(self):
        for program in uci_engine.programs():
            with uci_engine.Engine(program) as engine:
                engine.send(*SETUP, BARE_KINGS)
                engine.sync()
                engine.send("go infinite")
                engine.read_until(lambda l: l.startswith("info depth 63 seldepth"))
                # Over, but held: go and position are ignored, isready is answered.
                engine.send("go depth 1", "position startpos", "isready")
                held = engine.read_until("readyok")
                self.assertFalse(any(is_bestmove(l) or l.startswith("info multipv") for l in held))
                engine.send("stop")
                out = engine.read_until(is_bestmove)
                self.assertTrue(CLOSING.match(out[0]), out)
                self.assertTrue(out[-1].startswith("bestmove d3"), out[-1])
                # stop with nothing pending does nothing.
                engine.send("stop", "isready")
                self.assertEqual(engine.read_until("readyok"), ["readyok"])
                self.assertEqual(engine.quit(), 0)

    def test_ponderhit_releases_the_search(self):
        for program in uci_engine.programs():
            with uci_engine.Engine(program) as engine:
                engine.send(*SETUP, START)
                engine.sync()
                # With a 2 s clock the budget is below a second, but pondering holds the search.
                engine.send("go ponder wtime 2000 btime 2000")
                engine.read_until("info depth 2")
                time.sleep(1.5)
                engine.send("isready")
                held = engine.read_until("readyok")
                self.assertFalse(any(is_bestmove(l) for l in held))
                engine.send("ponderhit")
                out = engine.read_until(is_bestmove, timeout=30)
                self.assertTrue(BESTMOVE.match(out[-1]))
                self.assertEqual(engine.quit(), 0)

    def test_stop_before_depth_one_completes(self):
        for program in uci_engine.programs():
            with uci_engine.Engine(program) as engine:
                engine.send(*SETUP, MIDDLEGAME)
                engine.sync()
                engine.send("go infinite", "stop")
                out = engine.read_until(is_bestmove)
                # The first iteration is always finished before a stop takes effect.
                self.assertIn(1, completed_depths(out))
                self.assertTrue(BESTMOVE.match(out[-1]))
                self.assertNotEqual(out[-1], "bestmove a1a1")
                self.assertEqual(engine.quit(), 0)


class Book(unittest.TestCase):
    # The start position's key and one entry for e2e4 (from 12, to 28) of weight 1.
    START_KEY = 0x463B96181691FC9C

    def test_book_move_is_played_without_a_search(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "one.bin")
            with open(path, "wb") as book:
                book.write(struct.pack(">QHHHH", self.START_KEY, 12 << 6 | 28, 1, 0, 0))
            for program in uci_engine.programs():
                with uci_engine.Engine(program) as engine:
                    engine.send(f"setoption name BookFile value {path}", START)
                    engine.sync()
                    engine.send("go wtime 60000 btime 60000")
                    out = engine.read_until(is_bestmove)
                    self.assertEqual(len(out), 4, out)
                    shown = PV_LINE.match(out[0])
                    self.assertTrue(shown, out[0])
                    self.assertEqual(shown.group(1, 2, 3, 4, 5, 8, 9), ("1", "1", "0", "cp", "1", "0", "e2e4"))
                    closing = CLOSING.match(out[1])
                    self.assertTrue(closing, out[1])
                    self.assertEqual(closing.group(2, 3), ("0", "0"))
                    self.assertEqual(out[3], "bestmove e2e4")
                    # Analysis never takes a book move.
                    engine.send("go infinite")
                    engine.read_until("info depth 2")
                    engine.send("stop")
                    self.assertTrue(BESTMOVE.match(engine.read_until(is_bestmove)[-1]))
                    self.assertEqual(engine.quit(), 0)


class EndOfProcess(unittest.TestCase):
    def test_quit_and_end_of_input_during_a_search(self):
        for program in uci_engine.programs():
            for ending in ("quit", None):
                with uci_engine.Engine(program) as engine:
                    engine.send(*SETUP, START, "setoption name Number of Threads value 2")
                    engine.sync()
                    engine.send("go infinite")
                    engine.read_until("info depth 2")
                    if ending:
                        engine.send(ending)
                    else:
                        engine.close_input()
                    self.assertEqual(engine.wait(), 0)
                    rest = engine.read_rest()
                    self.assertFalse(any(is_bestmove(l) for l in engine.transcript + rest))
                    self.assertEqual(engine.stderr(), "")


class MissingArgument(unittest.TestCase):
    def test_keyword_at_the_end_of_the_line(self):
        for program in uci_engine.programs():
            out, err, status = uci_engine.run_lines(program, ["isready", "go wtime 1000 depth"])
            self.assertEqual((out[-1], err, status), ("readyok", "parse_go(): missing argument\n", 1))


class TimeLimits(unittest.TestCase):
    def test_searches_end_in_time(self):
        # Generous bounds only: these are guards against a search that ignores its clock.
        for program in uci_engine.programs():
            for go in ("go movetime 200", "go wtime 1000 btime 1000", "go wtime 3000 btime 3000 movestogo 1"):
                with uci_engine.Engine(program) as engine:
                    engine.send(*SETUP, MIDDLEGAME)
                    engine.sync()
                    begun = time.monotonic()
                    engine.send(go)
                    out = engine.read_until(is_bestmove, timeout=20)
                    self.assertLess(time.monotonic() - begun, 20, go)
                    self.assertTrue(BESTMOVE.match(out[-1]), go)
                    self.assertIn(1, completed_depths(out), go)
                    self.assertEqual(engine.quit(), 0)


class Rates(unittest.TestCase):
    def test_every_nps_is_the_nodes_of_its_line_over_its_time(self):
        # Lines under a second and over it, the first once-a-second line of four threads among
        # them: each rate is its own line's nodes over its time, the time being rounded to the
        # millisecond.
        rate_line = re.compile(r"^info (?:depth \d+ seldepth \d+ )?time (\d+) nodes (\d+) nps (\d+)"
                               r"( cpuload \d+)?$")
        for threads, go in ((1, "go depth 8"), (4, "go movetime 1200")):
            out = search(uci_engine.programs()[0], [MIDDLEGAME], go, [f"setoption name Threads value {threads}"])
            rates = [tuple(map(int, m.groups()[:3])) for m in map(rate_line.match, out) if m]
            for time_ms, nodes, nps in rates:
                if time_ms == 0:
                    continue
                self.assertLessEqual(nodes * 1000 / (time_ms + 0.5) - 1, nps, (threads, time_ms, nodes, nps))
                self.assertLessEqual(nps, nodes * 1000 / (time_ms - 0.5) + 1, (threads, time_ms, nodes, nps))
            self.assertTrue(any(0 < time_ms < 1000 and nps > 0 for time_ms, _, nps in rates), (threads, rates))
            if threads > 1:
                periodic = [line for line in out if line.startswith("info time ")]
                self.assertGreaterEqual(len(periodic), 2, out[-5:])  # once a second, and the closing line


class Threads(unittest.TestCase):
    def test_thread_counts_and_changes(self):
        for program in uci_engine.programs():
            with uci_engine.Engine(program) as engine:
                engine.send(*SETUP, MIDDLEGAME)
                engine.sync()
                engine.send("go depth 5")
                single = without_timing(engine.read_until(is_bestmove))
                for count in (2, 8, 1, 8):
                    engine.send(f"setoption name Number of Threads value {count}", "ucinewgame", "go depth 5")
                    out = engine.read_until(is_bestmove)
                    self.assertEqual(completed_depths(out), [1, 2, 3, 4, 5], count)
                    self.assertTrue(BESTMOVE.match(out[-1]), count)
                    if count == 1:
                        # Back to one thread: the search repeats the first one exactly.
                        self.assertEqual(without_timing(out), single)
                # Many threads, stopped from outside.
                engine.send("go infinite")
                engine.read_until("info depth 3")
                engine.send("stop")
                self.assertTrue(BESTMOVE.match(engine.read_until(is_bestmove)[-1]))
                engine.send("go depth 4")
                self.assertTrue(BESTMOVE.match(engine.read_until(is_bestmove)[-1]))
                self.assertEqual(engine.quit(), 0)

    def test_last_lines_of_several_variations_form_one_set(self):
        # The last line of each number, as a GUI keeps them: distinct moves, the first beginning
        # with the move played and giving the ponder move, whichever thread went deepest.
        positions = ["position fen r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3", MIDDLEGAME,
                     "position fen rnbqk2r/ppp1bppp/4pn2/3p4/2PP4/2N2N2/PP2PPPP/R1BQKB1R w KQkq - 2 5"]
        for program in uci_engine.programs():
            with uci_engine.Engine(program) as engine:
                engine.send(*SETUP, "setoption name Hash value 32", "setoption name MultiPV value 3")
                for threads in (2, 4):
                    engine.send(f"setoption name Number of Threads value {threads}")
                    for attempt in range(12):
                        position = positions[attempt % len(positions)]
                        go = "go depth 9" if attempt % 2 == 0 else "go nodes 40000"
                        engine.send("ucinewgame", position, go)
                        out = engine.read_until(is_bestmove)
                        last = {}
                        for m in pv_lines(out):
                            last[int(m.group(1))] = m.group(9).split()
                        shown = [last[number] for number in sorted(last)]
                        what = f"{threads} threads, {position}, {go}: {[line[0] for line in shown]}, {out[-1]}"
                        self.assertEqual(sorted(last), [1, 2, 3], what)
                        self.assertEqual(len({line[0] for line in shown}), 3, what)
                        best = BESTMOVE.match(out[-1])
                        self.assertEqual(shown[0][0], best.group(1), what)
                        if best.group(3):
                            self.assertEqual(shown[0][1], best.group(3), what)
                self.assertEqual(engine.quit(), 0)


if __name__ == "__main__":
    uci_engine.run_tests()
