"""A screenful is the terminal's height: with no length given to m, the
pager shows the rows of the terminal less the prompt's row (a terminal that
reports no size keeps the 22 lines); a length given to m wins.  q at the
prompt ends the run as escape does."""
import sys

from ptyutil import Run, check

MORE = b"\x1b[;7m-- More --\x1b[m"
ERASE = b"\r\x1b[K\r"


def lines(n):
    return b"".join(b"line %d\n" % i for i in range(1, n + 1))


def body(a, b):
    return b"".join(b"line %d\r\n" % i for i in range(a, b + 1))


def main(kob):
    # 50 rows: 49 lines, then the prompt; space shows the next 49.
    r = Run(kob, ["-m"], lines(120), rows=50)
    r.read_until(MORE)
    check(r.out == body(1, 49) + MORE, "first screen %r" % r.out[-80:])
    r.send(b" ")
    r.read_until(body(50, 98) + MORE)
    r.send(b"q")
    status, out, err = r.finish()
    check(status == 0, "status after q %d" % status)
    check(out == body(1, 49) + MORE + ERASE + body(50, 98) + MORE + ERASE,
          "output after q %r" % out[-80:])

    # A length given to m is the screenful whatever the terminal.
    r = Run(kob, ["-m10"], lines(30), rows=50)
    r.read_until(MORE)
    check(r.out == body(1, 10) + MORE, "m10 screen %r" % r.out[-80:])
    r.send(b"\x1b")
    status, out, err = r.finish()
    check(status == 0, "status after escape %d" % status)

    # The help screen at a 50-row terminal: 49 lines a screen; q ends it.
    r = Run(kob, ["--help"], rows=50)
    r.read_until(MORE)
    check(r.out.count(b"\r\n") == 49, "help lines before the prompt: %d" % r.out.count(b"\r\n"))
    r.send(b"q")
    status, out, err = r.finish()
    check(status == 0, "help status after q %d" % status)
    check(out.endswith(MORE + ERASE), "help ends at the prompt %r" % out[-40:])
    check(out.count(MORE) == 1, "one screen only")

    # q after an error was reported ends with status 1, as escape does.
    r = Run(kob, ["-m", "-e"], b".zzzz\n" + lines(60), rows=50)
    r.read_until(MORE)
    check(r.out == body(1, 48) + MORE, "screen after an error %r" % r.out[-80:])
    r.send(b"q")
    status, out, err = r.finish()
    check(status == 1, "status after error and q %d" % status)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
