"""The interrupt key at the "-- More --" prompt ends the run with "USER
ABORT", and the terminal gets its line mode back; so does escape."""
import sys
import termios
import time

from ptyutil import Run, check

MORE = b"\x1b[;7m-- More --\x1b[m"


def lines(n):
    return b"".join(b"line %d\n" % i for i in range(1, n + 1))


def main(kob):
    for key, want_status in ((b"\x03", 3), (b"\x1b", 0)):
        r = Run(kob, ["-m"], lines(50), line_mode=True)
        before = r.initial_modes
        r.read_until(MORE)
        # The prompt is written before the terminal leaves line mode, so on a
        # loaded machine the switch may come a moment after the prompt shows.
        deadline = time.monotonic() + 20
        while r.modes() & termios.ICANON and time.monotonic() < deadline:
            time.sleep(0.01)
        check(not (r.modes() & termios.ICANON), "the prompt waits for a single key")
        r.send(key)
        status, out, err = r.finish()
        check(status == want_status, "status %d after %r" % (status, key))
        check(r.final_modes == before, "terminal modes %x, were %x" % (r.final_modes, before))
        if want_status == 3:
            check(err == b"(input)   23 \a*** USER ABORT *** !!\n", "stderr %r" % err)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
