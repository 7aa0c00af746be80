#!/usr/bin/env python3
"""The fast layers change nothing: every run gives the same bytes as the
character path alone.

Usage: reference_corpus.py KOB [--full]

Runs kob twice for each option set below, once as it is and once with
KOB_REFERENCE=1 (every fast layer off), on slices of the real-text corpus
in ../shared/corpus (the Japanese prose and the mixed text, their UTF-8
twins for --utf8, and variants made here with tabs and with embedded
command lines), and compares standard output, standard error and the exit
status byte for byte.  Each option set reads its own slice of the corpus,
so that together they cover much of it; a few common sets read the whole
files.  --full gives every set the whole files (slow, for fast-layer work).
Exits 77 (skipped) when ../shared is absent.
"""
import concurrent.futures
import os
import shutil
import subprocess
import sys
import tempfile

SLICE_LINES = 3000  # about 150 KB of the Japanese prose

JIS = ["-r//\\e$B/k//\\e(B/K/"]
HEADER = ["-pg", "-pl50", "-ph/ja-prose//%p/", "-pf//- %p -//2"]
TEN_REPLACEMENTS = ["-r/%s/%s/" % (w, w.upper()) for w in (
    "debian", "linux", "file", "the", "and", "kernel", "package", "user", "system", "command")]
# Decorations around brackets (start codes 1a/2a, end codes 1A/2A), the
# brackets themselves replaced by the codes.
DECORATIONS = ["-r/\x81u/<b>/1a/\x81v/<\\/b>/1A/(/<i>/2a/)/<\\/i>/2A/"]

