"""Overwriting an input file (`o`): a run ended by SIGTERM, SIGHUP or the
interrupt key leaves the input and its old backup as they were and no
temporary file; a run that ends well puts the result in place with the
input's permission bits, also when the output is spelled as an absolute
path or standard input is the file itself.  (No terminal is needed.)"""
import glob
import os
import signal
import subprocess
import sys
import tempfile
import time

from ptyutil import check

ENV = {"PATH": "/usr/bin:/bin", "LANG": "C", "TZ": "UTC"}
ENDLESS = b"abc\n.while (1) #i++\n"


def write(path, data, mode=0o644):
    with open(path, "wb") as f:
        f.write(data)
    os.chmod(path, mode)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def temporaries(work):
    return glob.glob(os.path.join(work, ".*.kob*"))


def cpu_ticks(pid):
    """User and system time the process has used so far, in clock ticks."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def interrupted(kob, sig, want_status):
    with tempfile.TemporaryDirectory(prefix="kob-overwrite-") as work:
        write(os.path.join(work, "a.txt"), ENDLESS)
        write(os.path.join(work, "a.BAK"), b"old backup\n")
        p = subprocess.Popen([kob, "-/", "-e", "-o", "a.txt"], cwd=work, env=ENV,
                             stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, start_new_session=True)
        # The run is under way once its temporary file exists.
        deadline = time.monotonic() + 20
        while not temporaries(work):
            if p.poll() is not None:
                raise AssertionError("the run ended early: %r" % (p.communicate(),))
            check(time.monotonic() < deadline, "no temporary file appeared")
            time.sleep(0.01)
        # ... and it is in the endless loop of the second line once it keeps
        # the processor busy: reading the two lines takes almost none of it,
        # even on a loaded machine or under the sanitizers.
        busy = cpu_ticks(p.pid) + os.sysconf("SC_CLK_TCK") // 4
        while cpu_ticks(p.pid) < busy:
            if p.poll() is not None:
                raise AssertionError("the run ended early: %r" % (p.communicate(),))
            check(time.monotonic() < deadline, "the run never got busy")
            time.sleep(0.01)
        p.send_signal(sig)
        try:
            out, err = p.communicate(timeout=20)
        except subprocess.TimeoutExpired:
            p.kill()
            raise AssertionError("signal %d did not end the run" % sig)
        check(p.returncode == want_status,
              "signal %d: status %d, expected %d" % (sig, p.returncode, want_status))
        check(read(os.path.join(work, "a.txt")) == ENDLESS, "signal %d: a.txt changed" % sig)
        check(read(os.path.join(work, "a.BAK")) == b"old backup\n",
              "signal %d: a.BAK changed" % sig)
        check(temporaries(work) == [], "signal %d: left %r" % (sig, temporaries(work)))
        check(out == b"", "signal %d: stdout %r" % (sig, out))
        return err


def succeeded(kob, words, stdin_name=None):
    with tempfile.TemporaryDirectory(prefix="kob-overwrite-") as work:
        a = os.path.join(work, "a.txt")
        write(a, b"abc\n", 0o640)
        write(os.path.join(work, "a.BAK"), b"old backup\n", 0o600)
        stdin = open(os.path.join(work, stdin_name), "rb") if stdin_name else subprocess.DEVNULL
        words = [w.replace("@WORK@", work) for w in words]
        p = subprocess.run([kob, "-nz", "-/"] + words, cwd=work, env=ENV, stdin=stdin,
                           capture_output=True, timeout=20)
        if stdin_name:
            stdin.close()
        check(p.returncode == 0 and p.stderr == b"", "%r: %d %r" % (words, p.returncode, p.stderr))
        check(read(a) == b"abc\r\n", "%r: a.txt %r" % (words, read(a)))
        check(read(os.path.join(work, "a.BAK")) == b"abc\n", "%r: a.BAK" % words)
        mode = os.stat(a).st_mode & 0o7777
        check(mode == 0o640, "%r: a.txt mode %o" % (words, mode))
        check(temporaries(work) == [], "%r: left %r" % (words, temporaries(work)))


def main(kob):
    interrupted(kob, signal.SIGTERM, -signal.SIGTERM)
    interrupted(kob, signal.SIGHUP, -signal.SIGHUP)
    err = interrupted(kob, signal.SIGINT, 3)
    check(err == b"a.BAK    2 \a*** USER ABORT *** !!\n", "interrupt key: stderr %r" % err)

    succeeded(kob, ["-o", "a.txt"])
    succeeded(kob, ["-o=@WORK@/a.txt", "a.txt"])        # $PWD/a.txt
    succeeded(kob, ["-o=@WORK@/./a.txt", "@WORK@/a.txt"])
    succeeded(kob, ["-o=a.txt"], stdin_name="a.txt")   # kob -o=a.txt < a.txt
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
