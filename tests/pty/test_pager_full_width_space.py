"""The full-width space typed at "-- More --" shows the next screenful,
as the space does."""
import sys

from ptyutil import Run, check
from test_pager import MORE, ERASE, lines, body


def main(kob):
    r = Run(kob, ["-m"], lines(50))
    r.read_until(MORE)
    r.send(b"\x81\x40")
    r.read_until(body(23, 44) + MORE)
    r.send(b"\x81\x40")
    status, out, err = r.finish()
    check(status == 0, "status %d" % status)
    want = body(1, 22) + MORE + ERASE + body(23, 44) + MORE + ERASE + body(45, 50)
    check(out == want, "output %r" % out[-200:])
    check(err == b"", "stderr %r" % err)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
