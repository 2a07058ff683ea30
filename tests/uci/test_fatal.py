"""Every fatal end the engine can be driven to from outside: the message on standard error and
nothing else, exit status 1, and no protocol line after the answers that came before it.

Not reachable from outside, so not here: an unknown option name (only a programming error; the
option unit tests provoke it), a failing size query after a successful seek to the end of the book,
a failing close of the book and a failing seek to one of its entries (a file that can be seeked to
its end can be seeked inside it)."""

import errno
import os
import resource
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import build_info  # noqa: E402
import uci_engine  # noqa: E402

BANNER = "Vexa 4.01 by the Vexa developers"
START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR"
MIB = 1 << 20


def run(program, lines, stdin=None, env=None, preexec_fn=None, cwd=None):
    """Runs the program on the lines (or on the given stdin descriptor) and returns
    (stdout lines after the banner, stderr text, status)."""
    data = None if stdin is not None else "".join(line + "\n" for line in lines).encode("latin-1")
    done = subprocess.run([program], input=data, stdin=stdin, capture_output=True, env=env,
                          preexec_fn=preexec_fn, cwd=cwd, timeout=uci_engine.DEFAULT_TIMEOUT)
    out = done.stdout.decode("latin-1").split("\n")
    if out and out[-1] == "":
        out.pop()
    if out[:1] == [BANNER]:
        out = out[1:]
    else:
        out = [None] + out  # no banner: never equal to an expected list
    return out, done.stderr.decode("latin-1"), done.returncode


