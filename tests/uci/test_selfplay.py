"""Whole games between two engine processes at fast clocks, refereed by the engine's own rules.

Two engines (engine64 against engine64, and engine64 against engine32 when it is built) play
complete games through UCI the way a match runner drives them: before every move the mover gets
the whole game as "position startpos moves ..." (or "position fen ... moves ..."), then "go wtime
.. btime .. winc .. binc ..", and its clock is charged with the wall time the move took and credited
with the increment. The referee is build/vexa-legal, a persistent process that answers each game
line with the legal moves and the state of the position, using the engine library's own generator
and draw test. Every move is checked:

  - the bestmove is one of the legal moves (so also never "a1a1" while moves exist);
  - a ponder move is legal after the bestmove;
  - the last principal variation before the bestmove is a legal sequence, and an exact "mate 1"
    score for the move played really mates;
  - with one search thread, the bestmove and ponder move are the first two moves of that last
    variation (with more threads the deepest thread's line wins, which thread 0 does not print);
  - the search answers within its remaining clock plus a 10 s guard (no hang), and never oversteps
    its clock by more than a margin of 1 s (no loss on time; the margin, like a match runner's,
    keeps the scheduling delays of a loaded machine from counting as losses);
  - nothing appears on standard error, and each engine exits with status 0 after quit.

As with a match runner, an engine process plays game after game, told "ucinewgame" in between.

Some games are played with pondering as a GUI does it: after its move the engine ponders on its
ponder move ("go ponder ..."), gets "ponderhit" when the opponent plays that move and "stop" when it
does not (the bestmove of a stopped ponder search must then suit the position it pondered).

A game ends by checkmate, stalemate, threefold repetition, the fifty-move rule, bare kings (or a
lone minor piece), or the ply cap. At a checkmate or stalemate the side left without moves is asked
too and must answer "bestmove a1a1". Openings are fixed positions, some extended by a few random
plies from a seeded generator, so the games differ but start the same way on every run; the
searches themselves are timed and so vary from run to run.

Chess960 games are played too: both engines with UCI_Chess960 set, from start positions of that
variant given as FEN (castling fields in both forms), refereed by "vexa-legal --chess960", so that
castling moves are checked in the variant's notation (the king taking its own rook).

One summary line per game is printed. The default run is short (four games). As a longer soak, run
by hand, e.g.

    python3 tests/uci/test_selfplay.py --build build --games 40 --clock-ms 10000 --inc-ms 100 \\
        --max-plies 300 --seed 7

Options: --games N, --clock-ms M, --inc-ms I, --max-plies P, --seed S, --threads T (search threads
of the first engine of every pair, default 2 in the second game only), --hash MB, --ponder
never|some|always (default some: the engine64 against engine32 games).
"""

import argparse
import os
import random
import re
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import uci_engine  # noqa: E402

SETTINGS = argparse.Namespace(games=4, clock_ms=4000, inc_ms=50, max_plies=120, seed=1, threads=None,
                              ponder="some", hash=32)

START = None  # the start position
START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"
ROOK_ENDGAME = "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"
PROMOTION_RACE = "8/5k2/8/1P6/6p1/8/3K4/8 w - - 0 1"
AFTER_E4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"
MIDDLEGAME = "r1bq1rk1/pp3pb1/3p1np1/2p1p2p/2BnP2P/2NP1N2/PPPBQPPR/R3K3 w Q - 2 7"

# (opening FEN or START, random plies added to it). The games cycle through these.
OPENINGS = [(START, 0), (KIWIPETE, 0), (START, 4), (ROOK_ENDGAME, 0), (MIDDLEGAME, 2),
            (PROMOTION_RACE, 0), (AFTER_E4, 3), (START, 6)]

# Chess960 start positions (castling fields in Shredder and X-FEN form), and random plies after them.
OPENINGS_960 = [("bqnb1rkr/pppppppp/8/8/8/8/PPPPPPPP/BQNB1RKR w HFhf - 0 1", 2),
                ("rkrnnqbb/pppppppp/8/8/8/8/PPPPPPPP/RKRNNQBB w KQkq - 0 1", 2),
                ("nrkbbrqn/pppppppp/8/8/8/8/PPPPPPPP/NRKBBRQN w FBfb - 0 1", 0),
                ("qrkrbbnn/pppppppp/8/8/8/8/PPPPPPPP/QRKRBBNN w DBdb - 0 1", 0)]

