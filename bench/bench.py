#!/usr/bin/env python3
"""Measures kob in the modes a user runs most against cat and its peers.

Inputs (made once under $OUT, default /tmp/kob-bench): the Japanese corpus
repeated to N MB (Shift_JIS, and its UTF-8 form for fmt), and a pure-ASCII
English text of the same size, and the Japanese text with a command line
before each paragraph.  Each command reads its input from a file and writes
into a pipe; the wall time is the fastest of --repeat runs, the CPU time
(user + system, less disturbed by a loaded machine) and the peak resident
memory come from /usr/bin/time.  MB/s are megabytes of the file the command
reads.  The ratios (to cat and to the peer) are of the wall-clock MB/s.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SHARED = os.path.normpath(os.path.join(HERE, "..", "..", "shared"))


def make_inputs(out, mb):
    corpus = os.path.join(SHARED, "corpus")
    sjis = os.path.join(out, "ja-prose-%dM.sjis" % mb)
    if not os.path.exists(sjis):
        subprocess.run(["sh", os.path.join(corpus, "big.sh"), str(mb)],
                       env=dict(os.environ, OUT=out), check=True, stdout=subprocess.DEVNULL)
    ascii_file = os.path.join(out, "english-%dM.txt" % mb)
    if not os.path.exists(ascii_file):
        seed = None
        for cand in ("/usr/share/common-licenses/GPL-3", "/usr/share/common-licenses/GPL-2"):
            if os.path.exists(cand):
                seed = open(cand, "rb").read()
                break
        if seed is None:
            seed = (b"The quick brown fox jumps over the lazy dog. " * 20 + b"\n") * 50
        seed = bytes(b for b in seed if b < 0x80)
        target = mb * 1000000
        with open(ascii_file, "wb") as f:
            n = 0
            while n < target:
                chunk = seed[: target - n]
                f.write(chunk)
                n += len(chunk)
    # The Japanese text with a command line before every paragraph (lines of
    # the text that begin with the command character are moved off it).
    cmds = sjis[:-5] + "-cmd.sjis"
    if not os.path.exists(cmds):
        with open(sjis, "rb") as f, open(cmds, "wb") as g:
            para = 0
            start = True
            for line in f:
                if start and line.strip():
                    g.write(b".i2\n" if para % 2 else b".i0\n")
                    para += 1
                start = not line.strip()
                g.write(b" " + line if line.startswith(b".") else line)
    return sjis, sjis[:-5] + ".utf8", ascii_file, cmds


def measure(cmd, infile, repeat):
    """Runs cmd < infile | cat > /dev/null; returns (best wall seconds, best
    CPU seconds of cmd, peak KiB)."""
    best, best_cpu, peak = None, None, 0
    for _ in range(repeat):
        with tempfile.NamedTemporaryFile("r", suffix=".time") as t:
            shell = "/usr/bin/time -f '%%U %%S %%M' -o %s %s < %s | cat > /dev/null" % (
                t.name, cmd, infile)
            start = time.monotonic()
            subprocess.run(shell, shell=True, check=False, stderr=subprocess.DEVNULL)
            secs = time.monotonic() - start
            fields = open(t.name).read().split()
        cpu = float(fields[-3]) + float(fields[-2])
        best = secs if best is None else min(best, secs)
        best_cpu = cpu if best_cpu is None else min(best_cpu, cpu)
        peak = max(peak, int(fields[-1]))
    return best, best_cpu, peak


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--kob", required=True)
    ap.add_argument("--repeat", type=int, default=3, help="runs of each command; the fastest counts")
    ap.add_argument("sizes", nargs="*", type=int, default=[10, 100])
    a = ap.parse_args()
    kob = os.path.abspath(a.kob)
    out = os.environ.get("OUT", "/tmp/kob-bench")
    os.makedirs(out, exist_ok=True)
    if not os.path.exists("/usr/bin/time"):
        sys.exit("bench: /usr/bin/time is needed (Debian package time)")
    have_nkf = shutil.which("nkf") is not None

    for mb in a.sizes:
        sjis, utf8, english, cmds = make_inputs(out, mb)
        size = os.path.getsize(sjis)
        cases = [
            # label, command, input, peer label
            ("cat", "cat", sjis, None),
            ("fmt -w 60 (UTF-8)", "fmt -w 60", utf8, None),
        ]
        if have_nkf:
            cases.append(("nkf -f60", "nkf -f60", sjis, None))
        cases.append(("iconv CP932->ISO-2022-JP", "iconv -f CP932 -t ISO-2022-JP", sjis, None))
        cases += [
            ("kob pass-through", kob, sjis, "cat"),
            ("kob -f -w60", kob + " -f -w60", sjis, "nkf -f60" if have_nkf else "fmt -w 60 (UTF-8)"),
            ("kob -f -w60 -aj", kob + " -f -w60 -aj", sjis, "fmt -w 60 (UTF-8)"),
            ("kob -f -w60 -pg (header, footer)", kob + " -f -w60 -pg '-ph/ja-prose//%p/'", sjis,
             "fmt -w 60 (UTF-8)"),
            ("kob ten replacements", kob + " -f -w60 " + " ".join(
                "'-r/%s/%s/'" % (w, w.upper()) for w in
                ("debian", "linux", "file", "the", "and", "kernel", "package", "user", "system", "command")),
             sjis, "fmt -w 60 (UTF-8)"),
            ("kob embedded command lines", kob + " -e -f -w60", cmds, "fmt -w 60 (UTF-8)"),
            ("kob JIS output (k/K codes)", kob + " '-r//\\e$B/k//\\e(B/K'", sjis,
             "iconv CP932->ISO-2022-JP"),
            ("fmt -w 60 (English)", "fmt -w 60", english, None),
            ("kob -f -w60 English", kob + " -f -w60", english, "fmt -w 60 (English)"),
        ]
        results = {}
        print("\n%d MB input (%d bytes of Shift_JIS)" % (mb, size))
        print("%-34s %8s %8s %9s %7s %7s %8s" % (
            "command", "seconds", "MB/s", "cpu MB/s", "x cat", "x peer", "peak MiB"))
        for label, cmd, infile, peer in cases:
            secs, cpu, kib = measure(cmd, infile, a.repeat)
            mbs = os.path.getsize(infile) / 1e6 / max(secs, 1e-6)
            cpu_mbs = os.path.getsize(infile) / 1e6 / max(cpu, 0.01)
            results[label] = mbs
            ratio_cat = mbs / results["cat"] if "cat" in results else 1.0
            ratio_peer = ("%7.2f" % (mbs / results[peer])) if peer in results else "%7s" % "-"
            print("%-34s %8.2f %8.1f %9.1f %7.2f %s %8.1f" % (
                label, secs, mbs, cpu_mbs, ratio_cat, ratio_peer, kib / 1024))


if __name__ == "__main__":
    main()
