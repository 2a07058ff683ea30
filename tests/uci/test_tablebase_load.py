"""Loading the endgame tables from what users put in SyzygyPath, seen from outside: many threads
probing many tables from a cold start, files named like tables that are no tables (a FIFO, damaged
copies) refused with a message while the sound ones load, and the folder of links the engine makes
for the library in that case removed when the engine ends. One program per run (--program; engine64
by default), the Windows ones under wine."""

import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import build_info  # noqa: E402
import program_target  # noqa: E402
import uci_engine  # noqa: E402

# Five and six men that reduce into the three- and four-man tables within a few plies.
REDUCING = [
    "8/P7/8/7K/1k6/8/3P4/R7 w - - 0 1",
    "8/4k1Pp/8/4p3/K7/8/8/8 b - - 0 1",
    "7k/8/8/8/5p2/2R5/2K5/2b5 b - - 0 1",
    "8/8/2k5/3p4/8/2NK4/6B1/8 w - - 0 1",
    "4k3/8/8/2q5/8/8/3PP3/4K2R w - - 0 1",
]
KQK = "8/8/8/4k3/8/8/3Q4/4K3 w - - 0 1"
KRK = "8/8/8/4k3/8/8/8/R3K3 w - - 0 1"


def data(*names):
    return os.path.join(uci_engine.DATA_DIR, *names)


def all_tables():
    return TARGET.folders(data("syzygy"), data("syzygy4"))


TARGET = None


def setUpModule():
    global TARGET
    if not build_info.tablebases(uci_engine.BUILD_DIR):
        raise unittest.SkipTest("built without the fathom library: the programs have no endgame tables")
    TARGET = program_target.start(__file__)


def tearDownModule():
    program_target.stop()


class Engine(uci_engine.Engine):
    def __init__(self, *setup):
        super().__init__(TARGET.path, strip_cr=TARGET.windows)
        self.send("setoption name OwnBook value false", *setup)

    def search(self, fen, go):
        self.send(f"position fen {fen}", go)
        return self.read_until(lambda line: line.startswith("bestmove"))

    def finish(self, test):
        test.assertEqual(self.quit(), 0)
        test.assertEqual(self.stderr(), "")


class ThreadsFromCold(unittest.TestCase):
    def test_many_threads_probe_many_tables_at_once(self):
        # Every search starts in a new engine, so that its threads meet the tables untouched. One
        # round for a Windows program, where each start under wine costs a second.
        for round_number in range(1 if TARGET.windows else 3):
            for fen in REDUCING:
                with self.subTest(fen=fen, round=round_number), Engine(
                        f"setoption name SyzygyPath value {all_tables()}",
                        "setoption name Threads value 16") as engine:
                    engine.sync()
                    lines = engine.search(fen, "go movetime 150")
                    self.assertRegex(lines[-1], r"^bestmove [a-h][1-8][a-h][1-8]")
                    self.assertTrue(any(" tbhits " in line and " tbhits 0" not in line for line in lines),
                                    "the search reached the tables")
                    engine.finish(self)


