#!/usr/bin/env python3
"""What client libraries and bots do before they set an option: read the `uci` listing and refuse a
name it does not hold (python-chess's configure, lichess-bot, OpenBench's fastchess). "Threads" must
be listed, and setting it must give the search that many threads. With python-chess installed the
same runs through it as well."""

import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import uci_engine  # noqa: E402

try:
    import chess.engine
except ImportError:
    chess = None


def wait_for_threads(pid, count):
    """The process's thread count once it is count (threads start asynchronously), else the last seen."""
    seen = None
    for _ in range(100):
        seen = uci_engine.process_threads(pid)
        if seen == count:
            break
        time.sleep(0.02)
    return seen


class ListingClient:
    """A client as python-chess is one: the options from the `uci` reply (names without regard to
    case), and configure() sends only a listed option, with a spin's value in its range."""

    def __init__(self, engine):
        self.engine = engine
        engine.send("uci")
        self.options = {}
        for line in engine.read_until("uciok"):
            if line.startswith("option name "):
                name, _, rest = line[len("option name "):].partition(" type ")
                words = rest.split()
                spin = words[0] == "spin"
                self.options[name.lower()] = (int(words[words.index("min") + 1]),
                                              int(words[words.index("max") + 1])) if spin else None

    def configure(self, settings):
        for name, value in settings.items():
            if name.lower() not in self.options:
                raise KeyError(f"engine does not support option {name}")
            bounds = self.options[name.lower()]
            if bounds and not bounds[0] <= value <= bounds[1]:
                raise ValueError(f"expected value for option {name} between {bounds[0]} and {bounds[1]}")
            self.engine.send(f"setoption name {name} value {value}")
        self.engine.sync()


class ThreadsThroughClients(unittest.TestCase):
    def test_listed_threads_configure_the_search(self):
        for program in uci_engine.programs():
            with self.subTest(program=program), uci_engine.Engine(program) as engine:
                client = ListingClient(engine)
                self.assertEqual(client.options["threads"], (1, 64))
                engine.sync()  # the first isready makes the search threads
                base = uci_engine.process_threads(engine.process.pid)
                for count in (4, 1):
                    client.configure({"Threads": count})
                    if base is not None:
                        self.assertEqual(wait_for_threads(engine.process.pid, base + count - 1), base + count - 1)
                    engine.send("position startpos", "go depth 6")
                    self.assertTrue(engine.read_until(lambda line: line.startswith("bestmove "))[-1])
                with self.assertRaises(ValueError):
                    client.configure({"Threads": 65})
                with self.assertRaises(KeyError):
                    client.configure({"Thread Count": 2})
                self.assertEqual(engine.quit(), 0)

    @unittest.skipIf(chess is None, "python-chess is not installed")
    def test_python_chess_configures_threads(self):
        engine = chess.engine.SimpleEngine.popen_uci(uci_engine.program_path("engine64"))
        try:
            self.assertIn("Threads", engine.options)
            engine.configure({"Threads": 2, "OwnBook": False})
            result = engine.play(chess.Board(), chess.engine.Limit(depth=6))
            self.assertIn(result.move, chess.Board().legal_moves)
        finally:
            engine.quit()


if __name__ == "__main__":
    uci_engine.run_tests()
