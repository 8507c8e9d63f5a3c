#!/usr/bin/env python3
"""Independent evaluation of vekcheck against its reading of a design line.

The script generates realistic compiler reports (a seven-line header, a
design section, a stop marker and the lines after it), works out for every
report line what vekcheck ought to say, and compares that with what
vekcheck says.  The truth comes from two sources only:

  * the line as meant, read by words as vekcheck(1) defines it under WHAT
    A LINE MEANS (implemented here from that text alone, without looking
    at vekcheck's sources);
  * what vek writes for the line, learnt by running vek itself (a black
    box) on a report of seven header lines and that line alone.

A line has a warning in the truth exactly when vek's lines for it differ,
token by token, from the lines as meant (blank lines and vek's five note
lines left out), plus the early-stop and missing-chip-line warnings; it has
one note per piece of hand work that the meaning calls for.

Usage:
    tests/vekcheck_eval.py --vek PATH --vekcheck PATH
                           [--designs N] [--seed S] [--show K]
                           [--keep DIR] [--other-reading]

--keep DIR copies the generated reports there; --show K prints the first K
disagreements with the line, the truth (and vek's lines) and vekcheck's
findings.

Warnings are compared per line (a line has a warning or not); notes per
line by their number (kinds are not compared).  Exit status: 0 when the
precision and recall of warnings and of notes are all at least 99%, 1
otherwise, 2 on a usage or run error.

Choices made where the reading leaves room (the most literal one
each time):
 1. The comment of a line is kept on every line: a dropped statement (an
    option statement, a constant .RSTF/.SETF/.TRST equation) with a comment
    means the comment alone, and the chip line with a comment means
    'CHIP NAME GENERIC' followed by the comment.
 2. "with the name GND after the =" is taken as: a token of the code after
    the '=' is the name GND (any case); the generator only writes a single
    name or an expression without GND or VCC there, so both readings agree.
 3. '.D' with ':=' means 'SIGNAL = ...' like '.D' with '=' (the arrow names
    '=' whatever the operator was).
 4. A type keyword is recognised only as the last word of three or more
    (keyword, number field, then at least one more word).
 5. A range string is NAME[digits:digits] among the declaration's remaining
    words; one in its comment is not counted; each one is one note.
 6. After an early stop the lines that follow get no warning of their own
    (the early-stop warning counts them), but the notes that their meaning
    calls for are still due: only the no-stop-marker note is left out
    there, since the early-stop warning takes its place.
 7. The stop-marker texts are taken in capitals, as vek matches them; the
    generator never writes them in another case, so this does not decide.
 8. The design section as meant ends at a line whose first word of the code
    (the part before ';') is SIMULATION, or that begins in column 1 with
    'INTEL Logic Optimizing'.  The header holds 'INTEL Logic Optimizing'
    only in reports that have a stop marker, so "a report without any
    stop-marker text" is never in doubt.
 9. Every generated design has a chip statement, after which any early stop
    comes, so the place of the missing-chip-line warning is always the chip
    statement.
10. An option statement is one whose first word is OPTIONS, OPTIONS:, TURBO
    or SECURITY; 'TURBO=ON' written without blanks is one word, and so not
    an option statement: the generator always puts blanks around '='.

The fixed design file is held to the same truth: `vekcheck --fix NAME`,
run where vek has written NAME.pld, must write a NAME.pld that holds, in
order, for every design line that vek converts as meant (no warning, the
note lines that its meaning calls for, no range) vek's own lines byte for
byte, and for every other design line the note lines that its meaning
calls for and then one line with the tokens of the line as meant, each
range NAME[HI:LO] written as its names NAMEHI ... NAMELO; then the final
empty line, and nothing for the header or after the design's end.  Its
note lines and blank lines left out, it is the meant lines of the whole
design section as one token stream.  `vekcheck --diff NAME` must be a
patch that `patch -p0` and `git apply` (where installed) take on vek's
NAME.pld to give that file byte for byte.  A design that breaks any of
this is a fix failure; the run fails on any.

--other-reading turns choices 1 and 6 the other way (a dropped statement
or the chip line loses its comment too; no notes on and after the line of
an early stop), to tell disagreements of reading from other ones.
"""

import argparse
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

# --------------------------------------------------------------------------
# The reading: what a line means
# --------------------------------------------------------------------------

TYPE_KEYWORDS = ("REGISTERED", "COMBINATORIAL", "DELAYCLK", "CMBFBK",
                 "REGFBK", "REG", "COMB", "PINFBK", "LATCHED")
OPTION_WORDS = ("OPTIONS", "OPTIONS:", "TURBO", "SECURITY")
NOTE_LINES = (
    ";This signal may be bi-directional, see KORDA reference guide (4-18).",
    ";This signal is a latched output, see zq.pld example file in",
    ";EXAMPLESBEHAVIORALLIBRARY for example syntax.",
    ";This register uses J-Ks,or S-Rs, see wmk.pld or hy.pld example",
    ";files in the EXAMPLESBEHAVIORALLIBRARY for example syntax.",
)
OTHER_READING = False      # set by --other-reading (see the docstring)
TOKEN_RE = re.compile(r"[A-Za-z0-9_]+|:=|[^ \t]")
RANGE_RE = re.compile(r"\[\d+:\d+\]")
EQUATION_RE = re.compile(
    r"^[ \t]*([A-Za-z_][A-Za-z0-9_]*)(?:\.([A-Za-z_][A-Za-z0-9_]*))?"
    r"[ \t]*(:=|=)(.*)$", re.S)


