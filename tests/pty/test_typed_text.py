"""Text typed at the terminal: each formatted line shows on the screen
while the program waits for the next one, not only at the end."""
import sys

from ptyutil import Run, check


def main(kob):
    r = Run(kob, ["-e"], stdin_tty=True, line_mode=True)
    r.send(b"abc\n")
    r.read_until(b"abc\r\n")
    r.send(b"def\n")
    r.read_until(b"abc\r\ndef\r\n")
    r.send(b"\x04")
    status, out, err = r.finish()
    check(status == 0, "status %d" % status)
    check(out == b"abc\r\ndef\r\n", "output %r" % out)
    check(err == b"", "stderr %r" % err)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
