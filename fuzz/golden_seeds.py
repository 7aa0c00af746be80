#!/usr/bin/env python3
"""Writes the golden cases as fuzz inputs: the command words on the first
line, standard input after it (the layout fuzz_pipeline.cpp reads).  Cases
whose words hold blanks, or that need files of their own, are skipped.
Usage: fuzz/golden_seeds.py OUTDIR"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
GOLDEN = os.path.join(HERE, "..", "tests", "golden")


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    n = 0
    for root, _, files in os.walk(GOLDEN):
        for name in sorted(files):
            if not (name.endswith(".args") or name.endswith(".in")):
                continue
            stem = os.path.join(root, name.rsplit(".", 1)[0])
            if name.endswith(".in") and os.path.exists(stem + ".args"):
                continue
            if os.path.isdir(stem + ".files"):
                continue
            words = []
            if os.path.exists(stem + ".args"):
                words = open(stem + ".args", "rb").read().split(b"\n")
                words = [w for w in words if w]
            if any(b" " in w or b"\n" in w for w in words):
                continue
            data = b""
            if os.path.exists(stem + ".in"):
                data = open(stem + ".in", "rb").read()
            seed = b" ".join(words) + b"\n" + data
            if len(seed) > 4096:
                continue
            rel = os.path.relpath(stem, GOLDEN).replace(os.sep, "-")
            with open(os.path.join(out, "golden-" + rel), "wb") as f:
                f.write(seed)
            n += 1
    print("%d seeds in %s" % (n, out))


if __name__ == "__main__":
    main()
