"""Helpers of the endgame-table tests: positions as FEN text with a minimal move player (enough for
the few men of the table endings: no castling, en passant only as a square), and the verdicts of
the library's own prober, `fathom --path=DIR FEN`."""

import os
import re
import shutil
import subprocess

FILES = "abcdefgh"


def fathom_program():
    """The command-line prober of the fathom package, or None."""
    return shutil.which("fathom") or next(
        (path for path in ("/usr/games/fathom",) if os.access(path, os.X_OK)), None)


class Position:
    """A position from FEN text: the board as a dict from square names to piece letters."""

    def __init__(self, fen):
        placement, self.side, self.castling, self.ep, clock, number = fen.split()
        self.clock, self.number = int(clock), int(number)
        self.men = {}
        for row, text in enumerate(placement.split("/")):
            column = 0
            for ch in text:
                if ch.isdigit():
                    column += int(ch)
                else:
                    self.men[FILES[column] + str(8 - row)] = ch
                    column += 1

    def fen(self):
        rows = []
        for rank in range(8, 0, -1):
            text, empty = "", 0
            for f in FILES:
                man = self.men.get(f + str(rank))
                if man is None:
                    empty += 1
                    continue
                if empty:
                    text += str(empty)
                    empty = 0
                text += man
            rows.append(text + (str(empty) if empty else ""))
        return f"{'/'.join(rows)} {self.side} {self.castling} {self.ep} {self.clock} {self.number}"

    def play(self, move):
        """The position after a move in coordinate text (e2e4, a7a8q)."""
        after = Position(self.fen())
        source, target, promotion = move[:2], move[2:4], move[4:]
        man = after.men.pop(source)
        pawn = man in "Pp"
        capture = target in after.men or (pawn and target == self.ep)
        if pawn and target == self.ep:
            after.men.pop(target[0] + source[1], None)
        if promotion:
            man = promotion.upper() if man.isupper() else promotion.lower()
        after.men[target] = man
        after.ep = "-"
        if pawn and abs(int(target[1]) - int(source[1])) == 2:
            after.ep = source[0] + str((int(source[1]) + int(target[1])) // 2)
        after.clock = 0 if pawn or capture else self.clock + 1
        if self.side == "b":
            after.number += 1
        after.side = "b" if self.side == "w" else "w"
        return after


def probe(tables, fen):
    """The prober's verdict on a position as a dict: WDL for the side to move (Win, CursedWin,
    Draw, BlessedLoss, Loss), DTZ, Result (of the game with best play) and the moves of each kind
    (SAN, as lists)."""
    done = subprocess.run([fathom_program(), f"--path={tables}", fen], capture_output=True, text=True, timeout=60)
    if done.returncode != 0:
        raise AssertionError(f"fathom cannot probe {fen}: {done.stdout} {done.stderr}")
    tags = dict(re.findall(r'^\[(\w+) "([^"]*)"\]$', done.stdout, re.MULTILINE))
    for kind in ("WinningMoves", "DrawingMoves", "LosingMoves"):
        tags[kind] = [m for m in tags.get(kind, "").split(", ") if m]
    return tags


# The results as one scale for the side to move, with the 50-move rule.
WDL_RANK = {"Loss": -2, "BlessedLoss": -1, "Draw": 0, "CursedWin": 1, "Win": 2}


def legal_moves(perft, fen):
    """The legal moves of a position in coordinate text, as the perft tool's `--divide 1` lists
    them."""
    done = subprocess.run([perft, "--divide", "1", fen], capture_output=True, text=True, timeout=60)
    if done.returncode != 0:
        raise AssertionError(f"{perft} cannot read {fen}: {done.stderr}")
    return [line.split()[0] for line in done.stdout.splitlines() if line and not line.startswith("total")]


def move_verdicts(tables, perft, fen):
    """Each legal move of the position with the prober's result of it for the side to move
    (WDL_RANK) and its distance in plies to the next capture, pawn move or mate (1 for such a
    move itself, else the DTZ of the position after it plus one)."""
    position = Position(fen)
    verdicts = {}
    for move in legal_moves(perft, fen):
        after = position.play(move)
        tags = probe(tables, after.fen())
        mated = tags["Result"] != "1/2-1/2" and not (tags["WinningMoves"] + tags["DrawingMoves"] +
                                                      tags["LosingMoves"])
        distance = 1 if after.clock == 0 or mated else int(tags["DTZ"]) + 1
        verdicts[move] = (-WDL_RANK[tags["WDL"]], distance)
    return verdicts


def nearest_moves(verdicts):
    """The moves of the best result among the verdicts and, of a win, the nearest to its
    conversion; of a loss, the farthest from it."""
    best = max(result for result, _ in verdicts.values())
    distances = [distance for result, distance in verdicts.values() if result == best]
    wanted = min(distances) if best > 0 else max(distances) if best < 0 else None
    return sorted(move for move, (result, distance) in verdicts.items()
                  if result == best and (wanted is None or distance == wanted))
