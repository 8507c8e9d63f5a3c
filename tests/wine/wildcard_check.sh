#!/usr/bin/env bash
# Runs vekcheck.exe and vek.exe of the Windows build at wine's cmd.exe,
# which leaves wildcards to the program, and holds vekcheck's expansion of
# '*' and '?' to the Linux build given the names that a Unix shell would
# make: console bytes (but for the Windows console's CR LF), exit status
# and every file left in the folder. A pattern that matches nothing says
# so with status 2, and vek keeps its one argument as typed.
#   tests/wine/wildcard_check.sh LINUX-VEK LINUX-VEKCHECK WINDOWS-VEK.EXE WINDOWS-VEKCHECK.EXE
set -uo pipefail
vek=$(realpath "$1")
linux=$(realpath "$2")
vek_exe=$(realpath "$3")
exe=$(realpath "$4")
src=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export WINEDEBUG=-all WINEPREFIX="$work/prefix" WINEDLLOVERRIDES="mscoree,mshtml="
mkdir "$work/bin"
cp "$exe" "$work/bin/vekcheck.exe"
cp "$vek_exe" "$work/bin/vek.exe"

# Each case: its name, the command typed at cmd.exe, and the command run
# on Linux (with the names a Unix shell makes), in a folder that holds
# count4.rpt, full.rpt, a report in designs\ and a file that is no report.
cases=(
  "star|vekcheck *.rpt|vekcheck count4.rpt full.rpt"
  "question-mark-any-case|vekcheck C?UNT4.RPT|vekcheck count4.rpt"
  "in-a-folder|vekcheck designs\\*.rpt|vekcheck designs/t.rpt"
  "names-and-patterns|vekcheck count4 f*.rpt|vekcheck count4 full.rpt"
  "fix|vekcheck --fix *.rpt|vekcheck --fix count4.rpt full.rpt"
  "no-match|vekcheck *.vek|"
  "vek-keeps-its-argument|vek *.rpt|vek *.rpt"
)
setup() {  # setup DIR
  mkdir -p "$1/designs"
  cp "$src/examples/count4.rpt" "$1/"
  cp "$src/tests/data/full.rpt" "$1/"
  cp "$src/examples/count4.rpt" "$1/designs/t.rpt"
  printf 'not a report\r\n' >"$1/notes.txt"
}

"$src/tests/wine/ready.sh" || exit 1
failures=0
for entry in "${cases[@]}"; do
  IFS='|' read -r c typed unix <<<"$entry"
  for side in linux windows; do
    d="$work/$c-$side"
    mkdir -p "$d"
    setup "$d"
    if [ "$side" = windows ]; then
      (cd "$d" && wine cmd /c "..\\bin\\$typed" >"$work/$c-$side.out" 2>"$work/$c-$side.err")
    elif [ -n "$unix" ]; then
      read -r -a words <<<"$unix"
      cmd=$vek
      [ "${words[0]}" = vekcheck ] && cmd=$linux
      (cd "$d" && "$cmd" "${words[@]:1}" >"$work/$c-$side.out" 2>"$work/$c-$side.err")
    else  # what the Windows build must say
      printf "vekcheck: no file matches '*.vek'\n" >"$work/$c-$side.err"
      : >"$work/$c-$side.out"
      (exit 2)
    fi
    echo $? >"$work/$c-$side.status"
  done
  ok=1
  for part in out err; do
    # vek writes CR LF on both; vekcheck's Windows console ends its lines
    # with CR LF, and names the report in the folder as typed, with '\'.
    if [ "${typed%% *}" = vek ]; then
      cmp -s "$work/$c-linux.$part" "$work/$c-windows.$part"
    else
      cmp -s "$work/$c-linux.$part" <(tr -d '\r' <"$work/$c-windows.$part" | sed 's|\\|/|g')
    fi || { ok=0; echo "$c: $part differs"; }
  done
  cmp -s "$work/$c-linux.status" "$work/$c-windows.status" || { ok=0; echo "$c: status differs"; }
  diff -r --no-dereference "$work/$c-linux" "$work/$c-windows" >/dev/null || { ok=0; echo "$c: files differ"; }
  if [ $ok = 1 ]; then
    echo "same: $c (exit $(cat "$work/$c-linux.status"))"
  else
    failures=$((failures + 1))
    head -c 600 "$work/$c-windows.out"
    head -c 600 "$work/$c-windows.err"
  fi
done
echo "$failures of ${#cases[@]} cases differ"
[ $failures = 0 ]
