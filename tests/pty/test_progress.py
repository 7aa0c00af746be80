"""The progress line is a service of the screen: it is drawn on standard
error when that is a terminal and the output goes to a file or a device
other than the screen; never into a pipe, a log file, or over the output
on the screen; `-/` and KOB="/" switch it off.

The inputs are those of the golden cases under tests/golden/system/progress
and friends, which check the output bytes of the same runs (there standard
error is a pipe and shows no progress line)."""
import os
import re
import select
import shutil
import subprocess
import sys
import tempfile
import termios

HERE = os.path.dirname(os.path.abspath(__file__))
GOLDEN = os.path.join(os.path.dirname(HERE), "golden")
ENV = {"PATH": "/usr/bin:/bin", "LANG": "C", "TZ": "UTC", "TERM": "dumb"}


def check(cond, what):
    if not cond:
        raise AssertionError(what)


def run(kob, case, args, output="file", env_extra=None, stderr_to="pty"):
    """Runs kob in a copy of the case's files with standard error on a
    terminal (or a file); standard output goes to a file, a pipe or that
    same terminal.  Returns status, standard error, standard output."""
    work = tempfile.mkdtemp(prefix="kob-progress-")
    try:
        files = os.path.join(GOLDEN, case + ".files")
        if os.path.isdir(files):
            shutil.copytree(files, work, dirs_exist_ok=True)
        master, slave = os.openpty()
        attrs = termios.tcgetattr(slave)
        attrs[1] &= ~termios.OPOST
        attrs[3] &= ~(termios.ECHO | termios.ICANON)
        termios.tcsetattr(slave, termios.TCSANOW, attrs)
        out_path = os.path.join(work, "stdout.bin")
        err_path = os.path.join(work, "stderr.bin")
        out_file = open(out_path, "wb")
        err_file = open(err_path, "wb")
        stdout = {"file": out_file, "pipe": subprocess.PIPE, "terminal": slave}[output]
        stderr = slave if stderr_to == "pty" else err_file
        env = dict(ENV, **(env_extra or {}))
        proc = subprocess.Popen([kob] + args, cwd=work, stdin=subprocess.DEVNULL,
                                stdout=stdout, stderr=stderr, env=env, start_new_session=True)
        os.close(slave)
        out_file.close()
        err_file.close()
        screen = b""
        while True:
            ready, _, _ = select.select([master], [], [], 30)
            if not ready:
                proc.kill()
                raise TimeoutError("no end; got %r" % screen[-200:])
            try:
                chunk = os.read(master, 4096)
            except OSError:
                chunk = b""
            if not chunk:
                break
            screen += chunk
        piped = proc.stdout.read() if output == "pipe" else b""
        status = proc.wait(timeout=30)
        os.close(master)
        with open(out_path, "rb") as f:
            out = f.read() + piped
        if stderr_to != "pty":
            with open(err_path, "rb") as f:
                screen = f.read()
        return status, screen, out
    finally:
        shutil.rmtree(work, ignore_errors=True)


# Each line is brought up to date in place: CR, the line, erase, CR.
LINE = rb"\r[^\r\n]*\x1b\[K\r"


