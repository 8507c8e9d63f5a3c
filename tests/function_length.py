#!/usr/bin/env python3
"""Fails when a function of a folder's sources is longer than a limit.

A function's lines are counted from the line where its name stands to the
line of its closing brace, both included. The sources are the folder's
.cpp files but its unit tests (NAME_test.cpp). The reader knows C++ only
as this code base writes it (clang-format's layout): a function begins at
the left margin, or at the left margin inside a namespace. The reader is
first tried on a small source, so that a reader that finds nothing fails
too.
"""
import argparse
import os
import re
import sys

# What is no code for the braces: strings, characters and line comments.
NOT_CODE = re.compile(r'"(?:\\.|[^"\\])*"|\'(?:\\.|[^\'\\])*\'|//.*')
NAMESPACE = re.compile(r'^namespace\b[^;]*\{\s*$')
TYPE = re.compile(r'^(struct|class|enum|union|extern|typedef|using|template)\b')


def functions(text):
    """Each function of the source text: (first line, lines, its first line's
    text)."""
    found = []
    depth = 0
    outer = []  # the depths at which the namespaces open
    start = None
    for number, line in enumerate(text.split("\n"), 1):
        code = NOT_CODE.sub("", line)
        level = outer[-1] + 1 if outer else 0
        if NAMESPACE.match(code):
            outer.append(depth)
            depth += 1
            continue
        if (depth == level and start is None and re.match(r"^[A-Za-z~]", line)
                and "(" in line and not TYPE.match(line)):
            start = number
        for c in code:
            if c == "{":
                depth += 1
            elif c == "}":
                depth -= 1
                if outer and depth == outer[-1]:
                    outer.pop()
                elif depth == level and start is not None:
                    found.append((start, number - start + 1,
                                  text.split("\n")[start - 1].strip()))
                    start = None
        # A declaration ends where its line ends in ';' outside any body.
        if depth == level and start is not None and code.rstrip().endswith(";"):
            start = None
    return found


def reader_works():
    sample = ("namespace {\n\nint short_one(int a) {\n  return a;\n}\n\n"
              "struct S {\n  int f() { return 1; }\n};\n\n"
              "}  // namespace\n\nvoid declared(int);\n\n"
              "bool longer(const char* s,\n            int n) {\n"
              "  if (n > 0) {\n    return s[0] == '}';\n  }\n"
              '  return s[1] == \'{\';  // "}"\n}\n')
    return [(f[0], f[1]) for f in functions(sample)] == [(3, 3), (15, 7)]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder", help="the folder of sources")
    parser.add_argument("--most", type=int, default=40,
                        help="the most lines a function may have")
    args = parser.parse_args()
    if not reader_works():
        print("function_length.py: the reader fails on its own source")
        return 1
    status = 0
    for name in sorted(os.listdir(args.folder)):
        if not name.endswith(".cpp") or name.endswith("_test.cpp"):
            continue
        path = os.path.join(args.folder, name)
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        for first, lines, head in functions(text):
            if lines > args.most:
                print("%s:%d: %d lines, more than %d: %s" %
                      (path, first, lines, args.most, head))
                status = 1
    return status


if __name__ == "__main__":
    sys.exit(main())
