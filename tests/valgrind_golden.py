#!/usr/bin/env python3
"""Runs a subset of the golden cases with kob under valgrind memcheck.

Every case is run through tests/run_golden.py with kob started by a wrapper
that runs it under memcheck: any invalid access, use of an uninitialised
value or definite leak makes memcheck print its report on standard error and
exit with status 99, so the case fails.  The subset is every Nth case in a
fixed order, started by a few workers until the time budget is spent.

Usage: tests/valgrind_golden.py --kob build/kob [--every 6] [--jobs 4]
                                [--budget 240]
Exit status: 0 all run cases passed, 1 a case failed, 77 valgrind missing.
"""
import argparse
import concurrent.futures
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
GOLDEN = os.path.join(HERE, "golden")

WRAPPER = """#!/bin/sh
exec {valgrind} --quiet --tool=memcheck --error-exitcode=99 --leak-check=full \\
  --errors-for-leak-kinds=definite --show-leak-kinds=definite --track-origins=no \\
  {kob} "$@"
"""


def golden_stems():
    stems = set()
    for root, _, files in os.walk(GOLDEN):
        for name in files:
            if name.endswith(".args") or name.endswith(".in"):
                stems.add(os.path.join(root, name.rsplit(".", 1)[0]))
    return sorted(stems)


def run_case(wrapper, stem):
    p = subprocess.run([sys.executable, os.path.join(HERE, "run_golden.py"), "--kob", wrapper, stem],
                       capture_output=True)
    return stem, p.returncode, p.stdout.decode("utf-8", "replace")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--kob", required=True)
    ap.add_argument("--every", type=int, default=6, help="run every Nth case")
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--budget", type=float, default=240.0, help="seconds before no new case starts")
    a = ap.parse_args()
    valgrind = shutil.which("valgrind")
    if valgrind is None:
        print("valgrind not found: skipped")
        return 77
    kob = os.path.abspath(a.kob)
    stems = golden_stems()[:: max(a.every, 1)]
    start = time.monotonic()
    failed, passed, skipped = [], 0, 0
    with tempfile.TemporaryDirectory(prefix="kob-valgrind-") as tmp:
        wrapper = os.path.join(tmp, "kob")
        with open(wrapper, "w") as f:
            f.write(WRAPPER.format(valgrind=valgrind, kob=kob))
        os.chmod(wrapper, 0o755)
        with concurrent.futures.ThreadPoolExecutor(max_workers=a.jobs) as pool:
            pending = set()
            todo = list(stems)
            while todo or pending:
                while todo and len(pending) < a.jobs:
                    if time.monotonic() - start > a.budget:
                        skipped += len(todo)
                        todo = []
                        break
                    pending.add(pool.submit(run_case, wrapper, todo.pop(0)))
                if not pending:
                    break
                done, pending = concurrent.futures.wait(
                    pending, return_when=concurrent.futures.FIRST_COMPLETED)
                for fut in done:
                    stem, rc, out = fut.result()
                    if rc == 0:
                        passed += 1
                    else:
                        failed.append(stem)
                        print("== %s\n%s" % (os.path.relpath(stem, GOLDEN), out))
    print("valgrind memcheck: %d passed, %d failed, %d not run (time budget), %.0f s"
          % (passed, len(failed), skipped, time.monotonic() - start))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
