#!/usr/bin/env python3
"""The manual page renders cleanly and describes every command word.

Usage: man_page.py KOB

Renders man/kob.1 with `groff -man -Tutf8 -ww` (skipped, status 77, when
groff is not installed) and requires no warnings; checks that every command
word of the help screen (`kob --help`) and every hidden command word has an
entry of its own, and that the sections a manual page needs are there.
"""
import os
import re
import shutil
import subprocess
import sys

HIDDEN = ["wl", "wk", "af", "sk", "re", "es", "ec", "pc", "kj", "kb", "nw", "d", "dd", "z", "be", "v"]
SECTIONS = ["NAME", "SYNOPSIS", "DESCRIPTION", "INVOCATION", "\"COMMAND WORDS\"",
            "\"EMBEDDED SYMBOLS\"", "EXPRESSIONS", "UTF-8", "ENVIRONMENT", "FILES",
            "\"EXIT STATUS\"", "EXAMPLES"]


def main():
    kob = os.path.abspath(sys.argv[1])
    repo = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    page = os.path.join(repo, "man", "kob.1")
    source = open(page, encoding="ascii").read()
    failures = []
    help_text = subprocess.run([kob, "--help"], stdout=subprocess.PIPE, stdin=subprocess.DEVNULL,
                               env={"PATH": "/usr/bin:/bin", "LANG": "C"}, check=True).stdout
    words = []
    for line in help_text.split(b"\r\n"):
        m = re.match(rb"  ([a-z]{1,2})(?![a-z])", line)
        if m:
            words.append(m.group(1).decode())
    if len(words) < 70:
        failures.append("only %d command words found on the help screen" % len(words))
    entries = set(re.findall(r"^\.TP\n\.BI? ([a-z]{1,2})(?![a-z])", source, re.M))
    for w in words + HIDDEN:
        if w not in entries:
            failures.append("no entry for the command word %s" % w)
    for s in SECTIONS:
        if not re.search(r"^\.SH %s$" % re.escape(s), source, re.M):
            failures.append("no section %s" % s)
    for env in ["KOB", "KOBPATH", "TMP", "KOBCODE"]:
        if not re.search(r"^\.TP\n\.B %s$" % env, source, re.M):
            failures.append("no entry for the environment variable %s" % env)
    if shutil.which("groff") is None:
        for f in failures:
            print("FAIL: " + f)
        print("skipped: groff is not installed")
        return 1 if failures else 77
    r = subprocess.run(["groff", "-man", "-Tutf8", "-ww", page], stdout=subprocess.PIPE,
                       stderr=subprocess.PIPE)
    if r.returncode != 0 or r.stderr:
        failures.append("groff: status %d, %s" % (r.returncode, r.stderr.decode(errors="replace")))
    for f in failures:
        print("FAIL: " + f)
    print("man page: %d command words checked" % len(words + HIDDEN))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
