"""SIGTERM or SIGHUP during a "!" command with a block: the program dies of
the signal (the parent sees it) and leaves no temporary file in TMP, whether
the signal comes while the block is being read or while the command runs."""
import os
import signal
import subprocess
import sys
import tempfile
import time

from ptyutil import check


def wait_until(cond, proc, what):
    end = time.time() + 30
    while not cond():
        check(proc.poll() is None, "kob ended before %s" % what)
        check(time.time() < end, "no %s" % what)
        time.sleep(0.02)


def run_case(kob, sig, while_command):
    with tempfile.TemporaryDirectory() as work:
        tmp = os.path.join(work, "tmp")
        os.mkdir(tmp)
        # --sjis: the text is read as it comes, no sample of it is awaited.
        proc = subprocess.Popen([kob, "--sjis", "-e", "-/"], stdin=subprocess.PIPE,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                cwd=work, start_new_session=True,
                                env={"PATH": "/usr/bin:/bin", "LANG": "C", "TMP": tmp})
        try:
            if while_command:
                # The block is complete; the command runs with both files.
                proc.stdin.write(b".!touch started; exec sleep 30{\nline\n.}\nafter\n")
                proc.stdin.flush()
                wait_until(lambda: os.path.exists(os.path.join(work, "started")), proc,
                           "start of the command")
                check(len(os.listdir(tmp)) == 2, "files while it runs: %r" % os.listdir(tmp))
            else:
                # The block is still being read: its file exists, the input
                # stays open.
                proc.stdin.write(b".!cat{\nline\n")
                proc.stdin.flush()
                wait_until(lambda: len(os.listdir(tmp)) == 2, proc, "temporary files")
            proc.send_signal(sig)
            proc.wait(timeout=30)
        finally:
            if proc.poll() is None:
                proc.kill()
            try:
                os.killpg(proc.pid, signal.SIGKILL)  # the command, if still there
            except OSError:
                pass
            proc.stdin.close()
            proc.stdout.close()
            proc.stderr.close()
        check(proc.returncode == -sig, "%s: status %d" % (sig, proc.returncode))
        check(os.listdir(tmp) == [], "%s: temporary files left: %r" % (sig, os.listdir(tmp)))


def main(kob):
    kob = os.path.abspath(kob)
    for sig in (signal.SIGTERM, signal.SIGHUP):
        for while_command in (False, True):
            run_case(kob, sig, while_command)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
