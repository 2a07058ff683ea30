#!/usr/bin/env bash
# Measures how long `vexa-book make` takes on random legal games (40 to 80 plies, random results)
# that it first generates into a temporary file.
#   tools/bench-book.sh [BUILD_DIR] [GAMES]     defaults: build, 100000
set -euo pipefail
build=${1:-build}
games=${2:-100000}
tool="$build/vexa-book"
if [ ! -x "$tool" ]; then
    echo "bench-book: $tool is not built" >&2
    exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$tool" generate "$games" -o "$work/games.pgn" --seed 1
bytes=$(wc -c <"$work/games.pgn")

start=$(date +%s%N)
if [ -x /usr/bin/time ]; then
    /usr/bin/time -f "%M" -o "$work/rss" "$tool" make "$work/games.pgn" -o "$work/book.bin" 2>"$work/log"
else
    "$tool" make "$work/games.pgn" -o "$work/book.bin" 2>"$work/log"
fi
end=$(date +%s%N)

tail -n 1 "$work/log"
awk -v ns=$((end - start)) -v games="$games" -v bytes="$bytes" -v rss="$(cat "$work/rss" 2>/dev/null || echo 0)" 'BEGIN {
    s = ns / 1e9
    printf "bench-book: make of %d games (%.1f MB of PGN) in %.2f s: %.0f games/s", games, bytes / 1048576, s, games / s
    if (rss > 0) printf ", peak memory %.0f MB", rss / 1024
    printf "\n"
}'
