"""The interrupt key stops a loop that never ends, with a single-line body
and with a block body: the run ends with the fatal "USER ABORT" and
status 3."""
import os
import select
import signal
import subprocess
import sys
import time

from ptyutil import check


def run(kob, loop):
    p = subprocess.Popen([kob, "-e"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, env={"PATH": "/usr/bin:/bin", "LANG": "C"})
    # The error line shows that the loop is about to start.
    p.stdin.write(b"text\n.zzzz\n" + loop)
    p.stdin.close()
    first = b"(input)    2 \a*** Unknown command: zzzz ***\n"
    got = b""
    while not got.endswith(b"\n"):
        ready, _, _ = select.select([p.stderr], [], [], 30)
        check(ready, "no error line; got %r" % got)
        data = os.read(p.stderr.fileno(), 1)
        check(data, "stderr closed early: %r" % got)
        got += data
    check(got == first, "first error line %r" % got)
    time.sleep(0.3)
    check(p.poll() is None, "the loop ended by itself")
    p.send_signal(signal.SIGINT)
    out = p.stdout.read()
    err = p.stderr.read()
    status = p.wait(timeout=30)
    check(status == 3, "status %d" % status)
    check(err.endswith(b" \a*** USER ABORT *** !!\n"), "stderr %r" % err)
    check(out.startswith(b"text\r\n"), "output %r" % out)


def main(kob):
    run(kob, b".#i=0\n.while (1) #i++\n")
    run(kob, b".for (;;) {\n.  #i++\n.}\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
