#!/usr/bin/env python3
"""The examples of docs/guide.md are the golden cases of tests/golden/guide/.

Usage: guide_examples.py

For every example of the guide (a line "<!-- example: NAME -->" followed by
its files, its command and its output) checks that the golden case NAME has
the same command words, the same input and files, and the same output as the
guide shows it (the output without CR and the final 0x1A, form feeds shown as
^L and escapes as ^[), and that every golden case of the folder is shown in
the guide (or named in a line "<!-- case: NAME -->").  The golden cases themselves run as tests of their own.
"""
import os
import re
import shlex
import sys

BLOCK = re.compile(r"(?:File `([^`]+)`( \(Shift_JIS\))?:\n\n)?```(\w+)\n(.*?)\n```", re.S)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def shown(data, encoding):
    data = data.replace(b"\r", b"")
    if data.endswith(b"\x1a"):
        data = data[:-1]
    data = data.replace(b"\x0c", b"^L").replace(b"\x1b", b"^[")
    return data.decode(encoding).rstrip("\n")


def check_example(name, body, golden):
    problems = []
    stem = os.path.join(golden, name)
    files, command, output = {}, None, None
    sjis = False
    for fname, is_sjis, lang, text in BLOCK.findall(body):
        if fname:
            files[fname] = (text, bool(is_sjis))
            sjis = sjis or bool(is_sjis)
        elif lang == "sh":
            command = text
        elif output is None and command is not None:
            output = text
    if command is None or output is None:
        return ["%s: no command or no output in the guide" % name]
    words = shlex.split(command)
    stdin_name = None
    if "<" in words:
        i = words.index("<")
        stdin_name = words[i + 1]
        words = words[:i] + words[i + 2:]
    if words[0] != "kob":
        problems.append("%s: the command does not run kob" % name)
    args = read(stem + ".args").decode("utf-8").split("\n")[:-1]
    if words[1:] != args:
        problems.append("%s: command words %r, golden case %r" % (name, words[1:], args))
    for fname, (text, is_sjis) in files.items():
        want = (text + "\n").encode("cp932" if is_sjis else "utf-8")
        path = stem + ".in" if fname == stdin_name else os.path.join(stem + ".files", fname)
        if not os.path.exists(path) or read(path) != want:
            problems.append("%s: file %s differs from %s" % (name, fname, path))
    if stdin_name and stdin_name not in files:
        problems.append("%s: the guide does not show %s" % (name, stdin_name))
    got = shown(read(stem + ".out"), "cp932" if sjis else "utf-8")
    if got != output:
        problems.append("%s: output differs:\n--- guide\n%s\n--- golden\n%s" % (name, output, got))
    return problems


def main():
    repo = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    guide = read(os.path.join(repo, "docs", "guide.md")).decode("utf-8")
    golden = os.path.join(repo, "tests", "golden", "guide")
    pieces = re.split(r"<!-- example: (\w+) -->\n", guide)
    problems = []
    names = []
    for i in range(1, len(pieces), 2):
        name = pieces[i]
        body = re.split(r"\n#+ ", pieces[i + 1])[0]
        names.append(name)
        problems += check_example(name, body, golden)
    cases = {f[:-5] for f in os.listdir(golden) if f.endswith(".args")}
    # Cases the prose describes without showing them as examples.
    names += re.findall(r"<!-- case: (\w+) -->", guide)
    for missing in sorted(cases - set(names)):
        problems.append("%s: golden case not shown in the guide" % missing)
    for p in problems:
        print("FAIL: " + p)
    print("guide: %d examples checked" % len(names))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
