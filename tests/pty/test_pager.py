"""The screen pager: "-- More --" after 22 lines; space shows the next
screenful, return one more line, escape ends the run, any other key shows
the key help."""
import sys

from ptyutil import Run, check

MORE = b"\x1b[;7m-- More --\x1b[m"
ERASE = b"\r\x1b[K\r"
HELP = b"            \x1b[35m<Return> Next line, <Space> Next screen, <ESC> Exit\x1b[m\r"


def lines(n):
    return b"".join(b"line %d\n" % i for i in range(1, n + 1))


def body(a, b):
    return b"".join(b"line %d\r\n" % i for i in range(a, b + 1))


def main(kob):
    # Space, then return, then the end of the text.
    r = Run(kob, ["-m"], lines(50))
    r.read_until(MORE)
    check(r.out == body(1, 22) + MORE, "first screen %r" % r.out[-80:])
    r.send(b"x")
    r.read_until(HELP + MORE)
    r.send(b" ")
    r.read_until(body(23, 44) + MORE)
    r.send(b"\n")
    r.read_until(b"line 45\r\n" + MORE)
    r.send(b" ")
    status, out, err = r.finish()
    check(status == 0, "status %d" % status)
    want = (body(1, 22) + MORE + ERASE + HELP + MORE + ERASE + body(23, 44) + MORE + ERASE +
            b"line 45\r\n" + MORE + ERASE + body(46, 50))
    check(out == want, "output %r" % out[-200:])

    # Escape ends the run at once with status 0.
    r = Run(kob, ["-m"], lines(50))
    r.read_until(MORE)
    r.send(b"\x1b")
    status, out, err = r.finish()
    check(status == 0, "status after escape %d" % status)
    check(out == body(1, 22) + MORE + ERASE, "output after escape %r" % out[-80:])

    # Escape after an error was reported: status 1.  The error line counts
    # as a line on the screen.
    r = Run(kob, ["-m", "-e"], b".zzzz\n" + lines(50))
    r.read_until(MORE)
    check(r.out == body(1, 21) + MORE, "screen after an error %r" % r.out[-80:])
    r.send(b"\x1b")
    status, out, err = r.finish()
    check(status == 1, "status after error and escape %d" % status)
    check(err == b"(input)    1 \a*** Unknown command: zzzz ***\n", "stderr %r" % err)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
