#!/usr/bin/env python3
"""Fails when the modules of a folder include each other in a circle.

A module is a header and its source (NAME.h, NAME.cpp; the unit tests
NAME_test.cpp are no part of it). Module A stands on module B when A's
header or source includes "FOLDER/B.h". The modules must form layers: no
module may stand, through others, on itself. The detector is first tried
on a small tree with a circle and one without, so that a detector that
finds nothing fails too.
"""
import argparse
import os
import re
import sys
import tempfile

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def modules(root, folder):
    """The modules of root/folder, each with the modules that it includes."""
    uses = {}
    here = os.path.join(root, folder)
    for name in sorted(os.listdir(here)):
        stem, ext = os.path.splitext(name)
        if ext not in (".h", ".cpp") or stem.endswith("_test"):
            continue
        with open(os.path.join(here, name), encoding="utf-8") as f:
            text = f.read()
        mine = uses.setdefault(stem, set())
        for path in INCLUDE.findall(text):
            head, tail = os.path.split(path)
            if head == folder and tail.endswith(".h") and tail[:-2] != stem:
                mine.add(tail[:-2])
    return uses


def circle(uses):
    """One circle of modules, as a list that ends where it begins, or None."""
    state = {}  # 1: on the path being followed, 2: done, none found
    path = []

    def visit(m):
        state[m] = 1
        path.append(m)
        for n in sorted(uses.get(m, ())):
            if state.get(n) == 1:
                return path[path.index(n):] + [n]
            if n not in state:
                found = visit(n)
                if found:
                    return found
        path.pop()
        state[m] = 2
        return None

    for m in sorted(uses):
        if m not in state:
            found = visit(m)
            if found:
                return found
    return None


def tree(files):
    """A folder 'lib' under a fresh temporary root, holding files."""
    root = tempfile.mkdtemp()
    os.mkdir(os.path.join(root, "lib"))
    for name, text in files.items():
        with open(os.path.join(root, "lib", name), "w", encoding="utf-8") as f:
            f.write(text)
    return root


def detector_works():
    layered = {"a.h": '#include "lib/b.h"\n', "a.cpp": '#include "lib/a.h"\n',
               "b.h": "", "b.cpp": '#include "lib/c.h"\n', "c.h": "",
               "c_test.cpp": '#include "lib/a.h"\n'}
    # b.cpp includes c.h, and c.cpp a.h, which includes b.h.
    looped = dict(layered, **{"c.cpp": '#include "lib/a.h"\n'})
    return (circle(modules(tree(layered), "lib")) is None and
            circle(modules(tree(looped), "lib")) == ["a", "b", "c", "a"])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("root", help="the repository")
    parser.add_argument("folder", help="the folder of modules, as includes "
                        "name it (check)")
    args = parser.parse_args()
    if not detector_works():
        print("layers.py: the circle detector fails on its own trees")
        return 1
    found = circle(modules(args.root, args.folder))
    if found:
        print("%s/ includes in a circle: %s" % (args.folder, " -> ".join(found)))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
