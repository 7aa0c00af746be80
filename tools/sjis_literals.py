#!/usr/bin/env python3
"""Turns the UTF-8 text of the string literals of a C++ source into Shift_JIS.

usage: sjis_literals.py SOURCE OUTPUT

The help lines are written as UTF-8 in the source so that a person can read
and change them; the program prints Shift_JIS.  This writes a copy of SOURCE
in which every character outside ASCII inside a string or character literal
is replaced by the octal escapes of its CP932 bytes (octal, because an escape
of three digits never swallows a digit after it).  Comments and the rest of
the code are copied unchanged, and a #line directive makes the compiler's
messages point at SOURCE.  A character CP932 cannot hold, or one outside a
literal and a comment, is an error.
"""
import sys


def convert(text, name):
    out = []
    i, n, line = 0, len(text), 1
    state = 'code'
    while i < n:
        c = text[i]
        if c == '\n':
            line += 1
        if state == 'code':
            if text.startswith('//', i):
                state = 'line-comment'
            elif text.startswith('/*', i):
                state = 'block-comment'
            elif c in '"\'':
                state, quote = 'literal', c
            elif ord(c) > 0x7F:
                sys.exit(f'{name}:{line}: a character outside ASCII outside a literal: {c!r}')
            out.append(c)
        elif state == 'line-comment':
            if c == '\n':
                state = 'code'
            out.append(c)
        elif state == 'block-comment':
            if text.startswith('*/', i):
                out.append('*/')
                i += 2
                state = 'code'
                continue
            out.append(c)
        else:  # inside a literal
            if c == '\\':
                out.append(text[i:i + 2])
                i += 2
                continue
            if c == quote:
                state = 'code'
                out.append(c)
            elif ord(c) > 0x7F:
                try:
                    data = c.encode('cp932')
                except UnicodeEncodeError:
                    sys.exit(f'{name}:{line}: no Shift_JIS code for {c!r}')
                out.append(''.join(f'\\{b:03o}' for b in data))
            else:
                out.append(c)
        i += 1
    return ''.join(out)


def main():
    source, output = sys.argv[1], sys.argv[2]
    with open(source, encoding='utf-8') as f:
        text = f.read()
    result = f'#line 1 "{source}"\n' + convert(text, source)
    with open(output, 'w', encoding='utf-8', newline='\n') as f:
        f.write(result)

if __name__ == '__main__':
    main()
