#!/usr/bin/env python3
"""The include rule of the source tree: an include may only go down.

Every folder of the program belongs to one layer; a file may include the
headers of its own layer and of the layers below it.  Tests (tests/, every
*_test.cpp and the test helpers beside them) may include anything.

The run context, core/context.h, gathers the state of every subsystem, so it
is the one header that includes upward: one state header of each subsystem.
Nothing those headers reach may include the context back, so that every
folder may include the context without a cycle.

  python3 tests/include_layers.py [ROOT]    check the tree (default: the repository)
  python3 tests/include_layers.py --self-test
      check the tree, then a copy with a planted wrong include, which must fail

Exit status 0 when every include goes down, 1 when one does not.
"""
import os
import re
import shutil
import sys
import tempfile

# Layers from the bottom up: (name, folders).  A folder may include its own
# layer and every layer below it.
LAYERS = [
    ("floor: Shift_JIS tables and routines", ["sjis"]),
    ("floor: platform, streams, DOS names, UTF-8 codec", ["platform"]),
    ("phrase model", ["phrase"]),
    ("run context", ["core"]),
    ("system services: errors, interrupt key, pager, progress, console", ["system"]),
    ("subsystems", ["command", "files", "input", "format", "output", "replace", "expr",
                    "stmt", "builtins"]),
    ("run entry", ["driver", "fuzz"]),
]

# The one header that may include upward, under the rule of state headers.
CONTEXT_HEADER = "core/context.h"

# Includes that go against the layers today, each with the reason; the check
# reports them as known and fails on any other.  Empty when the rule holds.
KNOWN = {
}

SOURCE_SUFFIXES = (".cpp", ".h", ".inc")
SKIP_DIRS = {"tests", "build", ".git"}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def layer_of(folder):
    for i, (_, folders) in enumerate(LAYERS):
        if folder in folders:
            return i
    return None


def is_test(path):
    name = os.path.basename(path)
    return (path.startswith("tests/") or name.endswith("_test.cpp")
            or name.endswith("test_util.h"))


def sources(root):
    out = []
    for dirpath, dirnames, filenames in os.walk(root):
        rel = os.path.relpath(dirpath, root)
        top = rel.split(os.sep)[0]
        if top in SKIP_DIRS or top.startswith("build"):
            dirnames[:] = []
            continue
        for f in filenames:
            if f.endswith(SOURCE_SUFFIXES):
                out.append(os.path.normpath(os.path.join(rel, f)).replace(os.sep, "/"))
    return sorted(out)


def includes(root, path):
    """(line number, included path relative to the root) of each quoted include."""
    out = []
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
        for n, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if m:
                target = m.group(1)
                if "/" not in target:  # beside the file (a generated table)
                    target = os.path.dirname(path) + "/" + target
                out.append((n, target))
    return out


def folder(path):
    return path.split("/")[0]


def check_state_header(root, header, seen, problems, chain):
    """A header the context includes, and all it reaches: none includes the context back."""
    if header in seen or not os.path.exists(os.path.join(root, header)):
        return
    seen.add(header)
    for n, target in includes(root, header):
        if target == CONTEXT_HEADER:
            problems.append("%s:%d: includes \"%s\", which includes it back through %s"
                            % (header, n, CONTEXT_HEADER, " -> ".join(chain + [header])))
            continue
        check_state_header(root, target, seen, problems, chain + [header])


def check(root):
    problems, known = [], []
    seen = set()
    if os.path.exists(os.path.join(root, CONTEXT_HEADER)):
        for _, target in includes(root, CONTEXT_HEADER):
            check_state_header(root, target, seen, problems, [CONTEXT_HEADER])
    for path in sources(root):
        if is_test(path):
            continue
        here = layer_of(folder(path))
        if here is None:
            problems.append("%s: the folder %s/ is in no layer (add it to LAYERS in %s)"
                            % (path, folder(path), os.path.basename(__file__)))
            continue
        for n, target in includes(root, path):
            there = layer_of(folder(target))
            if there is None:
                problems.append("%s:%d: includes \"%s\", whose folder is in no layer"
                                % (path, n, target))
                continue
            if there <= here:
                continue
            if path == CONTEXT_HEADER:
                continue
            if (path, target) in KNOWN:
                known.append("%s:%d: includes \"%s\" (known: %s)"
                             % (path, n, target, KNOWN[(path, target)]))
                continue
            problems.append("%s:%d: includes \"%s\": %s/ (%s) may include only its own layer "
                            "and those below, not %s/ (%s)"
                            % (path, n, target, folder(path), LAYERS[here][0],
                               folder(target), LAYERS[there][0]))
    return problems, known


def report(root):
    problems, known = check(root)
    for k in known:
        print(k)
    for p in problems:
        print(p, file=sys.stderr)
    return 1 if problems else 0


def plant(root, path, line):
    """Adds an include line after the first include of a copied file."""
    full = os.path.join(root, path)
    with open(full, encoding="utf-8") as f:
        text = f.read()
    m = re.search(r'^#include [^\n]*\n', text, re.M)
    at = m.end() if m else 0
    with open(full, "w", encoding="utf-8") as f:
        f.write(text[:at] + line + "\n" + text[at:])


def self_test(root):
    status = 0
    if report(root) != 0:
        print("self-test: the tree itself breaks the rule", file=sys.stderr)
        return 1
    cases = [
        # The floor reaching for the run entry.
        ("sjis/sjis.h", '#include "driver/driver.h"'),
        # A service reaching for a subsystem.
        ("system/pager.cpp", '#include "input/reader.h"'),
        # A state header the context includes, including the context back.
        ("format/composer.h", '#include "core/context.h"'),
    ]
    for path, line in cases:
        with tempfile.TemporaryDirectory() as tmp:
            copy = os.path.join(tmp, "tree")
            shutil.copytree(root, copy, ignore=shutil.ignore_patterns(
                ".git", "build*", "tests", "*.json", "corpus*"))
            plant(copy, path, line)
            problems, _ = check(copy)
            hits = [p for p in problems if p.startswith(path)]
            if hits:
                print("self-test: planted %s in %s: caught: %s" % (line, path, hits[0]))
            else:
                print("self-test: planted %s in %s: NOT caught" % (line, path), file=sys.stderr)
                status = 1
    return status


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    default_root = os.path.dirname(here)
    args = [a for a in argv if a != "--self-test"]
    root = os.path.abspath(args[0]) if args else default_root
    if "--self-test" in argv:
        return self_test(root)
    return report(root)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
