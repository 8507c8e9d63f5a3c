#!/usr/bin/env bash
# Checks the Windows zip as a Windows user gets it: one folder holding
# vek.exe, vekcheck.exe, VEK.TXT and LICENSE.TXT with DOS line ends, and the
# example (examples/count4.rpt and the count4.vek and count4.pld it must
# give, in examples/expected) as in the source; unzipped into a fresh
# folder, its vek.exe converts the example it holds under wine into those
# expected files, byte for byte as the Linux vek does, and its vekcheck.exe
# says what the Linux vekcheck says. Given PAGE, the zip holds vek.html
# beside the programs, byte for byte that file.
#   tests/wine/zip_check.sh ZIP LINUX-VEK LINUX-VEKCHECK [PAGE]
set -euo pipefail
zip=$(realpath "$1")
vek=$(realpath "$2")
vekcheck=$(realpath "$3")
page=${4:+$(realpath "$4")}
src=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export WINEDEBUG=-all WINEPREFIX="$work/prefix" WINEDLLOVERRIDES="mscoree,mshtml="

unzip -l "$zip"
folder=$(basename "$zip" .zip)
want=$(printf '%s\n' LICENSE.TXT VEK.TXT examples/count4.rpt examples/expected/count4.pld \
  examples/expected/count4.vek vek.exe ${page:+vek.html} vekcheck.exe | sed "s|^|$folder/|")
got=$(unzip -Z1 "$zip" | grep -v '/$' | sort)
[ "$got" = "$want" ] || { echo "the zip holds:"; echo "$got"; exit 1; }
mkdir "$work/unzipped"
(cd "$work/unzipped" && unzip -q "$zip")
app="$work/unzipped/$folder"
if grep -q $'[^\r]$' "$app/LICENSE.TXT"; then echo "LICENSE.TXT: a line without CR LF"; exit 1; fi
cmp "$app/VEK.TXT" "$src/VEK.TXT"
if [ -n "$page" ]; then cmp "$app/vek.html" "$page"; fi
for f in count4.rpt expected/count4.vek expected/count4.pld; do
  cmp "$app/examples/$f" "$src/examples/$f"
done

"$src/tests/wine/ready.sh"
mkdir "$work/linux" "$work/windows"
cp "$app/examples/count4.rpt" "$work/linux/"
cp "$app/examples/count4.rpt" "$work/windows/"
(cd "$work/linux" && "$vek" count4 >../linux.out)
(cd "$work/windows" && wine "$app/vek.exe" count4 >../windows.out)
cmp "$work/linux.out" "$work/windows.out"
diff -r "$work/linux" "$work/windows"
for f in count4.vek count4.pld; do cmp "$work/windows/$f" "$app/examples/expected/$f"; done
echo "same: the example converted by the unzipped vek.exe, and the expected files"

# The Windows console writes each line end as CR LF.
status=0
(cd "$work/windows" && wine "$app/vekcheck.exe" count4 >../check.out) || status=$?
[ "$status" = 0 ] || { echo "vekcheck.exe: exit $status"; exit 1; }
(cd "$work/linux" && "$vekcheck" count4) | diff - <(tr -d '\r' <"$work/check.out")
echo "same: vekcheck.exe on the example"
