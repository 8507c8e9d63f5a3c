#!/usr/bin/env python3
"""Runs every command that README.md, VEK.TXT and the manual pages show.

    tests/doc_commands.py [--list] [--keep]

A command is found where each document puts one, so that a new one cannot
escape:
  README.md   a line of a code block, or a code span of the prose, whose
              first word is a program (vek, vekcheck, a program of the
              shell or on PATH, or a path to one) with arguments; a line of
              a code block may also be a program's path alone.
  VEK.TXT     a line after a prompt: "C:\\FOLDER> " for cmd.exe, "$ " for
              a Unix shell. The indented lines that follow a command up to
              the next blank line are output it must print ("..." ends a
              line that goes on). A loop without a prompt, or a design name
              with a digit or a folder after vek or vekcheck in the prose,
              is an error.
  man pages   a bold text whose first word is a program, with arguments.
A text with a NAME, FILE or DIR placeholder or [options] is a synopsis,
and is not run; SKIPPED below lists, with the reason, what is not run
either.

How each is run:
  README.md   in order, in one shell, in a fresh copy of the clone, as
              written: so the README's own commands build the programs,
              the Debian package and the Windows zip that the others use.
              A command for root (sudo) runs without root: "apt-get
              install" with --simulate, which resolves the packages and the
              .deb's dependencies; "cmake --install" with DESTDIR set to a
              scratch folder, whose tree tests/install_check.sh then checks
              (in a copy taken right after the install); the uninstall's
              "xargs rm < MANIFEST" on the files that it lists, and its
              "rmdir" on its folders, in that scratch folder, where they
              must leave none of the install's files and folders.
              An install of packages written without sudo is an error, so
              that none runs as root here unnoticed.
              A comment "# PATH" after a command names a file that it makes.
  VEK.TXT     the guide as the package installs it and as the README's
              install to /usr/local does: "$ " lines in one shell in a
              fresh folder, with the package unpacked (dpkg -x) in a
              scratch root (or the install's copy), its bin on PATH and its
              prefix read as that root's; cmd.exe lines under wine, each
              in its prompt's folder, with the zip's folder as C:\\vek on
              PATH, once wine has booted its prefix and answers
              (tests/wine/ready.sh) and its cmd.exe finds C:\\vek\\vek.exe.
              wine's fc is a stub that says nothing, so for fc the two
              files are also compared here.
  man pages   the pages as the package installs them and as the README's
              install to /usr/local does, each in one shell in a fresh
              folder, with that install's bin on PATH and its prefix read
              as its root's.
With --list, prints each command found and how it is checked, and runs
nothing (a test runs this on the sources). Exit status: 0 when every
command works as written, 1 otherwise, 2 for a wrong command line.
"""

import glob
import gzip
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

SRC = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Texts that look like commands but are not run here, each with its reason.
SKIPPED = {
    "bench/run": "a benchmark: it times vek for minutes and fails on a "
                 "missed target; CI does not time",
    "strace -c": "names the tool of a measurement, not a command to run",
    "perf record": "names the tool of a measurement, not a command to run",
    "valgrind --tool=callgrind": "names the tool of a measurement, not a command "
                                 "to run",
}

SYNOPSIS = re.compile(r"\[-|\b(NAME|FILE|DIR)\b")
PROMPT_CMD = re.compile(r"^\s+(C:\\[^>]*)> (.*)$")
PROMPT_UNIX = re.compile(r"^\s+\$ (.*)$")
OUTPUT_FILE = re.compile(r"\s#\s+(\S+)$")
# Commands that only root may run; the documents write them with sudo.
FOR_ROOT = re.compile(r"^(apt-get install|apt install|dpkg -i|dpkg --install) ")
# The uninstall of an install to a prefix: the files that CMake's list
# names, then the folders.
UNINSTALL_FILES = re.compile(r"^sudo xargs rm < (\S+)$")
UNINSTALL_DIRS = re.compile(r"^sudo rmdir ")


class Command:
    def __init__(self, doc, line, text, shell, cwd=None):
        self.doc, self.line, self.text = doc, line, text
        self.shell = shell  # "sh", "cmd"
        self.cwd = cwd      # the prompt's folder, for cmd.exe
        self.output = []    # lines that the document shows it printing

    def where(self):
        return "%s:%d" % (self.doc, self.line)


