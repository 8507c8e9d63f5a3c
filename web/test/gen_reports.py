#!/usr/bin/env python3
"""Writes generated reports for the page's test: the designs of the
project's independent evaluator, every kind of line among them.

    web/test/gen_reports.py --count N --seed S --out DIR
"""
import argparse
import os
import random
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "..", "tests"))
import vekcheck_eval as evaluator  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--count", type=int, default=8)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    rng = random.Random(args.seed)
    for i in range(args.count):
        name, lines = evaluator.make_report(rng, i)
        with open(os.path.join(args.out, name + ".rpt"), "wb") as out:
            out.write("".join(x + "\r\n" for x in lines).encode("latin-1"))
        print(os.path.join(args.out, name + ".rpt"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
