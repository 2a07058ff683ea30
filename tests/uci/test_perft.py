#!/usr/bin/env python3
"""Move-path counts of every position in perft.txt through build/vexa-perft and
build/vexa-perft-32, the --divide listing, and the tool's errors."""
import argparse
import os
import subprocess
import sys

# Counts above this are left out, so that each run takes a few seconds at most.
MAX_LEAVES = 200_000_000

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
            fen, name, counts = [part.strip() for part in line.split(";")]
            words = counts.split()
            depths = [(int(words[i][1:]), int(words[i + 1])) for i in range(0, len(words), 2)]
            positions.append((fen, name, depths))
    return positions


def check_counts(tool, positions):
    for fen, name, depths in positions:
        for depth, count in depths:
            if count > MAX_LEAVES:
                continue
            result = run(tool, str(depth), *fen.split())
            check(result.returncode == 0 and result.stdout == f"{count}\n",
                  f"{os.path.basename(tool)} {name} depth {depth}: expected {count}, got {result.stdout.strip()!r}"
                  f" {result.stderr.strip()!r}")


def check_divide(tool, positions):
    result = run(tool, "--divide", "2", "startpos")
    start_order = ("b1a3 b1c3 g1f3 g1h3 a2a3 a2a4 b2b3 b2b4 c2c3 c2c4 d2d3 d2d4 e2e3 e2e4 f2f3 f2f4 "
                   "g2g3 g2g4 h2h3 h2h4").split()
    expected = "".join(f"{m} 20\n" for m in start_order) + "total 400\n"
    check(result.returncode == 0 and result.stdout == expected, f"divide of the start position: {result.stdout!r}")
    for fen, name, depths in positions[1:4]:
        depth, count = depths[2]
        result = run(tool, "--divide", str(depth), fen)
        lines = result.stdout.splitlines()
        moves = [line.split() for line in lines[:-1]]
        check(lines[-1] == f"total {count}", f"divide total of {name}: {lines[-1]!r}")
        check(sum(int(n) for _, n in moves) == count, f"divide lines of {name} add up")
        check(len(moves) == depths[0][1], f"divide of {name} lists every legal move")


def check_errors(tool):
    """Refused positions name the refused text (status 1); a bad command line is a usage error
    (status 2, the usage on standard error)."""
    refused = [
        (["1", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX", "w", "KQkq", "-", "0", "1"],
         'bad FEN "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w KQkq - 0 1"'),
        (["1", "4k3/8/8/8/8/8/8/4K2k w - - 0 1"], 'bad FEN "4k3/8/8/8/8/8/8/4K2k w - - 0 1"'),
        (["1", "startpos", "moves", "e2e4", "e2e4"], 'illegal move "e2e4" (move 2 of the list)'),
    ]
    for args, message in refused:
        result = run(tool, *args)
        check(result.returncode == 1 and result.stdout == "" and result.stderr == f"vexa-perft: {message}\n",
              f"refused {args}: {result.returncode} {result.stderr!r}")
    result = run(tool, "0", "startpos")
    check(result.returncode == 0 and result.stdout == "1\n", f"depth 0: {result.stdout!r}")
    for args in ([], ["3"], ["x", "startpos"], ["--divide", "0", "startpos"], ["-1", "startpos"],
                 ["65", "startpos"], ["--speed", "1", "startpos"]):
        result = run(tool, *args)
        check(result.returncode == 2 and result.stdout == "" and "usage: vexa-perft" in result.stderr,
              f"usage error for {args}: {result.returncode}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--data", required=True)
    args = parser.parse_args()
    positions = read_positions(os.path.join(args.data, "perft.txt"))
    tools = [os.path.join(args.build, "vexa-perft"), os.path.join(args.build, "vexa-perft-32")]
    for tool in tools:
        if not os.path.exists(tool):
            check(tool.endswith("-32"), f"{tool} missing")
            print(f"skipped: {tool} not built", flush=True)
            continue
        check_counts(tool, positions)
        check_divide(tool, positions)
        check_errors(tool)
    print(f"perft: {len(failures)} failed", flush=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
