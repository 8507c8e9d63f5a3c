#!/usr/bin/env bash
# Checks the Windows zip as a Windows user gets it: one folder holding
# vek.exe, vekcheck.exe, VEK.TXT and LICENSE.TXT with DOS line ends; unzipped
# into a fresh folder, its vek.exe converts the shipped example under wine
# byte for byte as the Linux vek does, and its vekcheck.exe says what the
# Linux vekcheck says.
#   tests/wine/zip_check.sh ZIP LINUX-VEK LINUX-VEKCHECK
set -euo pipefail
zip=$(realpath "$1")
vek=$(realpath "$2")
vekcheck=$(realpath "$3")
src=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export WINEDEBUG=-all WINEPREFIX="$work/prefix" WINEDLLOVERRIDES="mscoree,mshtml="

unzip -l "$zip"
folder=$(basename "$zip" .zip)
want=$(printf '%s\n' LICENSE.TXT VEK.TXT vek.exe vekcheck.exe | sed "s|^|$folder/|")
got=$(unzip -Z1 "$zip" | grep -v '/$' | sort)
[ "$got" = "$want" ] || { echo "the zip holds:"; echo "$got"; exit 1; }
mkdir "$work/unzipped"
(cd "$work/unzipped" && unzip -q "$zip")
app="$work/unzipped/$folder"
if grep -q $'[^\r]$' "$app/LICENSE.TXT"; then echo "LICENSE.TXT: a line without CR LF"; exit 1; fi
cmp "$app/VEK.TXT" "$src/VEK.TXT"

wineboot -i >/dev/null 2>&1 || true
mkdir "$work/linux" "$work/windows"
cp "$src/examples/count4.rpt" "$work/linux/"
cp "$src/examples/count4.rpt" "$work/windows/"
(cd "$work/linux" && "$vek" count4 >../linux.out)
(cd "$work/windows" && wine "$app/vek.exe" count4 >../windows.out)
cmp "$work/linux.out" "$work/windows.out"
diff -r "$work/linux" "$work/windows"
echo "same: the example converted by the unzipped vek.exe"

# The Windows console writes each line end as CR LF.
status=0
(cd "$work/windows" && wine "$app/vekcheck.exe" count4 >../check.out) || status=$?
[ "$status" = 0 ] || { echo "vekcheck.exe: exit $status"; exit 1; }
(cd "$work/linux" && "$vekcheck" count4) | diff - <(tr -d '\r' <"$work/check.out")
echo "same: vekcheck.exe on the example"
