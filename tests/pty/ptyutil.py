"""Runs kob with its standard output on a pseudo-terminal.

The terminal passes bytes as they are (no output processing, no echo, key
at a time), so what the program writes is read back unchanged from the
master side.  With controlling=True the terminal is also the program's
controlling terminal, so /dev/tty is its keyboard.
"""
import fcntl
import os
import select
import struct
import subprocess
import termios
import time


class Run:
    def __init__(self, kob, args, stdin_bytes=None, controlling=True, stdin_tty=False,
                 line_mode=False, rows=None):
        self.master, slave = os.openpty()
        if rows is not None:
            # The size the terminal reports (TIOCGWINSZ): rows by 80 columns.
            fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, 80, 0, 0))
        attrs = termios.tcgetattr(slave)
        attrs[1] &= ~termios.OPOST
        attrs[3] &= ~termios.ECHO
        if not line_mode:
            attrs[3] &= ~termios.ICANON
        termios.tcsetattr(slave, termios.TCSANOW, attrs)
        self.initial_modes = termios.tcgetattr(slave)[3]

        def preexec():
            os.setsid()
            if controlling:
                fcntl.ioctl(1, termios.TIOCSCTTY, 0)

        self.stdin_file = None
        if stdin_tty:
            stdin = slave
        else:
            r, w = os.pipe()
            os.write(w, stdin_bytes or b"")
            os.close(w)
            stdin = r
        self.proc = subprocess.Popen([kob] + args, stdin=stdin, stdout=slave,
                                     stderr=subprocess.PIPE, preexec_fn=preexec,
                                     env={"PATH": "/usr/bin:/bin", "LANG": "C", "TERM": "dumb"})
        os.close(slave)
        if not stdin_tty:
            os.close(stdin)
        self.out = b""

    def read_until(self, marker, timeout=20.0, count=1):
        """Reads output until marker appears count times (True) or the
        program ends (False)."""
        end = time.time() + timeout
        while marker is None or self.out.count(marker) < count:
            left = end - time.time()
            if left <= 0:
                raise TimeoutError("waiting for %r; got %r" % (marker, self.out[-200:]))
            ready, _, _ = select.select([self.master], [], [], left)
            if not ready:
                continue
            try:
                data = os.read(self.master, 4096)
            except OSError:
                data = b""
            if not data:
                return marker is None
            self.out += data
        return True

    def send(self, keys):
        os.write(self.master, keys)

    def modes(self):
        """The local modes of the terminal now."""
        return termios.tcgetattr(self.master)[3]

    def finish(self, timeout=20.0):
        self.read_until(None, timeout)
        try:
            status = self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            raise
        err = self.proc.stderr.read()
        self.final_modes = self.modes()
        os.close(self.master)
        return status, self.out, err


def check(cond, what):
    if not cond:
        raise AssertionError(what)
