"""A book file of 2 GiB or more: its size is taken with 64-bit offsets in both programs, and the
entries that 32-bit offsets reach (the first 2^27 - 1) are used."""

import os
import struct
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import uci_engine


class LargeBookTest(unittest.TestCase):
    def test_three_gigabyte_book(self):
        with tempfile.TemporaryDirectory() as directory:
            path = os.path.join(directory, "large.bin")
            start_key = 0x463B96181691FC9C
            a2a3 = (8 << 6) | 16
            last_reachable = (1 << 27) - 2
            with open(path, "wb") as book:
                book.truncate(3 * 1024 ** 3)  # sparse: keys 0, no real disk use
                # The last entry the engine reaches holds the start position, so the file stays
                # sorted and the book answers only if its size was taken right.
                book.seek(16 * last_reachable)
                book.write(struct.pack(">QHHHH", start_key, a2a3, 1, 0, 0))
            for program in uci_engine.programs():
                with uci_engine.Engine(program) as engine:
                    engine.send("setoption name BookFile value " + path, "isready")
                    engine.read_until(lambda line: line == "readyok")
                    engine.send("position startpos", "go depth 1")
                    line = engine.read_until(lambda text: text.startswith("bestmove"))[-1]
                    self.assertEqual(line, "bestmove a2a3", program)
                    self.assertEqual(engine.quit(), 0, program)
                    self.assertEqual(engine.stderr(), "", program)


if __name__ == "__main__":
    uci_engine.run_tests()
