#!/usr/bin/env python3
"""Plants small faults in the product code, one at a time, and reports the ones
the test suite does not notice.

    tests/mutate.py [--seed N] [--count N] [--tests REGEX] PATH...

PATH names product folders or files (output/ replace/matcher.cpp ...); unit
tests (*_test.cpp, *_test_util.h) are never mutated.  The sites are every place
in those files where one of these faults can be planted:

  relational   == and != swapped; < <= > >= moved by one (x < y becomes x <= y)
  logical      && and || swapped
  arithmetic   + and - swapped
  constant     an integer literal moved by one (up, or down when it is not 0)
  delete       a one-line expression statement removed
  negate       the condition of an if or while negated

A sample of --count sites, chosen with --seed, is planted in turn.  The tree
is copied to a scratch folder first (with ../shared beside it when the real
tree has one, so the corpus tests run), built there once and checked green;
each fault is then written into the copy, the copy is rebuilt and the suite
run with CTest, stopping at the first failure.  The real tree is only read, so
an interrupted run leaves nothing behind but the scratch folder, which is
removed at the end unless --keep is given.

Each mutant is reported as KILLED (a test failed, its name is shown), SURVIVED
(the whole suite passed: a behaviour no test pins down, or an equivalent
mutant), NO BUILD (the fault did not compile; not counted) or TIMEOUT (the
run took longer than --timeout; counted as killed).  The survivors are listed
again at the end with file:line and the change.  The exit status is 0 unless
the script itself failed; the number of survivors is a place to look, not a
target.
"""
import argparse
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time

PRODUCT_EXT = (".cpp", ".h")
NOT_PRODUCT = ("tests", "fuzz", "bench", "build", ".git", "examples", "docs", "man", "styles")

DECL_START = re.compile(
    r"^(const|constexpr|static|auto|int|unsigned|signed|char|bool|double|float|long|short|"
    r"size_t|ssize_t|uint\d+_t|int\d+_t|std::|void|struct|class|enum|using|typedef|template|"
    r"namespace|return|break|continue|case|default|goto|throw|public|private|protected|friend|"
    r"else|do|try|catch|delete|new)\b")
EXPR_STATEMENT = re.compile(
    r"^(\+\+|--)?[A-Za-z_][\w:]*(\s*(\.|->|\(|\[|=(?!=)|\+=|-=|\|=|&=|\^=|\*=|/=|%=|<<=|>>=|\+\+|--))")
LITERAL = re.compile(r"(?<![\w.'])(0[xX][0-9A-Fa-f]+|\d+)([uUlL]*)(?![\w.'])")


def mask_lines(lines):
    """Each line with string and character literals and comments blanked out,
    so that operators are only found in code."""
    out = []
    in_block = False
    for line in lines:
        m = []
        i = 0
        n = len(line)
        while i < n:
            c = line[i]
            if in_block:
                if line.startswith("*/", i):
                    in_block = False
                    m.append("  ")
                    i += 2
                else:
                    m.append(" ")
                    i += 1
            elif line.startswith("//", i):
                m.append(" " * (n - i))
                break
            elif line.startswith("/*", i):
                in_block = True
                m.append("  ")
                i += 2
            elif c in "\"'":
                j = i + 1
                while j < n and line[j] != c:
                    j += 2 if line[j] == "\\" else 1
                m.append(c + " " * (min(j, n) - i - 1) + (c if j < n else ""))
                i = j + 1
            else:
                m.append(c)
                i += 1
        out.append("".join(m)[:n])
    return out


def matching_paren(s, start):
    """Index of the parenthesis that closes the one at start, or -1."""
    depth = 0
    for i in range(start, len(s)):
        if s[i] == "(":
            depth += 1
        elif s[i] == ")":
            depth -= 1
            if depth == 0:
                return i
    return -1


