#!/bin/sh
# Calibrates the limited strength (UCI_LimitStrength, UCI_Elo) on Stockfish's UCI_Elo scale: at
# 10 s + 0.1 s, one thread and 64 MB each, Vexa at level X plays Stockfish at level X, then each
# level plays the level 300 points below it; prints the table of scores with their game counts.
# A benchmark, not a test. Installs stockfish (Debian package) when run as root and it is missing.
#
#   scripts/calibrate-strength.sh [GAMES] [LEVEL ...]
#
# GAMES per match (even; default 100), levels default 1400 1700 2000 2150 (the top). Environment:
# VEXA (engine, default build/engine64), FASTCHESS (default /work/shared/tools/fastchess),
# CONCURRENCY (games at once, default 6), TC (default 10+0.1), LADDER_GAMES (per level-against-
# level match, default GAMES; 0 skips them), STOCKFISH_GAMES (per match against Stockfish,
# default GAMES; 0 skips them), WORKDIR (default a fresh temporary directory).
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
games=${1:-100}
[ $# -gt 0 ] && shift
levels=${*:-1400 1700 2000 2150}
vexa=${VEXA:-$here/build/engine64}
fastchess=${FASTCHESS:-/work/shared/tools/fastchess}
concurrency=${CONCURRENCY:-6}
tc=${TC:-10+0.1}
ladder_games=${LADDER_GAMES:-$games}
stockfish_games=${STOCKFISH_GAMES:-$games}
openings=$here/scripts/data/openings-8ply.epd

stockfish=$(command -v stockfish || true)
[ -z "$stockfish" ] && [ -x /usr/games/stockfish ] && stockfish=/usr/games/stockfish
if [ -z "$stockfish" ]; then
    if [ "$(id -u)" = 0 ]; then
        DEBIAN_FRONTEND=noninteractive apt-get install -y stockfish >/dev/null
        stockfish=/usr/games/stockfish
    else
        echo "stockfish is missing (apt-get install stockfish as root)" >&2
        exit 1
    fi
fi
[ -x "$vexa" ] || { echo "no engine at $vexa (build first)" >&2; exit 1; }

# An empty working directory: no opening book is found there.
work=${WORKDIR:-$(mktemp -d)}
mkdir -p "$work"
cd "$work"

vexa_engine() { # name level
    echo "-engine name=$1 cmd=$vexa option.OwnBook=false option.Hash=64" \
        "option.UCI_LimitStrength=true option.UCI_Elo=$2"
}

# Plays one match; prints "wins losses draws" of the first engine.
play() { # label games engine-args...
    label=$1
    count=$2
    shift 2
    eval "$fastchess $* -each tc=$tc -openings file=$openings format=epd order=random \
        -rounds $((count / 2)) -games 2 -repeat -concurrency $concurrency -ratinginterval 0 \
        -pgnout file=$label.pgn" >"$label.log" 2>&1
    python3 - "$label.pgn" <<'PY'
import re, sys
first = None
w = l = d = 0
text = open(sys.argv[1]).read()
for game in re.findall(r'\[White "([^"]*)"\]\s*\[Black "([^"]*)"\].*?\[Result "([^"]*)"\]', text, re.S):
    white, black, result = game
    if first is None:
        first = white if white.startswith("vexa") else black
    if result == "1/2-1/2":
        d += 1
    elif (result == "1-0") == (white == first):
        w += 1
    elif result in ("1-0", "0-1"):
        l += 1
print(w, l, d)
PY
}

row() { # label wins losses draws
    python3 - "$@" <<'PY'
import math, sys
label, w, l, d = sys.argv[1], *map(int, sys.argv[2:])
n = w + l + d
if n == 0:
    print(f"{label:<34} no games"); sys.exit()
s = (w + d / 2) / n
dev = math.sqrt(max((w * (1 - s) ** 2 + l * s ** 2 + d * (0.5 - s) ** 2) / n, 1e-9) / n)
print(f"{label:<34} {n:>5} {w:>4} {l:>4} {d:>4} {100 * s:6.1f} % +- {196 * dev:4.1f}")
PY
}

echo "match (first named scores)          games wins loss draw score (95 %)"
for x in $levels; do
    [ "$stockfish_games" = 0 ] && break
    set -- $(play "vexa$x-sf$x" "$stockfish_games" "$(vexa_engine vexa$x "$x")" \
        "-engine name=sf$x cmd=$stockfish option.Threads=1 option.Hash=64 option.UCI_LimitStrength=true option.UCI_Elo=$x")
    row "Vexa $x vs Stockfish $x" "$@"
done
if [ "$ladder_games" != 0 ]; then
    previous=
    for x in $levels; do
        if [ -n "$previous" ]; then
            set -- $(play "vexa$x-vexa$previous" "$ladder_games" "$(vexa_engine vexa$x "$x")" "$(vexa_engine vexb$previous "$previous")")
            row "Vexa $x vs Vexa $previous" "$@"
        fi
        previous=$x
    done
fi
echo "(games and logs in $work)"
