#!/usr/bin/env python3
"""The layering of the engine sources: every #include "..." of a file under src/ names a header of
its own layer or of a lower one. The layers, lowest first: base (src/base), board (src/board), eval
(src/eval), search (src/search), uci (src/uci); src/main.cpp is above them all. In the layers of
CIRCLE_FREE, no modules (a header with its source, e.g. search/node.h and search/node.cpp) include
each other in a circle; and in those of CALL_CIRCLE_FREE, no modules use each other in a circle
through the names they offer (their functions, types, tables and constants at namespace scope), so
that a circle made by a declaration in one module's header and a definition in another's source,
which no include shows, is found too. Above the search, the protocol layer, src/main.cpp and the
folders above src/ (the tools, the browser build) see the search through its pool's header alone:
they include none of the search's inner headers (SEARCH_INTERNAL).

    check_layers.py SRC_DIR [ABOVE_DIR...]
                                  checks the tree (and the folders above it for the search's inner
                                  headers), prints each offending include, status 1 if any
    check_layers.py --self-test   checks the checker on small trees made up for the purpose
"""
import os
import re
import sys
import tempfile

LAYERS = ["base", "board", "eval", "search", "uci"]
TOP = len(LAYERS)  # src/main.cpp
# The layers whose modules include each other in no circle, and use each other's names in none.
CIRCLE_FREE = LAYERS
CALL_CIRCLE_FREE = LAYERS
# The search's headers that only the search itself includes.
SEARCH_INTERNAL = {"search/thread.h", "search/node.h", "search/quiescence.h", "search/iterate.h",
                   "search/control.h", "search/report.h"}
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
                if own >= LAYERS.index("uci") and module_of(src, target) + ".h" in SEARCH_INTERNAL:
                    found.append((rel, number, line.strip(), "an inner header of the search; its face is search/pool.h"))
                if other is None:
                    found.append((rel, number, line.strip(), "the header belongs to no layer"))
                elif other > own:
                    found.append((rel, number, line.strip(),
                                  f"{layer_name(own)} includes the higher layer {layer_name(other)}"))
    return found + circle_offences(edges) + [o for layer in CALL_CIRCLE_FREE for o in call_offences(src, layer)]


CODE_NOISE = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'|^\s*#[^\n]*', re.S | re.M)
IDENT = re.compile(r"[A-Za-z_]\w*")
DECLARED_TYPE = re.compile(
    r"^(?:template\s*<[^>]*>\s*)?(?:struct|class|union|enum(?:\s+class)?)\s+(?:alignas\s*\([^)]*\)\s*)?([A-Za-z_]\w*)")
DECLARED_ALIAS = re.compile(r"^(?:template\s*<[^>]*>\s*)?using\s+([A-Za-z_]\w*)\s*=")
NOT_A_NAME = {"const", "constexpr", "inline", "extern", "static", "operator", "noexcept", "override", "enum"}
# A name that follows a member access, or that a declaration introduces (a type or `*`, `&`, `>`
# before it and `;`, `=`, `,`, `)`, `[` or `{` after it: a field, a parameter, a local), is no use.
NAME_USE = re.compile(r"(?<![\w.>:])(?<!->)([A-Za-z_]\w*)")
DECLARATION = re.compile(r"(?:[A-Za-z_]\w*|[*&>])\s+$")
KEYWORDS = {"return", "case", "else", "do", "throw", "co_return", "delete", "new", "sizeof", "typename"}