class Files(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()
        # The engine's folder of links goes to a temporary folder of the test's own: for a Windows
        # program, that of the test's wine prefix, emptied.
        if TARGET.windows:
            self.temporary = TARGET.temporary_folder()
            for name in os.listdir(self.temporary):
                if name.startswith("vexa-tables-"):
                    shutil.rmtree(os.path.join(self.temporary, name))
        else:
            self.temporary = tempfile.mkdtemp()
        self.saved_tmpdir = os.environ.get("TMPDIR")
        os.environ["TMPDIR"] = self.temporary

    def tearDown(self):
        if self.saved_tmpdir is None:
            del os.environ["TMPDIR"]
        else:
            os.environ["TMPDIR"] = self.saved_tmpdir
        shutil.rmtree(self.folder)
        if not TARGET.windows:
            shutil.rmtree(self.temporary)

    def put(self, name, folder=None):
        target = os.path.join(folder or self.folder, name)
        shutil.copy(data("syzygy", name), target)
        os.chmod(target, 0o644)
        return target

    def load(self, engine, path):
        engine.send(f"setoption name SyzygyPath value {TARGET.path_value(path)}")
        return engine.sync()

    def assertProbes(self, engine, fen):
        lines = engine.search(fen, "go depth 3")
        self.assertTrue(any(" tbhits " in line and " tbhits 0" not in line for line in lines), lines[-3:])

    def test_a_fifo_named_like_a_table_is_refused(self):
        for fifo_name in ("KQvK.rtbw", "KQvK.rtbz"):
            with self.subTest(fifo=fifo_name):
                for name in os.listdir(self.folder):
                    os.remove(os.path.join(self.folder, name))
                for name in ("KQvK.rtbw", "KQvK.rtbz", "KRvK.rtbw", "KRvK.rtbz"):
                    if name != fifo_name:
                        self.put(name)
                fifo = os.path.join(self.folder, fifo_name)
                os.mkfifo(fifo)
                with Engine() as engine:
                    engine.timeout = 20
                    lines = self.load(engine, self.folder)
                    self.assertIn(f"info string endgame table {TARGET.file(fifo)} refused: it is not a regular file",
                                  lines)
                    wdl = 1 if fifo_name.endswith("w") else 2
                    self.assertEqual(lines[-1], f"info string endgame tables: {wdl} WDL and {3 - wdl} DTZ tables "
                                     "found, up to 3 men")
                    self.assertProbes(engine, KRK)
                    engine.finish(self)

    def test_damaged_tables_are_refused_and_a_sound_copy_later_in_the_path_is_taken(self):
        with open(data("syzygy", "KQvK.rtbw"), "rb") as table:
            sound = table.read()

        def flipped(at, bit):
            damaged = bytearray(sound)
            damaged[at] ^= 1 << bit
            return bytes(damaged)

        cases = [
            ("cut to 16 bytes", sound[:16], "it is too short to be a table file"),
            ("cut to 80 bytes", sound[:80], "it is shorter than its header says"),
            ("cut by 64 bytes", sound[:-64], "it is shorter than its header says"),
            ("64 bytes more", sound + bytes(64), "its size is not the one its header gives"),
            ("magic", flipped(1, 3), "it does not begin as a table of its kind"),
            ("men", flipped(6, 0), "its header is damaged"),
            ("symbols", flipped(37, 4), "its header is damaged"),
            ("empty", b"", "it is too short to be a table file"),
        ]
        later = tempfile.mkdtemp(dir=self.folder)
        for name in ("KQvK.rtbw", "KQvK.rtbz"):
            self.put(name, later)
        for name in ("KQvK.rtbz", "KRvK.rtbw", "KRvK.rtbz"):
            self.put(name)
        damaged_file = os.path.join(self.folder, "KQvK.rtbw")
        for what, content, reason in cases:
            with self.subTest(damage=what):
                with open(damaged_file, "wb") as out:
                    out.write(content)
                with Engine() as engine:
                    lines = self.load(engine, self.folder)
                    self.assertIn(f"info string endgame table {TARGET.file(damaged_file)} refused: {reason}", lines)
                    self.assertEqual(lines[-1], "info string endgame tables: 1 WDL and 2 DTZ tables found, up to 3 men")
                    # Searches that reach the material of the refused table, then the sound table.
                    engine.search(KQK, "go depth 6")
                    self.assertProbes(engine, KRK)
                    # With the sound copy later in the path, that one is taken.
                    lines = self.load(engine, f"{self.folder}:{later}")
                    self.assertEqual(lines[-1], "info string endgame tables: 2 WDL and 2 DTZ tables found, up to 3 men")
                    self.assertProbes(engine, KQK)
                    engine.finish(self)

    def test_a_path_set_again_is_looked_at_again(self):
        # A table replaced by a truncated copy (by rename, as a download or a copy tool does), then
        # the sound one put back: each setting of the path, cleared before or not, checks the files
        # again, and a cleared path leaves no tables in use.
        for name in ("KQvK.rtbw", "KQvK.rtbz", "KRvK.rtbw", "KRvK.rtbz"):
            self.put(name)
        table = os.path.join(self.folder, "KQvK.rtbw")
        with open(table, "rb") as sound:
            content = sound.read()

        def replace(data):
            staged = os.path.join(self.folder, "staged")
            with open(staged, "wb") as out:
                out.write(data)
            os.replace(staged, table)

        def load(engine, path):
            return [line for line in self.load(engine, path) if line.startswith("info ")]

        refused = f"info string endgame table {TARGET.file(table)} refused: it is shorter than its header says"
        with Engine() as engine:
            self.assertEqual(load(engine, self.folder),
                             ["info string endgame tables: 2 WDL and 2 DTZ tables found, up to 3 men"])
            self.assertProbes(engine, KQK)
            replace(content[:-64])
            for empty in ("", "<empty>"):
                self.assertEqual(load(engine, empty), ["info string no endgame tables: SyzygyPath is empty"])
                lines = engine.search(KRK, "go depth 3")
                self.assertFalse(any(" tbhits " in line for line in lines), lines[-3:])
                self.assertEqual(load(engine, self.folder),
                                 [refused, "info string endgame tables: 1 WDL and 2 DTZ tables found, up to 3 men"])
                engine.search(KQK, "go depth 6")
                self.assertProbes(engine, KRK)
            # The sound table back, the path set again without clearing it.
            replace(content)
            self.assertEqual(load(engine, self.folder),
                             ["info string endgame tables: 2 WDL and 2 DTZ tables found, up to 3 men"])
            self.assertProbes(engine, KQK)
            self.assertEqual(load(engine, self.folder),
                             ["info string endgame tables: 2 WDL and 2 DTZ tables found, up to 3 men"])
            engine.finish(self)

    def test_the_folder_of_links_lasts_as_long_as_the_engine(self):
        for name in ("KQvK.rtbz", "KRvK.rtbw", "KRvK.rtbz"):
            self.put(name)
        with open(os.path.join(self.folder, "KQvK.rtbw"), "wb") as out:
            out.write(b"\0" * 80)
        # A folder left by an engine that is gone is removed; one of a running process stays. A
        # Windows program's process ids are wine's own: there the running process is another engine.
        gone = os.path.join(self.temporary, "vexa-tables-999999999-abcdef")
        os.mkdir(gone)
        keeper = None
        if TARGET.windows:
            keeper = Engine()
            self.load(keeper, self.folder)
            running = os.path.join(self.temporary, self.new_folders({os.path.basename(gone)})[0])
        else:
            running = os.path.join(self.temporary, f"vexa-tables-{os.getpid()}-abcdef")
            os.mkdir(running)
        before = set(os.listdir(self.temporary))
        with Engine() as engine:
            self.load(engine, self.folder)
            made = self.new_folders(before)
            self.assertEqual(len(made), 1)
            if not TARGET.windows:
                self.assertTrue(made[0].startswith(f"vexa-tables-{engine.process.pid}-"), made)
            self.assertEqual(sorted(os.listdir(os.path.join(self.temporary, made[0]))),
                             ["KQvK.rtbz", "KRvK.rtbw", "KRvK.rtbz"])
            self.assertFalse(os.path.exists(gone))
            # The DTZ table read through the link at the root, after the load: the distance it
            # gives shows in the score, as with the tables loaded directly.
            shown = engine.search(KRK, "go depth 3")[-2].split(" pv ")[0]
            with Engine(f"setoption name SyzygyPath value {TARGET.file(data('syzygy'))}") as direct:
                self.assertEqual(direct.search(KRK, "go depth 3")[-2].split(" pv ")[0], shown)
                direct.finish(self)
            # Loading the sound tables alone needs no links: the folder goes at once (on Linux;
            # Windows removes no file that the library still maps, as it keeps the DTZ tables).
            self.load(engine, data("syzygy"))
            if keeper is None:
                self.assertEqual(self.new_folders(set()), [os.path.basename(running)])
            self.load(engine, self.folder)
            engine.finish(self)
        if keeper is None:
            self.assertEqual(self.new_folders(set()), [os.path.basename(running)])
            return
        # What the ended Windows engine could not remove goes with the next folder made, here the
        # keeper's: only that one is left.
        mine = set(self.new_folders(set()))
        self.load(keeper, data("syzygy"))  # the same path again would keep the tables it has
        self.load(keeper, self.folder)
        self.assertEqual(len(self.new_folders(mine)), 1)
        self.assertEqual(self.new_folders(set()), self.new_folders(mine))
        keeper.finish(self)

    def new_folders(self, known):
        """The folders of links in the temporary folder, but those known."""
        return sorted(name for name in os.listdir(self.temporary)
                      if name.startswith("vexa-tables-") and name not in known)


if __name__ == "__main__":
    uci_engine.run_tests()
