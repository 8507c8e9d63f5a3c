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
# shellcheck source=tests/wine/common.sh
. "$(dirname "$0")/common.sh"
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
# What the Windows build must say where no file matches.
no_match() {
  printf "vekcheck: no file matches '*.vek'\n" >&2
  return 2
}
setup() {  # setup DIR CASE
  mkdir -p "$1/designs"
  cp "$src/examples/count4.rpt" "$1/"
  cp "$src/tests/data/full.rpt" "$1/"
  cp "$src/examples/count4.rpt" "$1/designs/t.rpt"
  printf 'not a report\r\n' >"$1/notes.txt"
}

wine_ready
for entry in "${cases[@]}"; do
  IFS='|' read -r c typed unix <<<"$entry"
  if [ -n "$unix" ]; then
    read -r -a words <<<"$unix"
    cmd=$vek
    [ "${words[0]}" = vekcheck ] && cmd=$linux
    on_side "$c" linux "$cmd" "${words[@]:1}"
  else
    on_side "$c" linux no_match
  fi
  on_side "$c" windows wine cmd /c "..\\bin\\$typed"
  # vek writes CR LF on both; vekcheck's Windows console ends its lines
  # with CR LF, and names the report in the folder as typed, with '\'.
  if [ "${typed%% *}" = vek ]; then
    compare_sides "$c" cat cat
  else
    compare_sides "$c" as_unix_paths as_unix_paths
  fi
done
all_same ${#cases[@]}