MOVE = r"[a-h][1-8][a-h][1-8][nbrq]?"
BESTMOVE = re.compile(rf"^bestmove ({MOVE})(?: ponder ({MOVE}))?$")
PV_LINE = re.compile(r"^info multipv 1 depth \d+ seldepth \d+ score (cp|mate) (-?\d+)"
                     r"( lowerbound| upperbound)? time \d+ nodes \d+ pv (.*)$")
GUARD_S = 10.0  # beyond the remaining clock before a search counts as hung
TIME_MARGIN_MS = 1000.0  # a clock may go this far below zero before the move counts as a loss


class GameFault(AssertionError):
    pass


class Referee:
    """build/vexa-legal as a persistent subprocess."""

    def __init__(self, path, chess960=False):
        self.process = subprocess.Popen([path] + (["--chess960"] if chess960 else []), stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, text=True, bufsize=1)

    def ask(self, opening, moves):
        line = ("startpos" if opening is START else "fen " + opening) + (
            " moves " + " ".join(moves) if moves else "")
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()
        answer = self.process.stdout.readline().split()
        if not answer:
            raise GameFault(f"referee gave no answer to {line!r}: {self.process.stderr.read()!r}")
        if answer[0] == "illegal":
            return {"illegal": int(answer[1]), "text": answer[2]}
        legal_at = answer.index("legal")
        return {"state": answer[0], "repeats": int(answer[2]), "fen": " ".join(answer[4:legal_at]),
                "legal": answer[legal_at + 1:]}

    def close(self):
        self.process.stdin.write("quit\n")
        self.process.stdin.flush()
        status = self.process.wait(timeout=30)
        for stream in (self.process.stdin, self.process.stdout, self.process.stderr):
            stream.close()
        if status != 0:
            raise GameFault(f"referee exit status {status}")


def position_command(opening, moves):
    base = "position startpos" if opening is START else "position fen " + opening
    return base + (" moves " + " ".join(moves) if moves else "")


def material_draw(fen):
    """Bare kings, or a lone knight or bishop against a bare king."""
    men = [c for c in fen.split()[0] if c.isalpha() and c not in "Kk"]
    return not men or (len(men) == 1 and men[0] in "NBnb")


class Player:
    """One engine process, kept for several games as a match runner keeps it."""

    def __init__(self, path, threads, chess960=False):
        self.path = path
        self.name = os.path.basename(path) + (f"/{threads}t" if threads > 1 else "")
        self.threads = threads
        self.engine = uci_engine.Engine(path)
        self.send("uci")
        self.engine.read_until("uciok")
        self.send("setoption name OwnBook value false", f"setoption name Hash value {SETTINGS.hash}",
                  f"setoption name Number of Threads value {threads}")
        if chess960:
            self.send("setoption name UCI_Chess960 value true")

    def new_game(self, ponder):
        self.ponder = ponder
        self.pondering = None  # (moves, position, go) of a running ponder search
        self.send(f"setoption name Ponder value {'true' if ponder else 'false'}", "ucinewgame", "isready")
        self.engine.read_until("readyok")

    def send(self, *lines):
        self.engine.send(*lines)

    def search(self, sent, timeout, context):
        """Sends the lines, then reads to the bestmove; returns (search output lines, seconds taken)."""
        self.send(*sent)
        started = time.monotonic()
        lines = []
        deadline = started + timeout
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                raise GameFault(f"{self.name}: no bestmove within {timeout:.1f} s after\n{context}"
                                f"last output: {lines[-5:]}")
            try:
                line = self.engine.read_line(timeout=left)
            except uci_engine.EngineError as error:
                raise GameFault(f"{self.name}: {error}\nafter\n{context}")
            lines.append(line)
            if line.startswith("bestmove"):
                return lines, time.monotonic() - started

    def finish(self):
        status = self.engine.quit()
        errors = self.engine.stderr()
        self.engine.kill()
        if status != 0 or errors:
            raise GameFault(f"{self.name}: exit status {status} after quit, stderr {errors!r}")


