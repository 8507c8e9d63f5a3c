#!/usr/bin/env python3
"""Holds vekcheck's SARIF logs to the SARIF 2.1.0 schema and to Microsoft's
SARIF multitool.

  tests/sarif/validate.py --vekcheck VEKCHECK [--generated N [--seed S]]
                          REPORT...

Run after 'npm ci' in tests/sarif, whose package holds the multitool and
the schema. Each report is checked in a folder of its own, as its name,
with --format=sarif and with --fix --format=sarif; --generated adds N
reports of tests/vekcheck_eval.py's generator. Every log must validate
against the schema, and the multitool's validate must find no error in
any of them (its warnings and notes are shown). Exits 1 on the first log
that fails, naming it.
"""
import argparse
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile

import jsonschema

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import vekcheck_eval  # noqa: E402

PACKAGE = os.path.join(HERE, "node_modules", "@microsoft")
SCHEMA = os.path.join(PACKAGE, "sarif-multitool-linux", "sarif-2.1.0.json")
MULTITOOL = os.path.join(PACKAGE, "sarif-multitool-linux", "Sarif.Multitool")


def logs_of(vekcheck, report, work, out):
    """Writes the logs of report into out; returns their paths."""
    base = os.path.basename(report)
    name = base[:-4] if base.endswith(".rpt") else base
    folder = os.path.join(work, "design")
    os.mkdir(folder)
    shutil.copyfile(report, os.path.join(folder, name + ".rpt"))
    paths = []
    for mode in ([], ["--fix"]):
        run = subprocess.run([vekcheck, "--format=sarif"] + mode + ["--", name],
                             cwd=folder, stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL)
        path = os.path.join(out, "%d.sarif" % len(os.listdir(out)))
        with open(path, "wb") as f:
            f.write(run.stdout)
        paths.append((report, mode, path))
    shutil.rmtree(folder)
    return paths


def multitool_errors(folder, work):
    """The error results that the multitool's validate finds in folder."""
    out = os.path.join(work, "validation.sarif")
    run = subprocess.run([MULTITOOL, "validate", "--output", out,
                          os.path.join(folder, "*.sarif")],
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                         env=dict(os.environ,
                                  DOTNET_SYSTEM_GLOBALIZATION_INVARIANT="1"))
    text = run.stdout.decode("utf-8", "replace")
    if not os.path.exists(out):
        return ["the multitool wrote no validation log:\n" + text]
    results = [r for run_ in json.load(open(out, encoding="utf-8-sig"))["runs"]
               for r in run_.get("results", [])]
    for r in results:
        if r.get("level", "warning") != "error":
            print("multitool %s: %s %s" % (r.get("level", "warning"),
                                           r.get("ruleId"),
                                           r["message"].get("text", "")[:200]))
    errors = [r for r in results if r.get("level", "warning") == "error"]
    return [json.dumps(r)[:2000] for r in errors] + \
        (["the multitool failed:\n" + text] if run.returncode != 0 else [])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--vekcheck", required=True)
    parser.add_argument("--generated", type=int, default=0)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("reports", nargs="*")
    args = parser.parse_args()
    schema = json.load(open(SCHEMA, encoding="utf-8-sig"))
    validator = jsonschema.validators.validator_for(schema)(schema)
    work = tempfile.mkdtemp()
    try:
        reports = list(args.reports)
        rng = random.Random(args.seed)
        for i in range(args.generated):
            name, lines = vekcheck_eval.make_report(rng, i)
            path = os.path.join(work, "%s-%d.rpt" % (name, i))
            with open(path, "wb") as f:
                f.write("".join(x + "\r\n" for x in lines).encode("latin-1"))
            reports.append(path)
        logs = os.path.join(work, "logs")
        os.mkdir(logs)
        for report in reports:
            for where, mode, path in logs_of(os.path.abspath(args.vekcheck),
                                             report, work, logs):
                errors = list(validator.iter_errors(json.load(open(path))))
                if errors:
                    print("%s %s: the log does not follow the schema: %s at %s"
                          % (where, " ".join(mode), errors[0].message,
                             list(errors[0].absolute_path)))
                    return 1
        errors = multitool_errors(logs, work)
        if errors:
            print("the multitool finds errors:\n" + "\n".join(errors[:5]))
            return 1
        print("sarif: %d logs of %d reports follow the schema, and the "
              "multitool finds no error" % (2 * len(reports), len(reports)))
        return 0
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    sys.exit(main())
