"""Lines ended by an L printer code are not lines of the screen pager: the
output runs on without "-- More --"; with pn the plain line ends count
again."""
import sys

from ptyutil import Run, check

MORE = b"\x1b[;7m-- More --\x1b[m"


def lines(n):
    return b"".join(b"line %d\n" % i for i in range(1, n + 1))


def main(kob):
    r = Run(kob, ["-m", "-r/@@/<L>/L"], lines(30))
    status, out, err = r.finish()
    check(status == 0, "status %d" % status)
    want = b"".join(b"line %d<L>" % i for i in range(1, 31))
    check(out == want, "output %r" % out[-120:])

    r = Run(kob, ["-m", "-pn", "-r/@@/<L>/L"], lines(30))
    r.read_until(MORE)
    check(r.out == b"".join(b"line %d\r\n" % i for i in range(1, 23)) + MORE,
          "screen with pn %r" % r.out[-80:])
    r.send(b"\x1b")
    status, out, err = r.finish()
    check(status == 0, "status with pn %d" % status)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