def sites_of_line(masked, prev_masked):
    """(kind, column, length, replacement) for every fault that fits the line."""
    found = []
    stripped = masked.strip()
    if not stripped or stripped.startswith("#") or "R\"" in masked or "static_assert" in masked:
        return found
    for m in re.finditer(r"(?<=[\s)])(==|!=)(?=[\s(!])", masked):
        found.append(("relational", m.start(), 2, "!=" if m.group(1) == "==" else "=="))
    for m in re.finditer(r"(?<= )(<=|>=|<|>)(?= )", masked):
        op = m.group(1)
        rep = {"<": "<=", "<=": "<", ">": ">=", ">=": ">"}[op]
        found.append(("relational", m.start(), len(op), rep))
    for m in re.finditer(r"(?<= )(&&|\|\|)(?= )", masked):
        found.append(("logical", m.start(), 2, "||" if m.group(1) == "&&" else "&&"))
    for m in re.finditer(r"(?<= )([+-])(?= )", masked):
        found.append(("arithmetic", m.start(), 1, "-" if m.group(1) == "+" else "+"))
    for m in LITERAL.finditer(masked):
        text, suffix = m.group(1), m.group(2)
        value = int(text, 16) if text[:2] in ("0x", "0X") else int(text, 10)
        new = value + 1 if value == 0 or (m.start() % 2 == 0) else value - 1
        if text.lower().startswith("0x"):
            rep = "0x%X" % new
        else:
            rep = str(new)
        found.append(("constant", m.start(), len(text), rep))
    for m in re.finditer(r"\b(if|while) \(", masked):
        open_at = m.end() - 1
        close_at = matching_paren(masked, open_at)
        if close_at > open_at + 1:
            found.append(("negate", open_at, close_at - open_at + 1, None))
    prev = prev_masked.rstrip()
    if (stripped.endswith(";") and EXPR_STATEMENT.match(stripped) and not DECL_START.match(stripped)
            and (not prev or prev[-1] in ";{}:")
            and stripped.count("(") == stripped.count(")")):
        found.append(("delete", masked.index(stripped[0]), len(stripped), ";"))
    return found


def product_files(root, paths):
    files = []
    for p in paths:
        full = os.path.normpath(os.path.join(root, p))
        if not full.startswith(root + os.sep):
            sys.exit("mutate.py: %s is outside the tree" % p)
        if os.path.isfile(full):
            candidates = [full]
        elif os.path.isdir(full):
            candidates = []
            for d, dirs, names in os.walk(full):
                dirs[:] = sorted(x for x in dirs if x not in NOT_PRODUCT)
                candidates += [os.path.join(d, x) for x in sorted(names)]
        else:
            sys.exit("mutate.py: no such file or folder: %s" % p)
        for f in candidates:
            rel = os.path.relpath(f, root)
            base = os.path.basename(f)
            if (not f.endswith(PRODUCT_EXT) or "_test" in base
                    or rel.split(os.sep)[0] in NOT_PRODUCT):
                continue
            if rel not in files:
                files.append(rel)
    return files


def all_sites(root, files):
    sites = []
    for rel in files:
        with open(os.path.join(root, rel), encoding="utf-8", errors="surrogateescape") as f:
            lines = f.read().split("\n")
        masked = mask_lines(lines)
        for no, line in enumerate(masked):
            prev = masked[no - 1] if no else ""
            for kind, col, length, rep in sites_of_line(line, prev):
                sites.append((rel, no, kind, col, length, rep))
    return sites


def apply_site(lines, site):
    """The file's lines with the fault planted, and a one-line description."""
    rel, no, kind, col, length, rep = site
    line = lines[no]
    before = line[col:col + length]
    if kind == "negate":
        after = "(!" + before + ")"
    else:
        after = rep
    new = list(lines)
    new[no] = line[:col] + after + line[col + length:]
    shown_before = before if len(before) <= 60 else before[:57] + "..."
    shown_after = after if len(after) <= 60 else after[:57] + "..."
    return new, "%s: %s  ->  %s" % (kind, shown_before.strip(), shown_after.strip())


def write_file(path, text):
    with open(path, "w", encoding="utf-8", errors="surrogateescape") as f:
        f.write(text)
    # A fresh time stamp, so that the build sees the change even within the
    # same second as the previous write.
    t = time.time_ns()
    os.utime(path, ns=(t, t))


def run(cmd, cwd, timeout):
    try:
        p = subprocess.run(cmd, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                           timeout=timeout)
        return p.returncode, p.stdout.decode("utf-8", "replace")
    except subprocess.TimeoutExpired as e:
        out = e.stdout.decode("utf-8", "replace") if e.stdout else ""
        return None, out


