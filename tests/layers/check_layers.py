#!/usr/bin/env python3
"""The layering of the engine sources: every #include "..." of a file under src/ names a header of
its own layer or of a lower one. The layers, lowest first: base (src/base), board (src/board), eval
(src/eval), search (src/search), uci (src/uci); src/main.cpp is above them all. And in the
layers of CIRCLE_FREE, no modules (a header with its source, e.g. search/node.h and
search/node.cpp) include each other in a circle.

    check_layers.py SRC_DIR       checks the tree, prints each offending include, status 1 if any
    check_layers.py --self-test   checks the checker on small trees made up for the purpose
"""
import os
import re
import sys
import tempfile

LAYERS = ["base", "board", "eval", "search", "uci"]
TOP = len(LAYERS)  # src/main.cpp
# The layers whose modules include each other in no circle (board, eval and uci still have some).
CIRCLE_FREE = ["search"]
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc")


def layer_of(src, path):
    """The layer number of a file under src (TOP for src/main.cpp), or None outside the layers."""
    rel = os.path.relpath(path, src).replace(os.sep, "/")
    if rel == "main.cpp":
        return TOP
    first = rel.split("/")[0]
    return LAYERS.index(first) if first in LAYERS and "/" in rel else None


def layer_name(number):
    return "src/main.cpp" if number == TOP else LAYERS[number]


def resolve(src, including, name):
    """The file an include names: beside the including file first, then under src; None if neither."""
    for base in (os.path.dirname(including), src):
        candidate = os.path.normpath(os.path.join(base, name))
        if os.path.isfile(candidate):
            return candidate
    return None


def module_of(src, path):
    """A file's module: its path under src without the suffix (search/node for node.h and node.cpp)."""
    return os.path.splitext(os.path.relpath(path, src).replace(os.sep, "/"))[0]


def circle_offences(edges):
    """The includes that close a circle of modules: (file, line number, text, reason) for every
    include from module a of module b where b's includes lead back to a."""
    graph = {}
    for a, b, _ in edges:
        graph.setdefault(a, set()).add(b)

    def path(start, goal):
        seen, stack = {start}, [(start, [start])]
        while stack:
            node, trail = stack.pop()
            if node == goal:
                return trail
            for nxt in sorted(graph.get(node, ())):
                if nxt not in seen:
                    seen.add(nxt)
                    stack.append((nxt, trail + [nxt]))
        return None

    found = []
    for a, b, where in edges:
        back = path(b, a)
        if back is not None:
            found.append(where + (f"a circle of modules: {' -> '.join([a] + back)}",))
    return found


def offences(src):
    """Every include that breaks the layering or closes a circle, as (file, line number, text,
    reason)."""
    found = []
    edges = []
    for root, dirs, files in os.walk(src):
        dirs.sort()
        for file_name in sorted(files):
            if not file_name.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.join(root, file_name)
            rel = os.path.relpath(path, src).replace(os.sep, "/")
            own = layer_of(src, path)
            with open(path, encoding="utf-8", errors="replace") as f:
                lines = f.read().splitlines()
            if own is None:
                found.append((rel, 0, "", "the file belongs to no layer"))
                continue
            for number, line in enumerate(lines, start=1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                target = resolve(src, path, match.group(1))
                if target is None:
                    found.append((rel, number, line.strip(), "no such header under src/"))
                    continue
                if (module_of(src, target) != module_of(src, path) and own < TOP and
                        LAYERS[own] in CIRCLE_FREE and layer_of(src, target) == own):
                    edges.append((module_of(src, path), module_of(src, target), (rel, number, line.strip())))
                other = layer_of(src, target)
                if other is None:
                    found.append((rel, number, line.strip(), "the header belongs to no layer"))
                elif other > own:
                    found.append((rel, number, line.strip(),
                                  f"{layer_name(own)} includes the higher layer {layer_name(other)}"))
    return found + circle_offences(edges)


def check(src):
    found = offences(src)
    for rel, number, text, reason in found:
        print(f"src/{rel}:{number}: {text}  ({reason})")
    print(f"layers: {len(found)} offending include(s)" if found else "layers: every include goes down or sideways")
    return 1 if found else 0


def self_test():
    """The checker on made-up trees: each case is (files, expected offending (file, line) pairs)."""
    ok = 'int x;\n'
    cases = [
        ({"base/a.h": ok, "board/b.h": '#include "base/a.h"\n', "eval/c.cpp": '#include "board/b.h"\n',
          "search/d.cpp": '#include "eval/c.h"\n#include "search/d.h"\n', "eval/c.h": ok, "search/d.h": ok,
          "uci/e.cpp": '#include "search/d.h"\n', "main.cpp": '#include "uci/e.h"\n', "uci/e.h": ok}, []),
        ({"base/a.h": ok, "uci/u.h": ok, "board/b.cpp": '#include <vector>\n#include "uci/u.h"\n'},
         [("board/b.cpp", 2)]),
        ({"base/a.cpp": '  #  include "main.cpp"\n', "main.cpp": ok}, [("base/a.cpp", 1)]),
        ({"eval/e.h": ok, "eval/e.cpp": '#include "e.h"\n'}, []),  # beside the file
        ({"search/s.h": ok, "eval/e.cpp": '#include "../search/s.h"\n'}, [("eval/e.cpp", 1)]),
        ({"board/b.cpp": '#include "board/missing.h"\n'}, [("board/b.cpp", 1)]),
        ({"extra/x.cpp": ok}, [("extra/x.cpp", 0)]),
        # Modules that include each other, directly or through a third.
        ({"search/a.h": ok, "search/b.h": ok, "search/a.cpp": '#include "search/b.h"\n',
          "search/b.cpp": '#include "search/a.h"\n'}, [("search/a.cpp", 1), ("search/b.cpp", 1)]),
        ({"search/a.h": '#include "search/b.h"\n', "search/b.h": '#include "search/c.h"\n',
          "search/c.h": ok, "search/c.cpp": '#include "search/a.h"\n'},
         [("search/a.h", 1), ("search/b.h", 1), ("search/c.cpp", 1)]),
        ({"search/a.h": ok, "search/a.cpp": '#include "search/a.h"\n#include "search/b.h"\n', "search/b.h": ok}, []),
    ]
    failed = 0
    for files, expected in cases:
        with tempfile.TemporaryDirectory() as src:
            for name, text in files.items():
                os.makedirs(os.path.dirname(os.path.join(src, name)), exist_ok=True)
                with open(os.path.join(src, name), "w") as f:
                    f.write(text)
            got = sorted((rel, number) for rel, number, _, _ in offences(src))
        if got != sorted(expected):
            failed += 1
            print(f"FAIL: {sorted(files)}: found {got}, expected {expected}")
    print(f"layers self-test: {failed} failed")
    return 1 if failed else 0


def main(argv):
    if argv == ["--self-test"]:
        return self_test()
    if len(argv) != 1 or not os.path.isdir(argv[0]):
        print(__doc__, file=sys.stderr)
        return 2
    return check(os.path.abspath(argv[0]))


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
