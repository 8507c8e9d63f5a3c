#!/usr/bin/env python3
"""Applies the fixes of vekcheck's SARIF log to the NAME.pld that vek writes
and compares the result with the file that vekcheck --fix writes.

  sarif_fixes.py --vek VEK --vekcheck VEKCHECK [--generated N [--seed S]]
                 REPORT...

Each report is copied into a folder of its own as NAME.rpt; vek converts
it, vekcheck --format=sarif gives the log, and every replacement of every
fix (regions of whole lines of vek's NAME.pld, counted as SARIF counts
them) is applied at once: no two may overlap, so that each change belongs
to exactly one fix. The result must be byte for byte what vekcheck --fix
writes on a copy of vek's file. The json document's fixes are held to the
same, and each finding's columns to the line they stand on: a part that
the text quotes must be the quoted text. --generated adds N reports of tests/vekcheck_eval.py's generator.
Exits 1 and names the report on the first difference.
"""
import argparse
import base64
import json
import os
import shutil
import subprocess
import sys
import random
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import vekcheck_eval  # noqa: E402


def line_starts(data):
    """The offset of each line's start; CR LF, CR and LF end a line."""
    starts = [0]
    i = 0
    while i < len(data):
        c = data[i:i + 1]
        if c == b"\r":
            i += 2 if data[i + 1:i + 2] == b"\n" else 1
            starts.append(i)
        elif c == b"\n":
            i += 1
            starts.append(i)
        else:
            i += 1
    return starts


def offset(starts, size, line, column):
    if column != 1:
        raise ValueError("a region that does not begin a line")
    return starts[line - 1] if line <= len(starts) else size


def content(c):
    if "binary" in c:
        return base64.b64decode(c["binary"])
    return c["text"].encode("utf-8")


def apply(data, changes):
    """changes: (start line, end line, bytes); returns the new bytes."""
    starts = line_starts(data)
    spans = sorted((offset(starts, len(data), s, 1),
                    offset(starts, len(data), e, 1), t) for s, e, t in changes)
    for (a0, a1, _), (b0, b1, _) in zip(spans, spans[1:]):
        if b0 < a1 or (a0 == b0 and a1 == a0):
            raise ValueError("changes overlap at byte %d" % b0)
    for start, end, text in reversed(spans):
        data = data[:start] + text + data[end:]
    return data


def sarif_changes(log, pldname):
    changes = []
    for result in log["runs"][0]["results"]:
        fixes = result.get("fixes", [])
        if len(fixes) > 1:
            raise ValueError("a result with several fixes")
        for fix in fixes:
            (change,) = fix["artifactChanges"]
            if change["artifactLocation"]["uri"] != pldname:
                raise ValueError("a fix of another file")
            for r in change["replacements"]:
                d = r["deletedRegion"]
                if d["startColumn"] != 1 or d["endColumn"] != 1:
                    raise ValueError("a region of part of a line")
                changes.append((d["startLine"], d["endLine"],
                                content(r["insertedContent"])))
    return changes


# Kinds whose text quotes, first, the part of the line that they are about.
QUOTE_FIRST = {"keyword-in-name", "keyword-in-text", "early-stop"}
# Kinds whose text quotes that part somewhere.
QUOTED = {"range", "blanked-columns", "latched", "pin-feedback",
          "jk-sr-register"}
# Kinds about the line from their column to its end.
# Kinds about the whole line.
WHOLE = {"long-line", "not-as-meant", "stray-note-lines"}
TO_THE_END = {"comment-lost", "nul-byte", "long-line", "not-as-meant",
              "stray-note-lines", "type-not-last"}


