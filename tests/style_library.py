#!/usr/bin/env python3
"""The style library is found where the program is installed.

Usage: style_library.py KOB

Lays out an installation in a temporary PREFIX (PREFIX/bin/kob and
PREFIX/share/kob/styles/ with the files of styles/) and checks that "@name"
finds a style there only after the current directory and KOBPATH, that an
exact name ("@=name") and a name with a path are not searched there, and
what strict.KOB and manuscript.KOB set.
"""
import os
import shutil
import subprocess
import sys
import tempfile

DEFAULT_KT = ("\xa4\xa1,.;:\xa5)]}>\xa3\xdf\xde!?".encode("latin-1")
              + "、。，．；：・！？’”）〕］｝〉》＞」』】".encode("cp932"))
STRICT_ADD = ("ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶーゝゞヽヾ々".encode("cp932")
              + bytes(range(0xA7, 0xB1)) + "‐〜〟".encode("cp932"))
# Of the default line-start list only full stops and commas may hang.
STRICT_NO_HANG = STRICT_ADD + (b";:\xa5)]}>\xa3\xdf\xde!?"
                               + "；：・！？’”）〕］｝〉》＞」』】".encode("cp932"))


def main():
    kob = os.path.abspath(sys.argv[1])
    repo = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    failures = 0
    with tempfile.TemporaryDirectory() as tmp:
        prefix = os.path.join(tmp, "prefix")
        os.makedirs(os.path.join(prefix, "bin"))
        shutil.copy(kob, os.path.join(prefix, "bin", "kob"))
        shutil.copytree(os.path.join(repo, "styles"),
                        os.path.join(prefix, "share", "kob", "styles"))
        work = os.path.join(tmp, "work")
        path_dir = os.path.join(tmp, "path")
        os.makedirs(work)
        os.makedirs(path_dir)
        installed = os.path.join(prefix, "bin", "kob")

        def run(args, env_extra=None):
            env = {"PATH": "/usr/bin:/bin", "LANG": "C", "TZ": "UTC"}
            env.update(env_extra or {})
            # No progress line, no end-of-file byte.
            p = subprocess.run([installed, "-/", "-nz"] + args, cwd=work, env=env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            return p.returncode, p.stdout, p.stderr

        def expect(name, got, want):
            nonlocal failures
            if got != want:
                print("FAIL: %s: got %r, expected %r" % (name, got, want))
                failures += 1

        expect("strict from the share directory", run(["-@strict", "-kt?"]),
               (0, DEFAULT_KT + STRICT_ADD + b"\r\n", b""))
        expect("strict marks do not hang", run(["-@strict", "-kd?"]),
               (0, STRICT_NO_HANG + b"\r\n", b""))
        expect("strict line-end and inseparable lists", run(["-@strict", "-km?", "-ku?"]),
               (0, b"([{<\xa2" + "‘“（〔［｛〈《＜「『【〝".encode("cp932") + b"\r\n"
                + "―…‥".encode("cp932") + b"\r\n", b""))
        expect("manuscript settings", run(["-@manuscript", "-w??", "-pl??", "-ip??", "-sz?"]),
               (0, b"40\r\n20\r\n2\r\n255\r\n", b""))
        expect("phrase switches kw on over strict", run(["-@phrase", "-kw?", "-kw??", "-kt?"]),
               (0, b"255\r\n0\r\n" + DEFAULT_KT + STRICT_ADD + b"\r\n", b""))
        expect("manuscript includes strict", run(["-@manuscript", "-kt?"]),
               (0, DEFAULT_KT + STRICT_ADD + b"\r\n", b""))
        with open(os.path.join(path_dir, "strict.KOB"), "w") as f:
            f.write(".kt=P\n")
        expect("KOBPATH before the share directory",
               run(["-@strict", "-kt?"], {"KOBPATH": path_dir}), (0, b"P\r\n", b""))
        with open(os.path.join(work, "strict.KOB"), "w") as f:
            f.write(".kt=C\n")
        expect("current directory first",
               run(["-@strict", "-kt?"], {"KOBPATH": path_dir}), (0, b"C\r\n", b""))
        os.remove(os.path.join(work, "strict.KOB"))
        expect("exact names are not searched", run(["-@=strict.KOB"]),
               (2, b"", b"KOB: \a*** Can't open file: strict.KOB ***\n"))
        expect("names with a path are not searched", run(["-@./strict"]),
               (2, b"", b"KOB: \a*** Can't open file: ./strict.KOB ***\n"))
        expect("a style that does not exist", run(["-@nosuch"]),
               (2, b"", b"KOB: \a*** Can't open file: nosuch.KOB ***\n"))
        # A copy of the program with no share folder beside it finds no
        # style: it never reads the source tree it was built from.
        lone = os.path.join(tmp, "lone", "bin")
        os.makedirs(lone)
        shutil.copy(kob, os.path.join(lone, "kob"))
        p = subprocess.run([os.path.join(lone, "kob"), "-/", "-nz", "-@strict"], cwd=work,
                           env={"PATH": "/usr/bin:/bin", "LANG": "C"}, stdin=subprocess.DEVNULL,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        expect("a copy without a share folder", (p.returncode, p.stdout, p.stderr),
               (2, b"", b"KOB: \a*** Can't open file: strict.KOB ***\n"))
        # The program of the build folder reads the styles of its source tree.
        p = subprocess.run([kob, "-/", "-nz", "-@strict", "-kd?"], cwd=work,
                           env={"PATH": "/usr/bin:/bin", "LANG": "C"}, stdin=subprocess.DEVNULL,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        expect("the build program reads the source styles", (p.returncode, p.stdout, p.stderr),
               (0, STRICT_NO_HANG + b"\r\n", b""))
    print("style library: %s" % ("failures" if failures else "all cases passed"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
