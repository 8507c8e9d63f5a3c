#!/usr/bin/env bash
# Checks the Windows zip as a Windows user gets it: one folder holding
# vek.exe, vekcheck.exe, VEK.TXT and LICENSE.TXT with DOS line ends, and the
# example (examples/count4.rpt and the count4.vek and count4.pld it must
# give, in examples/expected) as in the source; unzipped into a fresh
# folder, its vek.exe converts the example it holds under wine into those
# expected files, byte for byte as the Linux vek does, and its vekcheck.exe
# says what the Linux vekcheck says, also given the report's file name in
# capitals, and its --help names VEK.TXT. The zip holds the page vek.html of
# this version beside the programs, given PAGE byte for byte that file.
#   tests/wine/zip_check.sh ZIP LINUX-VEK LINUX-VEKCHECK [PAGE]
set -euo pipefail
zip=$(realpath "$1")
vek=$(realpath "$2")
vekcheck=$(realpath "$3")
page=${4:+$(realpath "$4")}
# shellcheck source=tests/wine/common.sh
. "$(dirname "$0")/common.sh"

unzip -l "$zip"
folder=$(basename "$zip" .zip)
want=$(printf '%s\n' LICENSE.TXT VEK.TXT examples/count4.rpt examples/expected/count4.pld \
  examples/expected/count4.vek vek.exe vek.html vekcheck.exe | sed "s|^|$folder/|")
got=$(unzip -Z1 "$zip" | grep -v '/$' | sort)
[ "$got" = "$want" ] || { echo "the zip holds:"; echo "$got"; exit 1; }
mkdir "$work/unzipped"
(cd "$work/unzipped" && unzip -q "$zip")
app="$work/unzipped/$folder"
for f in LICENSE.TXT VEK.TXT; do
  if grep -q $'[^\r]$' "$app/$f"; then echo "$f: a line without CR LF"; exit 1; fi
done
# The guide's Unix lines name the example where the Debian package puts it.
sed 's|@VEK_DOCDIR@|/usr/share/doc/vek|g' "$src/VEK.TXT" | cmp - "$app/VEK.TXT"
version=$(sed -n 's/^project(vek VERSION \([0-9.]*\) .*/\1/p' "$src/CMakeLists.txt")
grep -q "<title>vek $version: " "$app/vek.html" || { echo "vek.html is not the page of vek $version"; exit 1; }
if [ -n "$page" ]; then cmp "$app/vek.html" "$page"; fi
for f in count4.rpt expected/count4.vek expected/count4.pld; do
  cmp "$app/examples/$f" "$src/examples/$f"
done

wine_ready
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

# Given by its report's file name, in either case of letters as Windows
# file names are, the design is the same.
cp "$app/examples/count4.rpt" "$work/windows/COUNT4.RPT"
(cd "$work/windows" && wine "$app/vekcheck.exe" count4.rpt COUNT4.RPT >../check.out) || status=$?
[ "$status" = 0 ] || { echo "vekcheck.exe count4.rpt COUNT4.RPT: exit $status"; exit 1; }
(cd "$work/linux" && "$vekcheck" count4.rpt && "$vekcheck" count4.rpt | sed 's/^count4\.rpt/COUNT4.RPT/') |
  diff - <(tr -d '\r' <"$work/check.out")
echo "same: vekcheck.exe given count4.rpt and COUNT4.RPT"

# Its help sends the user to the guide, as Windows has no manual pages.
wine "$app/vekcheck.exe" --help | tr -d '\r' >"$work/help.out"
grep -q "^VEK.TXT, section 8, tells what each KIND means[.]$" "$work/help.out" &&
  ! grep -q "man " "$work/help.out" || { echo "vekcheck.exe --help:"; cat "$work/help.out"; exit 1; }
echo "same: vekcheck.exe --help names VEK.TXT"
