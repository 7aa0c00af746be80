#!/usr/bin/env python3
"""Fills a slice of the real-text corpus and checks the line breaks.

Usage: kinsoku_corpus.py KOB

Takes the first paragraphs of ../shared/corpus/ja-prose.sjis and mixed.sjis
(../shared relative to the repository), fills them with `-f -wN` for widths
20 to 80 (and at 40 with `ko` and with `a`), and checks every output with
../shared/tools/kinsoku-check.py (the formatter's own default line-start and
line-end lists) and with a check of Western word cuts against the source:

- no continuation line begins with a character that may not begin a line,
- no line ends with an opening bracket before a continuation line,
- no line is wider than the width except by one hanging closing mark
  (with `ko` none is wider at all),
- no Western word is cut unless it fills its line alone,
- no double-byte character is split, no line keeps trailing blanks.

A blank directly before a closing mark is a legal split point (the blank
is dropped there and the mark begins the line), so such blanks are taken
out of the source first.  Exits 77 (skipped) when ../shared is absent.
"""
import json
import os
import subprocess
import sys
import tempfile

PARAGRAPHS = {"ja-prose.sjis": 400, "mixed.sjis": 200}
# Widths and extra words: every width plain, then no hanging (no line
# may pass the width at all) and justification.
RUNS = [(w, []) for w in (20, 30, 40, 50, 60, 70, 80)] + [(40, ["-ko"]), (40, ["-a"])]
KT = set("\uff64\uff61,.;:\uff65)]}>\uff63\uff9f\uff9e!?"
         "、。，．；：・！？\u2019\u201d）〕］｝〉》＞」』】")
BLANKS = " \u3000"


def source_slice(path, count):
    text = open(path, "rb").read().decode("cp932")
    pars = text.split("\n\n")[:count]
    out = []
    for par in pars:
        chars = []
        for ch in par:
            if ch in KT:
                while chars and chars[-1] in BLANKS:
                    chars.pop()
            chars.append(ch)
        out.append("".join(chars))
    return "\n\n".join(out) + "\n"


def stream(text, line_breaks):
    """Characters without blanks, and the positions in that stream of line
    ends, and also of blanks unless line_breaks is set."""
    chars, marks = [], set()
    for ch in text:
        if ch == "\n":
            marks.add(len(chars))
        elif ch in BLANKS or ch in "\t\r\f\x1a":
            if not line_breaks:
                marks.add(len(chars))
        else:
            chars.append(ch)
    return "".join(chars), marks


def is_word(ch):
    return ch.isascii() and ch.isalnum()


def word_cuts(src, out):
    """Output breaks between two ASCII letters or digits where the source
    has no blank and the line before the break holds more than one word."""
    s_chars, s_blank = stream(src, False)
    o_chars, _ = stream(out, True)
    if s_chars != o_chars:
        return ["the characters of the output differ from the source"]
    bad = []
    pos = 0
    lines = out.split("\n")
    for i, line in enumerate(lines):
        body = line.strip(BLANKS + "\r")
        pos += sum(1 for ch in line if ch not in BLANKS and ch not in "\t\r\f\x1a")
        nxt = lines[i + 1].strip(BLANKS + "\r") if i + 1 < len(lines) else ""
        if not body or not nxt:
            continue
        if is_word(body[-1]) and is_word(nxt[0]) and pos not in s_blank:
            if any(ch in BLANKS for ch in body):
                bad.append("%r | %r" % (line, lines[i + 1]))
    return bad


def main():
    kob = os.path.abspath(sys.argv[1])
    repo = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    shared = os.path.join(repo, "..", "shared")
    corpus = os.path.join(shared, "corpus")
    checker = os.path.join(shared, "tools", "kinsoku-check.py")
    if not os.path.isdir(corpus) or not os.path.exists(checker):
        print("skipped: no corpus at %s" % corpus)
        return 77
    failures = 0
    checks = 0
    with tempfile.TemporaryDirectory() as tmp:
        for name, count in PARAGRAPHS.items():
            src = source_slice(os.path.join(corpus, name), count)
            src_path = os.path.join(tmp, "in.sjis")
            with open(src_path, "wb") as f:
                f.write(src.encode("cp932"))
            for w, extra in RUNS:
                out = subprocess.run([kob, "-f", "-w%d" % w] + extra + [src_path], cwd=tmp,
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                     stdin=subprocess.DEVNULL, check=True).stdout
                out_path = os.path.join(tmp, "out.sjis")
                with open(out_path, "wb") as f:
                    f.write(out)
                res = json.loads(subprocess.run(
                    [sys.executable, checker, out_path, str(w), "--rules", "kob",
                     "--encoding", "sjis", "--json"],
                    stdout=subprocess.PIPE, check=True).stdout)
                faults = {k: res[k] for k in ("start_prohibited", "start_ascii_close",
                                               "end_prohibited", "end_ascii_open", "overflow",
                                               "broken_chars", "trailing_blanks")
                          if res[k]}
                if "-ko" in extra and res["over_width"]:
                    faults["over_width"] = res["over_width"]
                text = out.rstrip(b"\x1a").decode("cp932").replace("\r\n", "\n")
                cuts = word_cuts(src, text)
                checks += 1
                label = "%s -w%d%s: %d lines, fill %.3f" % (name, w, "".join(" " + e for e in extra),
                                                        res["lines"], res["fill"])
                if faults or cuts:
                    failures += 1
                    print("FAIL", label, faults, res["start_chars"], res["end_chars"])
                    for c in cuts[:5]:
                        print("  word cut:", c)
                else:
                    print("ok  ", label, "hanging", res["hanging"])
    print("%d passed, %d failed" % (checks - failures, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
