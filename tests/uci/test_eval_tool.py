"""vexa-eval: options applied as setoption applies them, one "eval" line per position (positions
separated by "--"), both builds alike."""
import argparse
import os
import subprocess
import sys


def run(tool, args):
    done = subprocess.run([tool] + args, capture_output=True, text=True, timeout=60)
    return done.returncode, done.stdout


def separated(positions):
    """The arguments for several positions: "--" between them."""
    args = []
    for position in positions:
        args += (["--"] if args else []) + [position]
    return args


def evals(output):
    return [int(line.split()[1]) for line in output.splitlines() if line.startswith("eval ")]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--data", required=True)
    args = parser.parse_args()

    tools = [os.path.join(args.build, name) for name in ("vexa-eval", "vexa-eval-32")]
    tools = [t for t in tools if os.path.exists(t)]
    failures = []

    def check(condition, what):
        if not condition:
            failures.append(what)

    cases = [
        # (options, positions, expected values)
        ([], ["startpos"], [20]),
        ([], ["rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1"], [20]),
        ([], ["4k3/8/8/8/8/8/8/4K3 w - - 0 1", "4kb2/8/8/8/8/8/8/2B1K3 w - - 0 1"], [1, 0]),
        # Option names match without regard to case, as in setoption.
        (["--option", "piece activity=0", "--option", "KING SAFETY=0", "--option", "Passed Pawns=0",
          "--option", "Pawn Structure=0", "--option", "Piece Square Activity=0"],
         ["4k3/8/8/8/8/8/8/R3K1n1 w - - 0 1", "4k3/8/8/8/8/8/8/R3K1n1 b - - 0 1"], [25, -23]),
        (["--option", "Material=400", "--option", "Piece Activity=0", "--option", "Piece Square Activity=0"],
         ["8/8/8/8/7k/8/QQQQ4/QQQQK3 w - - 0 1", "8/8/8/8/7k/8/QQQQ4/QQQQK3 b - - 0 1"], [29744, -29744]),
    ]
    for tool in tools:
        for options, positions, expected in cases:
            code, out = run(tool, options + separated(positions))
            check(code == 0, f"{tool} {options} {positions}: exit status {code}")
            check(evals(out) == expected, f"{tool} {options} {positions}: {evals(out)} != {expected}")
            check(out.rstrip().splitlines()[-1:] == [f"eval {expected[-1]}"], f"{tool}: last line is not the eval line")
        # Without a position there is nothing to do.
        code, _ = run(tool, [])
        check(code != 0, f"{tool}: no position accepted")

    # Both builds print the same text for the same positions.
    if len(tools) == 2:
        fens = ["startpos", "r1bqk2r/pp3ppp/2n2n2/8/3P4/2N2N2/PP3PPP/R1BQK2R b KQkq - 0 1",
                "6k1/5ppp/8/1P6/8/8/5PPP/3R2K1 w - - 0 1", "4k3/2n5/8/4P3/4K3/8/8/8 w - - 0 1"]
        outputs = [run(t, separated(fens))[1] for t in tools]
        check(outputs[0] == outputs[1], "vexa-eval and vexa-eval-32 differ")

    for f in failures:
        print("FAIL:", f)
    if not tools:
        print("FAIL: no vexa-eval build found")
        return 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