def main(kob):
    # Exactly the lines the rules give (no update in between that the pace
    # of redrawing could leave out).
    exact = [
        ("system/progress/to_file", ["-o=out.txt", "a.txt"],
         b"\ra.txt    2 Lines (100%) -kob-> out.txt    1 Line \x1b[K\r"
         b"\ra.txt    1 Line  (100%) -kob-> out.txt    1 Line \x1b[K\r\n"),
        ("system/progress/pages", ["-pg", "-o=out.txt", "a.txt"],
         b"\ra.txt    2 Lines (100%) -kob-> out.txt  1 Page \x1b[K\r"
         b"\ra.txt    1 Line  (100%) -kob-> out.txt  1 Page \x1b[K\r\n"),
        ("system/progress/bytes", ["-b", "-o=out.txt", "a.txt"],
         b"\ra.txt     4 Bytes (100%) -kob-> out.txt     0 Bytes\x1b[K\r"
         b"\ra.txt     4 Bytes (100%) -kob-> out.txt     4 Bytes\x1b[K\r\n"),
        # Standard output a file of the shell: the output name stays "(output)".
        ("driver/files/progress", ["a.txt"],
         b"\ra.txt    2 Lines (100%) -kob-> (output)    1 Line \x1b[K\r"
         b"\ra.txt    1 Line  (100%) -kob-> (output)    1 Line \x1b[K\r\n"),
        ("system/progress/long_names", ["dir_with_a_long_name\\another_long_dir\\a.txt"],
         b"\ra.txt    2 Lines (100%) -kob-> (output)    1 Line \x1b[K\r"
         b"\ra.txt    1 Line  (100%) -kob-> (output)    1 Line \x1b[K\r\n"),
        # A message: the line is brought up to date and ended first.
        ("errors/inside/progress_finished", ["-e", "e.txt"],
         b"\re.txt    2 Lines ( 28%) -kob-> (output)    1 Line \x1b[K\r"
         b"\re.txt    2 Lines ( 71%) >-kob> (output)    2 Lines\x1b[K\r\n"
         b"e.txt    2 \a*** Unknown command: zzzz ***\n"
         b"\re.txt    3 Lines (100%) -kob-> (output)    2 Lines\x1b[K\r\n"),
    ]
    for case, args, want in exact:
        status, err, _ = run(kob, case, args)
        check(err == want, "%s: progress %r" % (case, err))

    # A long file: the first line, then updates as the pace allows, then
    # the final line at 100%.
    status, err, out = run(kob, "system/progress/long_file", ["a.txt"])
    check(status == 0, "long file: status %d" % status)
    check(err.startswith(b"\ra.txt    2 Lines (  0%) -kob-> (output)    1 Line \x1b[K\r"),
          "long file: first line %r" % err[:80])
    check(err.endswith(b"\ra.txt  300 Lines (100%) -kob-> (output)  300 Lines\x1b[K\r\n"),
          "long file: final line %r" % err[-80:])
    check(re.fullmatch(rb"(%s)+\n" % LINE, err), "long file: lines %r" % err)
    with open(os.path.join(GOLDEN, "system/progress/long_file.out"), "rb") as f:
        check(out == f.read(), "long file: output")

    # An error midway: the line in force is brought up to date before it.
    status, err, _ = run(kob, "system/progress/error_midway", ["-e", "-o=out.txt", "a.txt"])
    check(status == 1, "error midway: status %d" % status)
    check(re.fullmatch(rb"(%s)*\ra\.txt  290 Lines \( 96%%\) [-a-z>]{6} out\.txt  290 Lines\x1b\[K\r\n"
                       rb"a\.txt  290 \a\*\*\* Unknown command: zzzz \*\*\*\n"
                       rb"\ra\.txt  300 Lines \(100%%\) -kob-> out\.txt  299 Lines\x1b\[K\r\n" % LINE,
                       err), "error midway: %r" % err)

    # No line where it does not belong.
    quiet = [
        ("output into a pipe", "system/progress/to_file", ["a.txt"], "pipe", None, "pty"),
        ("bytes into a pipe", "system/progress/bytes_pipe", ["-b", "a.txt"], "pipe", None, "pty"),
        ("output on the screen", "system/progress/to_file", ["a.txt"], "terminal", None, "pty"),
        ("standard error a log file", "system/progress/to_file", ["-o=out.txt", "a.txt"], "file",
         None, "file"),
        ("the word -/", "system/progress/to_file", ["-/", "-o=out.txt", "a.txt"], "file", None,
         "pty"),
        ("KOB=/", "system/progress/to_file", ["-o=out.txt", "a.txt"], "file", {"KOB": "/"}, "pty"),
        ("KOB=/ among other words", "system/progress/to_file", ["a.txt"], "file",
         {"KOB": "w60 / f"}, "pty"),
    ]
    for what, case, args, output, env, stderr_to in quiet:
        status, err, out = run(kob, case, args, output, env, stderr_to)
        check(status == 0, "%s: status %d" % (what, status))
        check(b"\x1b[K" not in err, "%s: progress %r" % (what, err))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
