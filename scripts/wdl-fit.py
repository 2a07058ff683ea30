#!/usr/bin/env python3
"""The win/draw/loss model of UCI_ShowWDL, fitted on Vexa's own games.

Plays self-play games with fastchess (each game a pair of Vexa programs from the balanced openings,
at a short time control), reads every move's reported score and the position's material from the
PGN, counts the results per (score, material) cell, fits the model of src/search/wdl.h to the
counts by maximum likelihood and prints its constants and its error.

    scripts/wdl-fit.py [--games N] [--concurrency N] [--tc TC] [--pgn FILE]   play, then fit
    scripts/wdl-fit.py --from-pgn FILE ...                                     fit games played before
    scripts/wdl-fit.py --from-counts FILE                                      refit the kept counts

--counts FILE writes the counts (the default is scripts/data/wdl-counts.csv, the counts the
engine's constants were fitted on), so the fit can be made again without playing. Environment:
VEXA (engine, default build/engine64), FASTCHESS (default /work/shared/tools/fastchess or
fastchess on PATH). Pure Python: no packages beyond the standard library.
"""

import argparse
import collections
import csv
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
DEFAULT_COUNTS = os.path.join(HERE, "data", "wdl-counts.csv")
OPENINGS = os.path.join(HERE, "data", "openings-8ply.epd")

# Scores beyond this are counted at it: the model is flat there.
SCORE_LIMIT = 2000
# Scores are counted to the nearest multiple of this (the counts file stays small).
SCORE_STEP = 10
PIECE_VALUES = {"p": 1, "n": 3, "b": 3, "r": 5, "q": 9, "k": 0}


def fastchess_path():
    found = os.environ.get("FASTCHESS") or shutil.which("fastchess")
    if not found and os.access("/work/shared/tools/fastchess", os.X_OK):
        found = "/work/shared/tools/fastchess"
    if not found:
        sys.exit("wdl-fit: fastchess not found (set FASTCHESS or put it on PATH)")
    return found


def play(games, concurrency, tc, pgn):
    """Plays the games into pgn (moves in UCI notation, each with its score comment)."""
    engine = os.path.abspath(os.environ.get("VEXA", os.path.join(ROOT, "build", "engine64")))
    if not os.access(engine, os.X_OK):
        sys.exit(f"wdl-fit: no engine at {engine} (build first)")
    command = [fastchess_path(),
               "-engine", f"cmd={engine}", "name=vexa-a",
               "-engine", f"cmd={engine}", "name=vexa-b",
               "-each", f"tc={tc}", "option.OwnBook=false", "option.Hash=16", "option.Move Overhead=10",
               "-openings", f"file={OPENINGS}", "format=epd", "order=random",
               "-rounds", str(games // 2), "-games", "2", "-repeat", "-concurrency", str(concurrency),
               "-ratinginterval", "0", "-pgnout", f"file={os.path.abspath(pgn)}", "notation=uci"]
    # fastchess keeps its state where it runs and an engine would find a book there: an empty folder.
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "log"), "w") as log:
            done = subprocess.run(command, cwd=work, stdout=log, stderr=subprocess.STDOUT)
        if done.returncode != 0:
            sys.stderr.write(open(os.path.join(work, "log")).read()[-2000:])
            sys.exit(f"wdl-fit: fastchess ended with status {done.returncode}")


def board_from_fen(fen):
    squares = {}
    for rank_index, rank in enumerate(fen.split()[0].split("/")):
        file = 0
        for c in rank:
            if c.isdigit():
                file += int(c)
            else:
                squares[(file, 7 - rank_index)] = c
                file += 1
    return squares, fen.split()[1] == "w"


def square(text):
    return ord(text[0]) - ord("a"), int(text[1]) - 1