def shell_knows(word):
    """True when bash runs word as a keyword, builtin or program."""
    if word in ("vek", "vekcheck", "sudo"):
        return True
    r = subprocess.run(["bash", "-c", 'type -t -- "$1" >/dev/null', "-", word])
    return r.returncode == 0


def program_line(text, alone_is_command):
    """True when text is a command: its first word is a program."""
    words = text.split()
    if not words:
        return False
    first = words[0].lstrip("(")
    if "/" in first:
        path = os.path.join(SRC, first)
        if len(words) > 1:
            return not first.startswith("-")
        return alone_is_command and os.path.isfile(path) and os.access(path, os.X_OK)
    if not re.fullmatch(r"[A-Za-z][A-Za-z0-9_.+-]*", first):
        return False
    return len(words) > 1 and shell_knows(first)


# README.md ----------------------------------------------------------------

def readme_commands(text, doc="README.md"):
    found, prose = [], []

    def end_of_paragraph():
        if not prose:
            return
        start, para = prose[0][0], "\n".join(l for _, l in prose)
        for m in re.finditer(r"`([^`]+)`", para):
            span = " ".join(m.group(1).split())
            if program_line(span, alone_is_command=False):
                line = start + para[:m.start()].count("\n")
                found.append(Command(doc, line, span, "sh"))
        prose.clear()

    in_fence, in_block, prev_blank = False, False, True
    for n, line in enumerate(text.split("\n"), 1):
        blank = not line.strip()
        if line.startswith("```"):
            end_of_paragraph()
            in_fence = not in_fence
        elif in_fence or (line.startswith("    ") and (prev_blank or in_block)):
            end_of_paragraph()
            in_block = True
            if not blank and program_line(line.strip(), alone_is_command=True):
                found.append(Command(doc, n, line.strip(), "sh"))
        elif blank:
            end_of_paragraph()
        else:
            in_block = False
            prose.append((n, line))
        prev_blank = blank
    end_of_paragraph()
    return found


# VEK.TXT ------------------------------------------------------------------

def guide_commands(text, doc="VEK.TXT"):
    found, errors = [], []
    last = None
    for n, line in enumerate(text.replace("\r\n", "\n").split("\n"), 1):
        m_cmd, m_unix = PROMPT_CMD.match(line), PROMPT_UNIX.match(line)
        if m_cmd:
            last = Command(doc, n, m_cmd.group(2), "cmd", m_cmd.group(1))
            found.append(last)
        elif m_unix:
            last = Command(doc, n, m_unix.group(1), "sh")
            found.append(last)
        elif not line.strip():
            last = None
        elif line.startswith("  ") and last is not None:
            last.output.append(line.strip())
        else:
            last = None
            if re.match(r"^\s*for (%\w|\w+ in )", line):
                errors.append("%s:%d: a command without a prompt: %s" % (doc, n, line.strip()))
            for m in re.finditer(r"\b(vek|vekcheck)(\.exe)? +([^\s,;:()]+)", line):
                if re.search(r"[0-9/\\]", m.group(3)):
                    errors.append("%s:%d: a command in the prose; put it on a prompt line: %s"
                                  % (doc, n, m.group(0)))
    return found, errors


# Manual pages -------------------------------------------------------------

def unescape(s):
    for a, b in (("\\(dq", '"'), ("\\(lq", '"'), ("\\(rq", '"'), ("\\-", "-"),
                 ("\\e", "\\"), ("\\&", ""), ("\\|", ""), ("\\^", ""), ("\\%", "")):
        s = s.replace(a, b)
    return s


def macro_args(rest):
    args, rest = [], rest.strip()
    while rest:
        if rest.startswith('"'):
            end = rest.find('"', 1)
            end = len(rest) if end < 0 else end
            args.append(rest[1:end])
            rest = rest[end + 1:].lstrip()
        else:
            word, _, rest = rest.partition(" ")
            args.append(word)
            rest = rest.lstrip()
    return args