def check_search(referee, opening, moves, lines, legal, mover, where):
    """The checks on one search's output; returns the bestmove and the ponder move."""
    where = f"{mover.name} after\n{where}"
    found = BESTMOVE.match(lines[-1])
    if not found:
        raise GameFault(f"{where}malformed line {lines[-1]!r}")
    best, ponder = found.group(1), found.group(2)
    if best not in legal:
        raise GameFault(f"{where}illegal {lines[-1]!r}; legal: {' '.join(legal)}\nlast lines: {lines[-4:]}")
    if ponder is not None:
        after = referee.ask(opening, moves + [best])
        if "illegal" in after or ponder not in after["legal"]:
            raise GameFault(f"{where}ponder move not legal after the bestmove: {lines[-1]!r}")
    odd = [line for line in lines[:-1] if not line.startswith("info ")]
    if odd:
        raise GameFault(f"{where}unexpected lines during the search: {odd}")
    pvs = [PV_LINE.match(line) for line in lines if PV_LINE.match(line)]
    if pvs:
        last = pvs[-1]
        pv = last.group(4).split()
        answer = referee.ask(opening, moves + pv)
        if "illegal" in answer:
            raise GameFault(f"{where}principal variation with an illegal move "
                            f"{answer['text']!r} (ply {answer['illegal']}): {last.group(0)!r}")
        if mover.threads == 1 and (pv[0] != best or pv[1:2] != ([ponder] if ponder else [])):
            raise GameFault(f"{where}{lines[-1]!r} is not the last variation {last.group(0)!r}")
        if last.group(1) == "mate" and last.group(2) == "1" and not last.group(3) and pv[0] == best:
            mated = referee.ask(opening, moves + [best])
            if mated["state"] != "checkmate":
                raise GameFault(f"{where}claims mate in 1 with {best} but the move does not mate")
    return best, ponder


def end_ponder(referee, opening, player):
    """Stops a ponder search that guessed wrong or outlived its game; its bestmove must suit the
    position it pondered."""
    moves, position, go = player.pondering
    player.pondering = None
    where = f"  {position}\n  {go}\n  stop\n"
    lines, _ = player.search(["stop"], GUARD_S, where)
    answer = referee.ask(opening, moves)
    if answer["legal"]:
        check_search(referee, opening, moves, lines, answer["legal"], player, where)
    elif lines[-1] != "bestmove a1a1":
        raise GameFault(f"{player.name} pondering a position without moves: {lines[-1]!r} after\n{where}")


def clock_words(clocks, inc_ms):
    # A clock within the margin below zero is sent as 0: the engine reads a negative clock as an
    # absent one and would search without a time limit.
    white, black = (max(0, int(clock)) for clock in clocks)
    return f"wtime {white} btime {black} winc {inc_ms} binc {inc_ms}"


def play_game(referee, white, black, opening, moves, clock_ms, inc_ms, max_plies):
    """Plays one game from the opening and its first moves; returns (result, plies, how it ended,
    the lowest clock reading in ms and the longest move in s)."""
    players = [white, black]
    lowest, longest = float(clock_ms), 0.0
    hits = [0, 0]  # ponder searches that went on as the real one, and all ponder searches
    clocks = [float(clock_ms), float(clock_ms)]
    moves = list(moves)
    first_side = 0 if (opening is START or opening.split()[1] == "w") else 1
    while True:
        answer = referee.ask(opening, moves)
        if "illegal" in answer:
            raise GameFault(f"game line illegal at move {answer['illegal']}: "
                            f"{position_command(opening, moves)}")
        side = (first_side + len(moves)) % 2
        state = answer["state"]
        if state in ("checkmate", "stalemate"):
            result, how = ("0-1" if side == 0 else "1-0") if state == "checkmate" else "1/2-1/2", state
        elif state == "fifty":
            result, how = "1/2-1/2", "fifty-move rule"
        elif answer["repeats"] >= 2:
            result, how = "1/2-1/2", "threefold repetition"
        elif material_draw(answer["fen"]):
            result, how = "1/2-1/2", "insufficient material"
        elif len(moves) >= max_plies:
            result, how = "*", "ply cap"
        else:
            how = None
        mover = players[side]
        if mover.pondering and (how or mover.pondering[0] != moves):
            hits[1] += 1
            end_ponder(referee, opening, mover)
        if how:
            other = players[1 - side]
            if other.pondering:
                hits[1] += 1
                end_ponder(referee, opening, other)
            if not answer["legal"]:
                # The side without moves answers the empty move.
                position = position_command(opening, moves)
                lines, _ = mover.search([position, "go depth 3"], GUARD_S, f"  {position}\n  go depth 3\n")
                if lines[-1] != "bestmove a1a1":
                    raise GameFault(f"{mover.name} at a {state}: {lines[-1]!r} after {position}")
            if hits[1]:
                how += f"; ponder hits {hits[0]} of {hits[1]}"
            return result, len(moves), how, lowest, longest
        timeout = clocks[side] / 1000.0 + GUARD_S
        if mover.pondering:
            # The opponent played the expected move: the ponder search goes on as the real one.
            _, position, go = mover.pondering
            mover.pondering = None
            hits = [hits[0] + 1, hits[1] + 1]
            where = f"  {position}\n  {go}\n  ponderhit\n"
            lines, taken = mover.search(["ponderhit"], timeout, where)
        else:
            position = position_command(opening, moves)
            go = "go " + clock_words(clocks, inc_ms)
            where = f"  {position}\n  {go}\n"
            lines, taken = mover.search([position, go], timeout, where)
        clocks[side] -= taken * 1000.0
        lowest, longest = min(lowest, clocks[side]), max(longest, taken)
        if clocks[side] < -TIME_MARGIN_MS:
            raise GameFault(f"{mover.name} lost on time ({taken:.3f} s used) after\n{where}")
        clocks[side] += inc_ms
        best, ponder = check_search(referee, opening, moves, lines, answer["legal"], mover, where)
        moves.append(best)
        if mover.ponder and ponder:
            pondered = moves + [ponder]
            position = position_command(opening, pondered)
            go = "go ponder " + clock_words(clocks, inc_ms)
            mover.pondering = (pondered, position, go)
            mover.send(position, go)