def offered_names(text):
    """The names a file declares at namespace scope outside an anonymous namespace and not static:
    functions, types with a body and their enumerators, aliases, tables and constants; and of them
    the functions it defines. The text has no comments, literals or preprocessor lines."""
    names, defined = set(), set()
    depth = 0            # braces open that are no namespace's
    private = []         # per open namespace: whether it is anonymous
    chunk, body_from, enum_open = "", 0, False
    i = 0
    while i < len(text):
        ch = text[i]
        if depth == 0:
            match = re.match(r"namespace\s*([A-Za-z_]\w*)?\s*\{", text[i:]) if not chunk.strip() else None
            if match:
                private.append(match.group(1) is None)
                i += match.end()
                continue
            if ch == "}" and private and not chunk.strip():
                private.pop()
            elif ch in ";{":
                statement = chunk.strip()
                if not any(private):
                    declared = declared_names(statement, ch)
                    names |= declared
                    if ch == "{" and "(" in statement:
                        defined |= declared
                enum_open = ch == "{" and statement.startswith("enum") and not any(private)
                chunk, body_from = "", i + 1
                depth = 1 if ch == "{" else 0
            else:
                chunk += ch
        else:
            depth += {"{": 1, "}": -1}.get(ch, 0)
            if depth == 0 and enum_open:
                names |= {m.group(1) for m in re.finditer(r"([A-Za-z_]\w*)\s*(?:=[^,]*)?(?:,|$)", text[body_from:i])}
                enum_open = False
        i += 1
    return names, defined


def declared_names(statement, end):
    """The name a namespace-scope statement (ended by `;` or an opening brace) declares, if any."""
    statement = re.sub(r"\[\[[^\]]*\]\]", " ", statement).strip()
    if not statement or re.match(r"(static\b|static_assert\b|return\b|friend\b)", statement):
        return set()
    match = DECLARED_TYPE.match(statement)
    if match:
        return {match.group(1)} if end == "{" or statement.startswith("enum") else set()  # not a forward declaration
    match = DECLARED_ALIAS.match(statement)
    if match:
        return {match.group(1)}
    statement = re.sub(r"^template\s*<.*?>\s*", "", statement)
    head = re.split(r"[=\[]", statement, maxsplit=1)[0]
    if "(" in head:
        head = head.split("(", 1)[0]
    words = [w for w in IDENT.findall(head) if w not in NOT_A_NAME]
    return {words[-1]} if len(words) >= 2 else set()


def used_names(text):
    """The names a text uses: not after a member access, not where a declaration introduces them."""
    used = set()
    for match in NAME_USE.finditer(text):
        name, before = match.group(1), text[max(0, match.start() - 40):match.start()]
        after = text[match.end():match.end() + 2].lstrip()[:1]
        introduced = after in (";", "=", ",", ")", "[", "{") and DECLARATION.search(before)
        if introduced and DECLARATION.search(before).group(0).strip() not in KEYWORDS:
            continue
        used.add(name)
    return used


def call_offences(src, layer):
    """The circles of modules within one layer that use each other's offered names, as (file, 0,
    "", reason) for one file of each module on a circle."""
    folder = os.path.join(src, layer)
    texts, files = {}, {}
    for file_name in sorted(os.listdir(folder)) if os.path.isdir(folder) else []:
        if not file_name.endswith(SOURCE_SUFFIXES):
            continue
        module = os.path.splitext(file_name)[0]
        with open(os.path.join(folder, file_name), encoding="utf-8", errors="replace") as f:
            texts.setdefault(module, []).append(CODE_NOISE.sub(" ", f.read()))
        files.setdefault(module, f"{layer}/{file_name}")
    # A name belongs to the modules that define it (a function declared in one module's header and
    # defined in another's source is the second's), else to those that declare it.
    declarers, definers = {}, {}
    for module, parts in texts.items():
        for part in parts:
            names, defined = offered_names(part)
            for name in names:
                declarers.setdefault(name, set()).add(module)
            for name in defined:
                definers.setdefault(name, set()).add(module)
    owners = {name: definers.get(name, modules) for name, modules in declarers.items()}
    uses = {}
    for module, parts in texts.items():
        for name in used_names(" ".join(parts)):
            for owner in owners.get(name, ()):
                if module not in owners[name]:
                    uses.setdefault(module, {}).setdefault(owner, set()).add(name)
    found = []
    for module in sorted(uses):
        for used in sorted(uses[module]):
            back = module_path(uses, used, module)
            if back is not None:
                names = ", ".join(sorted(uses[module][used])[:4])
                found.append((files[module], 0, "",
                              f"a circle of calls: {' -> '.join([module] + back)} ({module} uses {names})"))
    return found


