"""The Windows programs engine64.exe and engine32.exe under wine, each against its Linux
counterpart (build/engine64, build/engine32): the same handshake, the same fixed-depth search (apart
from timings), commands served while a search runs, and the bench signature.

Searches that must run undisturbed go through windows-pipe-relay.exe (see tests/uci/wine_engine.py);
both ways of starting a program are exercised where the behaviour is the same. engine32.exe needs
32-bit wine (Debian's wine32:i386): without it, or without build/engine32, its subtests skip.

Skips as a whole (with a message; CTest lists it as skipped) when wine, the Windows build or the
Linux build is missing.
"""

import os
import re
import struct
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import uci_engine  # noqa: E402
import wine_engine  # noqa: E402
from wine_engine import unix_lines, windows_path  # noqa: E402


class Program:
    """A Windows program with its launchers and the Linux program it is compared with."""

    def __init__(self, exe, native, prefix):
        self.name = os.path.basename(exe)
        self.exe = exe
        self.native = native
        self.direct = prefix.launcher(exe, relayed=False)  # the test's Linux pipe as standard input
        self.relayed = prefix.launcher(exe)  # a Windows pipe as standard input


PREFIX = None
PROGRAMS = []  # the Programs that can run here
MISSING = {}  # name -> why it cannot


def setUpModule():
    global PREFIX
    if wine_engine.windows_program("engine64.exe") is None:
        raise unittest.SkipTest("engine64.exe not built (make windows)")
    if uci_engine.program_path("engine64") is None:
        raise unittest.SkipTest(f"engine64 not built in {uci_engine.BUILD_DIR}")
    # A prefix of the test's own, kept in the build folder from run to run.
    PREFIX = wine_engine.Prefix("windows-wine")
    PREFIX.start()
    for name, native_name in (("engine64.exe", "engine64"), ("engine32.exe", "engine32")):
        exe = wine_engine.windows_program(name)
        native = uci_engine.program_path(native_name)
        if exe is None:
            MISSING[name] = f"{name} not built (make windows)"
        elif native is None:
            MISSING[name] = f"{native_name} not built in {uci_engine.BUILD_DIR}"
        elif name == "engine32.exe" and not wine_engine.has_wine32():
            MISSING[name] = "32-bit wine is not installed (Debian: apt-get install wine32:i386)"
        else:
            PROGRAMS.append(Program(exe, native, PREFIX))


def tearDownModule():
    if PREFIX is not None:
        PREFIX.stop()


def is_line(text):
    return lambda line: line.rstrip("\r") == text


def starts_with(prefix):
    return lambda line: line.rstrip("\r").startswith(prefix)


def comparable(lines):
    """The lines of one search without what depends on the clock: the "info currmove" lines, the
    periodic statistics with their hash fullness (the closing pair before bestmove stays), and the
    time, nps and cpuload fields."""
    closing = len(lines) - 3  # info time, info hashfull, bestmove
    kept = []
    skip_hashfull = False
    for index, line in enumerate(lines):
        if line.startswith("info currmove "):
            continue
        if line.startswith("info time ") and index != closing:
            skip_hashfull = True
            continue
        if skip_hashfull and line.startswith("info hashfull "):
            skip_hashfull = False
            continue
        kept.append(re.sub(r" (time|nps|cpuload) \d+", "", line))
    return kept


def search(program, commands):
    """Sends the commands (the last a go that ends by itself), returns the lines up to bestmove and
    checks that the engine then quits cleanly."""
    with uci_engine.Engine(program) as engine:
        engine.send(*commands)
        lines = unix_lines(engine.read_until(starts_with("bestmove ")))
        assert engine.quit() == 0, "exit status after quit"
        assert engine.stderr() == "", engine.stderr()
    return lines


def windows_programs(test):
    """The Programs to test; a skipped subtest for each one that cannot run here."""
    for name, why in sorted(MISSING.items()):
        with test.subTest(program=name):
            test.skipTest(why)
    return PROGRAMS


# The bench's closing lines: the node total, the time and the speed, each on a line of its own.
TOTAL_LINES = re.compile(r"^nodes (\d+)\ntime \d+\nnps \d+$")


