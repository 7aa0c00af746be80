#!/usr/bin/env python3
"""Each piece of shared state has one writer: the check.

Three parts of the run context are written by their owner only, and every
other module calls the owner's named operations:

- the output line, cx.line (OutputLine): written only in format/;
- the line loop's character state, cx.loop (LoopState: curc, prevc,
  prev2c, solflag, sol2flag): written only in input/line_loop.{h,cpp};
- the current streams, cx.files (FileState: the input and output streams,
  their names and flags, the include nesting, the files of `o`): written
  only in files/.

The checks are plain `grep -rnE` commands over the sources (unit tests
excluded: a test sets up the state it looks at), so anyone can run them by
hand; `--show` prints them.  Any line they find is a write from outside
the owner and fails the test.  Before that, each command is run over a
small planted file to make sure it still finds what it is meant to find.

Usage: state_owners.py [--show] [SOURCE_DIR]   (default: the repository)
"""
import os
import shlex
import subprocess
import sys
import tempfile

SOURCES = ["--include=*.cpp", "--include=*.h", "--exclude=*_test.cpp",
           "--exclude-dir=build*", "--exclude-dir=tests"]

# An assignment, compound assignment, or ++/-- of a field reached through
# any context's .line (an element or member of it included).
LINE_FIELD = r"[a-z_]+\.line\.[a-z_]+(\[[^]]*\])*(\.[a-z_]+)*"
LINE_WRITE = (LINE_FIELD + r"[[:space:]]*([-+*/%|&^]|<<|>>)?=([^=]|$)"
              r"|(\+\+|--)[[:space:]]*" + LINE_FIELD
              + r"|" + LINE_FIELD + r"[[:space:]]*(\+\+|--)")
LOOP_FIELD = r"\.(curc|prevc|prev2c|solflag|sol2flag)\b"
LOOP_WRITE = (LOOP_FIELD + r"[[:space:]]*([-+*/%|&^]|<<|>>)?=([^=]|$)"
              r"|(\+\+|--)[[:space:]]*[a-z_]+(\.[a-z_]+)*" + LOOP_FIELD
              + r"|" + LOOP_FIELD + r"[[:space:]]*(\+\+|--)")

# An assignment, ++/-- or change of the list of a field of any context's
# .files.
FILES_FIELD = r"[a-z_]+\.files\.[a-z_]+"
FILES_WRITE = (FILES_FIELD + r"[[:space:]]*([-+*/%|&^]|<<|>>)?=([^=]|$)"
               r"|(\+\+|--)[[:space:]]*" + FILES_FIELD
               + r"|" + FILES_FIELD + r"[[:space:]]*(\+\+|--)"
               + r"|" + FILES_FIELD + r"\.(push_back|emplace_back|clear|erase|pop_back)\(")

# (what, grep pattern, path prefix of the owner, extra filter)
CHECKS = [
    ("write to the output line outside format/", LINE_WRITE, "./format/", None),
    ("non-const OutputLine reference outside format/", r"OutputLine[[:space:]]*[&*]",
     "./format/", "const OutputLine"),
    ("write to the loop state outside the line loop", LOOP_WRITE, "./input/line_loop.", None),
    ("non-const LoopState reference outside the line loop", r"LoopState[[:space:]]*[&*]",
     "./input/line_loop.", "const LoopState"),
    ("write to the current streams outside files/", FILES_WRITE, "./files/", None),
    ("non-const FileState reference outside files/", r"FileState[[:space:]]*[&*]",
     "./files/", "const FileState"),
]

# One line each check must find, in a file outside both owners.
PLANTED = """\
void planted(Context& cx, OutputLine& L, LoopState& s,
             FileState& f) {
  cx.line.xpos = 3;
  cx.line.marks[0].column += 1;
  ++cx.line.linebreak;
  cx.loop.curc = 0;
  cx.loop.prev2c++;
  s.solflag = true;
  cx.files.input = nullptr;
  ++cx.files.include_depth;
  cx.files.output_files.push_back(OutputFile{});
}
"""


def command(pattern, owner, skip):
    cmd = "grep -rnE " + " ".join(shlex.quote(a) for a in SOURCES)
    cmd += " " + shlex.quote(pattern) + " . | grep -v " + shlex.quote("^" + owner.replace(".", r"\."))
    if skip:
        cmd += " | grep -v " + shlex.quote(skip)
    return cmd


def run(cmd, cwd):
    r = subprocess.run(["sh", "-c", cmd], cwd=cwd, capture_output=True, text=True)
    return [line for line in r.stdout.splitlines() if line]


def main(argv):
    show = "--show" in argv
    args = [a for a in argv if a != "--show"]
    root = args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    if show:
        for what, pattern, owner, skip in CHECKS:
            print("# no " + what)
            print(command(pattern, owner, skip))
        return 0

    failed = False
    with tempfile.TemporaryDirectory() as tmp:
        os.makedirs(os.path.join(tmp, "replace"))
        with open(os.path.join(tmp, "replace", "planted.cpp"), "w") as f:
            f.write(PLANTED)
        for what, pattern, owner, skip in CHECKS:
            if not run(command(pattern, owner, skip), tmp):
                print("the check for a %s finds nothing in the planted file" % what)
                failed = True
        found = run(command(LINE_WRITE, "./format/", None), tmp)
        if len(found) != 3:
            print("the output line check finds %d of the 3 planted writes" % len(found))
            failed = True
        found = run(command(LOOP_WRITE, "./input/line_loop.", None), tmp)
        if len(found) != 3:
            print("the loop state check finds %d of the 3 planted writes" % len(found))
            failed = True
        found = run(command(FILES_WRITE, "./files/", None), tmp)
        if len(found) != 3:
            print("the current streams check finds %d of the 3 planted writes" % len(found))
            failed = True

    for what, pattern, owner, skip in CHECKS:
        hits = run(command(pattern, owner, skip), root)
        if hits:
            failed = True
            print("%s:" % what)
            for h in hits:
                print("  " + h)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
