#!/usr/bin/env python3
"""The example sessions of README.md, run against build/engine64.

A session is a fenced code block whose every line begins with "> " (a line sent to the engine) or
"< " (one it answers). Each sent line is given to the engine in turn; after `uci`, `isready` and
`go` the engine's answers are read up to `uciok`, `readyok` and `bestmove` (after `go infinite` and
`go ponder` only once a later `stop` or `ponderhit` is sent), after the others up to the next
`isready`'s `readyok`, sent by the test and not shown. The answers shown after a sent line must be
the engine's answers to it, where `< ...` stands for any number of lines and a line ending in
` ...` for one or more lines that begin with the words before it; every other line is exact. The
`info currmove` lines, which a search prints only once it has run for a second, are left out of the
engine's answers (on a slow or busy machine the session's search may take that long).
With --print the test prints each session as the engine really answers it, in the README's form
(nothing left out), to copy from.

    test_sessions.py --build BUILD_DIR --readme README.md [--print]
"""
import argparse
import os
import re
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "uci"))
import uci_engine  # noqa: E402

ARGS = None
FENCE = re.compile(r"^ {0,3}(```+|~~~+)")
# The answer that ends the engine's reply to a command, by the command's first word.
ENDS = {"uci": "uciok", "isready": "readyok", "go": "bestmove"}


def sessions(text):
    """The session blocks of the Markdown text: (line number, [(">" or "<", text)])."""
    found, block, start = [], None, 0
    for number, line in enumerate(text.split("\n"), 1):
        if FENCE.match(line):
            if block is None:
                block, start = [], number
            else:
                if block and all(re.match(r"^[<>] ", entry) for entry in block):
                    found.append((start, [(entry[0], entry[2:]) for entry in block]))
                block = None
        elif block is not None:
            block.append(line)
    return found


def run_session(engine, lines):
    """The engine's answers: the lines before the first sent line, then those to each sent line."""
    replies = [engine.read_until(lambda line: True)] if lines and lines[0][0] == "<" else [[]]
    held = None  # a go infinite or go ponder whose bestmove waits for stop or ponderhit
    for kind, text in lines:
        if kind != ">":
            continue
        words = text.split()
        engine.send(text)
        if words[:1] == ["quit"]:
            engine.wait()
            replies.append(engine.read_rest())
            continue
        if words[:1] == ["go"] and ("infinite" in words or "ponder" in words):
            held = True
            replies.append(sync(engine))
            continue
        end = ENDS.get(words[0]) if words else None
        if words[:1] in (["stop"], ["ponderhit"]) and held:
            end, held = "bestmove", None
        if end is None:
            replies.append(sync(engine))
        else:
            replies.append(engine.read_until(lambda line, end=end: line.split(" ")[0] == end))
    return [[line for line in reply if not line.startswith("info currmove ")] for reply in replies]


def sync(engine):
    engine.send("isready")
    lines = engine.read_until("readyok")
    return lines[:-1]


def shown(lines):
    """The answers the session shows: before the first sent line, then after each."""
    groups = [[]]
    for kind, text in lines:
        if kind == ">":
            groups.append([])
        else:
            groups[-1].append(text)
    return groups


def matches(expected, real):
    """Whether the real lines fit the shown ones ("..." any lines; "WORDS ..." one or more lines
    beginning with WORDS)."""
    if not expected:
        return not real
    first, rest = expected[0], expected[1:]
    if first == "...":
        return any(matches(rest, real[i:]) for i in range(len(real) + 1))
    if first.endswith(" ..."):
        prefix = first[:-3]
        count = 0
        while count < len(real) and real[count].startswith(prefix):
            count += 1
            if matches(rest, real[count:]):
                return True
        return False
    return bool(real) and real[0] == first and matches(rest, real[1:])


def transcript(lines, replies):
    out = [f"< {line}" for line in replies[0]]
    sent = [text for kind, text in lines if kind == ">"]
    for text, reply in zip(sent, replies[1:]):
        out.append(f"> {text}")
        out += [f"< {line}" for line in reply]
    return "\n".join(out)


class Sessions(unittest.TestCase):
    def test_each_session_answers_as_shown(self):
        with open(ARGS.readme) as f:
            found = sessions(f.read())
        self.assertTrue(found, "no session in the README")
        engine_path = uci_engine.program_path("engine64")
        for start, lines in found:
            with self.subTest(line=start), uci_engine.Engine(engine_path) as engine:
                replies = run_session(engine, lines)
                if ARGS.print:
                    print(f"README.md:{start}:\n{transcript(lines, replies)}\n")
                for number, (expected, real) in enumerate(zip(shown(lines), replies)):
                    self.assertTrue(matches(expected, real),
                                    f"README.md:{start}: after sent line {number}, shown {expected}, real {real}")


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--readme", required=True)
    parser.add_argument("--print", action="store_true")
    ARGS, rest = parser.parse_known_args()
    uci_engine.BUILD_DIR = os.path.abspath(ARGS.build)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=1)


if __name__ == "__main__":
    main()