class FatalTest(unittest.TestCase):
    def setUp(self):
        self.sanitizers = build_info.sanitizers(uci_engine.BUILD_DIR)

    def assertFatal(self, result, message, answers=()):
        out, err, status = result
        self.assertEqual(err, message)
        self.assertEqual(status, 1)
        self.assertEqual(out, list(answers))

    def test_bad_fen(self):
        # (FEN text after "position fen ", index reported)
        cases = [
            ("8/8/8/8/8/8/8/8", 15),  # ends inside the placement's trailing field
            ("9/8/8/8/8/8/8/8 w - - 0 1", 0),
            ("PPPPPPPPP/8/8/8/8/8/8/8 w - - 0 1", 8),
            (START + " w KQkq e3 0 1", len(START) + 9),  # "3" with White to move
            (START + " w QK - 0 1", len(START) + 4),  # letters out of order
            (START + " x KQkq - 0 1", len(START) + 1),
            (START + "  moves e2e4", len(START) + 1),  # the blank before "moves " ends the text
            # Runs of blanks and tabs are one blank between fields; those before the first field are
            # no part of the FEN, so the index counts from its first character, and a FEN of blanks
            # alone is empty (blanks that end the line are no part of it: "position fen " followed
            # by blanks alone is "position fen", the start position).
            ("  9/8/8/8/8/8/8/8 w - - 0 1", 0),
            ("\t " + START + " x KQkq - 0 1", len(START) + 1),
            ("  \t moves e2e4", 0),
            (START + "\tx\t\tKQkq - 0 1", len(START) + 1),
            ("rnbqkbnr/pppp pppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 13),
            (START + " w  KQkq", len(START) + 7),  # three fields
        ]
        for program in uci_engine.programs():
            for fen, pos in cases:
                with self.subTest(program=program, fen=fen):
                    self.assertFatal(run(program, ["isready", "position fen " + fen, "isready"]),
                                     f"board_from_fen(): bad FEN (pos={pos})\n", ["readyok"])

    def test_illegal_position(self):
        cases = [
            "8/8/8/8/8/8/8/K7 w - - 0 1",  # no black king
            "k7/8/8/8/8/8/8/KK6 w - - 0 1",  # two white kings
            "P6k/8/8/8/8/8/8/K7 w - - 0 1",  # a pawn on the eighth rank
            "k6R/8/8/8/8/8/8/K7 w - - 0 1",  # Black in check, White to move
            "k7/pppppppp/p7/8/8/8/8/K7 b - - 0 1",  # nine black pawns
        ]
        for program in uci_engine.programs():
            for fen in cases:
                with self.subTest(program=program, fen=fen):
                    self.assertFatal(run(program, ["position fen " + fen + " moves a1a2", "isready"]),
                                     "board_init_list(): illegal position\n")

    def test_read_error_on_standard_input(self):
        # Standard input that cannot be read: a directory, and a descriptor open for writing only.
        for program in uci_engine.programs():
            for label, path, flags, code in [("directory", ".", os.O_RDONLY, errno.EISDIR),
                                             ("write-only", os.devnull, os.O_WRONLY, errno.EBADF)]:
                with self.subTest(program=program, stdin=label):
                    fd = os.open(path, flags)
                    try:
                        result = run(program, None, stdin=fd)
                    finally:
                        os.close(fd)
                    self.assertFatal(result, f"my_file_read_line(): fgets(): {os.strerror(code)}\n")

    def test_allocation_failure(self):
        # The transposition table cannot be had: at the first isready, and when "Hash" grows later.
        # A plain build runs under an address-space limit; the address sanitizer reserves too much
        # address space for that, so there its allocator is told to refuse large blocks instead.
        message = f"my_malloc(): malloc(): {os.strerror(errno.ENOMEM)}\n"
        for program in uci_engine.programs():
            small = os.path.basename(program).startswith("engine32")
            env, preexec_fn, hash_mb = None, None, 1024 if small else 4096
            if "address" in self.sanitizers:
                env = dict(os.environ)
                env["ASAN_OPTIONS"] = (env.get("ASAN_OPTIONS", "") +
                                       ":allocator_may_return_null=1:max_allocation_size_mb=512")
            elif self.sanitizers:
                self.skipTest("an address-space limit does not suit this sanitizer")
            else:
                limit = (512 if small else 1024) * MIB
                preexec_fn = lambda: resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
            for label, lines, answers in [
                    ("first isready", [f"setoption name Hash value {hash_mb}", "isready"], []),
                    ("later change", ["isready", f"setoption name Hash value {hash_mb}", "isready"], ["readyok"])]:
                with self.subTest(program=program, case=label):
                    out, err, status = run(program, lines, env=env, preexec_fn=preexec_fn)
                    if env is not None:  # the sanitizer's own note on the refused block
                        err = "".join(line for line in err.splitlines(True)
                                      if "AddressSanitizer failed to allocate" not in line)
                    self.assertFatal((out, err, status), message, answers)

    def test_book_that_is_no_regular_file_is_no_book(self):
        # A pipe or a directory opens but is no book: nothing fatal, the engine searches.
        with tempfile.TemporaryDirectory() as directory:
            for program in uci_engine.programs():
                for name in ("/dev/stdin", directory):
                    with self.subTest(program=program, name=name):
                        out, err, status = run(program, ["isready", f"setoption name BookFile value {name}", "isready",
                                                         "position startpos", "go depth 1"])
                        self.assertEqual((err, status), ("", 0))
                        self.assertEqual(out[:1], ["readyok"])
                        self.assertIn(f'info string cannot open book file "{name}"', out)

    def test_missing_argument_of_go(self):
        cases = ["go wtime", "go btime", "go winc", "go binc", "go movestogo", "go movetime", "go depth",
                 "go mate", "go nodes", "go infinite depth 3 nodes", "go depth   ", "go searchmoves e2e4 movetime",
                 "go perft", "go depth 3 perft  "]
        for program in uci_engine.programs():
            for line in cases:
                with self.subTest(program=program, line=line):
                    self.assertFatal(run(program, ["isready", line, "isready"]), "parse_go(): missing argument\n",
                                     ["readyok"])

    def test_book_cut_short_after_opening(self):
        # The book is opened at setoption and read at go; a file that shrank meanwhile runs out.
        # It is larger than the library's read-ahead block, so the entries are read from the file.
        for program in uci_engine.programs():
            with self.subTest(program=program), tempfile.TemporaryDirectory() as directory:
                path = os.path.join(directory, "book.bin")
                with open(path, "wb") as book:
                    book.write(bytes(16 * 4096))
                with uci_engine.Engine(program) as engine:
                    engine.send(f"setoption name BookFile value {path}")
                    self.assertEqual(engine.sync(), [BANNER])
                    os.truncate(path, 0)
                    engine.send("go depth 1")
                    self.assertEqual(engine.wait(), 1)
                    self.assertEqual(engine.read_rest(), [])
                    self.assertEqual(engine.stderr(), "read_integer(): fgetc(): EOF reached\n")

if __name__ == "__main__":
    uci_engine.run_tests()
