#!/usr/bin/env bash
# Runs the Windows build under wine and the Linux build side by side on the
# same cases and compares console bytes, exit status and every file left in
# the folder, byte for byte.
#   tests/wine/compare.sh LINUX-VEK WINDOWS-VEK.EXE
set -uo pipefail
linux=$(realpath "$1")
exe=$(realpath "$2")
# shellcheck source=tests/wine/common.sh
. "$(dirname "$0")/common.sh"
long_name=a_design_name_of_more_than_sixty_six_characters_which_the_chip_line_carries_whole

# Each case puts its files into a folder and names the arguments.
setup() {  # setup DIR CASE
  case "$2" in
    example) cp "$src/examples/count4.rpt" "$1/" ;;
    usage) ;;
    open-failure) ;;
    ram) printf '%sa\r\nRAM_DEFAULTS\r\n' "$header" >"$1/ram.rpt" ;;
    long-name) printf '%sCHIP x FX\r\nQ.D = A\r\n' "$header" >"$1/$long_name.rpt" ;;
    long-report) for i in $(seq 1 1500); do printf 'Q%d.T := A\r\n' "$i"; done >"$1/big.rpt" ;;
    full-disk) cp "$src/examples/count4.rpt" "$1/full.rpt" && ln -s /dev/full "$1/full.pld" ;;
    # Bytes where text-mode I/O would differ from the DOS conventions.
    ctrl-z) printf '%sQ.D = A\r\nB\032C = D\r\nafter\r\n' "$header" >"$1/z.rpt" ;;
    lone-cr) printf '%sA\rB = C\r\nPIN 1\r VCC\rX\n' "$header" >"$1/cr.rpt" ;;
    nul) printf '%sab\0cd\r\nQ.D = A\0B\r\n' "$header" >"$1/zero.rpt" ;;  # "nul" names a device on Windows
    # An output that is an input: no file may change.
    link-vek) cp "$src/examples/count4.rpt" "$1/t.rpt" && ln -s t.rpt "$1/t.vek" ;;
    hard-link-vek) cp "$src/examples/count4.rpt" "$1/t.rpt" && ln "$1/t.rpt" "$1/t.vek" ;;
    link-pld-rpt) cp "$src/examples/count4.rpt" "$1/t.rpt" && ln -s t.rpt "$1/t.pld" ;;
    link-pld-vek) cp "$src/examples/count4.rpt" "$1/t.rpt" && ln -s t.vek "$1/t.pld" ;;
  esac
}
args_of() {
  case "$1" in
    example) echo count4 ;;
    usage) echo "" ;;
    open-failure) echo missing ;;
    ram) echo ram ;;
    long-name) echo "$long_name" ;;
    long-report) echo big ;;
    full-disk) echo full ;;
    ctrl-z) echo z ;;
    lone-cr) echo cr ;;
    nul) echo zero ;;
    link-vek | hard-link-vek | link-pld-rpt | link-pld-vek) echo t ;;
  esac
}

wine_ready
cases=(example usage open-failure ram long-name long-report full-disk ctrl-z lone-cr nul
  link-vek hard-link-vek link-pld-rpt link-pld-vek)
for c in "${cases[@]}"; do
  read -r -a args <<<"$(args_of "$c")"
  on_side "$c" linux "$linux" "${args[@]}"
  on_side "$c" windows wine "$exe" "${args[@]}"
  compare_sides "$c" cat cat
done
all_same ${#cases[@]}
