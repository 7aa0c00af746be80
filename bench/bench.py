#!/usr/bin/env python3
"""Measures kob in the modes a user runs most against cat and its peers.

Usage: bench.py --kob KOB [--repeat N] [--memory-sizes MB ...] [MB]

Inputs (made once under $OUT, default /tmp/kob-bench): the Japanese corpus
repeated to MB megabytes (Shift_JIS, and its UTF-8 twin), the mixed corpus
the same, and the Japanese text with a command line before each paragraph.
Each command reads its input from a file and writes into a pipe
(`| cat > /dev/null`); its standard error is /dev/null, not a terminal, so
kob draws no progress line.
The figures are the median of --repeat runs: wall-clock seconds, MB/s of
the file the command reads, the same per second of user + system CPU time
(steadier on a loaded machine), and the ratios of both to the peer of the
row.  Peak resident memory of kob is then measured in a few modes at
each of --memory-sizes (default 10 and 100 MB), to show it stays flat.
Never part of `make test`: timing belongs here.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SHARED = os.path.normpath(os.path.join(HERE, "..", "..", "shared"))
CORPUS = os.path.join(SHARED, "corpus")

TEN_REPLACEMENTS = " ".join("'-r/%s/%s/'" % (w, w.upper()) for w in (
    "debian", "linux", "file", "the", "and", "kernel", "package", "user", "system", "command"))
HEADER = "-pg '-ph/ja-prose//%p/' '-pf//- %p -//'"
JIS = "'-r//\\e$B/k//\\e(B/K/'"


def big(out, name, mb):
    """The corpus `name` repeated to mb MB: (Shift_JIS path, UTF-8 path)."""
    sjis = os.path.join(out, "%s-%dM.sjis" % (name, mb))
    utf8 = sjis[:-5] + ".utf8"
    if not (os.path.exists(sjis) and os.path.exists(utf8)):
        subprocess.run(["sh", os.path.join(CORPUS, "big.sh"), str(mb)], check=True,
                       env=dict(os.environ, OUT=out, CORPUS=os.path.join(CORPUS, name + ".sjis")),
                       stdout=subprocess.DEVNULL)
    return sjis, utf8


def with_commands(sjis):
    """The text with a command line (.i0 / .i2) before every paragraph; lines
    of the text that begin with the command character are moved off it."""
    cmds = sjis[:-5] + "-cmd.sjis"
    if not os.path.exists(cmds):
        with open(sjis, "rb") as f, open(cmds + ".tmp", "wb") as g:
            para = 0
            start = True
            for line in f:
                if start and line.strip():
                    g.write(b".i2\n" if para % 2 else b".i0\n")
                    para += 1
                start = not line.strip()
                g.write(b" " + line if line.startswith(b".") else line)
        os.rename(cmds + ".tmp", cmds)
    return cmds


def run_once(cmd, infile):
    """cmd < infile | cat > /dev/null: (wall seconds, CPU seconds, peak KiB)."""
    with tempfile.NamedTemporaryFile("r", suffix=".time") as t:
        shell = "/usr/bin/time -f '%%U %%S %%M' -o %s %s < %s 2>/dev/null | cat > /dev/null" % (
            t.name, cmd, infile)
        start = time.monotonic()
        subprocess.run(shell, shell=True, check=False)
        secs = time.monotonic() - start
        fields = open(t.name).read().split()
    return secs, float(fields[-3]) + float(fields[-2]), int(fields[-1])


def measure(cmd, infile, repeat):
    runs = [run_once(cmd, infile) for _ in range(repeat)]
    return (statistics.median(r[0] for r in runs), statistics.median(r[1] for r in runs),
            max(r[2] for r in runs))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--kob", required=True)
    ap.add_argument("--repeat", type=int, default=5, help="runs of each command; the median counts")
    ap.add_argument("--memory-sizes", type=int, nargs="*", default=[10, 100],
                    help="input sizes (MB) of the peak-memory table; none to skip it")
    ap.add_argument("size", nargs="?", type=int, default=30, help="MB of input (default 30)")
    a = ap.parse_args()
    kob = os.path.abspath(a.kob)
    out = os.environ.get("OUT", "/tmp/kob-bench")
    os.makedirs(out, exist_ok=True)
    if not os.path.exists("/usr/bin/time"):
        sys.exit("bench: /usr/bin/time is needed (Debian package time)")
    if not os.path.exists(os.path.join(CORPUS, "ja-prose.sjis")):
        sys.exit("bench: no corpus at %s" % CORPUS)
    have_nkf = shutil.which("nkf") is not None

    sjis, utf8 = big(out, "ja-prose", a.size)
    msjis, mutf8 = big(out, "mixed", a.size)
    cmds = with_commands(sjis)
    fmt = "fmt -w 60 (Shift_JIS bytes)"
    cases = [
        # label, command, input, peer label
        ("cat", "cat", sjis, None),
        (fmt, "fmt -w 60", sjis, None),
        ("fmt -w 60 (UTF-8 twin)", "fmt -w 60", utf8, None),
        ("iconv CP932 -> ISO-2022-JP", "iconv -f CP932 -t ISO-2022-JP", sjis, None),
    ]
    if have_nkf:
        cases.append(("nkf -f60", "nkf -f60", sjis, None))
    cases += [
        ("kob pass-through", kob, sjis, "cat"),
        ("kob -f -w60", kob + " -f -w60", sjis, fmt),
        ("kob -f -w60 -aj", kob + " -f -w60 -aj", sjis, fmt),
        ("kob -f -w60 -pg, header and footer", kob + " -f -w60 " + HEADER, sjis, fmt),
        ("kob -f -w60, ten replacements", kob + " -f -w60 " + TEN_REPLACEMENTS, sjis, fmt),
        ("kob -e -f -w60, command lines", kob + " -e -f -w60", cmds, fmt),
        ("kob -e -f -w60, both", kob + " -e -f -w60 " + TEN_REPLACEMENTS, cmds, fmt),
        ("kob JIS output (k/K codes)", kob + " " + JIS, sjis, "iconv CP932 -> ISO-2022-JP"),
        ("kob JIS output, -wl1024", kob + " -wl1024 " + JIS, sjis, "iconv CP932 -> ISO-2022-JP"),
        ("kob --utf8 -f -w60 (UTF-8 twin)", kob + " --utf8 -f -w60", utf8,
         "fmt -w 60 (UTF-8 twin)"),
        ("kob -f -w40", kob + " -f -w40", sjis, fmt),
        ("kob -f -w40 -kw (phrase breaks)", kob + " -f -w40 -kw", sjis, "kob -f -w40"),
        ("kob -f -w20", kob + " -f -w20", sjis, fmt),
        ("kob -f -w20 -kw (phrase breaks)", kob + " -f -w20 -kw", sjis, "kob -f -w20"),
        ("kob pass-through (mixed)", kob, msjis, "kob pass-through"),
        ("kob -f -w60 (mixed)", kob + " -f -w60", msjis, "kob -f -w60"),
        ("kob --utf8 -f -w60 (mixed, UTF-8)", kob + " --utf8 -f -w60", mutf8,
         "kob --utf8 -f -w60 (UTF-8 twin)"),
    ]
    print("%d MB input: %s %d bytes, %s %d bytes; median of %d runs; load average %.1f"
          % (a.size, os.path.basename(sjis), os.path.getsize(sjis), os.path.basename(msjis),
             os.path.getsize(msjis), a.repeat, os.getloadavg()[0]))
    print()
    print("| command | seconds | MB/s | cpu MB/s | x peer | x peer, cpu | peer | peak MiB |")
    print("|---|---:|---:|---:|---:|---:|---|---:|")
    results = {}
    for label, cmd, infile, peer in cases:
        secs, cpu, kib = measure(cmd, infile, a.repeat)
        mb = os.path.getsize(infile) / 1e6
        mbs, cpu_mbs = mb / max(secs, 1e-6), mb / max(cpu, 0.01)
        results[label] = (mbs, cpu_mbs)
        if peer in results:
            ratios = "%.2f | %.2f | %s" % (mbs / results[peer][0], cpu_mbs / results[peer][1], peer)
        else:
            ratios = "- | - | -"
        print("| %s | %.2f | %.1f | %.1f | %s | %.1f |" % (
            label, secs, mbs, cpu_mbs, ratios, kib / 1024), flush=True)

    if a.memory_sizes:
        modes = [("pass-through", "", False), ("-f -w60 -aj", "-f -w60 -aj", False),
                 ("-f -w60 -pg, header and footer", "-f -w60 " + HEADER, False),
                 ("JIS output", JIS, False), ("--utf8 -f -w60", "--utf8 -f -w60", True)]
        inputs = {mb: big(out, "ja-prose", mb) for mb in a.memory_sizes}
        print()
        print("| peak MiB of kob | " + " | ".join("%d MB" % mb for mb in a.memory_sizes) + " |")
        print("|---|" + "---:|" * len(a.memory_sizes))
        for label, words, utf in modes:
            peaks = [run_once(kob + " " + words, inputs[mb][1 if utf else 0])[2]
                     for mb in a.memory_sizes]
            print("| %s | %s |" % (label, " | ".join("%.1f" % (k / 1024) for k in peaks)),
                  flush=True)


if __name__ == "__main__":
    main()
