"""Slow output (d) to the terminal writes every line as usual; the keyboard
is only looked at, so a key typed meanwhile is still waiting for the text
that reads it."""
import sys
import termios

from ptyutil import Run, check


def main(kob):
    text = b"".join(b"line %d\n" % i for i in range(1, 6)) + b"[~%inkey()]\n"
    r = Run(kob, ["-d10", "-e"], text)
    r.read_until(b"line 1\r\n")
    r.send(b"k")
    status, out, err = r.finish()
    check(status == 0, "status %d" % status)
    want = b"".join(b"line %d\r\n" % i for i in range(1, 6)) + b"[k]\r\n"
    check(out == want, "output %r" % out)
    check(err == b"", "stderr %r" % err)
    check(r.final_modes & termios.ICANON == r.initial_modes & termios.ICANON,
          "terminal modes not restored")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