def page_commands(text, doc):
    found = []
    for n, line in enumerate(text.split("\n"), 1):
        m = re.match(r"^\.(B|BR|RB|BI|IB)\s+(.*)$", line)
        if not m:
            continue
        args = macro_args(m.group(2))
        if m.group(1) == "B":
            bold = [" ".join(args)]
        else:
            first = 0 if m.group(1) in ("BR", "BI") else 1
            bold = args[first::2]
        for b in bold:
            b = unescape(b).strip()
            if program_line(b, alone_is_command=False):
                found.append(Command(doc, n, b, "sh"))
    return found


# Finding --------------------------------------------------------------------

def how(cmd):
    if FOR_ROOT.match(cmd.text):
        return None
    if cmd.text in SKIPPED:
        return "not run: " + SKIPPED[cmd.text]
    if SYNOPSIS.search(cmd.text):
        return "not run: a synopsis"
    if cmd.shell == "cmd":
        return "cmd.exe under wine, in " + cmd.cwd
    if cmd.text.startswith("sudo "):
        rest = cmd.text[5:]
        if rest.startswith("apt-get install "):
            return "as: apt-get install --simulate " + rest[len("apt-get install "):]
        if rest.startswith("cmake --install "):
            return "as: DESTDIR=SCRATCH " + rest
        if UNINSTALL_FILES.match(cmd.text):
            return "as: xargs rm of the files it lists, under SCRATCH"
        if UNINSTALL_DIRS.match(cmd.text):
            return "as: rmdir of its paths under SCRATCH"
        return None
    return "run"


def check_all_known(cmds):
    errors = []
    for c in cmds:
        if how(c) is None:
            errors.append("%s: a command for root that this check cannot run "
                          "(an install is written with sudo): %s" % (c.where(), c.text))
    return errors


def read(path):
    with open(path, encoding="ascii", errors="replace", newline="") as f:
        return f.read()


def source_guide():
    text = read(os.path.join(SRC, "VEK.TXT"))
    return text.replace("@VEK_DOCDIR@", "/usr/share/doc/vek")


def source_pages():
    pages = []
    for name in ("vek.1", "vekcheck.1"):
        text = read(os.path.join(SRC, "man", name))
        pages.append((name, text.replace("@VEK_DOCDIR@", "/usr/share/doc/vek")))
    return pages


# Running ------------------------------------------------------------------

class Failed(Exception):
    pass


def shown_output_ok(shown, actual):
    """True when the lines shown stand in the output in their order."""
    lines = [l.strip() for l in actual.replace("\r", "").split("\n")]
    at = 0
    for s in shown:
        prefix = s[:-3] if s.endswith("...") else None
        while at < len(lines) and not (lines[at] == s or
                                       (prefix is not None and lines[at].startswith(prefix))):
            at += 1
        if at == len(lines):
            return False
        at += 1
    return True


def run_shell(cmds, cwd, env, work, rewrite=lambda t: t):
    """Runs the commands in order in one bash, as a user types them."""
    script = ["exec 3>&1",
              "failed() { printf '%s: exit status %s\\n' \"$1\" \"$2\" >&3;"
              " tail -n 40 \"$3\" >&3; exit 1; }"]
    logs = {}
    for i, c in enumerate(cmds):
        h = how(c)
        if h.startswith("not run"):
            print("   %s: %s (%s)" % (c.where(), c.text, h))
            continue
        text = rewrite(c.text)
        if text.startswith("sudo apt-get install "):
            text = "apt-get install --simulate " + text[len("sudo apt-get install "):]
        elif text.startswith("sudo cmake --install "):
            text = ('DESTDIR="${DOC_DESTDIR:?}" %s && rm -rf "${DOC_INSTALLED:?}" '
                    '&& cp -a "$DOC_DESTDIR" "$DOC_INSTALLED"' % text[len("sudo "):])
        elif UNINSTALL_FILES.match(text):
            text = ('sed "s|^|${DOC_DESTDIR:?}|" %s | xargs rm'
                    % UNINSTALL_FILES.match(text).group(1))
        elif UNINSTALL_DIRS.match(text):
            text = re.sub(r" /", ' "${DOC_DESTDIR:?}"/', text[len("sudo "):])
        logs[i] = log = os.path.join(work, "out%d.log" % i)
        shown = c.text if text == c.text else "%s\n      as: %s" % (c.text, text)
        q = shlex.quote
        script.append("printf '%%s\\n' %s >&3" % q("   %s: %s" % (c.where(), shown)))
        script.append("{ %s\n} >%s 2>&1 </dev/null || failed %s $? %s"
                      % (text, q(log), q(c.where()), q(log)))
        m = OUTPUT_FILE.search(c.text)
        if m and "/" in m.group(1):
            script.append("[ -e %s ] || { printf '%%s\\n' %s >&3; exit 1; }"
                          % (q(m.group(1)), q("%s: no %s after it" % (c.where(), m.group(1)))))
    path = os.path.join(work, "session.sh")
    with open(path, "w") as f:
        f.write("\n".join(script) + "\n")
    if subprocess.run(["bash", path], cwd=cwd, env=env).returncode != 0:
        raise Failed()
    for i, c in enumerate(cmds):
        if c.output and i in logs and not shown_output_ok(c.output, read(logs[i])):
            print("%s: the output shown is not what it prints:\n%s"
                  % (c.where(), read(logs[i])))
            raise Failed()


