"""The Windows program engine64.exe under wine, against the Linux build/engine64: the same handshake,
the same fixed-depth search (apart from timings), and commands served while a search runs.

Wine gives a program started straight from Linux a pipe handle on which PeekNamedPipe fails, which
the input test counts as waiting input: the search then blocks in its first input poll until a line
arrives. Searches that must run undisturbed therefore go through windows-pipe-relay.exe, which
starts the engine with a real Windows pipe as its standard input. Both ways are exercised where the
behaviour is the same.

Skips as a whole (with a message; CTest lists it as skipped) when wine, the Windows build or the
Linux build is missing.
"""

import os
import re
import shlex
import shutil
import struct
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import uci_engine  # noqa: E402

# Launchers: small scripts that start the Windows program under wine, so that the shared driver can
# run them like any other program. Filled in by setUpModule.
DIRECT = None  # engine64.exe with the test's Linux pipe as its standard input
RELAYED = None  # engine64.exe behind the relay, with a Windows pipe as its standard input
NATIVE = None  # build/engine64
WINESERVER = None


def find_wine():
    for name in ("wine64", "wine"):
        path = shutil.which(name)
        if path:
            return path
    # Debian's wine64 package without the wine wrapper keeps the loader here.
    path = "/usr/lib/wine/wine64"
    return path if os.access(path, os.X_OK) else None


def find_wineserver(wine):
    path = shutil.which("wineserver")
    if path:
        return path
    path = os.path.join(os.path.dirname(os.path.realpath(wine)), "wineserver")
    return path if os.access(path, os.X_OK) else None


def windows_path(path):
    # The prefix maps drive Z: to the Linux root.
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def write_launcher(path, words):
    with open(path, "w") as script:
        script.write("#!/bin/sh\nexec " + " ".join(shlex.quote(word) for word in words) + "\n")
    os.chmod(path, 0o755)


def setUpModule():
    global DIRECT, RELAYED, NATIVE
    build = uci_engine.BUILD_DIR
    exe = os.path.join(build, "windows", "engine64.exe")
    relay = os.path.join(build, "windows-64", "windows-pipe-relay.exe")
    NATIVE = uci_engine.program_path("engine64")
    wine = find_wine()
    if wine is None:
        raise unittest.SkipTest("wine is not installed (Debian: apt-get install wine64)")
    for path, what in ((exe, "engine64.exe"), (relay, "windows-pipe-relay.exe")):
        if not os.path.exists(path):
            raise unittest.SkipTest(f"{what} not built (make windows): {path}")
    if NATIVE is None:
        raise unittest.SkipTest(f"engine64 not built in {build}")

    # A prefix of our own, set up quietly and without questions: no display, no offers to install
    # Mono or Gecko, no debugging output.
    prefix = os.path.join(build, "windows-wine")
    os.environ.update(WINEPREFIX=prefix, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
    os.environ.pop("DISPLAY", None)
    os.makedirs(prefix, exist_ok=True)
    log_path = os.path.join(prefix, "wineboot.log")
    with open(log_path, "w") as log:
        subprocess.run([wine, "wineboot", "--init"], stdin=subprocess.DEVNULL, stdout=log,
                       stderr=subprocess.STDOUT, timeout=300)
        # One server for all the tests: otherwise it ends whenever no program has run for a few
        # seconds, and every start of a new one costs seconds of service start-up.
        global WINESERVER
        WINESERVER = find_wineserver(wine)
        if WINESERVER:
            subprocess.run([WINESERVER, "-p"], stdin=subprocess.DEVNULL, stdout=log,
                           stderr=subprocess.STDOUT, timeout=60)

    DIRECT = os.path.join(prefix, "engine64-direct")
    RELAYED = os.path.join(prefix, "engine64-relayed")
    write_launcher(DIRECT, [wine, exe])
    write_launcher(RELAYED, [wine, relay, windows_path(exe)])


def tearDownModule():
    if WINESERVER:  # ends the server of the test's own prefix, with anything left running in it
        subprocess.run([WINESERVER, "-k"], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=60)


def unix_lines(lines):
    # The Windows program writes its lines in text mode, ending them with a carriage return too.
    return [line[:-1] if line.endswith("\r") else line for line in lines]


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


class WindowsEngineTest(unittest.TestCase):
    def test_handshake_is_the_native_one(self):
        commands = ["uci", "isready", "quit"]
        native_out, native_err, native_status = uci_engine.run_lines(NATIVE, commands)
        self.assertEqual(native_status, 0)
        # The Windows programs have no endgame tables, so they list none of their options.
        native_out = [line for line in native_out if not line.startswith("option name Syzygy")]
        for program in (DIRECT, RELAYED):
            with self.subTest(program=os.path.basename(program)):
                out, err, status = uci_engine.run_lines(program, commands)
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
        for commands in cases:
            with self.subTest(commands=commands):
                native = search(NATIVE, commands)
                windows = search(RELAYED, commands)
                self.assertEqual(comparable(windows), comparable(native))
                self.assertGreater(int(re.search(r" nodes (\d+)", windows[-3]).group(1)), 10000)

    def test_fatal_errors_are_the_native_ones(self):
        # The message on standard error (ended by a carriage return and line feed on Windows), the
        # exit status 1, and nothing more on standard output.
        cases = [
            ["position fen 8/8/8/8 w - - 0 1"],  # a FEN that cannot be read
            ["position fen 4k3/8/8/8/8/8/8/4R1K1 w - - 0 1"],  # the side not to move is in check
            ["position startpos", "go depth"],  # a keyword without its value
        ]
        for commands in cases:
            with self.subTest(commands=commands):
                native_out, native_err, native_status = uci_engine.run_lines(NATIVE, commands + ["quit"])
                out, err, status = uci_engine.run_lines(RELAYED, commands + ["quit"])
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
        for position, expected in (("position startpos", "bestmove e2e4"),
                                   ("position startpos moves e2e4", "bestmove e7e5")):
            with self.subTest(position=position):
                lines = {}
                for program, book_name in ((NATIVE, path), (RELAYED, windows_path(path))):
                    lines[program] = comparable(search(program, [f"setoption name BookFile value {book_name}",
                                                                 position, "go wtime 60000 btime 60000"]))
                self.assertEqual(lines[RELAYED], lines[NATIVE])
                self.assertEqual(lines[RELAYED][-1], expected)

    def test_searches_on_several_threads_end(self):
        # Each fresh engine wakes its three extra threads for the first time; a lost wake-up would
        # leave the search waiting for a thread that never started.
        for run in range(10):
            with self.subTest(run=run), uci_engine.Engine(RELAYED, timeout=30) as engine:
                engine.send("setoption name Number of Threads value 4", "position startpos moves g1f3",
                            "go depth 8")
                engine.read_until(starts_with("bestmove "))
                engine.send("position startpos moves g1f3 g8f6", "go depth 6")
                engine.read_until(starts_with("bestmove "))
                self.assertEqual(engine.quit(), 0)

    def test_infinite_search_waits_for_stop_and_serves_isready(self):
        for program in (RELAYED, DIRECT):
            with self.subTest(program=os.path.basename(program)), uci_engine.Engine(program) as engine:
                engine.send("position startpos", "go infinite")
                if program == RELAYED:
                    # Through a Windows pipe the poll finds nothing waiting and the search deepens
                    # undisturbed (depth 10 takes many polls). Directly, the first poll would block.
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
        for burst, order in cases:
            with self.subTest(burst=burst), uci_engine.Engine(RELAYED) as engine:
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
        for label in ("quit", "pipe closed"):
            with self.subTest(case=label), uci_engine.Engine(RELAYED) as engine:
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