def tokens(text):
    """The tokens of a text: names, ':=', or single non-blank characters."""
    return TOKEN_RE.findall(text)


def split_comment(line):
    """Code and comment (the comment keeps its ';'), at the first ';'."""
    at = line.find(";")
    if at < 0:
        return line, ""
    return line[:at], line[at:]


def words_of(code):
    return [w for w in re.split(r"[ \t]+", code) if w]


def with_comment(text, comment):
    return [text + " " + comment] if comment else [text]


def dropped(comment):
    """The lines as meant of a dropped statement: its comment (choice 1)."""
    return [comment] if comment and not OTHER_READING else []


class Meaning:
    """What one design line means: its lines, its notes, and its class."""

    def __init__(self, lines, notes, cls, fixed=None):
        self.lines = lines      # the lines as meant
        self.notes = notes      # one kind per note the line calls for
        self.cls = cls          # a short class, for the disagreement tally
        # the lines as --fix writes them: ranges written as their names
        self.fixed = lines if fixed is None else fixed


RANGE_NAMES_RE = re.compile(r"([A-Za-z0-9_]*)\[(\d+):(\d+)\]")
NOTES_OF = {"latched": NOTE_LINES[1:3], "pinfbk": NOTE_LINES[0:1],
            "jk-sr": NOTE_LINES[3:5]}


def expand_ranges(text):
    """A declaration's words with each range written as its names."""
    def names(m):
        hi, lo = int(m.group(2)), int(m.group(3))
        step = -1 if hi >= lo else 1
        return " ".join("%s%d" % (m.group(1), i)
                        for i in range(hi, lo + step, step))
    return RANGE_NAMES_RE.sub(names, text)


def mean_declaration(words, comment):
    rest = words[2:]
    kind = None
    if len(words) >= 3 and words[-1].upper() in TYPE_KEYWORDS:
        kind = words[-1].upper()
        rest = words[2:-1]
    notes = ["range"] * len(RANGE_RE.findall(" ".join(rest)))
    if kind == "LATCHED":
        notes.append("latched")
    elif kind == "PINFBK":
        notes.append("pinfbk")
    cls = "decl:" + (kind or "none")
    return Meaning(with_comment(" ".join(rest), comment), notes, cls,
                   with_comment(expand_ranges(" ".join(rest)), comment))


def mean_equation(line, match, comment):
    signal, suffix, op, rhs = match.groups()
    suffix = (suffix or "").upper()
    rhs_names = [t.upper() for t in tokens(rhs)]
    cls = "eq:" + (suffix or "-") + ("" if op == "=" else ":=")
    if suffix == "D":
        return Meaning(with_comment(signal + " = " + rhs, comment), [], cls)
    if suffix == "ACLK":
        return Meaning(with_comment(signal + ".CLKF = " + rhs, comment),
                       [], cls)
    if suffix == "T" and op == ":=":
        return Meaning(with_comment(signal + ".T = " + rhs, comment), [], cls)
    if (suffix in ("RSTF", "SETF") and "GND" in rhs_names) or \
       (suffix == "TRST" and ("VCC" in rhs_names or "GND" in rhs_names)):
        return Meaning(dropped(comment), [], cls + ":const")
    if suffix in ("J", "K", "R", "S"):
        return Meaning([line], ["jk-sr"], cls)
    return Meaning([line], [], cls)


def meaning(line, name):
    """The reading for one line of the design section."""
    code, comment = split_comment(line)
    words = words_of(code)
    first = words[0].upper() if words else ""
    if first in OPTION_WORDS:
        return Meaning(dropped(comment), ["option"], "option")
    if first == "CHIP" and any("FX" in w.upper() for w in words[1:]):
        chip = "CHIP %s GENERIC" % name.upper()
        return Meaning(with_comment(chip, "" if OTHER_READING else comment),
                       [], "chip")
    if first in ("PIN", "NODE"):
        return mean_declaration(words, comment)
    match = EQUATION_RE.match(code)
    if match:
        return mean_equation(line, match, comment)
    return Meaning([line], [], "other" if words else
                   ("comment" if comment else "blank"))


def is_design_end(line):
    """The stop marker line that ends the design section as meant."""
    words = words_of(split_comment(line)[0])
    return (bool(words) and words[0] == "SIMULATION") or \
        line.startswith("INTEL Logic Optimizing")


def has_marker_text(line):
    """vek's own test: a marker text anywhere, in capitals."""
    return "SIMULATION" in line or "INTEL Logic Optimizing" in line


def as_meant(vek_lines, meant_lines):
    """vek's lines agree with the meaning token by token (blank and note lines left out)."""
    got = [tokens(x) for x in vek_lines
           if x.strip(" \t") and x not in NOTE_LINES]
    want = [tokens(x) for x in meant_lines if x.strip(" \t")]
    return got == want


# --------------------------------------------------------------------------
# vek as a black box: what it writes for one design line
# --------------------------------------------------------------------------

