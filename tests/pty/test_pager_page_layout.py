"""Pages shown by the screen pager: no page feed, and the bottom margin is
written after every footer; with the pager off (no m) the page feed comes
back."""
import sys

from ptyutil import Run, check

FOOT = b" " * 33 + b"- %d -\r\n"


def main(kob):
    r = Run(kob, ["-m", "-pg", "-pl2", "-pt0", "-ph0", "-pf1", "-pb2"], b"a\nb\nc\n")
    status, out, err = r.finish()
    check(status == 0, "status %d" % status)
    want = b"a\r\nb\r\n" + FOOT % 1 + b"\r\n\r\n" + b"c\r\n\r\n" + FOOT % 2 + b"\r\n\r\n"
    check(out == want, "output %r" % out)

    r = Run(kob, ["-m-", "-pg", "-pl2", "-pt0", "-ph0", "-pf1"], b"a\nb\nc\n")
    status, out, err = r.finish()
    check(status == 0, "status without pager %d" % status)
    want = b"a\r\nb\r\n" + FOOT % 1 + b"\x0c" + b"c\r\n\r\n" + FOOT % 2 + b"\x0c"
    check(out == want, "output without pager %r" % out)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