def module_path(uses, start, goal):
    """A path of modules from start to goal along `uses`, or None."""
    seen, stack = {start}, [[start]]
    while stack:
        trail = stack.pop()
        if trail[-1] == goal:
            return trail
        for nxt in sorted(uses.get(trail[-1], ()), reverse=True):
            if nxt not in seen:
                seen.add(nxt)
                stack.append(trail + [nxt])
    return None


def above_offences(folder):
    """Every include of a search-internal header in the files under a folder above src/, as (file,
    line number, text, reason)."""
    found = []
    for root, dirs, files in os.walk(folder):
        dirs[:] = sorted(d for d in dirs if d not in ("node_modules",))
        for file_name in sorted(files):
            if not file_name.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.join(root, file_name)
            with open(path, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f.read().splitlines(), start=1):
                    match = INCLUDE.match(line)
                    if match and os.path.normpath(match.group(1)).replace(os.sep, "/") in SEARCH_INTERNAL:
                        found.append((os.path.relpath(path, os.path.dirname(folder)).replace(os.sep, "/"), number,
                                      line.strip(), "an inner header of the search; its face is search/pool.h"))
    return found


def check(src, above=()):
    found = offences(src)
    above_found = [o for folder in above for o in above_offences(folder)]
    for rel, number, text, reason in found:
        print(f"src/{rel}:{number}: {text}  ({reason})")
    for rel, number, text, reason in above_found:
        print(f"{rel}:{number}: {text}  ({reason})")
    found += above_found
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
        # Modules of board that use each other's names with no include between them: a header that
        # declares a function another module defines, which uses the header's record.
        ({"board/a.h": "struct a_record { int x; };\nint b_count(const a_record &r);\n"
                       "inline int a_twice(const a_record &r) { return 2 * b_count(r); }\n",
          "board/b.cpp": "int b_count(const a_record &r) { return r.x; }\n"},
         [("board/a.h", 0), ("board/b.cpp", 0)]),
        # The protocol layer and src/main.cpp see the search through its pool's header only.
        ({"search/pool.h": '#include "search/thread.h"\n', "search/thread.h": ok,
          "uci/go.cpp": '#include "search/pool.h"\n#include "search/thread.h"\n',
          "main.cpp": '#include "search/iterate.h"\n', "search/iterate.h": ok}, [("uci/go.cpp", 2), ("main.cpp", 1)]),
        # One way only: names that are only fields, parameters, members or private are no use.
        ({"board/a.h": "struct a_record { int x; };\nenum a_kind { A_ONE, A_TWO };\n",
          "board/b.h": "struct b_record { int a_twice; a_kind kind; };\n",
          "board/b.cpp": "namespace {\nint b_helper(a_record r) { return r.x + A_ONE; }\n}\n",
          "board/a.cpp": "static int b_helper(int b_record, a_record *r) { return r->a_twice + 1; }\n"}, []),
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
    # A folder above src/ that includes an inner header of the search, beside one that does not.
    with tempfile.TemporaryDirectory() as root:
        for name, text in {"tools/a.cpp": '#include "search/pool.h"\n#include "search/node.h"\n',
                           "tools/b/c.cpp": '#include "search/tt.h"\n'}.items():
            os.makedirs(os.path.dirname(os.path.join(root, name)), exist_ok=True)
            with open(os.path.join(root, name), "w") as f:
                f.write(text)
        got = [(rel, number) for rel, number, _, _ in above_offences(os.path.join(root, "tools"))]
    if got != [("tools/a.cpp", 2)]:
        failed += 1
        print(f"FAIL: above src/: found {got}, expected [('tools/a.cpp', 2)]")
    print(f"layers self-test: {failed} failed")
    return 1 if failed else 0


def main(argv):
    if argv == ["--self-test"]:
        return self_test()
    if not argv or not all(os.path.isdir(folder) for folder in argv):
        print(__doc__, file=sys.stderr)
        return 2
    return check(os.path.abspath(argv[0]), [os.path.abspath(folder) for folder in argv[1:]])


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
