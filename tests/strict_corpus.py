#!/usr/bin/env python3
"""Fills the Japanese corpus with the strict line-breaking style.

Usage: strict_corpus.py KOB

Formats ../shared/corpus/ja-prose.sjis (../shared relative to the
repository) with `-@strict -f -w40`, strict.KOB taken from styles/ of the
repository, and checks the result:

- ../shared/tools/kinsoku-check.py --rules strict counts no continuation
  line that begins with a small kana,
- no continuation line begins with a character that strict.KOB adds to the
  line-start list (small kana, the long-vowel mark, the iteration marks, the
  half-width small kana and long-vowel mark), by a scan of our own,
- the closing marks of the default list begin no more continuation lines
  than they do with the default settings (only where no split is possible).

Exits 77 (skipped) when ../shared is absent.
"""
import json
import os
import subprocess
import sys
import tempfile

STRICT_EXTRA = set("ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶーゝゞヽヾ々"
                   "\uff67\uff68\uff69\uff6a\uff6b\uff6c\uff6d\uff6e\uff6f\uff70")
WIDTH = 40


def run(kob, args, cwd, env):
    return subprocess.run([kob] + args, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=True).stdout


def check(checker, path, rules="strict"):
    out = subprocess.run([sys.executable, checker, path, str(WIDTH), "--rules", rules,
                          "--json"], stdout=subprocess.PIPE, check=True).stdout
    return json.loads(out)


def extra_starts(data):
    """Continuation lines whose first non-blank character is a strict addition."""
    text = data.rstrip(b"\x1a").decode("cp932")
    bad = []
    prev = ""
    for n, line in enumerate(text.replace("\r", "").split("\n"), 1):
        body = line.lstrip(" \u3000")
        if prev.strip() and body and body[0] in STRICT_EXTRA:
            bad.append((n, line))
        prev = line
    return bad


def main():
    kob = os.path.abspath(sys.argv[1])
    repo = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    shared = os.path.join(repo, "..", "shared")
    source = os.path.join(shared, "corpus", "ja-prose.sjis")
    checker = os.path.join(shared, "tools", "kinsoku-check.py")
    if not os.path.exists(source) or not os.path.exists(checker):
        print("skipped: no corpus at %s" % source)
        return 77
    env = {"PATH": "/usr/bin:/bin", "LANG": "C", "TZ": "UTC",
           "KOBPATH": os.path.join(repo, "styles")}
    with tempfile.TemporaryDirectory() as tmp:
        strict = run(kob, ["-@strict", "-f", "-w%d" % WIDTH, source], tmp, env)
        plain = run(kob, ["-f", "-w%d" % WIDTH, source], tmp, env)
        paths = {}
        for name, data in (("strict", strict), ("plain", plain)):
            paths[name] = os.path.join(tmp, name + ".sjis")
            with open(paths[name], "wb") as f:
                f.write(data)
        got = check(checker, paths["strict"])
        base = check(checker, paths["plain"])
        default_rules = check(checker, paths["plain"], "kob")
    failures = 0
    if got["start_small_kana"] != 0:
        print("FAIL: %d continuation lines begin with a small kana" % got["start_small_kana"])
        failures += 1
    bad = extra_starts(strict)
    for n, line in bad[:10]:
        print("FAIL: line %d begins with a strict mark: %s" % (n, line))
    failures += len(bad)
    allowed = default_rules["start_prohibited"]
    if got["start_prohibited"] > allowed:
        print("FAIL: %d continuation lines begin with a closing mark (default settings: %d)"
              % (got["start_prohibited"], allowed))
        failures += 1
    if base["start_small_kana"] == 0:
        print("FAIL: the default settings gave no small kana at line starts to avoid")
        failures += 1
    print("strict: %d lines, %d small kana and %d strict marks at line starts "
          "(default settings: %d small kana)"
          % (got["lines"], got["start_small_kana"], len(bad), base["start_small_kana"]))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
