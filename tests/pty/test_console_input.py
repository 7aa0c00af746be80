"""With the text on a redirected standard input, a line read from standard
input by the text comes from the keyboard."""
import sys

from ptyutil import Run, check


def main(kob):
    r = Run(kob, ["-e"], b"before\n.?input()\nafter\n", line_mode=True)
    # The program waits for the typed line; nothing is lost if it comes early.
    r.send(b"typed line\n")
    status, out, err = r.finish()
    check(status == 0, "status %d" % status)
    check(err == b"typed line\n", "stderr %r" % err)
    check(out == b"before\r\nafter\r\n", "output %r" % out)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