def board_play(squares, move):
    """Plays a UCI move on a placement-only board (castling moves the rook, en passant takes)."""
    source, target = square(move[:2]), square(move[2:4])
    piece = squares.pop(source)
    if piece in "pP" and source[0] != target[0] and target not in squares:
        squares.pop((target[0], source[1]), None)
    if piece in "kK" and abs(target[0] - source[0]) == 2:
        rook_from = (7 if target[0] > source[0] else 0, source[1])
        squares[((source[0] + target[0]) // 2, source[1])] = squares.pop(rook_from)
    if len(move) > 4:
        piece = move[4].upper() if piece.isupper() else move[4].lower()
    squares[target] = piece


def material(squares):
    return sum(PIECE_VALUES[p.lower()] for p in squares.values())


MOVE_TOKEN = re.compile(r"\{([^}]*)\}|\b([a-h][1-8][a-h][1-8][qrbn]?)\b")
SCORE = re.compile(r"^([+-]?)(M?)(\d+(?:\.\d+)?)/")


def moves_and_comments(body):
    """Every move of a game's move text with the comment that follows it ("" for none)."""
    pending = None
    for token in MOVE_TOKEN.finditer(body):
        comment, move = token.groups()
        if move:
            if pending:
                yield pending, ""
            pending = move
        elif pending:
            yield pending, comment
            pending = None
    if pending:
        yield pending, ""


def read_games(pgn):
    """Every scored position of the finished games: (score in centipawns for the side to move,
    material, result for the side to move: 1, 0 or -1). Mate scores and moves without a score are
    left out, and so are games lost on time (their result is the clock's, not the position's)."""
    for game in split_games(pgn):
        fen = re.search(r'\[FEN "([^"]*)"\]', game)
        result = re.search(r'\[Result "([^"]*)"\]', game)
        if not fen or not result or result.group(1) not in ("1-0", "0-1", "1/2-1/2"):
            continue
        termination = re.search(r'\[Termination "([^"]*)"\]', game)
        if termination and termination.group(1) != "normal":
            continue
        white_result = {"1-0": 1, "0-1": -1, "1/2-1/2": 0}[result.group(1)]
        squares, white = board_from_fen(fen.group(1))
        body = game[game.rfind("]") + 1:]
        for move, comment in moves_and_comments(body):
            score = SCORE.match(comment.strip())
            if score and not score.group(2):
                cp = round(float(score.group(3)) * 100) * (1 if score.group(1) == "+" else -1)
                yield (max(-SCORE_LIMIT, min(SCORE_LIMIT, cp)), material(squares),
                       white_result if white else -white_result)
            board_play(squares, move)
            white = not white


def split_games(pgn):
    return [game for game in re.split(r"\n(?=\[Event )", open(pgn).read()) if game.strip()]


def count_games(pgn):
    """The games used (finished, not on time) and the counts of their results per (score, material)."""
    counts = collections.defaultdict(lambda: [0, 0, 0])
    games = sum(1 for game in split_games(pgn) if re.search(r'\[Result "(1-0|0-1|1/2-1/2)"\]', game)
                and not re.search(r'\[Termination "(?!normal")', game))
    for score, mat, result in read_games(pgn):
        counts[(SCORE_STEP * round(score / SCORE_STEP), mat)][1 - result] += 1  # wins, draws, losses
    return games, counts


def write_counts(path, games, counts):
    with open(path, "w", newline="") as out:
        out.write(f"# games {games}\n")
        writer = csv.writer(out)
        writer.writerow(["score", "material", "wins", "draws", "losses"])
        for (score, mat), (w, d, l) in sorted(counts.items()):
            writer.writerow([score, mat, w, d, l])


def read_counts(path):
    games = 0
    counts = {}
    with open(path) as source:
        lines = []
        for line in source:
            if line.startswith("# games "):
                games = int(line.split()[2])
            elif not line.startswith("#"):
                lines.append(line)
    for row in csv.DictReader(lines):
        counts[(int(row["score"]), int(row["material"]))] = [int(row["wins"]), int(row["draws"]),
                                                             int(row["losses"])]
    return games, counts


# The model (src/search/wdl.h): for a score x (centipawns, side to move) and a material count m,
#   win = 1 / (1 + exp(-(x - a) / b)),  loss = 1 / (1 + exp(-(-x - a) / b)),  draw = 1 - win - loss,
# with a (the margin of a draw) and b (the spread) polynomials in t = (clamp(m) - 40) / 40.
MATERIAL_LOW, MATERIAL_HIGH = 8, 78


def material_t(m):
    return (min(MATERIAL_HIGH, max(MATERIAL_LOW, m)) - 40) / 40


def sigmoid(z):
    if z < -60:
        return math.exp(-60)
    return 1 / (1 + math.exp(-z))


def predict(params, degree, x, m):
    t = material_t(m)
    powers = [t ** i for i in range(degree + 1)]
    a = sum(c * p for c, p in zip(params[:degree + 1], powers))
    b = sum(c * p for c, p in zip(params[degree + 1:], powers))
    a, b = max(0.0, a), max(1.0, b)
    win, loss = sigmoid((x - a) / b), sigmoid((-x - a) / b)
    return win, max(1e-12, 1 - win - loss), loss


class Cells:
    """The counts as parallel lists, cells with the same score and material t merged."""

    def __init__(self, counts):
        merged = collections.defaultdict(lambda: [0, 0, 0])
        for (score, mat), wdl in counts.items():
            cell = merged[(score, material_t(mat))]
            for i in range(3):
                cell[i] += wdl[i]
        self.items = [(x, t, w, d, l) for (x, t), (w, d, l) in merged.items()]
        self.total = sum(w + d + l for _, _, w, d, l in self.items)


def log_likelihood(params, degree, cells, gradient=False):
    """The mean log-likelihood per position, and with gradient its gradient in params."""
    total = 0.0
    grad = [0.0] * len(params)
    for x, t, w, d, l in cells.items:
        powers = [t ** i for i in range(degree + 1)]
        a = sum(c * p for c, p in zip(params[:degree + 1], powers))
        b = sum(c * p for c, p in zip(params[degree + 1:], powers))
        a, b = max(0.0, a), max(1.0, b)
        zw, zl = (x - a) / b, (-x - a) / b
        pw, pl = sigmoid(zw), sigmoid(zl)
        pd = max(1e-12, 1 - pw - pl)
        total += w * math.log(max(pw, 1e-300)) + l * math.log(max(pl, 1e-300)) + d * math.log(pd)
        if gradient:
            sw, sl = pw * (1 - pw), pl * (1 - pl)
            da = -(w * (1 - pw) + l * (1 - pl) - d * (sw + sl) / pd) / b
            db = -(w * (1 - pw) * zw + l * (1 - pl) * zl - d * (sw * zw + sl * zl) / pd) / b
            for i, p in enumerate(powers):
                grad[i] += da * p
                grad[degree + 1 + i] += db * p
    n = cells.total
    return total / n, [g / n for g in grad]


def solve(matrix, vector):
    """Gaussian elimination with partial pivoting."""
    size = len(vector)
    rows = [row[:] + [value] for row, value in zip(matrix, vector)]
    for col in range(size):
        pivot = max(range(col, size), key=lambda r: abs(rows[r][col]))
        rows[col], rows[pivot] = rows[pivot], rows[col]
        if abs(rows[col][col]) < 1e-18:
            raise ZeroDivisionError
        for r in range(size):
            if r != col:
                factor = rows[r][col] / rows[col][col]
                rows[r] = [v - factor * p for v, p in zip(rows[r], rows[col])]
    return [rows[i][size] / rows[i][i] for i in range(size)]


def fit(cells, degree):
    """Maximum likelihood by damped Newton steps (the Hessian from differences of the gradient)."""
    params = [150.0] + [0.0] * degree + [120.0] + [0.0] * degree
    value, grad = log_likelihood(params, degree, cells, True)
    damping = 1e-6
    for _ in range(60):
        h = 1e-3
        hessian = []
        for i in range(len(params)):
            shifted = params[:]
            shifted[i] += h
            hessian.append([(g2 - g1) / h for g2, g1 in zip(log_likelihood(shifted, degree, cells, True)[1], grad)])
        hessian = [[(hessian[i][j] + hessian[j][i]) / 2 for j in range(len(params))] for i in range(len(params))]
        while True:
            try:
                step = solve([[-hessian[i][j] + (damping if i == j else 0) for j in range(len(params))]
                              for i in range(len(params))], grad)
            except ZeroDivisionError:
                damping *= 10
                continue
            trial = [p + s for p, s in zip(params, step)]
            trial_value, trial_grad = log_likelihood(trial, degree, cells, True)
            if trial_value >= value:
                break
            damping = damping * 10 if damping > 0 else 1e-6
            if damping > 1e6:
                return params, value
        improvement = trial_value - value
        params, value, grad = trial, trial_value, trial_grad
        damping = max(1e-9, damping / 10)
        if improvement < 1e-10:
            break
    return params, value


def bucket_errors(counts, params, degree, key):
    """Per bucket of key(score, material): positions, observed and mean predicted W/D/L per mille."""
    buckets = collections.defaultdict(lambda: [0, [0, 0, 0], [0.0, 0.0, 0.0]])
    for (score, mat), wdl in counts.items():
        k = key(score, mat)
        if k is None:
            continue
        n = sum(wdl)
        bucket = buckets[k]
        bucket[0] += n
        prediction = predict(params, degree, score, mat)
        for i in range(3):
            bucket[1][i] += wdl[i]
            bucket[2][i] += prediction[i] * n
    table = []
    for k in sorted(buckets):
        n, observed, predicted = buckets[k]
        table.append((k, n, [1000 * o / n for o in observed], [1000 * p / n for p in predicted]))
    return table


def calibration(table):
    """The position-weighted mean and the largest absolute W/D/L error per mille over the buckets."""
    total = sum(n for _, n, _, _ in table)
    errors = [(n, max(abs(o - p) for o, p in zip(obs, pred))) for _, n, obs, pred in table]
    return sum(n * e for n, e in errors) / total, max(e for _, e in errors)


def fit_and_report(games, counts):
    positions = sum(sum(wdl) for wdl in counts.values())
    totals = [sum(wdl[i] for wdl in counts.values()) for i in range(3)]
    print(f"{games} games, {positions} scored positions (mate scores left out): "
          f"wins {totals[0]}, draws {totals[1]}, losses {totals[2]} for the side to move")
    base = sum(n * math.log(n / positions) for n in totals if n) / positions
    print(f"cross-entropy per position: {-base:.4f} nats knowing nothing (the overall frequencies)")
    cells = Cells(counts)
    fits = {}
    for degree in (0, 1, 2, 3):
        params, value = fit(cells, degree)
        fits[degree] = params
        print(f"  score and material, a and b of degree {degree}: {-value:.4f} nats "
              f"(a = {', '.join(f'{c:.2f}' for c in params[:degree + 1])}; "
              f"b = {', '.join(f'{c:.2f}' for c in params[degree + 1:])})")
    degree = 2
    params = fits[degree]
    by_score = bucket_errors(counts, params, degree,
                             lambda x, m: (x // 25) * 25 if -600 <= x < 600 else None)
    mean, largest = calibration(by_score)
    print(f"model of degree {degree}: per 25-cp bucket of scores from -600 to 600, |observed - predicted| "
          f"per mille: mean {mean:.1f} (weighted by positions), largest {largest:.1f}")
    by_both = bucket_errors(counts, params, degree,
                            lambda x, m: (m // 16, (x // 100) * 100) if -400 <= x < 400 else None)
    kept = [row for row in by_both if row[1] >= 200]
    mean, largest = calibration(kept)
    print(f"  per material band (16 points) and 100-cp bucket from -400 to 400 (buckets of 200 positions "
          f"or more): mean {mean:.1f}, largest {largest:.1f}")
    print("  score   positions   observed W/D/L   predicted W/D/L (per mille, all materials)")
    for k, n, obs, pred in by_score:
        if k % 100 == 0:
            print(f"  {k:+5d} {n:10d}   {obs[0]:4.0f} {obs[1]:4.0f} {obs[2]:4.0f}      "
                  f"{pred[0]:4.0f} {pred[1]:4.0f} {pred[2]:4.0f}")
    print("The constants for src/search/wdl.cpp:")
    print(f"  WDL_MARGIN = {{{', '.join(f'{c:.3f}' for c in params[:degree + 1])}}};")
    print(f"  WDL_SPREAD = {{{', '.join(f'{c:.3f}' for c in params[degree + 1:])}}};")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--games", type=int, default=3600)
    parser.add_argument("--concurrency", type=int, default=min(6, max(1, (os.cpu_count() or 2) - 1)))
    parser.add_argument("--tc", default="1+0.01")
    parser.add_argument("--pgn", help="keep the games played in FILE")
    parser.add_argument("--from-pgn", help="fit the games in FILE instead of playing")
    parser.add_argument("--from-counts", help="fit the counts in FILE instead of playing")
    parser.add_argument("--counts", default=DEFAULT_COUNTS, help="write the counts to FILE")
    parser.add_argument("--play-only", action="store_true", help="play and keep the games, no fit")
    args = parser.parse_args()

    if args.from_counts:
        games, counts = read_counts(args.from_counts)
    else:
        pgn = args.from_pgn
        if pgn is None:
            if args.games < 2 or args.games % 2:
                sys.exit("wdl-fit: --games takes an even number above 0")
            keep = tempfile.TemporaryDirectory()
            pgn = args.pgn or os.path.join(keep.name, "games.pgn")
            if os.path.exists(pgn):
                os.remove(pgn)
            play(args.games, args.concurrency, args.tc, pgn)
            if args.play_only:
                return
        games, counts = count_games(pgn)
        write_counts(args.counts, games, counts)
    fit_and_report(games, counts)


if __name__ == "__main__":
    main()
