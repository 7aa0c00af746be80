#!/usr/bin/env python3
"""Where the line breaks of Japanese prose fall, judged by an independent
segmenter: MeCab with the IPA dictionary (Debian: mecab, mecab-ipadic-utf8).

Formats ../shared/corpus/ja-prose.sjis at each width with kob in several
settings and with nkf -f, and for every inner line break (one that does not
end a paragraph) decides with MeCab's analysis of the paragraph whether it
falls

- inside a word: strictly inside one of MeCab's tokens;
- inside a phrase: inside a word, or just before a token that leans on the
  one in front of it (a particle, an auxiliary verb, a suffix or another
  dependent word: 助詞, 助動詞, 接尾, 非自立), unless that one is a symbol.

fill = mean display width of the lines that do not end a paragraph / width.

Usage: bench/phrase_breaks.py [--kob build/kob] [--corpus FILE] [--widths 40,20]
Never part of `make test`: it needs MeCab and takes about a minute.
"""
import argparse
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DEPENDENT_POS = {"助詞", "助動詞"}
DEPENDENT_POS1 = {"接尾", "非自立"}


def strip_blanks(text):
    return "".join(ch for ch in text if ch not in " \t\u3000")


def is_wide(ch):
    return ord(ch) >= 0x80


def paragraphs_of(text):
    """Paragraphs as lists of lines (blank lines separate them)."""
    paras, cur = [], []
    for line in text.split("\n"):
        if line.strip(" \u3000") == "":
            if cur:
                paras.append(cur)
                cur = []
        else:
            cur.append(line)
    if cur:
        paras.append(cur)
    return paras


def joined(lines):
    """A paragraph's lines joined as the formatter joins them: a blank
    between two lines unless both sides are Japanese."""
    out = lines[0]
    for line in lines[1:]:
        if out and line and is_wide(out[-1]) and is_wide(line[0]):
            out += line
        else:
            out += " " + line
    return out


def analyse(paragraphs):
    """MeCab tokens of every paragraph: lists of (start, end, dependent,
    symbol) in the coordinates of the paragraph's text without blanks."""
    text = "\n".join(p.replace("\n", " ") for p in paragraphs) + "\n"
    out = subprocess.run(["mecab"], input=text.encode("utf-8"), stdout=subprocess.PIPE,
                         check=True).stdout.decode("utf-8")
    result, tokens, pos = [], [], 0
    stripped = [strip_blanks(p) for p in paragraphs]
    for line in out.split("\n"):
        if line == "EOS":
            result.append(tokens)
            tokens, pos = [], 0
            continue
        if not line:
            continue
        surface, _, feature = line.partition("\t")
        surface = strip_blanks(surface)
        if not surface:
            continue
        f = feature.split(",")
        dependent = f[0] in DEPENDENT_POS or (len(f) > 1 and f[1] in DEPENDENT_POS1)
        symbol = f[0] == "記号"
        s = stripped[len(result)]
        at = s.find(surface, pos)
        if at < 0:
            continue
        tokens.append((at, at + len(surface), dependent, symbol))
        pos = at + len(surface)
    return result


def width_of(line):
    return len(line.encode("cp932", errors="replace"))


def measure(output, source_paras, tokens_of, width):
    """Shares of inner breaks inside a word and inside a phrase, and fill."""
    out_paras = paragraphs_of(output)
    inner = in_word = in_phrase = 0
    widths = []
    skipped = 0
    if len(out_paras) != len(source_paras):
        raise SystemExit("paragraph count differs: %d formatted, %d in the source"
                         % (len(out_paras), len(source_paras)))
    for lines, src, tokens in zip(out_paras, source_paras, tokens_of):
        if strip_blanks("".join(lines)) != strip_blanks(src):
            skipped += 1
            continue
        starts = {t[0]: t for t in tokens}
        inside = set()
        for s, e, _, _ in tokens:
            inside.update(range(s + 1, e))
        ends = {t[1]: t for t in tokens}
        k = 0
        for line in lines[:-1]:
            widths.append(width_of(line))
            k += len(strip_blanks(line))
            inner += 1
            if k in inside:
                in_word += 1
                in_phrase += 1
            else:
                nxt, prev = starts.get(k), ends.get(k)
                if nxt and prev and nxt[2] and not prev[3] and not nxt[3]:
                    in_phrase += 1
    fill = sum(widths) / len(widths) / width if widths else 0.0
    return inner, in_word, in_phrase, fill, skipped


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--kob", default=os.path.join(HERE, "..", "build", "kob"))
    ap.add_argument("--corpus", default=os.path.join(HERE, "..", "..", "shared", "corpus",
                                                     "ja-prose.sjis"))
    ap.add_argument("--widths", default="40,20")
    ap.add_argument("--extra", action="append", default=[],
                    help="another kob setting to measure, as NAME=WORD,WORD")
    args = ap.parse_args()
    for tool in ["mecab"]:
        if shutil.which(tool) is None:
            raise SystemExit("%s is not installed (apt-get install mecab mecab-ipadic-utf8)" % tool)
    raw = open(args.corpus, "rb").read()
    source = raw.decode("cp932")
    source_paras = [joined(p) for p in paragraphs_of(source)]
    tokens_of = analyse(source_paras)
    settings = [("defaults", []), ("kw", ["-kw"]), ("@strict", ["-@strict"]),
                ("@phrase", ["-@phrase"])]
    for e in args.extra:
        name, _, words = e.partition("=")
        settings.append((name, ["-" + w for w in words.split(",") if w]))
    print("| width | setting | inner breaks | inside a word | inside a phrase | fill |")
    print("|---:|---|---:|---:|---:|---:|")
    for width in [int(w) for w in args.widths.split(",")]:
        runs = []
        for name, words in settings:
            cmd = [args.kob, "-/", "-f", "-w%d" % width] + words
            out = subprocess.run(cmd, input=raw, stdout=subprocess.PIPE, check=True).stdout
            runs.append(("kob " + name, out))
        if shutil.which("nkf"):
            out = subprocess.run(["nkf", "-S", "-s", "-f%d" % width], input=raw,
                                 stdout=subprocess.PIPE, check=True).stdout
            runs.append(("nkf -f%d" % width, out))
        for name, out in runs:
            text = out.replace(b"\r\n", b"\n").rstrip(b"\x1a").decode("cp932", errors="replace")
            inner, w, p, fill, skipped = measure(text, source_paras, tokens_of, width)
            note = " (%d paragraphs not matched)" % skipped if skipped else ""
            print("| %d | %s | %d | %.1f %% | %.1f %% | %.3f |%s"
                  % (width, name, inner, 100.0 * w / inner, 100.0 * p / inner, fill, note))
            sys.stdout.flush()


if __name__ == "__main__":
    main()
