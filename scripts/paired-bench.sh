#!/usr/bin/env bash
# Paired speed comparison of two builds on one machine: runs the bench of each build in turn, so that
# both meet the same load, and prints every pair and the median of each side.
#   scripts/paired-bench.sh OLD_BUILD_DIR NEW_BUILD_DIR [PAIRS] [DEPTH]
# The node totals must agree (the same tree); only the speed may differ.
set -euo pipefail
old=${1:?usage: paired-bench.sh OLD_BUILD_DIR NEW_BUILD_DIR [PAIRS] [DEPTH]}
new=${2:?usage: paired-bench.sh OLD_BUILD_DIR NEW_BUILD_DIR [PAIRS] [DEPTH]}
pairs=${3:-6}
depth=${4:-9}
positions="$(cd "$(dirname "$0")/.." && pwd)/bench/positions.txt"
run() { "$1/vexa-bench" --file "$positions" --depth "$depth" | tail -1; }
old_nps=() new_nps=()
for ((i = 1; i <= pairs; i++)); do
  read -r _ old_nodes _ _ _ o <<<"$(run "$old")"
  read -r _ new_nodes _ _ _ n <<<"$(run "$new")"
  if [ "$old_nodes" != "$new_nodes" ]; then
    echo "the builds search different trees: $old_nodes against $new_nodes nodes" >&2
    exit 1
  fi
  echo "pair $i: old $o nps, new $n nps"
  old_nps+=("$o") new_nps+=("$n")
done
median() { printf '%s\n' "$@" | sort -n | awk '{v[NR] = $1} END {printf "%d", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
echo "median: old $(median "${old_nps[@]}") nps, new $(median "${new_nps[@]}") nps"