PROBE_HEADER = ["probe header %d" % i for i in range(1, 8)]


class RunError(Exception):
    pass


class VekProbe:
    """Runs vek on seven header lines and one line; caches by line text."""

    def __init__(self, vek, scratch):
        self.vek = vek
        self.scratch = scratch
        self.cache = {}

    @staticmethod
    def key(line, name):
        return (line, name if "CHIP" in line else "")

    def run_one(self, key):
        line, name = key
        folder = tempfile.mkdtemp(dir=self.scratch)
        try:
            stem = name or "probe"
            body = "".join(x + "\r\n" for x in PROBE_HEADER + [line])
            with open(os.path.join(folder, stem + ".rpt"), "wb") as out:
                out.write(body.encode("latin-1"))
            done = subprocess.run([self.vek, stem], cwd=folder,
                                  stdout=subprocess.DEVNULL,
                                  stderr=subprocess.PIPE)
            if done.returncode != 0:
                raise RunError("vek failed on %r: %s" % (line, done.stderr))
            with open(os.path.join(folder, stem + ".pld"), "rb") as pld:
                text = pld.read().decode("latin-1")
        finally:
            shutil.rmtree(folder, ignore_errors=True)
        if not text.endswith("\r\n"):
            raise RunError("vek's NAME.pld for %r ends oddly" % line)
        lines = text[:-2].split("\r\n")
        if lines[-1] != "":
            raise RunError("no final empty line in NAME.pld for %r" % line)
        return lines[:-1]

    def fill(self, pairs):
        todo = sorted({self.key(l, n) for l, n in pairs} - set(self.cache))
        with ThreadPoolExecutor(max_workers=2 * (os.cpu_count() or 2)) as ex:
            for key, result in zip(todo, ex.map(self.run_one, todo)):
                self.cache[key] = result

    def lines(self, line, name):
        return self.cache[self.key(line, name)]


# --------------------------------------------------------------------------
# The truth for one report
# --------------------------------------------------------------------------

class LineTruth:
    def __init__(self):
        self.warning = None     # None, or why: differs/early-stop/no-chip
        self.notes = []
        self.meant = None
        self.fixed = None
        self.vek = None
        self.cls = ""


def design_bounds(lines):
    """Index (0-based) of the meant end marker, or len(lines)."""
    for i in range(7, len(lines)):
        if is_design_end(lines[i]):
            return i
    return len(lines)


def report_truth(lines, name, probe):
    """Per report line (0-based index): the LineTruth of the design lines."""
    end = design_bounds(lines)
    truth = {}
    vek_stop = None
    chip_written = False
    chip_line = None
    for i in range(7, end):
        t = truth[i] = LineTruth()
        m = meaning(lines[i], name)
        t.meant, t.notes, t.cls = m.lines, list(m.notes), m.cls
        t.fixed = m.fixed
        if m.cls == "chip" and chip_line is None:
            chip_line = i
        if vek_stop is not None:
            t.cls += " (after an early stop)"
            t.notes = [] if OTHER_READING else t.notes
            continue
        t.vek = probe.lines(lines[i], name)
        if (not t.vek) != has_marker_text(lines[i]):
            raise RunError("vek's stop at %r is not where the marker texts "
                           "are" % lines[i])
        if not t.vek:
            vek_stop = i
            t.warning = "early-stop"
            t.cls += " (early-stop line)"
            t.notes = [] if OTHER_READING else t.notes
            continue
        if any(tokens(x) == ["CHIP", name.upper(), "GENERIC"] for x in t.vek):
            chip_written = True
        if not as_meant(t.vek, t.meant):
            t.warning = "differs"
        elif not meant_note_lines(t.notes) and \
                any(x in NOTE_LINES for x in t.vek):
            t.notes.append("stray-note-lines")
    if not chip_written and chip_line is not None:
        truth[chip_line].warning = truth[chip_line].warning or "no-chip-line"
    if end == len(lines) and vek_stop is None and end > 7:
        truth[end - 1].notes.append("no-stop-marker")
    return truth


# --------------------------------------------------------------------------
# The generator of realistic reports
# --------------------------------------------------------------------------

PLAIN_NAMES = ("Q0 Q1 Q2 Q3 CNT0 CNT1 EN CLK RST RDY OE LOAD UP DN STATE1 "
               "STATE2 ACK REQ DOUT DIN IRQ WR RD CS ALE SEL0 SEL1 BUSY "
               "HOLD DONE CARRY ZERO TC STB INIT MODE0 MODE1 LD").split()
TRICKY_NAMES = ("SPIN_EN SPIN_ST NODE_OK REGA COMBO TURBOFAN CHIPSEL GNDREF "
                "DATA_REG PINX VCCSENSE ANODE FXSEL PINFBKX LATCHEDQ "
                "REGOUT COMB_EN OPTIONS_OK SECURITY_EN DELAYCLKX CMBFBK1 "
                "REGFBK2 FX_RDY GNDX VCC_OK PIN7 NODE3 TURBO_EN").split()
TITLE_TEXTS = ("4-bit counter", "TURBO fan controller",
               "CHIP select decoder for GFX card", "bus arbiter",
               "PIN driver for the REG file", "NODE test of the COMB logic",
               "state machine for the SECURITY latch", "traffic lights",
               "LATCHED address decoder", "options and REGISTERED outputs",
               "VCC monitor with GND sense", "shift register", "DRAM refresh")
