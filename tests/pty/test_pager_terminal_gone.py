"""The terminal goes away while "-- More --" waits for a key: the program
does not hang.  When the hang-up signal is ignored, the pager stops
waiting (there is no keyboard any more), and the rest of the output, which
can no longer reach the screen, is the fatal write error of standard
output (status 3) instead of being lost in silence."""
import fcntl
import os
import signal
import subprocess
import sys
import termios

from ptyutil import check


def run(kob, ignore_hangup):
    master, slave = os.openpty()

    def preexec():
        os.setsid()
        fcntl.ioctl(1, termios.TIOCSCTTY, 0)
        if ignore_hangup:
            signal.signal(signal.SIGHUP, signal.SIG_IGN)

    r, w = os.pipe()
    os.write(w, b"".join(b"line %d\n" % i for i in range(1, 51)))
    os.close(w)
    p = subprocess.Popen([kob, "-m"], stdin=r, stdout=slave, stderr=subprocess.PIPE,
                         preexec_fn=preexec, env={"PATH": "/usr/bin:/bin", "LANG": "C"})
    os.close(slave)
    os.close(r)
    out = b""
    while b"-- More --" not in out:
        data = os.read(master, 4096)
        check(data, "terminal closed before the prompt: %r" % out)
        out += data
    os.close(master)
    try:
        status = p.wait(timeout=20)
    except subprocess.TimeoutExpired:
        p.kill()
        raise AssertionError("the program hangs after the terminal went away")
    err = p.stderr.read()
    return status, err


def main(kob):
    status, err = run(kob, True)
    check(status == 3, "status with the hang-up ignored %d" % status)
    check(b"*** Can't write file: (output) (" in err and err.endswith(b") *** !!\n"),
          "stderr %r" % err)
    status, err = run(kob, False)
    check(status == -signal.SIGHUP, "status with the hang-up %d" % status)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
