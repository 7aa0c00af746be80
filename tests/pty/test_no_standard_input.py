"""With standard input closed, or at end, and no terminal anywhere (as in CI
and cron), the run reads no text and still ends normally."""
import os
import subprocess
import sys

from ptyutil import check


def main(kob):
    env = {"PATH": "/usr/bin:/bin", "LANG": "C"}
    for close in (True, False):
        p = subprocess.run([kob, "-w60"], stdin=subprocess.DEVNULL, capture_output=True, env=env,
                           preexec_fn=(lambda: os.close(0)) if close else os.setsid, timeout=30)
        check(p.returncode == 0, "status %d (closed=%s)" % (p.returncode, close))
        check(p.stdout == b"\x1a", "output %r" % p.stdout)
        check(p.stderr == b"", "stderr %r" % p.stderr)
    # A command line that only asks questions does not wait for text, even
    # when standard input is a pipe whose writer never closes it (the code of
    # the text is then not looked for ahead of the run).
    for words, answer in ((["?1+2"], b"3\r\n"), (["-w?"], b"0\r\n"), (["-f", "?3*4"], b"12\r\n")):
        r, w = os.pipe()
        try:
            p = subprocess.run([kob] + words, stdin=r, capture_output=True, env=env,
                               preexec_fn=os.setsid, timeout=30)
        finally:
            os.close(r)
            os.close(w)
        check(p.returncode == 0, "status %d for %s" % (p.returncode, words))
        check(p.stdout == answer + b"\x1a", "output %r for %s" % (p.stdout, words))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
