"""A run started with SIGINT ignored (a job that a script starts with "&")
keeps it ignored, as it keeps SIGTERM and SIGHUP ignored: the interrupt key
meant for the foreground, during a "!" command or while the text is read,
ends nothing and the run finishes with all its output."""
import os
import signal
import subprocess
import sys
import tempfile
import time

from ptyutil import check


def ignore_interrupt():
    signal.signal(signal.SIGINT, signal.SIG_IGN)


def wait_until(cond, proc, what):
    end = time.time() + 30
    while not cond():
        check(proc.poll() is None, "kob ended before %s" % what)
        check(time.time() < end, "no %s" % what)
        time.sleep(0.02)


def run_case(kob, during_command):
    with tempfile.TemporaryDirectory() as work:
        # --sjis: the text is read as it comes, no sample of it is awaited.
        proc = subprocess.Popen([kob, "--sjis", "-e", "-/"], stdin=subprocess.PIPE,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                cwd=work, start_new_session=True, preexec_fn=ignore_interrupt,
                                env={"PATH": "/usr/bin:/bin", "LANG": "C", "TMP": work})
        try:
            if during_command:
                proc.stdin.write(b"a\n.!touch started; exec sleep 1\n")
                proc.stdin.flush()
                wait_until(lambda: os.path.exists(os.path.join(work, "started")), proc,
                           "start of the command")
            else:
                proc.stdin.write(b"a\n")
                proc.stdin.flush()
                time.sleep(0.3)
            proc.send_signal(signal.SIGINT)
            time.sleep(0.2)
            out, err = proc.communicate(b"after\n", timeout=30)
        finally:
            if proc.poll() is None:
                proc.kill()
            try:
                os.killpg(proc.pid, signal.SIGKILL)
            except OSError:
                pass
        what = "during the command" if during_command else "while reading"
        check(proc.returncode == 0, "%s: status %d, %r" % (what, proc.returncode, err))
        check(err == b"", "%s: standard error %r" % (what, err))
        check(out == b"a\r\nafter\r\n\x1a", "%s: output %r" % (what, out))


def main(kob):
    run_case(kob, True)
    run_case(kob, False)


if __name__ == "__main__":
    main(sys.argv[1])
    print("ok")