COMMENT_TEXTS = ("inputs", "outputs", "TURBO mode select", "REGISTERED outputs",
                 "was GND", "PIN 3 is the clock", "buried NODE registers",
                 "COMB logic follows", "tie to VCC", "CHIP enable", "state bits",
                 "counter", "bus D[15:0] drives the port", "OPTIONS set below",
                 "keep SECURITY off while testing", "reset", "J-K flip-flops",
                 "LATCHED inputs", "PINFBK used as input", "toggle",
                 "Q0.D is the next state", "hold time: 10 ns",
                 "write T0.T := A for a toggle", "TRST ties the output")
AFTER_INTEL = ("  Utilization Report", "", "Design: %s", "Device: iFX780",
               "  PIN  14  Q0   REGISTERED   used", "  NODE 26  JK0  REG",
               "Macrocells used: 12 of 80", "***** END OF REPORT *****")
AFTER_SIM = ("TRACE_ON CLK Q0 Q1 Q2", "SETF !CLK EN", "CLOCKF CLK", "PRLDF Q0",
             "TRACE_OFF")


class Gen:
    """Draws the lines of one design; rng-driven, hence deterministic."""

    def __init__(self, rng, name):
        self.rng = rng
        self.name = name
        self.decls = []         # (name, type) declared
        self.used = set()

    def pick(self, seq):
        return self.rng.choice(seq)

    def chance(self, p):
        return self.rng.random() < p

    def signal(self):
        for _ in range(50):
            pool = TRICKY_NAMES if self.chance(0.25) else PLAIN_NAMES
            n = self.pick(pool)
            if n not in self.used:
                self.used.add(n)
                return n
        n = "S%d" % len(self.used)
        self.used.add(n)
        return n

    def comment(self):
        return "; " + self.pick(COMMENT_TEXTS)

    def title_lines(self):
        out = ["TITLE    " + self.pick(TITLE_TEXTS)]
        for word, text in (("PATTERN", "A"), ("REVISION", "1.2"),
                           ("AUTHOR", "J. Smith"), ("COMPANY", "Acme Controls"),
                           ("DATE", "03/11/91")):
            if self.chance(0.4):
                out.append("%-9s%s" % (word, text))
        return out

    def chip_line(self):
        chip = self.name if self.chance(0.8) else "dsg" + self.name[-2:]
        dev = self.pick(("iFX780", "iFX740", "iFX760"))
        form = self.pick(("CHIP  %s  %s", "CHIP %s %s", "CHIP\t%s\t%s",
                          "CHIP    %s    %s"))
        line = form % (chip, dev)
        return line + "   " + self.comment() if self.chance(0.1) else line

    def option_lines(self):
        out = []
        for text in ("OPTIONS: TURBO = ON", "OPTIONS: SECURITY = OFF",
                     "TURBO = OFF", "SECURITY = ON", "OPTIONS: TURBO = OFF"):
            if self.chance(0.25):
                out.append(text + ("   " + self.comment()
                                   if self.chance(0.1) else ""))
        return out


def layout_declaration(g, kw, num, name, typ):
    """A PIN or NODE declaration in one of the layouts designers type."""
    style = g.pick(("compiler", "compiler", "compiler", "single", "tabs",
                    "extra", "comment", "trailing", "indented"))
    tail = [typ] if typ else []
    if style in ("compiler", "comment", "trailing"):
        width = 10 if kw == "NODE" and typ in ("REG", "COMB") else 12
        line = ("%-5s%-*s" % (kw, width, num)) + " ".join([name] + tail)
        if style == "comment":
            line += g.pick(("  ", " ", "\t", "")) + g.comment()
        elif style == "trailing":
            line += " "
        return line
    if style == "single":
        return " ".join([kw, num, name] + tail)
    if style == "indented":
        return g.pick(("  ", "\t", "    ")) + " ".join([kw, num, name] + tail)
    if style == "tabs":
        return "\t".join([kw, num, "", name] + tail)
    gaps = [" " * g.rng.randint(1, 6) for _ in range(3)]
    parts = [kw, num, name] + tail
    return "".join(p + (gaps[i] if i < len(parts) - 1 else "")
                   for i, p in enumerate(parts))


def declaration_lines(g, count):
    out = []
    pin = 2
    for _ in range(count):
        kw = "NODE" if g.chance(0.2) else "PIN"
        if g.chance(0.1):
            width = g.pick((2, 4, 8, 16))
            name = "%s[%d:0]" % (g.pick(("A", "D", "ADR", "DATA", "B")), width - 1)
            if g.chance(0.15):
                name += " " + "%s[1:0]" % g.pick(("E", "F", "G"))
            num = "%d-%d" % (pin, pin + width - 1)
            pin += width
        else:
            name = g.signal()
            num = str(pin if kw == "PIN" else 20 + pin)
            pin += 1
        if kw == "NODE":
            typ = g.pick(("REG", "COMB", "REG", "REGISTERED", "COMBINATORIAL",
                          "REGFBK", "CMBFBK", "LATCHED"))
        else:
            typ = g.pick(("REGISTERED", "COMBINATORIAL", "DELAYCLK", "CMBFBK",
                          "REGFBK", "PINFBK", "LATCHED", "REG", "COMB", None,
                          "REGISTERED", "COMBINATORIAL", None))
        g.decls.append((name.split("[")[0], typ))
        out.append(layout_declaration(g, kw, num, name, typ))
    return out


