#!/usr/bin/env bash
# A sequential probability ratio test on one machine: NEW plays BASE with fastchess, game pairs from
# balanced openings (each opening with both colours), by default one game at once for each processor
# but one (left to the system and to fastchess), until the test accepts a hypothesis or the games run
# out. Ends with two lines, the
# verdict and NEW's Elo against BASE:
#   Verdict: H1 accepted (NEW is stronger: elo1 5) | H0 accepted (...) | no verdict after N games (LLR ...)
#   Elo: <elo> +/- <margin>, nElo: <nelo> +/- <margin> (<games> games, +<wins> -<losses> =<draws>)
#
#   scripts/sprt.sh [OPTIONS] BASE NEW [-- FASTCHESS_ARGUMENTS...]
#
# BASE and NEW are engine programs, or build folders holding engine64; they may be the same program
# under two option sets. See usage below for the options. Arguments after -- go to fastchess after
# the script's own, so they can override them (a later -sprt replaces the first).
#
# fastchess is not packaged: build it from its source (the fastchess project, MIT licence; `make`
# in its folder gives ./fastchess) and put it on PATH, or name it with FASTCHESS=PATH or --fastchess.
# Exit status: 0 when the match ran (whatever the verdict), 1 when it could not, 2 a usage error.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
processors=$(nproc 2>/dev/null || echo 2)
default_concurrency=$((processors > 1 ? processors - 1 : 1))
# Milliseconds: enough for fastchess on the same machine with every processor busy.
default_overhead=50
usage() {
  cat <<EOF
usage: sprt.sh [OPTIONS] BASE NEW [-- FASTCHESS_ARGUMENTS...]
  BASE, NEW              engine programs, or build folders holding engine64
  --base-option N=V      a UCI option for BASE only (repeatable; N may hold blanks: quote it)
  --new-option N=V       a UCI option for NEW only (repeatable)
  --option N=V           a UCI option for both (repeatable)
  --sprt 'BOUNDS'        the test (default 'elo0=0 elo1=5 alpha=0.05 beta=0.05')
  --tc TC                time control, seconds+increment (default 10+0.1)
  --games N              at most N games, even (default 100000)
  --concurrency N        games at once (default: the processors less one, here $default_concurrency)
  --openings FILE        EPD openings (default scripts/data/openings-8ply.epd)
  --pgn FILE             keep the games in FILE
  --fastchess PATH       the fastchess program (default: \$FASTCHESS, else fastchess on PATH)
  --dry-run              print the fastchess command, one argument a line, and stop

"Move Overhead" is $default_overhead ms on each engine unless its options set it: the engine's own
default (1000 ms) keeps a large share of a short game's clock back.
EOF
}
fail_usage() { echo "sprt.sh: $1" >&2; usage >&2; exit 2; }
need_value() { [ $# -ge 2 ] || fail_usage "$1 needs a value"; }
option_arg() { [[ $1 == ?*=* ]] || fail_usage "an option is NAME=VALUE, not \"$1\""; }
whole_number() { [[ $2 =~ ^[1-9][0-9]{0,8}$ ]] || fail_usage "$1 takes a whole number above 0, not \"$2\""; }

base_options=() new_options=() both_options=() extra=() engines=()
sprt="elo0=0 elo1=5 alpha=0.05 beta=0.05"
tc=10+0.1
games=100000
concurrency=$default_concurrency
openings=$here/scripts/data/openings-8ply.epd
pgn=""
fastchess=${FASTCHESS:-}
dry_run=false
while [ $# -gt 0 ]; do
  case $1 in
    -h | --help) usage; exit 0 ;;
    --base-option) need_value "$@"; option_arg "$2"; base_options+=("option.$2"); shift 2 ;;
    --new-option) need_value "$@"; option_arg "$2"; new_options+=("option.$2"); shift 2 ;;
    --option) need_value "$@"; option_arg "$2"; both_options+=("option.$2"); shift 2 ;;
    --sprt) need_value "$@"; sprt=$2; shift 2 ;;
    --tc) need_value "$@"; tc=$2; shift 2 ;;
    --games) need_value "$@"; whole_number "$1" "$2"; games=$2; shift 2 ;;
    --concurrency) need_value "$@"; whole_number "$1" "$2"; concurrency=$2; shift 2 ;;
    --openings) need_value "$@"; openings=$2; shift 2 ;;
    --pgn) need_value "$@"; pgn=$2; shift 2 ;;
    --fastchess) need_value "$@"; fastchess=$2; shift 2 ;;
    --dry-run) dry_run=true; shift ;;
    --) shift; extra=("$@"); break ;;
    -*) fail_usage "unknown option $1" ;;
    *) engines+=("$1"); shift ;;
  esac
