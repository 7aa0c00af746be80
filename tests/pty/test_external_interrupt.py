"""The interrupt key while a "!" command runs: the terminal sends SIGINT to
the command and to the program alike.  Once the command has ended the run
ends with the fatal "USER ABORT" and status 3, the rest of the text is not
formatted, and no temporary file stays in TMP.

Cases: a command the key ends (its shell dies of SIGINT), and a command that
ignores the key and ends on its own later (the program waits for it)."""
import fcntl
import os
import select
import subprocess
import sys
import tempfile
import termios
import time

from ptyutil import check


def wait_for(path, proc, what):
    """Waits until path exists (the command got that far)."""
    end = time.time() + 30
    while not os.path.exists(path):
        check(proc.poll() is None, "kob ended before %s" % what)
        check(time.time() < end, "no %s" % what)
        time.sleep(0.02)


def run_case(kob, command, ends_itself):
    with tempfile.TemporaryDirectory() as work:
        tmp = os.path.join(work, "tmp")
        os.mkdir(tmp)
        master, slave = os.openpty()

        def preexec():
            # The terminal is the controlling one of a new session: the
            # interrupt key reaches every process of its foreground group.
            os.setsid()
            fcntl.ioctl(slave, termios.TIOCSCTTY, 0)

        text = (".!%s{\nblock line\n.}\nafter the command\n" % command).encode()
        with open(os.path.join(work, "text"), "wb") as f:
            f.write(text)
        stdin = open(os.path.join(work, "text"), "rb")
        proc = subprocess.Popen([kob, "-e", "-/"], stdin=stdin,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                preexec_fn=preexec, cwd=work, pass_fds=(slave,),
                                env={"PATH": "/usr/bin:/bin", "LANG": "C", "TMP": tmp})
        os.close(slave)
        stdin.close()
        wait_for(os.path.join(work, "started"), proc, "start of the command")
        check(len(os.listdir(tmp)) == 2, "temporary files while it runs: %r" % os.listdir(tmp))
        os.write(master, b"\x03")  # the interrupt key
        if ends_itself:
            # The key did not end this command: the program waits for it.
            time.sleep(0.2)
            check(proc.poll() is None, "kob did not wait for the command")
            open(os.path.join(work, "go"), "w").close()
        try:
            out, err = proc.communicate(timeout=30)
        finally:
            if proc.poll() is None:
                proc.kill()
            os.close(master)
        check(proc.returncode == 3, "status %d, stderr %r" % (proc.returncode, err))
        # The block's three lines are read: the position is the line after them.
        check(err == b"(input)    4 \a*** USER ABORT *** !!\n", "stderr %r" % err)
        check(b"after the command" not in out, "text after the command formatted: %r" % out)
        check(os.listdir(tmp) == [], "temporary files left: %r" % os.listdir(tmp))
        if ends_itself:
            check(os.path.exists(os.path.join(work, "finished")), "command cut short")


def main(kob):
    kob = os.path.abspath(kob)
    run_case(kob, "touch started; exec sleep 30", ends_itself=False)
    run_case(kob, "trap '' INT; touch started; "
                  "while [ ! -e go ]; do sleep 0.05; done; touch finished; cat",
             ends_itself=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
