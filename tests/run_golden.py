#!/usr/bin/env python3
"""Runs one golden case of KOB and compares every byte.

A case is a set of files sharing a stem NAME in tests/golden/<group>/:
  NAME.args    command-line words, one per line (absent: none)
  NAME.in      bytes given on standard input (absent: empty)
  NAME.env     NAME=value lines added to a fixed environment
  NAME.out     expected standard output (absent: empty)
  NAME.err     expected standard error (absent: empty)
  NAME.status  expected exit status (absent: 0)
  NAME.files/  files put into the working directory before the run
  NAME.after/  files expected in the working directory afterwards
               (only the files listed are compared; a file NAME.after/F.absent
               says that F must not exist)
  NAME.setup   shell commands run in the working directory before the run
               (links, permissions)
  NAME.stdout  where standard output goes instead of a pipe: "full"
               (/dev/full), "closed" (no descriptor 1), or "broken-pipe" (a
               pipe whose reader is gone, with SIGPIPE ignored); the expected
               output is then empty
  NAME.ulimit  the file-size limit of the run in bytes (ulimit -f)
  NAME.runs    how many times the words are run in the same directory
               (absent: once); each run must give the expected output, error
               and status, and NAME.after/ is checked after the last
The run happens in a fresh temporary directory, with standard input and
output as pipes and no controlling terminal.  No temporary file of an
overwrite (a hidden ".NAME.kobXXXXXX") may be left behind.
"""
import argparse
import os
import re
import resource
import shutil
import signal
import subprocess
import sys
import tempfile


def visible(data: bytes) -> str:
    """CP932 decoded, with CR, ESC, 0x1A and other controls made visible."""
    out = []
    text = data.decode("cp932", errors="backslashreplace")
    for ch in text:
        o = ord(ch)
        if ch == "\n":
            out.append("\\n\n")
        elif ch == "\r":
            out.append("\\r")
        elif o < 0x20 or o == 0x7F:
            out.append("<%02X>" % o)
        else:
            out.append(ch)
    return "".join(out)


def show_diff(label: str, want: bytes, got: bytes) -> None:
    import difflib
    print("--- %s differs" % label)
    w = visible(want).splitlines(keepends=True)
    g = visible(got).splitlines(keepends=True)
    for line in difflib.unified_diff(w, g, "expected", "actual", n=2):
        sys.stdout.write(line if line.endswith("\n") else line + "\n")


def read(path: str, default=b"") -> bytes:
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return default


def run_once(kob, args, stdin, work, env, stdout_mode, fsize):
    """One run; returns (status, stdout bytes, stderr bytes) or None on a timeout."""
    def preexec():
        if fsize is not None:
            resource.setrlimit(resource.RLIMIT_FSIZE, (fsize, fsize))
        if stdout_mode == "broken-pipe":
            signal.signal(signal.SIGPIPE, signal.SIG_IGN)
        if stdout_mode == "closed":
            os.close(1)

    out_target = subprocess.PIPE
    keep = []
    if stdout_mode == "full":
        out_target = open("/dev/full", "wb")
        keep.append(out_target)
    elif stdout_mode == "broken-pipe":
        r, w = os.pipe()
        os.close(r)
        out_target = w
        keep.append(w)
    try:
        p = subprocess.run([kob] + args, input=stdin, stdout=out_target, stderr=subprocess.PIPE,
                           cwd=work, env=env, timeout=60, start_new_session=True,
                           preexec_fn=preexec)
    except subprocess.TimeoutExpired:
        return None
    finally:
        for k in keep:
            if isinstance(k, int):
                os.close(k)
            else:
                k.close()
    return p.returncode, p.stdout or b"", p.stderr


