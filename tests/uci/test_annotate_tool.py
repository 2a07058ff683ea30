"""The review tool: games of tests/data/review/games.pgn annotated at a fixed depth (a blunder
marked with the best line as a variation, a quiet game left unmarked, a record's comments and
variations kept, a broken game reported between good ones), the same output on any number of
jobs, and the output read back by the book tool's PGN reader."""

import os
import pty
import re
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import uci_engine  # noqa: E402

DEPTH = "8"


def tool(name="vexa-annotate"):
    path = uci_engine.program_path(name)
    if path is None:
        raise uci_engine.EngineError(f"{name} not found in {uci_engine.BUILD_DIR}")
    return path


def run(*args, name="vexa-annotate"):
    done = subprocess.run([tool(name), *args], capture_output=True, timeout=300)
    return done.stdout.decode("latin-1"), done.stderr.decode("latin-1"), done.returncode


def games_of(text):
    """The games of an annotated output: {Event: (tags text, movetext on one line)}."""
    games = {}
    for part in re.split(r"\n\n(?=\[)", text.strip()):
        tags, movetext = part.split("\n\n", 1)
        event = re.search(r'\[Event "([^"]*)"\]', tags).group(1)
        games[event] = (tags, " ".join(movetext.split()))
    return games


def flat(text):
    return " ".join(text.split())


class AnnotateToolTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.fixture = os.path.join(uci_engine.DATA_DIR, "review", "games.pgn")
        cls.out, cls.err, cls.status = run("--depth", DEPTH, "--jobs", "1", cls.fixture)
        cls.games = games_of(cls.out)

    def test_every_good_game_annotated_and_the_broken_one_reported(self):
        self.assertEqual(self.status, 1, self.err)
        self.assertRegex(self.err, r'games\.pgn: game 4 \(line 29\): illegal move "2\.Ke3"')
        self.assertEqual(list(self.games), ["A blunder", "A quiet game", "Comments and variations",
                                            "After the broken game"])
        for event, (tags, movetext) in self.games.items():
            self.assertIn(f'[Annotator "Vexa 4.01 (depth {DEPTH})"]', tags)
            self.assertRegex(movetext, r"^\{White: accuracy \d+\.\d%, \d+ inaccurac(y|ies), \d+ mistakes?, "
                                       r"\d+ blunders?, average centipawn loss \d+\. Black: accuracy ", event)
        # An evaluation after every move but a mating one.
        evaluations = {"A blunder": 6, "A quiet game": 20, "Comments and variations": 10, "After the broken game": 3}
        for event, count in evaluations.items():
            self.assertEqual(len(re.findall(r"\[%eval (-?\d+\.\d\d|#-?\d+)\]", self.games[event][1])), count, event)
        # Replaced, not added: one Annotator tag.
        self.assertEqual(self.games["Comments and variations"][0].count("Annotator"), 1)

    def test_a_blunder_is_marked_with_the_best_line(self):
        movetext = self.games["A blunder"][1]
        self.assertRegex(movetext, r"3\.\.\. Nf6 \$4 \{\[%eval #1\] Blunder\. (\w+) was best\.\} "
                                   r"\(3\.\.\. \1 4\. [^)]*\) 4\. Qxf7# 1-0$")
        self.assertIn("Black: accuracy", movetext)
        self.assertRegex(movetext, r"Black: accuracy [\d.]+%, 0 inaccuracies, 0 mistakes, 1 blunder,")
        # The mate delivered carries no evaluation; a mate given is Black's minus.
        self.assertRegex(self.games["After the broken game"][1],
                         r"2\. g4 \$4 \{\[%eval #-1\] Blunder\. \w+ was best\.\} \(2\. ")

    def test_a_quiet_game_is_left_unmarked(self):
        movetext = self.games["A quiet game"][1]
        self.assertNotRegex(movetext, r"\$[246]\b|was best|\(")
        self.assertEqual(len(re.findall(r"\[%eval -?\d+\.\d\d\]", movetext)), 20)
        self.assertIn("White: accuracy", movetext)
        self.assertIn("0 inaccuracies, 0 mistakes, 0 blunders", movetext)

    def test_comments_and_variations_come_back(self):
        tags, movetext = self.games["Comments and variations"]
        self.assertIn('[Result "1/2-1/2"]', tags)
        for kept in ["{The Petroff.} 1. e4", "{Symmetry.} (2... Nc6 3. Bb5 {The Spanish.} (3. Bc4 Bc5)) 3. Nxe5",
                     "$1 { never 3...Nxe4?} 4. Nf3", "{A main line.} 1/2-1/2"]:
            self.assertIn(kept, movetext)

    def test_any_number_of_jobs_writes_the_same(self):
        out, err, status = run("--depth", DEPTH, "--jobs", "3", self.fixture)
        self.assertEqual(status, 1, err)
        self.assertEqual(out, self.out)
        with tempfile.TemporaryDirectory() as folder:
            # Two copies: more runs than jobs, shared out in another order.
            path = os.path.join(folder, "twice.pgn")
            with open(self.fixture, encoding="latin-1") as f:
                text = f.read()
            with open(path, "w", encoding="latin-1") as f:
                f.write(text + "\n" + text)
            one, _, _ = run("--depth", DEPTH, "--jobs", "1", path)
            four, _, _ = run("--depth", DEPTH, "--jobs", "4", "--hash", "16", path, "-o", os.path.join(folder, "o"))
            with open(os.path.join(folder, "o"), encoding="latin-1") as f:
                self.assertEqual(f.read(), one)
            self.assertEqual(one, self.out + self.out)

    def test_the_i386_tool_writes_the_same(self):
        if uci_engine.program_path("vexa-annotate-32") is None:
            self.skipTest("vexa-annotate-32 not built")
        out, err, status = run("--depth", DEPTH, "--jobs", "2", self.fixture, name="vexa-annotate-32")
        self.assertEqual(status, 1, err)
        self.assertEqual(out, self.out)

    def test_side_and_from_move_choose_the_judged_moves(self):
        out, err, _ = run("--depth", DEPTH, "--side", "white", "--from-move", "2", self.fixture)
        games = games_of(out)
        movetext = games["A blunder"][1]
        self.assertIn("Black: no move judged.", movetext)
        self.assertNotIn("$4", movetext)
        self.assertTrue(movetext.split("} ", 1)[1].startswith("1. e4 e5 2. Bc4 {[%eval"), movetext)
        self.assertIn("2. g4 $4", games["After the broken game"][1])

    def test_output_read_back_by_the_book_tool(self):
        with tempfile.TemporaryDirectory() as folder:
            annotated = os.path.join(folder, "annotated.pgn")
            with open(annotated, "w", encoding="latin-1") as f:
                f.write(self.out)
            out, err, status = run("make", annotated, "-o", os.path.join(folder, "book.bin"), "--max-ply", "100",
                                   name="vexa-book")
            self.assertEqual(status, 0, err)
            self.assertRegex(err, r"\b4 games\b")
            self.assertNotIn("skipped", err.replace("0 skipped", ""))
            # The tool's own reader too: the annotated output reviewed again keeps its main lines.
            again, err, status = run("--depth", "2", annotated)
            self.assertEqual(status, 0, err)
            mainline = re.compile(r"\{[^}]*\}|\([^()]*\)|\$\d+|\d+\.+")
            for event, (_, movetext) in games_of(again).items():
                self.assertEqual(flat(mainline.sub(" ", re.sub(r"\([^()]*\)", " ", movetext))),
                                 flat(mainline.sub(" ", re.sub(r"\([^()]*\)", " ", self.games[event][1]))))

    def test_progress_on_a_terminal(self):
        # Standard error a terminal: the progress line, last with every game and position done.
        main, side = pty.openpty()
        done = subprocess.Popen([tool(), "--depth", "4", self.fixture], stdout=subprocess.PIPE, stderr=side)
        os.close(side)
        out = done.stdout.read()
        done.wait(timeout=120)
        err = b""
        while True:
            try:
                chunk = os.read(main, 4096)
            except OSError:
                break
            if not chunk:
                break
            err += chunk
        os.close(main)
        self.assertIn(b"[Event", out)
        self.assertRegex(err.decode("latin-1"), r"\rgames 4/4, positions (\d+)/\1, [\d.]+ positions/s, 0:00 left")
        # Not on a pipe.
        self.assertNotIn("positions/s", self.err)

    def test_refused_arguments(self):
        cases = [
            (["--side", "red", self.fixture], "--side takes white, black or both"),
            (["--depth", "5", "--nodes", "1000", self.fixture], "one of --depth, --nodes and --movetime"),
            (["--depth", "0", self.fixture], "--depth takes a number from 1 to 63"),
            (["--option", "NoSuchOption=1", self.fixture], "no engine option"),
            ([self.fixture, "-o", self.fixture], "is one of the inputs"),
            ([], "no game file given"),
        ]
        for args, message in cases:
            out, err, status = run(*args)
            self.assertEqual(status, 2, (args, err))
            self.assertIn(message, err)
            self.assertEqual(out, "")
        out, err, status = run("--depth", "2", "/nonexistent/games.pgn")
        self.assertEqual(status, 1)
        self.assertIn("cannot open /nonexistent/games.pgn", err)


if __name__ == "__main__":
    uci_engine.run_tests()