def part_problem(f, line):
    """Why the finding's columns do not fit the line it stands on, or None."""
    first, last, kind = f["first_column"], f["last_column"], f["kind"]
    if not 1 <= first <= last <= max(len(line), 1) + 1:
        return "columns %d to %d in a line of %d" % (first, last, len(line))
    part = line[first - 1:last]
    if kind in WHOLE and first != 1:
        return "a part from column %d" % first
    if kind == "late-stop" and part != b"\0" and \
            not part.upper().endswith(b"SIMULATION"):
        return "part %r" % part
    if any(b >= 0x80 or b < 0x20 for b in part) and kind != "nul-byte":
        return None  # the text shows such bytes escaped
    shown = part.decode("ascii")
    if kind in QUOTE_FIRST and not f["text"].startswith("'%s'" % shown):
        return "part %r" % shown
    if kind in QUOTED and ("'%s" % shown) not in f["text"]:
        return "part %r" % shown
    if kind in TO_THE_END and last != max(len(line), 1):
        return "part %r, not to the line's end" % shown
    quoted = f["text"].split("'")[1] if "'" in f["text"] else ""
    if kind == "type-not-last" and not shown.startswith(quoted):
        return "part %r" % shown
    if kind == "nul-byte" and part[:1] != b"\0":
        return "part %r" % shown
    if kind == "on-chip-ram" and shown != "RAM_DEFAULTS":
        return "part %r" % shown
    if kind in ("ctrl-z", "no-chip-line", "no-stop-marker") and first != last:
        return "a part of several columns"
    return None


def parts_problem(doc, report):
    """Why a finding's part is not where its text says, or None."""
    with open(report, "rb") as f:
        lines = [x.replace(b"\r", b"") for x in f.read().split(b"\n")]
    for design in doc["designs"]:
        for f in design["findings"]:
            n = f["line"]
            line = lines[n - 1] if n <= len(lines) else b""
            why = part_problem(f, line)
            if why is not None:
                return "line %d, %s: %s" % (n, f["kind"], why)
    return None


def json_changes(doc):
    changes = []
    for design in doc["designs"]:
        for f in design["findings"]:
            for c in f["fix"]:
                changes.append((c["line"], c["line"] + c["lines"], content(c)))
    return changes


def check(args, report, work):
    shutil.copyfile(report, os.path.join(work, "x.rpt"))
    subprocess.run([args.vek, "x"], cwd=work, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    logs = {}
    for form in ("sarif", "json"):
        out = subprocess.run([args.vekcheck, "--format=" + form, "x"],
                             cwd=work, stdout=subprocess.PIPE).stdout
        logs[form] = json.loads(out)
    why = parts_problem(logs["json"], report)
    if why is not None:
        return "json: " + why
    pld = os.path.join(work, "x.pld")
    if not os.path.exists(pld):
        return None  # the RAM text: vek writes no design file
    vek = open(pld, "rb").read()
    subprocess.run([args.vekcheck, "--fix", "x"], cwd=work,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    fixed = open(pld, "rb").read()
    for form, changes in (("sarif", sarif_changes(logs["sarif"], "x.pld")),
                          ("json", json_changes(logs["json"]))):
        if apply(vek, changes) != fixed:
            return "%s: its fixes do not give what --fix writes" % form
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--vek", required=True)
    parser.add_argument("--vekcheck", required=True)
    parser.add_argument("--generated", type=int, default=0)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("reports", nargs="*")
    args = parser.parse_args()
    generated = tempfile.mkdtemp()
    try:
        return check_all(args, generated)
    finally:
        shutil.rmtree(generated)


def check_all(args, generated):
    reports = list(args.reports)
    rng = random.Random(args.seed)
    for i in range(args.generated):
        name, lines = vekcheck_eval.make_report(rng, i)
        path = os.path.join(generated, "%d.rpt" % i)
        with open(path, "wb") as out:
            out.write("".join(x + "\r\n" for x in lines).encode("latin-1"))
        reports.append(path)
    checked = 0
    for report in reports:
        work = tempfile.mkdtemp()
        try:
            why = check(args, report, work)
        except (ValueError, KeyError) as e:
            why = str(e)
        finally:
            shutil.rmtree(work)
        if why is not None:
            print("%s: %s" % (report, why))
            return 1
        checked += 1
    print("sarif_fixes: %d reports, every fix as --fix writes it and every "
          "part where its text says" % checked)
    return 0


if __name__ == "__main__":
    sys.exit(main())
