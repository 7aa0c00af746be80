#!/usr/bin/env python3
"""UTF-8 text gives the same result as Shift_JIS text, byte for byte.

Usage: utf8_corpus.py KOB

Formats ../shared/corpus/ja-prose.sjis with `-f -w40` and converts the
result with iconv (CP932 to UTF-8) and as a Unix text file (LF line ends,
no final 0x1A); formats ../shared/corpus/ja-prose.utf8 (the same text in
UTF-8) with `--utf8 -f -w40`, once more through standard input, once with
KOBCODE=utf8 instead of the option and twice with neither (a file and
standard input: the code is found from the text); all must be equal.  The
Shift_JIS file read without options must stay Shift_JIS.
Exits 77 (skipped) when ../shared is absent.
"""
import os
import subprocess
import sys

WIDTH = 40


def run(kob, args, env, stdin=None):
    with open(stdin, "rb") if stdin else open(os.devnull, "rb") as f:
        return subprocess.run([kob] + args, env=env, stdin=f, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, check=False)


def first_difference(a, b):
    for i, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return i
    return min(len(a), len(b))


def main():
    kob = os.path.abspath(sys.argv[1])
    repo = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    corpus = os.path.join(repo, "..", "shared", "corpus")
    sjis = os.path.join(corpus, "ja-prose.sjis")
    utf8 = os.path.join(corpus, "ja-prose.utf8")
    if not os.path.exists(sjis) or not os.path.exists(utf8):
        print("skipped: no corpus at %s" % corpus)
        return 77
    env = {"PATH": "/usr/bin:/bin", "LANG": "C", "TZ": "UTC"}
    base = run(kob, ["-f", "-w%d" % WIDTH, sjis], env)
    if base.returncode != 0 or not base.stdout:
        print("FAIL: the Shift_JIS run: status %d" % base.returncode)
        return 1
    want = subprocess.run(["iconv", "-f", "CP932", "-t", "UTF-8"], input=base.stdout,
                          stdout=subprocess.PIPE, check=True).stdout
    want = want.replace(b"\r\n", b"\n")
    if want.endswith(b"\x1a"):
        want = want[:-1]
    runs = {
        "--utf8 file": run(kob, ["--utf8", "-f", "-w%d" % WIDTH, utf8], env),
        "--utf8 standard input": run(kob, ["--utf8", "-f", "-w%d" % WIDTH], env, utf8),
        "KOBCODE=utf8": run(kob, ["-f", "-w%d" % WIDTH, utf8], dict(env, KOBCODE="utf8")),
        "found in a file": run(kob, ["-f", "-w%d" % WIDTH, utf8], env),
        "found in standard input": run(kob, ["-f", "-w%d" % WIDTH], env, utf8),
    }
    if run(kob, ["-f", "-w%d" % WIDTH], env, sjis).stdout != base.stdout:
        print("FAIL: Shift_JIS on standard input was not read as Shift_JIS")
        return 1
    failures = 0
    for name, p in runs.items():
        if p.returncode != 0:
            print("FAIL: %s: status %d, %s" % (name, p.returncode, p.stderr[-300:]))
            failures += 1
        if p.stdout != want:
            i = first_difference(p.stdout, want)
            print("FAIL: %s: %d bytes, expected %d; first difference at byte %d: %r / %r"
                  % (name, len(p.stdout), len(want), i, p.stdout[i:i + 40], want[i:i + 40]))
            failures += 1
    print("utf8: %d bytes of output compared in %d runs" % (len(want), len(runs)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
