"""A block of "!" that cannot be written to its temporary file (a file-size
limit, as on a full disk) is a fatal error naming the file and the reason;
the command is not run and no temporary file stays in TMP."""
import os
import re
import resource
import subprocess
import sys
import tempfile

from ptyutil import check


def main(kob):
    kob = os.path.abspath(kob)
    with tempfile.TemporaryDirectory() as work:
        tmp = os.path.join(work, "tmp")
        os.mkdir(tmp)
        # 100 lines of 100 bytes: more than the 1024-byte limit and than one
        # buffer of the stream, so a write fails while the block is read.
        block = b"".join(b"%099d\n" % n for n in range(100))
        text = b".!touch ran; cat{\n" + block + b".}\nafter\n"

        def limit():
            resource.setrlimit(resource.RLIMIT_FSIZE, (1024, 1024))

        proc = subprocess.run([kob, "--sjis", "-e", "-/"], input=text, capture_output=True,
                              cwd=work, preexec_fn=limit, timeout=60,
                              env={"PATH": "/usr/bin:/bin", "LANG": "C", "TMP": tmp})
        check(proc.returncode == 3, "status %d, stderr %r" % (proc.returncode, proc.stderr))
        pattern = (rb"\(input\) +\d+ \a\*\*\* Can't write file: " + re.escape(tmp.encode()) +
                   rb"/X\$\S{6} \(File too large\) \*\*\* !!\n")
        check(re.fullmatch(pattern, proc.stderr), "stderr %r" % proc.stderr)
        check(b"after" not in proc.stdout, "output %r" % proc.stdout)
        check(not os.path.exists(os.path.join(work, "ran")), "the command ran")
        check(os.listdir(tmp) == [], "temporary files left: %r" % os.listdir(tmp))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
