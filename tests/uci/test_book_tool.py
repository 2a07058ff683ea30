"""The book tool: opening books made from game records written here, read back with its `show`
command and as raw bytes, and played by the engines through "BookFile"."""

import fcntl
import os
import re
import resource
import signal
import struct
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import uci_engine  # noqa: E402

START_KEY = 0x463B96181691FC9C  # the start position
E4_KEY = 0x823C9B50FD114196  # after 1.e4


def square(name):
    return (int(name[1]) - 1) * 8 + ord(name[0]) - ord("a")


def raw_move(uci, promotion_bits=0):
    return (square(uci[:2]) << 6) | square(uci[2:4]) | (promotion_bits << 12)


# Every notation feature of the movetext in two games from the start position. Both play the
# same main line, written differently; each also has a variation that must leave no trace.
GAME_FEATURES_A = """[Event "features"]
[Site "?"]
[White "A"]
[Black "B"]
[Result "1-0"]

1. e4 Nf6 2. e5 d5 3. exd6 {en passant} Qxd6 4. Nf3 Bg4 5. Be2! Nc6?! 6. O-O
O-O-O 7. d3 e5 8. Nbd2 (8. Nc3 Qd7 (8... h6 9. a3) 9. a3) 8... h6 $1 9. a3 $14 ; the rest of the line
h5 10. b4 1-0
"""

GAME_FEATURES_B = """[Event "features, other spellings"]
[Result "1-0"]

1.e4 Nf6 2.e5 d5 3.exd6e.p. 3...Qxd6 4.Nf3 Bg4 5.Be2!! Nc6?? 6.0-0 0-0-0
7.d3 ... e5 8.Nbd2!? h6 9.a3 h5 10.b4 1-0
"""

FEATURES_LINE = ("e2e4 g8f6 e4e5 d7d5 e5d6 d8d6 g1f3 c8g4 f1e2 b8c6 e1g1 e8c8 d2d3 e7e5 b1d2 h7h6 "
                 "a2a3 h6h5 b2b4").split()

# Games from a set-up position: disambiguation by file and by rank, and the three ways to write
# a promotion.
SETUP_FEN = "4k3/P7/8/8/R7/8/7K/R6R w - - 0 1"
SETUP_GAMES = "".join(f"""[Event "set-up {i}"]
[SetUp "1"]
[FEN "{SETUP_FEN}"]
[Result "{result}"]

1. Rhd1 Kf7 2. R1a2 Kg6 3. {promotion} {result}

""" for i, (promotion, result) in enumerate(
    [("a8=Q", "1-0"), ("a8Q", "1-0"), ("a8=N", "1/2-1/2")]))
SETUP_LINE = "h1d1 e8f7 a1a2 f7g6".split()

MATE = """[Event "mate"]
[Result "0-1"]

1. f3 e5 2. g4 Qh4# 0-1
"""

WEIGHT_GAMES = """1. e4 e5 1-0

1. e4 c5 0-1

1. d4 d5 1/2-1/2

1. e4 e5 *
"""


def tool():
    path = uci_engine.program_path("vexa-book")
    if path is None:
        raise uci_engine.EngineError(f"vexa-book not found in {uci_engine.BUILD_DIR}")
    return path


def run(*args):
    done = subprocess.run([tool(), *args], capture_output=True, timeout=120)
    return done.stdout.decode("latin-1"), done.stderr.decode("latin-1"), done.returncode


def read_book(path):
    """The entries of a book file as (key, raw move, weight, aux1, aux2)."""
    with open(path, "rb") as f:
        data = f.read()
    assert len(data) % 16 == 0, len(data)
    return [struct.unpack(">QHHHH", data[i:i + 16]) for i in range(0, len(data), 16)]


class BookToolTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)

    def path(self, name):
        return os.path.join(self.dir.name, name)

    def write(self, name, text):
        with open(self.path(name), "w", encoding="latin-1") as f:
            f.write(text)
        return self.path(name)

    def make(self, games, *options, name="book.bin"):
        """Makes a book from PGN texts; returns (book path, standard error)."""
        inputs = [self.write(f"games{i}.pgn", text) for i, text in enumerate(games)]
        out, err, status = run("make", *inputs, "-o", self.path(name), *options)
        self.assertEqual(status, 0, err)
        self.assertEqual(out, "")
        return self.path(name), err

    def show(self, book, fen="startpos", moves=()):
        """The entries `show` prints for a position, as [(move, weight, percentage text)]."""
        args = ["show", book, *fen.split()]
        if moves:
            args += ["--moves", " ".join(moves)]
        out, err, status = run(*args)
        self.assertEqual(status, 0, err)
        rows = [line.split() for line in out.splitlines()]
        for row in rows:
            self.assertEqual(len(row), 3, out)
        return [(move, int(weight), share) for move, weight, share in rows]

    def shown_moves(self, book, fen="startpos", moves=()):
        return {row[0] for row in self.show(book, fen, moves)}

    def assert_line_in_book(self, book, line, fen="startpos"):
        """Each move of `line` is an entry of the position before it."""
        for ply, move in enumerate(line):
            self.assertIn(move, self.shown_moves(book, fen, line[:ply]), f"ply {ply + 1}: {move}")

    # -- reading the records --

    def test_notation_features(self):
        book, err = self.make([GAME_FEATURES_A, GAME_FEATURES_B], "--max-ply", "100")
        self.assertIn("2 games read, 0 skipped, 38 moves counted", err)
        self.assert_line_in_book(book, FEATURES_LINE)
        # Both records play one line: one entry per position, none from the variations.
        self.assertEqual(len(read_book(book)), len(FEATURES_LINE))
        for ply in range(len(FEATURES_LINE)):
            rows = self.show(book, moves=FEATURES_LINE[:ply])
            self.assertEqual(rows, [(FEATURES_LINE[ply], 4 if ply % 2 == 0 else 0,
                                     "100.0%" if ply % 2 == 0 else "0.0%")])

    def test_games_from_a_set_up_position(self):
        book, err = self.make([SETUP_GAMES, MATE])
        self.assertIn("4 games read, 0 skipped", err)
        self.assertIn("1 under-promotions left out", err)
        self.assert_line_in_book(book, SETUP_LINE, SETUP_FEN)
        # The queen promotions (2 + 2) are stored as the plain squares; the knight promotion,
        # which the engine could not play, is left out.
        self.assertEqual(self.show(book, SETUP_FEN, SETUP_LINE), [("a7a8q", 4, "100.0%")])
        entries = {(raw, weight) for key, raw, weight, _, _ in read_book(book)}
        self.assertIn((raw_move("a7a8"), 4), entries)
        # The mate: its last move is Black's, worth 2 for the winner.
        self.assertEqual(self.show(book, moves="f2f3 e7e5 g2g4".split()), [("d8h4", 2, "100.0%")])

    def test_castling_forms(self):
        book, _ = self.make([GAME_FEATURES_A], "--max-ply", "100")
        self.assertIn("e1g1", self.shown_moves(book, moves=FEATURES_LINE[:10]))
        self.assertIn("e8c8", self.shown_moves(book, moves=FEATURES_LINE[:11]))
        rook_book, _ = self.make([GAME_FEATURES_A], "--max-ply", "100", "--castle-as-rook",
                                 name="rook.bin")
        self.assertEqual(self.shown_moves(rook_book, moves=FEATURES_LINE[:10]), {"e1h1"})
        self.assertEqual(self.shown_moves(rook_book, moves=FEATURES_LINE[:11]), {"e8a8"})

    def test_raw_entries(self):
        book, _ = self.make([WEIGHT_GAMES])
        entries = read_book(book)
        self.assertEqual(entries, sorted(entries))  # by key, then move
        self.assertTrue(all(aux1 == 0 and aux2 == 0 for *_, aux1, aux2 in entries))
        by_key = {}
        for key, raw, weight, _, _ in entries:
            by_key.setdefault(key, []).append((raw, weight))
        self.assertEqual(by_key[START_KEY], [(raw_move("d2d4"), 1), (raw_move("e2e4"), 2)])
        self.assertEqual(by_key[E4_KEY], [(raw_move("c7c5"), 2), (raw_move("e7e5"), 0)])

    # -- bad input --

    def test_broken_games_are_skipped(self):
        good_1 = "[Event \"good 1\"]\n1. e4 e5 1-0\n\n"
        broken = [
            ("[Event \"unknown\"]\n1. e4 Zz9 1-0\n\n", '"1...Zz9"'),
            ("[Event \"illegal\"]\n1. e4 e5 2. Ke3 1-0\n\n", '"2.Ke3"'),
            ("[Event \"ambiguous\"]\n1. Nf3 d5 2. Na3 e5 3. Nc4 f6 4. Nxe5 1-0\n\n", '"4.Nxe5"'),
            ("[Event \"bad fen\"]\n[SetUp \"1\"]\n[FEN \"8/8/8 w - - 0 1\"]\n1. Kd2 1-0\n\n", '"8/8/8 w'),
            ("[Event \"unmatched\"]\n1. e4 ) e5 1-0\n\n", '")"'),
            ("[Event \"bad tag\"]\n[Event \"no end]\n1. e4 1-0\n\n", "[Event"),
            ("[Event \"long\"]\n1. e4 " + "Q" * 5000 + " 1-0\n\n", '"1...QQQQ'),
        ]
        good_2 = "[Event \"good 2\"]\n1. c4 c5 0-1\n\n"
        last = "[Event \"unclosed\"]\n1. g3 {the comment never ends\n"
        text = good_1 + "".join(game for game, _ in broken) + good_2 + last
        book, err = self.make([text])
        name = self.path("games0.pgn")
        skip_lines = [line for line in err.splitlines() if line.endswith("; game skipped")]
        self.assertEqual(len(skip_lines), len(broken) + 1, err)
        for number, (line, (_, offending)) in enumerate(zip(skip_lines, broken), start=2):
            self.assertIn(name, line)
            self.assertIn(f"game {number} ", line)
            self.assertIn(offending, line)
            self.assertLess(len(line), 300)
        self.assertIn("game 10 ", skip_lines[-1])
        self.assertIn("unclosed comment", skip_lines[-1])
        self.assertIn("ambiguous move", skip_lines[2])
        self.assertIn("10 games read, 8 skipped, 4 moves counted", err)
        # Only the two good games count: the broken ones played e4 in games White won.
        self.assertEqual(self.show(book), [("e2e4", 2, "100.0%"), ("c2c4", 0, "0.0%")])
        self.assertEqual(self.show(book, moves=["e2e4"]), [("e7e5", 0, "0.0%")])
        self.assertEqual(self.shown_moves(book, moves=["c2c4"]), {"c7c5"})

    def peak_memory(self, chunks, book):
        """Kilobytes of memory at the peak of `make` reading the byte strings `chunks` from a
        pipe; the book must come out."""
        child = subprocess.Popen([tool(), "make", "/dev/stdin", "-o", book],
                                 stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.PIPE)
        for chunk in chunks:
            child.stdin.write(chunk)
        child.stdin.close()
        _, status, usage = os.wait4(child.pid, 0)
        err = child.stderr.read().decode("latin-1")
        child.stderr.close()
        self.assertEqual(os.waitstatus_to_exitcode(status), 0, err)
        self.assertEqual(self.shown_moves(book), {"e2e4"})
        return usage.ru_maxrss

    def test_a_long_tag_line_streams_past(self):
        """A tag value the tool does not use is not kept: 128 MB of it cost no memory."""
        game = b"1. e4 e5 1-0\n"
        small = self.peak_memory([game], self.path("small.bin"))
        size = 128
        chunks = [b'[Annotator "'] + [b"x" * (1 << 20)] * size + [b'"]\n', game]
        large = self.peak_memory(chunks, self.path("large.bin"))
        self.assertLess(large - small, size * 1024 // 2, (small, large))

    def test_missing_input_and_failed_writes_leave_no_book(self):
        book, _ = self.make([WEIGHT_GAMES])
        with open(book, "rb") as f:
            before = f.read()
        good = self.path("games0.pgn")
        out, err, status = run("make", good, self.path("missing.pgn"), "-o", book)
        self.assertEqual(status, 1)
        self.assertIn("missing.pgn", err)
        with open(book, "rb") as f:
            self.assertEqual(f.read(), before)
        out, err, status = run("make", good, "-o", self.path("no-such-directory/book.bin"))
        self.assertEqual(status, 1)
        self.assertFalse(os.path.exists(self.path("no-such-directory")))
        # Nothing but the inputs and the finished book is left behind.
        self.assertEqual(sorted(os.listdir(self.dir.name)), ["book.bin", "games0.pgn"])

    def test_the_book_goes_where_a_link_points(self):
        """-o LINK writes the file the link (or chain of links) names and keeps the link."""
        games = self.write("games.pgn", WEIGHT_GAMES)
        os.mkdir(self.path("books"))
        target = self.path("books/target.bin")
        with open(target, "wb") as f:
            f.write(b"old")
        os.symlink("books/target.bin", self.path("link.bin"))  # relative to the link's directory
        os.symlink(self.path("link.bin"), self.path("chain.bin"))
        os.symlink("nothing-yet.bin", self.path("books/dangling.bin"))
        os.symlink("loop-b.bin", self.path("loop-a.bin"))
        os.symlink("loop-a.bin", self.path("loop-b.bin"))
        for name, written in [("chain.bin", target), ("books/dangling.bin", self.path("books/nothing-yet.bin"))]:
            _, err, status = run("make", games, "-o", self.path(name))
            self.assertEqual(status, 0, err)
            self.assertTrue(os.path.islink(self.path(name)), name)
            self.assertEqual(self.shown_moves(written), {"e2e4", "d2d4"}, name)
        self.assertTrue(os.path.islink(self.path("link.bin")))
        _, err, status = run("make", games, "-o", self.path("loop-a.bin"))
        self.assertEqual(status, 1)
        self.assertIn("too many levels of symbolic links", err)
        self.assertEqual(sorted(os.listdir(self.path("books"))), ["dangling.bin", "nothing-yet.bin", "target.bin"])

    def test_stale_temporary_files_are_removed(self):
        """Temporary books of earlier runs go; a running writer's (it holds a lock) and files of
        other names stay."""
        games = self.write("games.pgn", WEIGHT_GAMES)
        names = ["book.bin.tmp-a1B2c3", "book.bin.tmp-HELD00", "book.bin.tmp-short", "book.bin.tmp-a1B2c3d",
                 "book.bin.tmp-a1_2c3", "other.bin.tmp-a1B2c3"]
        for name in names:
            with open(self.path(name), "wb") as f:
                f.write(b"x")
        with open(self.path("book.bin.tmp-HELD00"), "rb") as held:
            fcntl.flock(held, fcntl.LOCK_EX)
            _, err, status = run("make", games, "-o", self.path("book.bin"))
        self.assertEqual(status, 0, err)
        self.assertEqual(sorted(os.listdir(self.dir.name)),
                         sorted(["book.bin", "games.pgn"] + names[1:]))

    def test_signals_while_writing_leave_no_temporary_file(self):
        """A file size limit stops the book's write with SIGXFSZ: the program ends by the signal
        and removes its temporary file first; with the signal ignored, the write fails and the
        program says so. Either way the old book stays."""
        games = self.write("games.pgn", WEIGHT_GAMES)
        book = self.path("book.bin")
        with open(book, "wb") as f:
            f.write(b"old")

        def limited(ignore):
            def set_up():
                resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
                resource.setrlimit(resource.RLIMIT_FSIZE, (16, 16))  # one entry of the book
                if ignore:
                    signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            return set_up

        for ignore, expected in [(False, -signal.SIGXFSZ), (True, 1)]:
            done = subprocess.run([tool(), "make", games, "-o", book], capture_output=True, timeout=120,
                                  preexec_fn=limited(ignore))
            self.assertEqual(done.returncode, expected, done.stderr)
            if ignore:
                self.assertIn(b"cannot write", done.stderr)
            self.assertEqual(sorted(os.listdir(self.dir.name)), ["book.bin", "games.pgn"])
            with open(book, "rb") as f:
                self.assertEqual(f.read(), b"old")

    def test_usage_and_refusals(self):
        """A bad command line is a usage error (status 2, the usage on standard error); a refused
        position or file says what was refused (status 1); neither writes to standard output."""
        book, _ = self.make([WEIGHT_GAMES])
        games = self.path("games0.pgn")
        cases = [
            (["make", games], 2, "usage: vexa-book"),  # no output
            (["make", "-o", book], 2, "usage: vexa-book"),  # no input
            (["make", games, "-o", book, "--max-ply", "x"], 2, '--max-ply takes a number from 0 to'),
            (["make", games, "-o", book, "--min-games", "0"], 2, '--min-games takes a number from 1 to'),
            (["make", games, "-o", book, "--fast"], 2, 'unknown option "--fast"'),
            (["generate", "-o", self.path("g.pgn")], 2, "no game count"),
            (["generate", "10x", "-o", self.path("g.pgn")], 2, 'COUNT takes a number from 1 to'),
            (["show", book], 2, "no position given"),
            (["frobnicate"], 2, 'unknown command "frobnicate"'),
            ([], 2, "usage: vexa-book"),
            (["show", book, "startpos", "--moves", "e2e5"], 1, 'illegal move "e2e5" (move 1 of the list)'),
            (["show", book, "startpos", "moves", "e4", "Zz9"], 1, 'unknown move "Zz9" (move 2 of the list)'),
            (["show", book, "8/8/8 w - - 0 1"], 1, 'bad FEN "8/8/8 w - - 0 1"'),
            (["show", book, "startpos", "e2e4"], 1, 'unexpected "e2e4" after startpos'),
            (["show", self.path("missing.bin"), "startpos"], 1, "missing.bin"),
        ]
        for args, expected_status, message in cases:
            out, err, status = run(*args)
            self.assertEqual((status, out), (expected_status, ""), args)
            self.assertIn(message, err, args)
        self.assertFalse(os.path.exists(self.path("g.pgn")))

    def test_show_reads_the_position_like_the_other_tools(self):
        book, _ = self.make([WEIGHT_GAMES])
        expected = self.show(book, moves=["e2e4"])
        self.assertEqual(expected, [("c7c5", 2, "100.0%"), ("e7e5", 0, "0.0%")])
        for args in (["startpos", "moves", "e2e4"], ["startpos moves e4"],
                     ["rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "moves", "e4"],
                     ["rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", "w", "KQkq", "-", "--moves", "e2e4"]):
            out, err, status = run("show", book, *args)
            self.assertEqual(status, 0, (args, err))
            self.assertEqual([tuple(line.split()) for line in out.splitlines()],
                             [(m, str(w), p) for m, w, p in expected], args)

    # -- weights --

    def test_weights_and_minimum_games(self):
        book, _ = self.make([WEIGHT_GAMES])
        self.assertEqual(self.show(book), [("e2e4", 2, "66.7%"), ("d2d4", 1, "33.3%")])
        self.assertEqual(self.show(book, moves=["e2e4"]), [("c7c5", 2, "100.0%"), ("e7e5", 0, "0.0%")])
        self.assertEqual(self.show(book, moves=["d2d4"]), [("d7d5", 1, "100.0%")])
        # A short book: one ply.
        short, _ = self.make([WEIGHT_GAMES], "--max-ply", "1", name="short.bin")
        self.assertEqual(len(read_book(short)), 2)
        self.assertEqual(self.show(short, moves=["e2e4"]), [])
        # e4 was played three times and e5 twice; the rest once.
        common, err = self.make([WEIGHT_GAMES], "--min-games", "2", name="common.bin")
        self.assertEqual(self.show(common), [("e2e4", 2, "100.0%")])
        self.assertEqual(self.show(common, moves=["e2e4"]), [("e7e5", 0, "0.0%")])
        self.assertIn("3 played fewer than 2 times dropped", err)

    def test_weights_are_scaled_together(self):
        games = "1. e4 1-0\n" * 40000 + "1. d4 1/2-1/2\n" * 20000 + "1. c4 0-1\n1. Nf3 1/2-1/2\n"
        book, err = self.make([games])
        self.assertIn("weights scaled down from 80000 to 65535", err)
        # 20000 * 65535 / 80000 = 16383.75; a single draw rounds to 0 but stays playable at 1.
        self.assertEqual([row[:2] for row in self.show(book)],
                         [("e2e4", 65535), ("d2d4", 16383), ("g1f3", 1), ("c2c4", 0)])
        self.assertIn("60002 games read", err)

    # -- the engine plays the book --

    def engine_move(self, program, book, position):
        """The engine's answer to `go depth 5` with the book and its output lines, or None when it
        answers nothing (a build without the search)."""
        with uci_engine.Engine(program) as engine:
            engine.send(f"setoption name BookFile value {book}", position, "go depth 5", "isready")
            lines = engine.read_until("readyok")
            if not any(line.startswith("bestmove") for line in lines):
                # A search may answer isready while it runs; one that shows no sign of life by
                # then is taken as no search at all.
                searching = any(line.startswith("info") for line in lines)
                try:
                    lines += engine.read_until(lambda line: line.startswith("bestmove"),
                                               timeout=None if searching else 5)
                except uci_engine.EngineError:
                    return None
            self.assertEqual(engine.quit(), 0)
            best = [line for line in lines if line.startswith("bestmove")]
            return best[0].split()[1], lines

    def test_engines_play_the_book(self):
        book, _ = self.make([WEIGHT_GAMES, SETUP_GAMES])
        setup = " ".join(SETUP_LINE)
        cases = [
            ("position startpos moves e2e4", "c7c5"),  # e7e5 has weight 0
            ("position startpos moves d2d4", "d7d5"),
            (f"position fen {SETUP_FEN} moves {setup}", "a7a8q"),
        ]
        for program in uci_engine.programs():
            for position, expected in cases:
                for _ in range(3):
                    answer = self.engine_move(program, book, position)
                    if answer is None:
                        self.skipTest("the engine answers go with nothing: no search in this build yet")
                    move, lines = answer
                    self.assertEqual(move, expected, (program, position, lines))
                    # A book move is played without searching: nothing deeper than depth 1 is
                    # reported.
                    depths = [int(d) for line in lines for d in re.findall(r"\bdepth (\d+)", line)]
                    self.assertLessEqual(max(depths, default=0), 1, lines)

    def test_engines_search_past_a_rook_form_castling_entry(self):
        line = FEATURES_LINE[:10]
        book, _ = self.make([GAME_FEATURES_A], "--max-ply", "100", "--castle-as-rook")
        self.assertEqual(self.shown_moves(book, moves=line), {"e1h1"})
        for program in uci_engine.programs():
            answer = self.engine_move(program, book, "position startpos moves " + " ".join(line))
            if answer is None:
                self.skipTest("the engine answers go with nothing: no search in this build yet")
            self.assertNotEqual(answer[0], "e1h1")


if __name__ == "__main__":
    uci_engine.run_tests()
