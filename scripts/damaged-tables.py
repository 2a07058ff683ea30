"""How the engine survives damaged endgame tables: each trial copies a folder of tables, flips 1 to
64 random bits of one file, loads the copy and searches three random positions of that file's
material; the summary counts the trials whose engine ended abnormally and those that refused a file.

    python3 scripts/damaged-tables.py ENGINE TABLE_FOLDER TRIALS [PARALLEL]

for example `python3 scripts/damaged-tables.py build/engine64 tests/data/syzygy4 450 8`. Trial i
uses seed i, so a run repeats."""
import concurrent.futures as cf
import os
import random
import shutil
import subprocess
import sys
import tempfile

ENGINE, TABLES, TRIALS = sys.argv[1], sys.argv[2], int(sys.argv[3])
KINDS = "PNBRQK"
def attacks(kind, white, f, t, occ):
    df, dr = t % 8 - f % 8, t // 8 - f // 8
    if kind == 'P': return abs(df) == 1 and dr == (1 if white else -1)
    if kind == 'N': return abs(df * dr) == 2
    if kind == 'K': return max(abs(df), abs(dr)) == 1
    diag, straight = abs(df) == abs(dr), df == 0 or dr == 0
    if not ((kind in 'BQ' and diag) or (kind in 'RQ' and straight)) or (df == 0 and dr == 0): return False
    sf, sr = (df > 0) - (df < 0), (dr > 0) - (dr < 0)
    s = f + sf + 8 * sr
    while s != t:
        if s in occ: return False
        s += sf + 8 * sr
    return True
def position(stem, rng):
    w, b = stem.split('v')
    while True:
        men, occ = [], {}
        for side, letters in ((True, w), (False, b)):
            for c in letters:
                while True:
                    sq = rng.randrange(64)
                    if sq in occ or (c == 'P' and not 8 <= sq < 56): continue
                    break
                occ[sq] = (c, side); men.append((c, side, sq))
        white_to_move = rng.random() < 0.5
        kings = {side: sq for c, side, sq in men if c == 'K'}
        # the side not to move is not in check; kings apart
        other = not white_to_move
        if any(attacks(c, side, sq, kings[other], occ) for c, side, sq in men if side != other): continue
        rows = []
        for r in range(7, -1, -1):
            row, e = "", 0
            for f in range(8):
                p = occ.get(8 * r + f)
                if p is None: e += 1; continue
                if e: row += str(e); e = 0
                row += p[0] if p[1] else p[0].lower()
            rows.append(row + (str(e) if e else ""))
        return "/".join(rows) + (" w" if white_to_move else " b") + " - - 0 1"
def trial(i):
    rng = random.Random(i)
    d = tempfile.mkdtemp()
    try:
        for n in os.listdir(TABLES): shutil.copy(os.path.join(TABLES, n), d); os.chmod(os.path.join(d, n), 0o644)
        name = rng.choice(sorted(os.listdir(d)))
        path = os.path.join(d, name)
        data = bytearray(open(path, 'rb').read())
        for _ in range(rng.randint(1, 64)):
            k = rng.randrange(len(data) * 8); data[k // 8] ^= 1 << (k % 8)
        open(path, 'wb').write(data)
        stem = name.split('.')[0]
        cmds = ["setoption name OwnBook value false", f"setoption name SyzygyPath value {d}", "isready"]
        for _ in range(3):
            cmds += [f"position fen {position(stem, rng)}", "go depth 6"]
        cmds += ["isready", "quit"]
        try:
            p = subprocess.run([ENGINE], input="\n".join(cmds) + "\n", capture_output=True, text=True, timeout=60)
            rc, refused = p.returncode, "refused" in p.stdout
        except subprocess.TimeoutExpired:
            rc, refused = "timeout", None
        return name, rc, refused
    finally:
        shutil.rmtree(d)
with cf.ThreadPoolExecutor(int(sys.argv[4]) if len(sys.argv) > 4 else 8) as ex:
    results = list(ex.map(trial, range(TRIALS)))
crashed = [r for r in results if r[1] != 0]
print(f"{len(results)} trials: {len(crashed)} ended abnormally, {sum(1 for r in results if r[2])} refused at load")
for r in crashed[:20]: print("  ", r)
