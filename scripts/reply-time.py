#!/usr/bin/env python3
"""How long the engine takes to answer a move with no time to think: `go wtime 500 btime 500`
(both time budgets 0) on 1 to 16 search threads, as the median and largest reply time over a
number of moves. A benchmark, not a test: the figures depend on the machine and its load.

    scripts/reply-time.py [--engine build/engine64] [--moves 40]
"""

import argparse
import statistics
import subprocess
import time


def reply_times(engine, threads, moves):
    process = subprocess.Popen([engine], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)

    def send(line):
        process.stdin.write(line + "\n")
        process.stdin.flush()

    def read_until(prefix):
        for line in process.stdout:
            if line.startswith(prefix):
                return line

    send("setoption name OwnBook value false")
    send(f"setoption name Number of Threads value {threads}")
    send("isready")
    read_until("readyok")
    played = []
    times = []
    for _ in range(moves):
        send("position startpos" + (" moves " + " ".join(played) if played else ""))
        send("isready")
        read_until("readyok")
        start = time.perf_counter()
        send("go wtime 500 btime 500")
        best = read_until("bestmove").split()[1]
        times.append(1000.0 * (time.perf_counter() - start))
        played.append(best)
        if len(played) >= 20:
            played = []
    send("quit")
    process.wait()
    return times


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--engine", default="build/engine64")
    parser.add_argument("--moves", type=int, default=40)
    args = parser.parse_args()
    print("threads  median ms  max ms")
    for threads in (1, 2, 4, 8, 16):
        times = reply_times(args.engine, threads, args.moves)
        print(f"{threads:7d}  {statistics.median(times):9.2f}  {max(times):6.2f}")


if __name__ == "__main__":
    main()