# name, corpus kind, words.  Kinds: ja, mixed (Shift_JIS), ja8, mixed8
# (the UTF-8 twins), tabs (Japanese prose with tabs), cmds (Japanese prose
# with command lines), odd8 (the UTF-8 prose with odd characters, below).
# A name ending in "*" reads the whole file.
SETS = [
    ("pass-through*", "ja", []),
    ("pass-through mixed*", "mixed", []),
    ("no progress line", "ja", ["-/"]),
    ("fill 60*", "ja", ["-f", "-w60"]),
    ("fill 60 mixed*", "mixed", ["-f", "-w60"]),
    ("fill 40", "ja", ["-f", "-w40"]),
    ("fill 250", "mixed", ["-f", "-w250"]),
    ("wrap without fill", "ja", ["-w50"]),
    ("justify a", "ja", ["-f", "-w60", "-a"]),
    ("justify a0 / a9", "mixed", ["-f", "-w60", "-a0", "-a9"]),
    ("justify aj*", "ja", ["-f", "-w60", "-aj"]),
    ("justify aj mixed", "mixed", ["-f", "-w60", "-aj"]),
    ("justify ab", "ja", ["-f", "-w60", "-ab"]),
    ("centre", "mixed", ["-f", "-w60", "-ac"]),
    ("right", "ja", ["-f", "-w60", "-ar"]),
    ("sj", "mixed", ["-f", "-w60", "-sj"]),
    # Runs begin after a blank under sj unless a kplist mark or (ke) a
    # sentence's first capital follows it; ss keeps them off.
    ("aj ke", "mixed", ["-f", "-w60", "-aj", "-ke"]),
    ("sj ss", "mixed", ["-f", "-w60", "-sj", "-ss"]),
    ("sj kp of opening marks", "mixed", ["-f", "-w60", "-sj", "-kp=\x81u\x81i\x81m"]),
    ("no hanging (ko)", "ja", ["-f", "-w60", "-ko"]),
    ("no kinsoku (kx)", "ja", ["-f", "-w60", "-kx"]),
    ("kn kh", "mixed", ["-f", "-w60", "-kn", "-kh"]),
    ("kc kz", "mixed", ["-f", "-w60", "-kc", "-kz"]),
    ("kk", "ja", ["-f", "-w60", "-kk"]),
    ("ke kf", "mixed", ["-f", "-w60", "-ke", "-kf"]),
    ("kj", "ja", ["-f", "-w60", "-kj"]),
    ("own kinsoku lists", "ja", ["-f", "-w60", "-kt=\x81B\x81A", "-km/\x81u", "-kd=\x81B"]),
    ("as", "mixed", ["-f", "-w60", "-as"]),
    ("ss", "mixed", ["-f", "-w60", "-ss"]),
    ("indent i h ip", "ja", ["-f", "-w60", "-i4", "-h2", "-ip4"]),
    ("ai", "mixed", ["-f", "-w60", "-ai"]),
    ("ai2", "cmds", ["-e", "-f", "-w60", "-ai2"]),
    ("af ii il al", "ja", ["-af", "-w60", "-ii", "-il", "-al"]),
    ("tabs t4", "tabs", ["-t4"]),
    ("tabs t8 s8 fill", "tabs", ["-t8", "-s8", "-f", "-w60"]),
    ("sz sh sn", "mixed", ["-f", "-w60", "-sz", "-sh", "-sn"]),
    ("quote prefix", "ja", ["-q", "-f", "-w60"]),
    ("quote prefix text", "mixed", ["-q/| /", "-w72"]),
    ("paging header footer", "ja", ["-f", "-w60"] + HEADER),
    ("paging margins", "mixed", ["-f", "-w60", "-pg", "-pl20", "-pt2", "-pb2", "-po4", "-l2"]),
    ("page range", "ja", ["-f", "-w60", "-pg", "-pl30", "-pp3/40/2"]),
    ("ten replacements", "mixed", ["-f", "-w60"] + TEN_REPLACEMENTS),
    ("decorations", "ja", ["-f", "-w60", "-pm"] + DECORATIONS),
    ("decorations pn", "mixed", ["-f", "-w60", "-pn"] + DECORATIONS),
    ("embedded command lines", "cmds", ["-e"]),
    ("embedded command lines fill", "cmds", ["-e", "-f", "-w60"]),
    ("full to half width (ch)", "ja", ["-ch", "-f", "-w60"]),
    ("half to full width (cz2)", "mixed", ["-cz2", "-f", "-w60"]),
    ("non-kanji (nk)", "mixed", ["-nk", "-f", "-w60"]),
    ("nr nz", "ja", ["-nr", "-nz", "-f", "-w60"]),
    ("JIS*", "ja", JIS),
    ("JIS fill", "mixed", ["-f", "-w60"] + JIS),
    ("JIS wl", "ja", ["-f", "-w60", "-wl70"] + JIS),
    ("JIS pj", "mixed", ["-pj"] + JIS),
    ("JIS wk", "ja", ["-wk3", "-f", "-w60"]),
    # A justified line's text and fill written at once: through the JIS
    # loop, the byte limit, full-width fill (pj) and the --utf8 writer.
    ("JIS aj", "mixed", ["-f", "-w60", "-aj"] + JIS),
    ("JIS wl aj", "ja", ["-f", "-w60", "-aj", "-wl70"] + JIS),
    ("pj aj", "ja", ["-pj", "-f", "-w60", "-aj"]),
    # Justified lines whose start is written apart from their gathered
    # text: leading blanks to convert, codes before every line.
    ("aj indent s4", "ja", ["-f", "-w60", "-aj", "-i4", "-s4"]),
    ("aj indent sz codes r", "mixed", ["-f", "-w60", "-aj", "-i3", "-sz", "-r//[r]/r/"]),
    ("utf8 ab centre", "mixed8", ["--utf8", "-f", "-w50", "-ab", "-ac"]),
    ("JIS k alone", "mixed", ["-r//\\e$B/k/", "-f", "-w60"]),
    ("JIS pc nr", "ja", ["-pc", "-nr", "-w50"] + JIS),
    ("wl without JIS", "ja", ["-wl40"]),
    # The writer's own codes before the first output, before and at the end
    # of every line; the bare carriage return with leading blanks as tabs.
    ("codes r R L", "mixed", ["-f", "-w60", "-r//[r]/r//[R]/R//[L]\\n/L/"]),
    ("codes r", "ja", ["-r//[r]/r/"]),
    ("z s4", "tabs", ["-z", "-s4"]),
    ("utf8 pass-through*", "ja8", ["--utf8"]),
    ("utf8 fill 60*", "ja8", ["--utf8", "-f", "-w60"]),
    ("utf8 fill mixed", "mixed8", ["--utf8", "-f", "-w60"]),
    ("utf8 aj paging", "ja8", ["--utf8", "-f", "-w40", "-aj"] + HEADER),
    # What the run layer must hand back: widened characters, one-byte
    # characters as two-byte ones, lists of every kind, replacement keys
    # among common characters, and lines past the unwrapped limit.
    ("widening pw1", "ja", ["-f", "-w60", "-pw1", "-r/\x81u/<w>/1w/\x81v/<\\/w>/1W/"]),
    ("widening pw2 h", "mixed", ["-f", "-w60", "-pw2", "-r/(/<h>/1h/)/<\\/h>/1H/"]),
    ("pj without JIS", "mixed", ["-pj", "-f", "-w60"]),
    ("every character list", "mixed",
     ["-f", "-w60", "-aj", "-ai", "-sj", "-ka=\x81[", "-ku=\x81\x63", "-ks=\x81B\x81A",
      "-kp=\x81u", "-ki=\x81E", "-kt=\x81B\x81A\x81[", "-km=\x81u("]),
    ("replacement keys of common characters", "ja",
     ["-f", "-w60", "-r/\x82\xcc/NO/", "-r/\x81B/./", "-r/e/E/"]),
    ("long lines unwrapped", "long", []),
    ("long lines w200", "long", ["-w200"]),
    ("long lines fill 250 aj", "long", ["-f", "-w250", "-aj"]),
    ("utf8 no progress line", "mixed8", ["--utf8", "-/", "-w70"]),
    ("utf8 wl", "ja8", ["--utf8", "-wl60", "-f", "-w40"]),
    # The break search and the next-line peek of filling: the kinsoku rules
    # the fast search takes itself or hands to the general tests, and lines
    # that begin with blanks of every kind, one to four of them, and bullets.
    ("kb", "mixed", ["-f", "-w60", "-kb"]),
    ("kw phrase breaks", "ja", ["-f", "-w40", "-kw"]),
    ("kw kb mixed", "mixed", ["-f", "-w30", "-kw", "-kb"]),
    ("kw utf8", "ja8", ["--utf8", "-f", "-w40", "-kw"]),
    ("kw at 20 columns, lines split as planned", "ja", ["-f", "-w20", "-kw"]),
    ("kw14 justified at 24 columns", "ja", ["-f", "-w24", "-kw14", "-aj"]),
    ("indented lines", "indented", ["-f", "-w60"]),
    ("indented lines f3 ai", "indented", ["-f3", "-w60", "-ai"]),
    ("indented lines f4 af", "indented", ["-f4", "-w50", "-af"]),
    ("indented lines f5 ai h kh", "indented", ["-f5", "-w60", "-ai", "-h2", "-kh"]),
    # What the UTF-8 platform's loop over plain characters must hand back:
    # bytes that are no UTF-8, cut and overlong sequences, four bytes,
    # characters CP932 lacks or holds as look-alikes, the private use area.
    ("utf8 odd characters", "odd8", ["--utf8", "-f", "-w60"]),
    ("utf8 odd characters pass-through", "odd8", ["--utf8"]),
]


