"""inkey with the keyboard on the terminal: mode 1 waits for one byte,
mode 2 takes a Shift_JIS lead byte together with its second byte, and
mode 1 returns a lead byte alone."""
import sys
import termios

from ptyutil import Run, check


def main(kob):
    text = (b".#a=inkey(1)\n.#b=inkey(2)\n.#c=inkey(1)\n.#d=inkey()\n"
            b"[~%@a|~%@b|~%(len(c))|~%(code(c))|~%(len(d))]\n")
    r = Run(kob, ["-e"], text)
    r.send(b"x\x82\xa0\x82")
    status, out, err = r.finish()
    check(status == 0, "status %d" % status)
    check(out == b"[x|\x82\xa0|1|130|0]\r\n", "output %r" % out)
    check(err == b"", "stderr %r" % err)
    check(r.final_modes & termios.ICANON == r.initial_modes & termios.ICANON,
          "terminal modes not restored")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
