"""Started bare at a terminal, the program shows the help screen page by
page and ends with status 0."""
import sys

from ptyutil import Run, check

MORE = b"\x1b[;7m-- More --\x1b[m"


def main(kob):
    r = Run(kob, [], stdin_tty=True)
    r.read_until(MORE)
    first = r.out.split(b"\r\n", 1)[0]
    check(b"Text Processor KOB Ver.1.50d/F" in first, "first line %r" % first)
    check(r.out.count(b"\r\n") == 22, "lines before the prompt: %d" % r.out.count(b"\r\n"))
    prompts = 1
    while True:
        r.send(b" ")
        prompts += 1
        if not r.read_until(MORE, count=prompts):
            break
    check(prompts >= 5, "only %d screens" % prompts)
    status, out, err = r.finish()
    check(status == 0, "status %d" % status)
    check(b"\x1a" not in out, "end-of-file byte on the screen")
    check(err == b"", "stderr %r" % err)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
