#!/usr/bin/env bash
# Paired speed comparison of two builds on one machine: prints every pair, the median speed of each
# side and the median of the per-pair ratios (new / old), then each side's fastest run and their ratio.
#   scripts/paired-bench.sh [--core N] OLD_BUILD_DIR NEW_BUILD_DIR [PAIRS] [DEPTH]
# By default the two benches of a pair run in turn. With --core N they run at the same time, both
# pinned to processor N: they share it equally, and whatever else runs on the machine slows both
# alike, so the ratio stays steady on a busy machine (each side then shows about half its speed).
# The node totals must agree (the same tree); only the speed may differ.
set -euo pipefail
usage="usage: paired-bench.sh [--core N] OLD_BUILD_DIR NEW_BUILD_DIR [PAIRS] [DEPTH]"
core=""
if [ "${1:-}" = "--core" ]; then
  core=${2:?$usage}
  shift 2
fi
old=${1:?$usage}
new=${2:?$usage}
pairs=${3:-6}
depth=${4:-9}
positions="$(cd "$(dirname "$0")/.." && pwd)/bench/positions.txt"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# The node total and the speed of a bench's output: the words after "nodes" and "nps" in its closing
# lines, which the later ones overwrite (three lines "nodes N", "time MS", "nps N"; older builds
# print one line "nodes N time MS nps N").
totals() { tail -3 | awk '{for (i = 1; i < NF; i++) {if ($i == "nodes") n = $(i + 1); if ($i == "nps") s = $(i + 1)}} END {print n, s}'; }
bench() { "$1/vexa-bench" --file "$positions" --depth "$depth" | totals >"$2"; }
old_nps=() new_nps=() ratios=()
for ((i = 1; i <= pairs; i++)); do
  if [ -n "$core" ]; then
    taskset -c "$core" "$old/vexa-bench" --file "$positions" --depth "$depth" | totals >"$scratch/old" &
    taskset -c "$core" "$new/vexa-bench" --file "$positions" --depth "$depth" | totals >"$scratch/new" &
    wait
  else
    bench "$old" "$scratch/old"
    bench "$new" "$scratch/new"
  fi
  read -r old_nodes o <"$scratch/old"
  read -r new_nodes n <"$scratch/new"
  if [ "$old_nodes" != "$new_nodes" ]; then
    echo "the builds search different trees: $old_nodes against $new_nodes nodes" >&2
    exit 1
  fi
  ratio=$(awk -v n="$n" -v o="$o" 'BEGIN {printf "%.3f", n / o}')
  echo "pair $i: old $o nps, new $n nps, ratio $ratio"
  old_nps+=("$o") new_nps+=("$n") ratios+=("$ratio")
done
median() { printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
echo "median: old $(printf '%.0f' "$(median "${old_nps[@]}")") nps, new $(printf '%.0f' "$(median "${new_nps[@]}")") nps, ratio $(median "${ratios[@]}")"
# Other work on the machine only ever slows a run down, so each side's fastest run is the figure
# least disturbed by it.
best() { printf '%s\n' "$@" | sort -g | tail -1; }
best_old=$(best "${old_nps[@]}") best_new=$(best "${new_nps[@]}")
echo "best: old $best_old nps, new $best_new nps, ratio $(awk -v n="$best_new" -v o="$best_old" 'BEGIN {printf "%.3f", n / o}')"
