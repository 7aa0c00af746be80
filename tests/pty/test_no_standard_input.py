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
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
