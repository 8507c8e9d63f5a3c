#!/usr/bin/env bash
# Runs vekcheck --fix and --diff of the Windows build under wine and of the
# Linux build side by side, each on vek's NAME.pld of the same report, and
# compares the design file that each writes, byte for byte, with their
# console bytes (the diff's byte for byte, the rest but for the Windows
# console's CR LF) and exit statuses, and every file left in the folder.
#   tests/wine/fix_compare.sh LINUX-VEK LINUX-VEKCHECK WINDOWS-VEKCHECK.EXE
set -uo pipefail
vek=$(realpath "$1")
linux=$(realpath "$2")
exe=$(realpath "$3")
# shellcheck source=tests/wine/common.sh
. "$(dirname "$0")/common.sh"

# Each case puts a report into a folder, lets vek write its NAME.pld there
# (or not), and names the arguments of vekcheck.
setup() {  # setup DIR CASE
  case "$2" in
    example | example-diff) cp "$src/examples/count4.rpt" "$1/" ;;
    fixture | fixture-diff) cp "$src/tests/data/full.rpt" "$1/" ;;
    kinds | kinds-diff)
      printf '%sCHIP  k  iFX780 ; c\r\nOPTIONS: TURBO = ON\r\nPIN 5 A[3:0] COMB\r\nPIN 8 REGA LATCHED\r\nq0.aclk = CLK\r\nT0.t := A\r\nX = A\0B\r\nL = A + B + C + D + E + F + G + H + I + J + K + L + M + N + O + P + Q + R + S + T\r\nSIMULATION\r\n' "$header" >"$1/k.rpt" ;;
    own-lines) cp "$src/examples/count4.rpt" "$1/" ;;
    missing) cp "$src/tests/data/full.rpt" "$1/" ;;
    ram) printf '%sa\r\nRAM_DEFAULTS\r\n' "$header" >"$1/ram.rpt" && printf 'old\r\n' >"$1/ram.pld" ;;
  esac
  local name
  name=$(name_of "$2")
  case "$2" in
    missing | ram) ;;
    *) (cd "$1" && "$vek" "$name" >/dev/null) ;;
  esac
  case "$2" in
    own-lines) printf 'my own line\r\n' >>"$1/count4.pld" ;;
  esac
}
name_of() {
  case "$1" in
    example* | own-lines) echo count4 ;;
    fixture* | missing) echo full ;;
    kinds*) echo k ;;
    ram) echo ram ;;
  esac
}
option_of() {
  case "$1" in
    *-diff) echo --diff ;;
    *) echo --fix ;;
  esac
}

wine_ready
cases=(example example-diff fixture fixture-diff kinds kinds-diff own-lines missing ram)
for c in "${cases[@]}"; do
  args=("$(option_of "$c")" "$(name_of "$c")")
  on_side "$c" linux "$linux" "${args[@]}"
  on_side "$c" windows wine "$exe" "${args[@]}"
  # The diff alone goes out byte for byte.
  out=without_cr
  [ "${args[0]}" = --diff ] && out="cat"
  compare_sides "$c" "$out" without_cr
done
all_same ${#cases[@]}