def main() -> int:
    ap = argparse.ArgumentParser()
    ap.add_argument("--kob", required=True)
    ap.add_argument("--write", action="store_true",
                    help="draft mode: write the actual results as the expected files")
    ap.add_argument("stem")
    a = ap.parse_args()
    stem = a.stem
    kob = os.path.abspath(a.kob)

    args = []
    if os.path.exists(stem + ".args"):
        with open(stem + ".args", "rb") as f:
            args = [w for w in f.read().split(b"\n")]
        if args and args[-1] == b"":
            args.pop()
    env = {"PATH": "/usr/bin:/bin", "LANG": "C", "TZ": "UTC", "HOME": "/nonexistent"}
    # The whole suite on the character path alone: KOB_REFERENCE=1 make test.
    if os.environ.get("KOB_REFERENCE"):
        env["KOB_REFERENCE"] = os.environ["KOB_REFERENCE"]
    for line in read(stem + ".env").split(b"\n"):
        if b"=" in line:
            k, v = line.split(b"=", 1)
            env[k.decode()] = v.decode("latin-1")
    stdin = read(stem + ".in")

    with tempfile.TemporaryDirectory(prefix="kob-golden-") as work:
        if os.path.isdir(stem + ".files"):
            shutil.copytree(stem + ".files", work, dirs_exist_ok=True, symlinks=True)
        if "TMP" in env and not env["TMP"].startswith("/"):
            os.makedirs(os.path.join(work, env["TMP"]), exist_ok=True)
        setup = read(stem + ".setup")
        if setup:
            subprocess.run(["/bin/sh", "-e", "-c", setup.decode()], cwd=work, check=True)
        stdout_mode = read(stem + ".stdout").decode().strip() or None
        fsize = read(stem + ".ulimit").strip()
        fsize = int(fsize) if fsize else None
        runs = int(read(stem + ".runs", b"1").strip() or b"1")
        ok = True
        want_out = read(stem + ".out")
        want_err = read(stem + ".err")
        want_status = int(read(stem + ".status", b"0").strip() or b"0")
        for run in range(runs):
            r = run_once(kob, args, stdin, work, env, stdout_mode, fsize)
            if r is None:
                print("FAIL: timed out")
                return 1
            status, out, err = r
            label = "" if runs == 1 else " (run %d)" % (run + 1)
            if a.write:
                for ext, data in ((".out", out), (".err", err)):
                    if data or os.path.exists(stem + ext):
                        with open(stem + ext, "wb") as f:
                            f.write(data)
                if status != 0 or os.path.exists(stem + ".status"):
                    with open(stem + ".status", "w") as f:
                        f.write("%d\n" % status)
                print("written")
                return 0
            if out != want_out:
                show_diff("stdout" + label, want_out, out)
                ok = False
            if err != want_err:
                show_diff("stderr" + label, want_err, err)
                ok = False
            if status != want_status:
                print("--- status %d, expected %d%s" % (status, want_status, label))
                ok = False
        for root, _, files in os.walk(work):
            for name in files:
                if re.fullmatch(r"\..*\.kob[A-Za-z0-9]{6}", name):
                    print("--- temporary file %s left behind" % name)
                    ok = False
        after = stem + ".after"
        if os.path.isdir(after):
            for root, _, files in os.walk(after):
                for name in files:
                    rel = os.path.relpath(os.path.join(root, name), after)
                    if rel.endswith(".absent"):
                        target = os.path.join(work, rel[: -len(".absent")])
                        if os.path.exists(target):
                            print("--- file %s should not exist" % rel[: -len(".absent")])
                            ok = False
                        continue
                    target = os.path.join(work, rel)
                    if not os.path.exists(target):
                        print("--- file %s missing" % rel)
                        ok = False
                        continue
                    want = read(os.path.join(root, name))
                    got = read(target)
                    if want != got:
                        show_diff("file " + rel, want, got)
                        ok = False
        if not ok:
            print("FAIL: %s %s" % (os.path.basename(stem), " ".join(x.decode("latin-1") for x in args)))
            return 1
        return 0


if __name__ == "__main__":
    sys.exit(main())