def power_lines(g):
    out = []
    for num, power in (("10", "GND"), ("20", "VCC"), ("31", "GND"), ("41", "VCC")):
        if g.chance(0.5):
            form = g.pick(("PIN  %-12s%s", "PIN  %-12s%s", "PIN %s %s",
                           "PIN\t%s\t\t%s", "PIN   %s     %s"))
            line = form % (num, power)
            out.append(line + "  " + g.comment() if g.chance(0.1) else line)
    return out


def expression(g, names):
    terms = []
    for _ in range(g.rng.randint(1, 3)):
        factors = [("!" if g.chance(0.3) else "") + g.pick(names)
                   for _ in range(g.rng.randint(1, 3))]
        terms.append(" * ".join(factors))
    return " + ".join(terms)


def equation_lines(g):
    """One equation (or a comment or blank) with its continuation lines."""
    names = [n for n, _ in g.decls] or ["A", "B"]
    sig = g.pick(names)
    r = g.rng.random()
    sp = "" if g.chance(0.15) else " "
    if r < 0.22:
        lines = ["%s.D%s=%s%s" % (sig, sp, sp, expression(g, names))]
    elif r < 0.3:
        lines = ["%s.D := %s" % (sig, expression(g, names))]
    elif r < 0.38:
        lines = ["%s.ACLK = %s" % (sig, g.pick(("CLK", "CLK2", "STB")))]
    elif r < 0.44:
        lines = ["%s.T %s %s" % (sig, g.pick((":=", ":=", "=")),
                                 expression(g, names))]
    elif r < 0.52:
        rhs = g.pick(("GND", "GND", "VCC", "RESET", g.pick(names), "GNDREF"))
        lines = ["%s.%s = %s" % (sig, g.pick(("RSTF", "SETF")), rhs)]
    elif r < 0.57:
        rhs = g.pick(("VCC", "GND", "OE", g.pick(names)))
        lines = ["%s.TRST = %s" % (sig, rhs)]
    elif r < 0.65:
        letter = g.pick(("J", "K", "R", "S"))
        lines = ["%s.%s%s=%s%s" % (sig, letter, g.pick((" ", "", " ")), sp,
                                   expression(g, names))]
    elif r < 0.67:
        lines = ["%s = %s.D * %s" % (sig, g.pick(names), g.pick(names))]
    elif r < 0.69:
        lines = ["%s.%s = %s" % (sig, g.pick(("CLKF", "OE", "FB")), g.pick(names))]
    elif r < 0.84:
        lines = ["%s = %s" % (sig, expression(g, names))]
        for _ in range(g.rng.randint(0, 2) if g.chance(0.5) else 0):
            lines.append(g.pick(("    ", "\t", "        ")) + "+ " +
                         expression(g, names))
    elif r < 0.92:
        return [g.pick(("", "", "  ", "\t")) +
                (g.comment() if g.chance(0.7) else ";" + "-" * 30)]
    else:
        return [g.pick(("", "", "", "   ", "\t"))]
    if g.chance(0.12):
        lines[-1] += g.pick(("  ", " ", "\t")) + g.comment()
    if g.chance(0.05):
        lines[0] = g.pick(("  ", "\t", "    ")) + lines[0]
    if g.chance(0.05):
        lines[0] = lines[0].replace(" = ", "\t=\t", 1)
    return lines


def early_stop_line(g):
    names = [n for n, _ in g.decls] or ["A"]
    return g.pick((
        "; SIMULATION vectors are in sim.scl",
        "; fits the INTEL Logic Optimizing Compiler 2.1",
        "SIMULATION_EN = %s * %s" % (g.pick(names), g.pick(names)),
        "%s = %s * NOSIMULATION" % (g.pick(names), g.pick(names)),
        "%s.D = %s   ; see SIMULATION" % (g.pick(names), g.pick(names)),
        "; checked with INTEL Logic Optimizing at level 2",
        "%s.J = %s   ; checked in SIMULATION" % (g.pick(names), g.pick(names)),
        "PIN  39          SIMULATION_CLK LATCHED",
    ))


def recase(g, lines, style):
    """Lower or mixed case: a designer's own typing."""
    if style == "upper":
        return lines
    out = []
    for line in lines:
        if style == "lower" or g.chance(0.35):
            out.append(line.lower())
        elif g.chance(0.3):
            out.append(re.sub(r"\b(PIN|NODE|TITLE|CHIP|EQUATIONS|OPTIONS|"
                              r"REGISTERED|COMBINATORIAL|LATCHED|REG|COMB|"
                              r"GND|VCC)\b", lambda m: m.group(1).capitalize(),
                              line))
        elif g.chance(0.3):
            out.append(re.sub(r"\.(D|ACLK|T|RSTF|SETF|TRST|J|K|R|S)\b",
                              lambda m: "." + m.group(1).lower(), line))
        else:
            out.append(line)
    return out