class Wine:
    def __init__(self, work, zip_folder):
        self.prefix = os.path.join(work, "wine")
        self.env = dict(os.environ, WINEDEBUG="-all", WINEPREFIX=self.prefix,
                        WINEDLLOVERRIDES="mscoree,mshtml=", WINEPATH="C:\\vek")
        # The prefix is booted and answers before the first command, so
        # that cmd.exe does not meet a prefix still being set up.
        if subprocess.run([os.path.join(SRC, "tests", "wine", "ready.sh")],
                          env=self.env).returncode != 0:
            raise Failed()
        self.drive_c = os.path.join(self.prefix, "drive_c")
        shutil.copytree(zip_folder, os.path.join(self.drive_c, "vek"))
        self.wait_for("C:\\vek\\vek.exe")

    def wait_for(self, program):
        """Waits, for a minute at most, until cmd.exe finds the program that
        was copied into the prefix."""
        for _ in range(30):
            r = subprocess.run(["wine", "cmd", "/c", "if exist %s echo found" % program],
                               env=self.env, stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
            if r.stdout.decode("latin-1").strip() == "found":
                return
            time.sleep(2)
        print("wine's cmd.exe does not find %s" % program)
        raise Failed()

    def unix_path(self, path, cwd):
        if not re.match(r"^[A-Za-z]:\\", path):
            path = cwd.rstrip("\\") + "\\" + path
        parts = [p for p in path[3:].split("\\") if p]
        return os.path.join(self.drive_c, *parts)

    def run(self, c):
        r = subprocess.run(["wine", "cmd", "/c", "cd /d %s && %s" % (c.cwd, c.text)],
                           env=self.env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                           stdin=subprocess.DEVNULL)
        out = r.stdout.decode("latin-1")
        print("   %s: %s> %s" % (c.where(), c.cwd, c.text))
        if r.returncode != 0:
            print("%s: exit status %d\n%s" % (c.where(), r.returncode, out))
            raise Failed()
        if c.output and not shown_output_ok(c.output, out):
            print("%s: the output shown is not what it prints:\n%s" % (c.where(), out))
            raise Failed()
        words = c.text.split()
        if words[0].lower() == "fc":
            files = [w for w in words[1:] if not w.startswith("/")]
            a, b = (self.unix_path(f, c.cwd) for f in files)
            if subprocess.run(["cmp", a, b]).returncode != 0:
                print("%s: the files differ" % c.where())
                raise Failed()


def copy_clone(dest):
    """A fresh copy of the clone: its tracked files and new ones not ignored."""
    r = subprocess.run(["git", "-C", SRC, "ls-files", "-z", "--cached", "--others",
                        "--exclude-standard"], stdout=subprocess.PIPE, check=True)
    for name in r.stdout.decode().split("\0"):
        if not name or not os.path.lexists(os.path.join(SRC, name)):
            continue
        os.makedirs(os.path.join(dest, os.path.dirname(name)), exist_ok=True)
        shutil.copy2(os.path.join(SRC, name), os.path.join(dest, name), follow_symlinks=False)


def one(pattern):
    """The one file that pattern names."""
    hits = glob.glob(pattern)
    if len(hits) != 1:
        print("want one %s, have %s" % (pattern, hits))
        raise Failed()
    return hits[0]


def run_all(work):
    clone = os.path.join(work, "clone")
    destdir = os.path.join(work, "destdir")
    installed = os.path.join(work, "installed")
    copy_clone(clone)
    readme = readme_commands(read(os.path.join(clone, "README.md")))
    print("== README.md, in a fresh copy of the clone")
    env = dict(os.environ, DOC_DESTDIR=destdir, DOC_INSTALLED=installed)
    run_shell(readme, clone, env, work)
    subprocess.run([os.path.join(SRC, "tests", "install_check.sh"), "--stripped",
                    "/usr/local", installed], check=True)
    left = [os.path.relpath(os.path.join(d, f), destdir)
            for d, _, files in os.walk(destdir) for f in files]
    if left or os.path.exists(os.path.join(destdir, "usr/local/share/doc/vek")):
        print("the README's uninstall leaves the install's files or folders: %s"
              % (left or "usr/local/share/doc/vek"))
        raise Failed()

    pkg = os.path.join(work, "package")
    subprocess.run(["dpkg", "-x", one(os.path.join(clone, "build", "vek_*.deb")), pkg],
                   check=True)
    zipdir = os.path.join(work, "zip")
    os.makedirs(zipdir)
    subprocess.run(["unzip", "-q", one(os.path.join(clone, "build-win", "vek-*-win64.zip"))],
                   cwd=zipdir, check=True)
    installs = [("the Debian package", pkg, "/usr"),
                ("the install to /usr/local", installed, "/usr/local")]

    def session(root, prefix, name):
        folder = os.path.join(work, name)
        os.makedirs(folder)
        env = dict(os.environ, HOME=folder,
                   PATH=root + prefix + "/bin:" + os.environ["PATH"],
                   MANPATH=root + prefix + "/share/man")
        docdir = prefix + "/share/doc/vek"
        return folder, env, lambda t: t.replace(docdir, root + docdir)

    for what, root, prefix in installs:
        guide = read(os.path.join(root + prefix, "share/doc/vek/VEK.TXT"))
        cmds, errors = guide_commands(guide)
        if errors:
            print("\n".join(errors))
            raise Failed()
        print("== VEK.TXT, Unix shell, as %s installs it" % what)
        folder, env, rewrite = session(root, prefix,
                                       "guide-" + prefix.strip("/").replace("/", "-"))
        run_shell([c for c in cmds if c.shell == "sh"], folder, env, work, rewrite)
    print("== VEK.TXT, cmd.exe under wine, with the zip's folder as C:\\vek")
    app = one(os.path.join(zipdir, "vek-*-win64"))
    cmds, _ = guide_commands(read(os.path.join(app, "VEK.TXT")))
    wine = Wine(work, app)
    for c in cmds:
        if c.shell == "cmd":
            wine.run(c)

    for what, root, prefix in installs:
        for page in ("vek.1", "vekcheck.1"):
            with gzip.open(os.path.join(root + prefix, "share/man/man1", page + ".gz")) as f:
                text = f.read().decode("ascii")
            print("== %s, as %s installs it" % (page, what))
            folder, env, rewrite = session(root, prefix, "%s-%s" % (page, prefix.strip("/").replace("/", "-")))
            run_shell(page_commands(text, page), folder, env, work, rewrite)


def main(argv):
    if any(a not in ("--list", "--keep") for a in argv):
        print(__doc__.split("\n\n")[1], file=sys.stderr)
        return 2
    cmds = readme_commands(read(os.path.join(SRC, "README.md")))
    guide, errors = guide_commands(source_guide())
    cmds += guide
    for name, text in source_pages():
        cmds += page_commands(text, "man/" + name)
    errors += check_all_known(cmds)
    if "--list" in argv:
        for c in cmds:
            print("%s: %s\n    %s" % (c.where(), c.text if c.shell == "sh" else
                                      "%s> %s" % (c.cwd, c.text), how(c)))
        print("\n".join(errors))
        return 1 if errors else 0
    if errors:
        print("\n".join(errors))
        return 1
    work = tempfile.mkdtemp(prefix="doc_commands.")
    try:
        run_all(work)
    except (Failed, subprocess.CalledProcessError) as e:
        print("FAILED: a documented command does not work as written (%s)"
              % (str(e) or "see above"))
        return 1
    finally:
        if "--keep" in argv:
            print("kept " + work)
        else:
            shutil.rmtree(work, ignore_errors=True)
    print("every command of the documents works as written")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