def slice_lines(lines, index, full):
    """The slice of option set `index`: SLICE_LINES lines from a paragraph
    start, the starts spread over the file."""
    if full or len(lines) <= SLICE_LINES:
        return lines
    start = (index * 7919) % (len(lines) - SLICE_LINES)
    while start > 0 and lines[start - 1].strip():
        start -= 1
    return lines[start:start + SLICE_LINES]


def with_tabs(lines):
    """Tabs at line starts and for the first double blank of a line."""
    out = []
    for n, line in enumerate(lines):
        if line.strip() and n % 3 == 0:
            line = b"\t" + line
        out.append(line.replace(b"  ", b"\t", 1))
    return out


# Command lines put before the paragraphs in turn; lines of the text that
# begin with the command character are moved off it.
COMMAND_LINES = [b".i0", b".i2", b".w50", b".aj", b".aj0", b".ac", b".ac0", b".w60",
                 b".q", b".q-", b".ar", b".ar0", b".h4", b".h0", b".sp1", b".ko"]


def with_commands(lines):
    out = []
    para = 0
    start = True
    for line in lines:
        if start and line.strip():
            out.append(COMMAND_LINES[para % len(COMMAND_LINES)] + b"\n")
            para += 1
        start = not line.strip()
        out.append(b" " + line if line.startswith(b".") else line)
    return out


# Put into the UTF-8 lines in turn, at a place that moves along the line.
ODD_UTF8 = [b"\xff", b"\xf0\x9f\x98\x80", b"\xe2\x98\x83", b"\xe3\x80\x9c", b"\xc2\xa5",
            b"\xee\x80\x80", b"\xc3\xa9", b"\xe3\x81", b"\xe0\x80\xaf", b"\xed\xa0\x80",
            b"\xef\xbb\xbf", b"\x82\xa0", b"\xef\xbd\xb1", b"\xce\xb1"]


