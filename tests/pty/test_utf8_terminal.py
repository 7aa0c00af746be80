"""A terminal whose locale is UTF-8 shows the help screen (UTF-8 lines
ending in LF, as everywhere in that locale) and the error lines in UTF-8;
with another locale the bytes stay Shift_JIS with CR LF."""
import os
import select
import subprocess
import sys
import termios


def run(kob, args, stdin_bytes, lang):
    """Runs kob with standard output and standard error on two terminals
    (none of them its controlling terminal); returns status, out, err."""
    ends = []
    for _ in range(2):
        master, slave = os.openpty()
        attrs = termios.tcgetattr(slave)
        attrs[1] &= ~termios.OPOST
        attrs[3] &= ~(termios.ECHO | termios.ICANON)
        termios.tcsetattr(slave, termios.TCSANOW, attrs)
        ends.append((master, slave))
    r, w = os.pipe()
    os.write(w, stdin_bytes)
    os.close(w)
    proc = subprocess.Popen([kob] + args, stdin=r, stdout=ends[0][1], stderr=ends[1][1],
                            start_new_session=True,
                            env={"PATH": "/usr/bin:/bin", "LANG": lang, "TERM": "dumb"})
    os.close(r)
    for _, slave in ends:
        os.close(slave)
    data = {ends[0][0]: b"", ends[1][0]: b""}
    open_fds = set(data)
    while open_fds:
        ready, _, _ = select.select(list(open_fds), [], [], 20)
        if not ready:
            proc.kill()
            raise TimeoutError("no output")
        for fd in ready:
            try:
                chunk = os.read(fd, 4096)
            except OSError:
                chunk = b""
            if chunk:
                data[fd] += chunk
            else:
                open_fds.discard(fd)
    status = proc.wait(timeout=20)
    for master, _ in ends:
        os.close(master)
    return status, data[ends[0][0]], data[ends[1][0]]


def check(cond, what):
    if not cond:
        raise AssertionError(what)


def main(kob):
    title = "◇◆◇ Text Processor KOB Ver.1.50d/F ◇◆◇"
    status, out, _ = run(kob, ["--help"], b"", "ja_JP.UTF-8")
    check(status == 0, "status %d" % status)
    check(out.startswith(title.encode("utf-8") + b"\n\n"), "help %r" % out[:80])
    check(b"\r\n" not in out, "help lines end in LF")
    check("§コマンド".encode("utf-8") in out, "help sections in UTF-8")
    status, out, _ = run(kob, ["--help"], b"", "C")
    check(out.startswith(title.encode("cp932") + b"\r\n"), "help in C %r" % out[:80])

    text = ".日本\n".encode("cp932")
    line = "(input)    1 \a*** Unknown command: 日本 ***\n"
    status, _, err = run(kob, ["-e", "-/"], text, "C.UTF-8")
    check(status == 1, "status %d" % status)
    check(err == line.encode("utf-8"), "error line %r" % err)
    status, _, err = run(kob, ["-e", "-/"], text, "C")
    check(err == line.encode("cp932"), "error line in C %r" % err)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
