"""Output to a terminal gets no end-of-file byte; redirected standard input
is read with or without a console to open."""
import sys

from ptyutil import Run, check


def main(kob):
    for controlling in (True, False):
        r = Run(kob, [], b"abc\n", controlling=controlling)
        status, out, err = r.finish()
        check(status == 0, "status %d (controlling=%s)" % (status, controlling))
        check(out == b"abc\r\n", "output %r (controlling=%s)" % (out, controlling))
        check(err == b"", "stderr %r" % err)
    # Files formatted onto the screen: no progress line either.
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