def with_odd_utf8(lines):
    out = []
    for n, line in enumerate(lines):
        if line.strip() and n % 2 == 0:
            at = (n * 13) % len(line)
            line = line[:at] + ODD_UTF8[n // 2 % len(ODD_UTF8)] + line[at:]
        out.append(line)
    return out


def joined(lines):
    """Each paragraph on one line, so that lines reach the unwrapped limit
    and the ends of the column table and the line buffer."""
    out = []
    para = []
    for line in lines:
        if line.strip():
            para.append(line.rstrip(b"\r\n"))
        else:
            if para:
                out.append(b"".join(para) + b"\n")
                para = []
            out.append(line)
    if para:
        out.append(b"".join(para) + b"\n")
    return out


# Line starts put before the lines in turn: blanks of every kind (the
# one-byte blank, the full-width blank, the two-byte half-width blank, the
# tab), one to four of them, and bullets of kilist.
LINE_STARTS = [b"", b" ", b"\x81\x40", b"  ", b"", b"\t ", b"    ", b"\x86\x40",
               b"\x81\x45 ", b" \x81\x40 ", b"* ", b"\x81\x45"]


def indented(lines):
    out = []
    for n, line in enumerate(lines):
        out.append(LINE_STARTS[n % len(LINE_STARTS)] + line if line.strip() else line)
    return out


def make_input(tmp, corpus, name, kind, index, full):
    source = {"ja": "ja-prose.sjis", "mixed": "mixed.sjis", "ja8": "ja-prose.utf8",
              "mixed8": "mixed.utf8", "tabs": "ja-prose.sjis", "cmds": "ja-prose.sjis",
              "long": "ja-prose.sjis", "indented": "mixed.sjis", "odd8": "ja-prose.utf8"}[kind]
    with open(os.path.join(corpus, source), "rb") as f:
        lines = f.readlines()
    lines = slice_lines(lines, index, full or name.endswith("*"))
    if kind == "tabs":
        lines = with_tabs(lines)
    elif kind == "long":
        lines = joined(lines)
    elif kind == "cmds":
        lines = with_commands(lines)
    elif kind == "indented":
        lines = indented(lines)
    elif kind == "odd8":
        lines = with_odd_utf8(lines)
    path = os.path.join(tmp, "in%02d.txt" % index)
    with open(path, "wb") as f:
        f.writelines(lines)
    return path


def run(kob, words, path, tmp, reference):
    env = {"PATH": "/usr/bin:/bin", "LANG": "C", "TZ": "UTC"}
    if reference:
        env["KOB_REFERENCE"] = "1"
    args = [kob.encode()] + [w.encode("latin-1") for w in words] + [os.path.basename(path).encode()]
    p = subprocess.run(args, env=env, cwd=tmp, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                       stderr=subprocess.PIPE, check=False, timeout=120)
    return p.returncode, p.stdout, p.stderr


def first_difference(a, b):
    for i, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return i
    return min(len(a), len(b))


def compare(kob, tmp, corpus, index, name, kind, words, full):
    path = make_input(tmp, corpus, name, kind, index, full)
    fast = run(kob, words, path, tmp, False)
    ref = run(kob, words, path, tmp, True)
    problems = []
    if fast[0] != ref[0]:
        problems.append("status %d, reference %d" % (fast[0], ref[0]))
    for what, a, b in (("stdout", fast[1], ref[1]), ("stderr", fast[2], ref[2])):
        if a != b:
            i = first_difference(a, b)
            problems.append("%s: %d bytes, reference %d; first difference at byte %d: %r / %r"
                            % (what, len(a), len(b), i, a[i:i + 40], b[i:i + 40]))
    if not ref[1]:
        problems.append("no output: the option set tests nothing")
    return name, words, len(ref[1]), problems


def main():
    args = sys.argv[1:]
    if not args or args[0].startswith("-") or any(a != "--full" for a in args[1:]):
        print("usage: reference_corpus.py KOB [--full]", file=sys.stderr)
        return 2
    kob = os.path.abspath(args[0])
    if not os.access(kob, os.X_OK):
        print("reference_corpus.py: %s: not a program" % args[0], file=sys.stderr)
        return 2
    full = "--full" in args[1:]
    repo = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    corpus = os.path.join(repo, "..", "shared", "corpus")
    if not all(os.path.exists(os.path.join(corpus, f))
               for f in ("ja-prose.sjis", "mixed.sjis", "ja-prose.utf8", "mixed.utf8")):
        print("skipped: no corpus at %s" % corpus)
        return 77
    tmp = tempfile.mkdtemp(prefix="kob-reference-")
    failures = 0
    compared = 0
    try:
        workers = max(2, min(8, os.cpu_count() or 2))
        with concurrent.futures.ThreadPoolExecutor(max_workers=workers) as pool:
            jobs = [pool.submit(compare, kob, tmp, corpus, i, name, kind, words, full)
                    for i, (name, kind, words) in enumerate(SETS)]
            for job in jobs:
                name, words, size, problems = job.result()
                compared += size
                for p in problems:
                    print("FAIL: %s (%s): %s" % (name, " ".join(words), p))
                failures += bool(problems)
    finally:
        shutil.rmtree(tmp)
    print("reference: %d option sets, %d bytes of output compared, %d differ"
          % (len(SETS), compared, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
