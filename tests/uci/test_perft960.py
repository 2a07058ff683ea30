#!/usr/bin/env python3
"""Chess960 move-path counts through build/vexa-perft --chess960 and build/vexa-perft-32: every
position of perft960.txt (castling fields in both forms), and positions with unusual castlings
whose counts come from a small, slow, independent move lister written here."""
import argparse
import os
import subprocess
import sys

# Counts above this are left out, so that each run takes a few seconds at most.
MAX_LEAVES = 3_000_000

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what, flush=True)


def run(tool, *args):
    return subprocess.run([tool, *args], capture_output=True, text=True, timeout=600)


def read_positions(path):
    positions = []
    with open(path) as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            parts = [part.strip() for part in line.split(";")]
            depths = [(int(p.split()[0][1:]), int(p.split()[1])) for p in parts[1:]]
            positions.append((parts[0], depths))
    return positions


# ---- the independent lister: squares 0..63 (a1 = 0), pieces as FEN letters ----

KNIGHT = [(1, 2), (2, 1), (-1, 2), (-2, 1), (1, -2), (2, -1), (-1, -2), (-2, -1)]
KING = [(1, 0), (-1, 0), (0, 1), (0, -1), (1, 1), (1, -1), (-1, 1), (-1, -1)]
ROOK = [(1, 0), (-1, 0), (0, 1), (0, -1)]
BISHOP = [(1, 1), (1, -1), (-1, 1), (-1, -1)]


