"""An external command started after the pager has read a key finds the
terminal in its line mode; the pager reads single keys again afterwards."""
import sys

from ptyutil import Run, check

MORE = b"\x1b[;7m-- More --\x1b[m"
ERASE = b"\r\x1b[K\r"


def main(kob):
    text = (b"l1\nl2\nl3\nl4\n"
            b".!sh -c 'stty -a </dev/tty | grep -c -- -icanon'\n"
            b"l5\nl6\n")
    r = Run(kob, ["-m3", "-e"], text, line_mode=True)
    r.read_until(MORE)
    r.send(b" ")
    r.read_until(MORE, count=2)
    r.send(b" ")
    status, out, err = r.finish()
    check(status == 0, "status %d, stderr %r" % (status, err))
    want = b"l1\r\nl2\r\nl3\r\n" + MORE + ERASE + b"l4\r\n0\r\nl5\r\n" + MORE + ERASE + b"l6\r\n"
    check(out == want, "output %r" % out)
    check(r.final_modes == r.initial_modes, "terminal modes left changed")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