def long_line(g, length):
    """A line of the given length: a comment, an equation, a declaration or
    an option statement, each ending in a long comment or term list."""
    names = [n for n, _ in g.decls] or ["A"]
    chat = "; " + " ".join(g.pick(COMMENT_TEXTS) for _ in range(12))
    base = g.pick((
        chat,
        "%s.D = %s" % (g.pick(names), " + ".join(
            "%s * !%s" % (g.pick(names), g.pick(names)) for _ in range(12))),
        "PIN  %-12s%s %s  %s" % (g.rng.randint(2, 9), g.signal(),
                                 g.pick(TYPE_KEYWORDS), chat),
        "OPTIONS: TURBO = ON   " + chat,
    ))
    base = base.replace("SIMULATION", "SIM").replace("INTEL", "ITL")
    line = (base * 2)[:length]
    return line if line[-1] != " " else line[:-1] + "."


def design_lines(g, target):
    """The design section: title, chip, options, declarations, equations."""
    lines = g.title_lines() + [""]
    lines.append(g.chip_line())
    lines += [""] + g.option_lines()
    lines += ["", g.comment()] if g.chance(0.6) else [""]
    ndecl = max(6, min(40, target // 3))
    lines += declaration_lines(g, g.rng.randint(ndecl // 2, ndecl))
    lines += power_lines(g)
    lines += ["", "EQUATIONS", ""]
    while len(lines) < target:
        lines += equation_lines(g)
    return [x for x in lines if len(x) < 79]


def header_lines(name, with_intel):
    first = ("INTEL Logic Optimizing Compiler  Version 2.1  Report"
             if with_intel else "PLDshell Plus  iFX700 Logic Compiler  V3.0")
    return [first, "Copyright (c) the design group, 1991",
            "Report file for design %s" % name,
            "Date: Mon Mar 11 10:42:17 1991", "Device: iFX780  84 leads",
            "Source: %s.pld" % name, "-" * 60]


def after_lines(g, marker, name):
    if marker == "intel":
        return ["INTEL Logic Optimizing Compiler" + AFTER_INTEL[0]] + \
            [x.replace("%s", name) for x in AFTER_INTEL[1:]]
    return ["SIMULATION"] + list(AFTER_SIM)


def make_report(rng, index):
    """One report: (name, lines)."""
    base = rng.choice(("count", "fanctl", "dec", "arb", "shift", "traffic",
                       "refresh", "latch", "pinmux", "ctl"))
    name = "%s%d" % (base, index)
    if rng.random() < 0.1:
        name = name.upper()
    g = Gen(rng, name)
    style = rng.choices(("upper", "lower", "mixed"), (0.76, 0.12, 0.12))[0]
    design = recase(g, design_lines(g, rng.randint(40, 120)), style)
    if rng.random() < 0.12:
        chip_at = next(i for i, x in enumerate(design)
                       if meaning(x, name).cls == "chip")
        at = rng.randint(chip_at + 2, len(design) - 2)
        design.insert(at, early_stop_line(g))
    if rng.random() < 0.08:
        for _ in range(rng.randint(1, 3)):
            at = rng.randint(len(design) // 2, len(design) - 1)
            design.insert(at, long_line(g, rng.choice((79, 80, 85, 100))))
    marker = rng.choices(("intel", "sim", None), (0.5, 0.4, 0.1))[0]
    if marker is None:
        while design and not design[-1].strip():
            design.pop()
        return name, header_lines(name, False) + design
    header = header_lines(name, rng.random() < 0.5)
    return name, header + design + after_lines(g, marker, name)


# --------------------------------------------------------------------------
# The fixed design file
# --------------------------------------------------------------------------

def meant_note_lines(notes):
    return [x for kind in notes for x in NOTES_OF.get(kind, ())]


def kept_by_fix(t):
    """vek converts the line as meant: its lines stay in the fixed file."""
    if t.vek is None or t.warning or "range" in t.notes:
        return False
    return [x for x in t.vek if x in NOTE_LINES] == meant_note_lines(t.notes)


def fix_problems(lines, truth, fixed):
    """What is wrong with the fixed file (a list of str) for the report."""
    problems = []
    at = 0
    for i in range(7, design_bounds(lines)):
        t = truth[i]
        if kept_by_fix(t):
            got = fixed[at:at + len(t.vek)]
            if got != t.vek:
                problems.append("line %d: vek's lines %r, fixed file %r" %
                                (i + 1, t.vek, got))
                return problems
            at += len(t.vek)
            continue
        notes = meant_note_lines(t.notes)
        got = fixed[at:at + len(notes) + 1]
        want = [tokens(x) for x in t.fixed if x.strip(" \t")]
        line_tokens = [tokens(got[-1])] if got and got[-1].strip(" \t") \
            else []
        if got[:len(notes)] != notes or len(got) != len(notes) + 1 or \
                line_tokens != want:
            problems.append("line %d %r: meant %r and notes %r, fixed file "
                            "%r" % (i + 1, lines[i], t.meant, notes, got))
            return problems
        at += len(notes) + 1
    if fixed[at:] != [""]:
        problems.append("after the design: %r" % fixed[at:at + 3])
    stream = [tok for x in fixed if x.strip(" \t") and x not in NOTE_LINES
              for tok in tokens(x)]
    want = [tok for i in range(7, design_bounds(lines))
            for x in truth[i].fixed for tok in tokens(x)]
    if stream != want:
        at = next(k for k in range(min(len(stream), len(want)) + 1)
                  if k == min(len(stream), len(want)) or stream[k] != want[k])
        problems.append("the token stream is not the design's as meant "
                        "from %r (fixed file) against %r" %
                        (stream[at:at + 6], want[at:at + 6]))
    return problems


def patch_problems(folder, name, vek_pld, fixed_bytes, diff):
    """What patch -p0 and git apply make of the diff on vek's file."""
    problems = []
    for tool in (["patch", "-s", "-p0"], ["git", "apply"]):
        if shutil.which(tool[0]) is None:
            continue
        with open(os.path.join(folder, name + ".pld"), "wb") as out:
            out.write(vek_pld)
        if diff:
            done = subprocess.run(tool, cwd=folder, input=diff,
                                  capture_output=True)
            if done.returncode != 0:
                problems.append("%s: %s" % (tool[0], done.stderr[:200]))
                continue
        with open(os.path.join(folder, name + ".pld"), "rb") as f:
            if f.read() != fixed_bytes:
                problems.append("%s does not give the fixed file" % tool[0])
    return problems


def check_fix(vek, vekcheck, scratch, name, lines, truth):
    """Runs vek, vekcheck --diff and --fix on the report; the problems."""
    folder = tempfile.mkdtemp(dir=scratch)
    try:
        with open(os.path.join(folder, name + ".rpt"), "wb") as out:
            out.write("".join(x + "\r\n" for x in lines).encode("latin-1"))
        subprocess.run([vek, name], cwd=folder, stdout=subprocess.DEVNULL,
                       check=True)
        pld = os.path.join(folder, name + ".pld")
        with open(pld, "rb") as f:
            vek_pld = f.read()
        diff = subprocess.run([vekcheck, "--diff", name], cwd=folder,
                              capture_output=True).stdout
        done = subprocess.run([vekcheck, "--fix", name], cwd=folder,
                              capture_output=True)
        if done.returncode not in (0, 1):
            return ["vekcheck --fix: status %d: %s" % (done.returncode,
                                                       done.stderr)]
        with open(pld, "rb") as f:
            fixed_bytes = f.read()
        if sorted(os.listdir(folder)) != sorted(
                [name + ".rpt", name + ".vek", name + ".pld"]):
            return ["files left: %r" % sorted(os.listdir(folder))]
        text = fixed_bytes.decode("latin-1")
        if not text.endswith("\r\n"):
            return ["the fixed file does not end with CR LF"]
        problems = fix_problems(lines, truth, text[:-2].split("\r\n"))
        return problems + patch_problems(folder, name, vek_pld, fixed_bytes,
                                         diff)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


# --------------------------------------------------------------------------
# Running vekcheck and comparing
# --------------------------------------------------------------------------

FINDING_RE = re.compile(r"^(.*)\.rpt:(\d+):(\d+): (warning|note): (.*)$")
SUMMARY_RE = re.compile(r"^(.*)\.rpt: (\d+) warnings?, (\d+) notes?$")


def run_vekcheck(vekcheck, folder, name):
    """vekcheck's findings: {line number: [(severity, text)]}."""
    done = subprocess.run([vekcheck, name], cwd=folder, capture_output=True)
    out = done.stdout.decode("latin-1")
    if done.returncode not in (0, 1):
        raise RunError("vekcheck %s: status %d: %s" % (
            name, done.returncode, done.stderr.decode("latin-1")))
    found, counts = {}, [0, 0]
    lines = out.splitlines()
    if not lines or not SUMMARY_RE.match(lines[-1]):
        raise RunError("vekcheck %s: no summary line" % name)
    for text in lines[:-1]:
        m = FINDING_RE.match(text)
        if not m or m.group(1) != name:
            raise RunError("vekcheck %s: odd line %r" % (name, text))
        found.setdefault(int(m.group(2)), []).append((m.group(4), m.group(5)))
        counts[m.group(4) == "note"] += 1
    s = SUMMARY_RE.match(lines[-1])
    if (int(s.group(2)), int(s.group(3))) != tuple(counts):
        raise RunError("vekcheck %s: summary does not match" % name)
    if (done.returncode == 1) != (counts[0] > 0):
        raise RunError("vekcheck %s: status %d with %d warnings" % (
            name, done.returncode, counts[0]))
    return found


class Tally:
    def __init__(self):
        self.w = [0, 0, 0]      # both, truth only, vekcheck only (lines)
        self.n = [0, 0, 0]      # notes: matched, missed, extra
        self.disagreements = []
        self.causes = {}
        self.fix_failures = []  # (report, problems)

    def add(self, report, number, text, t, said):
        want_w = bool(t and t.warning)
        got_w = any(sev == "warning" for sev, _ in said)
        want_n = len(t.notes) if t else 0
        got_n = sum(sev == "note" for sev, _ in said)
        self.w[0] += want_w and got_w
        self.w[1] += want_w and not got_w
        self.w[2] += got_w and not want_w
        self.n[0] += min(want_n, got_n)
        self.n[1] += max(0, want_n - got_n)
        self.n[2] += max(0, got_n - want_n)
        if want_w != got_w or want_n != got_n:
            what = []
            if want_w != got_w:
                what.append("warning " + ("missed" if want_w else "extra"))
            if want_n != got_n:
                what.append("notes %s" % ("missed" if want_n > got_n
                                          else "extra"))
            cause = "%s; %s" % (", ".join(what), t.cls if t else "outside")
            self.causes[cause] = self.causes.get(cause, 0) + 1
            self.disagreements.append((report, number, text, t, said))


def ratio(a, b):
    return a / b if b else 1.0


def show(d):
    report, number, text, t, said = d
    print("%s.rpt:%d: %r" % (report, number, text))
    if t is None:
        print("    truth: outside the design section: nothing")
    else:
        print("    truth: %s; notes %s; class %s" % (
            "warning (%s)" % t.warning if t.warning else "no warning",
            t.notes or "none", t.cls))
        print("    meant: %r" % (t.meant,))
        print("    vek:   %r" % (t.vek,))
    for sev, msg in said or [("", "(nothing)")]:
        print("    vekcheck: %s %s" % (sev, msg))


def evaluate(args, scratch):
    vek = shutil.copy(args.vek, os.path.join(scratch, "vek"))
    vekcheck = shutil.copy(args.vekcheck, os.path.join(scratch, "vekcheck"))
    rng = random.Random(args.seed)
    reports = [make_report(rng, i) for i in range(args.designs)]
    probe = VekProbe(vek, scratch)
    probe.fill((x, name) for name, lines in reports
               for x in lines[7:design_bounds(lines)])
    tally = Tally()
    folder = os.path.join(scratch, "reports")
    os.mkdir(folder)
    for name, lines in reports:
        with open(os.path.join(folder, name + ".rpt"), "wb") as out:
            out.write("".join(x + "\r\n" for x in lines).encode("latin-1"))
        truth = report_truth(lines, name, probe)
        found = run_vekcheck(vekcheck, folder, name)
        for bad in set(found) - set(range(1, len(lines) + 1)):
            tally.add(name, bad, "(no such line)", None, found[bad])
        for i, text in enumerate(lines):
            tally.add(name, i + 1, text, truth.get(i), found.get(i + 1, []))
        problems = check_fix(vek, vekcheck, scratch, name, lines, truth)
        if problems:
            tally.fix_failures.append((name, problems))
    return reports, tally


def print_results(args, reports, tally):
    nlines = sum(len(l) - 7 for _, l in reports)
    print("designs %d (seed %s), report lines after the headers %d" % (
        len(reports), args.seed, nlines))
    wp = ratio(tally.w[0], tally.w[0] + tally.w[2])
    wr = ratio(tally.w[0], tally.w[0] + tally.w[1])
    np_ = ratio(tally.n[0], tally.n[0] + tally.n[2])
    nr = ratio(tally.n[0], tally.n[0] + tally.n[1])
    print("warnings (per line): truth %d, vekcheck %d, both %d: "
          "precision %.4f recall %.4f" % (tally.w[0] + tally.w[1],
                                          tally.w[0] + tally.w[2],
                                          tally.w[0], wp, wr))
    print("notes (number per line): truth %d, vekcheck %d, matched %d: "
          "precision %.4f recall %.4f" % (tally.n[0] + tally.n[1],
                                          tally.n[0] + tally.n[2],
                                          tally.n[0], np_, nr))
    if tally.causes:
        print("disagreements by kind and line class:")
        for cause, count in sorted(tally.causes.items(), key=lambda x: -x[1]):
            print("  %5d  %s" % (count, cause))
    for d in tally.disagreements[:args.show]:
        show(d)
    print("fixed design files: %d of %d as the truth has them" % (
        len(reports) - len(tally.fix_failures), len(reports)))
    for name, problems in tally.fix_failures[:max(args.show, 5)]:
        print("  %s: %s" % (name, "; ".join(problems)))
    return min(wp, wr, np_, nr) >= 0.99 and not tally.fix_failures


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--vek", required=True)
    parser.add_argument("--vekcheck", required=True)
    parser.add_argument("--designs", type=int, default=100)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--show", type=int, default=0)
    parser.add_argument("--keep", help="copy the reports to this folder")
    parser.add_argument("--other-reading", action="store_true",
                        help="choices 1 and 6 the other way")
    try:
        args = parser.parse_args()
    except SystemExit as e:
        return 2 if e.code else 0
    if args.designs < 1 or args.show < 0:
        print("vekcheck_eval: --designs must be positive", file=sys.stderr)
        return 2
    global OTHER_READING
    OTHER_READING = args.other_reading
    scratch = tempfile.mkdtemp(prefix="vekcheck_eval.")
    try:
        reports, tally = evaluate(args, scratch)
        if args.keep:
            shutil.copytree(os.path.join(scratch, "reports"), args.keep,
                            dirs_exist_ok=True)
    except (RunError, OSError) as e:
        print("vekcheck_eval: %s" % e, file=sys.stderr)
        return 2
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    return 0 if print_results(args, reports, tally) else 1


if __name__ == "__main__":
    sys.exit(main())