def name(sq):
    return "abcdefgh"[sq % 8] + str(sq // 8 + 1)


def white(p):
    return p.isupper()


def parse(fen):
    """Board, side ('w' or 'b'), rights (a set of rook squares, read from Shredder letters) and
    the en-passant square or None."""
    fields = fen.split()
    board = ["."] * 64
    for r, row in enumerate(fields[0].split("/")):
        f = 0
        for ch in row:
            if ch.isdigit():
                f += int(ch)
            else:
                board[(7 - r) * 8 + f] = ch
                f += 1
    rights = set()
    for ch in fields[2]:
        if ch != "-":
            rights.add((ord(ch.lower()) - ord("a")) + (0 if ch.isupper() else 56))
    ep = None if fields[3] == "-" else (ord(fields[3][0]) - 97) + 8 * (int(fields[3][1]) - 1)
    return board, fields[1], rights, ep


def attacked(board, sq, by_white):
    f, r = sq % 8, sq // 8
    for df, dr in KNIGHT:
        x, y = f + df, r + dr
        if 0 <= x < 8 and 0 <= y < 8 and board[y * 8 + x] == ("N" if by_white else "n"):
            return True
    for df, dr in KING:
        x, y = f + df, r + dr
        if 0 <= x < 8 and 0 <= y < 8 and board[y * 8 + x] == ("K" if by_white else "k"):
            return True
    pawn_rank = r - 1 if by_white else r + 1
    for df in (-1, 1):
        x = f + df
        if 0 <= x < 8 and 0 <= pawn_rank < 8 and board[pawn_rank * 8 + x] == ("P" if by_white else "p"):
            return True
    for steps, kinds in ((ROOK, "RQ"), (BISHOP, "BQ")):
        for df, dr in steps:
            x, y = f + df, r + dr
            while 0 <= x < 8 and 0 <= y < 8:
                p = board[y * 8 + x]
                if p != ".":
                    if white(p) == by_white and p.upper() in kinds:
                        return True
                    break
                x, y = x + df, y + dr
    return False


def king_square(board, is_white):
    return board.index("K" if is_white else "k")


def play(state, mv):
    board, side, rights, ep = state
    frm, to, promo, kind = mv
    board = board[:]
    is_white = side == "w"
    new_ep = None
    if kind == "castle":
        rank = 0 if is_white else 56
        king_to, rook_to = (rank + 6, rank + 5) if to > frm else (rank + 2, rank + 3)
        king, rook = board[frm], board[to]
        board[frm] = board[to] = "."
        board[king_to], board[rook_to] = king, rook
    else:
        p = board[frm]
        if kind == "ep":
            board[to + (-8 if is_white else 8)] = "."
        board[to] = promo if promo else p
        board[frm] = "."
        if p.upper() == "P" and abs(to - frm) == 16:
            new_ep = (frm + to) // 2
    new_rights = set()
    for rook in rights:
        own = rook < 8 if is_white else rook >= 56
        if rook in (frm, to):
            continue
        if own and state[0][frm].upper() == "K":
            continue
        new_rights.add(rook)
    return board, "b" if is_white else "w", new_rights, new_ep


def pseudo_moves(state):
    board, side, rights, ep = state
    is_white = side == "w"
    out = []
    for sq in range(64):
        p = board[sq]
        if p == "." or white(p) != is_white:
            continue
        f, r = sq % 8, sq // 8
        kind = p.upper()
        if kind == "P":
            d = 1 if is_white else -1
            last = 7 if is_white else 0
            targets = []
            if 0 <= r + d < 8 and board[sq + 8 * d] == ".":
                targets.append((sq + 8 * d, None))
                if r == (1 if is_white else 6) and board[sq + 16 * d] == ".":
                    targets.append((sq + 16 * d, None))
            for df in (-1, 1):
                x = f + df
                if 0 <= x < 8 and 0 <= r + d < 8:
                    t = (r + d) * 8 + x
                    if board[t] != "." and white(board[t]) != is_white:
                        targets.append((t, None))
                    elif t == ep:
                        targets.append((t, "ep"))
            for t, k in targets:
                if t // 8 == last:
                    for q in "QRBN":
                        out.append((sq, t, q if is_white else q.lower(), None))
                else:
                    out.append((sq, t, None, k))
            continue
        if kind in "NK":
            for df, dr in KNIGHT if kind == "N" else KING:
                x, y = f + df, r + dr
                if 0 <= x < 8 and 0 <= y < 8:
                    t = y * 8 + x
                    if board[t] == "." or white(board[t]) != is_white:
                        out.append((sq, t, None, None))
            continue
        steps = {"R": ROOK, "B": BISHOP, "Q": ROOK + BISHOP}[kind]
        for df, dr in steps:
            x, y = f + df, r + dr
            while 0 <= x < 8 and 0 <= y < 8:
                t = y * 8 + x
                if board[t] != "." and white(board[t]) == is_white:
                    break
                out.append((sq, t, None, None))
                if board[t] != ".":
                    break
                x, y = x + df, y + dr
    # Castling: the king and the rook of a right on their squares, every square between either
    # and its destination empty but for the two, the king not in check and crossing no attacked
    # square; its landing square is tested with the other moves, after the castling.
    king = king_square(board, is_white)
    rank = 0 if is_white else 56
    for rook in sorted(rights):
        if (rook < 8) != is_white or board[rook] != ("R" if is_white else "r") or king // 8 * 8 != rank:
            continue
        king_to, rook_to = (rank + 6, rank + 5) if rook > king else (rank + 2, rank + 3)
        low, high = min(king, rook, king_to, rook_to), max(king, rook, king_to, rook_to)
        if any(board[s] != "." for s in range(low, high + 1) if s not in (king, rook)):
            continue
        step = 1 if king_to >= king else -1
        crossed = [king] + list(range(king + step, king_to, step))
        if any(attacked(board, s, not is_white) for s in crossed):
            continue
        out.append((king, rook, None, "castle"))
    return out


def legal_moves(state):
    legal = []
    is_white = state[1] == "w"
    for mv in pseudo_moves(state):
        after = play(state, mv)
        if not attacked(after[0], king_square(after[0], is_white), not is_white):
            legal.append(mv)
    return legal


def text(mv):
    frm, to, promo, _ = mv
    return name(frm) + name(to) + (promo.lower() if promo else "")


def count(state, depth):
    if depth == 0:
        return 1
    moves = legal_moves(state)
    if depth == 1:
        return len(moves)
    return sum(count(play(state, m), depth - 1) for m in moves)


def divide(fen, depth):
    state = parse(fen)
    return {text(m): count(play(state, m), depth - 1) for m in legal_moves(state)}


# Unusual castlings (Shredder fields): the king already on its destination, the rook already on
# its destination, king and rook trading places, the rook on the king's side of an empty
# destination, the king on b or g, a rook leaving b1 opening the rank onto c1, lost rights.
SPECIAL = [
    ("1r4kr/p6p/8/8/8/8/P6P/1R4KR w HBhb - 0 1", 3),
    ("r1k2r2/p4p2/8/8/8/8/P4P2/R1K2R2 w AFaf - 0 1", 3),
    ("r1k2r2/p4p2/8/b7/8/8/P4P2/R1K2R2 w AFaf - 0 1", 2),
    ("4k3/8/8/8/8/8/8/5KR1 w G - 0 1", 3),
    ("2rk4/8/8/8/8/8/8/2RK4 b Cc - 0 1", 3),
    ("1kr5/2p5/8/8/8/8/2P5/1KR5 w Cc - 0 1", 3),
    ("5rk1/5p2/8/8/8/8/5P2/5RK1 w Ff - 0 1", 3),
    ("rk5r/pp4pp/8/8/8/8/PP4PP/RK5R w HAha - 0 1", 2),
    ("r5kr/1p4p1/8/8/8/8/1P4P1/R5KR b HAha - 0 1", 2),
    ("4k3/8/8/8/8/8/8/qR2K3 w B - 0 1", 3),
    ("4k3/8/8/8/8/8/8/rR2K3 w B - 0 1", 3),
    ("4k3/8/2b5/8/8/8/8/4K2R b H - 0 1", 3),
    ("4k3/8/8/8/8/8/8/4K2R w H - 0 1", 4),
    ("1r2k1r1/8/8/8/8/8/8/1R2K1R1 w GBgb - 0 1", 2),
]


def check_special(tool):
    for fen, depth in SPECIAL:
        expected = divide(fen, depth)
        result = run(tool, "--chess960", "--divide", str(depth), fen)
        lines = result.stdout.splitlines()
        got = {line.split()[0]: int(line.split()[1]) for line in lines[:-1]}
        check(result.returncode == 0 and got == expected,
              f"{os.path.basename(tool)} {fen} depth {depth}: "
              f"missing {sorted(set(expected) - set(got))} extra {sorted(set(got) - set(expected))} "
              f"differing {sorted(m for m in got if m in expected and got[m] != expected[m])}")
        check(lines and lines[-1] == f"total {sum(expected.values())}", f"{fen} total: {lines[-1:]}")


def check_counts(tool, positions):
    for fen, depths in positions:
        for depth, number in depths:
            if number > MAX_LEAVES:
                continue
            result = run(tool, "--chess960", str(depth), fen)
            check(result.returncode == 0 and result.stdout == f"{number}\n",
                  f"{os.path.basename(tool)} {fen} depth {depth}: expected {number}, "
                  f"got {result.stdout.strip()!r} {result.stderr.strip()!r}")


def check_modes(tool):
    """A Shredder field is a bad FEN without --chess960; castling text follows the mode; a
    castling field naming no rook is refused."""
    fen = "rk5r/8/8/8/8/8/8/RK5R w HAha - 0 1"
    result = run(tool, "1", fen)
    check(result.returncode == 1 and result.stderr == f'vexa-perft: bad FEN "{fen}"\n',
          f"Shredder field without --chess960: {result.returncode} {result.stderr!r}")
    bad = "rk5r/8/8/8/8/8/8/RK5R w G - 0 1"
    result = run(tool, "--chess960", "1", bad)
    check(result.returncode == 1 and result.stderr == f'vexa-perft: bad FEN "{bad}"\n',
          f"field naming no rook: {result.returncode} {result.stderr!r}")
    castle = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1"
    usual = run(tool, "--divide", "1", castle).stdout.split()
    variant = run(tool, "--chess960", "--divide", "1", castle).stdout.split()
    check("e1g1" in usual and "e1h1" not in usual, "usual castling text e1g1")
    check("e1h1" in variant and "e1a1" in variant and "e1g1" not in variant, "chess960 castling text e1h1")
    state = parse(castle.replace("KQkq", "HAha"))
    for played in ("e1h1", "e8a8"):
        state = play(state, next(m for m in legal_moves(state) if text(m) == played))
    result = run(tool, "--chess960", "1", castle, "moves", "e1h1", "e8a8")
    check(result.returncode == 0 and result.stdout == f"{len(legal_moves(state))}\n",
          f"castling in the move list: {result.stdout!r}")
    # Usual positions read by the variant's rules count alike (castling only written otherwise).
    kiwipete = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"
    for args, number in ((["4", "startpos"], 197281), (["3", kiwipete], 97862),
                         (["3", kiwipete.replace("KQkq", "HAha")], 97862)):
        result = run(tool, "--chess960", *args)
        check(result.stdout == f"{number}\n", f"--chess960 {args}: {result.stdout!r} {result.stderr!r}")
    result = run(tool, "--chess960", "1", castle, "moves", "e1g1")
    check(result.returncode == 1 and "illegal move" in result.stderr, f"e1g1 with --chess960: {result.stderr!r}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--data", required=True)
    args = parser.parse_args()
    positions = read_positions(os.path.join(args.data, "perft960.txt"))
    tools = [os.path.join(args.build, "vexa-perft"), os.path.join(args.build, "vexa-perft-32")]
    for tool in tools:
        if not os.path.exists(tool):
            check(tool.endswith("-32"), f"{tool} missing")
            print(f"skipped: {tool} not built", flush=True)
            continue
        check_counts(tool, positions)
        check_special(tool)
        check_modes(tool)
    print(f"perft960: {len(failures)} failed", flush=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
