"""The interrupt key while the program waits for input ends the run with
the fatal "USER ABORT" and status 3."""
import os
import select
import signal
import subprocess
import sys

from ptyutil import check


def main(kob):
    # The code is named: left to find it out, the program would first read
    # ahead for a sample of the text and wait for the pipe to fill or end.
    p = subprocess.Popen([kob, "--sjis", "-e"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, env={"PATH": "/usr/bin:/bin", "LANG": "C"})
    # An error line shows that the text is being read; then the program
    # waits for more input on the open pipe.
    p.stdin.write(b"text\n.zzzz\n")
    p.stdin.flush()
    first = b"(input)    2 \a*** Unknown command: zzzz ***\n"
    got = b""
    while not got.endswith(b"\n"):
        ready, _, _ = select.select([p.stderr], [], [], 30)
        check(ready, "no error line; got %r" % got)
        data = os.read(p.stderr.fileno(), 1)
        check(data, "stderr closed early: %r" % got)
        got += data
    check(got == first, "first error line %r" % got)
    p.send_signal(signal.SIGINT)
    out, err = p.communicate(timeout=30)
    check(p.returncode == 3, "status %d" % p.returncode)
    check(err.endswith(b" \a*** USER ABORT *** !!\n"), "stderr %r" % err)
    check(err.startswith(b"(input)    "), "stderr %r" % err)
    check(out.startswith(b"text\r\n"), "output %r" % out)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
