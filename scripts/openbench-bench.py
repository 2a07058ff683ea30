#!/usr/bin/env python3
"""The bench as a distributed tester's worker runs it before it plays: one `PROGRAM bench` run at once
for each of the worker's threads (--benches N; by default the processors this process may use, as
for a worker given them all; `taskset -c 0,1` gives two), each given up after 60 seconds; the node
count and the speed read from each run's output with the worker's patterns, last line first; every
run's node count must be the same. Prints each run, the slowest run's time, the node count and the
mean speed, which is what the worker compares with the engine entry's "nps". A measurement, not a
test: the times depend on the machine and its load.

    scripts/openbench-bench.py [--benches N] [--timeout SECONDS] [--depth N] [PROGRAM]

PROGRAM defaults to build/engine64. Exit status 0 when every run ended in time and all agree, 1
otherwise.
"""

import argparse
import os
import re
import subprocess
import sys
import time

NODES_PATTERN = re.compile(r"(\d+\s+nodes)|(nodes\s+\d+)")
NPS_PATTERN = re.compile(r"(\d+\s+nps)|(nps\s+\d+)")


def parse_bench(output):
    """(nodes, nps) as the worker reads them: for each pattern, the number of its first match in
    the last line that has one; None where no line matches."""
    nodes = nps = None
    for line in reversed(output.splitlines()):
        if nodes is None and (match := NODES_PATTERN.search(line)):
            nodes = int(re.search(r"\d+", match.group(0)).group(0))
        if nps is None and (match := NPS_PATTERN.search(line)):
            nps = int(re.search(r"\d+", match.group(0)).group(0))
    return nodes, nps


def main():
    here = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("program", nargs="?", default=os.path.join(here, "build", "engine64"))
    parser.add_argument("--benches", type=int, default=len(os.sched_getaffinity(0)),
                        help="runs at once, the worker's threads (default: the processors this process may use)")
    parser.add_argument("--timeout", type=float, default=60.0, help="seconds before a run is given up")
    parser.add_argument("--depth", help="bench depth (default: the program's own)")
    args = parser.parse_args()
    if args.benches < 1:
        parser.error("--benches takes a number above 0")
    command = [os.path.abspath(args.program), "bench"] + ([args.depth] if args.depth else [])

    start = time.monotonic()
    runs = [subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL,
                             text=True, cwd=os.path.dirname(command[0])) for _ in range(args.benches)]
    results = []
    for run in runs:
        try:
            output, _ = run.communicate(timeout=max(0.0, args.timeout - (time.monotonic() - start)))
        except subprocess.TimeoutExpired:
            run.kill()
            run.communicate()
            results.append((None, None, None))
            continue
        results.append((time.monotonic() - start, *parse_bench(output)))

    ok = True
    for i, (seconds, nodes, nps) in enumerate(results, 1):
        if seconds is None:
            print(f"run {i}: not done after {args.timeout:.0f} s")
            ok = False
        else:
            print(f"run {i}: {seconds:.1f} s, nodes {nodes}, nps {nps}")
            ok = ok and nodes is not None and nps is not None
    counts = {nodes for _, nodes, _ in results}
    if len(counts) != 1:
        print(f"the runs disagree on the node count: {sorted(counts, key=str)}")
        ok = False
    done = [r for r in results if r[0] is not None and r[2] is not None]
    if done:
        print(f"{args.benches} benches at once: slowest {max(r[0] for r in done):.1f} s, "
              f"nodes {done[0][1]}, mean nps {sum(r[2] for r in done) // len(done)}")
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