def first_failure(ctest_output):
    m = re.search(r"Test\s+#\d+: (\S+) \.*\s*\*+(Failed|Timeout|Exception\S*|Not Run)",
                  ctest_output)
    if m:
        return m.group(1)
    m = re.search(r"The following tests FAILED:\s*\n\s*\d+ - (\S+)", ctest_output)
    return m.group(1) if m else "?"


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("paths", nargs="+", help="product folders or files to plant faults in")
    ap.add_argument("--seed", type=int, default=1, help="random seed for the sample (1)")
    ap.add_argument("--count", type=int, default=20, help="number of mutants to plant (20)")
    ap.add_argument("--kinds", default="", help="comma-separated fault kinds to use (all)")
    ap.add_argument("--tests", default="", help="run only the CTest tests matching this regex")
    ap.add_argument("--exclude-tests", default="", help="skip the CTest tests matching this regex")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2, help="build and test jobs")
    ap.add_argument("--timeout", type=int, default=300,
                    help="seconds for one suite run before the mutant counts as killed (300)")
    ap.add_argument("--list", action="store_true", help="only list the sample, plant nothing")
    ap.add_argument("--keep", action="store_true", help="keep the scratch folder")
    args = ap.parse_args()

    root = os.path.realpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    files = product_files(root, args.paths)
    sites = all_sites(root, files)
    if args.kinds:
        wanted = set(args.kinds.split(","))
        sites = [s for s in sites if s[2] in wanted]
    if not sites:
        sys.exit("mutate.py: no site to plant a fault in")
    sample = random.Random(args.seed).sample(sites, min(args.count, len(sites)))
    print("%d sites in %d files; planting %d (seed %d)" %
          (len(sites), len(files), len(sample), args.seed), flush=True)

    originals = {}
    for rel in files:
        with open(os.path.join(root, rel), encoding="utf-8", errors="surrogateescape") as f:
            originals[rel] = f.read().split("\n")
    if args.list:
        for site in sample:
            _, what = apply_site(originals[site[0]], site)
            print("%s:%d  %s" % (site[0], site[1] + 1, what))
        return 0

    scratch = tempfile.mkdtemp(prefix="kob-mutate-")
    tree = os.path.join(scratch, "tree")
    build = os.path.join(scratch, "build")
    try:
        shutil.copytree(root, tree, symlinks=True,
                        ignore=shutil.ignore_patterns(".git", "build", "build-*"))
        shared = os.path.join(root, "..", "shared")
        if os.path.isdir(shared):
            os.symlink(os.path.realpath(shared), os.path.join(scratch, "shared"))
        ctest = ["ctest", "--stop-on-failure", "-j", str(args.jobs), "--timeout", "60"]
        if args.tests:
            ctest += ["-R", args.tests]
        if args.exclude_tests:
            ctest += ["-E", args.exclude_tests]
        make = ["cmake", "--build", build, "-j", str(args.jobs)]

        t0 = time.time()
        rc, out = run(["cmake", "-S", tree, "-B", build], scratch, args.timeout)
        if rc != 0:
            sys.exit("mutate.py: configuring the scratch copy failed:\n" + out[-3000:])
        rc, out = run(make, scratch, args.timeout * 3)
        if rc != 0:
            sys.exit("mutate.py: the unchanged tree does not build:\n" + out[-3000:])
        rc, out = run(ctest, build, args.timeout)
        if rc != 0:
            sys.exit("mutate.py: the suite fails on the unchanged tree (%s); fix that first"
                     % (first_failure(out) if rc is not None else "timeout"))
        print("baseline built and green in %.0f s" % (time.time() - t0), flush=True)

        counts = {"KILLED": 0, "SURVIVED": 0, "NO BUILD": 0, "TIMEOUT": 0}
        survivors = []
        for k, site in enumerate(sample, 1):
            rel, no = site[0], site[1]
            path = os.path.join(tree, rel)
            lines, what = apply_site(originals[rel], site)
            where = "%s:%d" % (rel, no + 1)
            t1 = time.time()
            write_file(path, "\n".join(lines))
            try:
                rc, out = run(make, scratch, args.timeout)
                if rc != 0:
                    verdict, detail = "NO BUILD", ""
                else:
                    rc, out = run(ctest, build, args.timeout)
                    if rc is None:
                        verdict, detail = "TIMEOUT", ""
                    elif rc == 0:
                        verdict, detail = "SURVIVED", ""
                        survivors.append((where, what))
                    else:
                        verdict, detail = "KILLED", first_failure(out)
            finally:
                write_file(path, "\n".join(originals[rel]))
            counts[verdict] += 1
            print("[%d/%d] %-8s %s  %s%s  (%.0f s)" %
                  (k, len(sample), verdict, where, what, "  by " + detail if detail else "",
                   time.time() - t1), flush=True)

        planted = len(sample) - counts["NO BUILD"]
        print("\n%d planted (%d more did not build): %d killed, %d timed out, %d survived" %
              (planted, counts["NO BUILD"], counts["KILLED"], counts["TIMEOUT"],
               counts["SURVIVED"]))
        if survivors:
            print("survivors (untested behaviour, or equivalent mutants):")
            for where, what in survivors:
                print("  %s  %s" % (where, what))
        return 0
    finally:
        if args.keep:
            print("scratch kept in %s" % scratch)
        else:
            shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