done
[ ${#engines[@]} -eq 2 ] || fail_usage "give two engines, BASE and NEW"
[ $((games % 2)) -eq 0 ] || fail_usage "--games takes an even number (game pairs), not $games"

# An engine program by its path, or a build folder's engine64; absolute, as fastchess runs elsewhere.
engine_path() {
  local path=$1
  [ -d "$path" ] && path=$path/engine64
  [ -f "$path" ] && [ -x "$path" ] || { echo "sprt.sh: no engine program at $1" >&2; exit 1; }
  printf '%s' "$(cd "$(dirname "$path")" && pwd)/$(basename "$path")"
}
base=$(engine_path "${engines[0]}")
new=$(engine_path "${engines[1]}")
[ -f "$openings" ] || { echo "sprt.sh: no openings file $openings" >&2; exit 1; }
openings=$(cd "$(dirname "$openings")" && pwd)/$(basename "$openings")
[ -z "$pgn" ] || pgn=$(cd "$(dirname "$pgn")" && pwd)/$(basename "$pgn")
[ -n "$fastchess" ] || fastchess=$(command -v fastchess || true)

# "option.Move Overhead=<default>" for an engine whose options (given as NAME=VALUE) do not set it;
# the name as setoption matches it, without regard to case.
overhead_default() {
  local option
  for option in "$@"; do
    [[ ${option,,} == "option.move overhead="* ]] && return
  done
  printf '%s\n' "option.Move Overhead=$default_overhead"
}
mapfile -t new_overhead < <(overhead_default "${both_options[@]}" "${new_options[@]}")
mapfile -t base_overhead < <(overhead_default "${both_options[@]}" "${base_options[@]}")

# NEW is the first engine: fastchess reports the first engine's Elo and tests whether it is the
# stronger. The book is off (the openings come from the file); later options win over earlier ones.
command=("${fastchess:-fastchess}"
  -engine cmd="$new" name=new option.OwnBook=false "${new_overhead[@]}" "${both_options[@]}" "${new_options[@]}"
  -engine cmd="$base" name=base option.OwnBook=false "${base_overhead[@]}" "${both_options[@]}"
  "${base_options[@]}"
  -each tc="$tc"
  -openings file="$openings" format=epd order=random
  -rounds $((games / 2)) -games 2 -repeat -concurrency "$concurrency"
  -sprt $sprt)
[ -z "$pgn" ] || command+=(-pgnout file="$pgn")
command+=("${extra[@]}")
if $dry_run; then
  printf '%s\n' "${command[@]}"
  exit 0
fi
if [ -z "$fastchess" ] || ! [ -x "$fastchess" ]; then
  echo "sprt.sh: fastchess not found${fastchess:+ at $fastchess}. It is not packaged: build it from its source" \
    "(the fastchess project, MIT licence; make in its folder gives ./fastchess), then put it on PATH or set" \
    "FASTCHESS=PATH" >&2
  exit 1
fi

# fastchess writes its state (config.json) where it runs, and the engines look for their book there:
# an empty folder of the run's own.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
set +e
(cd "$work" && exec "${command[@]}") 2>&1 | tee "$work/log" | grep --line-buffered -v '^Started game'
status=${PIPESTATUS[0]}
set -e

# The last report of the match: its Elo, games and LLR lines, and the verdict if the test ended.
results=$(awk '/^Results of /{block = ""} {block = block $0 "\n"} END {printf "%s", block}' "$work/log")
elo=$(printf '%s' "$results" | sed -n 's/^Elo: \(.*\)$/\1/p' | tail -1)
counts=$(printf '%s' "$results" | sed -n 's/^Games: \([0-9]*\), Wins: \([0-9]*\), Losses: \([0-9]*\), Draws: \([0-9]*\).*/\1 games, +\2 -\3 =\4/p' | tail -1)
llr=$(printf '%s' "$results" | sed -n 's/^LLR: \([^ ]*\) ([^)]*) (\([^)]*\)).*/\1 within (\2)/p' | tail -1)
accepted=$(grep -o 'H[01] was accepted' "$work/log" | tail -1 || true)
if [ "$status" -ne 0 ] || [ -z "$elo" ] || [ -z "$counts" ]; then
  echo "sprt.sh: fastchess ended with status $status and no result; its last lines:" >&2
  tail -n 20 "$work/log" >&2
  exit 1
fi
case $accepted in
  "H1 was accepted") echo "Verdict: H1 accepted (NEW is stronger than BASE: $sprt)" ;;
  "H0 was accepted") echo "Verdict: H0 accepted (NEW is not stronger than BASE: $sprt)" ;;
  *) echo "Verdict: no verdict after ${counts%% *} games (LLR ${llr:-unknown})" ;;
esac
echo "Elo: $elo ($counts)"
