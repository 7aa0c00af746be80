#!/usr/bin/env python3
"""The build step that writes the literals of the help sources in Shift_JIS:
text outside ASCII inside literals becomes its CP932 bytes, comments and
code stay as they are, and a character without a Shift_JIS code stops the
build.  (The help screen's own bytes are checked by the golden cases under
utf8/options/help*.)"""
import os
import subprocess
import sys
import tempfile

TOOL = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tools', 'sjis_literals.py')


def run(source):
    with tempfile.TemporaryDirectory() as d:
        src, out = os.path.join(d, 'in.cpp'), os.path.join(d, 'out.cpp')
        with open(src, 'w', encoding='utf-8') as f:
            f.write(source)
        r = subprocess.run([sys.executable, TOOL, src, out], capture_output=True, text=True)
        text = open(out, encoding='utf-8').read() if r.returncode == 0 else None
        return r.returncode, text, r.stderr, src


def main():
    failures = []
    # ★ is 81 9A, 表 is 95 5C (a trail byte that is a backslash), ｱ is B1;
    # octal escapes, so the "1" after them stays a character of its own.
    code, text, _, src = run('const char* s = "★表1ｱ\\"x";  // ★ stays\n/* 表 */ char c = \'ｱ\';\n')
    want = (f'#line 1 "{src}"\n'
            'const char* s = "\\201\\232\\225\\1341\\261\\"x";  // ★ stays\n'
            "/* 表 */ char c = '\\261';\n")
    if code != 0 or text != want:
        failures.append(f'converted text:\n{text!r}\nwanted:\n{want!r}')
    code, _, err, _ = run('const char* s = "\u00e9";\n')  # é has no Shift_JIS code
    if code == 0 or 'no Shift_JIS code' not in err:
        failures.append(f'a character without a code: status {code}, {err!r}')
    code, _, err, _ = run('int ★ = 0;\n')
    if code == 0 or 'outside a literal' not in err:
        failures.append(f'text outside a literal: status {code}, {err!r}')
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