class WindowsEngineTest(unittest.TestCase):
    def test_handshake_is_the_native_one(self):
        # The endgame-table options included: every program has the tables.
        commands = ["uci", "isready", "quit"]
        for program in windows_programs(self):
            native_out, native_err, native_status = uci_engine.run_lines(program.native, commands)
            self.assertEqual(native_status, 0)
            self.assertIn("option name SyzygyPath type string default ", native_out)
            for launcher in (program.direct, program.relayed):
                with self.subTest(program=os.path.basename(launcher)):
                    out, err, status = uci_engine.run_lines(launcher, commands)
                    self.assertEqual(unix_lines(out), native_out)
                    self.assertEqual(err, native_err)
                    self.assertEqual(status, 0)

    def test_fixed_depth_search_is_the_native_one(self):
        # Each search runs far beyond 10000 nodes, so the input poll runs many times on its way.
        cases = [
            ["position startpos moves e2e4", "go depth 9"],
            ["setoption name MultiPV value 3",
             "position fen r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N2N2/PP2BPPP/R2QKB1R w KQ - 0 9", "go depth 7"],
            ["setoption name OwnBook value false",
             "position fen 8/5pk1/6p1/3R4/1r5P/6P1/5PK1/8 b - - 3 41", "go depth 12"],
        ]
        for program in windows_programs(self):
            for commands in cases:
                with self.subTest(program=program.name, commands=commands):
                    native = search(program.native, commands)
                    windows = search(program.relayed, commands)
                    self.assertEqual(comparable(windows), comparable(native))
                    self.assertGreater(int(re.search(r" nodes (\d+)", windows[-3]).group(1)), 10000)

    def test_a_timed_search_deepens(self):
        # Searches on the clock: the program reads its clock like the Linux one (the i386 program
        # once read one tick at two precisions as a clock wrap, and stopped every such search after
        # its first iteration).
        for program in windows_programs(self):
            with self.subTest(program=program.name):
                lines = search(program.relayed, ["position startpos", "go movetime 700"])
                depths = [int(m.group(1)) for m in map(re.compile(r"^info depth (\d+)$").match, lines) if m]
                self.assertGreaterEqual(max(depths), 6, lines[-3:])
                self.assertRegex(lines[-3], r"^info time ([5-9]\d\d|1\d\d\d) ")

    def test_bench_signature(self):
        with open(os.path.join(uci_engine.DATA_DIR, os.pardir, os.pardir, "bench", "signature.txt")) as f:
            expected = int(f.read().strip())
        for program in windows_programs(self):
            with self.subTest(program=program.name):
                done = subprocess.run([PREFIX.wine, program.exe, "bench"], capture_output=True, text=True, timeout=900,
                                      stdin=subprocess.DEVNULL)
                self.assertEqual(done.returncode, 0, done.stderr)
                match = TOTAL_LINES.match("\n".join(unix_lines(done.stdout.splitlines())[-3:]))
                self.assertIsNotNone(match, done.stdout[-300:])
                self.assertEqual(int(match.group(1)), expected, f"{program.name}: the bench signature changed")

    def test_fatal_errors_are_the_native_ones(self):
        # The message on standard error (ended by a carriage return and line feed on Windows), the
        # exit status 1, and nothing more on standard output.
        cases = [
            ["position fen 8/8/8/8 w - - 0 1"],  # a FEN that cannot be read
            ["position fen 4k3/8/8/8/8/8/8/4R1K1 w - - 0 1"],  # the side not to move is in check
            ["position startpos", "go depth"],  # a keyword without its value
        ]
        for program in windows_programs(self):
            for commands in cases:
                with self.subTest(program=program.name, commands=commands):
                    native_out, native_err, native_status = uci_engine.run_lines(program.native, commands + ["quit"])
                    out, err, status = uci_engine.run_lines(program.relayed, commands + ["quit"])
                    self.assertEqual(unix_lines(out), native_out)
                    self.assertEqual(err.replace("\r\n", "\n"), native_err)
                    self.assertEqual(status, native_status)
                    self.assertEqual(status, 1)

    def test_book_moves_are_the_native_ones(self):
        # Two entries, for the start position and the position after e2e4: read as big-endian
        # 64-bit keys from a binary file, and found by the position key the engine computes.
        start_key, e4_key = 0x463B96181691FC9C, 0x823C9B50FD114196
        e2e4, e7e5 = 12 << 6 | 28, 52 << 6 | 36
        path = os.path.join(os.environ["WINEPREFIX"], "two-moves.bin")
        with open(path, "wb") as book:
            book.write(struct.pack(">QHHHH", start_key, e2e4, 1, 0, 0))
            book.write(struct.pack(">QHHHH", e4_key, e7e5, 1, 0, 0))
        for program in windows_programs(self):
            for position, expected in (("position startpos", "bestmove e2e4"),
                                       ("position startpos moves e2e4", "bestmove e7e5")):
                with self.subTest(program=program.name, position=position):
                    lines = {}
                    for launcher, book_name in ((program.native, path), (program.relayed, windows_path(path))):
                        lines[launcher] = comparable(search(launcher, [f"setoption name BookFile value {book_name}",
                                                                       position, "go wtime 60000 btime 60000"]))
                    self.assertEqual(lines[program.relayed], lines[program.native])
                    self.assertEqual(lines[program.relayed][-1], expected)

    def test_searches_on_several_threads_end(self):
        # Each fresh engine wakes its three extra threads for the first time; a lost wake-up would
        # leave the search waiting for a thread that never started.
        for program in windows_programs(self):
            for run in range(10):
                with self.subTest(program=program.name, run=run), uci_engine.Engine(program.relayed,
                                                                                     timeout=30) as engine:
                    engine.send("setoption name Number of Threads value 4", "position startpos moves g1f3",
                                "go depth 8")
                    engine.read_until(starts_with("bestmove "))
                    engine.send("position startpos moves g1f3 g8f6", "go depth 6")
                    engine.read_until(starts_with("bestmove "))
                    self.assertEqual(engine.quit(), 0)

    def test_infinite_search_waits_for_stop_and_serves_isready(self):
        for program in windows_programs(self):
            for launcher in (program.relayed, program.direct):
                with self.subTest(program=os.path.basename(launcher)), uci_engine.Engine(launcher) as engine:
                    engine.send("position startpos", "go infinite")
                    if launcher == program.relayed:
                        # Through a Windows pipe the poll finds nothing waiting and the search
                        # deepens undisturbed (depth 10 takes many polls). Directly, the first poll
                        # would block.
                        engine.read_until(is_line("info depth 10"))
                    engine.send("isready")
                    before = unix_lines(engine.read_until(is_line("readyok")))
                    self.assertFalse([line for line in before if line.startswith("bestmove")])
                    engine.send("stop")
                    after = unix_lines(engine.read_until(starts_with("bestmove ")))
                    self.assertRegex(after[-3], r"^info time \d+ nodes \d+ nps \d+ cpuload \d+$")
                    self.assertRegex(after[-2], r"^info hashfull \d+$")
                    self.assertRegex(after[-1], r"^bestmove [a-h][1-8][a-h][1-8]")
                    engine.send("isready")
                    self.assertEqual(unix_lines(engine.read_until(is_line("readyok"))), ["readyok"])
                    self.assertEqual(engine.quit(), 0)

    def test_lines_arriving_together_during_a_search(self):
        # isready then stop: both served in one poll. stop then isready: the poll returns after
        # stop and isready is answered by the command loop after bestmove.
        cases = [("isready\nstop\n", ["readyok", "bestmove"]), ("stop\nisready\n", ["bestmove", "readyok"])]
        for program in windows_programs(self):
            for burst, order in cases:
                with self.subTest(program=program.name, burst=burst), uci_engine.Engine(program.relayed) as engine:
                    engine.send("position startpos moves d2d4", "go infinite")
                    engine.read_until(is_line("info depth 8"))
                    engine.send_raw(burst)
                    lines = unix_lines(engine.read_until(starts_with(order[-1])))
                    answers = [line.split()[0] for line in lines
                               if line == "readyok" or line.startswith("bestmove ")]
                    self.assertEqual(answers, order)
                    self.assertEqual(engine.quit(), 0)

    def test_search_ends_with_the_process(self):
        # quit ends the process at once; a closed pipe is the end of input (the failing pipe query
        # counts as waiting input, and the reader meets the end). Neither sends bestmove.
        for program in windows_programs(self):
            for label in ("quit", "pipe closed"):
                with self.subTest(program=program.name, case=label), uci_engine.Engine(program.relayed) as engine:
                    engine.send("position startpos", "go infinite")
                    engine.read_until(is_line("info depth 8"))
                    if label == "quit":
                        engine.send("quit")
                    else:
                        engine.close_input()
                    status = engine.wait()
                    rest = unix_lines(engine.read_rest())
                    self.assertEqual(status, 0)
                    self.assertFalse([line for line in rest if line.startswith("bestmove")])
                    self.assertEqual(engine.stderr(), "")


if __name__ == "__main__":
    uci_engine.run_tests()