def random_plies(referee, opening, count, rng):
    moves = []
    for _ in range(count):
        answer = referee.ask(opening, moves)
        if answer["state"] != "ongoing" or not answer["legal"]:
            break
        moves.append(rng.choice(answer["legal"]))
    return moves


def take_player(idle, everyone, path, threads):
    """An engine process of that program and thread count not in the current game."""
    waiting = idle.get((path, threads))
    if waiting:
        return waiting.pop()
    player = Player(path, threads)
    everyone.append(player)
    return player


class SelfPlay(unittest.TestCase):
    def test_referee_verdicts(self):
        """The referee's answers on positions whose verdict is known, so that the games below are
        judged by something that can tell a finished game and an illegal move."""
        referee = Referee(uci_engine.program_path("vexa-legal"))
        knight_dance = "g1f3 g8f6 f3g1 f6g8".split()
        cases = [
            # (opening, moves, state, repeats, number of legal moves, one legal move or None)
            (START, [], "ongoing", 0, 20, "g1f3"),
            (START, "f2f3 e7e5 g2g4 d8h4".split(), "checkmate", 0, 0, None),
            ("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", [], "stalemate", 0, 0, None),
            (START, knight_dance, "repetition", 1, 20, None),
            (START, knight_dance * 2, "repetition", 2, 20, None),
            ("7k/8/8/8/8/8/8/K5R1 w - - 99 80", ["g1h1"], "fifty", 0, 2, "h8g7"),
            ("7k/8/8/8/8/8/6R1/K5R1 w - - 99 80", ["g1h1"], "checkmate", 0, 0, None),
            ("4k3/8/8/8/8/8/8/4K2R w K - 0 1", [], "ongoing", 0, 15, "e1g1"),
            ("8/P6k/8/8/8/8/8/K7 w - - 0 1", [], "ongoing", 0, 7, "a7a8n"),
            (AFTER_E4, ["d7d5", "e4e5", "f7f5"], "ongoing", 0, 31, "e5f6"),
        ]
        try:
            for opening, moves, state, repeats, count, example in cases:
                answer = referee.ask(opening, moves)
                with self.subTest(opening=opening, moves=moves):
                    self.assertEqual((answer["state"], answer["repeats"], len(answer["legal"])),
                                     (state, repeats, count))
                    if example:
                        self.assertIn(example, answer["legal"])
            for moves, index in ((["e2e5"], 0), (["e2e4", "e7e5", "e1g1"], 2), (["e2e4", "xx"], 1)):
                self.assertEqual(referee.ask(START, moves), {"illegal": index, "text": moves[index]})
            promotion = "8/P6k/8/8/8/8/8/K7 w - - 0 1"
            self.assertEqual(referee.ask(promotion, ["a7a8"]), {"illegal": 0, "text": "a7a8"})
        finally:
            referee.close()

    def test_chess960_games(self):
        """Games of the variant: engine64 against itself, then against engine32, from the openings
        above; the referee knows the variant's castling."""
        engines = uci_engine.programs()
        referee = Referee(uci_engine.program_path("vexa-legal"), chess960=True)
        rng = random.Random(SETTINGS.seed)
        players = []
        try:
            for game in range(2):
                opening, extra = OPENINGS_960[(game + SETTINGS.seed) % len(OPENINGS_960)]
                pair = [engines[0], engines[min(game, len(engines) - 1)]]
                white, black = Player(pair[0], 1, chess960=True), Player(pair[1], 1, chess960=True)
                players += [white, black]
                white.new_game(False)
                black.new_game(False)
                start_moves = random_plies(referee, opening, extra, rng)
                result, plies, how, _, _ = play_game(referee, white, black, opening, start_moves,
                                                     SETTINGS.clock_ms, SETTINGS.inc_ms, SETTINGS.max_plies)
                print(f"chess960 game {game + 1}: {white.name} - {black.name} {result} in {plies} plies "
                      f"({how}) from {opening}", flush=True)
            for player in players:
                player.finish()
        finally:
            for player in players:
                player.engine.kill()
            referee.close()

    def test_chess960_referee(self):
        """The variant's referee: castling as the king taking its rook, the usual notation refused."""
        referee = Referee(uci_engine.program_path("vexa-legal"), chess960=True)
        try:
            fen = "rk5r/pp4pp/8/8/8/8/PP4PP/RK5R w HAha - 0 1"
            answer = referee.ask(fen, [])
            self.assertIn("b1a1", answer["legal"])
            self.assertIn("b1h1", answer["legal"])
            after = referee.ask(fen, ["b1a1", "b8a8"])
            self.assertEqual(after["fen"], "2kr3r/pp4pp/8/8/8/8/PP4PP/2KR3R w - - 2 1")
            self.assertNotIn("b8h8", referee.ask(fen, ["b1a1"])["legal"])  # d8 seen from d1
            self.assertEqual(referee.ask(START_FEN, ["e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "g8f6", "e1g1"]),
                             {"illegal": 6, "text": "e1g1"})
            self.assertNotIn("illegal", referee.ask(START_FEN, "e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1h1".split()))
        finally:
            referee.close()

    def test_games(self):
        engines = uci_engine.programs()
        engine64 = engines[0]
        engine32 = engines[1] if len(engines) > 1 else engines[0]
        referee_path = uci_engine.program_path("vexa-legal")
        self.assertIsNotNone(referee_path, "vexa-legal not built")
        referee = Referee(referee_path)
        rng = random.Random(SETTINGS.seed)
        idle, everyone = {}, []
        try:
            for game in range(SETTINGS.games):
                opening, extra = OPENINGS[game % len(OPENINGS)]
                # Pairs: engine64 twice, then engine64 against engine32; colours alternate.
                pair = [engine64, engine64] if game % 4 < 2 else [engine64, engine32]
                threads = [1, 1]
                if SETTINGS.threads is not None:
                    threads[0] = SETTINGS.threads
                elif game == 1:
                    threads[0] = 2
                if game % 2 == 1:
                    pair.reverse()
                    threads.reverse()
                start_moves = random_plies(referee, opening, extra, rng)
                start = ("startpos" if opening is START else "fen " + opening) + (
                    " moves " + " ".join(start_moves) if start_moves else "")
                white, black = [take_player(idle, everyone, p, t) for p, t in zip(pair, threads)]
                # Pondering, as a GUI does it: in the engine64 against engine32 games by default.
                ponder = {"never": False, "always": True, "some": game % 4 >= 2}[SETTINGS.ponder]
                white.new_game(ponder)
                black.new_game(ponder)
                outcome = play_game(referee, white, black, opening, start_moves, SETTINGS.clock_ms,
                                    SETTINGS.inc_ms, SETTINGS.max_plies)
                idle.setdefault((white.path, white.threads), []).append(white)
                idle.setdefault((black.path, black.threads), []).append(black)
                result, plies, how, lowest, longest = outcome
                print(f"game {game + 1}: {white.name} - {black.name} {result} in {plies} plies ({how}; "
                      f"lowest clock {lowest:.0f} ms, longest move {longest:.2f} s) from {start}", flush=True)
            for player in everyone:
                player.finish()
        finally:
            for player in everyone:
                player.engine.kill()
            referee.close()


if __name__ == "__main__":
    rest = uci_engine.parse_args()
    parser = argparse.ArgumentParser()
    parser.add_argument("--games", type=int, default=SETTINGS.games)
    parser.add_argument("--clock-ms", type=int, default=SETTINGS.clock_ms)
    parser.add_argument("--inc-ms", type=int, default=SETTINGS.inc_ms)
    parser.add_argument("--max-plies", type=int, default=SETTINGS.max_plies)
    parser.add_argument("--seed", type=int, default=SETTINGS.seed)
    parser.add_argument("--threads", type=int, default=None)
    parser.add_argument("--hash", type=int, default=SETTINGS.hash)
    parser.add_argument("--ponder", choices=("never", "some", "always"), default=SETTINGS.ponder)
    SETTINGS, rest = parser.parse_known_args(rest)
    unittest.main(module="__main__", argv=[sys.argv[0]] + rest, verbosity=1)
